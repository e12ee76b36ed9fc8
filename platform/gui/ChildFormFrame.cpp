// The frame of a form placed inside another control. A top-level form's frame is the window
// manager's; a form standing in a control has none from it, so it keeps, draws and hit-tests its
// own as a window procedure does for a child window with a caption: a raised border, a caption
// bar that moves the form when dragged and, for a sizeable style, edges that size it.
//
// A form placed inside another control (SetParent) is a child window of that control: moved in its
// parent's client coordinates without the work-area clamping of a top-level window, shown and
// hidden with its parent, freed with it, and never the active form (the activation of its top-level
// window is not its own). Taken out again it is a top-level window. Unless its BorderStyle is
// bsNone it keeps a frame of its own (through the frame messages above): a raised border of 4
// pixels when sizeable, 3 when fixed, and a caption bar (15 pixels for tool windows, 19 for others,
// the line below it included) showing Caption, in the active colours while the focus is inside the
// form. A left press on the bar takes the capture, brings the form above its siblings and moves it
// with the pointer until the release; on a sizeable frame's edges and corners it sizes the form,
// never below the frame and a caption bar's height of the bar. Width and Height take in the frame;
// ClientRect lies inside it.
#include <QtWidgets/QWidget>
#include <algorithm>

#include "platform/gui/EdgeDrawing.h"
#include "platform/gui/Form.h"
#include "platform/gui/Screen.h"

namespace {

bool IsToolStyle(TFormBorderStyle Style) { return Style == bsToolWindow || Style == bsSizeToolWin; }

bool SizesLeft(LRESULT Hit) { return Hit == HTLEFT || Hit == HTTOPLEFT || Hit == HTBOTTOMLEFT; }
bool SizesRight(LRESULT Hit) { return Hit == HTRIGHT || Hit == HTTOPRIGHT || Hit == HTBOTTOMRIGHT; }
bool SizesTop(LRESULT Hit) { return Hit == HTTOP || Hit == HTTOPLEFT || Hit == HTTOPRIGHT; }
bool SizesBottom(LRESULT Hit) { return Hit == HTBOTTOM || Hit == HTBOTTOMLEFT || Hit == HTBOTTOMRIGHT; }

// Where a point of a sizeable frame falls: an edge, or a corner within Corner pixels of one.
LRESULT SizingHit(Integer X, Integer Y, Integer Width, Integer Height, Integer Border, Integer Corner) {
  const bool left = X < Border, right = X >= Width - Border, top = Y < Border, bottom = Y >= Height - Border;
  if (!left && !right && !top && !bottom) return HTNOWHERE;
  const bool nearLeft = X < Corner, nearRight = X >= Width - Corner;
  const bool nearTop = Y < Corner, nearBottom = Y >= Height - Corner;
  if ((left || top) && nearLeft && nearTop) return HTTOPLEFT;
  if ((right || top) && nearRight && nearTop) return HTTOPRIGHT;
  if ((left || bottom) && nearLeft && nearBottom) return HTBOTTOMLEFT;
  if ((right || bottom) && nearRight && nearBottom) return HTBOTTOMRIGHT;
  if (left) return HTLEFT;
  if (right) return HTRIGHT;
  return top ? HTTOP : HTBOTTOM;
}

}  // namespace

bool TCustomForm::HasChildFrame() const { return Parent() && borderStyle_ != bsNone; }

bool TCustomForm::ChildFrameSizeable() const { return borderStyle_ == bsSizeable || borderStyle_ == bsSizeToolWin; }

Integer TCustomForm::ChildBorderWidth() const {
  return GetSystemMetrics(ChildFrameSizeable() ? SM_CXSIZEFRAME : SM_CXFIXEDFRAME);
}

// The bar and the line below it.
Integer TCustomForm::ChildCaptionHeight() const {
  return GetSystemMetrics(IsToolStyle(borderStyle_) ? SM_CYSMCAPTION : SM_CYCAPTION);
}

TRect TCustomForm::CaptionRect() const {
  if (!HasChildFrame()) return TRect{};
  const Integer f = ChildBorderWidth();
  return Rect(f, f, std::max(f, Width() - f), f + ChildCaptionHeight() - 1);
}

void TCustomForm::WMNCCalcSize(TMessage& Message) {
  if (!HasChildFrame()) {
    KOVAR_INHERITED_MESSAGE(Message);
    return;
  }
  TRect& r = reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam)->rgrc[0];
  const Integer f = ChildBorderWidth();
  r.Left += f;
  r.Top += f + ChildCaptionHeight();
  r.Right = std::max(r.Left, r.Right - f);
  r.Bottom = std::max(r.Top, r.Bottom - f);
}

void TCustomForm::WMNCHitTest(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  if (!HasChildFrame() || Message.Result != HTNOWHERE) return;
  const TPoint at = ScreenToClient(Point(Message.XPos(), Message.YPos()));
  const TPoint offset = ClientOffset();
  const Integer x = at.X + offset.X, y = at.Y + offset.Y;
  const Integer f = ChildBorderWidth(), h = ChildCaptionHeight();
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return;
  if (ChildFrameSizeable()) {
    if (const LRESULT edge = SizingHit(x, y, Width(), Height(), f, f + h); edge != HTNOWHERE) {
      Message.Result = edge;
      return;
    }
  }
  if (x >= f && x < Width() - f && y >= f && y < f + h) Message.Result = HTCAPTION;
}

void TCustomForm::WMNCPaint(TMessage& Message) {
  if (!HasChildFrame()) {
    KOVAR_INHERITED_MESSAGE(Message);
    return;
  }
  HDC dc = GetWindowDC(Handle());
  if (!dc) return;
  if (Message.WParam) dc->SetClipRegion(reinterpret_cast<const QRegion*>(Message.WParam));
  const Integer f = ChildBorderWidth(), h = ChildCaptionHeight();
  TRect r = Rect(0, 0, Width(), Height());
  DrawEdge(dc, r, EDGE_RAISED, BF_RECT | BF_ADJUST);
  dc->Brush()->SetStyle(bsSolid);
  dc->Brush()->SetColor(clBtnFace);
  for (Integer i = 2; i < f; ++i) {
    dc->FrameRect(r);
    r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  }
  dc->FillRect(Rect(f, f + h - 1, Width() - f, f + h));
  const UINT flags = DC_TEXT | (captionActive_ ? DC_ACTIVE : 0) | (IsToolStyle(borderStyle_) ? DC_SMALLCAP : 0);
  DrawCaption(dc, CaptionRect(), Caption(), flags);
  ReleaseDC(Handle(), dc);
}

void TCustomForm::WMNCLButtonDown(TMessage& Message) {
  const LRESULT hit = static_cast<LRESULT>(Message.WParam);
  const bool sizing = SizesLeft(hit) || SizesRight(hit) || SizesTop(hit) || SizesBottom(hit);
  if (!HasChildFrame() || (hit != HTCAPTION && !sizing)) {
    KOVAR_INHERITED_MESSAGE(Message);
    return;
  }
  // The window dragged comes above its siblings, as one clicked does.
  BringToFront();
  if (QWidget* w = WidgetIfAllocated()) w->raise();
  frameTracking_ = hit;
  trackStart_ = Point(Message.XPos(), Message.YPos());
  trackBounds_ = BoundsRect();
  SetCaptureControl(this);
}

void TCustomForm::TrackChildFrame(const TPoint& At) {
  const Integer dx = At.X - trackStart_.X, dy = At.Y - trackStart_.Y;
  TRect r = trackBounds_;
  if (frameTracking_ == HTCAPTION) {
    SetBounds(r.Left + dx, r.Top + dy, r.Width(), r.Height());
    return;
  }
  // The frame and a piece of the caption bar stay whole however small the form is made.
  const TRect frame = FrameInsets();
  const Integer minWidth = frame.Left + frame.Right + ChildCaptionHeight();
  const Integer minHeight = frame.Top + frame.Bottom;
  if (SizesLeft(frameTracking_)) r.Left = std::min(r.Left + dx, r.Right - minWidth);
  if (SizesRight(frameTracking_)) r.Right = std::max(r.Right + dx, r.Left + minWidth);
  if (SizesTop(frameTracking_)) r.Top = std::min(r.Top + dy, r.Bottom - minHeight);
  if (SizesBottom(frameTracking_)) r.Bottom = std::max(r.Bottom + dy, r.Top + minHeight);
  SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

void TCustomForm::EndChildFrameTracking() {
  frameTracking_ = HTNOWHERE;
  if (GetCaptureControl() == this) SetCaptureControl(nullptr);
}

void TCustomForm::WndProc(TMessage& Message) {
  if (frameTracking_ != HTNOWHERE) {
    switch (Message.Msg) {
      case WM_MOUSEMOVE:
      case WM_LBUTTONUP: {
        // The pointer's screen point: the form moves under it, its client points with it.
        TPoint at;
        GetCursorPos(at);
        TrackChildFrame(at);
        if (Message.Msg == WM_LBUTTONUP) EndChildFrameTracking();
        Message.Result = 0;
        return;
      }
      case WM_CAPTURECHANGED:
        frameTracking_ = HTNOWHERE;
        break;
      default:
        break;
    }
  }
  const Cardinal msg = Message.Msg;
  TWinControl::WndProc(Message);
  // Only these leave the form alive for sure (CM_RELEASE, for one, frees it).
  if (msg != CM_ENTER && msg != CM_EXIT && msg != CM_TEXTCHANGED) return;
  if (!HasChildFrame()) return;
  if (msg != CM_TEXTCHANGED) captionActive_ = msg == CM_ENTER;
  if (HandleAllocated()) FrameChanged();
}
