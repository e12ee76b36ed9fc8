// A picker test's form beside a real table POSTINGS (ID integer, POSTED date) of the database
// layer, for the cases of the picker bound to a date field whose writes are read back from the
// file.
#pragma once

#include <initializer_list>
#include <memory>

#include "adsdb/tests/AdsFixture.h"
#include "controls/composite/tests/DateTimePickerTestSupport.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"

class DateTimePickerPostingsFixture : public AdsFixture {
 protected:
  void SetUp() override {
    AdsFixture::SetUp();
    picker.SetUp();
    TableDefinition d;
    d.AddField("ID", ADS_INTEGER).AddField("POSTED", ADS_DATE);
    Create("POSTINGS", d);
    table = Table("POSTINGS");
    table->Open();
    source.SetDataSet(table.get());
  }
  void TearDown() override {
    picker.TearDown();
    source.SetDataSet(nullptr);
    table.reset();
    AdsFixture::TearDown();
  }

  // Rows 1, 2, ... posted on the dates given (0: left null); the table then on row 1.
  void AddPostings(std::initializer_list<TDateTime> Dates) {
    Integer id = 0;
    for (const TDateTime date : Dates) {
      table->Append();
      table->FieldByName("ID")->SetAsInteger(++id);
      if (date != 0) table->FieldByName("POSTED")->SetAsDateTime(date);
      table->Post();
    }
    table->First();
  }
  // A picker on the shown form, bound to POSTED.
  TPendingDigitsPicker* BoundPicker(TwwDTEditDataType Kind = wwDTEdtDateTime) {
    auto* p = picker.Picker(Kind);
    p->SetDataSource(&source);
    p->SetDataField("POSTED");
    return p;
  }
  TField* Posted() { return table->FieldByName("POSTED"); }
  // The value as the file holds it for row Id, read by a table of its own; -1 when null.
  TDateTime StoredPosted(Integer Id) {
    auto reader = Table("POSTINGS");
    reader->Open();
    for (reader->First(); !reader->Eof(); reader->Next())
      if (reader->FieldByName("ID")->AsInteger() == Id)
        return reader->FieldByName("POSTED")->IsNull() ? -1 : reader->FieldByName("POSTED")->AsDateTime();
    ADD_FAILURE() << "no row " << Id;
    return -1;
  }

  // The picker fixture's form and settings, used from a fixture of another base.
  struct PickerForm : DateTimePickerFixture {
    void TestBody() override {}
    using DateTimePickerFixture::SetUp;
    using DateTimePickerFixture::TearDown;
    // A new picker on the form, shown with another edit to leave the picker for.
    TPendingDigitsPicker* Picker(TwwDTEditDataType Kind = wwDTEdtDateTime) {
      if (!other) other = ShowFormWithOtherEdit();
      return NewPicker(Kind);
    }
    TEdit* other = nullptr;
  } picker;
  std::unique_ptr<TAdsTable> table;
  TDataSource source{nullptr};
};
