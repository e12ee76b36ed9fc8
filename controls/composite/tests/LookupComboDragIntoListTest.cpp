// A press on the lookup combo's button that opens its grid, dragged into the grid, becomes a
// press there: the release over a row takes that row into the record and closes the grid. A drag
// that stays outside the grid hands nothing over. A press in the grid itself follows the pointer.
#include "controls/composite/tests/LookupComboFixture.h"
#include "platform/gui/Buttons.h"

namespace {

class LookupComboDragIntoListTest : public LookupComboTest {
 protected:
  // The centre of a data row's first cell in the open grid.
  TPoint RowPoint(TwwDBLookupCombo* combo, Integer dataRow) {
    TwwPopupGrid* grid = combo->Grid();
    const TRect cell = grid->CellRect(0, dataRow + grid->TitleOffset());
    return Point(cell.Left + 5, (cell.Top + cell.Bottom) / 2);
  }
  void PressTheButton(TwwDBLookupCombo* combo) {
    TestKit::MouseDown(combo->Button(), 4, combo->Button()->Height() / 2);
  }
};

TEST_F(LookupComboDragIntoListTest, AReleaseOverARowAfterADragFromTheButtonTakesTheRow) {
  for (const TwwDBLookupComboStyle style : {csDropDown, csDropDownList}) {
    SCOPED_TRACE(style == csDropDown ? "csDropDown" : "csDropDownList");
    TwwDBLookupCombo* combo = ShownDescriptionCombo(style);
    ASSERT_EQ(combo->Text(), "South office");
    PressTheButton(combo);
    ASSERT_TRUE(combo->DroppedDown());
    TwwPopupGrid* grid = combo->Grid();
    // Ordered by the display field: East, North, South, West office.
    TPoint row = RowPoint(combo, 0);
    TestKit::MouseMove(grid, row.X, row.Y);
    EXPECT_TRUE(grid->MouseCapture()) << "the grid holds the press now";
    EXPECT_TRUE(combo->DroppedDown());
    row = RowPoint(combo, 1);
    TestKit::MouseMove(grid, row.X, row.Y);
    TestKit::MouseUp(grid, row.X, row.Y);
    TestKit::ProcessMessages();
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(GetCaptureControl(), nullptr);
    EXPECT_EQ(combo->Text(), "North office") << "the row of the release, not of the first move";
    EXPECT_EQ(combo->LookupValue(), "B1");
    EXPECT_EQ(Employee("CODE"), "B1");
    EXPECT_TRUE(combo->Focused());
    employeesTable->Cancel();
    delete combo;
  }
}

TEST_F(LookupComboDragIntoListTest, ADragThatStaysOutsideTheGridHandsNothingOver) {
  TwwDBLookupCombo* combo = ShownDescriptionCombo(csDropDownList);
  PressTheButton(combo);
  ASSERT_TRUE(combo->DroppedDown());
  TestKit::MouseMove(combo, 20, combo->Height() / 2);
  EXPECT_FALSE(combo->Grid()->MouseCapture());
  TestKit::MouseUp(combo, 20, combo->Height() / 2);
  TestKit::ProcessMessages();
  EXPECT_EQ(GetCaptureControl(), nullptr) << "the release lets go of the mouse";
  EXPECT_TRUE(combo->DroppedDown());
  EXPECT_EQ(combo->Text(), "South office");
  EXPECT_EQ(Employee("CODE"), "B2");
}

TEST_F(LookupComboDragIntoListTest, APressInTheOpenGridFollowsThePointerToTheRowOfTheRelease) {
  TwwDBLookupCombo* combo = ShownDescriptionCombo(csDropDown);
  PressTheButton(combo);
  TestKit::MouseUp(combo->Button(), 4, combo->Button()->Height() / 2);
  ASSERT_TRUE(combo->DroppedDown());
  TwwPopupGrid* grid = combo->Grid();
  TPoint row = RowPoint(combo, 3);
  TestKit::MouseDown(grid, row.X, row.Y);
  row = RowPoint(combo, 0);
  TestKit::MouseMove(grid, row.X, row.Y);
  EXPECT_EQ(grid->Row(), grid->TitleOffset()) << "the current row follows the pointer";
  TestKit::MouseUp(grid, row.X, row.Y);
  TestKit::ProcessMessages();
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(combo->Text(), "East office");
  EXPECT_EQ(Employee("CODE"), "B3");
}

}  // namespace
