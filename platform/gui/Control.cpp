/*
 * Carries the state, message routing and mouse handling that visual controls share. Perform sends
 * a message through WindowProc, WndProc and Dispatch to the message map, and what no handler
 * claims ends in DefaultHandler. Many setters drop an unchanged value, store a new one and then
 * send a CM_ notice, so descendants can react through their maps. Font, colour, hint display and
 * reading order can follow the parent: a flag for each records this, and settingFromParent_ marks
 * font and colour changes that come from there. Press and release work together through the mouse
 * capture and csClicked to decide what is a click.
 */
#include "platform/gui/Control.h"

#include <QtWidgets/QWidget>

#include "platform/gui/ActnList.h"
#include "platform/gui/AlignRequest.h"
#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
#include "platform/gui/GuiTypeInfo.h"
#include "platform/gui/HintShowing.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Menus.h"
#include "platform/gui/WinControl.h"

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner), font_(std::make_unique<TFont>()), constraints_(std::make_unique<TSizeConstraints>()) {
  // The lambda calls the virtual WndProc, so overrides are reached. Code that replaces WindowProc
  // sees the messages first and has to call the previous procedure to keep the normal handling.
  WindowProc = [this](TMessage& m) { WndProc(m); };
  // A change made directly on the object that Font() returns also arrives here, so it ends
  // ParentFont just as SetFont does.
  font_->OnChange = [this](TObject*) { FontChanged(); };
  constraints_->OnChange = [this] { ConstraintsChanged(); };
}

TControl::~TControl() {
  // The action holds a callback that captures this control, so the link is cut first, while the
  // members that callback uses still exist.
  SetAction(nullptr);
  detail::ControlDestroyedForDrag(this);
  detail::HintControlGone(this);
  // Without this, the global capture would go on pointing at a destroyed control.
  if (GetCaptureControl() == this) SetCaptureControl(nullptr);
  if (parent_) parent_->RemoveControl(this);
}

void TControl::Publish(TPublisher<TControl>& p) {
  p.Property("Left", &TControl::Left, &TControl::SetLeft).NoDefault();
  p.Property("Top", &TControl::Top, &TControl::SetTop).NoDefault();
  p.Property("Width", &TControl::Width, &TControl::SetWidth).NoDefault();
  p.Property("Height", &TControl::Height, &TControl::SetHeight).NoDefault();
  p.Property("Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
  p.Property("Anchors", &TControl::Anchors, &TControl::SetAnchors).Default(TAnchors{akLeft, akTop});
  // Stored only while ParentColor is off; an inherited colour is taken from the parent again after
  // loading. Font and BiDiMode follow the same rule with their own flags.
  p.Property("Color", &TControl::Color, &TControl::SetColor).Type(TypeInfoColor()).Stored(&TControl::IsColorStored);
  p.Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(true);
  p.Property("Font", &TControl::Font, &TControl::SetFont).Stored(&TControl::IsFontStored);
  p.Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
  p.Property("Cursor", &TControl::Cursor, &TControl::SetCursor).Type(TypeInfoCursor()).Default(crDefault);
  p.Property("Hint", &TControl::Hint, &TControl::SetHint);
  p.Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Default(false);
  p.Property("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true);
  p.Property("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
  p.Property("Action", &TControl::Action, &TControl::SetAction);
  p.Property("BiDiMode", &TControl::BiDiMode, &TControl::SetBiDiMode).Stored(&TControl::IsBiDiModeStored);
  p.Property("ParentBiDiMode", &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode).Default(true);
  // Reads the field, not the virtual Enabled(), so a descendant whose Enabled() computes its
  // answer still publishes the value that was set.
  p.Property("Enabled", &TControl::enabled_, [](TControl& c, bool v) { c.SetEnabled(v); }).Default(true);
  p.Property("Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
  p.Property("OnClick", &TControl::OnClick);
  p.Property("OnDblClick", &TControl::OnDblClick);
  p.Property("OnMouseDown", &TControl::OnMouseDown);
  p.Property("OnMouseMove", &TControl::OnMouseMove);
  p.Property("OnMouseUp", &TControl::OnMouseUp);
  p.Property("OnMouseEnter", &TControl::OnMouseEnter);
  p.Property("OnMouseLeave", &TControl::OnMouseLeave);
  p.Property("OnResize", &TControl::OnResize);
  p.Property("DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(dmManual);
  p.Property("DragCursor", &TControl::DragCursor, &TControl::SetDragCursor).Type(TypeInfoCursor()).Default(crDrag);
  p.Property("OnDragOver", &TControl::OnDragOver);
  p.Property("OnDragDrop", &TControl::OnDragDrop);
  p.Property("OnStartDrag", &TControl::OnStartDrag);
  p.Property("OnEndDrag", &TControl::OnEndDrag);
}

// --- Place ---------------------------------------------------------------------------------

void TControl::SetParent(TWinControl* AParent) {
  if (parent_ == AParent) return;
  if (AParent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  // The new parent may refuse the control (it raises); asked first, so a refusal changes nothing.
  if (AParent) AParent->Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(this), 1);
  // The old parent lets go before the new one takes the control, so that it isn't listed under two
  // parents at once.
  if (parent_) parent_->RemoveControl(this);
  if (AParent) {
    AParent->InsertControl(this);
    if (parentFont_) {
      // Assign fires the font's OnChange, which leads to FontChanged. The flag keeps that call
      // from switching ParentFont off.
      settingFromParent_ = true;
      font_->Assign(AParent->Font());
      settingFromParent_ = false;
    }
    // Colour and reading order are written straight to their fields: the setters would clear the
    // very flags tested here. No change notice is sent for these two.
    if (parentColor_) color_ = AParent->Color();
    if (parentBiDiMode_) biDiMode_ = AParent->BiDiMode();
  }
}

void TControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  // Constraints come first and negative sizes are then raised to 0, so the comparison below sees
  // the final values. If a width of 500 is constrained to the current 300 and nothing else
  // differs, the call ends without a repaint or events.
  constraints_->Constrain(AWidth, AHeight);
  if (AWidth < 0) AWidth = 0;
  if (AHeight < 0) AHeight = 0;
  if (ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_) return;
  // Invalidate runs once with the old bounds and again with the new ones, so an override that
  // marks just the control's own area covers both places.
  Invalidate();
  const bool resized = AWidth != width_ || AHeight != height_;
  left_ = ALeft;
  top_ = ATop;
  width_ = AWidth;
  height_ = AHeight;
  BoundsChanged();
  Invalidate();
  // Only an aligned control makes the parent lay out again here. If the layout hands back the
  // bounds just stored, the nested SetBounds returns early and the recursion ends.
  if (parent_ && align_ != alNone) detail::RealignFor(parent_, this);
  // A pure move doesn't count as a resize, and OnResize stays silent while the control is loading.
  if (resized && !IsLoading()) Resize();
}

void TControl::BoundsChanged() {}

// Passing the current bounds through SetBounds applies the new limits; when the size already fits,
// nothing happens.
void TControl::ConstraintsChanged() { SetBounds(left_, top_, width_, height_); }

void TControl::Resize() { OnResize.CallIfAssigned(this); }

// Keeps the difference between outer and client width. With Width 100 and ClientWidth 96, asking
// for 200 sets the width to 100 - 96 + 200 = 204.
void TControl::SetClientWidth(Integer v) { SetWidth(width_ - ClientWidth() + v); }
void TControl::SetClientHeight(Integer v) { SetHeight(height_ - ClientHeight() + v); }

TPoint TControl::ClientOrigin() const {
  // Ends the walk up the parents: a control without one takes its own position as its origin. A
  // child at Left 10 whose parent's origin is at X 200 starts at 210.
  if (!parent_) return {left_, top_};
  TPoint p = parent_->ClientOrigin();
  return {p.X + left_, p.Y + top_};
}

TPoint TControl::ClientToScreen(TPoint p) const {
  TPoint o = ClientOrigin();
  return {p.X + o.X, p.Y + o.Y};
}

TPoint TControl::ScreenToClient(TPoint p) const {
  TPoint o = ClientOrigin();
  return {p.X - o.X, p.Y - o.Y};
}

void TControl::SetAlign(TAlign value) {
  if (align_ == value) return;
  align_ = value;
  // Realigns even when the new value is alNone, unlike SetBounds and SetVisible, because the space
  // the control gives up may go to its siblings.
  if (parent_) detail::RealignFor(parent_, this);
}

// --- State ---------------------------------------------------------------------------------

void TControl::SetVisible(bool value) {
  if (visible_ == value) return;
  // Called before anything is changed, so an override that throws leaves the visibility as it was.
  VisibleChanging();
  // Has to come before the assignment: Invalidate ignores a hidden control, so when hiding, a
  // later call would not repaint the area being vacated.
  Invalidate();
  visible_ = value;
  Perform(CM_VISIBLECHANGED, value ? 1 : 0);
  if (parent_ && align_ != alNone) detail::RealignFor(parent_, this);
}

// Without a parent the answer is false even if visible_ is set, so a top-level window has to
// override this for its children to count as showing.
bool TControl::Showing() const { return visible_ && parent_ && parent_->Showing(); }

void TControl::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  Perform(CM_ENABLEDCHANGED);
}

void TControl::SetText(const String& value) {
  if (text_ == value) return;
  text_ = value;
  Perform(CM_TEXTCHANGED);
}

void TControl::SetColor(TColor value) {
  // Setting the colour the control already has still counts as an explicit choice: it ends
  // ParentColor, though no notice is sent.
  if (color_ == value) {
    parentColor_ = false;
    return;
  }
  color_ = value;
  if (!settingFromParent_) parentColor_ = false;
  Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool value) {
  if (parentColor_ == value) return;
  parentColor_ = value;
  // Turning the flag on fetches the parent's colour at once. Turning it off sends nothing, and the
  // control keeps the colour it last had.
  if (value && parent_) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::FontChanged() {
  // A change that did not come from the parent makes the font the control's own. The notice goes
  // out in either case.
  if (!settingFromParent_) parentFont_ = false;
  Perform(CM_FONTCHANGED);
}

void TControl::SetParentFont(bool value) {
  if (parentFont_ == value) return;
  parentFont_ = value;
  if (value && parent_) Perform(CM_PARENTFONTCHANGED);
}

void TControl::SetShowHint(bool value) {
  // An equal value is dropped only if the control has already stopped following its parent. With
  // both at their defaults, SetShowHint(false) still gets through, clears ParentShowHint and sends
  // the notice.
  if (showHint_ == value && !parentShowHint_) return;
  showHint_ = value;
  parentShowHint_ = false;
  Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetParentShowHint(bool value) {
  if (parentShowHint_ == value) return;
  parentShowHint_ = value;
  if (value && parent_) Perform(CM_PARENTSHOWHINTCHANGED);
}

void TControl::SetBiDiMode(TBiDiMode value) {
  // Cleared ahead of the comparison, so that assigning the mode already in force still detaches
  // the control from its parent's.
  parentBiDiMode_ = false;
  if (biDiMode_ == value) return;
  biDiMode_ = value;
  Perform(CM_BIDIMODECHANGED);
}

void TControl::SetParentBiDiMode(bool value) {
  if (parentBiDiMode_ == value) return;
  parentBiDiMode_ = value;
  if (value && parent_) Perform(CM_PARENTBIDIMODECHANGED);
}

void TControl::SetCursor(TCursor value) {
  if (cursor_ == value) return;
  cursor_ = value;
  Perform(CM_CURSORCHANGED);
}

void TControl::SetAction(TBasicAction* value) {
  if (value == action_) return;
  // Both ties to the old action are undone before the pointer is replaced; otherwise that action
  // could still call back into this control.
  if (action_) {
    action_->UnRegisterClient(this);
    action_->RemoveFreeNotification(this);
  }
  action_ = value;
  if (!value) return;
  // The callback reads action_ when it runs and passes false, so later changes to the action
  // overwrite the control's values without regard to defaults.
  value->RegisterClient(this, [this] { ActionChange(action_, false); });
  value->FreeNotification(this);
  // While loading, values already read for the control win over those of the action.
  ActionChange(value, IsLoading());
}

void TControl::ActionChange(TObject* Sender, bool CheckDefaults) {
  auto* action = dynamic_cast<TCustomAction*>(Sender);
  // Other kinds of TBasicAction have none of the properties copied below, so they leave the
  // control unchanged.
  if (!action) return;
  // Each property is tested on its own. With CheckDefaults, a control loaded with the caption
  // "Save" keeps it, while its empty hint is still filled from the action.
  if (!CheckDefaults || Caption().empty()) SetCaption(action->Caption());
  if (!CheckDefaults || Enabled()) SetEnabled(action->Enabled());
  if (!CheckDefaults || Hint().empty()) SetHint(action->Hint());
  if (!CheckDefaults || Visible()) SetVisible(action->Visible());
}

void TControl::SetPopupMenu(TComponent* value) {
  if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
  popupMenu_ = value;
  // Asks to be told when the menu is freed; Notification then clears popupMenu_, so it doesn't
  // dangle.
  if (value) value->FreeNotification(this);
}

bool TControl::MouseCapture() const { return GetCaptureControl() == this; }

void TControl::SetMouseCapture(bool value) {
  // Passing false while another control holds the capture changes nothing, so a control can't take
  // it away from the real holder.
  if (MouseCapture() == value) return;
  SetCaptureControl(value ? this : nullptr);
}

void TControl::ParentFontChanged() { Perform(CM_PARENTFONTCHANGED); }
void TControl::ParentColorChanged() { Perform(CM_PARENTCOLORCHANGED); }

// --- Painting ------------------------------------------------------------------------------

void TControl::Invalidate() {
  // Marks the whole parent, since a control without a window is drawn there. A hidden control has
  // nothing to redraw.
  if (parent_ && visible_) parent_->Invalidate();
}

void TControl::Update() {
  if (parent_) parent_->Update();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

namespace {

// A windowed child is shown above or below its siblings by its widget's stacking, which the
// list's order does not move.
void Restack(TControl* control, bool toFront) {
  auto* win = dynamic_cast<TWinControl*>(control);
  // Asks only for an existing widget, so restacking doesn't force one to be created. Top-level
  // windows are left out because raise and lower would move them among the windows on the desktop.
  QWidget* w = win ? win->WidgetIfAllocated() : nullptr;
  if (!w || w->isWindow()) return;
  if (toFront) w->raise();
  else w->lower();
}

}  // namespace

void TControl::BringToFront() {
  if (!parent_) return;
  TWinControl* p = parent_;
  // The end of the parent's list is the front and its beginning the back, so the control is taken
  // out and added again at the end.
  std::erase(p->controls_, this);
  p->controls_.push_back(this);
  Restack(this, true);
  p->Invalidate();
}

void TControl::SendToBack() {
  if (!parent_) return;
  TWinControl* p = parent_;
  std::erase(p->controls_, this);
  p->controls_.insert(p->controls_.begin(), this);
  Restack(this, false);
  p->Invalidate();
}

// --- Messages ------------------------------------------------------------------------------

LRESULT TControl::Perform(Cardinal Msg, WPARAM WParam, LPARAM LParam) {
  // The result starts at 0, which is what the caller gets when no handler sets one. The call
  // returns after the handling is complete; nothing is queued.
  TMessage m{Msg, WParam, LParam, 0};
  WindowProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& Message) {
  // Relies on the button messages having consecutive ids, as they do in Windows. The button state
  // is noted before dispatch, so handlers already find it up to date.
  if (Message.Msg >= WM_LBUTTONDOWN && Message.Msg <= WM_MBUTTONDBLCLK) {
    detail::NoteMouseButtons((Message.Keys() & MK_LBUTTON) != 0, (Message.Keys() & MK_RBUTTON) != 0,
                             (Message.Keys() & MK_MBUTTON) != 0);
  }
  Dispatch(Message);
}

void TControl::Dispatch(TMessage& Message) {
  // A mapped message doesn't reach DefaultHandler by itself, so a handler that wants the default
  // treatment has to call it, as the WM_ button handlers below do.
  if (!DispatchMessageMap(Message)) DefaultHandler(Message);
}

void TControl::DefaultHandler(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETTEXTLENGTH:
      Message.Result = static_cast<LRESULT>(text_.size());
      break;
    default:
      break;
  }
}

// Notices such as CM_TEXTCHANGED and CM_FONTCHANGED have no case here, so at this level they reach
// DefaultHandler without effect. Descendants add cases in their own maps and pass the rest up.
bool TControl::DispatchMessageMap(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN: WMLButtonDown(Message); return true;
    case WM_LBUTTONUP: WMLButtonUp(Message); return true;
    case WM_LBUTTONDBLCLK: WMLButtonDblClk(Message); return true;
    case WM_RBUTTONDOWN: WMRButtonDown(Message); return true;
    case WM_RBUTTONUP: WMRButtonUp(Message); return true;
    case WM_CONTEXTMENU: WMContextMenu(Message); return true;
    case WM_MBUTTONDOWN: WMMButtonDown(Message); return true;
    case WM_MBUTTONUP: WMMButtonUp(Message); return true;
    case WM_MOUSEMOVE: WMMouseMove(Message); return true;
    case WM_CANCELMODE: WMCancelMode(Message); return true;
    case CM_MOUSEENTER: CMMouseEnter(Message); return true;
    case CM_MOUSELEAVE: CMMouseLeave(Message); return true;
    case CM_PARENTFONTCHANGED: CMParentFontChanged(Message); return true;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(Message); return true;
    case CM_COLORCHANGED: CMColorChanged(Message); return true;
    case CM_PARENTSHOWHINTCHANGED: CMParentShowHintChanged(Message); return true;
    case CM_PARENTBIDIMODECHANGED: CMParentBiDiModeChanged(Message); return true;
    case CM_HITTEST: CMHitTest(Message); return true;
    case CM_DRAG: CMDrag(Message); return true;
    default: return false;
  }
}

void TControl::Click() {
  // An assigned OnClick replaces the action rather than running alongside it. In design mode a
  // click doesn't execute the action.
  if (OnClick.Assigned()) OnClick(this);
  else if (action_ && !IsDesigning()) action_->Execute();
}
void TControl::DblClick() { OnDblClick.CallIfAssigned(this); }

bool TControl::ExecuteAction(TBasicAction* Action) {
  // False tells the caller to offer the action elsewhere; a null action gets the same answer.
  if (!Action || !Action->HandlesTarget(this)) return false;
  Action->ExecuteTarget(this);
  return true;
}

bool TControl::UpdateAction(TBasicAction* Action) {
  if (!Action || !Action->HandlesTarget(this)) return false;
  Action->UpdateTarget(this);
  return true;
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  OnMouseDown.CallIfAssigned(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  OnMouseMove.CallIfAssigned(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  OnMouseUp.CallIfAssigned(this, Button, Shift, X, Y);
}

void TControl::DoMouseDown(TMessage& Message, TMouseButton Button, TShiftState Extra) {
  MouseDown(Button, KeysToShiftState(Message.Keys()) + Extra, Message.XPos(), Message.YPos());
}

void TControl::DoMouseUp(TMessage& Message, TMouseButton Button) {
  MouseUp(Button, KeysToShiftState(Message.Keys()), Message.XPos(), Message.YPos());
}

namespace {
// Counts the left releases handled: a press's default handling may run a handler that handles
// events (a preview printing), and the release can be handled inside it.
unsigned leftReleasesHandled = 0;
}  // namespace

void TControl::WMLButtonDown(TMessage& Message) {
  SendCancelMode(this);
  if (dragMode_ == dmAutomatic && !Dragging()) BeginDrag(false);
  // If the count is 7 here and the release is handled inside DefaultHandler, it becomes 8. The
  // test below then fails, and neither the capture nor csClicked is set.
  const unsigned releasesBefore = leftReleasesHandled;
  DefaultHandler(Message);
  // Once the button is up nothing would let go of a capture taken now, and the next click
  // would go to this control wherever it is made.
  if (leftReleasesHandled == releasesBefore) {
    if (controlStyle_.Contains(csCaptureMouse)) SetMouseCapture(true);
    if (controlStyle_.Contains(csClickEvents)) controlState_.Include(csClicked);
  }
  DoMouseDown(Message, mbLeft, {});
}

void TControl::WMLButtonDblClk(TMessage& Message) {
  SendCancelMode(this);
  DefaultHandler(Message);
  if (controlStyle_.Contains(csCaptureMouse)) SetMouseCapture(true);
  // csClicked isn't set here, so the release that ends a double click doesn't cause another Click.
  // OnDblClick comes before the OnMouseDown that carries ssDouble.
  if (controlStyle_.Contains(csClickEvents)) DblClick();
  DoMouseDown(Message, mbLeft, {ssDouble});
}

void TControl::WMLButtonUp(TMessage& Message) {
  // The capture goes before the default handling, where a native control reports its click
  // (as the system's controls let go of the mouse before they notify): a modal box that the
  // click handler shows must get the mouse.
  ++leftReleasesHandled;
  if (controlStyle_.Contains(csCaptureMouse)) SetMouseCapture(false);
  DefaultHandler(Message);
  if (controlState_.Contains(csClicked)) {
    // Cleared before Click runs, because a click handler may process further events and a nested
    // release must not repeat the click.
    controlState_.Exclude(csClicked);
    // Letting go outside the control cancels the click. On a control 75 wide, a release at X 80
    // skips Click, yet OnMouseUp still follows.
    if (ClientRect().Contains(Point(Message.XPos(), Message.YPos()))) Click();
  }
  DoMouseUp(Message, mbLeft);
}

void TControl::WMRButtonDown(TMessage& Message) {
  DefaultHandler(Message);
  DoMouseDown(Message, mbRight, {});
}

void TControl::WMRButtonUp(TMessage& Message) {
  DefaultHandler(Message);
  DoMouseUp(Message, mbRight);
  // Mouse messages carry client coordinates but WM_CONTEXTMENU expects screen ones. With the
  // client origin at (200, 100), a release at (5, 5) asks for a menu at (205, 105).
  const TPoint at = ClientToScreen(Point(Message.XPos(), Message.YPos()));
  Perform(WM_CONTEXTMENU, 0, MakeLParam(at.X, at.Y));
}

void TControl::WMContextMenu(TMessage& Message) {
  // The link is typed as a plain TComponent, so the cast also covers no menu or another kind of
  // component. These cases, and a menu with AutoPopup off, pass the request to the parent.
  auto* popup = dynamic_cast<TPopupMenu*>(popupMenu_);
  if (popup && popup->AutoPopup()) {
    // Cancels any mouse operation under way before the menu opens.
    SendCancelMode(nullptr);
    popup->SetPopupComponent(this);
    popup->Popup(Message.XPos(), Message.YPos());
    Message.Result = 1;
    return;
  }
  // The coordinates are in screen terms, so they can go up the parents unchanged. The result stays
  // as it was if there is no parent.
  if (parent_) Message.Result = parent_->Perform(WM_CONTEXTMENU, Message.WParam, Message.LParam);
}

void TControl::WMMButtonDown(TMessage& Message) {
  DefaultHandler(Message);
  DoMouseDown(Message, mbMiddle, {});
}

void TControl::WMMButtonUp(TMessage& Message) {
  DefaultHandler(Message);
  DoMouseUp(Message, mbMiddle);
}

void TControl::WMMouseMove(TMessage& Message) {
  DefaultHandler(Message);
  MouseMove(KeysToShiftState(Message.Keys()), Message.XPos(), Message.YPos());
}

void TControl::WMCancelMode(TMessage& Message) {
  DefaultHandler(Message);
  if (MouseCapture()) {
    SetMouseCapture(false);
    if (controlState_.Contains(csLButtonDown)) controlState_.Exclude(csLButtonDown);
  }
  // Done even when the control holds no capture, so that a release arriving later is not taken for
  // a click.
  controlState_.Exclude(csClicked);
}

void TControl::CMMouseEnter(TMessage&) { OnMouseEnter.CallIfAssigned(this); }
void TControl::CMMouseLeave(TMessage&) { OnMouseLeave.CallIfAssigned(this); }

void TControl::CMParentFontChanged(TMessage&) {
  if (!parentFont_ || !parent_) return;
  settingFromParent_ = true;
  font_->Assign(parent_->Font());
  settingFromParent_ = false;
}

void TControl::CMParentColorChanged(TMessage&) {
  if (!parentColor_ || !parent_) return;
  settingFromParent_ = true;
  SetColor(parent_->Color());
  // SetColor clears parentColor_ when the colour is already equal, even with settingFromParent_
  // set, so the flag is put back here.
  parentColor_ = true;
  settingFromParent_ = false;
}

// A new colour shows at once.
void TControl::CMColorChanged(TMessage&) { Invalidate(); }

void TControl::CMParentShowHintChanged(TMessage&) {
  // Writes the field directly because SetShowHint would clear parentShowHint_ and stop the control
  // following its parent.
  if (parentShowHint_ && parent_) showHint_ = parent_->ShowHint();
}

void TControl::CMParentBiDiModeChanged(TMessage&) {
  if (!parentBiDiMode_ || !parent_) return;
  SetBiDiMode(parent_->BiDiMode());
  // SetBiDiMode treats its call as an explicit choice and clears the flag, so following is
  // restored afterwards.
  parentBiDiMode_ = true;
}

// The whole area counts as client area. A descendant can map CM_HITTEST itself to answer
// differently.
void TControl::CMHitTest(TMessage& Message) { Message.Result = HTCLIENT; }

// --- Streaming -----------------------------------------------------------------------------

TComponent* TControl::GetParentComponent() const { return parent_; }

void TControl::SetParentComponent(TComponent* Value) {
  // An owner that is not a TWinControl can't hold controls, so it is ignored and the present
  // parent stays.
  if (auto* p = dynamic_cast<TWinControl*>(Value)) SetParent(p);
}

void TControl::Loaded() {
  TComponent::Loaded();
  // SetParent copied these when the control was inserted, possibly before the parent's own values
  // had been read, so they are fetched again now.
  if (parent_ && parentFont_) Perform(CM_PARENTFONTCHANGED);
  if (parent_ && parentColor_) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Just forgets the pointer: the component is already going away, so there is no link left to
  // undo.
  if (Operation == opRemove && AComponent == popupMenu_) popupMenu_ = nullptr;
  if (Operation == opRemove && AComponent == action_) action_ = nullptr;
}

// --- Free functions ------------------------------------------------------------------------

TCustomForm* GetParentForm(TControl* Control) {
  while (Control && Control->Parent()) Control = Control->Parent();
  // The loop stops at the topmost ancestor, so a form placed inside another form yields the outer
  // one. The result is null for a null Control or when the topmost control isn't a form.
  return dynamic_cast<TCustomForm*>(Control);
}

TCustomForm* ValidParentForm(TControl* Control) {
  TCustomForm* form = GetParentForm(Control);
  // A null Control also ends up here, so its name is replaced by an empty string instead of being
  // read through the pointer.
  if (!form) throw EInvalidOperation("Control '" + (Control ? Control->Name() : String()) + "' has no parent window");
  return form;
}
