// A picker test's form with three rows (NAME, WHEN, QTY) in a dataset and its source, for the
// cases of the picker in a data grid.
#pragma once

#include "controls/composite/tests/DateTimePickerTestSupport.h"
#include "platform/data/DataSource.h"
#include "platform/data/DateTimeFields.h"
#include "platform/data/Fields.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/runtime/SysUtils.h"

class DateTimePickerGridFixture : public DateTimePickerFixture {
 protected:
  void SetUp() override {
    DateTimePickerFixture::SetUp();
    data.FieldDefs()->Add("NAME", ftString, 10);
    data.FieldDefs()->Add("WHEN", ftDate, 0);
    data.FieldDefs()->Add("QTY", ftInteger, 0);
    data.Open();
    for (int i = 1; i <= 3; ++i) {
      data.Append();
      data.FieldByName("NAME")->SetAsString("R" + IntToStr(i));
      data.FieldByName("WHEN")->SetAsDateTime(EncodeDate(2024, 3, static_cast<Word>(10 + i)));
      data.FieldByName("QTY")->SetAsInteger(i);
      data.Post();
    }
    data.First();
    source.SetDataSet(&data);
  }
  void TearDown() override {
    form.reset();
    source.SetDataSet(nullptr);
    DateTimePickerFixture::TearDown();
  }

  TMemDataSet data;
  TDataSource source{nullptr};
};
