/*
 * Runs a popup panel whose top strip can be dragged off to turn its contents into a floating tool
 * window, and the single hint shown over that strip. Mouse moves track whether the strip is hot;
 * leaving it with the left button held starts the tear-off, which streams copies of the panel's
 * controls into the tool window, shows it and hides the panel. Two timers and one hint window are
 * shared by the panels of the process, so a timer holds the panel it currently works for, and a
 * dying panel must be removed from both.
 */
#include "report/designer/docks/DropDownPanel.h"

#include <map>
#include <memory>

#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/gui/HintWindow.h"
#include "platform/gui/Screen.h"
#include "platform/gui/Application.h"
#include "platform/runtime/Streams.h"
#include "report/designer/base/DesignerRegistrations.h"
#include "report/designer/docks/Toolbar97.h"
#include "report/foundation/ReportUtils.h"

namespace {

// SetTearOff moves the controls down by this much to make room for the strip, and CreateToolWindow
// takes it off again. TearOffRect, rows 3 to 7, lies within it.
constexpr Integer kStripHeight = 10;

// Hands out the slot itself and creates nothing, so callers can test for a timer, fill the slot or
// reset it.
std::unique_ptr<TppHintTimer>& TimerSlot(TppHintTimerRole role) {
  static std::unique_ptr<TppHintTimer> show, hide;
  return role == ppsShow ? show : hide;
}

std::unique_ptr<THintWindow>& HintWindowSlot() {
  static std::unique_ptr<THintWindow> window;
  return window;
}

// The classes of a component and of everything it owns, by name: what its stream may name.
void CollectClasses(TComponent* aComponent, std::map<String, TClass>& aClasses) {
  // emplace keeps the first entry, so several components of one class cause no conflict.
  aClasses.emplace(aComponent->ClassName(), aComponent->ClassType());
  for (int i = 0; i < aComponent->ComponentCount(); ++i) CollectClasses(aComponent->Components(i), aClasses);
}

// Both timers stop and forget a panel.
void ForgetPanel(TppDropDownPanel* panel) {
  // A null panel matches whatever a timer holds; HideTearOffHint uses that to stop both. The slots
  // are read directly, so forgetting never creates a timer.
  for (TppHintTimerRole role : {ppsShow, ppsHide})
    if (TppHintTimer* timer = TimerSlot(role).get(); timer && (!panel || timer->Panel() == panel)) {
      timer->SetEnabled(false);
      timer->SetPanel(nullptr);
    }
}

// Creates nothing: a missing hint window, or one without a handle yet, counts as not showing.
bool HintShowing() {
  THintWindow* window = HintWindowSlot().get();
  return window && window->HandleAllocated() && IsWindowVisible(window->Handle());
}

}  // namespace

// ---- the hint timers -------------------------------------------------------------------------

TppHintTimer::TppHintTimer(TComponent* AOwner, TppHintTimerRole aRole) : TTimer(AOwner), role_(aRole) {
  // Starts switched off, since no panel is set yet. Only the hide role changes the interval; the
  // show role keeps the timer's default.
  SetEnabled(false);
  if (aRole == ppsHide) SetInterval(100);
  SetOnTimer(TNotifyEvent(this, &TppHintTimer::Elapsed));
}

void TppHintTimer::Elapsed(TObject* Sender) {
  (void)Sender;
  // A timer whose panel was taken away, as CMMouseLeavePanel does with the show timer, switches
  // itself off here.
  if (!panel_) {
    SetEnabled(false);
    return;
  }
  if (role_ == ppsShow) panel_->ShowTearOffHint();
  else panel_->HideTearOffHint();
}

TppHintTimer* ppTearOffHintTimer(TppHintTimerRole aRole) {
  std::unique_ptr<TppHintTimer>& slot = TimerSlot(aRole);
  // Made without an owner: the slot alone owns the timer, and the returned pointer is good until
  // FreeTearOffHint.
  if (!slot) slot = std::make_unique<TppHintTimer>(nullptr, aRole);
  return slot.get();
}

THintWindow* ppTearOffHintWindow() {
  std::unique_ptr<THintWindow>& slot = HintWindowSlot();
  if (!slot) {
    slot = std::make_unique<THintWindow>(nullptr);
    slot->SetVisible(false);
  }
  return slot.get();
}

void FreeTearOffHint() {
  // The timers go before the window, so no tick can ask for a hint window after it is freed.
  TimerSlot(ppsShow).reset();
  TimerSlot(ppsHide).reset();
  HintWindowSlot().reset();
}

// ---- the panel -------------------------------------------------------------------------------

TppDropDownPanel::TppDropDownPanel(TComponent* AOwner) : TCustomPanel(AOwner) {
  if (!IsDesigning()) SetVisible(false);
}

TppDropDownPanel::~TppDropDownPanel() {
  // A virtual call from a destructor stops at this class: an override of FreeToolWindow in a
  // derived class does not run here.
  FreeToolWindow();
  // No tick may reach a freed panel.
  ForgetPanel(this);
  if (HintShowing() && !TimerSlot(ppsShow) && !TimerSlot(ppsHide)) ppTearOffHintWindow()->SetVisible(false);
}

void TppDropDownPanel::Publish(TPublisher<TppDropDownPanel>& p) {
  p.Property("TearOff", &TppDropDownPanel::TearOff, &TppDropDownPanel::SetTearOff).Default(false);
}

void TppDropDownPanel::CreateParams(TCreateParams& Params) {
  TCustomPanel::CreateParams(Params);
  // As a popup the window is not clipped to its parent's client area. In the designer it stays an
  // ordinary child.
  if (!IsDesigning()) Params.Style = (Params.Style & ~WS_CHILD) | WS_POPUP;
}

void TppDropDownPanel::SetTearOff(bool value) {
  if (tearOff_ == value) return;
  tearOff_ = value;
  // Positions being read from a stream already include the strip, so shifting them again would
  // count it twice. Otherwise, switching on moves a control from top 4 to 14 and grows a height of
  // 60 to 70; switching off reverses both.
  if (!ComponentState().Contains(csReading)) {
    const Integer shift = value ? kStripHeight : -kStripHeight;
    for (int i = 0; i < ControlCount(); ++i) Controls(i)->SetTop(Controls(i)->Top() + shift);
    SetHeight(Height() + shift);
  }
  Invalidate();
}

void TppDropDownPanel::Paint() {
  TCustomPanel::Paint();
  if (!tearOff_) return;
  Canvas()->Brush()->SetColor(hot_ ? clActiveCaption : clInactiveCaption);
  Canvas()->FillRect(TearOffRect());
}

void TppDropDownPanel::WMMouseActivate(TMessage& Message) {
  if (IsDesigning()) {
    KOVAR_INHERITED_MESSAGE(Message);
    return;
  }
  // The click is still delivered, but the panel does not become active; it is only raised to the
  // top, with position and size kept.
  Message.Result = MA_NOACTIVATE;
  if (HandleAllocated()) SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TppDropDownPanel::CMVisibleChangedPanel(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  if (Visible()) OnShown.CallIfAssigned(this);
  else OnHidden.CallIfAssigned(this);
}

// A press outside is no reason to close: a panel closes by its toolbar's and button's rules.
void TppDropDownPanel::CMCancelModePanel(TMessage& Message) { (void)Message; }

void TppDropDownPanel::CMMouseEnterPanel(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  OnPanelMouseEnter.CallIfAssigned(this);
  if (TearOffHint.empty()) return;
  // A hint already up moves to this panel at once, without waiting for the show timer.
  if (HintShowing()) {
    ShowTearOffHint();
    return;
  }
  TppHintTimer* show = ppTearOffHintTimer(ppsShow);
  show->SetPanel(this);
  // Off and on again restarts the interval, so the full delay counts from this entry.
  show->SetEnabled(false);
  show->SetEnabled(true);
  ppTearOffHintTimer(ppsHide)->SetEnabled(false);
}

void TppDropDownPanel::CMMouseLeavePanel(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  // The window layer sends this only when the pointer leaves the panel's window: moving onto one
  // of its controls is no leave.
  OnPanelMouseLeave.CallIfAssigned(this);
  // If the hint is up, the show timer drops the panel and the hide timer polls until the cursor is
  // off the strip. If it is not up yet, the show timer may run on: its tick finds the cursor off
  // the strip and stops both timers.
  TppHintTimer* show = TimerSlot(ppsShow).get();
  if (show && show->Panel() == this && HintShowing()) {
    show->SetPanel(nullptr);
    ppTearOffHintTimer(ppsHide)->SetEnabled(true);
  }
}

void TppDropDownPanel::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomPanel::MouseMove(Shift, X, Y);
  if (!tearOff_) return;
  const TRect strip = TearOffRect();
  const bool hot = X >= strip.Left && X < strip.Right && Y >= strip.Top && Y < strip.Bottom;
  // Only a change of state goes further, so moves within the strip cost no repaint.
  if (hot == hot_) return;
  hot_ = hot;
  // The strip was hot until this move, so a held left button means the user is dragging off it.
  // hot_ is already updated, so the tear-off starts once.
  if (!hot && Shift.Contains(ssLeft) && !tearing_ && !IsDesigning()) {
    DoTearOff();
    return;
  }
  if (!tearing_) Invalidate();
}

bool TppDropDownPanel::CursorOnStrip() const {
  // Asks for the real cursor position, because the timers call this without any mouse event.
  TPoint cursor;
  GetCursorPos(cursor);
  const TPoint p = ScreenToClient(cursor);
  const TRect strip = TearOffRect();
  return p.X >= strip.Left && p.X < strip.Right && p.Y >= strip.Top && p.Y < strip.Bottom;
}

void TppDropDownPanel::ShowTearOffHint() {
  if (TearOffHint.empty()) return;
  // The cursor may have left the strip during the delay.
  if (!CursorOnStrip()) {
    HideTearOffHint();
    return;
  }
  TppHintTimer* show = ppTearOffHintTimer(ppsShow);
  TppHintTimer* hide = ppTearOffHintTimer(ppsHide);
  // The show timer is stopped but keeps the panel, because CMMouseLeavePanel recognises the hint's
  // panel by it. The hide timer starts polling.
  show->SetPanel(this), hide->SetPanel(this);
  show->SetEnabled(false);
  hide->SetEnabled(true);
  TPoint cursor;
  GetCursorPos(cursor);
  // The hint starts at the cursor's column and just below the strip. If client row 12 is screen
  // row 300, the cursor is at column 200 and the text measures 80 x 13, the rectangle is 200, 305,
  // 286, 320.
  const TPoint at = ClientToScreen(TPoint{ScreenToClient(cursor).X, 12});
  THintWindow* window = ppTearOffHintWindow();
  const TRect size = window->CalcHintRect(Screen->Width(), TearOffHint, nullptr);
  window->ActivateHint(TRect{at.X, at.Y + 5, at.X + (size.Right - size.Left) + 6, at.Y + 5 + (size.Bottom - size.Top) + 2},
                       TearOffHint);
}

void TppDropDownPanel::HideTearOffHint() {
  // While the cursor rests on the strip the hide timer is left running, so each tick asks again.
  if (CursorOnStrip()) return;
  ForgetPanel(nullptr);
  if (HintWindowSlot()) HintWindowSlot()->SetVisible(false);
}

// ---- tearing off -----------------------------------------------------------------------------

void TppDropDownPanel::DoTearOff() {
  if (!toolWindow_) CreateToolWindow();
  OnTearOff.CallIfAssigned(this);
  // A visible window is hidden first, so that showing it is a real change and reaches
  // ToolWindowVisibleChanged. tearing_ is set only after that, or the hiding would be taken for
  // the tear-off.
  if (toolWindow_->Visible()) toolWindow_->SetVisible(false);
  tearing_ = true;
  toolWindow_->SetVisible(true);
}

void TppDropDownPanel::ToolWindowVisibleChanged(TObject* Sender) {
  (void)Sender;
  // FreeToolWindow clears the pointer before deleting, so a change during destruction ends here.
  if (!toolWindow_) return;
  if (toolWindow_->Visible()) OnToolWindowShow.CallIfAssigned(this, toolWindow_);
  else OnToolWindowHide.CallIfAssigned(this, toolWindow_);
  if (!tearing_) return;
  // Cleared before the message is sent, so a visibility change during its handling does not start
  // this part again.
  tearing_ = false;
  toolWindow_->SetBounds(-10000, -10000, toolWindow_->Width(), toolWindow_->Height());
  // The user's press went to the panel, so the tool window is sent one of its own. SendMessage
  // returns only when it has been handled; the panel is hidden after that.
  if (toolWindow_->HandleAllocated()) SendMessage(toolWindow_->Handle(), WM_LBUTTONDOWN, 0, 0);
  SetVisible(false);
}

void TppDropDownPanel::CreateToolWindow() {
  auto* window = new TppToolWindow97(Owner());
  toolWindow_ = window;
  // The window belongs to the panel's owner, which may free it first; Notification then clears the
  // pointer.
  window->FreeNotification(this);
  window->SetVisible(false);
  window->SetResizable(false);
  window->SetDockableTo(TppDockableTo{});
  window->SetBounds(-10000, -10000, window->Width(), window->Height());
  window->SetClientWidth(ClientWidth());
  // The strip is not carried over: a client area of 120 x 90 gives a window of 120 x 80.
  window->SetClientHeight(ClientHeight() - kStripHeight);
  // Attached after the window was hidden and sized, so the setup raises no show or hide events.
  window->OnVisibleChanged = TNotifyEvent(this, &TppDropDownPanel::ToolWindowVisibleChanged);
  if (TCustomForm* form = GetParentForm(this)) window->SetParent(form);
  for (int i = 0; i < ControlCount(); ++i) CloneInto(Controls(i), window);
  OnToolWindowCreated.CallIfAssigned(this);
}

// Streams the control into a new one of its class in the window, under a name unique there;
// the source keeps its own name even when streaming fails. The reader takes the classes from the
// source itself, so a control of a class nobody registered for the streams is copied too, and the
// class registry is left as it was.
void TppDropDownPanel::CloneInto(TControl* aSource, TppToolWindow97* aWindow) {
  const TClass cls = aSource->ClassType();
  // The class name without its leading T, as the designer names new components.
  const String className = cls->Name;
  String name;
  ppUniqueComponentName(aWindow, className.substr(1), aSource, name);
  TMemoryStream stream;
  const String oldName = aSource->Name();
  // A click handler that is no published method of a form cannot be streamed; the panel's
  // owner gives the copies their handlers (OnToolWindowCreated, CreateToolWindow overrides).
  const TNotifyEvent onClick = aSource->OnClick;
  aSource->OnClick = nullptr;
  // The new name is written to the stream, and the clone takes it from there. The source gets its
  // own name and handler back on both paths, also when writing throws.
  aSource->SetName(name);
  try {
    WriteComponent(stream, aSource);
  } catch (...) {
    aSource->SetName(oldName);
    aSource->OnClick = onClick;
    throw;
  }
  aSource->SetName(oldName);
  aSource->OnClick = onClick;
  // The window owns the clone, so the copies are freed with it.
  auto* clone = static_cast<TControl*>(cls->NewInstance(aWindow));
  clone->SetParent(aWindow);
  stream.SetPosition(0);
  std::map<String, TClass> classes;
  CollectClasses(aSource, classes);
  ReadComponent(stream, clone, [&classes](TReader& reader) {
    reader.OnFindComponentClass = [&classes](TReader&, const String& aName, TClass& aClass) {
      // A name not found leaves aClass untouched.
      if (auto found = classes.find(aName); found != classes.end()) aClass = found->second;
    };
  });
  // Closes the gap the strip left: a control at top 14 in the panel lands at 6.
  clone->SetTop(clone->Top() - 8);
}

void TppDropDownPanel::FreeToolWindow() {
  TppToolWindow97* window = toolWindow_;
  // Cleared before the delete, so handlers that run during destruction see no window.
  toolWindow_ = nullptr;
  delete window;
}

void TppDropDownPanel::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomPanel::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == toolWindow_) toolWindow_ = nullptr;
}

void RegisterDropDownPanelClasses() { RegisterClasses({TppDropDownPanel::StaticClass()}); }

void UnregisterDropDownPanelClasses() {
  UnRegisterClass(TppDropDownPanel::StaticClass());
  // The timers and the hint window sit in static slots and would otherwise live until static
  // destruction.
  FreeTearOffHint();
}
