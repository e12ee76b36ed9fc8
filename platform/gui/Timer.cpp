#include "platform/gui/Timer.h"

#include <QtCore/QTimer>
#include <map>

#include "platform/gui/Application.h"
#include "platform/gui/WinControl.h"

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {}

TTimer::~TTimer() = default;

void TTimer::Publish(TPublisher<TTimer>& p) {
  p.Property("Enabled", &TTimer::Enabled, &TTimer::SetEnabled).Default(true);
  p.Property("Interval", &TTimer::Interval, &TTimer::SetInterval).Default(1000u);
  p.Property("OnTimer", &TTimer::OnTimer, &TTimer::SetOnTimer);
}

void TTimer::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  UpdateTimer();
}

void TTimer::SetInterval(Cardinal value) {
  if (interval_ == value) return;
  interval_ = value;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent value) {
  onTimer_ = value;
  UpdateTimer();
}

void TTimer::Loaded() {
  TComponent::Loaded();
  UpdateTimer();
}

void TTimer::Timer() { onTimer_.CallIfAssigned(this); }

void TTimer::UpdateTimer() {
  // Runs only while enabled, with an interval and a handler, as the class library's does.
  if (IsLoading() || !enabled_ || interval_ == 0 || !onTimer_.Assigned() || IsDestroying()) {
    if (timer_) timer_->stop();
    return;
  }
  EnsureQtApplication();
  if (!timer_) {
    timer_ = std::make_unique<QTimer>();
    // A coarse timer may fire up to 5 % early; the program's timers never fire before their time.
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] {
      try {
        Timer();
      } catch (...) {
        Application->HandleException(std::current_exception());
      }
    });
  }
  timer_->start(static_cast<int>(interval_));
}

namespace {

std::map<std::pair<HWND, UINT_PTR>, std::unique_ptr<QTimer>>& WindowTimers() {
  static std::map<std::pair<HWND, UINT_PTR>, std::unique_ptr<QTimer>> timers;
  return timers;
}

}  // namespace

UINT_PTR SetTimer(HWND Wnd, UINT_PTR IDEvent, Cardinal Elapse, void*) {
  if (!FindControl(Wnd)) return 0;
  EnsureQtApplication();
  auto& slot = WindowTimers()[{Wnd, IDEvent}];
  if (!slot) {
    slot = std::make_unique<QTimer>();
    slot->setTimerType(Qt::PreciseTimer);
    QObject::connect(slot.get(), &QTimer::timeout, [Wnd, IDEvent] {
      // A window that has gone stops its timers.
      if (!FindControl(Wnd)) {
        KillTimer(Wnd, IDEvent);
        return;
      }
      try {
        SendMessage(Wnd, WM_TIMER, static_cast<WPARAM>(IDEvent), 0);
      } catch (...) {
        Application->HandleException(std::current_exception());
      }
    });
  }
  slot->start(static_cast<int>(std::max<Cardinal>(Elapse, 1)));
  return IDEvent;
}

bool KillTimer(HWND Wnd, UINT_PTR IDEvent) {
  auto it = WindowTimers().find({Wnd, IDEvent});
  if (it == WindowTimers().end()) return false;
  // The timer may be the one firing now: let Qt free it when it returns.
  it->second.release()->deleteLater();
  WindowTimers().erase(it);
  return true;
}
