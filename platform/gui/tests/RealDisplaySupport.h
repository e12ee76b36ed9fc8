// Helpers of the tests on a real X display managed by a window manager (scripts/real-display):
// waiting for what the X server and the window manager do, clicks of the real pointer (plain,
// or awaited until their effect comes, however long the machine takes), and where the window
// manager drew a form's title bar and close box.
#pragma once

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QScreen>
#include <QtGui/QStyleHints>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "platform/gui/Form.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/realinput/RealInput.h"
#include "platform/gui/tests/GuiTestSupport.h"

// Rectangles in failure messages as left, top, width x height.
inline void PrintTo(const QRect& R, std::ostream* Out) {
  *Out << R.x() << ", " << R.y() << ", " << R.width() << " x " << R.height();
}

namespace RealDisplay {

// Generous: the display, the window manager and the sanitizers share a loaded machine.
constexpr int kPatienceMs = 30000;

inline bool WithWindowManager() { return std::getenv("KOVAR_WINDOW_MANAGER") != nullptr; }

#define KOVAR_NEEDS_WINDOW_MANAGER()                                \
  if (!RealDisplay::WithWindowManager())                            \
    GTEST_SKIP() << "needs X and a window manager: scripts/real-display"; \
  EnsureGuiApplication();                                           \
  RealDisplay::WaitOutDoubleClickTime();                            \
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))

// Handles messages until Condition holds; false when patience ran out first.
inline bool WaitUntil(const std::function<bool()>& Condition, int PatienceMs = kPatienceMs) {
  QElapsedTimer clock;
  clock.start();
  while (!Condition()) {
    if (clock.elapsed() > PatienceMs) return false;
    TestKit::ProcessMessages();
    QThread::msleep(5);
  }
  return true;
}

// Since the last click went out; invalid before the first.
inline QElapsedTimer& SinceLastClick() {
  static QElapsedTimer clock;
  return clock;
}

// Returns once the double-click time has passed since the last click, so that a test's first
// click never joins the last test's into a double click.
inline void WaitOutDoubleClickTime() {
  QElapsedTimer& since = SinceLastClick();
  if (!since.isValid()) return;
  const qint64 interval = QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50;
  WaitUntil([&] { return since.elapsed() > interval; }, static_cast<int>(interval) + kPatienceMs);
}

// Presses and releases the left button at a screen point, through the X server.
inline bool Click(QPoint At) {
  const std::string command =
      "xdotool mousemove " + std::to_string(At.x()) + " " + std::to_string(At.y()) + " click 1";
  const bool sent = std::system(command.c_str()) == 0;
  SinceLastClick().start();
  return sent;
}

inline bool DoubleClick(QPoint At) {
  const std::string command =
      "xdotool mousemove " + std::to_string(At.x()) + " " + std::to_string(At.y()) + " click --repeat 2 1";
  const bool sent = std::system(command.c_str()) == 0;
  SinceLastClick().start();
  return sent;
}

inline bool Exposed(QWidget* W) {
  QWindow* window = W ? W->window()->windowHandle() : nullptr;
  return window && W->isVisible() && window->isExposed();
}

// Counts the button presses that reach a widget or a widget inside it, as the program delivers
// them: proof that a click landed where it was aimed.
class PressesOn : public QObject {
 public:
  explicit PressesOn(QWidget* Target) : target_(Target) { qApp->installEventFilter(this); }
  ~PressesOn() override { qApp->removeEventFilter(this); }
  int Count() const { return count_; }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() != QEvent::MouseButtonPress && Event->type() != QEvent::MouseButtonDblClick) return false;
    auto* widget = qobject_cast<QWidget*>(Watched);
    if (widget && target_ && (widget == target_ || target_->isAncestorOf(widget))) ++count_;
    return false;
  }

 private:
  QPointer<QWidget> target_;
  int count_ = 0;
};

// True when a press now would reach the widget: the server has the pointer in the widget's window,
// at a point where the program finds the widget (or one inside it).
inline bool PressWouldReach(QWidget* Target) {
  const std::optional<QPoint> local = Target ? RealInput::PointerIn(Target) : std::nullopt;
  if (!local || !Target->rect().contains(*local)) return false;
  QWidget* top = Target->window();
  QWidget* hit = top->childAt(Target->mapTo(top, *local));
  return hit ? hit == Target || Target->isAncestorOf(hit) : Target == top;
}

// Waits until the widget is on the screen and takes input, and the pointer, moved to the point,
// is over it where the server has the widget's window now. A window the window manager places
// after showing it moves under the pointer, so the point is asked again and the pointer moved
// again until they agree.
inline bool PointerOver(const QPointer<QWidget>& Target, const std::function<QPoint()>& At) {
  if (!WaitUntil([&] { return Target && Exposed(Target) && Target->isEnabled(); })) return false;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < kPatienceMs) {
    if (!Target || !RealInput::MoveTo(At())) return false;
    if (WaitUntil([&] { return !Target || PressWouldReach(Target); }, 100)) return Target != nullptr;
  }
  return false;
}

// Where the pointer and the widget are, as the program sees them, for a failure's message.
inline std::string DescribePointerAndTarget(QWidget* Target) {
  const QPoint pointer = QCursor::pos();
  std::string text = "; the pointer at " + std::to_string(pointer.x()) + ", " + std::to_string(pointer.y());
  if (QWidget* under = QApplication::widgetAt(pointer))
    text += " over a " + std::string(under->metaObject()->className()) + " '" + under->objectName().toStdString() + "'";
  if (!Target) return text + "; the widget is gone";
  const QRect area(Target->mapToGlobal(QPoint(0, 0)), Target->size());
  const std::optional<QPoint> inWindow = RealInput::PointerIn(Target->window());
  return text + "; the widget at " + std::to_string(area.x()) + ", " + std::to_string(area.y()) + ", " +
         std::to_string(area.width()) + " x " + std::to_string(area.height()) + (Exposed(Target) ? ", exposed" : ", not exposed") +
         (Target->isEnabled() ? ", enabled" : ", disabled") +
         (inWindow ? ", the server's pointer in its window" : ", the server's pointer outside its window");
}

// A click whose effect the story then needs: a list dropping down, a tab's page showing, a box
// closing. The click goes once PointerOver holds, each of its steps awaited until the program has
// read it (RealInput). When the widget did not receive the press (the server gave it to a window
// still being placed, or a closing popup took it) and the effect did not come, it is clicked once
// more under the same conditions; a press it received is never repeated, so a slow effect is
// not undone. Then the effect is judged, with all the patience the machine may need.
inline bool ClickUntil(QWidget* Target, const std::function<QPoint()>& At, const std::function<bool()>& Effect,
                       const std::string& What) {
  const QPointer<QWidget> target(Target);
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt > 0) WaitOutDoubleClickTime();
    if (!PointerOver(target, At)) {
      if (Effect()) return true;
      ADD_FAILURE() << "the pointer never got over the widget for " << What << DescribePointerAndTarget(target);
      return false;
    }
    PressesOn presses(target);
    const bool clicked = RealInput::Press() && RealInput::Release();
    SinceLastClick().start();
    if (!clicked) return false;
    if (Effect()) return true;
    if (presses.Count() > 0) break;
  }
  if (WaitUntil(Effect)) return true;
  ADD_FAILURE() << "the click did not bring about " << What;
  return false;
}

// The same, aimed at the widget's centre.
inline bool ClickUntil(QWidget* Target, const std::function<bool()>& Effect, const std::string& What) {
  const QPointer<QWidget> target(Target);
  return ClickUntil(Target, [target] { return target ? target->mapToGlobal(target->rect().center()) : QPoint(); },
                    Effect, What);
}

// The same for a control, aimed at its middle: one drawn inside its parent's window (a speed
// button, a palette button) takes the press through that window.
inline bool ClickUntil(TControl* Control, const std::function<bool()>& Effect, const std::string& What) {
  auto* windowed = dynamic_cast<TWinControl*>(Control);
  QWidget* target = windowed ? windowed->Widget() : Control->Parent() ? Control->Parent()->Widget() : nullptr;
  const auto middle = [Control] {
    const TPoint p = Control->ClientToScreen(TPoint{Control->ClientWidth() / 2, Control->ClientHeight() / 2});
    return QPoint(p.X, p.Y);
  };
  return ClickUntil(target, middle, Effect, What);
}

// The open popup menu's item clicked until the menu has closed on it; Item gives the item's
// screen point while the menu is open.
inline bool ClickMenuItemUntilClosed(const std::function<std::optional<QPoint>()>& Item, const std::string& What) {
  const QPointer<QWidget> menu(QApplication::activePopupWidget());
  if (!menu) {
    ADD_FAILURE() << "no menu open for " << What;
    return false;
  }
  return ClickUntil(menu, [&] { return Item().value_or(QPoint()); }, [menu] { return !menu || !menu->isVisible(); },
                    What);
}

// The frame the window manager put around the window, as the platform window reads it from the
// server. The widget's own frame geometry is refreshed only when the window moves or resizes, so
// a frame that comes without either leaves it stale for good.
inline QMargins FrameMarginsOf(QWidget* W) {
  QWindow* window = W ? W->window()->windowHandle() : nullptr;
  return window ? window->frameMargins() : QMargins();
}

// Shown and framed: the window manager has put its frame around the window.
inline bool Framed(QWidget* Window) { return Exposed(Window) && FrameMarginsOf(Window).top() > 0; }

// In its modal loop and framed on the screen.
inline bool RunsModal(TCustomForm* Form) {
  return Form->FormState().Contains(fsModal) && Form->WidgetIfAllocated() && Framed(Form->Widget());
}

inline QPoint CentreOf(QWidget* W) { return W->mapToGlobal(W->rect().center()); }

inline QRect ScreenGeometry() { return QGuiApplication::primaryScreen()->geometry(); }

// Where the X server has the window's own area now. The program's idea of it changes when it
// asks; the window manager may carry out a move later, and a click lands where the server says.
// xwininfo's absolute corner is the window's own; a reparented window's corner as xdotool gives
// it is off by the window's place inside its frame.
inline QRect ServerGeometryOf(QWidget* Window) {
  const std::string command = "xwininfo -id " + std::to_string(Window->winId());
  FILE* out = popen(command.c_str(), "r");
  if (!out) return {};
  int x = 0, y = 0, width = 0, height = 0;
  char line[256];
  while (std::fgets(line, sizeof line, out)) {
    std::sscanf(line, " Absolute upper-left X: %d", &x);
    std::sscanf(line, " Absolute upper-left Y: %d", &y);
    std::sscanf(line, " Width: %d", &width);
    std::sscanf(line, " Height: %d", &height);
  }
  pclose(out);
  return {x, y, width, height};
}

// The frame on the screen: the window's area where the server has it, with the frame's margins.
inline QRect FrameOf(QWidget* Window) {
  return ServerGeometryOf(Window).marginsAdded(FrameMarginsOf(Window));
}

// The close box sits at the right end of the title bar, a square as high as the bar.
inline QPoint CloseBoxOf(QWidget* Window) {
  const QRect frame = FrameOf(Window);
  const int bar = FrameMarginsOf(Window).top();
  return {frame.right() - bar / 2, frame.top() + bar / 2};
}

// The middle of the title bar, where the caption is.
inline QPoint TitleBarOf(QWidget* Window) {
  const QRect frame = FrameOf(Window);
  return {frame.center().x(), frame.top() + FrameMarginsOf(Window).top() / 2};
}

// Runs Steps once, from inside whichever loop runs when Condition first holds: the loop of a
// modal form that a click opened, for steps that drive that form. When patience runs out first
// the test fails and the steps run all the same, so that they end what they drive.
class StepsWhen {
 public:
  StepsWhen(std::function<bool()> Condition, std::function<void()> Steps)
      : condition_(std::move(Condition)), steps_(std::move(Steps)) {
    clock_.start();
    timer_.callOnTimeout([this] {
      if (ran_) return;
      if (!condition_()) {
        if (clock_.elapsed() < kPatienceMs) return;
        ADD_FAILURE() << "the steps' condition never held";
      }
      ran_ = true;
      timer_.stop();
      steps_();
    });
    timer_.start(20);
  }
  bool Ran() const { return ran_; }

 private:
  std::function<bool()> condition_;
  std::function<void()> steps_;
  QElapsedTimer clock_;
  QTimer timer_;
  bool ran_ = false;
};

// Ends a modal form when the steps run inside its loop stop, passed or failed, so that a
// failed check ends the test instead of leaving the loop waiting. A box the form asks as it
// closes (whether to save a changed layout) would hold the loop again, with the steps that were
// to answer it gone: until the form's loop has ended, such a box fails the test and is ended.
class EndsModal {
 public:
  explicit EndsModal(TCustomForm* Form) : form_(Form) {}
  ~EndsModal() {
    if (form_->ModalResult() != mrNone) return;
    EndBoxesWhileClosing();
    form_->SetModalResult(mrAbort);
  }
  EndsModal(const EndsModal&) = delete;
  EndsModal& operator=(const EndsModal&) = delete;

 private:
  // A timer of the form's window, gone with it; it stops once the form is out of its loop.
  void EndBoxesWhileClosing() {
    QWidget* window = form_->WidgetIfAllocated();
    if (!window) return;
    auto* timer = new QTimer(window);
    TCustomForm* form = form_;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, form] {
      bool listed = false;
      for (int i = 0; Screen && i < Screen->FormCount() && !listed; ++i) listed = Screen->Forms(i) == form;
      if (!listed || !form->FormState().Contains(fsModal)) {
        timer->deleteLater();
        return;
      }
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      ADD_FAILURE() << "a box asked as the steps' form was ended: " << box->text().toStdString();
      RealInput::EndBox(box);
    });
    timer->start(20);
  }

  TCustomForm* form_;
};

// Counts the close requests that reach a window from the window manager, before the window
// itself sees them: proof that a click on the close box was delivered, refused or not.
class CloseRequests : public QObject {
 public:
  explicit CloseRequests(QWidget* Window) : window_(Window) { qApp->installEventFilter(this); }
  ~CloseRequests() override { qApp->removeEventFilter(this); }
  int Count() const { return count_; }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Watched == window_ && Event->type() == QEvent::Close) ++count_;
    return false;
  }

 private:
  QObject* window_;
  int count_ = 0;
};

}  // namespace RealDisplay
