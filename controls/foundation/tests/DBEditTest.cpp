// The library's edit on real forms offscreen, bound to a real table folder through the
// database layer: picture typing, date completion, writing to fields, masks kept by the
// dataset, binding and Escape, clipboard, the grid hand-over and streaming.
#include <gtest/gtest.h>

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <array>
#include <vector>

#include "controls/foundation/DBEdit.h"
#include "controls/foundation/Intl.h"
#include "controls/foundation/tests/EditForm.h"
#include "platform/components/ComponentStreams.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
#include "platform/gui/Grids.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/FormatSettings.h"

namespace {

// Records what OnCheckValue was told.
class TCheckLog : public TObject {
 public:
  // One entry is added per call of the handler, so the size shows how often the check ran and each
  // value what it was told.
  std::vector<bool> Results;
  void Record(TObject*, bool Passes) { Results.push_back(Passes); }
  // The event holds a bare pointer to this log, so the log must outlive the edit or be taken off
  // it first. PictureTypingKeyByKey clears the event at the end of each pass for that reason.
  TwwValidateEvent Handler() { return TwwValidateEvent(this, &TCheckLog::Record); }
};

// Records the keys a grid was given.
class TKeyLog : public TObject {
 public:
  std::vector<Word> Keys;
  void Record(TObject*, Word& Key, TShiftState) { Keys.push_back(Key); }
};

// The Ctrl key held while a character arrives.
void CharWithCtrl(TWinControl* control, char ch) {
  // The whole key table is saved and put back, because a Ctrl left down would change how the keys
  // of later steps are read. Setting the high bit, 0x80, marks a key as held.
  std::array<Byte, 256> saved{}, held{};
  GetKeyboardState(saved);
  held = saved;
  held[VK_CONTROL] = 0x80;
  SetKeyboardState(held);
  // The cast through unsigned char keeps a character above 0x7F from being sign-extended into a
  // huge WPARAM.
  control->Perform(WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(ch)), 0);
  SetKeyboardState(saved);
}

// EVENTS: CODE (8 characters), WHEN (date and time), QTY (integer), NOTES (memo); one row.
class DBEditTest : public EditFormFixture {
 protected:
  // The row is written through a raw handle that is closed again before a test opens the table
  // through the dataset. WHEN and NOTES get no value, while CODE holds "AB1" and QTY 42, written
  // as four little-endian bytes.
  void SetUp() override {
    EditFormFixture::SetUp();
    TableDefinition events;
    events.AddField("CODE", ADS_STRING, 8).AddField("WHEN", ADS_TIMESTAMP).AddField("QTY", ADS_INTEGER)
        .AddField("NOTES", ADS_MEMO);
    Create("EVENTS", events);
    ADSHANDLE raw = RawOpen("EVENTS");
    ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
    Text(raw, "CODE", "AB1");
    Raw(raw, "QTY", Le32(42));
    ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    AdsCloseTable(raw);
  }
  // The form owns the edit, so it lives until the form goes, even when a test makes several in a
  // loop. The top is worked out from the form's component count, which grows with each edit, so
  // edits 21 high land 30 apart and do not overlap.
  TwwDBEdit* NewEdit(TWinControl* parent = nullptr) {
    auto* edit = new TwwDBEdit(form.get());
    edit->SetParent(parent ? parent : form.get());
    edit->SetBounds(10, 10 + 30 * static_cast<Integer>(form->ComponentCount()), 150, 21);
    return edit;
  }
  // The first call opens EVENTS and later calls reuse it, so all edits of a test share one dataset
  // and one source. A test that needs a mask in place before binding calls OpenSource itself
  // first, and this then skips the opening.
  TwwDBEdit* Bound(const char* field) {
    if (!table) OpenSource("EVENTS");
    TwwDBEdit* edit = NewEdit();
    edit->SetDataSource(source.get());
    edit->SetDataField(field);
    return edit;
  }
  // The form has to be visible before a control can take the focus, and the pumped messages let
  // the enter handling finish before the test types.
  void Enter(TWinControl* control) {
    form->Show();
    TestKit::Focus(control);
    TestKit::ProcessMessages();
  }
};

// Each case types into a fresh edit and compares text, caret, beeps and check results. In the
// fourth, "(" followed by 555 becomes "(555)": the third digit completes the group, auto-fill adds
// the ")", and the caret ends at 5. Its three checks are false because the picture is still
// unfinished.
TEST_F(DBEditTest, PictureTypingKeyByKey) {
  struct Case {
    const char* picture;
    const char* start;   // the text before typing, caret at Caret
    Integer caret;
    const char* keys;
    // Zero sets no limit. With 3, the fourth key of "abcd" is refused with a beep although the
    // picture has room for five letters.
    Integer maxLength;
    const char* text;    // afterwards
    Integer caretAfter;
    Integer beeps;
    // One result per accepted key; a refused key beeps and adds none. A digit put in the middle of
    // "AB" is accepted and reported as false, while the same digit at the end is refused.
    std::vector<bool> checks;
  };
  const Case cases[] = {
      {"&&&", "", 0, "abc", 0, "ABC", 3, 0, {false, false, true}},
      {"&&&", "AB", 2, "1", 0, "AB", 2, 1, {}},
      {"&&&", "AB", 1, "1", 0, "A1B", 2, 0, {false}},
      // A leading literal is typed: auto-fill completes the literals after a typed character.
      {"(###)###-####", "(", 1, "555", 0, "(555)", 5, 0, {false, false, false}},
      {"&&&&&", "", 0, "abcd", 3, "ABC", 3, 1, {false, false, false}},
  };
  for (const Case& c : cases) {
    TwwDBEdit* edit = NewEdit();
    TCheckLog log;
    edit->OnCheckValue = log.Handler();
    edit->Picture()->SetPictureMask(c.picture);
    edit->SetMaxLength(c.maxLength);
    edit->SetText(c.start);
    Enter(edit);
    edit->SetSelStart(c.caret);
    // The beep counter keeps running across cases and tests, so the difference is compared and not
    // the total.
    const Integer beeps = BeepCount();
    TestKit::TypeText(c.keys);
    EXPECT_EQ(edit->Text(), c.text) << c.picture << " " << c.keys;
    EXPECT_EQ(edit->SelStart(), c.caretAfter) << c.picture << " " << c.keys;
    EXPECT_EQ(BeepCount() - beeps, c.beeps) << c.picture << " " << c.keys;
    EXPECT_EQ(log.Results, c.checks) << c.picture << " " << c.keys;
    // The log dies at the end of this pass but the edit stays on the form, so the event is cleared
    // first. Allowing an invalid exit lets the focus leave an unfinished text when the next pass
    // enters its own edit.
    edit->OnCheckValue = TwwValidateEvent();
    edit->Picture()->SetAllowInvalidExit(true);
  }
}

TEST_F(DBEditTest, BackspaceChecksTheTextItLeaves) {
  TwwDBEdit* edit = NewEdit();
  TCheckLog log;
  edit->OnCheckValue = log.Handler();
  edit->Picture()->SetPictureMask("&&&");
  Enter(edit);
  TestKit::TypeText("abc");
  // Typing "abc" left three results; they are dropped so that what remains comes from Backspace
  // alone.
  log.Results.clear();
  TestKit::PressKey(VK_BACK);
  EXPECT_EQ(edit->Text(), "AB");
  EXPECT_EQ(log.Results, std::vector<bool>{false}) << "checked on \"AB\", not on \"ABC\"";
  TestKit::PressKey(VK_RETURN);
  EXPECT_EQ(edit->Text(), "AB") << "Enter never reaches the text without WantReturns";
}

// Each blank adds the next part of the current date or time. With the clock at 14 August 2006,
// 10:05:09, the first blank gives "14/", the second "14/8/" and the third "14/8/2006". Formats and
// clock are fixed here, or the expected texts would depend on the machine and the day.
TEST_F(DBEditTest, BlanksCompleteDatesAndTimes) {
  FormatSettingsScope formats;
  FormatSettings().ShortDateFormat = "d/m/yyyy";
  FormatSettings().DateSeparator = '/';
  FormatSettings().TimeSeparator = ':';
  FormatSettings().TimeAMString = "AM";
  FormatSettings().TimePMString = "PM";
  ClockForTestingScope clock(EncodeDate(2006, 8, 14) + EncodeTime(10, 5, 9, 0));

  TwwDBEdit* date = NewEdit();
  date->SetUnboundDataType(wwEdtDate);
  Enter(date);
  for (const char* expected : {"14/", "14/8/", "14/8/2006"}) {
    TestKit::TypeText(" ");
    EXPECT_EQ(date->Text(), expected);
    EXPECT_EQ(date->SelStart(), static_cast<Integer>(String(expected).size()));
  }
  date->SetText("");
  date->SetSelStart(0);
  // A part the user has begun is kept: after "5" the blank adds the separator and does not put in
  // today's 14.
  TestKit::TypeText("5 ");
  EXPECT_EQ(date->Text(), "5/");
  date->SetText("");
  CharWithCtrl(date, ' ');
  EXPECT_EQ(date->Text(), " ") << "with Ctrl held the blank is typed";

  TwwDBEdit* stamp = NewEdit();
  stamp->SetUnboundDataType(wwEdtDateTime);
  Enter(stamp);
  stamp->SetText("14/8/2006");
  // "14/8/2006" is nine characters long, so the caret stands at its end. From there the first
  // blank is typed as the gap between date and time, and the next four bring hour, minute, second
  // and the AM mark.
  stamp->SetSelStart(9);
  for (const char* expected :
       {"14/8/2006 ", "14/8/2006 10:", "14/8/2006 10:05:", "14/8/2006 10:05:09", "14/8/2006 10:05:09 AM"}) {
    TestKit::TypeText(" ");
    EXPECT_EQ(stamp->Text(), expected);
  }
  EXPECT_TRUE(stamp->Modified());

  TwwDBEdit* locked = Bound("WHEN");
  locked->SetDataReadOnly(true);
  Enter(locked);
  const Integer beeps = BeepCount();
  TestKit::TypeText(" ");
  EXPECT_EQ(BeepCount() - beeps, 1) << "a read-only link beeps";
}

// The global epoch is set to 2000 so that the result cannot come from it: year 50 must still read
// as 1950 and 49 as 2049, the hundred years from 1950 to 2049. The old epoch is put back because
// GlobalIntl is shared by the whole program.
TEST_F(DBEditTest, DatesTypedAloneUseTheEpoch1950) {
  FormatSettingsScope formats;
  FormatSettings().ShortDateFormat = "d/m/yyyy";
  FormatSettings().DateSeparator = '/';
  const Integer epoch = GlobalIntl->DefaultEpochYear();
  GlobalIntl->SetDefaultEpochYear(2000);
  TwwDBEdit* edit = Bound("WHEN");
  TField* when = table->FieldByName("WHEN");
  Enter(edit);
  for (const auto& [text, year] : {std::pair{"3/4/49", 2049}, std::pair{"3/4/50", 1950}}) {
    table->Edit();
    edit->SetText(text);
    // The text is set by code, so it is marked as changed by hand to stand for an entry the user
    // typed, which UpdateRecord then writes to the field.
    edit->MarkModified(true);
    edit->UpdateRecord();
    EXPECT_EQ(when->AsDateTime(), EncodeDate(static_cast<Word>(year), 4, 3)) << text;
    table->Cancel();
  }
  GlobalIntl->SetDefaultEpochYear(epoch);

  // Not a date alone: the field's own conversion speaks, and the edit keeps the entry.
  for (const char* text : {"31/2/2001", "3/4/49 x"}) {
    table->Edit();
    edit->SetText(text);
    edit->MarkModified(true);
    // The failed write must leave the user able to correct the entry: it stays marked as modified,
    // the whole text is selected and the edit keeps the focus.
    EXPECT_ANY_THROW(edit->UpdateRecord()) << text;
    EXPECT_TRUE(edit->Modified());
    EXPECT_EQ(edit->SelLength(), static_cast<Integer>(String(text).size()));
    EXPECT_EQ(form->ActiveControl(), edit);
    table->Cancel();
  }
  // An empty text clears the field to null and does not go through date conversion.
  table->Edit();
  edit->SetText("");
  edit->MarkModified(true);
  edit->UpdateRecord();
  EXPECT_TRUE(when->IsNull());
  table->Cancel();

  TwwDBEdit* notes = Bound("NOTES");
  table->Edit();
  notes->SetText("first\r\nsecond");
  notes->MarkModified(true);
  notes->UpdateRecord();
  EXPECT_EQ(table->FieldByName("NOTES")->AsString(), "first\r\nsecond");
  table->Cancel();
}

// A line in PictureMasks holds field name, mask and two flags, parted by tabs. Binding replaces
// the mask and the exit flag the edit had of its own, while the unbound edit beside it keeps both.
TEST_F(DBEditTest, TheDatasetsMaskWins) {
  TwwDBEdit* edit = Bound("CODE");
  table->PictureMasks()->Add("CODE\t&&&\tT\tF");
  TwwDBEdit* loose = NewEdit();
  loose->Picture()->SetPictureMask("###");
  loose->Picture()->SetAllowInvalidExit(true);
  // Taken off its source, the edit accepts a mask of its own; binding it again must throw that
  // mask away.
  edit->SetDataSource(nullptr);
  edit->Picture()->SetPictureMask("###");
  edit->Picture()->SetAllowInvalidExit(true);
  edit->SetDataSource(source.get());
  EXPECT_EQ(edit->Picture()->PictureMask(), "&&&");
  EXPECT_FALSE(edit->Picture()->AllowInvalidExit());
  EXPECT_EQ(loose->Picture()->PictureMask(), "###");
  EXPECT_TRUE(loose->Picture()->AllowInvalidExit());
  // Setting a mask on a bound edit goes the other way and rewrites the dataset's line in place:
  // still one line, with its flags kept.
  edit->Picture()->SetPictureMask("!!");
  ASSERT_EQ(table->PictureMasks()->Count(), 1);
  EXPECT_EQ(table->PictureMasks()->Strings(0), "CODE\t!!\tT\tF");
}

TEST_F(DBEditTest, BindingAndEscape) {
  TwwDBEdit* edit = Bound("CODE");
  // The qualified call asks the base edit for its own flag, which differs from a read-only setting
  // on the data link.
  EXPECT_TRUE(edit->TCustomEdit::ReadOnly()) << "read-only until the dataset can be edited";
  EXPECT_EQ(edit->Text(), "AB1");

  // Without AutoEdit a key may not put the dataset into edit state, so the typed "x" is dropped.
  // With it switched on below, the same key starts the edit.
  source->SetAutoEdit(false);
  Enter(edit);
  TestKit::TypeText("x");
  EXPECT_EQ(table->State(), dsBrowse);
  EXPECT_EQ(edit->Text(), "AB1");

  source->SetAutoEdit(true);
  edit->SetSelStart(3);
  TestKit::TypeText("x");
  EXPECT_EQ(table->State(), dsEdit);
  EXPECT_EQ(edit->Text(), "AB1x");
  EXPECT_TRUE(edit->Modified());
  TestKit::PressKey(VK_ESCAPE);
  EXPECT_EQ(edit->Text(), "AB1");
  EXPECT_FALSE(edit->Modified());
  table->Cancel();

  TwwDBEdit* unbound = NewEdit();
  // The text is set before the edit is entered, so "kept" is what Escape goes back to when there
  // is no field to read from.
  unbound->SetText("kept");
  Enter(unbound);
  unbound->SetSelStart(4);
  TestKit::TypeText("zz");
  EXPECT_EQ(unbound->Text(), "keptzz");
  TestKit::PressKey(VK_ESCAPE);
  EXPECT_EQ(unbound->Text(), "kept");

  // A MaxLength the old string field gave goes when the field changes at run time.
  EXPECT_EQ(edit->MaxLength(), 8);
  edit->SetDataField("QTY");
  EXPECT_EQ(edit->MaxLength(), 0);
}

TEST_F(DBEditTest, WritingAPictureFailureOrARefusedPost) {
  // The source is opened before Bound so that the mask is already there when the edit binds.
  OpenSource("EVENTS");
  table->PictureMasks()->Add("CODE\t###\tF\tF");
  TwwDBEdit* edit = Bound("CODE");
  Enter(edit);
  table->Edit();
  edit->SetText("12");
  edit->MarkModified(true);
  const Integer beeps = BeepCount();
  try {
    // Post makes the edit write its text first. "12" does not fill "###", so the write raises,
    // beeps once and leaves the dataset in edit state.
    table->Post();
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Invalid input value.  Use escape key to abandon changes");
  }
  EXPECT_EQ(BeepCount() - beeps, 1);
  EXPECT_EQ(table->State(), dsEdit);

  TInvalidValueLog invalid;
  // With a handler for invalid values set, the same failure goes to it, together with the field,
  // and UpdateRecord no longer raises.
  table->OnInvalidValue = invalid.Handler();
  edit->MarkModified(true);
  EXPECT_NO_THROW(edit->UpdateRecord());
  ASSERT_EQ(invalid.Calls.size(), 1u);
  EXPECT_EQ(invalid.Calls[0].second, table->FieldByName("CODE"));
  table->Cancel();
}

TEST_F(DBEditTest, ARefusedPostReachesTheCallerAndKeepsTheEntry) {
  TwwDBEdit* edit = Bound("CODE");
  struct Refuser : TObject {
    void Refuse(TDataSet*) { throw EDatabaseError("refused"); }
  } refuser;
  // The refusal comes from the dataset, after the user's "Z" has started the edit. The error must
  // pass through to the caller of Post, with the entry, its modified mark and the focus left as
  // they were.
  table->BeforePost = TDataSetNotifyEvent(&refuser, &Refuser::Refuse);
  Enter(edit);
  edit->SetSelStart(3);
  TestKit::TypeText("Z");
  EXPECT_THROW(table->Post(), EDatabaseError);
  EXPECT_EQ(edit->Text(), "AB1Z");
  EXPECT_TRUE(edit->Modified());
  EXPECT_EQ(form->ActiveControl(), edit);
  EXPECT_EQ(table->State(), dsEdit);
  // The handler points to a local object while the table belongs to the fixture, so it is taken
  // off before the test ends.
  table->BeforePost = TDataSetNotifyEvent();
  table->Cancel();
}

TEST_F(DBEditTest, ClipboardPastesThroughThePicture) {
  // The clipboard belongs to the Qt application object, which must exist before it is asked for.
  EnsureQtApplication();
  TwwDBEdit* edit = NewEdit();
  edit->Picture()->SetPictureMask("&&&");
  Enter(edit);
  QGuiApplication::clipboard()->setText("abc");
  edit->SetSelStart(0);
  edit->Perform(WM_PASTE);
  EXPECT_EQ(edit->Text(), "ABC");
  EXPECT_TRUE(edit->Modified());

  TwwDBEdit* locked = NewEdit();
  locked->SetDataReadOnly(true);
  locked->SetText("stay");
  // With everything selected, cut, clear and paste would each change the text if the read-only
  // link let them through.
  locked->SelectAll();
  for (Cardinal msg : {WM_PASTE, WM_CUT, WM_CLEAR}) locked->Perform(msg);
  EXPECT_EQ(locked->Text(), "stay");
}

// Without a border the edit's window is multi-line (it honours the text rectangle); Enter still
// adds no line break there unless WantReturns asks for it.
TEST_F(DBEditTest, EnterBreaksNoLineWithOrWithoutABorderUnlessWantReturns) {
  struct Case {
    TBorderStyle border;
    bool wantReturns;
    const char* expected;
  } cases[] = {{bsSingle, false, "ab"}, {bsNone, false, "ab"}, {bsNone, true, "a\r\nb"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "border " << int(c.border) << " wantReturns " << c.wantReturns);
    TwwDBEdit* edit = NewEdit();
    edit->SetBorderStyle(c.border);
    edit->SetWantReturns(c.wantReturns);
    Enter(edit);
    TestKit::TypeText("a");
    TestKit::PressKey(VK_RETURN);
    TestKit::TypeText("b");
    EXPECT_EQ(edit->Text(), c.expected);
    EXPECT_EQ(TestKit::ShownText(edit), c.expected);
  }
}

TEST_F(DBEditTest, GridKeysGoToTheGrid) {
  auto* grid = new TStringGrid(form.get());
  grid->SetParent(form.get());
  grid->SetBounds(10, 10, 300, 150);
  // With the grid out of the tab order, a plain Tab cannot land on it by chance, so the Tab checks
  // below depend on goTabs alone.
  grid->SetTabStop(false);
  TKeyLog log;
  grid->OnKeyDown = TKeyEvent(&log, &TKeyLog::Record);
  TwwDBEdit* edit = NewEdit(grid);
  edit->SetBounds(2, 2, 60, 18);
  edit->SetText("cell");
  struct Case {
    Word key;
    TShiftState shift;
  };
  for (const Case& c : {Case{VK_UP, {}}, Case{VK_DOWN, {}}, Case{VK_PRIOR, {}}, Case{VK_NEXT, {}},
                        Case{VK_ESCAPE, {}}, Case{VK_INSERT, {}}, Case{VK_DELETE, {ssCtrl}}}) {
    // Each key moves the focus to the grid, so the edit is entered again for every case. The log
    // must then hold exactly that one key: handed on, and not twice.
    Enter(edit);
    log.Keys.clear();
    TestKit::KeyDown(c.key, c.shift);
    EXPECT_EQ(form->ActiveControl(), grid) << c.key;
    EXPECT_EQ(log.Keys, std::vector<Word>{c.key}) << c.key;
    TestKit::KeyUp(c.key, c.shift);
  }

  // A memo keeps its keys while its text is not wholly selected.
  TwwDBEdit* notes = Bound("NOTES");
  notes->SetParent(grid);
  notes->SetBounds(2, 30, 60, 18);
  Enter(notes);
  notes->SetText("a\r\nb");
  // Placing the caret leaves nothing selected, so Down moves inside the memo and the focus stays
  // there.
  notes->SetSelStart(1);
  TestKit::KeyDown(VK_DOWN);
  TestKit::KeyUp(VK_DOWN);
  EXPECT_EQ(form->ActiveControl(), notes);

  // Enter returns to the grid, Tab only with goTabs.
  Enter(edit);
  TestKit::PressKey(VK_RETURN);
  EXPECT_EQ(form->ActiveControl(), grid);
  Enter(edit);
  TestKit::PressKey(VK_TAB);
  EXPECT_NE(form->ActiveControl(), grid);
  TGridOptions options = grid->Options();
  options.Include(goTabs);
  grid->SetOptions(options);
  Enter(edit);
  TestKit::PressKey(VK_TAB);
  EXPECT_EQ(form->ActiveControl(), grid);
}

TEST_F(DBEditTest, StreamsOnlyWhatDiffersFromTheDefaults) {
  TwwDBEdit* edit = NewEdit();
  edit->SetName("wwDBEdit1");
  const String text = ComponentToText(edit);
  for (const char* written : {"UnboundDataType = wwDefault", "WantReturns = False", "WordWrap = False"})
    EXPECT_NE(text.find(written), String::npos) << written << "\n" << text;
  for (const char* absent : {"AutoFillDate", "UsePictureMask", "ReadOnly", "ShowVertScrollBar", "UnboundAlignment",
                             "AutoSelect", "AutoSize", "Frame.", "Picture.AutoFill", "Picture.PictureMaskFromDataSet"})
    EXPECT_EQ(text.find(absent), String::npos) << absent << "\n" << text;

  // A mask that comes from the dataset and is empty there is not written.
  TwwDBEdit* bound = Bound("CODE");
  bound->SetName("wwDBEdit2");
  bound->Picture()->SetAutoFill(false);
  // The search is for the bare word, so it covers the mask, the auto-fill flag switched off just
  // above and UsePictureMask together.
  EXPECT_EQ(ComponentToText(bound).find("Picture"), String::npos);
  table->PictureMasks()->Add("CODE\t&&&\tT\tF");
  EXPECT_NE(ComponentToText(bound).find("Picture.PictureMask = '&&&'"), String::npos);
}

TEST_F(DBEditTest, TheReferenceFormsEditsLoad) {
  const String text =
      "object FormRef: TForm\n"
      "  Left = 0\n  Top = 0\n  Width = 400\n  Height = 200\n"
      "  object wwDBEditRef: TwwDBEdit\n    Left = 112\n    Top = 44\n    Width = 97\n    Height = 21\n"
      "    MaxLength = 10\n    TabOrder = 0\n    UnboundDataType = wwDefault\n    WantReturns = False\n"
      "    WordWrap = False\n  end\n"
      "  object wwDBEditDesc: TwwDBEdit\n    Left = 112\n    Top = 76\n    Width = 201\n    Height = 21\n"
      "    MaxLength = 25\n    TabOrder = 1\n    UnboundDataType = wwDefault\n    WantReturns = False\n"
      "    WordWrap = False\n  end\n"
      "end\n";
  std::unique_ptr<TForm> loaded(new TForm(nullptr));
  ComponentFromText(text, loaded.get());
  auto* ref = dynamic_cast<TwwDBEdit*>(loaded->FindComponent("wwDBEditRef"));
  auto* desc = dynamic_cast<TwwDBEdit*>(loaded->FindComponent("wwDBEditDesc"));
  ASSERT_TRUE(ref && desc);
  EXPECT_EQ(ref->MaxLength(), 10);
  EXPECT_EQ(desc->MaxLength(), 25);
  EXPECT_FALSE(ref->TCustomEdit::ReadOnly()) << "an unbound loaded edit is editable";
  loaded->Show();
  TestKit::Focus(desc);
  // The eleven letters fit the limit of 25 read from the text; the other edit's limit of 10 would
  // have cut them.
  TestKit::TypeText("description");
  EXPECT_EQ(desc->Text(), "description");
}

}  // namespace

namespace {

// The exit is refused after the focus has been asked to move: the edit is active again, beeps
// once, selects all five characters of "(555)" and reports the refusal. Once AllowInvalidExit is
// on, the same move succeeds with the same text.
TEST_F(DBEditTest, AnIncompletePictureRefusesTheExit) {
  TwwDBEdit* edit = NewEdit();
  edit->Picture()->SetPictureMask("(###)###-####");
  edit->SetText("(");
  Enter(edit);
  edit->SetSelStart(1);
  TestKit::TypeText("555");
  ASSERT_EQ(edit->Text(), "(555)");
  const Integer beeps = BeepCount();
  other->SetFocus();
  TestKit::ProcessMessages();
  EXPECT_EQ(form->ActiveControl(), edit);
  EXPECT_EQ(BeepCount() - beeps, 1);
  EXPECT_EQ(edit->SelLength(), 5);
  EXPECT_TRUE(edit->ExitRefused());
  EXPECT_TRUE(edit->Modified());

  edit->Picture()->SetAllowInvalidExit(true);
  other->SetFocus();
  TestKit::ProcessMessages();
  EXPECT_EQ(form->ActiveControl(), other);
}

}  // namespace

namespace {

// The formatting rectangle: the frame's margins, but never inside a grid cell.
TEST_F(DBEditTest, AFrameInAGridCellChangesNoMargin) {
  auto* grid = new TStringGrid(form.get());
  grid->SetParent(form.get());
  grid->SetBounds(10, 10, 300, 150);
  TwwDBEdit* inCell = NewEdit(grid);
  TwwDBEdit* onForm = NewEdit();
  // Both edits get the same frame settings, so the parent alone accounts for the difference: a
  // text rectangle starting at 3,3 on the form and at 2,2 in the grid.
  for (TwwDBEdit* edit : {inCell, onForm}) {
    edit->Frame()->SetEnabled(true);
    edit->Frame()->SetFocusStyle(efsFrameSunken);
  }
  form->Show();
  TestKit::ProcessMessages();
  TRect r{};
  onForm->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(std::make_pair(r.Left, r.Top), std::make_pair(3, 3));
  inCell->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(std::make_pair(r.Left, r.Top), std::make_pair(2, 2));
}

}  // namespace
