#include "platform/gui/HintShowing.h"

#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <algorithm>
#include <memory>

#include "platform/gui/Application.h"
#include "platform/gui/HintWindow.h"
#include "platform/gui/Screen.h"

namespace detail {

namespace {

constexpr int kHintPause = 500;       // ms the pointer rests before the hint shows
constexpr Integer kHintMaxWidth = 300;  // pixels; longer hints wrap
constexpr int kPointerHeight = 20;    // the hint shows below the pointer's picture

// The short form of a hint, "short|long": what the pop-up shows.
String ShortHint(const String& hint) {
  const auto bar = hint.find('|');
  return bar == String::npos ? hint : hint.substr(0, bar);
}

struct THintState {
  TControl* control = nullptr;  // the control the pointer rests on, whose hint is due
  std::unique_ptr<THintWindow> window;
  std::unique_ptr<QTimer> showTimer;
  std::unique_ptr<QTimer> hideTimer;
};

// Never freed: the hint window must not outlive the window layer at the program's end.
THintState& HintState() {
  static auto* state = new THintState;
  return *state;
}

void HideHint() {
  THintState& s = HintState();
  if (s.showTimer) s.showTimer->stop();
  if (s.hideTimer) s.hideTimer->stop();
  if (s.window && s.window->Visible()) s.window->ReleaseHandle();
}

void ShowDueHint() {
  THintState& s = HintState();
  TControl* control = s.control;
  // Not while a button is held: the pointer is dragging something.
  if (!control || QGuiApplication::mouseButtons() != Qt::NoButton) return;
  const String text = ShortHint(control->Hint());
  if (text.empty()) return;
  if (!s.window) s.window = std::make_unique<THintWindow>(nullptr);
  TRect r = s.window->CalcHintRect(kHintMaxWidth, text, nullptr);
  const QPoint at = QCursor::pos();
  const TRect work = Screen->WorkAreaRect();
  Integer left = std::min<Integer>(at.x(), work.Right - r.Width());
  Integer top = at.y() + kPointerHeight;
  if (top + r.Height() > work.Bottom) top = at.y() - r.Height();
  left = std::max(left, work.Left);
  s.window->ActivateHint(Rect(left, top, left + r.Width(), top + r.Height()), text);
  if (Application->HintHidePause() > 0) s.hideTimer->start(Application->HintHidePause());
}

// Whether the control shows hints: its own setting, or that of the first control up its
// parents that has one of its own.
bool ShowsHints(const TControl* control) {
  while (control->ParentShowHint() && control->Parent()) control = control->Parent();
  return control->ShowHint();
}

bool Hinted(const TControl* control) {
  return Application->ShowHint() && !ShortHint(control->Hint()).empty() && ShowsHints(control);
}

}  // namespace

void HintPointerEntered(TControl* control) {
  THintState& s = HintState();
  if (!control || control == s.control) return;
  HideHint();
  s.control = nullptr;
  if (!Hinted(control)) return;
  s.control = control;
  if (!s.showTimer) {
    s.showTimer = std::make_unique<QTimer>();
    s.showTimer->setSingleShot(true);
    QObject::connect(s.showTimer.get(), &QTimer::timeout, [] { ShowDueHint(); });
    s.hideTimer = std::make_unique<QTimer>();
    s.hideTimer->setSingleShot(true);
    QObject::connect(s.hideTimer.get(), &QTimer::timeout, [] { HideHint(); });
  }
  s.showTimer->start(kHintPause);
}

void HintPointerLeft(TControl* control) {
  THintState& s = HintState();
  if (!control || control != s.control) return;
  s.control = nullptr;
  HideHint();
}

void CancelHint() {
  HintState().control = nullptr;
  HideHint();
}

void HintControlGone(const TControl* control) {
  THintState& s = HintState();
  if (control == s.window.get()) {
    // The hint window itself goes with the program's other windows at its end.
    s.window.release();
    return;
  }
  if (control == s.control) CancelHint();
}

THintWindow* ShownHintWindow() {
  THintState& s = HintState();
  return s.window && s.window->Visible() ? s.window.get() : nullptr;
}

}  // namespace detail
