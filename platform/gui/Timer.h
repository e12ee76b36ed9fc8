// TTimer: calls OnTimer every Interval milliseconds while enabled, from the message loop;
// and the window timers (SetTimer/KillTimer) that send WM_TIMER to a control.
#pragma once

#include <memory>

#include "platform/components/Component.h"
#include "platform/gui/Messages.h"

class QTimer;

using UINT_PTR = std::uintptr_t;

// Qt's precise timers, as are the window timers: a coarse one may fire up to 5 % early, and the
// program's never fire before their time.
class TTimer : public TComponent {
  KOVAR_CLASS(TTimer, TComponent)

  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  Cardinal Interval() const { return interval_; }
  void SetInterval(Cardinal value);
  TNotifyEvent OnTimer() const { return onTimer_; }
  void SetOnTimer(TNotifyEvent value);

  void Loaded() override;

  static void Publish(TPublisher<TTimer>& p);

 protected:
  virtual void Timer();

 private:
  void UpdateTimer();
  bool enabled_ = true;
  Cardinal interval_ = 1000;
  TNotifyEvent onTimer_;
  std::unique_ptr<QTimer> timer_;
};

// Starts (or restarts) timer IDEvent of the window: WM_TIMER with WParam IDEvent every
// Elapse milliseconds. Returns IDEvent, 0 for an unknown window.
UINT_PTR SetTimer(HWND Wnd, UINT_PTR IDEvent, Cardinal Elapse, void* TimerFunc = nullptr);
bool KillTimer(HWND Wnd, UINT_PTR IDEvent);
