// The combo base's keys, button clicks and mouse presses, its own dialog drop-down, the form
// rule for MDI children, and the library's start-up.
#include <gtest/gtest.h>

#include <stdexcept>

#include "controls/composite/DateTimePicker.h"
#include "controls/composite/tests/ComboTestSupport.h"
#include "controls/foundation/CompositeClassSlots.h"
#include "platform/components/ClassRegistry.h"
#include "platform/data/DataSource.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/gui/Keyboard.h"

namespace {

using DBCustomComboTest = ComboFixture;

// Handler for OnDropDownDialog that expects the combo itself as Sender. It samples GetDroppedDown
// from inside the call, because the mark is cleared again by the time the test gets control back.
// Raise makes it throw after the count and the sample are stored, so a failing run is still
// counted.
struct ComboDialogRuns : TObject {
  int Count = 0;
  bool SawDroppedDown = false;
  bool Raise = false;
  void Run(TObject* Sender) {
    ++Count;
    SawDroppedDown = dynamic_cast<TwwDBCustomCombo*>(Sender)->GetDroppedDown();
    if (Raise) throw std::runtime_error("the dialog failed");
  }
};

// One combo serves all the rows, so each row sets its own open state and clears what the row
// before recorded. A close is recorded as true when it accepts and false when it does not.
TEST_F(DBCustomComboTest, KeysOpenCloseAndAreEatenExactlyWhenActedOn) {
  struct Case {
    const char* what;
    bool open;
    Word key;
    TShiftState shift;
    int opens;
    std::vector<bool> closes;
    bool eaten;
  };
  const Case cases[] = {
      {"Alt+Down opens", false, VK_DOWN, {ssAlt}, 1, {}, true},
      {"Alt+Up opens", false, VK_UP, {ssAlt}, 1, {}, true},
      {"Alt+Down closes accepting", true, VK_DOWN, {ssAlt}, 0, {true}, true},
      {"Alt+Up closes accepting", true, VK_UP, {ssAlt}, 0, {true}, true},
      {"Enter closes accepting", true, VK_RETURN, {}, 0, {true}, true},
      {"Escape closes without accepting", true, VK_ESCAPE, {}, 0, {false}, true},
      {"Alt+Enter is nothing special", true, VK_RETURN, {ssAlt}, 0, {}, false},
      {"Enter while closed", false, VK_RETURN, {}, 0, {}, false},
      {"Down without Alt", false, VK_DOWN, {}, 0, {}, false},
  };
  auto* combo = NewCombo();
  for (const Case& c : cases) {
    combo->SetModified(false);
    combo->SetOpen(c.open);
    // Cleared after SetOpen, so that only what KeyDown does is counted.
    combo->Opens = 0;
    combo->Closes.clear();
    // KeyDown takes the key by reference and sets it to 0 to eat it. The row is const, so it works
    // on a copy.
    Word key = c.key;
    combo->KeyDown(key, c.shift);
    EXPECT_EQ(combo->Opens, c.opens) << c.what;
    EXPECT_EQ(combo->Closes, c.closes) << c.what;
    EXPECT_EQ(key == 0, c.eaten) << c.what;
    // Escape records {false}, which differs from {true}, so Modified has to stay false there, as
    // it does in the rows that close nothing.
    EXPECT_EQ(combo->Modified(), c.closes == std::vector<bool>{true}) << c.what << ": Modified only on accepting";
  }
}

// KeyDown is called here with an empty shift state while VK_MENU is held, so the combo can learn
// of Alt only from the keyboard. The combo opened by the first key press is still open for the two
// calls that follow.
TEST_F(DBCustomComboTest, AltHeldOnTheKeyboardCountsWithoutTheShiftState) {
  auto* combo = NewCombo();
  form->Show();
  combo->SetFocus();
  TestKit::PressKey(VK_DOWN, {ssAlt});
  EXPECT_EQ(combo->Opens, 1) << "through the window's keys";
  TestKit::KeyDown(VK_MENU);
  // GetKeyState is negative while a key is down. Without this check a key that was not really held
  // would show up as a confusing failure on Escape below.
  ASSERT_LT(GetKeyState(VK_MENU), 0);
  Word key = VK_ESCAPE;
  combo->KeyDown(key, {});
  EXPECT_TRUE(combo->Closes.empty()) << "Alt is down, so Escape does not close";
  key = VK_UP;
  combo->KeyDown(key, {});
  EXPECT_EQ(combo->Closes, std::vector<bool>{true});
  // Lets Alt go again, so that it is not left held when the test ends.
  TestKit::KeyUp(VK_MENU);
}

// A closed list-only combo has no caret and eats the letter by zeroing it. The arrow key has to
// come back unchanged in both modes.
TEST_F(DBCustomComboTest, TypingKeysAreEatenOnlyWithoutACaret) {
  auto* combo = NewCombo();
  for (bool listOnly : {false, true}) {
    combo->SetListOnly(listOnly);
    EXPECT_EQ(combo->HasCaret(), !listOnly);
    Word key = 'A';
    combo->KeyDown(key, {});
    EXPECT_EQ(key == 0, listOnly) << listOnly;
    key = VK_LEFT;  // not a typing key
    combo->KeyDown(key, {});
    EXPECT_EQ(key, VK_LEFT);
  }
  // The loop ended with true, so the combo is list-only here; the order of the two values matters.
  combo->SetOpen(true);
  EXPECT_TRUE(combo->HasCaret()) << "an open list-only combo shows the caret";
}

// With StaysOpen off and no OnDropDownDialog handler, the drop-down is counted once and is over
// when the click returns. Focus starts on the other control, so Focused proves that the click
// moved it.
TEST_F(DBCustomComboTest, WithoutADialogHandlerTheButtonOnlyFocuses) {
  auto* combo = NewCombo();
  combo->StaysOpen = false;
  combo->SetText("kept");
  form->Show();
  other->SetFocus();
  TestKit::Click(combo->Button());
  EXPECT_TRUE(combo->Focused());
  EXPECT_EQ(combo->Opens, 1);
  EXPECT_FALSE(combo->GetDroppedDown());
  EXPECT_FALSE(combo->Modified());
  EXPECT_EQ(combo->Text(), "kept");
}

// The dropped-down mark has to be true while the handler runs and false afterwards, whether the
// handler returns or throws. Otherwise a failed dialog would leave the combo looking open.
TEST_F(DBCustomComboTest, TheDialogRunsDroppedDownAndAFailureStillClearsTheMark) {
  auto* combo = NewCombo();
  combo->StaysOpen = false;
  ComboDialogRuns runs;
  combo->OnDropDownDialog = TNotifyEvent(&runs, &ComboDialogRuns::Run);
  form->Show();
  TestKit::Click(combo->Button());
  EXPECT_EQ(runs.Count, 1);
  EXPECT_TRUE(runs.SawDroppedDown);
  EXPECT_FALSE(combo->GetDroppedDown());

  runs.Raise = true;
  // Repaints has been counting since the first click, so the second run is measured as a
  // difference.
  const int repaints = combo->Repaints;
  // Calling ButtonClick directly lets the exception reach EXPECT_THROW without passing through
  // mouse message handling.
  EXPECT_THROW(combo->ButtonClick(combo), std::runtime_error);
  EXPECT_EQ(runs.Count, 2);
  EXPECT_FALSE(combo->GetDroppedDown());
  EXPECT_EQ(combo->Repaints - repaints, 2) << "on opening and again after the failure";
}

TEST_F(DBCustomComboTest, TheButtonTogglesAndTheTextOfAListOnlyComboToo) {
  auto* combo = NewCombo();
  form->Show();
  other->SetFocus();
  TestKit::Click(combo->Button());
  EXPECT_TRUE(combo->Focused());
  EXPECT_TRUE(combo->GetDroppedDown());
  TestKit::Click(combo->Button());
  EXPECT_FALSE(combo->GetDroppedDown());
  // Closing with the button counts as accepting, hence the true and the Modified mark.
  EXPECT_EQ(combo->Closes, std::vector<bool>{true});
  EXPECT_TRUE(combo->Modified());

  // The text of an editable combo takes the caret; of a list-only one, it toggles.
  combo->Opens = 0;
  TestKit::Click(combo, 10, 10);
  EXPECT_EQ(combo->Opens, 0);
  combo->SetListOnly(true);
  // Focus is moved away first, so that a single click on the text has to both focus the combo and
  // open it.
  other->SetFocus();
  TestKit::Click(combo, 10, 10);
  EXPECT_TRUE(combo->Focused());
  EXPECT_EQ(combo->Opens, 1);
  TestKit::Click(combo, 10, 10);
  // Closes was not cleared in between: one entry is from the button and one from the text.
  EXPECT_EQ(combo->Closes.size(), 2u);
  EXPECT_FALSE(combo->GetDroppedDown());
}

// Keeps the dataset's state as it was while the dialog ran. State starts as dsInactive, so a
// handler that was never called cannot pass for dsEdit.
struct ComboStateSeen : TObject {
  TDataSet* DataSet = nullptr;
  TDataSetState State = dsInactive;
  void Run(TObject*) { State = DataSet->State(); }
};

TEST_F(DBCustomComboTest, TheDialogRunsWithTheBoundRecordBeingEdited) {
  TMemDataSet data;
  data.FieldDefs()->Add("CODE", ftString, 10);
  data.Open();
  data.Append();
  data.FieldByName("CODE")->SetAsString("A1");
  data.Post();
  // Declared after the dataset it points to, so it is destroyed before it.
  TDataSource source(nullptr);
  source.SetDataSet(&data);
  auto* combo = NewCombo();
  combo->StaysOpen = false;
  combo->SetDataSource(&source);
  combo->SetDataField("CODE");
  ComboStateSeen seen;
  seen.DataSet = &data;
  combo->OnDropDownDialog = TNotifyEvent(&seen, &ComboStateSeen::Run);
  ASSERT_EQ(data.State(), dsBrowse);
  // The record was posted and is only being browsed, so the change to dsEdit has to come from
  // DropDown, before it calls the handler.
  combo->DropDown();
  EXPECT_EQ(seen.State, dsEdit);
  EXPECT_EQ(combo->Text(), "A1");
  // The source and the dataset are locals of this test and the combo is not, so the combo is
  // detached before they go.
  combo->SetDataSource(nullptr);
}

// A form not shown takes a control's focus request as its active control only: the combo then
// opens only in an MDI child form, where being the active control is enough.
TEST_F(DBCustomComboTest, InAnMDIChildBeingTheActiveControlIsEnoughToOpen) {
  // Each style gets a new form that is never shown. ActiveControl is then the combo while Focused
  // stays false, and the two styles differ only in Opens: 0 for fsNormal, 1 for fsMDIChild.
  for (TFormStyle style : {fsNormal, fsMDIChild}) {
    form = std::make_unique<TForm>(nullptr);
    form->SetFormStyle(style);
    auto* combo = NewCombo();
    combo->ButtonClick(combo->Button());
    EXPECT_EQ(form->ActiveControl(), combo);
    EXPECT_FALSE(combo->Focused());
    EXPECT_EQ(combo->Opens, style == fsMDIChild ? 1 : 0) << static_cast<int>(style);
  }
}

// With this flag off, the press alone opens and closes. If the click on release acted too, Opens
// or Closes would hold an extra entry after the two clicks.
TEST_F(DBCustomComboTest, AButtonThatDoesNotToggleLeavesTheClickAlone) {
  auto* combo = NewCombo();
  combo->ExtensionFlags()[2] = Variant(false);
  form->Show();
  TestKit::Click(combo->Button());
  EXPECT_EQ(combo->Opens, 1) << "the press opened";
  TestKit::Click(combo->Button());
  EXPECT_EQ(combo->Closes, std::vector<bool>{true}) << "the next press closed";
}

TEST_F(DBCustomComboTest, TheWindowIsMultiLineOnlyWithLimitEditRectAndKeepsNoReturns) {
  auto* combo = NewCombo();
  combo->SetWantReturns(true);
  combo->HandleNeeded();
  Cardinal style = combo->StyleWord(GWL_STYLE);
  EXPECT_EQ(style & ES_MULTILINE, 0u);
  EXPECT_EQ(style & (ES_WANTRETURN | ES_AUTOVSCROLL), 0u);
  EXPECT_NE(style & WS_CLIPCHILDREN, 0u);
  // The window already exists, and an edit control cannot take ES_MULTILINE after its creation, so
  // the window is made anew. The handle has to be there again without another HandleNeeded, and
  // the button has to move along.
  combo->SetLimitEditRect(true);
  ASSERT_TRUE(combo->HandleAllocated());
  style = combo->StyleWord(GWL_STYLE);
  EXPECT_NE(style & ES_MULTILINE, 0u);
  EXPECT_EQ(style & ES_WANTRETURN, 0u);
  EXPECT_EQ(combo->BtnControl()->Parent(), combo) << "the button stays in the new window";
  EXPECT_TRUE(combo->BtnControl()->HandleAllocated());
}

// The multi-line window of a limited edit rectangle or a right-to-left combo keeps Enter out of
// the text, whatever WantReturns says.
TEST_F(DBCustomComboTest, AMultiLineComboTakesEnterAsNoLineBreak) {
  struct Case {
    bool limitEditRect;
    TBiDiMode bidi;
    bool wantReturns;
  } cases[] = {{true, bdLeftToRight, false}, {true, bdLeftToRight, true}, {false, bdRightToLeft, true}};
  form->Show();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "limit " << c.limitEditRect << " bidi " << int(c.bidi) << " want "
                                    << c.wantReturns);
    auto* combo = NewCombo();
    combo->SetLimitEditRect(c.limitEditRect);
    combo->SetBiDiMode(c.bidi);
    combo->SetWantReturns(c.wantReturns);
    combo->HandleNeeded();
    // A single-line window would drop Enter anyway and prove nothing, so each row first makes sure
    // that it really has a multi-line one. In the third row that comes from the right-to-left mode
    // alone.
    ASSERT_NE(combo->StyleWord(GWL_STYLE) & ES_MULTILINE, 0u);
    TestKit::Focus(combo);
    TestKit::TypeText("a");
    TestKit::PressKey(VK_RETURN);
    TestKit::TypeText("b");
    EXPECT_EQ(combo->Text(), "ab");
    EXPECT_EQ(TestKit::ShownText(combo), "ab");
  }
}

// --- the library's start-up ------------------------------------------------------------------

class TStartupTestRichEdit : public TComponent {
  KOVAR_CLASS(TStartupTestRichEdit, TComponent)
  explicit TStartupTestRichEdit(TComponent* AOwner) : TComponent(AOwner) {}
};

// A class of its own, so that a start-up that mixed up the two slots would be noticed.
class TStartupTestPicker : public TComponent {
  KOVAR_CLASS(TStartupTestPicker, TComponent)
  explicit TStartupTestPicker(TComponent* AOwner) : TComponent(AOwner) {}
};

TEST(CompositeStartupTest, TheStartUpFillsTheFoundationsSlotsOnce) {
  // Has to come before the start-up, which reads the classes to put in the slots and to register.
  UseCompositeStartupClassesForTest(
      {{TStartupTestRichEdit::StaticClass()}, TStartupTestRichEdit::StaticClass(), TStartupTestPicker::StaticClass()});
  EXPECT_EQ(CompositeClassSlots().GridRichEdit, nullptr) << "nothing before the start-up";
  InitializeCompositeLibrary();
  EXPECT_EQ(CompositeClassSlots().GridRichEdit, TStartupTestRichEdit::StaticClass());
  EXPECT_EQ(CompositeClassSlots().GridDateTimePicker, TStartupTestPicker::StaticClass());
  EXPECT_EQ(GetClass("TStartupTestRichEdit"), TStartupTestRichEdit::StaticClass());
  // The foundation makes the slot's class without knowing it.
  std::unique_ptr<TObject> made(CompositeClassSlots().GridDateTimePicker->NewInstance());
  EXPECT_NE(dynamic_cast<TStartupTestPicker*>(made.get()), nullptr);

  // A second run changes nothing, whatever happened to the slots meanwhile.
  CompositeClassSlots().GridRichEdit = nullptr;
  // The slot emptied by hand stays empty, which shows that the second call returns without filling
  // anything.
  EXPECT_NO_THROW(InitializeCompositeLibrary());
  EXPECT_EQ(CompositeClassSlots().GridRichEdit, nullptr);

  // Takes back the registration, the slots and the test's classes, so the next start-up uses the
  // library's own. That start-up also leaves the library ready for tests that run later in the
  // process.
  ResetCompositeStartupForTest();
  EXPECT_EQ(GetClass("TStartupTestRichEdit"), nullptr);
  EXPECT_EQ(CompositeClassSlots().GridDateTimePicker, nullptr);
  InitializeCompositeLibrary();
  EXPECT_EQ(CompositeClassSlots().GridRichEdit, CompositeLibraryClasses().GridRichEdit) << "the library's own";
  EXPECT_EQ(CompositeClassSlots().GridDateTimePicker, TwwDBDateTimePicker::StaticClass()) << "the grid's picker";
  for (const char* streamed : {"TwwCustomRichEdit", "TwwDBRichEdit", "TwwTrackIcon", "TwwFilterDialog"})
    EXPECT_NE(GetClass(streamed), nullptr) << streamed;
  TBitmap glyph;
  EXPECT_NO_THROW(glyph.LoadFromResourceName("WWDROPDOWN"));
}

}  // namespace
