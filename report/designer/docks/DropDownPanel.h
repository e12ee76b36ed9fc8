// TppDropDownPanel: the panel a toolbar button drops down (a drop-down window: on top, never
// activated). With TearOff it shows a strip at its top; dragging from the strip clones its
// controls into a floating tool window that never docks. TppHintTimer drives the one hint
// shown over a strip.
#pragma once

#include "platform/gui/Panel.h"
#include "platform/gui/Timer.h"

class TppToolWindow97;
class TppDropDownPanel;

using TppToolWindowEvent = TMethodRef<void(TObject* Sender, TppToolWindow97* aToolWindow)>;

class TppDropDownPanel : public TCustomPanel {
  KOVAR_CLASS(TppDropDownPanel, TCustomPanel)

  explicit TppDropDownPanel(TComponent* AOwner);
  ~TppDropDownPanel() override;

  bool TearOff() const { return tearOff_; }
  void SetTearOff(bool value);
  String TearOffHint;
  TppToolWindow97* ToolWindow() const { return toolWindow_; }
  bool Hot() const { return hot_; }
  bool Tearing() const { return tearing_; }
  // The strip a drag tears the panel off from, in client coordinates.
  TRect TearOffRect() const { return TRect{3, 3, Width() - 3, 8}; }

  TNotifyEvent OnTearOff;
  TNotifyEvent OnToolWindowCreated;
  TppToolWindowEvent OnToolWindowShow;
  TppToolWindowEvent OnToolWindowHide;
  // Set by the button that opened the panel.
  TNotifyEvent OnShown;
  TNotifyEvent OnHidden;
  TNotifyEvent OnPanelMouseEnter;
  TNotifyEvent OnPanelMouseLeave;

  // Slot order of the virtual operations this class adds.
  virtual void DoTearOff();
  virtual void CreateToolWindow();
  virtual void FreeToolWindow();

  void ShowTearOffHint();
  void HideTearOffHint();

  static void Publish(TPublisher<TppDropDownPanel>& p);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(WM_MOUSEACTIVATE, WMMouseActivate)
    KOVAR_MESSAGE(CM_VISIBLECHANGED, CMVisibleChangedPanel)
    KOVAR_MESSAGE(CM_MOUSEENTER, CMMouseEnterPanel)
    KOVAR_MESSAGE(CM_MOUSELEAVE, CMMouseLeavePanel)
    KOVAR_MESSAGE(CM_CANCELMODE, CMCancelModePanel)
  KOVAR_END_MESSAGE_MAP

  void WMMouseActivate(TMessage& Message);
  void CMVisibleChangedPanel(TMessage& Message);
  void CMMouseEnterPanel(TMessage& Message);
  void CMMouseLeavePanel(TMessage& Message);
  void CMCancelModePanel(TMessage& Message);

 private:
  void ToolWindowVisibleChanged(TObject* Sender);
  bool CursorOnStrip() const;
  void CloneInto(TControl* aSource, TppToolWindow97* aWindow);

  bool tearOff_ = false;
  TppToolWindow97* toolWindow_ = nullptr;
  bool hot_ = false;
  bool tearing_ = false;
};

KOVAR_ENUM_TYPE(TppHintTimerRole, ppsShow, ppsHide)

// A timer of the tear-off hint: it works for the panel it holds (none: it stops at its tick).
class TppHintTimer : public TTimer {
  KOVAR_CLASS(TppHintTimer, TTimer)

  TppHintTimer(TComponent* AOwner, TppHintTimerRole aRole);

  TppHintTimerRole Role() const { return role_; }
  TppDropDownPanel* Panel() const { return panel_; }
  void SetPanel(TppDropDownPanel* aPanel) { panel_ = aPanel; }
  // The tick, as the timer runs it.
  void Tick() { Timer(); }

 private:
  // The window layer's timer runs only with a handler: the hint timer is its own.
  void Elapsed(TObject* Sender);

  TppHintTimerRole role_;
  TppDropDownPanel* panel_ = nullptr;
};

// The process-wide show timer (1000 ms) and hide timer (100 ms) of the tear-off hint, and its
// hint window; each made on first use, freed by the library's finalization.
TppHintTimer* ppTearOffHintTimer(TppHintTimerRole aRole);
class THintWindow;
THintWindow* ppTearOffHintWindow();
