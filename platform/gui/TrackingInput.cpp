/*
 * Turns Qt mouse and key events into queued window messages while a message loop runs with the
 * mouse captured. NoteMessageRead starts this when a message is read during a capture, by giving
 * the application-wide filter the captured window. The filter then swallows widget input and posts
 * it instead: mouse events to that window, keys to the control that owns the widget receiving
 * them. EndTracking clears the window, after which events pass through untouched.
 */
#include "platform/gui/TrackingInput.h"

#include <QtCore/QObject>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "platform/gui/Application.h"
#include "platform/gui/Screen.h"
#include "platform/gui/WidgetBridge.h"

namespace detail {

// Qt's buttons() gives the state after the event, so a press includes its own button and a release
// leaves it out.
Integer MouseKeysOf(const QMouseEvent *e) {
  Integer keys = 0;
  if (e->buttons() & Qt::LeftButton) keys |= MK_LBUTTON;
  if (e->buttons() & Qt::RightButton) keys |= MK_RBUTTON;
  if (e->buttons() & Qt::MiddleButton) keys |= MK_MBUTTON;
  if (e->modifiers() & Qt::ShiftModifier) keys |= MK_SHIFT;
  if (e->modifiers() & Qt::ControlModifier) keys |= MK_CONTROL;
  return keys;
}

namespace {

// Sees every event of the program while a loop tracks, and queues the input
// ones. Made once and kept for the life of the process, idle while no loop
// tracks.
class TTrackingFilter : public QObject {
 public:
  // A filter on the application object sees events before their receivers do, so qApp must exist
  // by now; NoteMessageRead checks that first.
  TTrackingFilter() { qApp->installEventFilter(this); }
  HWND Window() const { return window_; }
  void SetWindow(HWND window) { window_ = window; }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (!window_) return false;
    // The program losing the activation ends the loop, as another window taking
    // the capture does.
    if (event->type() == QEvent::ApplicationDeactivate ||
        (event->type() == QEvent::ApplicationStateChange &&
         static_cast<QApplicationStateChangeEvent *>(event)->applicationState() != Qt::ApplicationActive)) {
      CancelMouseCapture();
      return false;
    }
    // Qt delivers input to the native window object as well as to the widget. Taking the widget's
    // event alone avoids queuing it twice, and makes the cast to QWidget below valid.
    if (!watched->isWidgetType()) return false;
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
        return QueueMouse(static_cast<QMouseEvent *>(event));
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        return QueueKey(static_cast<QWidget *>(watched), static_cast<QKeyEvent *>(event));
      default:
        return false;
    }
  }

 private:
  bool QueueMouse(QMouseEvent *event) {
    TWinControl *capture = FindControl(window_);
    QWidget *widget = capture ? capture->WidgetIfAllocated() : nullptr;
    // With the control or its widget gone, the event takes its normal way.
    if (!widget) return false;
    const QPoint global = event->globalPosition().toPoint();
    SetCursorPos(global.x(), global.y());
    TPoint at;
    GetCursorPos(at);  // inside the ClipCursor rectangle, when there is one
    const TPoint offset = capture->ClientOffset();
    // Relative to the capturing control, whichever widget the mouse is over, so values can be
    // negative or beyond its size. A widget point of (50, 40) with a client offset of (0, 20)
    // gives (50, 20).
    const QPoint client = widget->mapFromGlobal(QPoint(at.X, at.Y)) - QPoint(offset.X, offset.Y);
    const Qt::MouseButton b = event->button();
    // The Windows button messages come in threes (down, up, double click) for left, right and
    // middle, so WM_LBUTTONUP + 3 is WM_RBUTTONUP.
    const Cardinal base = b == Qt::RightButton ? 3 : b == Qt::MiddleButton ? 6 : 0;
    Cardinal msg = WM_MOUSEMOVE;
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        msg = WM_LBUTTONDOWN + base;
        break;
      case QEvent::MouseButtonRelease:
        msg = WM_LBUTTONUP + base;
        break;
      case QEvent::MouseButtonDblClick:
        // A control that takes no double clicks gets the second press as a plain one, so no press
        // is lost.
        msg = (capture->ControlStyle().Contains(csDoubleClicks) ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) + base;
        break;
      default:
        break;
    }
    Application->Post(window_, msg, MouseKeysOf(event), MakeLParam(client.x(), client.y()));
    event->accept();
    return true;
  }

  bool QueueKey(QWidget *watched, QKeyEvent *event) {
    // The control with the focus, as the widget that has it belongs to it.
    TWinControl *target = nullptr;
    for (QWidget *w = watched; w && !target; w = w->parentWidget())
      if (TWidgetBridge *bridge = BridgeOf(w)) target = bridge->Control();
    if (!target || !target->HandleAllocated()) return false;
    const Word vk = QtKeyToVirtualKey(event->key(), (event->modifiers() & Qt::KeypadModifier) != 0);
    event->accept();
    // A key without a virtual key code is swallowed without a message.
    if (!vk) return true;
    const bool alt = (event->modifiers() & Qt::AltModifier) != 0;
    const bool down = event->type() == QEvent::KeyPress;
    const Cardinal msg = alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    // Bit 0 is a repeat count of 1. A release also sets the top two bits (was down, now going up),
    // so without Alt it gives 0xC0000001.
    const auto keyData =
        static_cast<LPARAM>(1u | (alt ? static_cast<unsigned>(AltMask) : 0u) | (down ? 0u : 0xC0000000u));
    Application->Post(target->Handle(), msg, vk, keyData);
    return true;
  }

  // Null means no loop is tracking, and the filter lets events through.
  HWND window_ = nullptr;
};

TTrackingFilter *gTracking = nullptr;

}  // namespace

void NoteMessageRead(HWND Wnd) {
  // Once set, the window stays until EndTracking, even if the capture moves. The cast also gives
  // null when there is no application object.
  if (TrackingWindow() || !qobject_cast<QApplication *>(QCoreApplication::instance())) return;
  const HWND capture = GetCapture();
  // A null Wnd reads for any window and counts; a read limited to some window other than the
  // captured one does not.
  if (!capture || (Wnd && Wnd != capture)) return;
  if (!gTracking) gTracking = new TTrackingFilter;
  gTracking->SetWindow(capture);
}

HWND TrackingWindow() { return gTracking ? gTracking->Window() : nullptr; }

// Does nothing if tracking has not been started; otherwise the filter stays installed for the next
// loop.
void EndTracking() {
  if (gTracking) gTracking->SetWindow(nullptr);
}

}  // namespace detail
