// The lookup combo's ordering, keys, mouse and closing rules over real tables
// (LookupComboFixture.h): the open grid ordered by the display field, a list-only combo eating
// typing unless a typed character opens and searches, the clear key, the press that toggles
// and the press elsewhere that closes taking the row, and what closing does to a text that
// matches no row.
#include "controls/composite/tests/LookupComboFixture.h"
#include "controls/foundation/DBGrid.h"
#include "platform/gui/Timer.h"

namespace {

// Drives a lookup combo with synthetic focus, keys and mouse, then compares the combo's text, its
// lookup value and the employee record's CODE, which can change at different moments. Most cases
// start on a record with code B2, shown as South office. CloseUp(false) leaves that record alone,
// while Return, Tab, a press elsewhere or CloseUp(true) accepts, and the key is then written
// through to the record. Focusing the fixture's other control stands for leaving the combo, which
// is when text typed into a closed one is settled.
TEST_F(LookupComboTest, TheOpenGridIsOrderedByTheDisplayFieldUnlessAskedNotTo) {
  TwwDBLookupCombo* combo = ShownDescriptionCombo();
  combo->DropDown();
  ASSERT_TRUE(combo->DroppedDown());
  EXPECT_EQ(lookup->IndexName(), "BYDESCRIPTION");
  EXPECT_EQ(lookup->FieldByName("CODE")->AsString(), "B2") << "still on the record's value";
  // Going to the first row tells the two orders apart: by description East office leads, while by
  // code B1, North office, comes before it.
  lookup->First();
  EXPECT_EQ(lookup->FieldByName("DESCRIPTION")->AsString(), "East office");
  combo->CloseUp(false);

  // The record must still hold B2 here for the second opening to land on it, which is why the
  // first one was closed with false.
  combo->SetOrderByDisplay(false);
  combo->DropDown();
  ASSERT_TRUE(combo->DroppedDown());
  EXPECT_EQ(lookup->IndexName(), "BYCODE");
  EXPECT_EQ(lookup->FieldByName("CODE")->AsString(), "B2");
  combo->CloseUp(false);
  EXPECT_EQ(Employee("CODE"), "B2");
}

TEST_F(LookupComboTest, AListOnlyComboEatsTypingUnlessTheFirstCharacterOpensAndSearches) {
  TwwDBLookupCombo* combo = ShownDescriptionCombo(csDropDownList);
  combo->SelectAll();
  // With the whole text selected, a key that got through would replace or empty it, so an
  // unchanged text proves all three were eaten. The dsBrowse check below adds that a refused key
  // does not even start an edit.
  TestKit::TypeText("W");
  TestKit::PressKey(VK_DELETE);
  TestKit::PressKey(VK_BACK);
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(combo->Text(), "South office");
  EXPECT_EQ(combo->LookupValue(), "B2");
  EXPECT_EQ(employeesTable->State(), dsBrowse);

  combo->SetAutoDropDown(true);
  combo->SelectAll();
  TestKit::TypeText("W");
  ASSERT_TRUE(combo->DroppedDown()) << "the first character opens the grid";
  // B3 has two branches, East and West, so the key alone cannot show which row was found; the
  // description settles it.
  EXPECT_EQ(combo->LookupValue(), "B3");
  EXPECT_EQ(lookup->FieldByName("DESCRIPTION")->AsString(), "West office");
  TestKit::PressKey(VK_RETURN);
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(combo->Text(), "West office");
  EXPECT_EQ(Employee("CODE"), "B3") << "written when the grid closes";
}

TEST_F(LookupComboTest, TheClearKeyEmptiesAListOnlyCombosValueOnlyWhenAllowed) {
  TwwDBLookupCombo* combo = ShownDescriptionCombo(csDropDownList);
  combo->SelectAll();
  TestKit::PressKey(VK_DELETE);
  EXPECT_EQ(combo->Text(), "South office");
  EXPECT_EQ(combo->LookupValue(), "B2");

  combo->SetAllowClearKey(true);
  combo->SelectAll();
  TestKit::PressKey(VK_DELETE);
  EXPECT_EQ(combo->Text(), "");
  EXPECT_EQ(combo->LookupValue(), "");
  // Clearing starts the edit at once, but CODE is compared only after focus has left the combo, so
  // the test does not fix the moment of the write.
  EXPECT_EQ(employeesTable->State(), dsEdit);
  TestKit::Focus(other);
  EXPECT_EQ(Employee("CODE"), "") << "the emptied key reaches the record";
}

TEST_F(LookupComboTest, APressOpensAListOnlyComboAndAPressElsewhereClosesTakingTheRow) {
  TwwDBLookupCombo* combo = NewCombo("CODE", "DESCRIPTION\t20\tDescription");
  combo->SetBounds(10, 10, 300, 21);
  combo->SetStyle(csDropDownList);
  form->Show();
  TestKit::Focus(other);
  // Focus starts on the other control and the press lands near the left end of a 300 wide combo,
  // so one press over the text has to both focus the combo and open its grid.
  TestKit::Click(combo, 20, 10);
  EXPECT_TRUE(combo->Focused());
  ASSERT_TRUE(combo->DroppedDown()) << "the press toggles the grid open";
  TestKit::PressKey(VK_DOWN);  // by description: South, then West
  EXPECT_TRUE(combo->DroppedDown());

  TwwPopupGrid* grid = combo->Grid();
  // The message names the pressed control in its last parameter. Sending it straight to the grid
  // tries both answers without a real press: the combo keeps the grid open, the form closes it on
  // the row that Down reached.
  grid->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(combo));
  EXPECT_TRUE(combo->DroppedDown()) << "a press on the combo is its own";
  grid->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(form.get()));
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(combo->Text(), "West office");
  EXPECT_EQ(combo->LookupValue(), "B3");
  EXPECT_EQ(Employee("CODE"), "B3");
}

TEST_F(LookupComboTest, TabInTheOpenGridTakesTheFoundRow) {
  TwwDBLookupCombo* combo = ShownDescriptionCombo();
  combo->DropDown();
  combo->SelectAll();
  TestKit::TypeText("W");
  ASSERT_TRUE(combo->SearchTimer()->Enabled()) << "the search still waits for the pause";
  // Tab arrives before the timer has run the search, so the pending search has to be done first;
  // otherwise the grid would close on South office, the row it opened on.
  TestKit::PressKey(VK_TAB);
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_FALSE(combo->SearchTimer()->Enabled());
  EXPECT_EQ(combo->Text(), "West office");
  EXPECT_EQ(combo->LookupValue(), "B3");
  EXPECT_EQ(Employee("CODE"), "B3");
}

TEST_F(LookupComboTest, LeavingAClosedComboAsksAboutATextNoRowMatches) {
  TwwDBLookupCombo* combo = ShownDescriptionCombo();
  NewEntryRefuser refuser;
  combo->OnNotInList = TNotInListEvent(&refuser, &NewEntryRefuser::NotInList);
  combo->SelectAll();
  TestKit::TypeText("Nowhere");
  ASSERT_FALSE(combo->DroppedDown());
  TestKit::Focus(other);
  // One entry with the whole word shows that the question comes on leaving and not for each
  // character typed.
  EXPECT_EQ(refuser.offered, std::vector<String>{"Nowhere"});
  EXPECT_EQ(combo->Text(), "South office");
  EXPECT_EQ(combo->LookupValue(), "B2");
  EXPECT_EQ(Employee("CODE"), "B2");

  TestKit::Focus(combo);
  combo->SelectAll();
  TestKit::TypeText("North office");  // a row's own text is no new entry
  TestKit::Focus(other);
  // The list still holds the first visit's entry, so a size of 1 means the second visit added
  // none.
  EXPECT_EQ(refuser.offered.size(), 1u);
  EXPECT_EQ(combo->LookupValue(), "B1");
  EXPECT_EQ(Employee("CODE"), "B1");
}

TEST_F(LookupComboTest, InsideALibraryGridTheClosedComboHandsRowAndCellKeysToTheGrid) {
  auto* grid = new TwwDBGrid(form.get());
  grid->SetParent(form.get());
  grid->SetBounds(10, 10, 450, 150);
  grid->SetDataSource(source.get());
  TwwDBLookupCombo* combo = NewCombo("CODE", "DESCRIPTION\t20\tDescription");
  // The grid as parent is what makes the combo pass keys on; the same keys in a combo placed on
  // the form stay with it.
  combo->SetParent(grid);
  combo->SetBounds(20, 30, 200, 21);
  form->Show();
  TestKit::Focus(combo);
  ASSERT_EQ(combo->Text(), "South office");
  TestKit::PressKey(VK_DOWN);
  EXPECT_TRUE(grid->Focused());
  EXPECT_EQ(Employee("CODE"), "B3") << "the grid's row moved";
  EXPECT_EQ(combo->Text(), "East office") << "the first branch of code B3";

  // Each case puts the caret at selStart, sends one key and states which control has focus
  // afterwards. With the editor always shown, Left at 0 goes to the grid, at 3 it stays in the
  // text, and with Ctrl it goes even from 3. Without that option Left stays even at 0.
  const struct {
    bool alwaysShow;
    Word key;
    TShiftState shift;
    Integer selStart, selLength;
    bool toGrid;
  } cases[] = {
      {false, VK_UP, {}, 3, 0, true},
      {false, VK_NEXT, {}, 3, 0, true},
      {true, VK_LEFT, {}, 0, 0, true},  // the caret at the start
      {true, VK_LEFT, {}, 3, 0, false},
      {true, VK_LEFT, {ssCtrl}, 3, 0, true},
      {false, VK_LEFT, {}, 0, 0, false},
      {true, VK_RIGHT, {}, 2, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " at " << c.selStart << " always " << c.alwaysShow);
    grid->SetOptions(c.alwaysShow ? grid->Options() + dgAlwaysShowEditor : grid->Options() - dgAlwaysShowEditor);
    // The case before may have left focus in the grid, so it is taken back before the caret is
    // placed.
    TestKit::Focus(combo);
    ASSERT_TRUE(combo->Focused());
    combo->SetSelStart(c.selStart);
    combo->SetSelLength(c.selLength);
    TestKit::PressKey(c.key, c.shift);
    EXPECT_EQ(grid->Focused(), c.toGrid);
    EXPECT_EQ(combo->Focused(), !c.toGrid);
  }

  // Alt with Down opens the drop-down instead.
  TestKit::Focus(combo);
  TestKit::PressKey(VK_DOWN, {ssAlt});
  EXPECT_TRUE(combo->DroppedDown());
  EXPECT_TRUE(combo->Focused());
  combo->CloseUp(false);
}

// A text no row starts with, then the grid closed accepting: what the combo keeps.
TEST_F(LookupComboTest, ClosingOnATextNoRowMatches) {
  // An empty selected adds no display column, so the combo shows the key itself; value is the key
  // expected after closing, and for a bound combo also the record's CODE.
  struct Case {
    const char* name;
    bool bound;
    const char* selected;
    bool allowClearKey;
    const char* typed;
    const char* text;
    const char* value;
  };
  const Case cases[] = {
      {"unbound, clear allowed: emptied", false, "DESCRIPTION\t20\tDescription", true, "Q", "", ""},
      {"unbound: the entry value back", false, "DESCRIPTION\t20\tDescription", false, "Q", "South office", "B2"},
      {"bound: the entry value back", true, "DESCRIPTION\t20\tDescription", false, "Q", "South office", "B2"},
      {"bound, the key shown: free text is a key", true, "", false, "B9", "B9", "B9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops an edit left pending by an earlier case and returns to the B2 record, from which the
    // bound cases must start.
    employeesTable->Cancel();
    employeesTable->First();
    TwwDBLookupCombo* combo = NewCombo("CODE", c.selected);
    combo->SetBounds(10, 10, 300, 21);
    combo->SetAllowClearKey(c.allowClearKey);
    if (!c.bound) {
      // Without a record to read from, the starting key is set by hand, so that every case passes
      // the same B2 check below.
      combo->SetDataSource(nullptr);
      combo->SetLookupValue("B2");
    }
    form->Show();
    TestKit::Focus(combo);
    ASSERT_EQ(combo->LookupValue(), "B2");
    combo->DropDown();
    combo->SelectAll();
    TestKit::TypeText(c.typed);
    // Runs the search directly instead of waiting for the timer, so the miss is certain before the
    // grid closes.
    combo->PerformSearch(nullptr);
    ASSERT_FALSE(combo->SearchFound());
    combo->CloseUp(true);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->Text(), c.text);
    EXPECT_EQ(combo->LookupValue(), c.value);
    if (c.bound) {
      EXPECT_EQ(Employee("CODE"), c.value);
    }
    // Each case builds its own combo at the same place, so this one gives up focus and is deleted
    // before the next.
    TestKit::Focus(other);
    delete combo;
  }
}

}  // namespace
