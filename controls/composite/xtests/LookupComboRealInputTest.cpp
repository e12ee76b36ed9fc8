// The lookup combo with the real pointer and keys on a virtual X display: typing into the open
// grid searches once, after the pause that follows the last key; a press outside combo and grid
// closes it taking the found row into the record; a press on a list-only combo opens its grid
// and one on its button closes it; a press on the button dragged into the grid takes the row of
// the release; a name pasted or typed into the closed combo, on the form or in a grid cell, and
// left with Tab becomes the key when it is found and gives way to the key's name when not.
#include <gtest/gtest.h>

#include <memory>

#include "controls/composite/CompositeStartup.h"
#include "controls/composite/LookupCombo.h"
#include "controls/foundation/DBGrid.h"
#include "controls/foundation/TableDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/dbtables/Table.h"
#include "platform/dbtables/tests/TableFixture.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Timer.h"
#include "platform/gui/realinput/RealInput.h"

namespace {

using namespace RealInput;

// The employees as the lookup table and a rota whose one row names employee E02 (BAKER).
class TRotaFolder : public TableFixture {
 public:
  void TestBody() override {}
  void Make() {
    TableFixture::SetUp();
    CreateEmployees();
    TableDefinition rota;
    rota.AddField("CODE", ADS_STRING, 8).AddField("SHIFT", ADS_STRING, 8);
    Create("ROTA", rota);
    ADSHANDLE raw = RawOpen("ROTA");
    ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
    Text(raw, "CODE", "E02");
    ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    AdsCloseTable(raw);
  }
  void Remove() { TableFixture::TearDown(); }
  const std::string& Folder() const { return folder; }
};

// Counts the searches that run (a search for the text already searched does nothing).
class TCountingLookupCombo : public TwwDBLookupCombo {
  KOVAR_CLASS(TCountingLookupCombo, TwwDBLookupCombo)
 public:
  explicit TCountingLookupCombo(TComponent* AOwner) : TwwDBLookupCombo(AOwner) {}
  void PerformSearch(TObject* Sender) override {
    if (Text() != lastSearchText_) ++Searches;
    TwwDBLookupCombo::PerformSearch(Sender);
  }
  int Searches = 0;
};

class LookupComboRealInputTest : public RealInputTest {
 protected:
  void SetUp() override {
    RealInputTest::SetUp();
    InitializeCompositeLibrary();
    tables.Make();
    for (TTable* table : {static_cast<TTable*>(&employees), &rota}) table->SetDatabaseName(tables.Folder());
    employees.SetTableName("EMP");
    employees.Open();
    rota.SetTableName("ROTA");
    rota.Open();
    source.SetDataSet(&rota);
    form.reset(NewForm<TForm>(nullptr));
    form->SetBounds(60, 60, 360, 320);
    form->SetCaption("Rota");
    other = Place<TEdit>(form.get(), TRect{20, 20, 180, 41});
    combo = Place<TCountingLookupCombo>(form.get(), TRect{20, 70, 220, 94});
    combo->SetLookupTable(&employees);
    combo->SetLookupField("CODE");
    combo->Selected()->Add("NAME\t12\tName");
    combo->SetDataSource(&source);
    combo->SetDataField("CODE");
    combo->SetDropDownCount(3);
    form->SetActiveControl(combo);
  }
  void TearDown() override {
    form.reset();
    source.SetDataSet(nullptr);
    rota.Close();
    employees.Close();
    tables.Remove();
    RealInputTest::TearDown();
  }
  bool GridShown() { return combo->DroppedDown() && IsWindowVisible(combo->Grid()->Handle()); }

  TRotaFolder tables;
  TwwTable employees;
  TTable rota;
  TDataSource source{nullptr};
  std::unique_ptr<TForm> form;
  TEdit* other = nullptr;
  TCountingLookupCombo* combo = nullptr;
};

TEST_F(LookupComboRealInputTest, TypingSearchesOnceAfterTheLastKeyAndAPressOutsideTakesTheRow) {
  combo->SetSearchDelay(200);
  ASSERT_TRUE(ShowActive(form.get()));
  ASSERT_TRUE(WaitUntil([&] { return combo->Focused(); }));
  ASSERT_EQ(combo->Text(), "BAKER");
  ASSERT_TRUE(Click(ScreenPointOf(combo->Button())));
  ASSERT_TRUE(WaitUntil([&] { return GridShown(); })) << "opened";
  ASSERT_TRUE(combo->Focused());

  ASSERT_TRUE(TypeText("SM"));
  ASSERT_TRUE(WaitUntil([&] { return combo->Text() == "SM"; }));
  ASSERT_TRUE(WaitUntil([&] { return combo->Searches > 0; })) << "searched";
  // The pause is over and no key is pending: exactly one search ran, for both letters.
  ASSERT_TRUE(WaitUntil([&] { return !combo->SearchTimer()->Enabled(); }));
  EXPECT_EQ(combo->SearchTimer()->Interval(), 200u);
  EXPECT_EQ(combo->Searches, 1);
  EXPECT_EQ(employees.FieldByName("NAME")->AsString(), "SMITH");
  EXPECT_EQ(combo->LookupValue(), "E01");
  EXPECT_TRUE(GridShown());

  // The form's empty corner: outside both combo and grid.
  ASSERT_TRUE(Click(ScreenPointOf(form.get(), 330, 290)));
  ASSERT_TRUE(WaitUntil([&] { return !combo->DroppedDown(); })) << "closed";
  EXPECT_FALSE(IsWindowVisible(combo->Grid()->Handle()));
  EXPECT_EQ(combo->Text(), "SMITH");
  EXPECT_EQ(rota.FieldByName("CODE")->AsString(), "E01") << "the found row reached the record";
  EXPECT_EQ(combo->Searches, 1);
}

TEST_F(LookupComboRealInputTest, APressOpensAListOnlyComboAndItsButtonClosesIt) {
  combo->SetStyle(csDropDownList);
  form->SetActiveControl(other);
  ASSERT_TRUE(ShowActive(form.get()));
  ASSERT_TRUE(WaitUntil([&] { return other->Focused(); }));
  ASSERT_TRUE(Click(ScreenPointOf(combo, 30, combo->Height() / 2)));
  ASSERT_TRUE(WaitUntil([&] { return GridShown(); })) << "the press opened the grid";
  EXPECT_TRUE(combo->Focused());
  ASSERT_TRUE(PressKey(VK_DOWN));  // BAKER, then the next name in the grid's order
  ASSERT_TRUE(WaitUntil([&] { return combo->LookupValue() != "E02"; }));
  const String chosen = employees.FieldByName("NAME")->AsString();
  ASSERT_TRUE(Click(ScreenPointOf(combo->Button())));
  ASSERT_TRUE(WaitUntil([&] { return !combo->DroppedDown(); })) << "the button closed it";
  EXPECT_EQ(combo->Text(), chosen);
  EXPECT_TRUE(combo->Focused());
}

// A press on the button opens the grid; the pointer, still pressed, moves into it over one row
// and then down to the next, and the release there takes that row and closes the grid.
TEST_F(LookupComboRealInputTest, APressDraggedFromTheButtonIntoTheGridTakesTheRowOfTheRelease) {
  ASSERT_TRUE(ShowActive(form.get()));
  ASSERT_TRUE(WaitUntil([&] { return combo->Focused(); }));
  ASSERT_EQ(combo->Text(), "BAKER");
  ASSERT_TRUE(MoveTo(ScreenPointOf(combo->Button())));
  ASSERT_TRUE(Press());
  ASSERT_TRUE(WaitUntil([&] { return GridShown() && OnScreen(combo->Grid()); })) << "the press opened the grid";
  TwwPopupGrid* grid = combo->Grid();
  auto rowPoint = [&](Integer dataRow) {
    const TRect cell = grid->CellRect(0, dataRow + grid->TitleOffset());
    return ScreenPointOf(grid, cell.Left + 5, (cell.Top + cell.Bottom) / 2);
  };
  // Three rows shown; BAKER's is the current one, the pointer passes over and stops on the others.
  const Integer bakerRow = grid->Row() - grid->TitleOffset();
  ASSERT_TRUE(bakerRow >= 0 && bakerRow < 3);
  const Integer passed = (bakerRow + 1) % 3, released = (bakerRow + 2) % 3;
  ASSERT_TRUE(MoveTo(rowPoint(passed)));
  ASSERT_TRUE(WaitUntil([&] { return grid->MouseCapture(); })) << "the grid took the press";
  ASSERT_TRUE(MoveTo(rowPoint(released)));
  ASSERT_TRUE(WaitUntil([&] { return grid->Row() == grid->TitleOffset() + released; }))
      << "the row follows the pointer";
  ASSERT_NE(employees.FieldByName("NAME")->AsString(), "BAKER");
  const String chosen = employees.FieldByName("NAME")->AsString();
  const String code = employees.FieldByName("CODE")->AsString();
  ASSERT_TRUE(Release());
  ASSERT_TRUE(WaitUntil([&] { return !combo->DroppedDown(); })) << "the release closed the grid";
  EXPECT_FALSE(IsWindowVisible(grid->Handle()));
  EXPECT_EQ(combo->Text(), chosen);
  EXPECT_EQ(combo->LookupValue(), code);
  EXPECT_EQ(rota.FieldByName("CODE")->AsString(), code) << "the row reached the record";
  EXPECT_EQ(GetCaptureControl(), nullptr);
  EXPECT_TRUE(combo->Focused());
}

// ROTA's CODE as stored in the table, read by a table of its own.
String StoredRotaCode(const std::string& Folder) {
  TTable reader;
  reader.SetDatabaseName(Folder);
  reader.SetTableName("ROTA");
  reader.Open();
  return reader.FieldByName("CODE")->AsString();
}

TEST_F(LookupComboRealInputTest, ANamePastedOrTypedIntoTheClosedComboIsSearchedWhenTabLeavesIt) {
  struct Case {
    const char* what;
    bool paste;
    const char* text;
    const char* shown;
    const char* code;
  };
  const Case cases[] = {{"a name pasted", true, "SMITH", "SMITH", "E01"},
                        {"a name no one has", false, "NOBODY", "SMITH", "E01"},
                        {"a name typed", false, "CLARK", "CLARK", "E04"}};
  ASSERT_TRUE(ShowActive(form.get()));
  ASSERT_TRUE(WaitUntil([&] { return combo->Focused(); }));
  ASSERT_EQ(combo->Text(), "BAKER");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!combo->Focused()) {
      ASSERT_TRUE(PressKey(VK_TAB, {ssShift}));
    }
    ASSERT_TRUE(WaitUntil([&] { return combo->Focused(); }));
    combo->SelectAll();
    if (c.paste) {
      Clipboard()->SetAsText(c.text);
      ASSERT_TRUE(PressKey('V', {ssCtrl}));
    } else {
      ASSERT_TRUE(TypeText(c.text));
    }
    ASSERT_TRUE(WaitUntil([&] { return combo->Text() == c.text; }));
    ASSERT_FALSE(combo->DroppedDown());
    ASSERT_TRUE(PressKey(VK_TAB));
    ASSERT_TRUE(WaitUntil([&] { return !combo->Focused(); })) << "Tab left the combo";
    EXPECT_EQ(combo->Text(), c.shown);
    EXPECT_EQ(combo->LookupValue(), c.code);
    rota.Post();
    EXPECT_EQ(StoredRotaCode(tables.Folder()), c.code);
    EXPECT_EQ(combo->Text(), c.shown) << "the post changed nothing shown";
  }
}

TEST_F(LookupComboRealInputTest, ANameTypedIntoTheClosedComboOfAGridCellIsSearchedWhenTabLeavesIt) {
  // Placed after the form's combo was bound, which made the form's window.
  auto* cellCombo = Place<TwwDBLookupCombo>(form.get(), TRect{20, 110, 220, 134});
  cellCombo->SetName("CellCombo");
  cellCombo->SetLookupTable(&employees);
  cellCombo->SetLookupField("CODE");
  cellCombo->Selected()->Add("NAME\t12\tName");
  cellCombo->SetDataSource(&source);
  cellCombo->SetDataField("CODE");
  cellCombo->SetVisible(false);
  auto* grid = Place<TwwDBGrid>(form.get(), TRect{20, 140, 340, 260});
  grid->SetControlInfoInDataset(false);
  grid->ControlType()->Add("CODE;CustomEdit;CellCombo");
  grid->SetDataSource(&source);
  form->SetActiveControl(grid);
  ASSERT_TRUE(ShowActive(form.get()));
  ASSERT_TRUE(grid->HandleAllocated());
  ASSERT_TRUE(WaitUntil([&] { return grid->Focused(); }));
  ASSERT_EQ(grid->GetSelectedIndex(), 0) << "on the code cell";
  ASSERT_TRUE(PressKey(VK_F2));
  ASSERT_TRUE(WaitUntil([&] { return cellCombo->Focused(); }));
  ASSERT_EQ(cellCombo->Text(), "BAKER");
  cellCombo->SelectAll();
  ASSERT_TRUE(TypeText("CLARK"));
  ASSERT_TRUE(WaitUntil([&] { return cellCombo->Text() == "CLARK"; }));
  ASSERT_TRUE(PressKey(VK_TAB));
  ASSERT_TRUE(WaitUntil([&] { return grid->Focused() && grid->GetSelectedIndex() == 1; })) << "the next column";
  EXPECT_EQ(rota.FieldByName("CODE")->AsString(), "E04");
  rota.Post();
  EXPECT_EQ(StoredRotaCode(tables.Folder()), "E04");
}

}  // namespace
