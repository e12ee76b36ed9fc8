// The lookup combo as a data grid cell's editor, named by the grid's ControlType line: over the
// cell it shows the display text of the record's key, Alt+Down on the cell opens its grid, and
// Enter in the open grid takes the row and closes it as outside a grid; Up and Down in the closed
// combo move the grid's row.
#include "controls/composite/tests/LookupComboFixture.h"
#include "controls/foundation/DBGrid.h"

namespace {

class LookupComboInGridCellTest : public LookupComboTest {
 protected:
  // A grid over the employees whose CODE column edits through a combo named on its line, the
  // grid focused on the first row's code cell.
  TwwDBLookupCombo* ComboOverTheCodeCell() {
    grid = new TwwDBGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(10, 10, 450, 150);
    grid->SetControlInfoInDataset(false);
    grid->SetDataSource(source.get());
    TwwDBLookupCombo* combo = NewCombo("CODE", "DESCRIPTION\t20\tDescription");
    combo->SetName("wwDBLookupCombo1");
    combo->SetVisible(false);
    grid->ControlType()->Add("CODE;CustomEdit;wwDBLookupCombo1");
    form->Show();
    employeesTable->First();
    TestKit::Focus(grid);
    grid->SetSelectedIndex(0);
    TestKit::ProcessMessages();
    return combo;
  }
  TwwDBGrid* grid = nullptr;
};

TEST_F(LookupComboInGridCellTest, OverTheCellTheComboShowsTheDisplayTextOfTheRecordsKey) {
  TwwDBLookupCombo* combo = ComboOverTheCodeCell();
  ASSERT_EQ(combo->Parent(), grid);
  ASSERT_TRUE(combo->Visible());
  EXPECT_EQ(combo->Text(), "South office") << "not the key B2";
  EXPECT_EQ(combo->LookupValue(), "B2");
  employeesTable->Next();
  TestKit::ProcessMessages();
  EXPECT_EQ(combo->Text(), "East office") << "the next row's, the first branch of code B3";
  EXPECT_EQ(employeesTable->State(), dsBrowse) << "showing changes nothing";
}

TEST_F(LookupComboInGridCellTest, AltDownOnTheCellOpensTheGridAndEnterTakesTheRowAndClosesIt) {
  TwwDBLookupCombo* combo = ComboOverTheCodeCell();
  ASSERT_TRUE(combo->Visible());
  TestKit::PressKey(VK_DOWN, {ssAlt});
  TestKit::ProcessMessages();
  ASSERT_TRUE(combo->DroppedDown());
  EXPECT_TRUE(combo->Focused());
  TestKit::PressKey(VK_DOWN);
  ASSERT_TRUE(combo->DroppedDown()) << "Down moves the open grid's row";
  const String chosen = combo->Grid()->DisplayField()->Text();
  ASSERT_NE(chosen, "South office");
  TestKit::PressKey(VK_RETURN);
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(combo->Text(), chosen);
  EXPECT_EQ(Employee("CODE"), "B3");
  EXPECT_EQ(employeesTable->RecNo(), 1) << "the grid's row stayed";
}

TEST_F(LookupComboInGridCellTest, UpAndDownInTheClosedCellComboMoveTheGridsRow) {
  TwwDBLookupCombo* combo = ComboOverTheCodeCell();
  TestKit::PressKey(VK_F2);
  ASSERT_TRUE(combo->Focused());
  TestKit::PressKey(VK_DOWN);
  TestKit::ProcessMessages();
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(employeesTable->RecNo(), 2);
  EXPECT_EQ(combo->Text(), "East office");
  TestKit::Focus(combo);
  TestKit::PressKey(VK_UP);
  TestKit::ProcessMessages();
  EXPECT_EQ(employeesTable->RecNo(), 1);
  EXPECT_EQ(combo->Text(), "South office");
  EXPECT_EQ(Employee("CODE"), "B2") << "moving wrote nothing";
}

TEST_F(LookupComboInGridCellTest, EscapeAfterTypingInTheClosedCellComboRestoresItAndGivesTheGridTheFocus) {
  TwwDBLookupCombo* combo = ComboOverTheCodeCell();
  TestKit::PressKey(VK_F2);
  ASSERT_TRUE(combo->Focused());
  TestKit::TypeText("Z");
  ASSERT_NE(combo->Text(), "South office");
  TestKit::PressKey(VK_ESCAPE);
  TestKit::ProcessMessages();
  EXPECT_EQ(combo->Text(), "South office");
  EXPECT_EQ(combo->LookupValue(), "B2");
  EXPECT_TRUE(grid->Focused());
  EXPECT_EQ(grid->GetSelectedIndex(), 0);
  EXPECT_EQ(Employee("CODE"), "B2");
}

// Tab, and Enter where the grid turns it into Tab, leave the closed or open cell combo for the
// grid's next column; an open combo first takes its row. Plain Enter leaves the column alone.
struct LookupComboCellLeavingKey {
  const char* name;
  Word key;
  bool enterToTab, open;
  Integer column;
  const char* code;
};
void PrintTo(const LookupComboCellLeavingKey& Case, std::ostream* Out) { *Out << Case.name; }

class LookupComboCellLeavingKeyTest : public LookupComboInGridCellTest,
                                      public testing::WithParamInterface<LookupComboCellLeavingKey> {};

TEST_P(LookupComboCellLeavingKeyTest, MovesTheGridToItsNextColumnWhenTheGridTakesTheKey) {
  const LookupComboCellLeavingKey& c = GetParam();
  TwwDBLookupCombo* combo = ComboOverTheCodeCell();
  if (c.enterToTab) grid->SetKeyOptions(grid->KeyOptions() + TwwDBGridKeyOptions{dgEnterToTab});
  TestKit::PressKey(VK_F2);
  ASSERT_TRUE(combo->Focused());
  if (c.open) {
    TestKit::PressKey(VK_DOWN, {ssAlt});
    ASSERT_TRUE(combo->DroppedDown());
    TestKit::PressKey(VK_DOWN);
  }
  TestKit::PressKey(c.key);
  TestKit::ProcessMessages();
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_TRUE(grid->Focused());
  EXPECT_EQ(grid->GetSelectedIndex(), c.column);
  EXPECT_EQ(employeesTable->RecNo(), 1) << "the row stays";
  EXPECT_EQ(Employee("CODE"), c.code);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LookupComboCellLeavingKeyTest,
    testing::Values(LookupComboCellLeavingKey{"Tab", VK_TAB, false, false, 1, "B2"},
                    LookupComboCellLeavingKey{"EnterToTab", VK_RETURN, true, false, 1, "B2"},
                    LookupComboCellLeavingKey{"PlainEnter", VK_RETURN, false, false, 0, "B2"},
                    LookupComboCellLeavingKey{"TabInTheOpenGrid", VK_TAB, false, true, 1, "B3"},
                    LookupComboCellLeavingKey{"EnterToTabInTheOpenGrid", VK_RETURN, true, true, 1, "B3"}),
    [](const testing::TestParamInfo<LookupComboCellLeavingKey>& info) { return std::string(info.param.name); });

}  // namespace
