// Tracking loops on a virtual X display, with the real pointer and keys: a
// window that takes the capture on a press and reads its own messages sees the
// drag's moves (wherever the pointer goes), the keys and the ending press or
// release through the queue, in order; what ends such a loop from outside
// (another capture, WM_QUIT); and input flowing as before once it has ended.
#include <gtest/gtest.h>

#include <QtWidgets/QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Form.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Screen.h"
#include "platform/gui/Timer.h"
#include "platform/gui/realinput/RealInput.h"
#include "platform/gui/xtests/PlacedControl.h"

namespace {

using namespace RealInput;

class TParkingHost : public TWinControl {
  KOVAR_CLASS(TParkingHost, TWinControl)
  using TWinControl::TWinControl;
};

// Takes the capture on a left press and reads its messages until the press or
// release it ends on, Escape, a lost capture or WM_QUIT; logs what the loop
// took for itself.
class TTracker : public TCustomControl {
  KOVAR_CLASS(TTracker, TCustomControl)

  explicit TTracker(TComponent *AOwner) : TCustomControl(AOwner) {
    SetColor(clAqua);
    SetControlStyle(ControlStyle() + csDoubleClicks);
  }
  Cardinal EndsOn = WM_LBUTTONUP;
  std::function<void()> OnStart;
  std::vector<std::string> Log;
  bool Tracking = false, Ended = false, QuitLeftInQueue = false;

 protected:
  void CreateParams(TCreateParams &Params) override {
    TCustomControl::CreateParams(Params);
    if (dynamic_cast<TParkingHost *>(Parent())) Params.Style = (Params.Style & ~WS_CHILD) | WS_POPUP | WS_THICKFRAME;
  }

  KOVAR_BEGIN_MESSAGE_MAP
  KOVAR_MESSAGE(WM_LBUTTONDOWN, WMLButtonDown)
  // A press soon after the last one at the same place comes as a double click.
  KOVAR_MESSAGE(WM_LBUTTONDBLCLK, WMLButtonDown)
  KOVAR_END_MESSAGE_MAP

  void WMLButtonDown(TMessage &) {
    if (Tracking) return;
    Tracking = true;
    SetCapture(Handle());
    if (OnStart) OnStart();
    Track();
    if (GetCapture() == Handle()) ReleaseCapture();
    Tracking = false;
    Ended = true;
  }

 private:
  void Note(const char *What, const TMsg &Msg) {
    const TMessage m{Msg.message, Msg.wParam, Msg.lParam, 0};
    Log.push_back(std::string(What) + " " + std::to_string(m.XPos()) + "," + std::to_string(m.YPos()));
  }
  void Track() {
    TMsg msg;
    while (GetCapture() == Handle()) {
      if (!GetMessage(msg, nullptr, 0, 0)) {
        Log.push_back("quit");
        PostQuitMessage(static_cast<Integer>(msg.wParam));
        TMsg left;
        QuitLeftInQueue = PeekMessage(left, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        return;
      }
      switch (msg.message) {
        case WM_MOUSEMOVE:
          Note("move", msg);
          break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
          Note(msg.message == WM_LBUTTONDOWN ? "down" : msg.message == WM_LBUTTONUP ? "up" : "double", msg);
          if (msg.message == EndsOn) return;
          break;
        case WM_KEYDOWN:
        case WM_KEYUP:
          Log.push_back(std::string(msg.message == WM_KEYDOWN ? "keydown " : "keyup ") + std::to_string(msg.wParam) +
                        (GetKeyState(VK_CONTROL) < 0 ? " ctrl" : ""));
          if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) return;
          break;
        case WM_CAPTURECHANGED:
          Log.push_back("capture changed");
          break;
        default:
          TranslateMessage(msg);
          DispatchMessage(msg);
          break;
      }
    }
  }
};

struct TickCounter : TObject {
  int Count = 0;
  void Tick(TObject *) { ++Count; }
};

class TrackingLoopTest : public RealInputTest {
 protected:
  void SetUp() override {
    RealInputTest::SetUp();
    if (IsSkipped()) return;
    form_.reset(NewForm<TForm>(nullptr));
    form_->SetBounds(40, 40, 360, 240);
    form_->SetCaption("Tracking");
    tracker_ = Place<TTracker>(form_.get(), Rect(20, 20, 220, 140));
    other_ = Place<TPanel>(form_.get(), Rect(240, 20, 340, 140));
  }
  void TearDown() override {
    ClipCursor(nullptr);
    form_.reset();
    RealInputTest::TearDown();
  }
  template <typename T>
  T *Place(TWinControl *Parent, TRect Bounds) { return PlaceControl<T>(Parent, form_.get(), Bounds); }
  // A screen point of the tracker's client point, which may lie outside it.
  TSequence::PointSource At(Integer X, Integer Y) {
    return [this, X, Y] { return ScreenPointOf(tracker_, 0, 0) + QPoint(X, Y); };
  }
  std::unique_ptr<TForm> form_;
  TTracker *tracker_ = nullptr;
  TPanel *other_ = nullptr;
};

// The moves inside the window, beyond it and beyond the form, Ctrl going down
// and up with the keyboard state agreeing, and the release; afterwards a modal
// form takes its clicks as ever.
TEST_F(TrackingLoopTest, TheLoopReadsTheDragAndTheKeysInOrderWhereverThePointerGoes) {
  ASSERT_TRUE(ShowActive(form_.get()));
  TSequence steps;
  steps.MoveTo(At(10, 10)).Press().WaitFor([&] { return tracker_->Tracking; }, "the loop started");
  steps.MoveTo(At(40, 20)).MoveTo(At(250, 30)).MoveTo(At(500, 320)).PressKey(VK_CONTROL).Release();
  steps.WaitFor([&] { return tracker_->Ended; }, "the loop ended");
  ASSERT_TRUE(steps.Run());
  EXPECT_EQ(tracker_->Log, (std::vector<std::string>{"move 40,20", "move 250,30", "move 500,320", "keydown 17 ctrl",
                                                     "keyup 17", "up 500,320"}));
  EXPECT_EQ(GetCapture(), nullptr);

  std::unique_ptr<TForm> dialog(NewForm<TForm>(nullptr));
  dialog->SetBounds(420, 60, 260, 160);
  auto *ok = new TButton(dialog.get());
  ok->SetParent(dialog.get());
  ok->SetBounds(80, 60, 80, 25);
  ok->SetModalResult(mrOk);
  auto *open = Place<TButton>(form_.get(), Rect(20, 160, 120, 185));
  struct Opener : TObject {
    TForm *Dialog = nullptr;
    TModalResult Result = mrNone;
    void Click(TObject *) { Result = Dialog->ShowModal(); }
  } opener;
  opener.Dialog = dialog.get();
  open->OnClick = TNotifyEvent(&opener, &Opener::Click);
  TSequence modal;
  modal.Click([&] { return ScreenPointOf(open); })
      .WaitFor([&] { return OnScreen(dialog.get()) && dialog->Active(); }, "the modal form shown")
      .Click([&] { return ScreenPointOf(ok); })
      .WaitFor([&] { return opener.Result != mrNone; }, "the modal form closed");
  ASSERT_TRUE(modal.Run());
  const TModalResult result = opener.Result;
  EXPECT_EQ(result, mrOk);
}

// The loop decides what ends it: the release, Escape, a second press or a
// double click.
TEST_F(TrackingLoopTest, EachEndingTheLoopChoosesEndsIt) {
  ASSERT_TRUE(ShowActive(form_.get()));
  struct Case {
    const char *Name;
    Cardinal EndsOn;
    std::function<void(TSequence &)> Steps;
    std::string Last;
  };
  const Case cases[] = {
      {"escape", 0, [&](TSequence &s) { s.MoveTo(At(30, 30)).PressKey(VK_ESCAPE).Release(); }, "keydown 27"},
      {"second press", WM_LBUTTONDOWN, [&](TSequence &s) { s.Release().MoveTo(At(60, 40)).Press().Release(); },
       "down 60,40"},
      {"double click", WM_LBUTTONDBLCLK, [&](TSequence &s) { s.Release().Press().Release(); }, "double 10,10"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    tracker_->Log.clear();
    tracker_->Ended = false;
    tracker_->EndsOn = c.EndsOn;
    TSequence steps;
    steps.MoveTo(At(10, 10)).Press().WaitFor([&] { return tracker_->Tracking; }, "the loop started");
    c.Steps(steps);
    steps.WaitFor([&] { return tracker_->Ended; }, "the loop ended");
    ASSERT_TRUE(steps.Run());
    ASSERT_FALSE(tracker_->Log.empty());
    EXPECT_EQ(tracker_->Log.back(), c.Last);
    EXPECT_EQ(GetCapture(), nullptr);
    ASSERT_TRUE(MoveTo(ScreenPointOf(other_)));  // past the double-click distance for the next case
  }
}

// From outside the loop: a capture taken by another window ends it after the
// input before it; WM_QUIT ends it and is left for the loop outside; a timer
// fires all along.
TEST_F(TrackingLoopTest, AnotherCaptureOrWMQuitEndsTheLoopWhileTimersFire) {
  ASSERT_TRUE(ShowActive(form_.get()));
  TickCounter ticks;
  TTimer timer(nullptr);
  timer.SetInterval(10);
  timer.SetOnTimer(TNotifyEvent(&ticks, &TickCounter::Tick));
  int ticksAtStart = 0;

  TSequence steps;
  steps.MoveTo(At(10, 10)).Press().WaitFor([&] { return tracker_->Tracking; }, "the loop started");
  steps.Do([&] { ticksAtStart = ticks.Count; })
      .WaitFor([&] { return ticks.Count >= ticksAtStart + 5; }, "the timer firing during the loop");
  steps.MoveTo(At(30, 30)).Do([&] { SetCapture(other_->Handle()); });
  HWND captureAtTheEnd = nullptr;
  steps.WaitFor([&] { return tracker_->Ended; }, "the loop ended").Do([&] { captureAtTheEnd = GetCapture(); });
  steps.Release();
  ASSERT_TRUE(steps.Run());
  EXPECT_EQ(tracker_->Log, (std::vector<std::string>{"move 30,30", "capture changed"}));
  EXPECT_EQ(captureAtTheEnd, other_->Handle());

  tracker_->Log.clear();
  tracker_->Ended = false;
  TSequence quit;
  quit.MoveTo(At(10, 10)).Press().WaitFor([&] { return tracker_->Tracking; }, "the loop started");
  quit.Do([] { PostQuitMessage(3); }).WaitFor([&] { return tracker_->Ended; }, "the loop ended").Release();
  ASSERT_TRUE(quit.Run());
  EXPECT_EQ(tracker_->Log, std::vector<std::string>{"quit"});
  EXPECT_TRUE(tracker_->QuitLeftInQueue);
}

// ClipCursor set when the loop starts keeps the positions it reads inside the
// rectangle.
TEST_F(TrackingLoopTest, TheClippedCursorKeepsThePositionsInsideTheRectangle) {
  ASSERT_TRUE(ShowActive(form_.get()));
  tracker_->OnStart = [&] {
    const QPoint origin = ScreenPointOf(tracker_, 0, 0);
    const TRect clip = Rect(origin.x() + 5, origin.y() + 5, origin.x() + 100, origin.y() + 80);
    ClipCursor(&clip);
  };
  TSequence steps;
  steps.MoveTo(At(10, 10)).Press().WaitFor([&] { return tracker_->Tracking; }, "the loop started");
  steps.MoveTo(At(50, 40)).MoveTo(At(300, 200)).MoveTo(At(-20, 30)).Release();
  steps.WaitFor([&] { return tracker_->Ended; }, "the loop ended");
  ASSERT_TRUE(steps.Run());
  EXPECT_EQ(tracker_->Log, (std::vector<std::string>{"move 50,40", "move 99,79", "move 5,30", "up 5,30"}));
}

// A palette torn off: the pressed panel's mouse move hands the press to a
// window parked off the screen and hides; that window's loop gets the moves and
// the release that follow.
TEST_F(TrackingLoopTest, ALoopStartedFromAnotherWindowsMoveGetsTheRestOfTheDrag) {
  auto *host = Place<TParkingHost>(form_.get(), Rect(0, 0, 0, 0));
  auto *tool = new TTracker(form_.get());
  tool->SetParent(host);
  tool->SetBounds(-10000, -10000, 120, 80);
  struct Source : TObject {
    TTracker *Tool = nullptr;
    TPanel *Panel = nullptr;
    void Move(TObject *, TShiftState Shift, Integer, Integer) {
      if (Shift.Contains(ssLeft) && !Tool->Tracking && !Tool->Ended)
        SendMessage(Tool->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
    }
  } source;
  source.Tool = tool;
  source.Panel = other_;
  other_->OnMouseMove = TMouseMoveEvent(&source, &Source::Move);
  tool->OnStart = [&] { other_->Hide(); };
  ASSERT_TRUE(ShowActive(form_.get()));
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(other_); }));
  const QPoint start = ScreenPointOf(other_);
  TSequence steps;
  steps.MoveTo([=] { return start; }).Press().MoveTo([=] { return start + QPoint(6, 0); });
  steps.WaitFor([&] { return tool->Tracking && !other_->Visible(); }, "the tool window's loop started");
  steps.MoveTo([=] { return start + QPoint(40, 30); }).MoveTo([=] { return start + QPoint(90, 50); }).Release();
  steps.WaitFor([&] { return tool->Ended; }, "the loop ended");
  ASSERT_TRUE(steps.Run());
  auto local = [](QPoint p) { return std::to_string(p.x() + 10000) + "," + std::to_string(p.y() + 10000); };
  EXPECT_EQ(tool->Log,
            (std::vector<std::string>{"move " + local(start + QPoint(40, 30)), "move " + local(start + QPoint(90, 50)),
                                      "up " + local(start + QPoint(90, 50))}));
}

}  // namespace
