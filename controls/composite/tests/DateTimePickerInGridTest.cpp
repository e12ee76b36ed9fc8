// The library's picker in the data grid's date-time cells (offscreen): the start-up puts it in
// the grid's slot, the grid places it over the current date cell, keys typed on the cell reach
// it and its value is written with the row; without the slot the cell keeps the in-place editor.
#include <gtest/gtest.h>

#include <memory>

#include "controls/composite/tests/DateTimePickerGridFixture.h"
#include "controls/foundation/CompositeClassSlots.h"
#include "controls/foundation/DBGrid.h"
#include "platform/data/DataSource.h"
#include "platform/data/DateTimeFields.h"
#include "platform/data/Fields.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/runtime/SysUtils.h"

namespace {

constexpr Integer kNameColumn = 0, kWhenColumn = 1;

class DateTimePickerInGridTest : public DateTimePickerGridFixture {
 protected:
  void SetUp() override {
    DateTimePickerGridFixture::SetUp();
    other = ShowFormWithOtherEdit();
  }

  TwwDBGrid* NewGrid(bool AlwaysShowEditor) {
    auto* grid = new TwwDBGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 380, 200);
    TwwDBGridOptions options = grid->Options();
    if (AlwaysShowEditor) options.Include(dgAlwaysShowEditor);
    grid->SetOptions(options);
    grid->SetDataSource(&source);
    return grid;
  }
  // The grid focused on Column of the second row.
  void Enter(TwwDBGrid* Grid, Integer Column) {
    data.First();
    data.MoveBy(1);
    TestKit::Focus(Grid);
    Grid->SetSelectedIndex(Column);
    // The grid lays its control over the cell when it paints.
    TestKit::ProcessMessages();
  }

  TEdit* other = nullptr;
};

TEST_F(DateTimePickerInGridTest, ADateColumnGetsTheLibrarysPickerAndKeysTypedOnTheCellAreWrittenWithTheRow) {
  ASSERT_EQ(CompositeClassSlots().GridDateTimePicker, TwwDBDateTimePicker::StaticClass()) << "the start-up's";
  TwwDBGrid* grid = NewGrid(false);
  Enter(grid, kWhenColumn);
  auto* picker = dynamic_cast<TwwDBDateTimePicker*>(grid->DateTimePicker());
  ASSERT_NE(picker, nullptr);
  EXPECT_TRUE(grid->IsControlCell(grid->Col(), grid->Row()));
  EXPECT_TRUE(picker->Visible());
  EXPECT_EQ(picker->Text(), "12/03/2024");

  TestKit::TypeText("20");
  TestKit::ProcessMessages();
  EXPECT_TRUE(picker->Focused()) << "the cell's key moved the focus into the picker";
  EXPECT_EQ(picker->Text(), "20/03/2024");
  EXPECT_EQ(picker->CurrentSection(), 2);
  TestKit::TypeText("07");
  EXPECT_EQ(picker->Text(), "20/07/2024");
  TestKit::PressKey(VK_RETURN);
  EXPECT_TRUE(grid->Focused()) << "Enter gives the grid its focus back";
  if (data.State() != dsBrowse) data.Post();
  EXPECT_EQ(data.FieldByName("WHEN")->AsDateTime(), EncodeDate(2024, 7, 20));
  EXPECT_EQ(data.RecNo(), 2);
}

TEST_F(DateTimePickerInGridTest, LeftAtTheStartGoesToThePreviousColumnOnlyWithTheEditorAlwaysShown) {
  for (bool always : {false, true}) {
    SCOPED_TRACE(always ? "dgAlwaysShowEditor" : "without dgAlwaysShowEditor");
    TwwDBGrid* grid = NewGrid(always);
    Enter(grid, kWhenColumn);
    auto* picker = dynamic_cast<TwwDBDateTimePicker*>(grid->DateTimePicker());
    ASSERT_NE(picker, nullptr);
    // F2 on the cell moves the focus into the picker (the always-shown editor has it already);
    // F2 there selects the first section.
    TestKit::PressKey(VK_F2);
    ASSERT_TRUE(picker->Focused());
    TestKit::PressKey(VK_F2);
    ASSERT_EQ(picker->SelStart(), 0);
    ASSERT_EQ(picker->SelLength(), 2);
    TestKit::PressKey(VK_LEFT);
    if (always) {
      EXPECT_FALSE(picker->Focused());
      EXPECT_EQ(grid->GetSelectedIndex(), kNameColumn);
    } else {
      EXPECT_TRUE(picker->Focused());
      EXPECT_EQ(picker->CurrentSection(), 1);
      EXPECT_EQ(grid->GetSelectedIndex(), kWhenColumn);
    }
    delete grid;
  }
}

TEST_F(DateTimePickerInGridTest, UpAndDownWithAllTextSelectedMoveTheGridsRow) {
  TwwDBGrid* grid = NewGrid(false);
  Enter(grid, kWhenColumn);
  auto* picker = dynamic_cast<TwwDBDateTimePicker*>(grid->DateTimePicker());
  ASSERT_NE(picker, nullptr);
  TestKit::PressKey(VK_F2);
  TestKit::PressKey(VK_F2);
  ASSERT_TRUE(picker->Focused());
  TestKit::PressKey(VK_UP);
  EXPECT_EQ(picker->Text(), "13/03/2024") << "a selected section steps";
  picker->SelectAll();
  TestKit::PressKey(VK_DOWN);
  EXPECT_FALSE(picker->Focused());
  EXPECT_EQ(data.RecNo(), 3) << "the grid moved down a row";
}

TEST_F(DateTimePickerInGridTest, WithoutTheSlotADateColumnKeepsTheInPlaceEditor) {
  CompositeClassSlots().GridDateTimePicker = nullptr;
  TwwDBGrid* grid = NewGrid(false);
  Enter(grid, kWhenColumn);
  EXPECT_EQ(grid->DateTimePicker(), nullptr);
  EXPECT_FALSE(grid->IsControlCell(grid->Col(), grid->Row()));
  TestKit::PressKey(VK_F2);
  EXPECT_TRUE(grid->EditorMode());
  CompositeClassSlots().GridDateTimePicker = CompositeLibraryClasses().GridDateTimePicker;
}

}  // namespace
