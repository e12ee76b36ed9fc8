/*
 * Turns mouse, keyboard and group events into the state of a toolbar button, paints that state and
 * runs its click or its menu. A left press starts tracking, moves then update state_, and a
 * release inside toggles a grouped button and calls Click, which reports the click or pops up the
 * menu. The buttons share one hot button, a timer that notices the pointer leaving, a pattern
 * bitmap and an activation hook, all kept in Globals(). TDropdownList owns a utility window that
 * receives the messages of the open menus and passes them to the menu concerned.
 * RegisterToolbarButtonClasses creates that list; until then menus open without an owner window.
 */
#include "report/designer/docks/ToolbarButton97.h"

#include <algorithm>

#include "platform/components/ClassRegistry.h"
#include "platform/gui/AccelCaption.h"
#include "platform/gui/Application.h"
#include "platform/gui/Colors.h"
#include "platform/gui/DragDrop.h"
#include "platform/gui/EdgeDrawing.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Screen.h"
#include "platform/gui/Timer.h"
#include "report/designer/docks/Toolbar97.h"

namespace {

constexpr Integer kComboArrowWidth = 11;

// Shared by every button of the program.
struct TButtonGlobals {
  std::unique_ptr<TBitmap> Pattern;
  // The system colours Pattern was painted with; a mismatch makes PatternBitmap paint it anew.
  TColor PatternFace = clNone, PatternHighlight = clNone;
  // The hot button, not owned. A button clears this in its destructor, or the timer and the next
  // MouseMove would call a dead object.
  TppToolbarButton97* MouseIn = nullptr;
  std::unique_ptr<TTimer> Timer;
  // Counts the live buttons; when it reaches 0, Pattern and Timer are freed.
  int Buttons = 0;
  // Counts the live buttons created outside the designer; at 0 the activation hook does nothing.
  int Hooked = 0;
  bool HookInstalled = false;
};

TButtonGlobals& Globals() {
  static TButtonGlobals globals;
  return globals;
}

// The checkerboard of button face and highlight an exclusive button's face shows.
TBitmap* PatternBitmap() {
  TButtonGlobals& g = Globals();
  const TColor face = ColorToRGB(clBtnFace), highlight = ColorToRGB(clBtnHighlight);
  if (g.Pattern && (g.PatternFace != face || g.PatternHighlight != highlight)) g.Pattern.reset();
  if (!g.Pattern) {
    g.Pattern = std::make_unique<TBitmap>(8, 8, pf24bit);
    // Pixels whose x and y are both even or both odd get the highlight: (0,0) and (1,1) do, (1,0)
    // gets the face colour.
    for (Integer y = 0; y < 8; ++y)
      for (Integer x = 0; x < 8; ++x) g.Pattern->Canvas()->SetPixel(x, y, (x % 2) == (y % 2) ? highlight : face);
    g.PatternFace = face;
    g.PatternHighlight = highlight;
  }
  return g.Pattern.get();
}

struct TTimerTarget : TObject {
  void Tick(TObject*) {
    TppToolbarButton97* button = Globals().MouseIn;
    if (!button) return;
    TPoint p;
    GetCursorPos(p);
    // Catches a pointer that left without a leave message. While the button tracks a press,
    // MouseLeft returns early; MouseIn then stays set and the next tick tries again.
    if (FindDragTarget(p, true) != button) button->MouseLeft();
  }
};

TTimerTarget& TimerTarget() {
  static TTimerTarget target;
  return target;
}

TTimer* MouseInTimer() {
  TButtonGlobals& g = Globals();
  if (!g.Timer) {
    g.Timer = std::make_unique<TTimer>(nullptr);
    // Starts switched off; MouseMove turns it on when a button becomes hot, and MouseLeft turns it
    // off.
    g.Timer->SetEnabled(false);
    g.Timer->SetInterval(125);
    g.Timer->SetOnTimer(TNotifyEvent(&TimerTarget(), &TTimerTarget::Tick));
  }
  return g.Timer.get();
}

// The program losing the activation takes the border off the hot button. Installed once for the
// process; it idles while no button exists.
bool ButtonDeactivationHook(TMessage& Message) {
  // A WParam of 0 means the program is being deactivated. The hook returns false in every case, so
  // the message goes on to its usual handling.
  if (Message.Msg == WM_ACTIVATEAPP && Message.WParam == 0 && Globals().Hooked > 0) {
    if (TppToolbarButton97* button = Globals().MouseIn; button && !button->ShowBorderWhenInactive())
      button->MouseLeft();
  }
  return false;
}

// Returns a reference to the pointer, so that registration can fill the slot and unregistration
// can empty it.
TDropdownList*& DropdownListSlot() {
  static TDropdownList* list = nullptr;
  return list;
}

}  // namespace

// --- TppToolbarButton97 ---------------------------------------------------------------------

TppToolbarButton97::TppToolbarButton97(TComponent* AOwner) : TGraphicControl(AOwner) {
  TButtonGlobals& g = Globals();
  if (!IsDesigning()) {
    // If Application does not exist yet, the flag stays false and a later button installs the
    // hook.
    if (!g.HookInstalled && Application) {
      Application->HookMainWindow(ButtonDeactivationHook);
      g.HookInstalled = true;
    }
    ++g.Hooked;
    // Remembered per button, so that the destructor lowers Hooked exactly when the constructor
    // raised it.
    hooked_ = true;
  }
  SetBounds(Left(), Top(), 23, 22);
  glyph_ = std::make_unique<TppButtonGlyph>();
  glyph_->OnChange = TNotifyEvent(this, &TppToolbarButton97::GlyphChanged);
  SetParentFont(true);
  // Mouse capture keeps moves and the release coming while the pointer is outside, which
  // UpdateTracking and MouseUp rely on.
  controlStyle_ = {csCaptureMouse, csOpaque, csDoubleClicks};
  ++g.Buttons;
}

TppToolbarButton97::~TppToolbarButton97() {
  TButtonGlobals& g = Globals();
  if (g.MouseIn == this) {
    if (g.Timer) g.Timer->SetEnabled(false);
    g.MouseIn = nullptr;
  }
  glyph_.reset();
  // Both are made again on demand when a new button needs them.
  if (--g.Buttons == 0) {
    g.Pattern.reset();
    g.Timer.reset();
  }
  if (hooked_) --g.Hooked;
}

TppToolbarButton97* TppToolbarButton97::MouseInButton() { return Globals().MouseIn; }

void TppToolbarButton97::Publish(TPublisher<TppToolbarButton97>& p) {
  using B = TppToolbarButton97;
  p.Property("AllowAllUp", &B::AllowAllUp, &B::SetAllowAllUp).Default(false);
  p.Property("GroupIndex", &B::GroupIndex, &B::SetGroupIndex).Default(0);
  p.Property("DisplayMode", &B::DisplayMode, &B::SetDisplayMode).Default(ppdmBoth);
  p.Property("Down", &B::Down, &B::SetDown).Default(false);
  p.Property("DropdownArrow", &B::DropdownArrow, &B::SetDropdownArrow).Default(true);
  p.Property("DropdownCombo", &B::DropdownCombo, &B::SetDropdownCombo).Default(false);
  p.Property("DropdownMenu", &B::DropdownMenu, &B::SetDropdownMenu);
  p.Property("Caption", &B::Caption, &B::SetCaption);
  p.Property("Flat", &B::Flat, &B::SetFlat).Default(true);
  p.Property("Glyph", &B::Glyph, &B::SetGlyph);
  p.Property("GlyphMask", &B::GlyphMask, &B::SetGlyphMask);
  p.Property("Layout", &B::Layout, &B::SetLayout).Default(blGlyphLeft);
  p.Property("Margin", &B::Margin, &B::SetMargin).Default(-1);
  p.Property("ModalResult", &B::ModalResult, &B::SetModalResult).Default(0);
  p.Property("NoBorder", &B::NoBorder, &B::SetNoBorder).Default(false);
  p.Property("NumGlyphs", &B::NumGlyphs, &B::SetNumGlyphs).Default(1);
  p.Property("OldDisabledStyle", &B::OldDisabledStyle, &B::SetOldDisabledStyle).Default(false);
  p.Property("Opaque", &B::Opaque, &B::SetOpaque).Default(true);
  p.Property("ShowBorderWhenInactive", &B::ShowBorderWhenInactive, &B::SetShowBorderWhenInactive).Default(false);
  p.Property("Spacing", &B::Spacing, &B::SetSpacing).Default(4);
  p.Property("WordWrap", &B::WordWrap, &B::SetWordWrap).Default(false);
  p.Property("OnMouseExit", &B::OnMouseExit);
}

// --- Properties -----------------------------------------------------------------------------

void TppToolbarButton97::SetAllowAllUp(bool value) {
  allowAllUp_ = value;
  // The other members copy the value in CMButtonPressed, so the group shares one setting.
  GroupChanged();
}

void TppToolbarButton97::SetGroupIndex(Integer value) {
  groupIndex_ = value;
  // Joining a group while down pushes up the member that is down there, and hands this button's
  // AllowAllUp to the group.
  GroupChanged();
}

void TppToolbarButton97::SetDisplayMode(TppButtonDisplayMode value) {
  displayMode_ = value;
  Invalidate();
}

void TppToolbarButton97::SetDown(bool value) {
  // Outside a group a button cannot stay down.
  if (groupIndex_ == 0) value = false;
  if (value == down_) return;
  // A down member of a group that does not allow all up stays down until another goes down.
  if (down_ && !allowAllUp_) return;
  down_ = value;
  state_ = value ? ppbsExclusive : ppbsUp;
  Invalidate();
  // down_ is already set here, because the receivers ask the sender whether it is down. Going up
  // concerns no other member, so it sends nothing.
  if (value) GroupChanged();
}

void TppToolbarButton97::SetDropdownArrow(bool value) {
  dropdownArrow_ = value;
  Invalidate();
}

void TppToolbarButton97::SetDropdownCombo(bool value) {
  if (dropdownCombo_ == value) return;
  dropdownCombo_ = value;
  // A width read from a stream already includes the arrow part. Otherwise a 23 pixel button
  // becomes 34 wide, and 23 again when the setting goes off.
  if (!IsLoading()) {
    const Integer width = value ? Width() + kComboArrowWidth : std::max<Integer>(1, Width() - kComboArrowWidth);
    SetBounds(Left(), Top(), width, Height());
  }
  Invalidate();
}

void TppToolbarButton97::SetDropdownMenu(TPopupMenu* value) {
  if (dropdownMenu_ == value) return;
  if (dropdownMenu_) dropdownMenu_->RemoveFreeNotification(this);
  dropdownMenu_ = value;
  usesDropdown_ = value != nullptr;
  if (value) {
    value->FreeNotification(this);
    // The menu stays in the list until it is destroyed, even when no button uses it any more;
    // adding it twice has no effect.
    if (TDropdownList* list = ppDropdownList()) list->AddMenu(value);
  }
  if (dropdownArrow_) Invalidate();
}

void TppToolbarButton97::SetFlat(bool value) {
  flat_ = value;
  Invalidate();
}

void TppToolbarButton97::SetLayout(TButtonLayout value) {
  layout_ = value;
  Invalidate();
}

void TppToolbarButton97::SetMargin(Integer value) {
  // Smaller values are ignored, not clamped; the old margin stays.
  if (value < -1) return;
  margin_ = value;
  Invalidate();
}

void TppToolbarButton97::SetNoBorder(bool value) {
  noBorder_ = value;
  Invalidate();
}

void TppToolbarButton97::SetNumGlyphs(Integer value) {
  // Brings the value into 1 to 5 before the cast: 0 becomes 1 and 9 becomes 5.
  glyph_->SetNumGlyphs(static_cast<TppNumGlyphs97>(std::clamp<Integer>(value, 1, 5)));
  Invalidate();
}

void TppToolbarButton97::SetOldDisabledStyle(bool value) {
  oldDisabledStyle_ = value;
  // The glyph holds its own copy of the setting and is told to refresh before the button repaints.
  glyph_->OldDisabledStyle = value;
  glyph_->Invalidate();
  Invalidate();
}

void TppToolbarButton97::SetOpaque(bool value) {
  opaque_ = value;
  Invalidate();
}

void TppToolbarButton97::SetSpacing(Integer value) {
  spacing_ = value;
  Invalidate();
}

void TppToolbarButton97::SetWordWrap(bool value) {
  wordWrap_ = value;
  Invalidate();
}

void TppToolbarButton97::Loaded() {
  TGraphicControl::Loaded();
  glyph_->BuildStateImage(Enabled() ? ppbsUp : ppbsDisabled);
}

void TppToolbarButton97::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == dropdownMenu_) {
    dropdownMenu_ = nullptr;
    // Goes together with the pointer; otherwise MouseDown would still treat a press as one on the
    // menu arrow and click at once.
    usesDropdown_ = false;
    Invalidate();
  }
}

void TppToolbarButton97::GlyphChanged(TObject*) { Invalidate(); }

void TppToolbarButton97::Redraw(bool EraseBehind) {
  // The window layer repaints a graphic control over its parent's picture either way; the
  // parent behind a transparent flat button is drawn again as part of that.
  (void)EraseBehind;
  Invalidate();
}

// --- Groups -------------------------------------------------------------------------------

void TppToolbarButton97::GroupChanged() {
  // The loop below also reaches this button itself; CMButtonPressed ignores a message whose sender
  // is the receiver.
  if (groupIndex_ == 0 || !Parent()) return;
  // Only this class's buttons read the message's sender as one of theirs.
  for (Integer i = 0; i < Parent()->ControlCount(); ++i)
    if (auto* other = dynamic_cast<TppToolbarButton97*>(Parent()->Controls(i)))
      other->Perform(CM_BUTTONPRESSED, static_cast<WPARAM>(groupIndex_), reinterpret_cast<LPARAM>(this));
}

void TppToolbarButton97::CMButtonPressed(TMessage& Message) {
  auto* sender = reinterpret_cast<TppToolbarButton97*>(Message.LParam);
  if (static_cast<Integer>(Message.WParam) != groupIndex_ || sender == this) return;
  // With A down and B just pressed, B sends the message and A goes up here. The fields are set
  // directly because SetDown would refuse to raise A in a group that does not allow all up.
  if (sender->Down() && down_) {
    down_ = false;
    state_ = ppbsUp;
    Invalidate();
  }
  allowAllUp_ = sender->AllowAllUp();
}

// --- Hot tracking -------------------------------------------------------------------------

void TppToolbarButton97::MouseEntered() {
  // The mouseIn_ test makes OnMouseEnter fire once per visit.
  if (!Enabled() || mouseIn_) return;
  mouseIn_ = true;
  // A pressed or exclusive button keeps its state; hovering then shows through mouseIn_ alone.
  if (state_ == ppbsUp) state_ = ppbsMouseIn;
  Redraw(down_);
  if (OnMouseEnter) OnMouseEnter(this);
}

void TppToolbarButton97::MouseLeft() {
  // During a tracked press the button stays hot although the pointer may be outside; the release
  // or a cancel settles it.
  if (!Enabled() || !mouseIn_ || tracking_) return;
  // Click calls this with inClick_ set, which keeps the face down while the handler or the menu
  // runs.
  if (state_ == ppbsMouseIn || (state_ == ppbsDown && !inClick_)) state_ = ppbsUp;
  mouseIn_ = false;
  Invalidate();
  TButtonGlobals& g = Globals();
  if (g.MouseIn == this) {
    if (g.Timer) g.Timer->SetEnabled(false);
    g.MouseIn = nullptr;
  }
  if (OnMouseExit) OnMouseExit(this);
}

void TppToolbarButton97::CMMouseLeaveButton(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  MouseLeft();
}

void TppToolbarButton97::UpdateMouseIn() {
  // Matches the hot state to where the pointer is now, since it may have moved unnoticed during a
  // click handler or a menu.
  TPoint p;
  GetCursorPos(p);
  if (FindDragTarget(p, true) == this) {
    const TPoint c = ScreenToClient(p);
    TGraphicControl::MouseMove({}, c.X, c.Y);
    MouseMove({}, c.X, c.Y);
  } else {
    MouseLeft();
  }
}

// --- Mouse ----------------------------------------------------------------------------------

bool TppToolbarButton97::PointInside(Integer X, Integer Y) const {
  // The arrow part of a combo button with a menu counts as outside: with a width of 34, x = 22 is
  // inside and x = 23 is not.
  const Integer right = ClientWidth() - (ComboWithMenu() ? kComboArrowWidth : 0);
  return X >= 0 && X < right && Y >= 0 && Y < ClientHeight();
}

void TppToolbarButton97::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (!Enabled()) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    return;
  }
  if (Button != mbLeft) {
    MouseEntered();
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    return;
  }
  // A press can arrive without a move before it; it then counts as entering.
  if (!mouseIn_) {
    mouseIn_ = true;
    if (OnMouseEnter) OnMouseEnter(this);
  }
  // Without the combo style the whole button acts as the arrow, so a press anywhere opens the
  // menu. On a combo button 34 wide the arrow starts at x = 23.
  arrowPressed_ = usesDropdown_ && (!dropdownCombo_ || X >= Width() - kComboArrowWidth);
  if (!down_) {
    state_ = ppbsDown;
    Invalidate();
  } else if (allowAllUp_) {
    Invalidate();
  }
  // A press that opens the menu is finished within this call, so there is no release to wait for.
  if (!arrowPressed_) tracking_ = true;
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (arrowPressed_) {
    // The menu opens on the press.
    try {
      // arrowPressed_ is still set here, which makes Click choose the menu for a combo button.
      Click();
    } catch (...) {
      // An exception from the menu must not leave the arrow pressed, or a later accelerator key
      // would open the menu instead of clicking.
      arrowPressed_ = false;
      throw;
    }
  }
  arrowPressed_ = false;
}

void TppToolbarButton97::UpdateTracking(Integer X, Integer Y) {
  // A button that is down looks the same wherever the pointer is; one that is up sinks and rises
  // as the pointer crosses its edge.
  const TppButtonState97 now = down_ ? ppbsExclusive : PointInside(X, Y) ? ppbsDown : ppbsUp;
  if (now != state_) {
    state_ = now;
    Invalidate();
  }
}

void TppToolbarButton97::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (tracking_) {
    UpdateTracking(X, Y);
    return;
  }
  TButtonGlobals& g = Globals();
  // Under mouse capture the coordinates can lie outside the button, and such moves must not make
  // it hot.
  if (g.MouseIn == this || X < 0 || X >= Width() || Y < 0 || Y >= Height()) return;
  // The old hot button leaves first; its MouseLeft clears the shared pointer, which is set to this
  // button afterwards.
  if (g.MouseIn) g.MouseIn->MouseLeft();
  if (showBorderWhenInactive_ || (Application && Application->Active())) {
    g.MouseIn = this;
    TTimer* timer = MouseInTimer();
    // Switching off and on starts a fresh 125 ms interval for the new hot button.
    timer->SetEnabled(false);
    timer->SetEnabled(true);
    MouseEntered();
  }
}

void TppToolbarButton97::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (Button == mbRight && Enabled()) {
    // Cleared before MouseLeft, which does nothing while a press is tracked.
    tracking_ = false;
    MouseLeft();
  }
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  // tracking_ is set by a left press on this button that did not open a menu, so other releases
  // end here.
  if (Button != mbLeft || !tracking_) return;
  tracking_ = false;
  const bool inside = PointInside(X, Y);
  if (groupIndex_ != 0) {
    // Toggled before Click, so that the handler sees the new Down. In a group that does not allow
    // all up, SetDown refuses to raise the member that is down, and Click still runs.
    if (inside) SetDown(!down_);
    else if (down_) state_ = ppbsExclusive;
  }
  if (inside) {
    Click();
  } else {
    if (!down_) state_ = ppbsUp;
    Invalidate();
    UpdateMouseIn();
  }
}

void TppToolbarButton97::WMCancelModeButton(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  if (!tracking_) return;
  // A cancelled press gives no click. The flag goes first because MouseLeft returns early while it
  // is set.
  tracking_ = false;
  state_ = down_ ? ppbsExclusive : ppbsUp;
  Invalidate();
  MouseLeft();
}

void TppToolbarButton97::WMLButtonDblClkButton(TMessage& Message) {
  // A double click is a press; only a button that stays down reports it as one.
  const TMessage press{WM_LBUTTONDOWN, Message.WParam, Message.LParam, 0};
  TMessage m = press;
  TGraphicControl::WndProc(m);
  if (down_ && OnDblClick) OnDblClick(this);
}

void TppToolbarButton97::CMDialogChar(TMessage& Message) {
  // arrowPressed_ is not set on this path, so the key clicks the face of a combo button, while a
  // plain button with a menu opens it.
  if (Enabled() && Visible() && IsAccel(static_cast<Word>(Message.WParam), Caption())) {
    Click();
    Message.Result = 1;
    return;
  }
  KOVAR_INHERITED_MESSAGE(Message);
}

void TppToolbarButton97::CMSysColorChange(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  // The pattern is made again when its colours no longer match (PatternBitmap).
  glyph_->Invalidate();
  glyph_->BuildStateImage(state_);
  Invalidate();
}

void TppToolbarButton97::CMEnabledChangedButton(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  glyph_->BuildStateImage(Enabled() ? ppbsUp : ppbsDisabled);
  // A button enabled under a resting pointer can become hot at once. Disabling clears the two
  // flags directly, because MouseLeft does nothing on a disabled button.
  if (Enabled()) UpdateMouseIn();
  else mouseIn_ = false, tracking_ = false;
  Invalidate();
}

void TppToolbarButton97::CMRepaint(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  Invalidate();
}

// --- Click and the drop-down menu -------------------------------------------------------------

void TppToolbarButton97::Click() {
  inClick_ = true;
  // Resets inClick_ even when a handler throws; otherwise MouseLeft would keep the face down from
  // then on.
  struct TInClick {
    TppToolbarButton97* b;
    ~TInClick() { b->inClick_ = false; }
  } clicking{this};
  // A click from the keyboard has had no press before it, so the pressed look is set here.
  if (state_ == ppbsUp || state_ == ppbsMouseIn) {
    state_ = ppbsDown;
    Invalidate();
  }
  MouseLeft();
  if (!dropdownMenu_ || (dropdownCombo_ && !arrowPressed_)) {
    // Set before the click handler runs, so that the handler can still put another result in the
    // form.
    if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(modalResult_);
    TGraphicControl::Click();
  } else {
    PopupDropdownMenu();
  }
  inClick_ = false;
  if (state_ == ppbsDown) state_ = ppbsUp;
  // A handler may have begun to destroy the button; it then neither repaints nor becomes hot
  // again.
  if (!IsDestroying()) {
    Invalidate();
    UpdateMouseIn();
  }
}

void TppToolbarButton97::PopupDropdownMenu() {
  // The button can lose or change its menu while it is open, so the alignment is restored later
  // only if dropdownMenu_ still names this one.
  TPopupMenu* menu = dropdownMenu_;
  // The capture from the press has to end before the menu runs its own mouse handling.
  SetMouseCapture(false);
  const TPopupAlignment saved = menu->Alignment();
  menu->SetAlignment(paLeft);
  // For a 23 by 22 button the menu starts at (0, 22). In a left dock it starts at (23, 0); in a
  // right dock it starts at (0, 0) and is aligned right, so it grows away from the button.
  TPoint at = Point(0, Height());
  if (auto* window = dynamic_cast<TppCustomToolWindow97*>(Parent());
      window && window->Docked() && ppDockOrientation(window->DockedTo()) == 2) {
    if (window->DockedTo()->Position() == ppdpLeft) {
      at = Point(Width(), 0);
    } else {
      at = Point(0, 0);
      menu->SetAlignment(paRight);
    }
  }
  at = ClientToScreen(at);
  menu->SetPopupComponent(this);
  try {
    // Runs before the alignment is read and the menu shown, so the handler can still change both.
    if (menu->OnPopup) menu->OnPopup(menu);
    // Indexed by TPopupAlignment, so the order must follow that enumeration.
    static constexpr Cardinal kAlign[] = {TPM_LEFTALIGN, TPM_RIGHTALIGN, TPM_CENTERALIGN};
    TDropdownList* list = ppDropdownList();
    // Must come before list->Window() is read: the first menu in the list is what creates the
    // window.
    if (list) list->AddMenu(menu);
    TrackPopupMenu(menu->Handle(), kAlign[static_cast<int>(menu->Alignment())], at.X, at.Y, 0,
                   list ? list->Window() : nullptr, nullptr);
  } catch (...) {
    if (dropdownMenu_ == menu) menu->SetAlignment(saved);
    throw;
  }
  if (dropdownMenu_ == menu) menu->SetAlignment(saved);
  DropQueuedPressesOnThis();
}

void TppToolbarButton97::DropQueuedPressesOnThis() {
  // The press that closed the menu: on this button it only closes it; elsewhere it goes on.
  std::vector<TMsg> keep;
  TMsg msg;
  // The range also holds button releases; those are taken out too, kept and posted again.
  while (PeekMessage(msg, nullptr, WM_LBUTTONDOWN, WM_MBUTTONDBLCLK, PM_REMOVE)) {
    const bool press = msg.message == WM_LBUTTONDOWN || msg.message == WM_LBUTTONDBLCLK ||
                       msg.message == WM_RBUTTONDOWN || msg.message == WM_RBUTTONDBLCLK ||
                       msg.message == WM_MBUTTONDOWN || msg.message == WM_MBUTTONDBLCLK;
    // A graphic control has no window of its own, so a press on it carries the parent's handle and
    // the parent's coordinates, which fit BoundsRect.
    if (press && Parent() && Parent()->HandleAllocated() && msg.hwnd == Parent()->Handle()) {
      const TMessage m{msg.message, msg.wParam, msg.lParam, 0};
      const TPoint p = Point(m.XPos(), m.YPos());
      if (BoundsRect().Contains(p)) continue;
    }
    keep.push_back(msg);
  }
  // Posted after the loop has ended; posting inside it would feed PeekMessage the same messages
  // without end.
  for (const TMsg& m : keep) PostMessage(m.hwnd, m.message, m.wParam, m.lParam);
}

// --- Painting -------------------------------------------------------------------------------

void TppToolbarButton97::Paint() {
  // An opaque or raised button is composed in a bitmap and copied in one step, which avoids
  // flicker. A transparent flat one draws straight over the parent's picture.
  if (opaque_ || !flat_) {
    TBitmap picture(Width(), Height(), pf24bit);
    picture.Canvas()->Brush()->SetColor(Color());
    picture.Canvas()->FillRect(Rect(0, 0, Width(), Height()));
    PaintOnto(picture.Canvas());
    Canvas()->Draw(0, 0, &picture);
  } else {
    PaintOnto(Canvas());
  }
}

void TppToolbarButton97::PaintOnto(TCanvas* C) {
  // Enabled may have changed without state_ following, so the two are matched before anything is
  // drawn.
  if (Enabled() && state_ == ppbsDisabled) state_ = down_ && groupIndex_ != 0 ? ppbsExclusive : ppbsUp;
  else if (!Enabled()) state_ = ppbsDisabled, tracking_ = false;
  C->Font()->Assign(Font());
  const bool pushed = state_ == ppbsDown || state_ == ppbsExclusive;
  const bool combo = ComboWithMenu();
  // A flat button has its border while pressed, down or hot; in the designer the border always
  // shows, so that the button can be found.
  const bool border =
      (!noBorder_ && (!flat_ || pushed || (mouseIn_ && state_ != ppbsDisabled))) || IsDesigning();
  TRect face = Rect(0, 0, Width(), Height());
  if (combo) face.Right -= kComboArrowWidth;
  if (border) {
    // The flat edges are one pixel thick and the others two, which matches the insets used for
    // inner below.
    const UINT raised = flat_ ? BDR_RAISEDINNER : EDGE_RAISED, sunken = flat_ ? BDR_SUNKENOUTER : EDGE_SUNKEN;
    const UINT flags = flat_ ? BF_RECT : BF_RECT | BF_SOFT | BF_MIDDLE;
    if (combo) {
      TRect arrow = Rect(Width() - kComboArrowWidth, 0, Width() - 2 + 2, Height());
      arrow.Right = Width();
      DrawEdge(C, &arrow, pushed && arrowPressed_ ? sunken : raised, flags);
    }
    TRect main = face;
    // Face and arrow sink separately: a pressed arrow leaves the face raised.
    DrawEdge(C, &main, pushed && !(combo && arrowPressed_) ? sunken : raised, flags);
  }
  TRect inner = face;
  // A flat 23 by 22 button without the combo part leaves (1, 1) to (22, 21) for its content.
  if (!noBorder_) InflateRect(inner, flat_ ? -1 : -2, flat_ ? -1 : -2);
  // Glyph and text move one pixel right and down with a pressed face, but stay put when the arrow
  // alone is pressed.
  const bool shifted = pushed && !(combo && arrowPressed_);
  const TPoint offset = shifted ? Point(1, 1) : Point(0, 0);
  // On a flat button the pattern gives way while the pointer is over it.
  if (state_ == ppbsExclusive && (!flat_ || !mouseIn_)) {
    C->Brush()->SetBitmap(PatternBitmap());
    C->FillRect(inner);
    // The bitmap is shared by the buttons and owned by Globals, so the brush must not keep it.
    C->Brush()->SetBitmap(nullptr);
  }
  C->Brush()->SetStyle(bsClear);
  TRect textRect;
  glyph_->DrawButtonFace(C, inner, textRect, state_, dropdownArrow_ && !dropdownCombo_ && usesDropdown_, spacing_,
                         margin_, layout_, wordWrap_, Caption(), displayMode_ != ppdmGlyphOnly,
                         displayMode_ != ppdmTextOnly, offset);
  if (combo) glyph_->DrawDropArrow(C, Width() - 13, state_, Height() / 2 - 1);
}

// --- TDropdownList --------------------------------------------------------------------------

TDropdownList::TDropdownList(TComponent* AOwner) : TComponent(AOwner) {}

TDropdownList::~TDropdownList() {
  // The menus may outlive the list and must not notify a component that is gone.
  for (TPopupMenu* menu : menus_) menu->RemoveFreeNotification(this);
  if (window_) DeallocateHWnd(window_);
}

void TDropdownList::AddMenu(TPopupMenu* Menu) {
  if (!Menu || std::find(menus_.begin(), menus_.end(), Menu) != menus_.end()) return;
  // The window exists exactly as long as the list holds a menu, so Window() has to be read after
  // AddMenu.
  if (menus_.empty()) window_ = AllocateHWnd([this](TMessage& Message) { WndProc(Message); });
  Menu->FreeNotification(this);
  menus_.push_back(Menu);
}

void TDropdownList::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  const auto it = std::find(menus_.begin(), menus_.end(), AComponent);
  if (it == menus_.end()) return;
  menus_.erase(it);
  // A later AddMenu allocates a new window, so its handle must not be kept elsewhere.
  if (menus_.empty() && window_) {
    DeallocateHWnd(window_);
    window_ = nullptr;
  }
}

void TDropdownList::WndProc(TMessage& Message) {
  // An exception must not travel through the system's window procedure call, so it is reported
  // here.
  try {
    HandleMessage(Message);
  } catch (...) {
    if (Application) Application->HandleException(std::current_exception());
  }
}

void TDropdownList::HandleMessage(TMessage& Message) {
  switch (Message.Msg) {
    case WM_HELP: {
      const auto* info = reinterpret_cast<const HELPINFO*>(Message.LParam);
      if (!info) return;
      // Stays 0 when no menu or item matches, and help is then asked for with context 0.
      Integer context = 0;
      for (TPopupMenu* menu : menus_) {
        if (menu->Handle() != static_cast<HMENU>(info->hItemHandle)) continue;
        // Looks for a command with this id first; an item that opens a submenu is found by its
        // handle instead.
        TMenuItem* item = menu->FindItem(info->iCtrlId, fkCommand);
        if (!item) item = menu->FindItem(reinterpret_cast<std::intptr_t>(info->hItemHandle), fkHandle);
        if (item) context = item->HelpContext();
        break;
      }
      if (TCustomForm* form = Screen ? Screen->ActiveForm() : nullptr) {
        // A form with a help button in its title gets the small popup help, others the full topic.
        if (form->BorderIcons().Contains(biHelp)) Application->HelpCommand(ppHelpContextPopup, context);
        else Application->HelpContext(context);
      }
      return;
    }
    case WM_COMMAND:
      // The low word is the command id. The first menu that accepts it ends the search, so an id
      // shared by two menus goes to the one added earlier.
      for (TPopupMenu* menu : menus_)
        if (menu->DispatchCommand(static_cast<Word>(Message.WParam & 0xFFFF))) return;
      return;
    case WM_INITMENUPOPUP:
      for (TPopupMenu* menu : menus_)
        if (menu->DispatchPopup(reinterpret_cast<HMENU>(Message.WParam))) return;
      return;
    case WM_MENUSELECT: {
      const Word id = static_cast<Word>(Message.WParam & 0xFFFF);
      const Word flags = static_cast<Word>((Message.WParam >> 16) & 0xFFFF);
      TMenuItem* item = nullptr;
      // Flags of 0xFFFF with an LParam of 0 mean the menu has closed; item stays null and the hint
      // is emptied below.
      if (flags != 0xFFFF || Message.LParam != 0) {
        for (TPopupMenu* menu : menus_) {
          if (flags & MF_POPUP) {
            // For an item that opens a submenu the low word is its position, not a command id, so
            // the submenu's handle is fetched and looked up.
            const HMENU sub = GetSubMenu(reinterpret_cast<HMENU>(Message.LParam), id);
            item = menu->FindItem(reinterpret_cast<std::intptr_t>(sub), fkHandle);
          } else {
            item = menu->FindItem(id, fkCommand);
          }
          if (item) break;
        }
      }
      if (Application) Application->SetHint(item ? item->Hint() : String());
      return;
    }
    default:
      // The utility windows have no default handling of their own.
      Message.Result = 0;
  }
}

TDropdownList* ppDropdownList() { return DropdownListSlot(); }

void RegisterToolbarButtonClasses() {
  RegisterClasses({TppToolbarButton97::StaticClass()});
  // A second registration keeps the existing list. It has no owner, so
  // UnregisterToolbarButtonClasses has to delete it.
  if (!DropdownListSlot()) DropdownListSlot() = new TDropdownList(nullptr);
}

void UnregisterToolbarButtonClasses() {
  delete DropdownListSlot();
  // From here on ppDropdownList returns null, which SetDropdownMenu and PopupDropdownMenu check
  // for.
  DropdownListSlot() = nullptr;
  UnRegisterClass(TppToolbarButton97::StaticClass());
}
