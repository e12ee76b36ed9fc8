// With real keys and clicks: an edit that refuses to be left keeps the focus, the control a
// press started on hears the release wherever the pointer went, and keys reach the focused edit
// again once a modal form is over. The data-aware edits and the grid build on these.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <cctype>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/MaskEdit.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Screen.h"
#include "platform/gui/realinput/RealInput.h"

namespace {

using namespace RealInput;

enum class Refusal { TakesTheFocusBack, RaisesOnExit };
enum class Leaving { ByTab, ByClickOnTheOtherEdit };

struct FocusCase {
  const char* name;
  Refusal refusal;
  Leaving leaving;
  friend void PrintTo(const FocusCase& c, std::ostream* os) { *os << c.name; }
};

// Two edits; the first refuses to be left until Allowed: its exit handler takes the focus back,
// or (a mask edit) its entry is incomplete and leaving raises, which a message box reports.
struct RefusingForm : TObject {
  std::unique_ptr<TForm> Form{NewForm<TForm>(nullptr)};
  TMaskEdit* First = Place<TMaskEdit>(Form.get(), Rect(20, 20, 180, 41));
  TEdit* Second = Place<TEdit>(Form.get(), Rect(20, 70, 180, 91));
  bool Allowed = false;
  int Refusals = 0;

  explicit RefusingForm(Refusal How) {
    Form->SetBounds(60, 60, 320, 200);
    Form->SetCaption("Refusing");
    if (How == Refusal::TakesTheFocusBack) First->OnExit = TNotifyEvent(this, &RefusingForm::Exit);
    else First->SetEditMask("0000;1;_");
  }
  void Exit(TObject*) {
    if (Allowed) return;
    ++Refusals;
    First->SetFocus();
  }
};

class RealFocusTest : public RealInputTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(RealFocusTest, AnEditThatRefusesToBeLeftKeepsTheFocus) {
  const FocusCase& c = GetParam();
  RefusingForm f(c.refusal);
  std::vector<String> messages;
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Kind == mkMessage) messages.push_back(r.Text);
  });
  ASSERT_TRUE(ShowActive(f.Form.get()));
  ASSERT_TRUE(Click(ScreenPointOf(f.First)));
  ASSERT_TRUE(WaitUntil([&] { return f.First->Focused(); }));
  f.First->SetSelStart(0);
  ASSERT_TRUE(TypeText("12"));
  ASSERT_EQ(f.First->EditText(), c.refusal == Refusal::RaisesOnExit ? "12__" : "12");

  auto leave = [&] {
    return c.leaving == Leaving::ByTab ? PressKey(VK_TAB) : Click(ScreenPointOf(f.Second));
  };
  auto refused = [&] {
    return c.refusal == Refusal::RaisesOnExit ? !messages.empty() : f.Refusals > 0;
  };
  ASSERT_TRUE(leave());
  ASSERT_TRUE(WaitUntil(refused)) << c.name << ": the exit was never refused";
  if (c.refusal == Refusal::RaisesOnExit) {
    EXPECT_EQ(messages, (std::vector<String>{"Invalid input value.  Use escape key to abandon changes."}));
  }
  // Settled: the form, the screen and Qt agree that the first edit has the focus.
  ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == f.First->WidgetIfAllocated(); }))
      << c.name << ": the focus stayed away";
  EXPECT_TRUE(f.First->Focused()) << c.name;
  EXPECT_EQ(Screen->ActiveControl(), f.First) << c.name;
  // The keyboard really is there: the next key goes on with the entry.
  ASSERT_TRUE(TypeText("3"));
  EXPECT_EQ(f.First->Text().substr(0, 3), "123") << c.name;
  EXPECT_EQ(f.Second->Text(), "") << c.name;

  // Once the entry may be left, the same way out moves the focus.
  f.Allowed = true;
  if (c.refusal == Refusal::RaisesOnExit) {
    ASSERT_TRUE(TypeText("4"));
  }
  const size_t reported = messages.size();
  ASSERT_TRUE(leave());
  ASSERT_TRUE(WaitUntil([&] { return f.Second->Focused(); })) << c.name;
  EXPECT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == f.Second->WidgetIfAllocated(); }));
  EXPECT_EQ(messages.size(), reported);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RealFocusTest,
    ::testing::Values(FocusCase{"exit handler, Tab", Refusal::TakesTheFocusBack, Leaving::ByTab},
                      FocusCase{"exit handler, click", Refusal::TakesTheFocusBack, Leaving::ByClickOnTheOtherEdit},
                      FocusCase{"incomplete mask, Tab", Refusal::RaisesOnExit, Leaving::ByTab},
                      FocusCase{"incomplete mask, click", Refusal::RaisesOnExit, Leaving::ByClickOnTheOtherEdit}),
    [](const ::testing::TestParamInfo<FocusCase>& info) {
      std::string name;
      for (const char* p = info.param.name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

// Notes the mouse messages a control hears.
struct PressReleaseLog : TObject {
  std::vector<std::string> Lines;
  void Down(TObject*, TMouseButton, TShiftState, Integer X, Integer Y) { Note("down", X, Y); }
  void Up(TObject*, TMouseButton, TShiftState, Integer X, Integer Y) { Note("up", X, Y); }
  void Note(const char* What, Integer X, Integer Y) {
    Lines.push_back(std::string(What) + " " + std::to_string(X) + "," + std::to_string(Y));
  }
};

class RealCaptureTest : public RealInputTest {};

// The release comes over a sibling, then outside the form: both times the pressed control hears
// it, in its own coordinates, and the sibling hears nothing.
TEST_F(RealCaptureTest, TheReleaseGoesToTheControlThatWasPressed) {
  std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
  form->SetBounds(60, 60, 360, 220);
  form->SetCaption("Capture");
  auto* pressed = Place<TPanel>(form.get(), Rect(20, 20, 140, 120));
  auto* sibling = Place<TPanel>(form.get(), Rect(180, 20, 300, 120));
  PressReleaseLog pressedLog, siblingLog;
  pressed->OnMouseDown = TMouseEvent(&pressedLog, &PressReleaseLog::Down);
  pressed->OnMouseUp = TMouseEvent(&pressedLog, &PressReleaseLog::Up);
  sibling->OnMouseDown = TMouseEvent(&siblingLog, &PressReleaseLog::Down);
  sibling->OnMouseUp = TMouseEvent(&siblingLog, &PressReleaseLog::Up);
  ASSERT_TRUE(ShowActive(form.get()));

  struct Drop {
    const char* where;
    Integer x, y;  // in the pressed panel's client coordinates
  };
  for (const Drop& r : {Drop{"over the sibling", 200, 50}, Drop{"outside the form", 500, 300}}) {
    pressedLog.Lines.clear();
    ASSERT_TRUE(MoveTo(ScreenPointOf(pressed, 30, 40)));
    ASSERT_TRUE(Press());
    EXPECT_EQ(GetCaptureControl(), pressed) << r.where;
    ASSERT_TRUE(MoveTo(ScreenPointOf(pressed, r.x, r.y)));
    ASSERT_TRUE(Release());
    ASSERT_TRUE(WaitUntil([&] { return pressedLog.Lines.size() == 2; })) << r.where;
    EXPECT_EQ(pressedLog.Lines, (std::vector<std::string>{"down 30,40", "up " + std::to_string(r.x) + "," +
                                                                           std::to_string(r.y)}))
        << r.where;
    EXPECT_EQ(GetCaptureControl(), nullptr) << r.where;
  }
  EXPECT_TRUE(siblingLog.Lines.empty());
  // Without a press, the sibling hears its own click.
  ASSERT_TRUE(Click(ScreenPointOf(sibling, 10, 10)));
  EXPECT_EQ(siblingLog.Lines, (std::vector<std::string>{"down 10,10", "up 10,10"}));
}

// A modal form or message box that the program's responder answers comes and goes: the form it
// was opened from is the active window again, and real keys reach its focused edit.
class RealModalFocusTest : public RealInputTest {};

TEST_F(RealModalFocusTest, AfterAnAnsweredModalTheKeysGoBackToTheFormItWasOpenedFrom) {
  std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
  form->SetBounds(60, 60, 360, 220);
  form->SetCaption("Typing");
  auto* edit = Place<TEdit>(form.get(), Rect(20, 20, 180, 41));
  ASSERT_TRUE(ShowActive(form.get()));
  ASSERT_TRUE(Click(ScreenPointOf(edit)));
  ASSERT_TRUE(WaitUntil([&] { return edit->Focused(); }));
  std::unique_ptr<TForm> dialog(NewForm<TForm>(nullptr));
  dialog->SetBounds(120, 120, 200, 100);
  dialog->SetCaption("Asking");
  int asked = 0;
  TModalResponderScope answer([&](TModalRequest& r) {
    ++asked;
    if (r.Subject == dialog.get()) dialog->SetModalResult(mrOk);
    else r.Result = mrOk;
  });
  for (const char* modal : {"form", "message box"}) {
    SCOPED_TRACE(modal);
    if (modal[0] == 'f') {
      EXPECT_EQ(dialog->ShowModal(), mrOk);
    } else {
      EXPECT_EQ(MessageDlg("Go on?", mtConfirmation, {mbOK}, 0), mrOk);
    }
    EXPECT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == form->Widget(); }));
    edit->SetText("");
    ASSERT_TRUE(TypeText("ab"));
    EXPECT_TRUE(WaitUntil([&] { return edit->Text() == "ab"; }, 3000)) << edit->Text();
  }
  EXPECT_EQ(asked, 2);
}

}  // namespace
