/*
 * Draws a button from its state: the mouse handlers record pressed_ and mouseInside_ and repaint
 * at once, and Paint turns these, with Enabled, into an image index, a frame and an offset. The
 * image list is borrowed, not owned, so SetImages, Notification and the destructor together keep
 * images_ from outliving the list and the list from notifying a dead button. An action can supply
 * the image index when both use the same list.
 */
#include "controls/foundation/WwSpeedButton.h"

#include "controls/foundation/ControlsFoundationRegistrations.h"
#include "platform/components/ClassRegistry.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/EdgeDrawing.h"
#include "platform/gui/GuiTypeInfo.h"
#include "platform/gui/TextDrawing.h"

namespace {

TRect Moved(const TRect& r, Integer dx, Integer dy) { return Rect(r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy); }

}  // namespace

// Halving drops a remainder, so an odd spare pixel stays inside the result: 25 wide with W 16
// gives dx 4 and a rectangle from 4 to 21, 17 wide. When W exceeds the width, dx is negative and
// the result reaches beyond R.
TRect CenterRect(const TRect& R, Integer W, Integer H) {
  const Integer dx = (R.Width() - W) / 2, dy = (R.Height() - H) / 2;
  return Rect(R.Left + dx, R.Top + dy, R.Right - dx, R.Bottom - dy);
}

void TwwDisabledTextColors::Publish(TPublisher<TwwDisabledTextColors>& p) {
  p.Property("ShadeColor", &TwwDisabledTextColors::ShadeColor, &TwwDisabledTextColors::SetShadeColor)
      .Type(TypeInfoColor());
  p.Property("HighlightColor", &TwwDisabledTextColors::HighlightColor, &TwwDisabledTextColors::SetHighlightColor)
      .Type(TypeInfoColor());
}

void TwwDisabledTextColors::Assign(TPersistent* Source) {
  if (auto* other = dynamic_cast<TwwDisabledTextColors*>(Source)) {
    shadeColor_ = other->shadeColor_;
    highlightColor_ = other->highlightColor_;
    return;
  }
  // Any other source, null included, is left to the inherited Assign.
  TPersistent::Assign(Source);
}

TwwSpeedButton::TwwSpeedButton(TComponent* AOwner)
    : TGraphicControl(AOwner), disabledTextColors_(std::make_unique<TwwDisabledTextColors>()) {
  SetBounds(0, 0, 25, 25);
  // Without this style a quick second press arrives as an ordinary click, so rapid clicking counts
  // each time.
  controlStyle_.Exclude(csDoubleClicks);
  // Matches the initial transparent_ of true; SetTransparent returns early on an equal value and
  // would not set it.
  controlStyle_.Exclude(csOpaque);
}

TwwSpeedButton::~TwwSpeedButton() {
  Destroying();
  if (images_) images_->RemoveFreeNotification(this);
}

// The declared defaults (-1, false, true) repeat the field initialisers. They only describe the
// value and do not set it, so the two must be changed together.
void TwwSpeedButton::Publish(TPublisher<TwwSpeedButton>& p) {
  p.Property("ImageIndex", &TwwSpeedButton::ImageIndex, &TwwSpeedButton::SetImageIndex).NoDefault();
  p.Property("Margin", &TwwSpeedButton::Margin, &TwwSpeedButton::SetMargin).Default(-1);
  p.Property("NumGlyphs", &TwwSpeedButton::NumGlyphs, &TwwSpeedButton::SetNumGlyphs).NoDefault();
  p.Property("ShowText", &TwwSpeedButton::ShowText, &TwwSpeedButton::SetShowText).Default(false);
  p.Property("Spacing", &TwwSpeedButton::Spacing, &TwwSpeedButton::SetSpacing).NoDefault();
  p.Property("Transparent", &TwwSpeedButton::Transparent, &TwwSpeedButton::SetTransparent).Default(true);
  p.Property("Caption", &TwwSpeedButton::Caption, &TwwSpeedButton::SetCaption);
  p.Property("DisabledTextColors", &TwwSpeedButton::DisabledTextColors, &TwwSpeedButton::SetDisabledTextColors);
}

// Each setter repaints only on a real change. Values are stored unchecked; Paint tests the image
// index against the list before drawing.
#define KOVAR_WW_SETTER(Setter, Type, Field) \
  void TwwSpeedButton::Setter(Type Value) {  \
    if (Field == Value) return;              \
    Field = Value;                           \
    Invalidate();                            \
  }
KOVAR_WW_SETTER(SetImageIndex, Integer, imageIndex_)
KOVAR_WW_SETTER(SetMargin, Integer, margin_)
KOVAR_WW_SETTER(SetNumGlyphs, Integer, numGlyphs_)
KOVAR_WW_SETTER(SetShowText, bool, showText_)
KOVAR_WW_SETTER(SetSpacing, Integer, spacing_)
KOVAR_WW_SETTER(SetFlat, bool, flat_)
#undef KOVAR_WW_SETTER

void TwwSpeedButton::SetTransparent(bool Value) {
  if (Value == transparent_) return;
  transparent_ = Value;
  if (Value) controlStyle_.Exclude(csOpaque);
  else controlStyle_.Include(csOpaque);
  Invalidate();
}

void TwwSpeedButton::SetImages(TCustomImageList* Value) {
  if (Value == images_) return;
  if (images_) images_->RemoveFreeNotification(this);
  images_ = Value;
  if (Value) Value->FreeNotification(this);
  Invalidate();
}

void TwwSpeedButton::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  // The list is already going away, so the pointer is just dropped.
  if (Operation == opRemove && AComponent == images_) images_ = nullptr;
}

// Only IUnknown is answered, and a refused request nulls the out pointer as COM requires. No
// reference is counted, so holding the interface does not keep the button alive.
HRESULT TwwSpeedButton::QueryInterface(const IID& iid, void** object) {
  if (iid == IID_IUnknown) {
    *object = static_cast<IUnknown*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

void TwwSpeedButton::ActionChange(TObject* Sender, bool CheckDefaults) {
  TGraphicControl::ActionChange(Sender, CheckDefaults);
  auto* action = dynamic_cast<TCustomAction*>(Sender);
  // An index means something only within its own list, so it is taken over only when the action's
  // list and the button share the same images.
  if (!action || !action->ActionList() || !images_ || action->ActionList()->Images() != images_) return;
  if (action->ImageIndex() >= 0 && action->ImageIndex() < images_->Count()) SetImageIndex(action->ImageIndex());
}

void TwwSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  // Stays set until the left button is released; Paint also asks for mouseInside_, so the button
  // looks raised while the pointer is known to be outside.
  if (Button == mbLeft) pressed_ = true;
  Repaint();
}

void TwwSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (Button == mbLeft) pressed_ = false;
  Repaint();
}

void TwwSpeedButton::CMMouseEnter(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  mouseInside_ = true;
  Repaint();
}

void TwwSpeedButton::CMMouseLeave(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  mouseInside_ = false;
  Repaint();
}

void TwwSpeedButton::Paint() {
  TCanvas* canvas = Canvas();
  const bool pressed = pressed_ && mouseInside_;
  // With ImageIndex 8 and NumGlyphs 4, disabled draws image 9, pressed 10 and hot 11. With
  // NumGlyphs 2, only the disabled look has its own image and the others stay at 8.
  Integer index = imageIndex_;
  if (!Enabled()) {
    if (numGlyphs_ > 1) index += 1;
  } else if (pressed) {
    if (numGlyphs_ > 2) index += 2;
  } else if (mouseInside_ && numGlyphs_ > 3) {
    index += 3;
  }
  TRect r = ClientRect();
  Integer pressOffset;
  if (flat_) {
    if ((mouseInside_ && Enabled()) || IsDesigning()) {
      // A copy is used, so the flat look keeps r at the full client area; the framed look below
      // has r shrunk to the inside of its frame by DFCS_ADJUSTRECT.
      TRect edge = r;
      DrawEdge(canvas, &edge, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
    pressOffset = 1;
  } else {
    DrawFrameControl(canvas, &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (pressed ? DFCS_PUSHED : 0));
    pressOffset = 2;
  }
  // A clear brush keeps the caption's text from filling its background over the face.
  canvas->Brush()->SetStyle(bsClear);
  if (margin_ != -1) r = Moved(r, margin_, margin_);
  if (pressed) r = Moved(r, pressOffset, pressOffset);

  const bool withText = showText_ && !Caption().empty();
  if (withText) canvas->Font()->Assign(Font());
  const Integer textHeight = withText ? canvas->TextHeight(Caption()) : 0;
  TRect g = margin_ == -1 && images_ ? CenterRect(r, images_->Width(), images_->Height()) : r;
  // The sideways pixel makes up for the remainder CenterRect drops: in a flat 25 by 25 button, a
  // 16 by 16 image is centred at 4, 4 and drawn at 5, 5.
  g = Moved(g, g.Width() % 2 != 0 ? 1 : 0, 1);
  // Glyph and caption part by equal amounts: text height 13 and spacing 4 move the glyph up 8, and
  // the caption below moves down 8. A caption without a glyph stays in the middle.
  if (withText) g = Moved(g, 0, -(textHeight / 2 + spacing_ / 2));
  // Tests imageIndex_ and not index, because the disabled look can raise -1 to 0, which would be a
  // valid image.
  const bool withGlyph = images_ && imageIndex_ != -1;
  if (withGlyph && index >= 0 && index < images_->Count()) images_->Draw(canvas, g.Left, g.Top, index);
  if (!withText) return;
  TRect t = margin_ == -1 ? CenterRect(r, canvas->TextWidth(Caption()), textHeight) : r;
  if (withGlyph) t = Moved(t, 0, textHeight / 2 + spacing_ / 2);
  constexpr UINT kFlags = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
  if (Enabled()) {
    DrawText(canvas, Caption(), -1, &t, kFlags);
    return;
  }
  const TColor color = canvas->Font()->Color();
  // The highlight goes first, one pixel right and down, and the shade colour over it, which gives
  // the embossed look; the reverse order would cover the caption with its highlight.
  TRect shifted = Moved(t, 1, 1);
  canvas->Font()->SetColor(disabledTextColors_->HighlightColor());
  DrawText(canvas, Caption(), -1, &shifted, kFlags);
  canvas->Font()->SetColor(disabledTextColors_->ShadeColor());
  DrawText(canvas, Caption(), -1, &t, kFlags);
  canvas->Font()->SetColor(color);
}

// Paired with UnregisterWwSpeedButtonClasses, which takes back the same class.
void RegisterWwSpeedButtonClasses() {
  RegisterClass(TwwSpeedButton::StaticClass());
}

void UnregisterWwSpeedButtonClasses() {
  UnRegisterClass(TwwSpeedButton::StaticClass());
}
