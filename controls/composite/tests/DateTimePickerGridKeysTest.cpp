// The picker's keys inside the data grid (offscreen): a picker placed over the WHEN cell as the
// grid's child; which keys it keeps and which go to the grid, with and without the grid's
// always-shown editor.
#include <gtest/gtest.h>

#include <memory>

#include "controls/composite/tests/DateTimePickerGridFixture.h"
#include "controls/foundation/DBGrid.h"
#include "platform/data/DataSource.h"
#include "platform/data/DateTimeFields.h"
#include "platform/data/Fields.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/runtime/SysUtils.h"

namespace {

class DateTimePickerGridKeysTest : public DateTimePickerGridFixture {
 protected:
  void SetUp() override {
    DateTimePickerGridFixture::SetUp();
    grid = new TwwDBGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 380, 200);
    grid->SetDataSource(&source);
    ShowFormWithOtherEdit();
  }

  // Record RecNo's WHEN cell with the picker over it, focused; AlwaysShowEditor as asked.
  TPendingDigitsPicker* PickerInCell(int RecNo, bool AlwaysShowEditor) {
    TwwDBGridOptions options = grid->Options();
    if (AlwaysShowEditor) options.Include(dgAlwaysShowEditor);
    else options.Exclude(dgAlwaysShowEditor);
    grid->SetOptions(options);
    data.First();
    data.MoveBy(RecNo - 1);
    grid->SetSelectedIndex(1);
    auto* picker = new TPendingDigitsPicker(grid);
    picker->SetParent(grid);
    picker->SetBounds(100, 40, 120, 20);
    picker->SetDataSource(&source);
    picker->SetDataField("WHEN");
    picker->SetFocus();
    EXPECT_TRUE(picker->Focused());
    return picker;
  }

  TwwDBGrid* grid = nullptr;
};

TEST_F(DateTimePickerGridKeysTest, LeftAndRightStayInThePickerUnlessTheGridAlwaysShowsItsEditor) {
  auto* picker = PickerInCell(2, false);
  TestKit::PressKey(VK_LEFT);
  EXPECT_TRUE(picker->Focused()) << "Left at the start moves between sections";
  EXPECT_EQ(picker->CurrentSection(), 1);
  TestKit::PressKey(VK_RIGHT);
  TestKit::PressKey(VK_RIGHT);
  TestKit::PressKey(VK_RIGHT);
  EXPECT_TRUE(picker->Focused()) << "Right at the end too";
  EXPECT_EQ(picker->CurrentSection(), 3);
  delete picker;

  // With the editor always shown, Right with the selection at the text's end leaves for the
  // next column; F2 selects the first section instead, and then only Left at the start leaves.
  picker = PickerInCell(2, true);
  ASSERT_EQ(picker->SelLength(), 10);
  TestKit::PressKey(VK_RIGHT);
  EXPECT_FALSE(picker->Focused());
  EXPECT_EQ(grid->GetSelectedIndex(), 2) << "the grid moved to the next column";
  delete picker;

  picker = PickerInCell(2, true);
  TestKit::PressKey(VK_F2);
  EXPECT_EQ(picker->SelStart(), 0);
  EXPECT_EQ(picker->SelLength(), 2);
  TestKit::PressKey(VK_RIGHT);
  EXPECT_TRUE(picker->Focused()) << "Right away from the end moves to the month";
  EXPECT_EQ(picker->CurrentSection(), 2);
  TestKit::PressKey(VK_LEFT);
  EXPECT_TRUE(picker->Focused());
  EXPECT_EQ(picker->CurrentSection(), 1);
  TestKit::PressKey(VK_LEFT);
  EXPECT_FALSE(picker->Focused()) << "Left at the start goes to the grid";
  EXPECT_EQ(grid->GetSelectedIndex(), 0) << "and the grid moved to the previous column";
  EXPECT_EQ(data.FieldByName("WHEN")->AsDateTime(), EncodeDate(2024, 3, 12));
}

TEST_F(DateTimePickerGridKeysTest, UpAndDownGoToTheGridOnlyWithAllTextSelected) {
  auto* picker = PickerInCell(2, false);
  ASSERT_EQ(picker->SelLength(), 10);
  TestKit::PressKey(VK_UP);
  EXPECT_TRUE(grid->Focused());
  EXPECT_EQ(data.RecNo(), 1) << "the grid moved up a row";
  delete picker;

  picker = PickerInCell(2, false);
  TestKit::PressKey(VK_RIGHT);
  TestKit::PressKey(VK_LEFT);
  TestKit::PressKey(VK_DOWN);
  EXPECT_TRUE(picker->Focused()) << "a selected section steps";
  EXPECT_EQ(picker->Text(), "11/03/2024");
  EXPECT_EQ(data.RecNo(), 2);
  TestKit::PressKey(VK_ESCAPE);
  EXPECT_EQ(picker->Text(), "12/03/2024") << "Esc on a modified picker restores the field";
  TestKit::PressKey(VK_ESCAPE);
  EXPECT_TRUE(grid->Focused()) << "Esc on an unmodified picker goes to the grid";
}

}  // namespace
