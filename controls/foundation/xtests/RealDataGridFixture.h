// The set-up the data grid's real-input programs share: a form with a grid over ten records
// (NAME "R<n>", QTY n, CODE "C<n>") and an edit below it, and the screen point of a cell.
#pragma once

#include <memory>

#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/gui/Form.h"
#include "platform/gui/realinput/RealInput.h"
#include "platform/runtime/SysUtils.h"

template <class GridClass, class EditClass>
class RealDataGridFixture : public RealInput::RealInputTest {
 protected:
  void SetUp() override {
    RealInput::RealInputTest::SetUp();
    if (IsSkipped()) return;
    form.reset(NewForm<TForm>(nullptr));
    form->SetBounds(60, 60, 560, 320);
    form->SetCaption("Grid");
    data = std::make_unique<TMemDataSet>();
    data->FieldDefs()->Add("NAME", ftString, 10);
    data->FieldDefs()->Add("QTY", ftInteger, 0);
    data->FieldDefs()->Add("CODE", ftString, 6);
    data->Open();
    for (int i = 1; i <= 10; ++i) {
      data->Append();
      data->FieldByName("NAME")->SetAsString("R" + IntToStr(i));
      data->FieldByName("QTY")->SetAsInteger(i);
      data->FieldByName("CODE")->SetAsString("C" + IntToStr(i));
      data->Post();
    }
    data->First();
    source = std::make_unique<TDataSource>();
    source->SetDataSet(data.get());
    grid = RealInput::Place<GridClass>(form.get(), Rect(10, 10, 530, 230));
    edit = RealInput::Place<EditClass>(form.get(), Rect(10, 250, 200, 271));
  }
  void TearDown() override {
    form.reset();
    source.reset();
    data.reset();
    RealInput::RealInputTest::TearDown();
  }
  // The middle of a cell, or DX pixels in from its left edge.
  QPoint CellPoint(Integer ACol, Integer ARow, Integer DX = -1) {
    const TRect r = grid->CellRect(ACol, ARow);
    return RealInput::ScreenPointOf(grid, DX < 0 ? (r.Left + r.Right) / 2 : r.Left + DX, (r.Top + r.Bottom) / 2);
  }

  std::unique_ptr<TForm> form;
  std::unique_ptr<TMemDataSet> data;
  std::unique_ptr<TDataSource> source;
  GridClass* grid = nullptr;
  EditClass* edit = nullptr;
};
