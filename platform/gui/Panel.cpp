/*
 * Lays out and paints a container panel framed by an optional single line, an outer bevel, a
 * border strip and an inner bevel. FrameWidth adds these up, AlignControls keeps aligned children
 * inside the sum, and Paint draws the same layers from the outside in. The two calculations must
 * agree, or children would cover the frame or leave a gap. Setters that affect the frame therefore
 * realign the children before repainting.
 */
#include "platform/gui/Panel.h"

#include "platform/gui/EdgeDrawing.h"
#include "platform/gui/TextDrawing.h"

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  controlStyle_ = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque,
                                csDoubleClicks, csReplicatable};
  SetColor(clBtnFace);
  SetBounds(0, 0, 185, 41);
}

void TCustomPanel::Publish(TPublisher<TCustomPanel>& p) {
  p.Property("Caption", &TCustomPanel::Caption, &TCustomPanel::SetCaption);
  p.Property("BevelInner", &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner).Default(bvNone);
  p.Property("BevelOuter", &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter).Default(bvRaised);
  p.Property("BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth).Default(1);
  p.Property("BorderWidth", &TCustomPanel::BorderWidth, &TCustomPanel::SetBorderWidth).Default(0);
  p.Property("BorderStyle", &TCustomPanel::BorderStyle, &TCustomPanel::SetBorderStyle).Default(bsNone);
  p.Property("Alignment", &TCustomPanel::Alignment, &TCustomPanel::SetAlignment).Default(taCenter);
  p.Property("FullRepaint", &TCustomPanel::FullRepaint, &TCustomPanel::SetFullRepaint).Default(true);
  PublishParentColorOff(p);
}

// Both bevels share one width, and bvSpace counts like a drawn bevel. A border of 3 with bsSingle
// and two bevels of width 2 gives 3 + 1 + 2 + 2 = 8.
Integer TCustomPanel::FrameWidth() const {
  Integer w = borderWidth_ + (borderStyle_ == bsSingle ? 1 : 0);
  if (bevelOuter_ != bvNone) w += bevelWidth_;
  if (bevelInner_ != bvNone) w += bevelWidth_;
  return w;
}

void TCustomPanel::AlignControls(TControl* AControl, TRect& Rect) {
  const Integer w = FrameWidth();
  // Shrinks before the base class places the children; a width of 8 turns 185 by 41 into 169 by
  // 25.
  InflateRect(Rect, -w, -w);
  TCustomControl::AlignControls(AControl, Rect);
}

void TCustomPanel::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  auto bevel = [&](TPanelBevel b) {
    if (b == bvNone) return;
    if (b == bvSpace) {
      InflateRect(r, -bevelWidth_, -bevelWidth_);
      return;
    }
    // Swapping the two colours is what makes the bevel look sunken or raised.
    Frame3D(c, r, b == bvLowered ? clBtnShadow : clBtnHighlight, b == bvLowered ? clBtnHighlight : clBtnShadow,
            bevelWidth_);
  };
  if (borderStyle_ == bsSingle) {
    c->Brush()->SetStyle(bsSolid);
    // FrameRect draws with the brush, so its colour is set here and again before the fill.
    c->Brush()->SetColor(clWindowFrame);
    c->FrameRect(r);
    InflateRect(r, -1, -1);
  }
  bevel(bevelOuter_);
  // One fill covers the border and the body: the inner bevel only draws its lines over it, so
  // filling the body again would cost a second pass over every pixel of a large panel.
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  InflateRect(r, -borderWidth_, -borderWidth_);
  bevel(bevelInner_);
  if (!Caption().empty()) {
    // A clear brush keeps the text from painting a box behind the caption.
    c->Brush()->SetStyle(bsClear);
    c->Font()->Assign(Font());
    const UINT align = alignment_ == taLeftJustify ? DT_LEFT : alignment_ == taRightJustify ? DT_RIGHT : DT_CENTER;
    DrawText(c, Caption(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS | align);
  }
}

void TCustomPanel::SetBevelInner(TPanelBevel value) {
  bevelInner_ = value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelOuter(TPanelBevel value) {
  bevelOuter_ = value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelWidth(Integer value) {
  // A width of 0 is raised to 1; a bevel is removed with bvNone instead.
  bevelWidth_ = std::max<Integer>(value, 1);
  Realign();
  Invalidate();
}

void TCustomPanel::SetBorderWidth(Integer value) {
  // A negative width would push the children's area outwards over the frame.
  borderWidth_ = std::max<Integer>(value, 0);
  Realign();
  Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle value) {
  borderStyle_ = value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetAlignment(TAlignment value) {
  // Only the caption moves, so the children need no realigning.
  alignment_ = value;
  Invalidate();
}
