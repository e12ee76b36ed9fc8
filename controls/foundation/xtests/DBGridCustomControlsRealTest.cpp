// An edit of the form laid over the data grid's cells, with the real pointer and keys: a click
// on the cell of another row moves the record and shows the edit there, the keys typed then
// land in it, and a Tab moves to the next column, hiding it and writing what was typed.
#include <gtest/gtest.h>

#include <memory>

#include "controls/foundation/DBEdit.h"
#include "controls/foundation/DBGrid.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/gui/Form.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/realinput/RealInput.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/SysUtils.h"

namespace {

using namespace RealInput;

// Loaded by hand, as a form's stream would load it.
class TLoadedGrid : public TwwDBGrid {
 public:
  using TwwDBGrid::TwwDBGrid;
  using TwwDBGrid::Loaded;
};

class RealCellControlTest : public RealInputTest {
 protected:
  void SetUp() override {
    RealInputTest::SetUp();
    if (IsSkipped()) return;
    form.reset(NewForm<TForm>(nullptr));
    form->SetBounds(60, 60, 560, 320);
    form->SetCaption("Cell controls");
    data = std::make_unique<TMemDataSet>();
    data->FieldDefs()->Add("NAME", ftString, 10);
    data->FieldDefs()->Add("CODE", ftString, 6);
    data->FieldDefs()->Add("QTY", ftInteger, 0);
    data->Open();
    for (int i = 1; i <= 10; ++i) {
      data->Append();
      data->FieldByName("NAME")->SetAsString("R" + IntToStr(i));
      data->FieldByName("CODE")->SetAsString("C" + IntToStr(i));
      data->FieldByName("QTY")->SetAsInteger(i);
      data->Post();
    }
    data->First();
    source = std::make_unique<TDataSource>();
    source->SetDataSet(data.get());
    grid = Place<TLoadedGrid>(form.get(), Rect(10, 10, 530, 230));
    edit = Place<TwwDBEdit>(form.get(), Rect(10, 250, 200, 271));
    edit->SetName("Edit1");
    grid->ControlType()->Add("CODE;CustomEdit;Edit1");
    grid->SetDataSource(source.get());
    grid->Loaded();
  }
  void TearDown() override {
    form.reset();
    source.reset();
    data.reset();
    RealInputTest::TearDown();
  }
  QPoint CellPoint(Integer ACol, Integer ARow) {
    const TRect r = grid->CellRect(ACol, ARow);
    return ScreenPointOf(grid, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }

  std::unique_ptr<TForm> form;
  std::unique_ptr<TMemDataSet> data;
  std::unique_ptr<TDataSource> source;
  TLoadedGrid* grid = nullptr;
  TwwDBEdit* edit = nullptr;
};

TEST_F(RealCellControlTest, AClickShowsTheEditOverTheCellWhichTakesTheKeysUntilTabLeavesTheColumn) {
  ASSERT_TRUE(ShowActive(form.get()));
  ASSERT_EQ(edit->Parent(), grid);
  ASSERT_FALSE(edit->Visible());

  // Repeated runs click rows in turn, so that no click makes a double click of the last one.
  static int runs = 0;
  const int record = 4 + runs++ % 2;
  ASSERT_TRUE(Click(CellPoint(2, record)));
  ASSERT_TRUE(WaitUntil([&] { return data->RecNo() == record && edit->Visible(); })) << data->RecNo();
  EXPECT_EQ(grid->GetSelectedIndex(), 1);
  EXPECT_EQ(edit->BoundsRect(), grid->CellRect(grid->Col(), grid->Row()));
  EXPECT_EQ(edit->Text(), "C" + IntToStr(record));

  ASSERT_TRUE(TypeText("xy"));
  ASSERT_TRUE(WaitUntil([&] { return edit->Focused() && edit->Text() == "xy"; })) << edit->Text();

  ASSERT_TRUE(PressKey(VK_TAB));
  ASSERT_TRUE(WaitUntil([&] { return grid->GetSelectedIndex() == 2 && !edit->Visible(); }));
  EXPECT_TRUE(grid->Focused());
  EXPECT_EQ(data->RecNo(), record);
  EXPECT_EQ(data->FieldByName("CODE")->AsString(), "xy");
}

}  // namespace
