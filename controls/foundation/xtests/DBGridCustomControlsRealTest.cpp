// An edit of the form laid over the data grid's cells, with the real pointer and keys: a click
// on the cell of another row moves the record and shows the edit there, the keys typed then
// land in it, and a Tab moves to the next column, hiding it and writing what was typed.
#include <gtest/gtest.h>

#include <memory>

#include "controls/foundation/DBEdit.h"
#include "controls/foundation/DBGrid.h"
#include "controls/foundation/xtests/RealDataGridFixture.h"
#include "platform/gui/Keyboard.h"
#include "platform/runtime/StringList.h"

namespace {

using namespace RealInput;

// Loaded by hand, as a form's stream would load it.
class TLoadedGrid : public TwwDBGrid {
 public:
  using TwwDBGrid::TwwDBGrid;
  using TwwDBGrid::Loaded;
};

// CODE comes second, between NAME and QTY, so that Tab leaves it for another column.
class RealCellControlTest : public RealDataGridFixture<TLoadedGrid, TwwDBEdit> {
 protected:
  void SetUp() override {
    RealDataGridFixture::SetUp();
    if (IsSkipped()) return;
    form->SetCaption("Cell controls");
    data->FieldByName("CODE")->SetIndex(1);
    edit->SetName("Edit1");
    grid->ControlType()->Add("CODE;CustomEdit;Edit1");
    grid->SetDataSource(source.get());
    grid->Loaded();
  }
};

TEST_F(RealCellControlTest, AClickShowsTheEditOverTheCellWhichTakesTheKeysUntilTabLeavesTheColumn) {
  ASSERT_TRUE(ShowActive(form.get()));
  ASSERT_EQ(edit->Parent(), grid);
  ASSERT_FALSE(edit->Visible());

  const int record = 4;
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
