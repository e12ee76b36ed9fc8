// The script code editor with the real keyboard and pointer: a condition typed into a handler's
// body is coloured after the quiet period, Enter indents the next line like the one above, the
// protected signature takes no keys, and leaving the editor saves and compiles.
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <memory>

#include "platform/gui/Application.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/realinput/RealInput.h"
#include "report/designer/code/CodeEditor.h"
#include "report/foundation/ResourceManager.h"
#include "report/script/CodeModule.h"
#include "report/script/Program.h"

namespace {

using namespace RealInput;

const char kSignature[] = "procedure Check;";
const char kSource[] =
    "procedure Check;\r\n"
    "var\r\n"
    "  Value: Integer;\r\n"
    "begin\r\n"
    "  \r\n"
    "end;";

struct Saves : TObject {
  int Count = 0;
  void Saved(TObject*) { ++Count; }
};

class CodeEditorRealKeysTest : public RealInputTest {
 protected:
  void SetUp() override {
    RealInputTest::SetUp();
    if (IsSkipped()) return;
    form_.reset(NewForm<TForm>(nullptr));
    form_->SetBounds(60, 60, 520, 340);
    form_->SetCaption("Handler");
    other_ = Place<TEdit>(form_.get(), Rect(10, 10, 200, 34));
    editor_ = Place<TraCodeEditor>(form_.get(), Rect(10, 44, 500, 320));
    module_ = new TraCodeModule(form_.get());
    program_ = new TraProgram();
    program_->SetProgramName("Check");
    program_->SetSource(kSource);
    program_->SetChildType(raProcedureChild);
    program_->SetCodeModule(module_);
    editor_->SetHeaderLength(static_cast<Integer>(String(kSignature).size()) + 1);
    editor_->OnSaved = TNotifyEvent(&saves_, &Saves::Saved);
    editor_->SetProgram(program_);
  }
  void TearDown() override {
    form_.reset();
    RealInputTest::TearDown();
  }

  // The colour and style of the text at [start, start + length), the caret put back after.
  std::pair<TColor, TFontStyles> FormatAt(Integer aStart, Integer aLength) {
    TraEdit* edit = editor_->Edit();
    const Integer caret = edit->SelStart();
    edit->SetSelStart(aStart);
    edit->SetSelLength(aLength);
    const std::pair<TColor, TFontStyles> format{edit->SelAttributes()->Color(), edit->SelAttributes()->Style()};
    edit->SetSelStart(caret);
    return format;
  }

  std::unique_ptr<TForm> form_;
  TEdit* other_ = nullptr;
  TraCodeEditor* editor_ = nullptr;
  TraCodeModule* module_ = nullptr;
  TraProgram* program_ = nullptr;
  Saves saves_;
};

TEST_F(CodeEditorRealKeysTest, ATypedConditionIsColouredIndentedSavedAndCompiled) {
  ASSERT_TRUE(ShowActive(form_.get()));
  TraEdit* edit = editor_->Edit();
  const TPoint bodyLine = edit->PosFromChar(edit->LineIndex(4));
  const TPoint signature = edit->PosFromChar(3);
  const String expected = "procedure Check;\r\nvar\r\n  Value: Integer;\r\nbegin\r\n  if Value > 0 then\r\n  Value := 1;\r\nend;";
  QElapsedTimer typed;

  TSequence steps;
  steps.Click([&] { return ScreenPointOf(edit, bodyLine.X + 40, bodyLine.Y + 4); });
  steps.WaitFor([&] { return edit->Focused(); }, "the editor focused");
  // The end of the body line, after its two blanks.
  steps.Do([&] { edit->SetSelStart(edit->LineIndex(4) + 2); });
  steps.TypeText("if Value > 0 then").PressKey(VK_RETURN).TypeText("Value := 1;");
  // The control's text ends with a line break of its own.
  steps.WaitFor([&] { return edit->Text().rfind(expected, 0) == 0; }, "the two lines typed");
  steps.Do([&] { typed.start(); });
  steps.WaitFor([&] { return !edit->ColourTimer()->Enabled() && typed.elapsed() >= 200; }, "the quiet period over");
  ASSERT_TRUE(steps.Run()) << edit->Text();
  Application->ProcessMessages();
  const Integer line4 = edit->LineIndex(4);
  EXPECT_EQ(FormatAt(line4 + 2, 2), (std::pair<TColor, TFontStyles>{clBlack, {fsBold}})) << "if";
  EXPECT_EQ(FormatAt(line4 + 15, 4), (std::pair<TColor, TFontStyles>{clBlack, {fsBold}})) << "then";
  EXPECT_EQ(FormatAt(line4 + 5, 5), (std::pair<TColor, TFontStyles>{clBlack, {}})) << "Value";
  EXPECT_EQ(edit->Lines()->Strings(5), "  Value := 1;") << "indented like the line above";

  // Keys in the signature change nothing.
  TSequence signatureKeys;
  signatureKeys.Click([&] { return ScreenPointOf(edit, signature.X + 2, signature.Y + 4); });
  signatureKeys.TypeText("X").PressKey(VK_DELETE).PressKey(VK_BACK);
  ASSERT_TRUE(signatureKeys.Run());
  Application->ProcessMessages();
  EXPECT_EQ(edit->Text().rfind(expected, 0), 0u) << edit->Text();
  EXPECT_EQ(edit->Text().size(), expected.size() + 2);
  EXPECT_EQ(saves_.Count, 0);

  // Leaving the editor saves the program and compiles it.
  TSequence leave;
  leave.Click([&] { return ScreenPointOf(other_); });
  leave.WaitFor([&] { return saves_.Count == 1; }, "the program saved");
  ASSERT_TRUE(leave.Run());
  EXPECT_EQ(program_->GetSource().find("  if Value > 0 then\r\n  Value := 1;") != String::npos, true)
      << program_->GetSource();
  EXPECT_TRUE(program_->Compiled());
  ASSERT_GE(editor_->MessageList()->Items()->Count(), 1);
  EXPECT_EQ(editor_->MessageList()->Items()->Strings(0), ppLoadStr(920));
  EXPECT_TRUE(editor_->MessagesVisible());
}

}  // namespace
