/*
 * Holds the frame settings of an edit and applies them to its window, and does the same for the
 * look of a button. Several setters also invalidate the control or its parent's area, or have the
 * window recreated. GetBorderOffsets, AdjustEditRect and AdjustHeight turn the settings into text
 * geometry, while DrawEditFrame paints the edges for the given focus state. A control that is not
 * a window leaves control_ null, which the methods allow for. Both settings objects are looked up
 * by published property name.
 */
#include "controls/foundation/EditFrame.h"

#include <algorithm>

#include "controls/foundation/ClassNames.h"
#include "controls/foundation/DataSetProps.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/EdgeDrawing.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Grids.h"
#include "platform/gui/GuiTypeInfo.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Screen.h"
#include "platform/gui/WinControl.h"

namespace {

// The set's bits go straight to DrawEdge as its BF_ side flags, so the enum must keep the order
// left, top, right, bottom.
UINT BorderBits(TwwEditFrameEnabledSet borders) { return static_cast<UINT>(borders.Bits()); }

bool IsEditControl(const TControl* control) { return dynamic_cast<const TCustomEdit*>(control) != nullptr; }

// Measuring on a one-pixel bitmap's canvas gives the height without using the control's own
// window.
Integer FontHeight(TFont* font) {
  TBitmap bitmap(1, 1);
  bitmap.Canvas()->SetFont(font);
  return bitmap.Canvas()->TextMetrics().tmHeight;
}

}  // namespace

TwwEditFrame::TwwEditFrame(TControl* Control) : control_(dynamic_cast<TWinControl*>(Control)) {}

// These defaults repeat the field initialisers in the class; change both together, since a
// property equal to its default is normally not streamed.
void TwwEditFrame::Publish(TPublisher<TwwEditFrame>& p) {
  p.Property("Enabled", &TwwEditFrame::Enabled, &TwwEditFrame::SetEnabled).Default(false);
  p.Property("Transparent", &TwwEditFrame::Transparent, &TwwEditFrame::SetTransparent).Default(false);
  p.Property("AutoSizeHeightAdjust", &TwwEditFrame::AutoSizeHeightAdjust, &TwwEditFrame::SetAutoSizeHeightAdjust)
      .Default(0);
  p.Property("FocusBorders", &TwwEditFrame::FocusBorders, &TwwEditFrame::SetFocusBorders)
      .Default(TwwEditFrameEnabledSet{efLeftBorder, efTopBorder, efRightBorder, efBottomBorder});
  p.Property("NonFocusBorders", &TwwEditFrame::NonFocusBorders, &TwwEditFrame::SetNonFocusBorders)
      .Default(TwwEditFrameEnabledSet{efBottomBorder});
  p.Property("FocusStyle", &TwwEditFrame::FocusStyle, &TwwEditFrame::SetFocusStyle).Default(efsFrameBox);
  p.Property("NonFocusStyle", &TwwEditFrame::NonFocusStyle, &TwwEditFrame::SetNonFocusStyle).Default(efsFrameBox);
  p.Property("NonFocusTextOffsetX", &TwwEditFrame::NonFocusTextOffsetX, &TwwEditFrame::SetNonFocusTextOffsetX)
      .Default(0);
  p.Property("NonFocusTextOffsetY", &TwwEditFrame::NonFocusTextOffsetY, &TwwEditFrame::SetNonFocusTextOffsetY)
      .Default(0);
  p.Property("NonFocusTransparentFontColor", &TwwEditFrame::NonFocusTransparentFontColor,
             &TwwEditFrame::SetNonFocusTransparentFontColor)
      .Type(TypeInfoColor())
      .Default(clNone);
}

bool TwwEditFrame::IsFrameActive() const {
  return enabled_ && control_ && !dynamic_cast<TCustomGrid*>(control_->Parent());
}

void TwwEditFrame::RepaintEdit() {
  if (IsEditControl(control_)) control_->Invalidate();
}

// The window border goes before the height is set, because AdjustHeight reads BorderStyle to
// choose its extra pixels. Turning the frame off does not bring the border back.
void TwwEditFrame::SetEnabled(bool Value) {
  if (enabled_ == Value) return;
  enabled_ = Value;
  if (!IsEditControl(control_)) return;
  if (Value) SetBorderStyleProp(control_, false);
  if (GetAutoSizeProp(control_)) AdjustHeight();
  control_->Invalidate();
}

void TwwEditFrame::SetTransparent(bool Value) {
  if (transparent_ != Value) {
    transparent_ = Value;
    transparentWindow_ = Value;
    UpdateParentClipping();
  }
  // The rich edit takes its see-through look only from a new window.
  if (control_ && InheritsFromClassName(control_, "TwwCustomRichEdit") && control_->HandleAllocated())
    control_->Perform(CM_RECREATEWND);
}

void TwwEditFrame::SetFocusBorders(TwwEditFrameEnabledSet Value) {
  focusBorders_ = Value;
  RepaintEdit();
}

void TwwEditFrame::SetNonFocusBorders(TwwEditFrameEnabledSet Value) {
  nonFocusBorders_ = Value;
  // Unlike the focused edges, these may be showing over the parent, so RefreshFrame repaints the
  // parent's area in transparent mode.
  if (IsEditControl(control_)) RefreshFrame();
}

void TwwEditFrame::SetNonFocusStyle(TwwEditFocusStyle Value) {
  if (nonFocusStyle_ == Value) return;
  nonFocusStyle_ = Value;
  RepaintEdit();
}

// A parent with WS_CLIPCHILDREN does not paint beneath its children, so nothing would show through
// the edit. Nothing is done at design time, in a grid or before the window exists.
void TwwEditFrame::UpdateParentClipping() {
  if (!transparent_ || !IsFrameActive() || control_->ComponentState().Contains(csDesigning) ||
      !control_->HandleAllocated())
    return;
  // The window's creation then takes the clipping off the parent.
  TWinControl* parent = control_->Parent();
  if (parent && (parent->StyleWord(GWL_STYLE) & WS_CLIPCHILDREN)) control_->Perform(CM_RECREATEWND);
}

void TwwEditFrame::RefreshFrame() {
  if (!control_) return;
  // Invalidating only the edit would leave old pixels behind the see-through parts, so the parent
  // repaints the edit's whole rectangle.
  if (enabled_ && transparent_ && control_->Parent()) control_->Parent()->InvalidateArea(control_->BoundsRect());
  else control_->Invalidate();
}

void TwwEditFrame::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TwwEditFrame*>(Source);
  if (!source) {
    TPersistent::Assign(Source);
    return;
  }
  SetEnabled(source->enabled_);
  SetTransparent(source->transparent_);
  // Copying from a disabled frame stops here: the target keeps its own borders, styles, offsets
  // and colour.
  if (!enabled_) return;
  SetAutoSizeHeightAdjust(source->autoSizeHeightAdjust_);
  SetFocusBorders(source->focusBorders_);
  SetNonFocusBorders(source->nonFocusBorders_);
  focusStyle_ = source->focusStyle_;
  SetNonFocusStyle(source->nonFocusStyle_);
  nonFocusTextOffsetX_ = source->nonFocusTextOffsetX_;
  nonFocusTextOffsetY_ = source->nonFocusTextOffsetY_;
  nonFocusTransparentFontColor_ = source->nonFocusTransparentFontColor_;
}

// Before the offsets are added, a box style with only a bottom edge gives 1, 2, a box with left
// and top edges gives 2, 2, and a sunken style with those edges gives 3, 3.
void TwwEditFrame::GetBorderOffsets(Integer& X, Integer& Y, bool Focused) const {
  const TwwEditFrameEnabledSet borders = Focused ? focusBorders_ : nonFocusBorders_;
  const TwwEditFocusStyle style = Focused ? focusStyle_ : nonFocusStyle_;
  X = borders.Contains(efLeftBorder) ? (IsFlatStyle(style) ? 2 : 3) : 1;
  Y = borders.Contains(efTopBorder) && !IsFlatStyle(style) ? 3 : 2;
  X += nonFocusTextOffsetX_;
  Y += nonFocusTextOffsetY_;
}

// Bottom is left as passed in. For a Right of 100, a box with a right edge gives 99, a single
// style keeps 100, and the three-dimensional styles give 98 whatever their edges.
void TwwEditFrame::AdjustEditRect(TRect& Rect) const {
  if (IsFlatStyle(focusStyle_)) {
    Rect.Left = 2;
    Rect.Top = 2;
    if (focusBorders_.Contains(efRightBorder) && focusStyle_ == efsFrameBox) Rect.Right -= 1;
    return;
  }
  Rect.Top = 3;
  if (!focusBorders_.Contains(efLeftBorder)) Rect.Left = 1;
  else Rect.Left = focusStyle_ == efsFrameSunken || focusStyle_ == efsFrameBump ? 3 : 2;
  Rect.Right -= 2;
}

// New-style (three-dimensional era) controls are the only kind this system has.
void TwwEditFrame::AdjustHeight() {
  if (!control_) return;
  Integer extra = 6;
  const TPropInfo* border = GetPropInfo(control_, "BorderStyle");
  // With a font height of 13 and a one-pixel system border, a bordered Ctl3D control becomes 21
  // high and a borderless one 19, before any adjustment for an enabled frame.
  if (border && GetOrdProp(control_, border) != 0)
    extra = GetSystemMetrics(SM_CYBORDER) * (control_->Ctl3D() ? 8 : 6);
  if (enabled_) extra += autoSizeHeightAdjust_;
  control_->SetHeight(FontHeight(control_->Font()) + extra);
}

void TwwEditFrame::PaintParentBackground(Integer Mode) {
  TWinControl* parent = control_ ? control_->Parent() : nullptr;
  if (!parent) return;
  const bool leftEdge = nonFocusBorders_.Contains(efLeftBorder);
  // This rectangle is in the parent's coordinates, for invalidating the parent; the fill below is
  // in the edit's own client coordinates. The two must not be mixed.
  TRect r = control_->BoundsRect();
  TRect text{};
  if (Mode != 1) {
    control_->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
    InflateRect(r, -2, -2);
    if (!leftEdge) r.Left -= 2;
    // EM_GETRECT answers in client coordinates, so its right side is added to the left side found
    // in the parent. A left of 50 and a text right of 97 give 148.
    r.Right = r.Left + text.Right + 1;
  }
  // A graphic control under the edit paints only with its parent, so the parent repaints.
  const TPoint corner{control_->Left(), control_->Top()};
  // Only the edit's top left corner is tested, and the first visible graphic control covering it
  // ends the search; without one, a plain fill in the parent's colour is enough.
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (c != control_ && !dynamic_cast<TWinControl*>(c) && c->Visible() && c->BoundsRect().Contains(corner)) {
      parent->InvalidateArea(r);
      return;
    }
  }
  TRect fill = control_->ClientRect();
  if (Mode != 1) {
    fill = text;
    InflateRect(fill, 1, 1);
    if (!leftEdge) fill.Left = std::max<Integer>(fill.Left - 1, 0);
  }
  TControlCanvas canvas;
  canvas.SetControl(control_);
  canvas.Brush()->SetStyle(bsSolid);
  canvas.Brush()->SetColor(parent->Color());
  canvas.FillRect(fill);
}

void DrawEditFrame(TWinControl* Edit, const TwwEditFrame* Frame, TCanvas* Canvas, bool Focused) {
  TRect r = Edit->ClientRect();
  const TwwEditFrameEnabledSet borders = Focused ? Frame->FocusBorders() : Frame->NonFocusBorders();
  const TwwEditFocusStyle style = Focused ? Frame->FocusStyle() : Frame->NonFocusStyle();
  // The top and bottom edges then stop two pixels short of the client area's right side.
  if (!borders.Contains(efRightBorder) && Frame->Transparent()) r.Right -= 2;
  UINT edge = EDGE_SUNKEN;
  UINT flags = BorderBits(borders);
  switch (style) {
    // BF_MONO makes DrawEdge draw a flat border instead of a shaded one.
    case efsFrameBox: flags |= BF_MONO; break;
    case efsFrameSunken: break;
    case efsFrameRaised: edge = EDGE_RAISED; break;
    case efsFrameEtched: edge = EDGE_ETCHED; break;
    case efsFrameBump: edge = EDGE_BUMP; break;
    case efsFrameSingle:
      edge = BDR_SUNKENOUTER;
      flags |= BF_MONO;
      break;
  }
  DrawEdge(Canvas->Handle(), r, edge, flags);
}

// --- Button effects --------------------------------------------------------------------------

void TwwButtonEffects::Publish(TPublisher<TwwButtonEffects>& p) {
  p.Property("Transparent", &TwwButtonEffects::Transparent, &TwwButtonEffects::SetTransparent).Default(false);
  p.Property("Flat", &TwwButtonEffects::Flat, &TwwButtonEffects::SetFlat).Default(false);
}

void TwwButtonEffects::ApplyToButton(bool setTransparent) {
  // Transparent implies flat: clearing Flat while Transparent is set keeps the button's Flat
  // property on.
  const bool look = flat_ || transparent_;
  if (button_) {
    if (setTransparent) SetOrdPropByName(button_, "Transparent", look);
    SetOrdPropByName(button_, "Flat", look);
  }
  // The glyph is updated after the button's properties are set, and also when there is no button,
  // so an override must allow for a null Button().
  UpdateGlyph();
  if (button_) button_->Invalidate();
}

void TwwButtonEffects::SetTransparent(bool Value) {
  if (transparent_ == Value) return;
  transparent_ = Value;
  ApplyToButton(true);
}

void TwwButtonEffects::SetFlat(bool Value) {
  if (flat_ == Value) return;
  flat_ = Value;
  ApplyToButton(false);
}

// Null also comes back when the property holds an object of another class.
TwwEditFrame* GetEditFrameProp(TComponent* Control) {
  return dynamic_cast<TwwEditFrame*>(GetObjectPropByName(Control, "Frame"));
}

TwwButtonEffects* GetButtonEffectsProp(TComponent* Control) {
  return dynamic_cast<TwwButtonEffects*>(GetObjectPropByName(Control, "ButtonEffects"));
}
