// The edit controls answer the edit messages; typed text follows CharCase, MaxLength and
// ReadOnly; the mask edit fills its mask's places.
#include <gtest/gtest.h>

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>

#include <cstring>
#include <functional>

#include "platform/gui/Button.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Edit.h"
#include "platform/gui/MaskEdit.h"
#include "platform/gui/tests/ControlsTestSupport.h"
#include "platform/runtime/SysUtils.h"
#include "platform/gui/tests/GuiTestSupport.h"

namespace {

// Drives edit, memo and mask edit controls on a test form through window messages, synthetic keys
// and the clipboard, and compares the text, selection and replies with literal values. Message,
// mask and guard tests take their data from table rows, each through a fixture derived from
// ControlsTest; the other tests use ControlsTest itself. Typing needs a shown form and a focused
// control, so those steps come before keys are sent. Where the kept text and the displayed text
// could part, both are compared.
struct EditCase {
  const char* name;
  Cardinal msg;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result;
  Integer selStart;  // -1: not checked
  // Compared only when selStart is 0 or more, so the 0 in a row with selStart -1 states nothing.
  Integer selLength;
};

// The memo is built inside the test body, so a row never inherits the selection or undo state of
// the row before it.
class EditMessageTest : public ControlsTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditMessageTest, AnswersAsTheEditControl) {
  const EditCase& c = GetParam();
  auto* memo = Add<TMemo>(8, 8, 200, 80);
  // The text is set by the program and not typed, which the rows expecting no modification and
  // nothing to undo depend on.
  memo->Lines()->SetText("first line\r\nsecond\r\n\r\nfourth");
  ShowForm();
  EXPECT_EQ(memo->Perform(c.msg, c.wParam, c.lParam), c.result) << c.name;
  // Each EM_SETSEL row expects the reply 0, so the selection read back is what tells them apart:
  // 10 to 6 must come back as start 6, length 4. Query rows stop at the reply.
  if (c.selStart >= 0) {
    EXPECT_EQ(memo->SelStart(), c.selStart) << c.name;
    EXPECT_EQ(memo->SelLength(), c.selLength) << c.name;
  }
}

// "first line\r\nsecond\r\n\r\nfourth": lines start at 0, 12, 20 and 22; 28 characters.
const EditCase kEditCases[] = {
    {"set a selection", EM_SETSEL, 6, 10, 0, 6, 4},
    {"select all with end -1", EM_SETSEL, 0, -1, 0, 0, 28},
    {"start -1 removes the selection", EM_SETSEL, static_cast<WPARAM>(-1), 0, 0, 0, 0},
    {"a reversed selection is ordered", EM_SETSEL, 10, 6, 0, 6, 4},
    {"past the end stops at the end", EM_SETSEL, 20, 500, 0, 20, 8},
    {"a selection never splits a line break", EM_SETSEL, 11, 11, 0, 10, 0},
    {"line count", EM_GETLINECOUNT, 0, 0, 4, -1, 0},
    {"line of a character", EM_LINEFROMCHAR, 13, 0, 1, -1, 0},
    {"line of the last character", EM_LINEFROMCHAR, 27, 0, 3, -1, 0},
    {"start of line 1", EM_LINEINDEX, 1, 0, 12, -1, 0},
    {"start of the empty line", EM_LINEINDEX, 2, 0, 20, -1, 0},
    {"no such line", EM_LINEINDEX, 9, 0, -1, -1, 0},
    {"length of the line holding a character", EM_LINELENGTH, 13, 0, 6, -1, 0},
    {"length of the empty line", EM_LINELENGTH, 20, 0, 0, -1, 0},
    {"not modified after the program set the text", EM_GETMODIFY, 0, 0, 0, -1, 0},
    {"nothing to undo", EM_CANUNDO, 0, 0, 0, -1, 0},
    {"no limit", EM_GETLIMITTEXT, 0, 0, 0x7FFFFFFE, -1, 0},
    {"scroll the caret into view", EM_SCROLLCARET, 0, 0, 1, -1, 0},
};

// The generated test names carry only the row's index, which is why the checks print the row's own
// name.
INSTANTIATE_TEST_SUITE_P(Memo, EditMessageTest, ::testing::ValuesIn(kEditCases));

TEST_F(ControlsTest, EditSelectionReplaceUndoAndTextMessages) {
  auto* edit = Add<TEdit>(8, 8, 150, 21);
  edit->SetText("Hello world");
  ShowForm();
  // Neither expected end is 99, so a message that left these untouched would fail the checks.
  DWORD start = 99, end = 99;
  edit->Perform(EM_SETSEL, 6, 11);
  // The selection comes back twice, through the two pointers and packed into the reply with the
  // start in the low word and the end in the high word.
  EXPECT_EQ(edit->Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end)),
            MakeLParam(6, 11));
  EXPECT_EQ(start, 6u);
  EXPECT_EQ(end, 11u);
  EXPECT_EQ(edit->SelText(), "world");
  // Replaces characters 6 to 11, "world", with five others, so the caret ends at 6 + 5 = 11.
  edit->Perform(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("there"));
  EXPECT_EQ(edit->Text(), "Hello there");
  EXPECT_EQ(edit->SelStart(), 11);
  EXPECT_EQ(edit->Perform(EM_GETMODIFY), 1);
  EXPECT_EQ(edit->Perform(EM_CANUNDO), 1);
  edit->Perform(EM_UNDO);
  EXPECT_EQ(edit->Text(), "Hello world");
  // The size passed with WM_GETTEXT counts the terminator and the reply does not: six bytes hold
  // "Hello" and its zero, and the reply is 5.
  char buffer[6];
  EXPECT_EQ(edit->Perform(WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer)), 5);
  EXPECT_STREQ(buffer, "Hello");
  // Text set by message counts as the program's own, so the modified mark the replacement set has
  // to be gone afterwards.
  edit->Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("new"));
  EXPECT_EQ(edit->Text(), "new");
  EXPECT_EQ(edit->Perform(EM_GETMODIFY), 0);
  EXPECT_EQ(edit->Perform(EM_GETLINECOUNT), 1);
}

TEST_F(ControlsTest, FormattingRectMarginsPasswordAndReadOnly) {
  auto* edit = Add<TEdit>(8, 8, 150, 21);
  ShowForm();
  TRect r{};
  edit->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
  // The control is 150 wide, so 2 and 148 mean an inset of two pixels at either side.
  EXPECT_EQ(r.Left, 2);
  EXPECT_EQ(r.Right, 148);
  // The right edge of 120 differs from the default 148, so reading it back proves the rectangle
  // was taken.
  const TRect wanted = Rect(2, 1, 120, 19);
  edit->Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&wanted));
  edit->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.Left, wanted.Left);
  EXPECT_EQ(r.Right, wanted.Right);
  EXPECT_EQ(r.Bottom, wanted.Bottom);
  // The flags say which halves of the packed value apply: left margin 3 in the low word, right
  // margin 4 in the high word.
  edit->Perform(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MakeLParam(3, 4));
  EXPECT_EQ(edit->Perform(EM_GETMARGINS), MakeLParam(3, 4));

  edit->Perform(EM_SETPASSWORDCHAR, '*');
  EXPECT_EQ(edit->Perform(EM_GETPASSWORDCHAR), '*');
  EXPECT_EQ(edit->PasswordChar(), '*');
  edit->Perform(EM_SETREADONLY, 1);
  EXPECT_TRUE(edit->ReadOnly());
  // The edit has the focus before the keys are sent, so the text stays empty because of the
  // read-only state and not because the keys went elsewhere.
  TestKit::Focus(edit);
  TestKit::TypeText("abc");
  EXPECT_EQ(edit->Text(), "");
  edit->SetCaretHidden(true);
  EXPECT_TRUE(edit->CaretHidden());
  edit->SetCaretHidden(false);
  edit->SetCaretWidth(2);
  EXPECT_EQ(edit->CaretWidth(), 2);
}

TEST_F(ControlsTest, TypingFollowsCharCaseAndMaxLengthAndMarksModified) {
  auto* edit = Add<TEdit>(8, 8, 150, 21);
  int changes = 0;
  // A local class cannot use the test's local variables, so the counter reaches `changes` through
  // a pointer, which must be set before the first change event.
  struct Counter : TObject {
    int* n;
    void Changed(TObject*) { ++*n; }
  } counter;
  counter.n = &changes;
  edit->OnChange = TNotifyEvent(&counter, &Counter::Changed);
  edit->SetCharCase(ecUpperCase);
  // The limit is in place before typing: of "abcdefg" five letters go in as "ABCDE", while f and g
  // are refused and fire no OnChange, which leaves the count at 5.
  edit->Perform(EM_LIMITTEXT, 5);
  ShowForm();
  TestKit::Focus(edit);
  TestKit::TypeText("abcdefg");
  EXPECT_EQ(edit->Text(), "ABCDE");
  EXPECT_TRUE(edit->Modified());
  EXPECT_EQ(changes, 5);
  // A full edit still accepts Backspace; it removes the E and leaves the caret at 4.
  TestKit::PressKey(VK_BACK);
  EXPECT_EQ(edit->Text(), "ABCD");
  EXPECT_EQ(edit->SelStart(), 4);
}

// Our text cannot hold "Ж" or "Ω" (it would read both as '?', and "Жco" as another folder's
// "?co"): a key typing one is refused, and a paste holding one is refused with a message naming
// it; the characters the text holds still go in.
TEST_F(ControlsTest, ACharacterOurTextCannotHoldIsNeitherTypedNorPasted) {
  auto* edit = Add<TEdit>(8, 8, 150, 21);
  ShowForm();
  TestKit::Focus(edit);
  TestKit::TypeText("/d/");
  for (const char* refused : {"\xD0\x96", "\xCE\xA9"}) {
    // The event carries only the Unicode text, with key code 0, so the refusal can rest on nothing
    // but the character.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8(refused));
    QCoreApplication::sendEvent(edit->Widget(), &press);
  }
  TestKit::TypeText("co\xE9");
  EXPECT_EQ(edit->Text(), "/d/co\xE9");
  EXPECT_EQ(TestKit::ShownText(edit), "/d/co\xE9");

  std::vector<String> messages;
  // Stays in force until the test ends, so the second paste is watched as well and must add no
  // message.
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Kind == mkMessage) messages.push_back(r.Text);
    r.Result = mrOk;
  });
  // The literal is split because a hex escape takes in every hex digit after it, and the c of "co"
  // is one.
  QGuiApplication::clipboard()->setText(QString::fromUtf8("/\xCE\xA9" "co"));
  edit->PasteFromClipboard();
  // The paste is refused as a whole: the "/" and "co" around the refused character do not go in
  // either.
  EXPECT_EQ(messages, std::vector<String>{"\"/<U+03A9>co\" holds characters this program cannot keep (shown as "
                                          "<U+...>); nothing was pasted."});
  EXPECT_EQ(edit->Text(), "/d/co\xE9");
  // These two UTF-8 bytes are one character, U+00C4, which the edit keeps as the single byte C4.
  QGuiApplication::clipboard()->setText(QString::fromUtf8("/\xC3\x84"));
  edit->PasteFromClipboard();
  EXPECT_EQ(edit->Text(), "/d/co\xE9/\xC4");
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(ControlsTest, MemoLinesAreTheTextAndBadIndexesRaise) {
  auto* memo = Add<TMemo>(8, 8, 200, 80);
  memo->Lines()->Add("one");
  memo->Lines()->Add("two");
  memo->Lines()->Insert(1, "between");
  // Adding lines ends each with a line break, the last one too, yet that final break opens no
  // fourth line: Count is 3.
  EXPECT_EQ(memo->Text(), "one\r\nbetween\r\ntwo\r\n");
  EXPECT_EQ(memo->Lines()->Count(), 3);
  memo->Lines()->Delete(0);
  EXPECT_EQ(memo->Lines()->Strings(0), "between");
  // Two lines remain after the deletion, so 5 lies past the end, as -1 lies before the start.
  EXPECT_THROW(memo->Lines()->Strings(5), EStringListError);
  EXPECT_THROW(memo->Lines()->Delete(-1), EStringListError);
  // A bare line feed becomes the full CR LF pair, and no break is added after the last line.
  memo->Lines()->SetText("a\nb");
  EXPECT_EQ(memo->Text(), "a\r\nb");
}

// A no-break space set or typed is the user's own character: the memo's text and lines keep it
// through the edits the editor itself makes (a deleted character, a broken line), so a field or
// layout saved from the memo does too.
TEST_F(ControlsTest, MemoTextKeepsNoBreakSpacesThroughEdits) {
  auto* memo = Add<TMemo>(8, 8, 200, 80);
  ShowForm();
  memo->SetText("net\xA0pay\r\n12\xA0" "500x");
  TestKit::Focus(memo);
  // Position 3 is just before the existing no-break space, so the typed one lands beside it and
  // both must survive.
  memo->SetSelStart(3);
  TestKit::TypeText("\xA0");
  EXPECT_EQ(memo->Text(), "net\xA0\xA0pay\r\n12\xA0" "500x");
  // With the caret at the very end, Backspace takes the "x" and Return then breaks after "500".
  memo->SetSelStart(static_cast<Integer>(memo->Text().size()));
  TestKit::PressKey(VK_BACK);
  TestKit::ProcessMessages();
  EXPECT_EQ(memo->Text(), "net\xA0\xA0pay\r\n12\xA0" "500");
  TestKit::PressKey(VK_RETURN);
  TestKit::ProcessMessages();
  EXPECT_EQ(memo->Text(), "net\xA0\xA0pay\r\n12\xA0" "500\r\n");
  EXPECT_EQ(memo->Lines()->Strings(0), "net\xA0\xA0pay");
  EXPECT_EQ(memo->Lines()->Strings(1), "12\xA0" "500");
  EXPECT_EQ(TestKit::ShownText(memo), memo->Text());
}

TEST_F(ControlsTest, TabTypesIntoAMemoOnlyWhenItWantsTabs) {
  auto* memo = Add<TMemo>(8, 8, 200, 80);
  auto* after = Add<TEdit>(8, 100, 100, 21);
  ShowForm();
  for (bool wants : {true, false}) {
    SCOPED_TRACE(wants);
    memo->SetWantTabs(wants);
    // The pass that wants tabs leaves "a\tb" behind, so text, focus and caret are set anew for
    // each pass.
    memo->SetText("ab");
    TestKit::Focus(memo);
    memo->SetSelStart(1);
    TestKit::PressKey(VK_TAB);
    TestKit::ProcessMessages();
    EXPECT_EQ(memo->Text(), wants ? "a\tb" : "ab");
    EXPECT_EQ(memo->Focused(), wants);
    EXPECT_EQ(after->Focused(), !wants) << "without the setting Tab moves on";
  }
}

// Enter in a memo that does not want returns belongs to the form (its default button, when
// there is one); one that wants them takes the line break even beside a default button.
TEST_F(ControlsTest, EnterBreaksAMemoLineOnlyWhenItWantsReturns) {
  auto* memo = Add<TMemo>(8, 8, 200, 80);
  auto* button = Add<TButton>(8, 100, 80, 25);
  struct Presses : TObject {
    int count = 0;
    void Click(TObject*) { ++count; }
  } presses;
  button->OnClick = TNotifyEvent(&presses, &Presses::Click);
  ShowForm();
  // All four combinations run on the same controls; the button may be pressed in just one, as the
  // default button beside a memo that wants no returns.
  for (const bool withDefault : {true, false})
    for (const bool wants : {true, false}) {
      SCOPED_TRACE(std::string(wants ? "wants returns" : "no returns") + (withDefault ? ", default button" : ""));
      button->SetDefault(withDefault);
      memo->SetWantReturns(wants);
      memo->SetText("ab");
      TestKit::Focus(memo);
      memo->SetSelStart(1);
      presses.count = 0;
      TestKit::PressKey(VK_RETURN);
      TestKit::ProcessMessages();
      EXPECT_EQ(memo->Text(), wants ? "a\r\nb" : "ab");
      EXPECT_EQ(TestKit::ShownText(memo), wants ? "a\r\nb" : "ab");
      EXPECT_EQ(presses.count, withDefault && !wants ? 1 : 0);
    }
}

// The mask has three parts split by semicolons: the pattern, whether the literals stay in Text (1)
// or drop out (0), and the character shown in an unfilled place. So "000-0000;0;_" shows
// "555-1234" and gives "5551234" as Text, while "000;1;_" with two digits shows "12_" and gives
// "12 ".
struct MaskCase {
  const char* mask;
  const char* typed;
  const char* editText;
  const char* text;
};

class MaskEditTest : public ControlsTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(MaskEditTest, TypedCharactersFillThePlaces) {
  const MaskCase& c = GetParam();
  auto* edit = Add<TMaskEdit>(8, 8, 150, 21);
  edit->SetEditMask(c.mask);
  ShowForm();
  TestKit::Focus(edit);
  // Typing fills places from the caret onwards, so it has to start at the first one.
  edit->SetSelStart(0);
  TestKit::TypeText(c.typed);
  EXPECT_EQ(edit->EditText(), c.editText) << c.mask;
  EXPECT_EQ(edit->Text(), c.text) << c.mask;
  EXPECT_EQ(TestKit::ShownText(edit), c.editText) << c.mask;  // what the user sees, not only what is kept
}

// A character that does not fit is dropped without using up its place: in "1x2" the x is refused
// and the 2 takes the second place. In the last row the backslash makes the space a literal, so
// "60", one blank, that space and "%" show as "60  %".
const MaskCase kMaskCases[] = {
    {"!99/99/00;1;_", "311299", "31/12/99", "31/12/99"},
    {"000-0000;0;_", "5551234", "555-1234", "5551234"},
    {">LL 0000;1;_", "ab1234", "AB 1234", "AB 1234"},
    {"000;1;_", "1x2", "12_", "12 "},
    {"LL;0;*", "9Q", "Q*", "Q"},
    {"999\\ %;0; ", "60", "60  %", "60"},
};

INSTANTIATE_TEST_SUITE_P(Masks, MaskEditTest, ::testing::ValuesIn(kMaskCases));

TEST_F(ControlsTest, MaskEditBlanksWithBackspaceAndRefusesAnIncompleteEntry) {
  auto* edit = Add<TMaskEdit>(8, 8, 150, 21);
  auto* other = Add<TEdit>(8, 40, 150, 21);
  // The mask comes first, so that the seven digits set next are laid out around its dash.
  edit->SetEditMask("000-0000;0;_");
  edit->SetText("5551234");
  EXPECT_EQ(edit->EditText(), "555-1234");
  ShowForm();
  TestKit::Focus(edit);
  // At 5 the caret is behind the 1 of "555-1234". Backspace blanks that place at index 4 and the
  // digits after it do not move up.
  edit->SetSelStart(5);
  TestKit::PressKey(VK_BACK);
  EXPECT_EQ(edit->EditText(), "555-_234");
  EXPECT_EQ(TestKit::ShownText(edit), "555-_234");
  EXPECT_EQ(edit->SelStart(), 4);
  TestKit::PressKey(VK_BACK);  // over the literal to the place before it
  EXPECT_EQ(edit->EditText(), "55_-_234");
  // Caught by hand instead of with EXPECT_THROW, so the message can be compared too.
  try {
    edit->ValidateEdit();
    FAIL() << "an incomplete entry passed";
  } catch (const EDBEditError& e) {
    EXPECT_EQ(e.Message(), "Invalid input value.  Use escape key to abandon changes");
  }
  // Index 2 is the first unfilled place of "55_-_234".
  EXPECT_EQ(edit->SelStart(), 2);
  (void)other;
}

// A mask edit over a record that may be refused for editing; it counts the times it asks.
class GuardedMaskEdit : public TMaskEdit {
  KOVAR_CLASS(GuardedMaskEdit, TMaskEdit)

  explicit GuardedMaskEdit(TComponent* AOwner) : TMaskEdit(AOwner) {}
  // Counts before answering, so refused requests are counted like granted ones.
  bool EditCanModify() override {
    ++Asked;
    return Allow;
  }
  // Starts true so the mask and text can be set up before the test withdraws permission.
  bool Allow = true;
  int Asked = 0;
};

struct GuardCase {
  const char* mask;
  const char* text;
};

class GuardedMaskEditTest : public ControlsTest, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(GuardedMaskEditTest, ARefusedEditKeepsItsTextAgainstEveryChange) {
  const GuardCase& c = GetParam();
  auto* edit = Add<GuardedMaskEdit>(8, 8, 150, 21);
  edit->SetEditMask(c.mask);
  edit->SetText(c.text);
  const String shown = edit->EditText();
  ShowForm();
  TestKit::Focus(edit);
  // Gives the paste steps digits the mask would accept, so only the refusal can keep them out.
  Clipboard()->SetAsText("12");
  edit->Allow = false;
  struct Step {
    const char* name;
    std::function<void()> act;
  };
  const Step steps[] = {
      {"typing", [] { TestKit::TypeText("9"); }},
      {"Backspace", [] { TestKit::PressKey(VK_BACK); }},
      {"Delete", [] { TestKit::PressKey(VK_DELETE); }},
      {"paste", [edit] { edit->PasteFromClipboard(); }},
      {"cut", [edit] { edit->CutToClipboard(); }},
      {"clear", [edit] { edit->ClearSelection(); }},
      {"Ctrl+V", [] { TestKit::PressKey('V', {ssCtrl}); }},
      {"Ctrl+X", [] { TestKit::PressKey('X', {ssCtrl}); }},
      {"Shift+Insert", [] { TestKit::PressKey(VK_INSERT, {ssShift}); }},
  };
  for (const Step& step : steps) {
    // Set again before every step, since the steps need something to remove or replace: characters
    // 1 and 2, "55" or "mi".
    edit->SetSelStart(1);
    edit->SetSelLength(2);
    const int asked = edit->Asked;
    step.act();
    // Unchanged text alone could mean the step did nothing; a risen count shows it reached the
    // question and was refused.
    EXPECT_GT(edit->Asked, asked) << step.name << " did not ask";
    EXPECT_EQ(edit->EditText(), shown) << step.name;
    EXPECT_EQ(TestKit::ShownText(edit), shown) << step.name;
    EXPECT_FALSE(edit->Modified()) << step.name;
  }
  // Allowed again, the same keys change the text.
  edit->Allow = true;
  edit->SetSelStart(0);
  edit->SetSelLength(0);
  TestKit::TypeText("9");
  EXPECT_NE(edit->EditText(), shown);
  EXPECT_TRUE(edit->Modified());
}

INSTANTIATE_TEST_SUITE_P(MaskedAndPlain, GuardedMaskEditTest,
                         ::testing::Values(GuardCase{"000-0000;0;_", "5551234"}, GuardCase{"", "Smith"}));

TEST_F(ControlsTest, EscInAChangedMaskEditRestoresTheTextOfTheEntry) {
  auto* edit = Add<TMaskEdit>(8, 8, 150, 21);
  auto* other = Add<TEdit>(8, 40, 150, 21);
  edit->SetEditMask("000-0000;0;_");
  edit->SetText("5551234");
  ShowForm();
  TestKit::Focus(edit);
  edit->SetSelStart(0);
  TestKit::TypeText("99");
  // Fatal on purpose: with no change made, the Escape below would prove nothing.
  ASSERT_EQ(edit->EditText(), "995-1234");
  ASSERT_TRUE(edit->Modified());
  TestKit::PressKey(VK_ESCAPE);
  EXPECT_EQ(edit->EditText(), "555-1234");
  EXPECT_EQ(TestKit::ShownText(edit), "555-1234");
  EXPECT_FALSE(edit->Modified());

  // The entry is the text the edit had when it was last entered.
  TestKit::Focus(other);
  // Set while the other edit has the focus. Entering again makes this the text to return to, so
  // Escape gives "111-2222" and not the earlier "555-1234".
  edit->SetText("1112222");
  TestKit::Focus(edit);
  edit->SetSelStart(0);
  TestKit::TypeText("3");
  TestKit::PressKey(VK_ESCAPE);
  EXPECT_EQ(edit->EditText(), "111-2222");
}

}  // namespace
