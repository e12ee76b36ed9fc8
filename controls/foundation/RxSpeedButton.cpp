/*
 * Runs a speed button that draws itself on its parent's window: mouse, keyboard, timer and group
 * messages change a few fields, and Paint turns those into a picture. state_ holds the pressed
 * look, down_ the lasting position of a grouped button, and mouseInControl_ whether a flat button
 * is lit. A press goes through MouseDown, MouseMove and DoMouseUp, which ends in Click unless a
 * drop-down menu took the press. Buttons of one parent with the same group index keep each other
 * up by broadcasting CM_BUTTONPRESSED. Glyph and caption work is left to glyph_, whose cached
 * glyphs must be dropped when system colours change.
 */
#include "controls/foundation/RxSpeedButton.h"

#include "controls/foundation/ControlsFoundationRegistrations.h"
#include "platform/components/ClassRegistry.h"
#include "platform/gui/AccelCaption.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Application.h"
#include "platform/gui/DragDrop.h"
#include "platform/gui/EdgeDrawing.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TextDrawing.h"

namespace {

// The checkered face of a button held down: clBtnFace and clBtnHighlight pixels alternating,
// made once.
TBitmap* Checkered() {
  // The static owns the bitmap for the rest of the program, so callers must not free it.
  static const std::unique_ptr<TBitmap> pattern = [] {
    auto bitmap = std::make_unique<TBitmap>(8, 8);
    // Pixel (0, 0) gets the face colour and (1, 0) the highlight; as 8 is even, the pattern joins
    // up when the brush tiles it.
    for (Integer y = 0; y < 8; ++y)
      for (Integer x = 0; x < 8; ++x) bitmap->Canvas()->SetPixel(x, y, (x + y) % 2 ? clBtnHighlight : clBtnFace);
    return bitmap;
  }();
  return pattern.get();
}

// A negative amount grows the rectangle, which Paint uses to undo one pixel of inset.
TRect Shrunk(const TRect& r, Integer by) { return Rect(r.Left + by, r.Top + by, r.Right - by, r.Bottom - by); }

}  // namespace

// Answers the area left for the contents. Each bevel draws a one-pixel ring and Frame3D moves r
// inside it, so the order of the calls runs from the outside in. A raised 25 by 25 button that is
// not flat gets two rings, leaving (2, 2, 23, 23), and the last Shrunk makes that (3, 3, 22, 22);
// a flat one gets a single ring and answers (2, 2, 23, 23).
TRect DrawButtonFrame(TCanvas* Canvas, const TRect& Client, bool IsDown, TButtonStyle Style, bool Flat) {
  // bsAutoDetect counts as the new style too; just bsWin31 selects the old frame.
  const bool newStyle = Style != bsWin31;
  TRect r = Client;
  const auto bevel = [&](TColor topLeft, TColor bottomRight) { Frame3D(Canvas, r, topLeft, bottomRight, 1); };
  if (IsDown) {
    if (newStyle || Flat) {
      bevel(clWindowFrame, clBtnHighlight);
      if (newStyle && !Flat) bevel(clBtnShadow, clBtnFace);
    } else {
      bevel(clWindowFrame, clWindowFrame);
      Canvas->Pen()->SetColor(clBtnShadow);
      // Shadow goes on the left and top edges only, in one stroke from the bottom left corner.
      // LineTo leaves out its end point, so r.Right is not painted over. Unlike Frame3D these
      // lines leave r alone, hence the explicit shrink after them.
      Canvas->MoveTo(r.Left, r.Bottom - 1);
      Canvas->LineTo(r.Left, r.Top);
      Canvas->LineTo(r.Right, r.Top);
      r = Shrunk(r, 1);
    }
  } else if (newStyle) {
    if (Flat) {
      bevel(clBtnHighlight, clBtnShadow);
    } else {
      bevel(clBtnHighlight, clWindowFrame);
      bevel(clBtnFace, clBtnShadow);
    }
  } else if (Flat) {
    bevel(clBtnHighlight, clWindowFrame);
  } else {
    bevel(clWindowFrame, clWindowFrame);
    bevel(clBtnHighlight, clBtnShadow);
  }
  return Shrunk(r, 1);
}

TRxSpeedButton::TRxSpeedButton(TComponent* AOwner)
    : TGraphicControl(AOwner), glyph_(std::make_unique<TRxButtonGlyph>()), drawImage_(std::make_unique<TBitmap>()) {
  SetBounds(0, 0, 25, 25);
  controlStyle_ = TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks, csReplicatable};
  SetParentFont(true);
  SetParentShowHint(false);
  SetShowHint(true);
  // The callback holds a bare this, so the destructor has to clear it before the button goes.
  glyph_->OnChange = [this] { Invalidate(); };
}

TRxSpeedButton::~TRxSpeedButton() {
  Destroying();
  glyph_->OnChange = nullptr;
  // The menu belongs to someone else and may outlive the button, so it must forget this listener.
  if (dropDownMenu_) dropDownMenu_->RemoveFreeNotification(this);
}

void TRxSpeedButton::Publish(TPublisher<TRxSpeedButton>& p) {
  p.Property("Alignment", &TRxSpeedButton::Alignment, &TRxSpeedButton::SetAlignment).Default(taCenter);
  p.Property("AllowAllUp", &TRxSpeedButton::AllowAllUp, &TRxSpeedButton::SetAllowAllUp).Default(false);
  p.Property("AllowTimer", &TRxSpeedButton::AllowTimer, &TRxSpeedButton::SetAllowTimer).Default(false);
  // GroupIndex stands before Down on purpose: SetDown turns true into false while the group index
  // is 0, so a reader that sets the properties in this order keeps a stored Down.
  p.Property("GroupIndex", &TRxSpeedButton::GroupIndex, &TRxSpeedButton::SetGroupIndex).Default(0);
  p.Property("Down", &TRxSpeedButton::Down, &TRxSpeedButton::SetDown).Default(false);
  p.Property("DropDownMenu", &TRxSpeedButton::DropDownMenu, &TRxSpeedButton::SetDropDownMenu);
  p.Property("MenuPosition", &TRxSpeedButton::MenuPosition, &TRxSpeedButton::SetMenuPosition).Default(dmpBottom);
  p.Property("Caption", &TRxSpeedButton::Caption, &TRxSpeedButton::SetCaption);
  p.Property("Flat", &TRxSpeedButton::Flat, &TRxSpeedButton::SetFlat).Default(false);
  p.Property("Glyph", &TRxSpeedButton::Glyph, &TRxSpeedButton::SetGlyph);
  p.Property("GrayedInactive", &TRxSpeedButton::GrayedInactive, &TRxSpeedButton::SetGrayedInactive).Default(true);
  p.Property("InitPause", &TRxSpeedButton::InitPause, &TRxSpeedButton::SetInitPause).Default(500);
  p.Property("Layout", &TRxSpeedButton::Layout, &TRxSpeedButton::SetLayout).Default(blGlyphTop);
  p.Property("Margin", &TRxSpeedButton::Margin, &TRxSpeedButton::SetMargin).Default(-1);
  p.Property("MarkDropDown", &TRxSpeedButton::MarkDropDown, &TRxSpeedButton::SetMarkDropDown).Default(true);
  p.Property("ModalResult", &TRxSpeedButton::ModalResult, &TRxSpeedButton::SetModalResult).Default(0);
  p.Property("NumGlyphs", &TRxSpeedButton::NumGlyphs, &TRxSpeedButton::SetNumGlyphs).Default(1);
  p.Property("ParentShowHint", &TRxSpeedButton::ParentShowHint, &TRxSpeedButton::SetParentShowHint).Default(false);
  p.Property("RepeatInterval", &TRxSpeedButton::RepeatInterval, &TRxSpeedButton::SetRepeatInterval).Default(100);
  p.Property("ShowHint", &TRxSpeedButton::ShowHint, &TRxSpeedButton::SetShowHint).Default(true);
  p.Property("Spacing", &TRxSpeedButton::Spacing, &TRxSpeedButton::SetSpacing).Default(1);
  p.Property("Style", &TRxSpeedButton::Style, &TRxSpeedButton::SetStyle).Default(bsAutoDetect);
  p.Property("Transparent", &TRxSpeedButton::Transparent, &TRxSpeedButton::SetTransparent).Default(false);
  p.Property("WordWrap", &TRxSpeedButton::WordWrap, &TRxSpeedButton::SetWordWrap).Default(false);
}

// Setters that repaint on a change.
#define KOVAR_RX_SETTER(Setter, Type, Field)  \
  void TRxSpeedButton::Setter(Type Value) { \
    if (Field == Value) return;             \
    Field = Value;                          \
    Invalidate();                           \
  }
// These fields matter to painting alone, so a repaint is all a change needs.
KOVAR_RX_SETTER(SetFlat, bool, flat_)
KOVAR_RX_SETTER(SetGrayedInactive, bool, grayedInactive_)
KOVAR_RX_SETTER(SetLayout, TButtonLayout, layout_)
KOVAR_RX_SETTER(SetSpacing, Integer, spacing_)
KOVAR_RX_SETTER(SetStyle, TButtonStyle, style_)
KOVAR_RX_SETTER(SetMarkDropDown, bool, markDropDown_)
#undef KOVAR_RX_SETTER

void TRxSpeedButton::SetAlignment(TAlignment Value) {
  // The value lives in the glyph object, whose setter stores it without running OnChange; the
  // repaint has to be asked for here.
  if (Value == glyph_->Alignment()) return;
  glyph_->SetAlignment(Value);
  Invalidate();
}

void TRxSpeedButton::SetWordWrap(bool Value) {
  if (Value == glyph_->WordWrap()) return;
  glyph_->SetWordWrap(Value);
  Invalidate();
}

void TRxSpeedButton::SetMargin(Integer Value) {
  // -1 is the lowest value accepted; -2, for instance, leaves the old margin standing.
  if (Value == margin_ || Value < -1) return;
  margin_ = Value;
  Invalidate();
}

void TRxSpeedButton::SetTransparent(bool Value) {
  if (Value == transparent_) return;
  transparent_ = Value;
  // An opaque control promises to cover its whole area. A transparent one copies what lies behind
  // it in Paint, so the flag must go for the parent to paint there.
  if (Value) controlStyle_.Exclude(csOpaque);
  else controlStyle_.Include(csOpaque);
  Invalidate();
}

void TRxSpeedButton::SetGlyph(TBitmap* Value) {
  glyph_->SetGlyph(Value);
  Invalidate();
}

void TRxSpeedButton::SetNumGlyphs(Integer Value) {
  // Clamped before the comparison, so 0 becomes 1, and 9 on a strip that already has 5 glyphs
  // changes nothing.
  Value = std::clamp<Integer>(Value, 1, 5);
  if (Value == glyph_->NumGlyphs()) return;
  glyph_->SetNumGlyphs(Value);
  Invalidate();
}

void TRxSpeedButton::SetAllowTimer(bool Value) {
  allowTimer_ = Value;
  // Switching off destroys the timer and with it any running repeat; switching on creates nothing,
  // as MouseDown makes the timer at the first press.
  if (!Value) repeatTimer_.reset();
}

void TRxSpeedButton::SetDropDownMenu(TPopupMenu* Value) {
  if (Value == dropDownMenu_) return;
  if (dropDownMenu_) dropDownMenu_->RemoveFreeNotification(this);
  dropDownMenu_ = Value;
  // Asks the menu to report its end, which Notification answers by clearing the pointer.
  if (Value) Value->FreeNotification(this);
  if (markDropDown_) Invalidate();
}

void TRxSpeedButton::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  // Without this the button would keep a pointer to a freed menu, and both Paint and the next
  // press would use it.
  if (Operation == opRemove && AComponent == dropDownMenu_) {
    dropDownMenu_ = nullptr;
    if (markDropDown_) Invalidate();
  }
}

void TRxSpeedButton::SetGroupIndex(Integer Value) {
  if (Value == groupIndex_) return;
  groupIndex_ = Value;
  UpdateExclusive();
}

void TRxSpeedButton::SetAllowAllUp(bool Value) {
  if (Value == allowAllUp_) return;
  allowAllUp_ = Value;
  UpdateExclusive();
}

// A button outside a group can't stay down. Inside one, a button that is down refuses to come up
// here unless AllowAllUp is set: it rises only when another button of the group goes down and
// CMButtonPressed clears its down_ directly.
void TRxSpeedButton::SetDown(bool Value) {
  if (groupIndex_ == 0) Value = false;
  if (Value == down_ || (down_ && !allowAllUp_)) return;
  down_ = Value;
  if (Value) {
    if (state_ == rbsUp) Invalidate();
    state_ = rbsExclusive;
  } else {
    state_ = rbsUp;
    Repaint();
  }
  // Sent after down_ is set, because the receivers ask the sender for Down().
  if (Value) UpdateExclusive();
  Invalidate();
}

void TRxSpeedButton::UpdateExclusive() {
  if (groupIndex_ == 0 || !Parent()) return;
  // WParam carries the group and LParam the sender, as CMButtonPressed reads them.
  TMessage m{CM_BUTTONPRESSED, static_cast<WPARAM>(groupIndex_), reinterpret_cast<LPARAM>(this), 0};
  Parent()->Broadcast(m);
}

void TRxSpeedButton::CMButtonPressed(TMessage& Message) {
  // Until the parent has a window the message is ignored, so buttons don't push each other up
  // before then.
  if (static_cast<Integer>(Message.WParam) != groupIndex_ || !Parent() || !Parent()->HandleAllocated()) return;
  auto* sender = dynamic_cast<TRxSpeedButton*>(reinterpret_cast<TControl*>(Message.LParam));
  if (!sender || sender == this) return;
  // The fields are written directly, since SetDown would refuse to release the button while
  // AllowAllUp is false.
  if (sender->Down() && down_) {
    down_ = false;
    state_ = rbsUp;
    Invalidate();
  }
  // The whole group takes over the sender's setting. Going through SetAllowAllUp would make the
  // receivers broadcast in turn.
  allowAllUp_ = sender->AllowAllUp();
}

void TRxSpeedButton::Click() {
  // Set before the inherited Click, so that a click handler can still choose another result.
  if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(modalResult_);
  TGraphicControl::Click();
}

void TRxSpeedButton::Loaded() {
  TGraphicControl::Loaded();
  PrepareGlyph();
}

void TRxSpeedButton::PrepareGlyph() {
  // The look an idle button will have, so its glyph is already in the cache when Paint asks for
  // it. An empty strip gives -1, which needs no handling here.
  const TRxButtonState look = !Enabled() ? rbsDisabled : flat_ ? rbsInactive : rbsUp;
  glyph_->CreateButtonGlyph(look);
}

void TRxSpeedButton::ActionChange(TObject* Sender, bool CheckDefaults) {
  TGraphicControl::ActionChange(Sender, CheckDefaults);
  auto* action = dynamic_cast<TCustomAction*>(Sender);
  if (!action) return;
  // With CheckDefaults a button that is already down keeps its position; otherwise the action's
  // Checked decides, for grouped buttons only.
  if ((!CheckDefaults || !down_) && groupIndex_ != 0) SetDown(action->Checked());
  TCustomImageList* images = action->ActionList() ? action->ActionList()->Images() : nullptr;
  // The action's image is a fallback: a glyph the button already has is never replaced.
  if (!Glyph()->Empty() || !images || action->ImageIndex() < 0 || action->ImageIndex() >= images->Count()) return;
  TBitmap image(images->Width(), images->Height());
  // The backdrop is filled with a marker colour that is then named transparent, so whatever the
  // image leaves undrawn drops out of the glyph.
  image.Canvas()->Brush()->SetColor(clFuchsia);
  image.Canvas()->FillRect(Rect(0, 0, image.Width(), image.Height()));
  images->Draw(image.Canvas(), 0, 0, action->ImageIndex());
  image.SetTransparentColor(clFuchsia);
  SetGlyph(&image);
}

// --- Mouse and hot tracking -------------------------------------------------------------------

TPoint TRxSpeedButton::GetDropDownMenuPos() const {
  if (!dropDownMenu_) return TPoint{0, 0};
  const TPopupAlignment alignment = dropDownMenu_->Alignment();
  // With a 25 by 25 button the menu's anchor is x = -1 for paLeft, 26 for paRight and 12 for a
  // centred menu, all at y = 25.
  if (menuPosition_ == dmpBottom)
    return TPoint{alignment == paLeft ? -1 : alignment == paRight ? Width() + 1 : Width() / 2, Height()};
  // Beside the button, a left-aligned menu starts at the right edge and a right-aligned one ends
  // at the left edge. A centred menu fits neither side and goes below.
  if (alignment == paLeft) return TPoint{Width(), -1};
  if (alignment == paRight) return TPoint{-1, -1};
  return TPoint{Width() / 2, Height()};
}

bool TRxSpeedButton::CheckMenuDropDown(TPoint Pos, bool Manual) {
  // Manual overrides the menu's AutoPopup, but not design mode or a missing menu.
  if (IsDesigning() || !dropDownMenu_ || (!Manual && !dropDownMenu_->AutoPopup())) return false;
  SendCancelMode(this);
  dropDownMenu_->SetPopupComponent(this);
  const TPoint at = ClientToScreen(Pos);
  // Returns once the menu has closed, so a true answer means the menu has come and gone.
  dropDownMenu_->Popup(at.X, at.Y);
  return true;
}

void TRxSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // While the menu is open its message loop can deliver another press to this button; the flag
  // keeps that from starting a second one.
  if (menuTracking_) return;
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (!mouseInControl_ && Enabled()) {
    mouseInControl_ = true;
    Repaint();
  }
  if (Button != mbLeft || !Enabled()) return;
  // A button held down keeps its rbsExclusive look during the press.
  if (!down_) {
    state_ = rbsDown;
    Repaint();
  }
  dragging_ = true;
  // Stays set through the DoMouseUp below, which therefore doesn't call Click for a press that
  // opened the menu.
  menuTracking_ = true;
  try {
    if (CheckMenuDropDown(GetDropDownMenuPos(), false)) {
      // The menu closed: the press ends here, and a press that closed the menu over this
      // button must not press it again.
      DoMouseUp(Button, X, Y);
      if (Parent() && Parent()->HandleAllocated()) {
        for (const Cardinal msg : {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}) {
          TMsg waiting;
          // Looks without removing first, so a press meant for another control stays in the queue.
          // The button has no window of its own: the message is addressed to the parent and its
          // point compares with BoundsRect. The casts to SmallInt keep the sign, 0xFFFF being -1.
          if (PeekMessage(waiting, Parent()->Handle(), msg, msg, PM_NOREMOVE) &&
              BoundsRect().Contains(Point(static_cast<SmallInt>(waiting.lParam & 0xFFFF),
                                          static_cast<SmallInt>((waiting.lParam >> 16) & 0xFFFF))))
            PeekMessage(waiting, Parent()->Handle(), msg, msg, PM_REMOVE);
        }
      }
    }
  } catch (...) {
    menuTracking_ = false;
    throw;
  }
  menuTracking_ = false;
  if (allowTimer_) {
    if (!repeatTimer_) {
      repeatTimer_ = std::make_unique<TTimer>(nullptr);
      repeatTimer_->SetOnTimer(TNotifyEvent(this, &TRxSpeedButton::RepeatTick));
    }
    // Stopped and started again so the first wait is counted from this press. With a pause of 500
    // and an interval of 100, clicks come after 500, 600 and 700 milliseconds.
    repeatTimer_->SetEnabled(false);
    repeatTimer_->SetInterval(initPause_);
    repeatTimer_->SetEnabled(true);
  }
}

void TRxSpeedButton::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (!dragging_) return;
  const bool inside = X >= 0 && X < ClientWidth() && Y >= 0 && Y <= ClientHeight();
  // Dragging off the button lets it rise and dragging back presses it again; one that is held down
  // doesn't change.
  const TRxButtonState wanted = down_ ? rbsExclusive : inside ? rbsDown : rbsUp;
  if (wanted != state_) {
    state_ = wanted;
    Repaint();
  }
}

void TRxSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  DoMouseUp(Button, X, Y);
  // Checked after DoMouseUp, as a click handler may have switched AllowTimer off and so destroyed
  // the timer.
  if (repeatTimer_) repeatTimer_->SetEnabled(false);
}

void TRxSpeedButton::DoMouseUp(TMouseButton Button, Integer X, Integer Y) {
  if (Button == mbLeft && dragging_) {
    // Cleared before anything else, so a second release during Click is not taken for the end of
    // this press.
    dragging_ = false;
    const bool inside = X >= 0 && X < ClientWidth() && Y >= 0 && Y <= ClientHeight();
    if (groupIndex_ == 0) {
      state_ = rbsUp;
      // CMMouseLeave is ignored during a drag, so the flag may be out of date; UpdateTracking
      // finds it anew below.
      mouseInControl_ = false;
      if (inside) Repaint();
      else Invalidate();
    } else if (inside) {
      // Toggles, though without AllowAllUp a button that is down stays down.
      SetDown(!down_);
      if (down_) Repaint();
    } else {
      if (down_) state_ = rbsExclusive;
      Repaint();
    }
    if (inside && !menuTracking_) Click();
  }
  UpdateTracking();
}

void TRxSpeedButton::RepeatTick(TObject*) {
  // Replaces the initial pause with the repeat interval from the first tick on.
  repeatTimer_->SetInterval(repeatInterval_);
  // Dragging off makes state_ rbsUp, which suspends the clicks until the pointer returns; the
  // timer itself keeps running.
  if (state_ != rbsDown || GetCaptureControl() != this) return;
  try {
    Click();
  } catch (...) {
    // The handler that threw may also have destroyed the timer through SetAllowTimer.
    if (repeatTimer_) repeatTimer_->SetEnabled(false);
    throw;
  }
}

// Asks where the pointer is now instead of relying on enter and leave messages. Nothing happens
// unless the answer differs from mouseInControl_, so the events fire once per change.
void TRxSpeedButton::UpdateTracking() {
  TPoint pointer{0, 0};
  GetCursorPos(pointer);
  const bool hot = Enabled() && FindDragTarget(pointer, true) == this && Application->Active();
  if (hot == mouseInControl_) return;
  mouseInControl_ = hot;
  if (flat_) Repaint();
  if (hot) MouseEnter();
  else MouseLeave();
}

void TRxSpeedButton::MouseEnter() { OnMouseEnter.CallIfAssigned(this); }
void TRxSpeedButton::MouseLeave() { OnMouseLeave.CallIfAssigned(this); }

void TRxSpeedButton::CMMouseEnter(TMessage&) {
  // Shares mouseInControl_ with UpdateTracking: whichever notices the pointer first raises the
  // event, and the other stays quiet.
  if (mouseInControl_ || !Enabled() || !Application->Active()) return;
  mouseInControl_ = true;
  if (flat_) Repaint();
  MouseEnter();
}

void TRxSpeedButton::CMMouseLeave(TMessage&) {
  // During a drag the button stays lit; DoMouseUp settles it on release.
  if (!mouseInControl_ || !Enabled() || dragging_) return;
  mouseInControl_ = false;
  if (flat_) Invalidate();
  MouseLeave();
}

void TRxSpeedButton::CMEnabledChanged(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  // Comes after the inherited handling, as the glyph is chosen by Enabled().
  PrepareGlyph();
  UpdateTracking();
  Repaint();
}

void TRxSpeedButton::CMVisibleChanged(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  // A button shown under a resting pointer should light up without waiting for a move.
  if (Visible()) UpdateTracking();
}

void TRxSpeedButton::CMDialogChar(TMessage& Message) {
  // With the caption "&Open" the letter O clicks the button. Result 1 marks the key as used; other
  // keys go on to the inherited handling.
  if (Enabled() && IsAccel(static_cast<Word>(Message.WParam), Caption())) {
    Click();
    Message.Result = 1;
    return;
  }
  KOVAR_INHERITED_MESSAGE(Message);
}

void TRxSpeedButton::CMSysColorChange(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  // The disabled and grey glyphs were made with the old system colours. This call frees them so
  // the next paint makes new ones; the one after it asks for that paint.
  glyph_->Invalidate();
  Invalidate();
}

void TRxSpeedButton::CMTextChanged(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  Invalidate();
}

void TRxSpeedButton::WMLButtonDblClk(TMessage& Message) {
  if (menuTracking_) return;
  KOVAR_INHERITED_MESSAGE(Message);
  // A double click is reported only while the button is held down.
  if (down_) DblClick();
}

void TRxSpeedButton::WMRButton(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  UpdateTracking();
}

// --- Painting -----------------------------------------------------------------------------------

TRect TRxSpeedButton::PaintGlyph(TCanvas* Canvas, const TRect& Client, bool PopupMark, TRxButtonState State) {
  return glyph_->Draw(Canvas, Client, Caption(), layout_, margin_, spacing_, State, PopupMark,
                      UseRightToLeftReading() ? DT_RTLREADING : 0);
}

void TRxSpeedButton::Paint() {
  // state_ catches up with Enabled here. Clearing dragging_ drops a press under way when the
  // button was disabled, so its release doesn't click.
  if (!Enabled()) {
    state_ = rbsDisabled;
    dragging_ = false;
  } else if (state_ == rbsDisabled) {
    state_ = down_ && groupIndex_ != 0 ? rbsExclusive : rbsUp;
  }
  // In design mode a flat button keeps its frame, so it can be seen on the form.
  const TRxButtonState look = flat_ && !mouseInControl_ && !IsDesigning() ? rbsInactive : state_;
  // Everything is composed off screen and copied in one step at the end, which avoids flicker.
  drawImage_->SetSize(Width(), Height());
  TCanvas* canvas = drawImage_->Canvas();
  canvas->Font()->Assign(Font());
  canvas->Brush()->SetBitmap(nullptr);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(clBtnFace);
  canvas->FillRect(Rect(0, 0, Width(), Height()));
  // The control's canvas holds what the parent and the siblings before it painted here.
  if (transparent_) canvas->CopyRect(Rect(0, 0, Width(), Height()), Canvas(), Rect(0, 0, Width(), Height()));
  TRect r = Rect(0, 0, Width(), Height());
  const bool pressed = state_ == rbsDown || state_ == rbsExclusive;
  // A held down button keeps its frame even when inactive. The inset of 2 equals what
  // DrawButtonFrame takes from a flat button, so the glyph doesn't jump when the frame appears.
  if (look != rbsInactive || state_ == rbsExclusive) r = DrawButtonFrame(canvas, r, pressed, style_, flat_);
  else if (flat_) r = Shrunk(r, 2);
  if (state_ == rbsExclusive && !transparent_ && (!flat_ || look == rbsInactive)) {
    canvas->Brush()->SetBitmap(Checkered());
    // Gives back the last pixel DrawButtonFrame took, so the pattern reaches the bevel: (3, 3, 22,
    // 22) becomes (2, 2, 23, 23).
    canvas->FillRect(Shrunk(r, -1));
    canvas->Brush()->SetBitmap(nullptr);
  }
  // Moves the contents one pixel right and down without resizing them, so they seem to sink with
  // the button.
  if (pressed) r = Rect(r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1);
  // A disabled flat button has the look rbsInactive, so state_ is used to get its disabled glyph.
  // It also gives an idle flat button its normal glyph when GrayedInactive is off.
  const TRxButtonState glyphState = grayedInactive_ && Enabled() ? look : state_;
  PaintGlyph(canvas, r, markDropDown_ && dropDownMenu_, glyphState);
  Canvas()->Draw(0, 0, drawImage_.get());
}

void RegisterRxSpeedButtonClasses() {
  // Puts the class in the registry, where it can be found by name; the function below must be its
  // counterpart.
  RegisterClass(TRxSpeedButton::StaticClass());
}

void UnregisterRxSpeedButtonClasses() {
  UnRegisterClass(TRxSpeedButton::StaticClass());
}
