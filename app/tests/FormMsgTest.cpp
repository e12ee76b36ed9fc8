// The progress form offscreen: the bar's range taken when the form is shown or a loop of
// another maximum begins, steps, repaints only of what changed and at most a few times a second
// with the last state shown at the close, Esc or the title bar's close
// during a step asking "Terminate processing ?", where No goes on and Yes stops the loop, and
// the form the run started from kept from input while it shows.
#include "app/base/FormMsg.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include "platform/gui/Application.h"
#include "platform/gui/Label.h"
#include "platform/gui/ProgressBar.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Counts the paint events a widget receives, and notes what it paints with `seen`.
struct PaintCounter : QObject {
  explicit PaintCounter(QWidget* widget, std::function<void()> seen = {}) : widget_(widget), seen_(std::move(seen)) {
    widget->installEventFilter(this);
  }
  ~PaintCounter() override { widget_->removeEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    ++count;
    if (seen_) seen_();
    return false;
  }
  int count = 0;

 private:
  QWidget* widget_;
  std::function<void()> seen_;
};

// The progress form paints at most five times a second (and once more for a window update).
int PaintsAllowedIn(const QElapsedTimer& clock) { return static_cast<int>(clock.elapsed() / 200) + 2; }

class FormMsgTest : public ::testing::Test {
 protected:
  void SetUp() override { FormMsg = NewFormMsg(); }
  void TearDown() override { delete FormMsg; }

  static void WaitUntilExposed() {
    QWindow* window = FormMsg->Widget()->window()->windowHandle();
    QElapsedTimer clock;
    clock.start();
    while (!(window && window->isExposed()) && clock.elapsed() < 15000) {
      Application->ProcessMessages();
      window = FormMsg->Widget()->window()->windowHandle();
    }
    ASSERT_TRUE(window && window->isExposed());
    Application->ProcessMessages();
  }

  // Esc pressed on the progress form, handled during the next step's message handling.
  static void PressEscDuringNextStep() { PostMessage(FormMsg->Handle(), WM_KEYDOWN, VK_ESCAPE, 0); }
};

TEST_F(FormMsgTest, ShowTakesTheMaximumAndTheMessageAndStepsMoveTheBar) {
  ShowProgress(3, "Process Employee #1");
  EXPECT_TRUE(FormMsg->Visible());
  EXPECT_EQ(FormMsg->Caption(), "Progress Bar");
  EXPECT_EQ(FormMsg->StaticText1->Caption(), "Process Employee #1");
  EXPECT_EQ(FormMsg->ProgressBar1->Max(), 3);
  EXPECT_TRUE(StepProgress());
  EXPECT_TRUE(StepProgress());
  EXPECT_EQ(FormMsg->ProgressBar1->Position(), 2);

  // The same loop with a row's message: the bar goes on.
  ShowProgress(3, "Process Employee #2");
  EXPECT_EQ(FormMsg->StaticText1->Caption(), "Process Employee #2");
  EXPECT_EQ(FormMsg->ProgressBar1->Max(), 3);
  EXPECT_EQ(FormMsg->ProgressBar1->Position(), 2);

  // Another maximum is another loop: the bar runs over its own range from the start.
  ShowProgress(50, "Second pass");
  EXPECT_EQ(FormMsg->StaticText1->Caption(), "Second pass");
  EXPECT_EQ(FormMsg->ProgressBar1->Max(), 50);
  EXPECT_EQ(FormMsg->ProgressBar1->Position(), 0);
  EXPECT_TRUE(StepProgress());

  CloseProgress();
  EXPECT_FALSE(FormMsg->Visible());

  // The next run starts from its own maximum too, not where the last one stopped.
  ShowProgress(7, "Next run");
  EXPECT_EQ(FormMsg->ProgressBar1->Max(), 7);
  EXPECT_EQ(FormMsg->ProgressBar1->Position(), 0);
  CloseProgress();
}

TEST_F(FormMsgTest, ALoopRepaintsOnlyWhatItChangesAndAtMostAFewTimesASecond) {
  // A short loop first, as the emptying of a table of three rows.
  ShowProgress(3, "Process GL");
  QWidget* bar = FormMsg->ProgressBar1->Widget();
  QWidget* message = FormMsg->StaticText1->Widget();
  WaitUntilExposed();
  for (int row = 0; row < 3; ++row) ASSERT_TRUE(StepProgress());
  ShowProgress(2000, "Process GL... ");
  Application->ProcessMessages();
  PaintCounter barPaints(bar), messagePaints(message);

  // Two thousand rows under one message: the bar is drawn again only when its filled part
  // grows, a small part of the steps, and the message not at all.
  QElapsedTimer clock;
  clock.start();
  for (int row = 0; row < 2000; ++row) {
    ShowProgress(2000, "Process GL... ");
    ASSERT_TRUE(StepProgress());
  }
  EXPECT_EQ(FormMsg->ProgressBar1->Position(), 2000);
  EXPECT_LE(barPaints.count, PaintsAllowedIn(clock));
  EXPECT_LT(barPaints.count, 500);
  EXPECT_LE(messagePaints.count, PaintsAllowedIn(clock));

  // A message of each row: the first is drawn at once, the rest at most a few times a second.
  ShowProgress(500, "Process Employee #0");
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  const int before = messagePaints.count;
  ShowProgress(500, "Process Employee #1");
  EXPECT_EQ(messagePaints.count, before + 1);
  clock.restart();
  const int burstStart = messagePaints.count;
  for (int row = 2; row < 500; ++row) {
    ShowProgress(500, "Process Employee #" + IntToStr(row));
    ASSERT_TRUE(StepProgress());
  }
  EXPECT_LE(messagePaints.count - burstStart, PaintsAllowedIn(clock));
  CloseProgress();
}

// A burst of steps and messages faster than the form paints: whatever was held back is painted
// before the form closes, so the last message and the full bar are what it last showed.
TEST_F(FormMsgTest, ABurstOfStepsEndsShowingItsLastMessageAndPosition) {
  ShowProgress(300, "Process Employee #0");
  WaitUntilExposed();
  QWidget* bar = FormMsg->ProgressBar1->Widget();
  String paintedMessage;
  int paintedPosition = -1;
  PaintCounter messagePaints(FormMsg->StaticText1->Widget(), [&] { paintedMessage = FormMsg->StaticText1->Caption(); });
  PaintCounter barPaints(bar, [&] { paintedPosition = static_cast<QProgressBar*>(bar)->value(); });
  for (int row = 1; row <= 300; ++row) {
    ASSERT_TRUE(StepProgress());
    ShowProgress(300, "Process Employee #" + IntToStr(row));
  }
  EXPECT_EQ(FormMsg->StaticText1->Caption(), "Process Employee #300");
  EXPECT_EQ(FormMsg->ProgressBar1->Position(), 300);
  CloseProgress();
  EXPECT_EQ(paintedMessage, "Process Employee #300");
  EXPECT_EQ(paintedPosition, 300);
  EXPECT_FALSE(FormMsg->Visible());

  // The next run's form paints at once again.
  ShowProgress(10, "Next run");
  WaitUntilExposed();
  EXPECT_TRUE(StepProgress());
  Application->ProcessMessages();
  EXPECT_EQ(paintedMessage, "Next run");
  CloseProgress();
}

TEST_F(FormMsgTest, StepWithoutAShownFormStillStepsTheHiddenBar) {
  // Not shown yet: the bar keeps its designed range and its own step.
  const Integer step = FormMsg->ProgressBar1->Step();
  EXPECT_TRUE(StepProgress());
  EXPECT_FALSE(FormMsg->Visible());
  EXPECT_EQ(FormMsg->ProgressBar1->Max(), 100);
  EXPECT_EQ(FormMsg->ProgressBar1->Position(), step);
}

// What the operator does during the next step's message handling.
struct StopRequest {
  const char* Name;
  void (*Make)();
};

const StopRequest kStopRequests[] = {
    {"Esc", [] { PostMessage(FormMsg->Handle(), WM_KEYDOWN, VK_ESCAPE, 0); }},
    // As the window manager delivers a click on the close box.
    {"close box", [] { QCoreApplication::postEvent(FormMsg->Widget(), new QCloseEvent); }},
};

TEST_F(FormMsgTest, EscOrTheCloseBoxAsksToTerminateNoContinuesAndYesStops) {
  for (const StopRequest& request : kStopRequests) {
    SCOPED_TRACE(request.Name);
    std::vector<String> asked;
    Integer answer = mrNo;
    TModalResponderScope responder([&](TModalRequest& r) {
      if (r.Kind == mkMessage) asked.push_back(r.Text);
      r.Result = answer;
    });
    ShowProgress(10, "Working");
    const Integer position = FormMsg->ProgressBar1->Position();

    request.Make();
    EXPECT_TRUE(StepProgress());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Terminate processing ?");
    EXPECT_TRUE(FormMsg->Visible());
    EXPECT_EQ(FormMsg->ProgressBar1->Position(), position + 1);

    answer = mrYes;
    request.Make();
    EXPECT_FALSE(StepProgress());
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_TRUE(FormMsg->Visible());

    // The mark lasts one step only.
    EXPECT_TRUE(StepProgress());

    // Other keys ask nothing.
    PostMessage(FormMsg->Handle(), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_TRUE(StepProgress());
    EXPECT_EQ(asked.size(), 2u);
    CloseProgress();
    EXPECT_FALSE(FormMsg->Visible());
  }
}

struct CloseQueries : TObject {
  int Count = 0;
  void Query(TObject*, bool&) { ++Count; }
};

TEST_F(FormMsgTest, TheFormTheRunStartedFromTakesNoInputUntilTheRunEnds) {
  std::unique_ptr<TForm> dialog(NewForm<TForm>(nullptr));
  CloseQueries queries;
  dialog->OnCloseQuery = TCloseQueryEvent(&queries, &CloseQueries::Query);
  dialog->Show();
  ASSERT_EQ(Screen->ActiveForm(), dialog.get());

  ShowProgress(3, "Process GL");
  EXPECT_FALSE(dialog->Widget()->isEnabled());
  // Its close box is refused, now and afterwards.
  QCoreApplication::postEvent(dialog->Widget(), new QCloseEvent);
  EXPECT_TRUE(StepProgress());
  ShowProgress(3, "Second pass");
  EXPECT_FALSE(dialog->Widget()->isEnabled());
  CloseProgress();
  TestKit::ProcessMessages();
  EXPECT_TRUE(dialog->Widget()->isEnabled());
  EXPECT_TRUE(dialog->Visible());
  EXPECT_EQ(queries.Count, 0);
  EXPECT_EQ(Screen->ActiveForm(), dialog.get());

  // A run that raises frees the progress form while it shows: the form takes input again.
  dialog->SetFocus();
  ShowProgress(3, "Process GL");
  EXPECT_FALSE(dialog->Widget()->isEnabled());
  delete FormMsg;
  EXPECT_TRUE(dialog->Widget()->isEnabled());
  FormMsg = NewFormMsg();

  // A form freed during the run is forgotten.
  dialog->SetFocus();
  ShowProgress(3, "Process GL");
  dialog.reset();
  CloseProgress();
  EXPECT_FALSE(FormMsg->Visible());
}

}  // namespace
