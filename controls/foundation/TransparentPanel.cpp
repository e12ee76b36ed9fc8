/*
 * Lets the parent's pixels show through a panel by giving its window the transparent style,
 * answering the erase message without erasing, and painting only the frames. Invalidate and Paint
 * work as a pair through parentRepaintAsked_: the first request goes to the parent and sets the
 * flag, later ones stay with the panel, and Paint clears it for the next round. IsTransparent, not
 * the raw property, decides the behaviour, so a panel being designed paints normally.
 */
#include "controls/foundation/TransparentPanel.h"

#include "platform/gui/EdgeDrawing.h"
#include "platform/gui/Screen.h"

TwwCustomTransparentPanel::TwwCustomTransparentPanel(TComponent* AOwner) : TCustomPanel(AOwner) {
  // Without this style, setting the panel's name does not fill in its caption.
  controlStyle_.Exclude(csSetCaption);
  SetBevelOuter(bvRaised);
}

void TwwCustomTransparentPanel::SetTransparent(bool Value) {
  if (Value == transparent_) return;
  transparent_ = Value;
  if (Value) controlStyle_.Exclude(csOpaque);
  else controlStyle_.Include(csOpaque);
  if (ComponentState().Contains(csLoading) || !HandleAllocated()) return;
  // The window's style follows at once, as a recreated window would take it from CreateParams.
  const Cardinal exStyle = StyleWord(GWL_EXSTYLE);
  SetStyleWord(GWL_EXSTYLE, IsTransparent() ? exStyle | WS_EX_TRANSPARENT : exStyle & ~WS_EX_TRANSPARENT);
  Invalidate();
}

bool TwwCustomTransparentPanel::IsTransparent() const {
  return transparent_ && !ComponentState().Contains(csDesigning);
}

void TwwCustomTransparentPanel::CreateParams(TCreateParams& Params) {
  TCustomPanel::CreateParams(Params);
  if (IsTransparent()) Params.ExStyle |= WS_EX_TRANSPARENT;
}

void TwwCustomTransparentPanel::WndProc(TMessage& Message) {
  if (Message.Msg == WM_ERASEBKGND && IsTransparent()) {
    // A nonzero result tells Windows the background is already erased, so the parent's pixels
    // stay.
    Message.Result = 1;
    return;
  }
  TCustomPanel::WndProc(Message);
}

void TwwCustomTransparentPanel::Invalidate() {
  TWinControl* parent = Parent();
  if (!IsTransparent() || !parent || !parent->HandleAllocated() || parentRepaintAsked_) {
    TCustomPanel::Invalidate();
    return;
  }
  // Set before the requests below, so that an Invalidate coming back from the parent takes the
  // short path above.
  parentRepaintAsked_ = true;
  const TRect under = BoundsRect();
  InvalidateRect(parent->Handle(), &under, true);
  TCustomPanel::Invalidate();
  for (int i = 0; i < ControlCount(); ++i) Controls(i)->Invalidate();
}

void TwwCustomTransparentPanel::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  // Compared before the inherited call, which changes Left and Top.
  const bool moved = ALeft != Left() || ATop != Top();
  TCustomPanel::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (moved && IsTransparent()) Invalidate();
}

void TwwCustomTransparentPanel::AlignControls(TControl* AControl, TRect& Rect) {
  TCustomPanel::AlignControls(AControl, Rect);
  if (IsTransparent()) Invalidate();
}

void TwwCustomTransparentPanel::Paint() {
  parentRepaintAsked_ = false;
  if (IsTransparent()) PaintFrames();
  else TCustomPanel::Paint();
}

void TwwCustomTransparentPanel::PaintFrames() {
  TCanvas* c = Canvas();
  // Each frame shrinks r for the next one. With BevelWidth 1, BorderWidth 2 and both bevels on,
  // the outer bevel takes pixel 0 from the edge, the border 1 and 2, and the inner bevel 3.
  TRect r = ClientRect();
  auto bevel = [&](TPanelBevel b) {
    if (b == bvNone) return;
    const bool lowered = b == bvLowered;
    Frame3D(c, r, lowered ? clBtnShadow : clBtnHighlight, lowered ? clBtnHighlight : clBtnShadow, BevelWidth());
  };
  bevel(BevelOuter());
  // The border: a frame in the panel's colour, the inside left as it is.
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  for (Integer i = 0; i < BorderWidth(); ++i) {
    c->FrameRect(r);
    InflateRect(r, -1, -1);
  }
  bevel(BevelInner());
}
