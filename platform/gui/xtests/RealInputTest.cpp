// The real-input driver on a virtual X display: clicks, drags, keys, steps that go on inside a
// modal form's loop, the program made inactive by another client, the work area, and a picture
// of the whole screen.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Button.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Screen.h"
#include "platform/gui/realinput/RealInput.h"
#include "platform/runtime/SysUtils.h"

namespace {

using namespace RealInput;

class RealInputDriverTest : public RealInputTest {};

std::unique_ptr<TForm> MakeForm(const String& Caption, TRect Bounds) {
  std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
  form->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
  form->SetCaption(Caption);
  return form;
}

struct Log : TObject {
  std::vector<std::string> Lines;
  bool Recording = false;
  int Clicks = 0, Activations = 0, Deactivations = 0;
  void Click(TObject*) { ++Clicks; }
  void Activate(TObject*) { ++Activations; }
  void Deactivate(TObject*) { ++Deactivations; }
  void Down(TObject*, TMouseButton, TShiftState, Integer X, Integer Y) { Note("down", X, Y); }
  void Move(TObject*, TShiftState Shift, Integer X, Integer Y) {
    if (Shift.Contains(ssLeft)) Note("move", X, Y);
  }
  void Up(TObject*, TMouseButton, TShiftState, Integer X, Integer Y) { Note("up", X, Y); }
  void Note(const char* What, Integer X, Integer Y) {
    Lines.push_back(std::string(What) + " " + std::to_string(X) + "," + std::to_string(Y));
  }
};

TEST_F(RealInputDriverTest, AClickOnAButtonFiresItsClickOnce) {
  auto form = MakeForm("Click", Rect(40, 40, 360, 240));
  auto* button = Place<TButton>(form.get(), Rect(20, 20, 120, 50));
  Log log;
  button->OnClick = TNotifyEvent(&log, &Log::Click);
  ASSERT_TRUE(ShowActive(form.get()));
  ASSERT_TRUE(Click(ScreenPointOf(button)));
  EXPECT_EQ(log.Clicks, 1);
  EXPECT_EQ(GetCaptureControl(), nullptr);
}

// The button held from a press over three points: the control that was pressed hears the press,
// each move and the release, in order and in its own client coordinates.
TEST_F(RealInputDriverTest, ADragGivesThePressEveryMoveAndTheReleaseInOrder) {
  auto form = MakeForm("Drag", Rect(40, 40, 360, 240));
  auto* panel = Place<TPanel>(form.get(), Rect(30, 30, 230, 130));
  Log log;
  panel->OnMouseDown = TMouseEvent(&log, &Log::Down);
  panel->OnMouseMove = TMouseMoveEvent(&log, &Log::Move);
  panel->OnMouseUp = TMouseEvent(&log, &Log::Up);
  ASSERT_TRUE(ShowActive(form.get()));
  ASSERT_TRUE(MoveTo(ScreenPointOf(panel, 10, 12)));
  ASSERT_TRUE(Press());
  for (const TPoint p : {Point(40, 20), Point(90, 60), Point(150, 80)}) ASSERT_TRUE(MoveTo(ScreenPointOf(panel, p.X, p.Y)));
  ASSERT_TRUE(Release());
  EXPECT_EQ(log.Lines, (std::vector<std::string>{"down 10,12", "move 40,20", "move 90,60", "move 150,80", "up 150,80"}));
}

TEST_F(RealInputDriverTest, KeysWithShiftTypeTheShiftedCharactersIntoTheFocusedEdit) {
  auto form = MakeForm("Keys", Rect(40, 40, 360, 240));
  auto* edit = Place<TEdit>(form.get(), Rect(20, 20, 200, 41));
  ASSERT_TRUE(ShowActive(form.get()));
  ASSERT_TRUE(Click(ScreenPointOf(edit)));
  ASSERT_TRUE(WaitUntil([&] { return edit->Focused(); }));
  ASSERT_TRUE(PressKey('A', TShiftState{ssShift}));
  ASSERT_TRUE(PressKey('1', TShiftState{ssShift}));
  ASSERT_TRUE(PressKey('B'));
  ASSERT_TRUE(TypeText("c?D"));
  EXPECT_EQ(edit->Text(), "A!bc?D");
}

// A form whose button opens a dialog modally, and what the dialog answered.
struct OwnerAndDialog {
  std::unique_ptr<TForm> Form = MakeForm("Owner", Rect(40, 40, 360, 240));
  TButton* Button = Place<TButton>(Form.get(), Rect(20, 20, 120, 50));
  std::unique_ptr<TForm> Dialog = MakeForm("Dialog", Rect(420, 60, 680, 220));
};

struct Opener : OwnerAndDialog, TObject {
  TModalResult Result = mrNone;
  Opener() { Button->OnClick = TNotifyEvent(this, &Opener::Click); }
  void Click(TObject*) { Result = Dialog->ShowModal(); }
};

// The first click opens a modal form; the steps after it go on inside its loop and end it
// with a real click on its OK button.
TEST_F(RealInputDriverTest, ASequenceGoesOnInsideTheModalLoopItsClickOpened) {
  Opener opener;
  TForm* form = opener.Form.get();
  TButton* button = opener.Button;
  TForm* dialog = opener.Dialog.get();
  auto* ok = Place<TButton>(dialog, Rect(80, 60, 160, 85));
  ok->SetCaption("OK");
  ok->SetModalResult(mrOk);
  ASSERT_TRUE(ShowActive(form));

  bool sawModal = false;
  TSequence steps;
  steps.Click([&] { return ScreenPointOf(button); })
      .WaitFor([&] { return dialog->FormState().Contains(fsModal) && OnScreen(ok); }, "the dialog on the screen")
      .Do([&] { sawModal = dialog->FormState().Contains(fsModal); })
      .Click([&] { return ScreenPointOf(ok); })
      .WaitFor([&] { return opener.Result != mrNone; }, "the dialog ended");
  const bool ran = steps.Run();
  if (!ran && dialog->FormState().Contains(fsModal)) dialog->SetModalResult(mrAbort);
  ASSERT_TRUE(ran);
  EXPECT_TRUE(sawModal);
  EXPECT_EQ(opener.Result, mrOk);
  EXPECT_FALSE(dialog->Visible());
}

// Notes that its window was activated: a disabled form hands the activation straight back to
// its modal form, so the moment is seen as an event, not as a state.
struct ActivationSeen : QObject {
  bool Seen = false;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::WindowActivate) Seen = true;
    return false;
  }
};

// Keys typed while a modal form is up but the active window is still the disabled form under it
// (the window manager not yet done activating the new one) wait for the modal form to become
// active, instead of going to the disabled form and being lost.
TEST_F(RealInputDriverTest, KeysWaitForTheModalFormToBecomeActive) {
  Opener opener;
  TForm* dialog = opener.Dialog.get();
  auto* edit = Place<TEdit>(dialog, Rect(20, 20, 200, 41));
  ASSERT_TRUE(ShowActive(opener.Form.get()));
  QWidget* owner = opener.Form->Widget();
  ActivationSeen ownerActivation;
  owner->installEventFilter(&ownerActivation);
  TSequence steps;
  steps.Click([&] { return ScreenPointOf(opener.Button); })
      .WaitFor([&] { return QApplication::activeWindow() == dialog->Widget() && edit->Focused(); }, "the dialog up")
      .Do([&] { owner->activateWindow(); })
      .WaitFor([&] { return ownerActivation.Seen; }, "the disabled owner active")
      .Do([&] { QTimer::singleShot(300, dialog->Widget(), [&] { dialog->Widget()->activateWindow(); }); })
      .TypeText("ok")
      .WaitFor([&] { return edit->Text() == "ok"; }, "the text typed into the dialog")
      .Do([&] { dialog->SetModalResult(mrOk); })
      .WaitFor([&] { return opener.Result != mrNone; }, "the dialog ended");
  ASSERT_TRUE(steps.Run());
  owner->removeEventFilter(&ownerActivation);
  EXPECT_EQ(edit->Text(), "ok");
}

// A step that never comes about inside a modal loop fails the test, saying which step, and the
// loop is ended so that the test goes on.
TEST_F(RealInputDriverTest, AStepThatNeverComesAboutEndsTheModalLoopAndFails) {
  Opener opener;
  TForm* form = opener.Form.get();
  TButton* button = opener.Button;
  TForm* dialog = opener.Dialog.get();
  ASSERT_TRUE(ShowActive(form));
  TSequence steps;
  steps.Patience(300)
      .Click([&] { return ScreenPointOf(button); })
      .WaitFor([&] { return dialog->FormState().Contains(fsModal); }, "the dialog shown")
      .WaitFor([] { return false; }, "what never comes")
      .Click([&] { return ScreenPointOf(button); });
  bool ran = true;
  EXPECT_NONFATAL_FAILURE(ran = steps.Run(), "step 5 of 8 (what never comes) did not come about within 300 ms");
  EXPECT_FALSE(ran);
  EXPECT_EQ(opener.Result, mrAbort);
  EXPECT_FALSE(dialog->Visible());
}

// Another client takes the focus: the form hears that it is no longer active; a real click on
// it makes it active again.
TEST_F(RealInputDriverTest, AnotherClientTakesTheFocusAndAClickBringsItBack) {
  auto form = MakeForm("Active", Rect(40, 40, 360, 240));
  auto* panel = Place<TPanel>(form.get(), Rect(30, 30, 230, 130));
  Log log;
  form->OnActivate = TNotifyEvent(&log, &Log::Activate);
  form->OnDeactivate = TNotifyEvent(&log, &Log::Deactivate);
  ASSERT_TRUE(ShowActive(form.get()));
  const int activations = log.Activations;
  ASSERT_TRUE(FocusOtherClient());
  ASSERT_TRUE(WaitUntil([&] { return log.Deactivations == 1; })) << "OnDeactivate never fired";
  EXPECT_FALSE(form->Active());
  ASSERT_TRUE(Click(ScreenPointOf(panel)));
  ASSERT_TRUE(WaitUntil([&] { return form->Active(); })) << "the click did not activate the form";
  EXPECT_EQ(log.Activations, activations + 1);
  EXPECT_EQ(log.Deactivations, 1);
}

TEST_F(RealInputDriverTest, TheWorkAreaSetIsTheOneTheProgramAnswers) {
  ASSERT_TRUE(SetWorkArea(Rect(0, 24, 1024, 728)));
  TRect area{};
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0));
  EXPECT_EQ(area, Rect(0, 24, 1024, 728));
  // The pointer goes where no window may be placed.
  ASSERT_TRUE(MoveTo(QPoint(500, 750)));
  ASSERT_TRUE(SetWorkArea(Rect(0, 0, 0, 0)));
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0));
  EXPECT_EQ(area, Rect(0, 0, 1024, 768));
}

TEST_F(RealInputDriverTest, TheScreenPictureShowsEveryFormWhereItStands) {
  auto red = MakeForm("Red", Rect(60, 80, 260, 230));
  red->SetColor(clRed);
  auto blue = MakeForm("Blue", Rect(520, 300, 700, 440));
  blue->SetColor(clBlue);
  ASSERT_TRUE(ShowActive(red.get()));
  ASSERT_TRUE(ShowActive(blue.get()));
  QImage picture;
  // The server shows a window's pixels once the program has drawn them.
  const bool drawn = WaitUntil([&] {
    picture = ScreenPicture();
    return picture.pixel(RealInput::ScreenPointOf(red.get())) == qRgb(255, 0, 0) &&
           picture.pixel(RealInput::ScreenPointOf(blue.get())) == qRgb(0, 0, 255);
  });
  EXPECT_TRUE(drawn);
  // Each form's client area, corner to corner, and nothing of theirs outside it.
  for (const auto& [form, colour] : {std::pair{red.get(), qRgb(255, 0, 0)}, std::pair{blue.get(), qRgb(0, 0, 255)}}) {
    const QPoint first = ScreenPointOf(form, 0, 0), last = ScreenPointOf(form, form->ClientWidth() - 1, form->ClientHeight() - 1);
    EXPECT_EQ(picture.pixel(first), colour) << form->Caption();
    EXPECT_EQ(picture.pixel(last), colour) << form->Caption();
    EXPECT_NE(picture.pixel(first - QPoint(1, 1)), colour) << form->Caption();
    EXPECT_NE(picture.pixel(last + QPoint(1, 1)), colour) << form->Caption();
  }
}

}  // namespace
