// Keys on a closed list-only lookup combo that could otherwise change or leave its text: the
// caret keys are eaten while it cannot take typing, and Ctrl+X is eaten where a typed character
// would open the grid, unless clear keys are allowed.
#include "controls/composite/tests/LookupComboFixture.h"

namespace {

TEST_F(LookupComboTest, ACaretKeyMovesNothingInAListOnlyComboThatCannotTakeTyping) {
  TwwDBLookupCombo* combo = ShownDescriptionCombo(csDropDownList);
  for (const Word key : {VK_END, VK_HOME, VK_LEFT, VK_RIGHT}) {
    SCOPED_TRACE(key);
    combo->SetSelStart(3);
    combo->SetSelLength(0);
    TestKit::PressKey(key);
    EXPECT_EQ(combo->SelStart(), 3);
  }
  combo->SetAutoDropDown(true);
  combo->SetSelStart(3);
  combo->SetSelLength(0);
  TestKit::PressKey(VK_END);
  EXPECT_EQ(combo->SelStart(), static_cast<Integer>(combo->Text().size())) << "one that can type moves the caret";
}

TEST_F(LookupComboTest, CtrlXLeavesAClosedListOnlyComboThatOpensOnTypingAlone) {
  TwwDBLookupCombo* combo = ShownDescriptionCombo(csDropDownList);
  combo->SetAutoDropDown(true);
  employeesTable->Edit();
  combo->SelectAll();
  TestKit::PressKey('X', {ssCtrl});
  EXPECT_EQ(combo->Text(), "South office");
  EXPECT_EQ(combo->LookupValue(), "B2");
  // The key's release may open the grid on the unchanged text, as a typed key does.
  combo->CloseUp(false);

  combo->SetAllowClearKey(true);
  combo->SelectAll();
  TestKit::PressKey('X', {ssCtrl});
  EXPECT_EQ(combo->Text(), "") << "cut where clear keys are allowed";
}

}  // namespace
