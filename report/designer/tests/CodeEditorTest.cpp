// The script code editor offscreen, as a user meets it: programs shown coloured, keys typed into
// the real control, the protected signature, auto-indent, dropped text, saving, compiling and
// the message list, the popup menu's rules and the host's create and delete events.
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QWidget>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "platform/gui/Application.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Form.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/Registry.h"
#include "platform/runtime/SysUtils.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/designer/code/CodeEditor.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"
#include "report/script/CodeModule.h"
#include "report/script/Program.h"

namespace {

const char kSignature[] = "procedure Totals;";
// Lines: 0 signature, 1 "var", 2 declaration, 3 "begin", 4 body, 5 "end;".
const char kSource[] =
    "procedure Totals;\r\n"
    "var\r\n"
    "  Caption: String;\r\n"
    "begin\r\n"
    "  Caption := 'Sum'; { shown }\r\n"
    "end;";

// What the host does when the editor asks: creates or frees programs and counts the calls.
class Host : public TObject {
 public:
  void CreateProgram(TObject*) {
    ++created;
    auto* program = new TraProgram();
    program->SetProgramName("Procedure1");
    program->SetSource("procedure Procedure1;\r\nbegin\r\n\r\nend;");
    program->SetChildType(raProcedureChild);
    program->SetCodeModule(module);
    editor->SetProgram(program);
  }
  void DeleteProgram(TObject*, TraProgram* aProgram) {
    deleted = aProgram->ProgramName();
    delete aProgram;
  }
  void Compiled(TObject*, TraProgram*) { ++compiled; }
  void Saved(TObject*) { ++saved; }
  void GoTo(TObject*, TraProgram* aProgram) { goneTo = aProgram; }
  void Help(TObject*, String& aFile, String& aKeyword, bool& aAllow) {
    helpFile = aFile;
    helpKeyword = aKeyword;
    if (!changeKeywordTo.empty()) aKeyword = changeKeywordTo;
    aAllow = allowHelp;
  }

  TraCodeEditor* editor = nullptr;
  TraCodeModule* module = nullptr;
  int created = 0, compiled = 0, saved = 0;
  String deleted, helpFile, helpKeyword, changeKeywordTo;
  bool allowHelp = false;
  TraProgram* goneTo = nullptr;
};

class CodeEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetBounds(0, 0, 600, 400);
    editor_ = new TraCodeEditor(form_.get());
    editor_->SetParent(form_.get());
    editor_->SetAlign(alClient);
    module_ = new TraCodeModule(form_.get());
    host_.editor = editor_;
    host_.module = module_;
    editor_->OnCreateProgram = TNotifyEvent(&host_, &Host::CreateProgram);
    editor_->OnDeleteProgram = TraProgramEvent(&host_, &Host::DeleteProgram);
    editor_->OnCompiled = TraProgramEvent(&host_, &Host::Compiled);
    editor_->OnSaved = TNotifyEvent(&host_, &Host::Saved);
    editor_->OnGoToProgram = TraProgramEvent(&host_, &Host::GoTo);
    editor_->OnHelp = TraHelpEvent(&host_, &Host::Help);
    form_->Show();
    TestKit::ProcessMessages();
  }
  void TearDown() override {
    form_.reset();
    TestKit::ProcessMessages();
  }

  TraProgram* AddProcedure(const String& aName, const String& aSource) {
    auto* program = new TraProgram();
    program->SetProgramName(aName);
    program->SetSource(aSource);
    program->SetChildType(raProcedureChild);
    program->SetCodeModule(module_);
    return program;
  }
  TraEdit* Edit() const { return editor_->Edit(); }
  // The colour and style of the text at [start, start + length).
  std::pair<TColor, TFontStyles> FormatAt(Integer aStart, Integer aLength) {
    Edit()->SetSelStart(aStart);
    Edit()->SetSelLength(aLength);
    return {Edit()->SelAttributes()->Color(), Edit()->SelAttributes()->Style()};
  }
  Integer PosOf(const String& aText) {
    const auto at = Edit()->Text().find(aText);
    EXPECT_NE(at, String::npos) << aText;
    // The control counts a line break as one character; its text has CR LF.
    const String before = Edit()->Text().substr(0, at);
    return static_cast<Integer>(at - std::count(before.begin(), before.end(), '\n'));
  }
  // A left click on a row of the message list: its view under the frame takes the mouse.
  void ClickMessage(Integer aRow) {
    TestKit::ProcessMessages();
    auto* area = qobject_cast<QAbstractScrollArea*>(editor_->MessageList()->Widget());
    ASSERT_NE(area, nullptr);
    const TRect row = editor_->MessageList()->ItemRect(aRow);
    const QPointF at(row.Left + 5, (row.Top + row.Bottom) / 2.0);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, at, area->viewport()->mapToGlobal(at), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(area->viewport(), &event);
    }
  }
  // Lets the colouring timer's quiet period pass, with the message loop running.
  static void WaitForColouring() {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 400) TestKit::ProcessMessages();
  }

  std::unique_ptr<TForm> form_;
  TraCodeEditor* editor_ = nullptr;
  TraCodeModule* module_ = nullptr;
  Host host_;
};

const std::pair<TColor, TFontStyles> kPlain{clBlack, {}};
const std::pair<TColor, TFontStyles> kKeyword{clBlack, {fsBold}};
const std::pair<TColor, TFontStyles> kComment{clNavy, {fsItalic}};
const std::pair<TColor, TFontStyles> kString{clGreen, {}};

}  // namespace

TEST_F(CodeEditorTest, ShownSourceIsColouredByTokenClass) {
  editor_->SetProgram(AddProcedure("Totals", "procedure Totals;\r\nvar\r\n  A: string; B: STRING; C: Integer;\r\n"
                                             "begin\r\n  A := 'x';  { note }\r\nend;"));
  // Expected by the colour table: reserved words bold, "String" bold in any case, other types
  // and identifiers plain, comments navy italic, strings green.
  const struct {
    const char* text;
    std::pair<TColor, TFontStyles> format;
  } cases[] = {
      {"procedure", kKeyword}, {"Totals", kPlain}, {"var", kKeyword},       {"string", kKeyword},
      {"STRING", kKeyword},    {"Integer", kPlain}, {"begin", kKeyword},    {"'x'", kString},
      {"{ note }", kComment},  {"end", kKeyword},   {":=", kPlain},
  };
  for (const auto& c : cases) {
    const auto format = FormatAt(PosOf(c.text), static_cast<Integer>(String(c.text).size()));
    EXPECT_EQ(format.first, c.format.first) << c.text;
    EXPECT_TRUE(format.second == c.format.second) << c.text;
  }
  EXPECT_FALSE(editor_->Modified());
}

TEST_F(CodeEditorTest, TypedTokensAreColouredAfterAQuietPeriod) {
  editor_->SetProgram(AddProcedure("Totals", kSource));
  TestKit::Focus(Edit());
  Edit()->SetSelStart(PosOf("{ shown }") + 9);
  TestKit::PressKey(VK_RETURN);
  TestKit::TypeText("if Caption = 'Total' then { again }");
  WaitForColouring();
  EXPECT_EQ(FormatAt(PosOf("if"), 2), kKeyword);
  EXPECT_EQ(FormatAt(PosOf("'Total'"), 7), kString);
  EXPECT_EQ(FormatAt(PosOf("{ again }"), 9), kComment);
  EXPECT_EQ(FormatAt(PosOf("then"), 4), kKeyword);
  EXPECT_TRUE(editor_->Modified());
}

TEST_F(CodeEditorTest, ANewlyShownTextHasNothingToUndoButWhatIsTypedAfterIsUndone) {
  TraProgram* program = AddProcedure("Totals", kSource);
  editor_->SetProgram(program);
  EXPECT_FALSE(editor_->CanUndo());
  TestKit::Focus(Edit());
  Edit()->SetSelStart(PosOf("Caption :="));
  TestKit::TypeText("Z");
  ASSERT_TRUE(editor_->CanUndo());
  editor_->Undo();
  // Undone back to the shown text, and no further: not to an empty control or the one before.
  EXPECT_EQ(Edit()->Text(), program->GetSource());
  EXPECT_FALSE(editor_->CanUndo());
  TestKit::TypeText("Z");
  editor_->Revert();
  EXPECT_FALSE(editor_->CanUndo());
  EXPECT_EQ(Edit()->Text(), program->GetSource());
}

TEST_F(CodeEditorTest, ColoursFallOnTheirTokensWhateverTheLineBreaks) {
  // A lone line feed or carriage return breaks a line as CR LF does; a comment over two lines
  // and a tab before the tokens after it keep those tokens' colours in place.
  for (const char* lineBreak : {"\r\n", "\n", "\r"}) {
    SCOPED_TRACE(lineBreak[0] == '\r' ? (lineBreak[1] ? "CR LF" : "CR") : "LF");
    const auto source = [](const String& br) {
      return "procedure P;" + br + "var" + br + "  A: String;" + br + "begin" + br + "  { two" + br +
             "lines }\tif A = 'x' then A := 'y';" + br + "end;";
    };
    // Straight into the control: a program would have made the line breaks CR LF already.
    Edit()->SetColoredText(source(lineBreak));
    ASSERT_EQ(Edit()->Text(), source("\r\n"));
    // Where a text is found, the characters checked from there and their colour.
    const struct {
      const char* text;
      Integer length;
      std::pair<TColor, TFontStyles> format;
    } cases[] = {{"procedure", 9, kKeyword}, {"String", 6, kKeyword}, {"begin", 5, kKeyword},
                 {"{ two", 5, kComment},     {"lines }", 7, kComment}, {"\tif", 1, kPlain},
                 {"if", 2, kKeyword},        {"A =", 2, kPlain},      {"'x'", 3, kString},
                 {"then", 4, kKeyword},      {"'y'", 3, kString},     {"end", 3, kKeyword}};
    for (const auto& c : cases) EXPECT_EQ(FormatAt(PosOf(c.text), c.length), c.format) << c.text;
  }
}

TEST_F(CodeEditorTest, TheHeaderIsColouredLikeTheBodyAndOnlyItIsProtected) {
  // A header may end inside a token: the token is coloured whole and protected only up to there.
  const Integer signature = static_cast<Integer>(String(kSignature).size()) + 1;
  for (const Integer header : {Integer{5}, signature}) {
    SCOPED_TRACE(header);
    editor_->SetHeaderLength(header);
    editor_->SetProgram(AddProcedure("Totals", kSource));
    // Every character of the first line and of "var" (a selected line break reads as what follows).
    for (Integer at = 0; at < signature + 3; ++at) {
      if (at == signature - 1) continue;
      SCOPED_TRACE(at);
      const auto format = FormatAt(at, 1);
      EXPECT_EQ(format, at < 9 || at >= signature ? kKeyword : kPlain);  // "procedure", "var"
      EXPECT_EQ(Edit()->SelAttributes()->Protected(), at < header);
    }
    for (const char* body : {"Caption:", "'Sum'", "{ shown }", "end;"}) {
      FormatAt(PosOf(body), static_cast<Integer>(String(body).size()));
      EXPECT_FALSE(Edit()->SelAttributes()->Protected()) << body;
    }
    EXPECT_EQ(FormatAt(PosOf("{ shown }"), 9), kComment);
    EXPECT_FALSE(editor_->CanUndo());
    EXPECT_FALSE(editor_->Modified());
  }
}

TEST_F(CodeEditorTest, TheProtectedSignatureRefusesKeysAndIsTinted) {
  editor_->SetHeaderLength(static_cast<Integer>(String(kSignature).size()) + 1);
  editor_->SetProgram(AddProcedure("Totals", kSource));
  // With a header and more than two lines the caret starts on line 2.
  EXPECT_EQ(editor_->GetCaretPos().Y, 3);
  TestKit::Focus(Edit());
  const String shown = Edit()->Text();
  const Integer lineOne = Edit()->LineIndex(1);
  const struct {
    Integer caret;
    Word key;
  } attempts[] = {{0, 'X'}, {4, 'X'}, {0, VK_DELETE}, {5, VK_BACK}, {lineOne, VK_BACK}, {lineOne - 1, VK_RETURN}};
  for (const auto& a : attempts) {
    Edit()->SetSelStart(a.caret);
    TestKit::PressKey(a.key);
    EXPECT_EQ(Edit()->Text(), shown) << a.caret << " " << a.key;
  }
  EXPECT_FALSE(editor_->Modified());

  // Line 0 in view: the blank right of the signature is the window colour ANDed with the button
  // face; line 2's blank right of its text is left as it is.
  auto* area = qobject_cast<QAbstractScrollArea*>(Edit()->Widget());
  ASSERT_NE(area, nullptr);
  const QImage shot = area->viewport()->grab().toImage();
  const int x = shot.width() - 20;
  const QRgb untinted = shot.pixel(x, Edit()->LineHeight() * 2 + Edit()->LineHeight() / 2);
  const auto face = static_cast<Cardinal>(ColorToRGB(clBtnFace));
  const QRgb expected = qRgb(qRed(untinted) & (face & 0xFF), qGreen(untinted) & ((face >> 8) & 0xFF),
                             qBlue(untinted) & ((face >> 16) & 0xFF));
  EXPECT_EQ(shot.pixel(x, Edit()->LineHeight() / 2) & 0xFFFFFF, expected & 0xFFFFFF);
  EXPECT_NE(expected & 0xFFFFFF, untinted & 0xFFFFFF);

  // The body takes keys.
  Edit()->SetSelStart(PosOf("Caption :="));
  TestKit::TypeText("Z");
  EXPECT_NE(Edit()->Text().find("ZCaption :="), String::npos);
  EXPECT_TRUE(editor_->Modified());
}

TEST_F(CodeEditorTest, EnterIndentsTheNewLineLikeTheOneAbove) {
  editor_->SetProgram(AddProcedure("Totals", kSource));
  TestKit::Focus(Edit());
  Edit()->SetSelStart(PosOf("{ shown }") + 9);
  TestKit::PressKey(VK_RETURN);
  // Line 4 starts with two blanks, so line 5 gets two and the caret stands after them.
  EXPECT_EQ(Edit()->Lines()->Strings(5), "  ");
  EXPECT_EQ(editor_->GetCaretPos().X, 3);
  EXPECT_EQ(editor_->GetCaretPos().Y, 6);
}

TEST_F(CodeEditorTest, DroppedTextPadsTheLineAndIndentsItsFollowingLines) {
  editor_->SetProgram(AddProcedure("P", "procedure P;\r\nbegin\r\n\r\nend;"));
  const Integer top = Edit()->PosFromChar(Edit()->LineIndex(2)).Y;
  Edit()->SetSelLength(0);
  editor_->InsertText(8 * Edit()->CharWidth() + 1, top + 1, "A := 1;\r\nB := 2;");
  // Column 8 of the empty line 2: eight blanks before the text, eight before its second line.
  EXPECT_EQ(Edit()->Lines()->Strings(2), "        A := 1;");
  EXPECT_EQ(Edit()->Lines()->Strings(3), "        B := 2;");
  EXPECT_EQ(Edit()->Lines()->Strings(4), "end;");
}

TEST_F(CodeEditorTest, SaveWritesOnlyChangesAndCompileAlwaysCompiles) {
  TraProgram* program = AddProcedure("Totals", kSource);
  editor_->SetProgram(program);
  editor_->Save();
  EXPECT_EQ(host_.saved, 0);
  EXPECT_EQ(host_.compiled, 0);

  editor_->Compile();
  editor_->Compile();
  EXPECT_EQ(host_.compiled, 2);
  EXPECT_TRUE(program->Compiled());
  EXPECT_TRUE(editor_->MessagesVisible());
  ASSERT_EQ(editor_->MessageList()->Items()->Count(), 1);
  EXPECT_EQ(editor_->MessageList()->Items()->Strings(0), "Compile Completed: 0 Errors");

  TestKit::Focus(Edit());
  Edit()->SetSelStart(PosOf("'Sum'") + 4);
  TestKit::TypeText("!");
  editor_->Save();
  EXPECT_EQ(host_.saved, 1);
  EXPECT_EQ(host_.compiled, 3);
  EXPECT_NE(program->GetSource().find("'Sum!'"), String::npos);
  EXPECT_FALSE(editor_->Modified());
}

// Saving writes back the characters the user's program holds: the no-break spaces of a printed
// string stay no-break spaces, in the whole program as in a body.
TEST_F(CodeEditorTest, SavingKeepsTheNoBreakSpacesOfAnEditedProgram) {
  const String source =
      "procedure Totals;\r\n"
      "var\r\n"
      "  Caption: String;\r\n"
      "begin\r\n"
      "  Caption := 'Net\xA0" "Pay\xA0\xA0" "1';\r\n"
      "end;";
  for (const bool body : {false, true}) {
    SCOPED_TRACE(body ? "body" : "whole program");
    TraProgram* program = AddProcedure("Totals", source);
    editor_->SetBodyMode(body);
    editor_->SetProgram(program);
    TestKit::Focus(Edit());
    Edit()->SetSelStart(PosOf(body ? "Caption :=" : "String;"));
    TestKit::TypeText(body ? "W" : "Wide");
    ASSERT_TRUE(editor_->Modified());
    editor_->Save();
    // The program is written with its last line ended.
    String expected = source + "\r\n";
    if (body) expected.replace(expected.find("Caption :="), 0, "W");
    else expected.replace(expected.find("String;"), 0, "Wide");
    EXPECT_EQ(program->GetSource(), expected);
  }
}

TEST_F(CodeEditorTest, BodyModeWritesTheBodyAndListsErrorsOnShownLines) {
  // "then" lacks its statement: the compiler finds that at "end", on line 4, below the body's
  // only line (line 3), so the message and a click on it land on the shown line 1.
  TraProgram* program = AddProcedure("P", "procedure P;\r\nbegin\r\n  if 1 = 1 then\r\nend;");
  TraProgram* other = AddProcedure("Broken", "procedure Broken;\r\nbegin\r\n  Nope;\r\nend;");
  other->CompileSource(false);
  editor_->SetBodyMode(true);
  editor_->SetProgram(program);
  EXPECT_EQ(Edit()->Text(), "  if 1 = 1 then");
  editor_->Compile();
  ASSERT_TRUE(program->HasSyntaxErrors());
  EXPECT_EQ(program->GetSyntaxError(0)->LineNo, 4);
  const TStrings* items = editor_->MessageList()->Items();
  ASSERT_EQ(items->Count(), 2);
  EXPECT_EQ(items->Strings(0).substr(0, 18), "Error: P, Line 1: ") << items->Strings(0);
  EXPECT_EQ(items->Strings(1), "Broken could not be compiled");
  ClickMessage(0);
  EXPECT_EQ(editor_->GetCaretPos().Y, 1);

  // A click on the program saves and asks the host to go there.
  ClickMessage(1);
  EXPECT_EQ(host_.goneTo, other);

  // Edits in body mode replace the body only.
  Edit()->SelectAll();
  Edit()->SetSelText("  { nothing }");
  editor_->Save();
  EXPECT_EQ(program->GetSource(), "procedure P;\r\nbegin\r\n  { nothing }\r\nend;\r\n");
}

TEST_F(CodeEditorTest, TheMenuFollowsTheStateAndTheHostCreatesAndFreesPrograms) {
  TraCodeEditorPopupMenu* menu = editor_->PopupMenu();
  const auto enabled = [menu] {
    String flags;
    for (Integer tag = 0; tag <= 6; ++tag) flags += menu->ItemByTag(tag)->Enabled() ? '1' : '0';
    return flags;
  };
  menu->UpdateItems();
  EXPECT_EQ(enabled(), "1110000");  // only New (tags 1 and 2 stay as they are: hidden)
  EXPECT_FALSE(menu->ItemByTag(1)->Visible());
  EXPECT_EQ(menu->ItemByTag(4)->Caption(), "Save");

  // A left click in the empty editor asks the host for a program.
  TestKit::Click(Edit(), 20, 20);
  EXPECT_EQ(host_.created, 1);
  ASSERT_NE(editor_->Program(), nullptr);
  menu->UpdateItems();
  EXPECT_EQ(enabled(), "0111111");  // EnsureProgram marks the text modified

  editor_->SetProgram(editor_->Program());
  menu->UpdateItems();
  EXPECT_EQ(enabled(), "0111001");
  editor_->SetReadOnly(true);
  menu->UpdateItems();
  EXPECT_EQ(enabled(), "0111000");
  editor_->SetReadOnly(false);

  menu->UpdateItems();
  menu->ItemByTag(6)->Click();
  EXPECT_EQ(host_.deleted, "Procedure1");
  EXPECT_EQ(editor_->Program(), nullptr);
  EXPECT_EQ(Edit()->Text(), "");
}

TEST_F(CodeEditorTest, AProgramFreedElsewhereIsLetGo) {
  TraProgram* program = AddProcedure("Totals", kSource);
  editor_->SetProgram(program);
  editor_->Compile();
  delete program;
  EXPECT_EQ(editor_->Program(), nullptr);
  EXPECT_EQ(Edit()->Text(), "");
  editor_->Compile();
  editor_->Save();
  EXPECT_EQ(host_.compiled, 1);
}

TEST_F(CodeEditorTest, HelpNamesTheEditorOrTheSelectedError) {
  TraProgram* program = AddProcedure("P", "procedure P;\r\nbegin\r\n  Unknown;\r\nend;");
  editor_->SetProgram(program);
  editor_->Compile();
  TestKit::Focus(Edit());
  TestKit::PressKey(VK_F1);
  EXPECT_EQ(host_.helpKeyword, "RSL_Editor");
  EXPECT_EQ(host_.helpFile.substr(host_.helpFile.size() - 7), "RSL.hlp");

  ASSERT_GE(editor_->MessageList()->Items()->Count(), 1);
  TestKit::Focus(editor_->MessageList());
  editor_->MessageList()->SetItemIndex(0);
  TestKit::PressKey(VK_F1);
  EXPECT_EQ(host_.helpKeyword, "RSL_Error_" + IntToStr(program->GetSyntaxError(0)->ErrorCode));
}

TEST_F(CodeEditorTest, DropsAvoidTheSignatureAndSelectAllTakesTheBody) {
  // No program: a drop is allowed unless the host waits for kind 7, or the text is read-only.
  EXPECT_TRUE(editor_->CanDrop(10, 10));
  editor_->PendingKind = 7;
  EXPECT_FALSE(editor_->CanDrop(10, 10));
  editor_->PendingKind = 0;
  editor_->SetReadOnly(true);
  EXPECT_FALSE(editor_->CanDrop(10, 10));
  EXPECT_EQ(Edit()->Color(), clBtnFace);
  editor_->SetReadOnly(false);
  EXPECT_EQ(Edit()->Color(), clWindow);

  editor_->SetHeaderLength(static_cast<Integer>(String("procedure P;").size()) + 1);
  editor_->SetProgram(AddProcedure("P", "procedure P;\r\nbegin\r\n  A := 1;\r\n  B := 2;\r\nend;"));
  Edit()->SetSelLength(0);
  const Integer height = Edit()->LineHeight();
  // Character 13 (the header's length) starts line 1, so lines 0 and 1 refuse, 2 and below take it.
  const struct {
    Integer line;
    bool allowed;
  } drops[] = {{0, false}, {1, false}, {2, true}, {3, true}};
  for (const auto& d : drops) EXPECT_EQ(editor_->CanDrop(5, d.line * height + height / 2), d.allowed) << d.line;

  editor_->SelectAll();
  EXPECT_EQ(Edit()->SelText(), "  A := 1;\r\n  B := 2;");
  editor_->SetBodyMode(true);
  editor_->SetProgram(editor_->Program());
  EXPECT_TRUE(editor_->CanDrop(5, 0));
  editor_->SelectAll();
  EXPECT_EQ(Edit()->SelText(), Edit()->Text());
}

TEST_F(CodeEditorTest, LeavingTheTextSavesUnlessTheHostTurnedThatOff) {
  for (const bool commit : {true, false}) {
    TraProgram* program = AddProcedure(commit ? "Kept" : "Dropped", kSource);
    editor_->SetCommitOnExit(commit);
    editor_->SetProgram(program);
    editor_->ShowMessages(true);
    TestKit::ProcessMessages();
    TestKit::Focus(Edit());
    Edit()->SetSelStart(PosOf("'Sum'") + 1);
    TestKit::TypeText("A");
    TestKit::Focus(editor_->MessageList());
    EXPECT_EQ(program->GetSource().find("'ASum'") != String::npos, commit) << commit;
    EXPECT_EQ(editor_->Modified(), !commit) << commit;
  }
}

// ---- half-typed text, longer programs, help, the smaller rules ----

namespace {

// A program of `lines` lines: the signature, "begin", numbered assignments, "end;". The given
// rows replace the body lines with their numbers.
String LongProgram(int lines, const std::vector<std::pair<int, String>>& rows) {
  String text = "procedure Long;\r\nbegin";
  for (int line = 2; line < lines - 1; ++line) {
    String body = "  V" + IntToStr(line) + " := " + IntToStr(line) + ";";
    for (const auto& [at, row] : rows)
      if (at == line) body = row;
    text += "\r\n" + body;
  }
  return text + "\r\nend;";
}

}  // namespace

TEST_F(CodeEditorTest, KeywordsAndCommentsFarDownAreColouredExactlyOverTheirText) {
  // Line numbers count from 0, as the control's lines do.
  const String row = "  if V then V := 0; { far }";
  editor_->SetProgram(AddProcedure("Long", LongProgram(50, {{12, row}, {40, row}})));
  for (const Integer line : {12, 40}) {
    SCOPED_TRACE(line);
    ASSERT_EQ(Edit()->Lines()->Strings(line), row);
    const Integer start = Edit()->LineIndex(line);
    const struct {
      Integer column, length;
      std::pair<TColor, TFontStyles> format;
    } spans[] = {{2, 2, kKeyword}, {1, 1, kPlain}, {4, 1, kPlain},     {5, 1, kPlain},
                 {7, 4, kKeyword}, {6, 1, kPlain}, {11, 1, kPlain},    {20, 7, kComment},
                 {19, 1, kPlain},  {0, 2, kPlain}};
    for (const auto& span : spans) {
      EXPECT_EQ(FormatAt(start + span.column, span.length), span.format) << span.column;
    }
  }
}

TEST_F(CodeEditorTest, AKeywordTypedFarDownALongTextIsColouredAfterAQuietPeriod) {
  // The view lays a long text out as it goes: the lines in view are still found and coloured.
  editor_->SetProgram(AddProcedure("Long", LongProgram(3000, {})));
  TestKit::Focus(Edit());
  const Integer line = 2990;
  Edit()->MoveCaret(0, line);
  TestKit::ProcessMessages();
  ASSERT_GT(Edit()->FirstVisibleLine(), 2900);
  TestKit::TypeText("while V do ");
  WaitForColouring();
  const Integer start = Edit()->LineIndex(line);
  EXPECT_EQ(FormatAt(start, 5), kKeyword);
  EXPECT_EQ(FormatAt(start + 6, 1), kPlain);
  EXPECT_EQ(FormatAt(start + 8, 2), kKeyword);
  EXPECT_EQ(FormatAt(start + 11, 3), kPlain);  // "  V" of the line's own assignment
}

TEST_F(CodeEditorTest, HalfTypedStringsAndCommentsKeepTheTextBeforeColouredAndEditable) {
  // Typed at the end of the body and in its middle: an open string is plain to its line's end;
  // an open comment runs to the end of the text. What stands before keeps its colours.
  struct Case {
    const char* Name;
    const char* Typed;
    const char* After;  // a token after the half-typed text and its colour
    std::pair<TColor, TFontStyles> AfterFormat;
  };
  const Case cases[] = {
      {"open string", "V := 'abc", "end", kKeyword},
      {"open comment", "{ open", "end", kComment},
  };
  for (const Case& c : cases) {
    for (const bool middle : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (middle ? " in the middle" : " at the end"));
      editor_->SetProgram(AddProcedure("Half", "procedure Half;\r\nbegin\r\n  if X then Y := 1;\r\n\r\n  Z := 2;\r\nend;"));
      TestKit::Focus(Edit());
      Edit()->SetSelStart(Edit()->LineIndex(middle ? 3 : 4) + (middle ? 0 : 9));
      if (!middle) TestKit::PressKey(VK_RETURN);
      TestKit::TypeText(c.Typed);
      WaitForColouring();
      EXPECT_EQ(FormatAt(PosOf("if"), 2), kKeyword);
      EXPECT_EQ(FormatAt(PosOf("then"), 4), kKeyword);
      const Integer typed = PosOf(c.Typed);
      EXPECT_EQ(FormatAt(typed, 1), String(c.Typed)[0] == '{' ? kComment : kPlain);
      if (String(c.Typed).find('\'') != String::npos) {
        EXPECT_EQ(FormatAt(PosOf("'abc"), 4), kPlain) << "an unterminated string is not a string";
      }
      const String text = Edit()->Text();
      const auto last = text.rfind("end;");
      const Integer endPos = static_cast<Integer>(last) - static_cast<Integer>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(last), '\n'));
      EXPECT_EQ(FormatAt(endPos, 3), c.AfterFormat);
      // Still editable, and typing is still watched.
      TestKit::Focus(Edit());
      Edit()->SetSelStart(PosOf("if"));
      TestKit::TypeText("Q");
      EXPECT_NE(Edit()->Text().find("Qif X"), String::npos);
      EXPECT_FALSE(Edit()->Updating());
      EXPECT_FALSE(Edit()->ReadOnly());
    }
  }
}

TEST_F(CodeEditorTest, TheHelpFileLiesInTheHelpFolderOfTheRootAndOnHelpDecides) {
  TPrivateSettingsStorage settings("kovar-codeeditor-help");
  const std::filesystem::path root = std::filesystem::temp_directory_path() / ("kovar-ide-" + std::to_string(::getpid()));
  {
    TRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(registry.OpenKey("\\Software\\Kovar\\ReportDesigner\\5.0", true));
    registry.WriteString("RootDir", root.string());
  }
  struct Handed : TObject {
    std::vector<std::string> Calls;
    bool OnHelp(Word, Integer, bool&) {
      Calls.push_back(Application->HelpFile() + "|" + ppHelpKeyword());
      return true;
    }
  } handed;
  const THelpEvent saved = Application->OnHelp;
  Application->OnHelp = THelpEvent(&handed, &Handed::OnHelp);
  const std::string file = (root / "Help" / "RSL.hlp").string();

  TraProgram* broken = AddProcedure("Broken", "procedure Broken;\r\nbegin\r\n  Nope;\r\nend;");
  broken->CompileSource(false);
  TraProgram* program = AddProcedure("P", kSource);
  editor_->SetProgram(program);
  editor_->Compile();
  ASSERT_EQ(editor_->MessageList()->Items()->Count(), 2);
  host_.allowHelp = true;

  struct Case {
    const char* Name;
    bool FromMessages;
    String ChangeTo;
    bool Allow;
    std::vector<std::string> Expected;
  };
  const std::vector<Case> cases{
      {"editor", false, "", true, {file + "|RSL_Editor"}},
      {"could not be compiled", true, "", true, {file + "|RSL_Error_CouldNotBeCompiled"}},
      {"keyword changed", false, "RSL_Other", true, {file + "|RSL_Other"}},
      {"cancelled", false, "", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    handed.Calls.clear();
    host_.changeKeywordTo = c.ChangeTo;
    host_.allowHelp = c.Allow;
    if (c.FromMessages) {
      TestKit::Focus(editor_->MessageList());
      editor_->MessageList()->SetItemIndex(1);
    } else {
      TestKit::Focus(Edit());
    }
    TestKit::PressKey(VK_F1);
    EXPECT_EQ(handed.Calls, c.Expected);
  }
  Application->OnHelp = saved;
  EXPECT_EQ(ppHelpKeyword(), "") << "only while the help is asked";
}

TEST_F(CodeEditorTest, ArrowKeysInTheMessagesOnlySelectAndAClickFollows) {
  TraProgram* broken = AddProcedure("Broken", "procedure Broken;\r\nbegin\r\n  Nope;\r\nend;");
  broken->CompileSource(false);
  TraProgram* program = AddProcedure("P", "procedure P;\r\nbegin\r\n  Unknown;\r\nend;");
  editor_->SetProgram(program);
  editor_->Compile();
  ASSERT_EQ(editor_->MessageList()->Items()->Count(), 2);
  TestKit::Focus(Edit());
  Edit()->SetSelStart(PosOf("Unknown"));
  TestKit::TypeText("X");
  ASSERT_TRUE(editor_->Modified());
  const int saved = host_.saved;
  struct Changes : TObject {
    int Count = 0;
    void Changed(TObject*) { ++Count; }
  } changes;
  editor_->MessageList()->OnChange = TNotifyEvent(&changes, &Changes::Changed);
  TestKit::Focus(editor_->MessageList());
  editor_->MessageList()->SetItemIndex(0);
  TestKit::PressKey(VK_DOWN);
  EXPECT_EQ(editor_->MessageList()->ItemIndex(), 1);
  EXPECT_EQ(changes.Count, 1) << "the list reports a move by key as a change";
  EXPECT_EQ(host_.goneTo, nullptr) << "stepping onto the entry is no click";
  editor_->MessageList()->OnChange = nullptr;
  ClickMessage(1);
  EXPECT_EQ(host_.goneTo, broken);
  EXPECT_GE(host_.saved, saved);
}

TEST_F(CodeEditorTest, WhereTheCaretStartsAndWhereEnsureProgramPutsIt) {
  // A header and two lines: column 2 of line 1. A header and no text: 0.
  editor_->SetHeaderLength(13);
  editor_->SetProgram(AddProcedure("P", "procedure P;\r\nbegin"));
  EXPECT_EQ(Edit()->SelStart(), Edit()->LineIndex(1) + 2);
  editor_->SetProgram(AddProcedure("Empty", ""));
  EXPECT_EQ(Edit()->SelStart(), 0);
  editor_->SetHeaderLength(0);

  // Kinds 1 and 2 with more than three lines: the end of line 2; in body mode the end of line 1.
  const String source = "procedure P;\r\nvar\r\n  Count: Integer;\r\nbegin\r\n  Count := 1;\r\nend;";
  struct Case {
    const char* Name;
    Byte Kind;
    bool Body;
    Integer Column, Line;  // from 1, as GetCaretPos answers
  };
  const Case cases[] = {
      {"kind 1", 1, false, 18, 3},
      {"kind 2", 2, false, 18, 3},
      {"body mode", 0, true, 11, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    editor_->SetBodyMode(c.Body);
    editor_->PendingKind = c.Kind;
    editor_->SetProgram(AddProcedure("P", c.Body ? "procedure P;\r\nbegin\r\n  A := 1;\r\n  B := 22;\r\nend;" : source));
    editor_->EnsureProgram();
    EXPECT_EQ(editor_->GetCaretPos(), (TPoint{c.Column, c.Line}));
    EXPECT_TRUE(editor_->Modified());
  }
}

TEST_F(CodeEditorTest, RevertShowsTheProgramAgainAndTheMenuFollowsTheLanguage) {
  TraProgram* program = AddProcedure("Totals", kSource);
  editor_->SetProgram(program);
  TestKit::Focus(Edit());
  Edit()->SetSelStart(PosOf("'Sum'") + 1);
  TestKit::TypeText("Grand ");
  ASSERT_TRUE(editor_->Modified());
  editor_->Revert();
  EXPECT_EQ(Edit()->Text(), program->GetSource());
  EXPECT_FALSE(editor_->Modified());
  EXPECT_EQ(host_.saved, 0);

  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kovar-editorlanguage-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "rwPrint.deu", std::ios::binary)
      << "KOVAR LANGUAGE MODULE 1\r\n43972=Speichern\r\n43971=Verwerfen\r\n43921=Kompilieren\r\n";
  TppResourceManager& manager = ppGetResourceManager();
  const std::vector<String> folders = manager.ModuleFolders();
  manager.SetModuleFolders({folder.string()});
  ASSERT_TRUE(manager.ChangeLanguage(lgGerman));
  editor_->PopupMenu()->LanguageChanged();
  const String save = editor_->PopupMenu()->ItemByTag(4)->Caption();
  const String revert = editor_->PopupMenu()->ItemByTag(5)->Caption();
  const String compile = editor_->PopupMenu()->ItemByTag(3)->Caption();
  manager.ChangeLanguage(lgDefault);
  manager.SetModuleFolders(folders);
  std::filesystem::remove_all(folder);
  EXPECT_EQ(save, "Speichern");
  EXPECT_EQ(revert, "Verwerfen");
  EXPECT_EQ(compile, "Kompilieren");
  editor_->PopupMenu()->LanguageChanged();
  EXPECT_EQ(editor_->PopupMenu()->ItemByTag(4)->Caption(), "Save");
}

TEST_F(CodeEditorTest, FormatAttributesMatchAFontOrAUniformSelection) {
  const TraFormatAttributes& keyword = Edit()->KeywordAttributes();
  TFont font;
  font.SetColor(clBlack);
  font.SetStyle({fsBold});
  font.SetSize(10);
  EXPECT_TRUE(keyword.Matches(&font));
  font.SetSize(12);
  EXPECT_FALSE(keyword.Matches(&font));
  font.SetSize(10);
  font.SetStyle({});
  EXPECT_FALSE(keyword.Matches(&font));
  EXPECT_TRUE(Edit()->PlainAttributes().Matches(&font));

  editor_->SetProgram(AddProcedure("Totals", kSource));
  Edit()->SetSelStart(PosOf("begin"));
  Edit()->SetSelLength(5);
  EXPECT_TRUE(keyword.MatchesSelection(Edit()));
  EXPECT_FALSE(Edit()->PlainAttributes().MatchesSelection(Edit()));
  // "begin" and the line break and blanks after it: bold and plain mixed.
  Edit()->SetSelLength(9);
  EXPECT_FALSE(keyword.MatchesSelection(Edit()));
  EXPECT_FALSE(Edit()->PlainAttributes().MatchesSelection(Edit()));
}
