/*
 * Scrolls a box by moving its child controls, and lets a splitter resize the control beside it. A
 * change to either scroll bar's properties runs UpdateBars, which measures the children, decides
 * which window bars are needed and ends in ScrollTo; scroll messages, ScrollBy and ScrollInView
 * work out a new position and end there too. ScrollTo sets the offset x_, y_, the children and
 * both sets of bars together, with updating_ set so that its own changes do not start another
 * round. The splitter finds its neighbour on mouse down, resizes it during moves and lets go on
 * mouse up.
 */
#include "platform/gui/ScrollBox.h"

#include <QtWidgets/QWidget>
#include <algorithm>

#include "platform/gui/EdgeDrawing.h"
#include "platform/gui/Screen.h"

// --- TControlScrollBar ---------------------------------------------------------------------

void TControlScrollBar::Publish(TPublisher<TControlScrollBar>& p) {
  p.Property("Range", &TControlScrollBar::Range, &TControlScrollBar::SetRange).Default(0);
  p.Property("Position", &TControlScrollBar::Position, &TControlScrollBar::SetPosition).Default(0);
  p.Property("Increment", &TControlScrollBar::Increment, &TControlScrollBar::SetIncrement).Default(8);
  p.Property("Margin", &TControlScrollBar::Margin, &TControlScrollBar::SetMargin).Default(0);
  p.Property("Visible", &TControlScrollBar::Visible, &TControlScrollBar::SetVisible).Default(true);
  p.Property("Tracking", &TControlScrollBar::Tracking, &TControlScrollBar::SetTracking).Default(false);
}

// A negative range counts as 0. OnChange runs even when the value is the same, so setting it again
// refreshes the owner.
void TControlScrollBar::SetRange(Integer value) {
  range_ = std::max<Integer>(value, 0);
  if (OnChange) OnChange();
}

// Only the lower limit is kept here; the upper one depends on the client size, so the scroll box
// applies it in UpdateBars.
void TControlScrollBar::SetPosition(Integer value) {
  position_ = std::max<Integer>(value, 0);
  if (OnChange) OnChange();
}

void TControlScrollBar::SetVisible(bool value) {
  visible_ = value;
  if (OnChange) OnChange();
}

// Copies the fields directly rather than through the setters, so OnChange runs once, with all
// values in place. OnChange itself is not copied: each bar keeps reporting to its own owner.
void TControlScrollBar::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TControlScrollBar*>(Source)) {
    range_ = s->range_;
    position_ = s->position_;
    increment_ = s->increment_;
    margin_ = s->margin_;
    visible_ = s->visible_;
    tracking_ = s->tracking_;
    if (OnChange) OnChange();
    return;
  }
  TPersistent::Assign(Source);
}

// --- TScrollBox ----------------------------------------------------------------------------

TScrollBox::TScrollBox(TComponent* AOwner)
    : TCustomControl(AOwner),
      horz_(std::make_unique<TControlScrollBar>()),
      vert_(std::make_unique<TControlScrollBar>()),
      bars_(std::make_unique<detail::TWindowScrollBars>(this)) {
  controlStyle_ = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 185, 41);
  horz_->OnChange = [this] { UpdateBars(); };
  vert_->OnChange = [this] { UpdateBars(); };
}

// The handle goes while this is still a TScrollBox: virtual calls made from here still reach its
// overrides, and bars_ still exists. OnChange is cleared first so that a late change cannot start
// UpdateBars during teardown.
TScrollBox::~TScrollBox() {
  Destroying();
  horz_->OnChange = nullptr;
  vert_->OnChange = nullptr;
  DestroyHandle();
}

void TScrollBox::Publish(TPublisher<TScrollBox>& p) {
  p.Property("HorzScrollBar", &TScrollBox::HorzScrollBar, &TScrollBox::SetHorzScrollBar);
  p.Property("VertScrollBar", &TScrollBox::VertScrollBar, &TScrollBox::SetVertScrollBar);
  p.Property("AutoScroll", &TScrollBox::AutoScroll, &TScrollBox::SetAutoScroll).Default(true);
  p.Property("BorderStyle", &TScrollBox::BorderStyle, &TScrollBox::SetBorderStyle).Default(bsSingle);
}

// What the shown bars leave free, at least 0: a 185 by 41 box with only the vertical bar gives 169
// by 41.
TRect TScrollBox::ClientRect() const {
  return Rect(0, 0, std::max<Integer>(0, Width() - bars_->VertWidth()), std::max<Integer>(0, Height() - bars_->HorzHeight()));
}

void TScrollBox::SetAutoScroll(bool value) {
  autoScroll_ = value;
  UpdateBars();
}

// The border is drawn inside the client area and takes nothing from it, so a repaint is enough.
void TScrollBox::SetBorderStyle(TBorderStyle value) {
  borderStyle_ = value;
  Invalidate();
}

void TScrollBox::Paint() {
  Canvas()->Brush()->SetStyle(bsSolid);
  Canvas()->Brush()->SetColor(Color());
  Canvas()->FillRect(Rect(0, 0, Width(), Height()));
  if (borderStyle_ == bsSingle) {
    TRect r = Rect(0, 0, Width(), Height());
    DrawEdge(Canvas(), &r, EDGE_SUNKEN, BF_RECT);
  }
}

void TScrollBox::CalcAutoRange() {
  // With AutoScroll on, the measured ranges replace ones set by hand; with it off, those stand.
  if (!autoScroll_ || updating_) return;
  // The children's extent at scroll position zero, plus the margins.
  Integer right = 0, bottom = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!c->Visible() || c->Align() != alNone) continue;
    // Left is the scrolled place, so the offset is added back: a child at 50 in a box scrolled by
    // 30, 100 wide with a margin of 10, reaches 190.
    right = std::max(right, c->Left() + x_ + c->Width() + horz_->Margin());
    bottom = std::max(bottom, c->Top() + y_ + c->Height() + vert_->Margin());
  }
  // SetRange calls back into UpdateBars, which would measure again without this flag.
  updating_ = true;
  horz_->SetRange(right);
  vert_->SetRange(bottom);
  updating_ = false;
}

void TScrollBox::UpdateBars() {
  if (updating_) return;
  CalcAutoRange();
  // A bar that appears takes 16 pixels from the client area the other is measured by, hence a
  // second pass. With ranges of 300 by 100 in a 185 by 41 box without bars, the first pass shows
  // both and the second sets the pages to the remaining 169 by 25.
  for (int pass = 0; pass < 2; ++pass) {
    const TRect c = ClientRect();
    SCROLLINFO h;
    h.fMask = SIF_ALL;
    const bool needH = horz_->Visible() && horz_->Range() > c.Width();
    // nMax is the last unit, not the count: a range of 300 gives 299, and with a page of 169 the
    // last position is 131, the same as 300 - 169 below. A maximum of 0 makes SetInfo hide the
    // bar.
    h.nMax = needH ? horz_->Range() - 1 : 0;
    h.nPage = static_cast<UINT>(std::max<Integer>(c.Width(), 1));
    h.nPos = horz_->Position();
    bars_->SetInfo(SB_HORZ, h, true);
    SCROLLINFO v;
    v.fMask = SIF_ALL;
    const bool needV = vert_->Visible() && vert_->Range() > c.Height();
    v.nMax = needV ? vert_->Range() - 1 : 0;
    v.nPage = static_cast<UINT>(std::max<Integer>(c.Height(), 1));
    v.nPos = vert_->Position();
    bars_->SetInfo(SB_VERT, v, true);
  }
  const TRect c = ClientRect();
  ScrollTo(std::clamp<Integer>(horz_->Position(), 0, std::max<Integer>(0, horz_->Range() - c.Width())),
           std::clamp<Integer>(vert_->Position(), 0, std::max<Integer>(0, vert_->Range() - c.Height())));
}

// Does not check the upper limit; that is left to callers. Children move against the offset: going
// from 0 to 40 takes a child from 50 to 10, so its Left plus x_ stays 50, the sum CalcAutoRange
// relies on.
void TScrollBox::ScrollTo(Integer x, Integer y) {
  const Integer dx = x_ - x, dy = y_ - y;
  x_ = x;
  y_ = y;
  // Holds off UpdateBars while the positions are set, and CalcAutoRange while only some of the
  // children have moved.
  updating_ = true;
  horz_->SetPosition(x);
  vert_->SetPosition(y);
  if (dx != 0 || dy != 0) {
    DisableAlign();
    for (int i = 0; i < ControlCount(); ++i) {
      TControl* c = Controls(i);
      c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
    }
    EnableAlign();
  }
  updating_ = false;
  // This moves the window bars, and so is also the answer to a scroll message.
  SCROLLINFO info;
  info.fMask = SIF_POS;
  info.nPos = x;
  bars_->SetInfo(SB_HORZ, info, true);
  info.nPos = y;
  bars_->SetInfo(SB_VERT, info, true);
  Invalidate();
}

// A positive delta moves the contents right or down, so it lowers the offset: 20 from an offset of
// 50 gives 30.
void TScrollBox::ScrollBy(Integer DeltaX, Integer DeltaY) {
  const TRect c = ClientRect();
  ScrollTo(std::clamp<Integer>(x_ - DeltaX, 0, std::max<Integer>(0, horz_->Range() - c.Width())),
           std::clamp<Integer>(y_ - DeltaY, 0, std::max<Integer>(0, vert_->Range() - c.Height())));
}

// Works for direct children and scrolls just far enough. In a client area 169 wide, a control at
// 150 with a width of 40 ends at 190, so the offset grows by 21; one at -20 lowers it by 20.
void TScrollBox::ScrollInView(TControl* AControl) {
  if (!AControl || AControl->Parent() != this) return;
  const TRect c = ClientRect();
  Integer x = x_, y = y_;
  if (AControl->Left() < 0) x += AControl->Left();
  else if (AControl->Left() + AControl->Width() > c.Width()) x += AControl->Left() + AControl->Width() - c.Width();
  if (AControl->Top() < 0) y += AControl->Top();
  else if (AControl->Top() + AControl->Height() > c.Height()) y += AControl->Top() + AControl->Height() - c.Height();
  ScrollTo(std::max<Integer>(x, 0), std::max<Integer>(y, 0));
}

void TScrollBox::CreateWindowHandleDone() {
  TCustomControl::CreateWindowHandleDone();
  // The base call has to come first, as it makes the widget the bars are put on.
  bars_->Attach(WidgetIfAllocated());
  UpdateBars();
}

void TScrollBox::DestroyWnd() {
  // The bars must be forgotten before the base destroys the window that owns them.
  bars_->Detach();
  TCustomControl::DestroyWnd();
}

void TScrollBox::BoundsChanged() {
  TCustomControl::BoundsChanged();
  // SetInfo lays the bars out only when one appears or goes, so a plain change of size needs this
  // call.
  bars_->Place();
  UpdateBars();
}

void TScrollBox::AlignControls(TControl* AControl, TRect& Rect) {
  TCustomControl::AlignControls(AControl, Rect);
  CalcAutoRange();
}

void TScrollBox::Loaded() {
  TCustomControl::Loaded();
  UpdateBars();
}

void TScrollBox::WMHScroll(TMessage& Message) {
  const auto code = static_cast<WPARAM>(Message.WParam & 0xFFFF);
  // The position travels in the upper 16 bits and is read as signed.
  const auto pos = static_cast<Integer>(static_cast<SmallInt>((Message.WParam >> 16) & 0xFFFF));
  const TRect c = ClientRect();
  Integer x = x_;
  switch (code) {
    case SB_LINELEFT: x -= horz_->Increment(); break;
    case SB_LINERIGHT: x += horz_->Increment(); break;
    case SB_PAGELEFT: x -= c.Width(); break;
    case SB_PAGERIGHT: x += c.Width(); break;
    case SB_THUMBTRACK: if (!horz_->Tracking()) return; x = pos; break;
    case SB_THUMBPOSITION: x = pos; break;
    case SB_LEFT: x = 0; break;
    // Deliberately past the end; the clamp below brings it to the last page, 131 for a range of
    // 300 and a width of 169.
    case SB_RIGHT: x = horz_->Range(); break;
    default: return;
  }
  ScrollTo(std::clamp<Integer>(x, 0, std::max<Integer>(0, horz_->Range() - c.Width())), y_);
}

// The same steps along the other axis. A page down from 60 with a range of 100 and a height of 25
// asks for 85 and stops at 75; SB_ENDSCROLL falls to the default and moves nothing.
void TScrollBox::WMVScroll(TMessage& Message) {
  const auto code = static_cast<WPARAM>(Message.WParam & 0xFFFF);
  const auto pos = static_cast<Integer>(static_cast<SmallInt>((Message.WParam >> 16) & 0xFFFF));
  const TRect c = ClientRect();
  Integer y = y_;
  switch (code) {
    case SB_LINEUP: y -= vert_->Increment(); break;
    case SB_LINEDOWN: y += vert_->Increment(); break;
    case SB_PAGEUP: y -= c.Height(); break;
    case SB_PAGEDOWN: y += c.Height(); break;
    case SB_THUMBTRACK: if (!vert_->Tracking()) return; y = pos; break;
    case SB_THUMBPOSITION: y = pos; break;
    case SB_TOP: y = 0; break;
    case SB_BOTTOM: y = vert_->Range(); break;
    default: return;
  }
  ScrollTo(x_, std::clamp<Integer>(y, 0, std::max<Integer>(0, vert_->Range() - c.Height())));
}

// --- TSplitter -----------------------------------------------------------------------------

TSplitter::TSplitter(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetAlign(alLeft);
  SetBounds(0, 0, 3, 100);
  SetCursor(crHSplit);
}

void TSplitter::Publish(TPublisher<TSplitter>& p) {
  p.Property("MinSize", &TSplitter::MinSize, &TSplitter::SetMinSize).Default(30);
  p.Property("ResizeStyle", &TSplitter::ResizeStyle, &TSplitter::SetResizeStyle).Default(rsPattern);
  p.Property("Beveled", &TSplitter::Beveled, &TSplitter::SetBeveled).Default(false);
  p.Property("OnCanResize", &TSplitter::OnCanResize);
  p.Property("OnMoved", &TSplitter::OnMoved);
}

void TSplitter::SetBeveled(bool value) {
  beveled_ = value;
  Invalidate();
}

// The edges must meet exactly: with alLeft, a control at 0 that is 120 wide matches a splitter at
// 120, but not one at 121. With another alignment, such as alClient, the result is null and a drag
// does nothing.
TControl* TSplitter::FindControl() const {
  if (!Parent()) return nullptr;
  // The control aligned the same way whose far edge touches the splitter.
  for (int i = 0; i < Parent()->ControlCount(); ++i) {
    TControl* c = Parent()->Controls(i);
    if (c == this || !c->Visible() || c->Align() != Align()) continue;
    switch (Align()) {
      case alLeft: if (c->Left() + c->Width() == Left()) return c; break;
      case alRight: if (c->Left() == Left() + Width()) return c; break;
      case alTop: if (c->Top() + c->Height() == Top()) return c; break;
      case alBottom: if (c->Top() == Top() + Height()) return c; break;
      default: break;
    }
  }
  return nullptr;
}

void TSplitter::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(ClientRect());
  if (beveled_) {
    TRect r = ClientRect();
    DrawEdge(c, &r, BDR_RAISEDINNER, BF_RECT);
  }
}

void TSplitter::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  target_ = FindControl();
  if (!target_) return;
  // Screen coordinates, because the splitter can itself move as its neighbour is resized, which
  // would shift its own coordinates under the mouse.
  const TPoint p = ClientToScreen(Point(X, Y));
  const bool horizontal = Align() == alLeft || Align() == alRight;
  downPos_ = horizontal ? p.X : p.Y;
  startSize_ = horizontal ? target_->Width() : target_->Height();
}

void TSplitter::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (!target_) return;
  const TPoint p = ClientToScreen(Point(X, Y));
  const bool horizontal = Align() == alLeft || Align() == alRight;
  // Measured from the start of the drag, not from the last move. A width of 120 dragged 30 to the
  // right becomes 150, or 90 with alRight, where the control lies on the other side.
  Integer delta = (horizontal ? p.X : p.Y) - downPos_;
  if (Align() == alRight || Align() == alBottom) delta = -delta;
  // The minimum is applied before OnCanResize is asked; a refusal leaves the control at its
  // present size and the drag goes on.
  Integer size = std::max(startSize_ + delta, minSize_);
  bool accept = true;
  OnCanResize.CallIfAssigned(this, size, accept);
  if (!accept) return;
  if (horizontal) target_->SetWidth(size);
  else target_->SetHeight(size);
}

void TSplitter::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (!target_) return;
  // Cleared before the event, so the drag is already over when OnMoved runs. It runs after a press
  // without any movement too.
  target_ = nullptr;
  OnMoved.CallIfAssigned(this);
}
