// The tracking loops of a floating tool window's frame: they hold the capture and read their
// own messages, so the pointer's moves and the ending press or release come in order.
#include <algorithm>
#include <memory>

#include "platform/gui/Application.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/DesktopCanvas.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Screen.h"
#include "report/designer/DragOutline.h"
#include "report/designer/ToolWindow97.h"

namespace {

// The hit codes of the four sides and four corners are consecutive, from HTLEFT (10) to
// HTBOTTOMRIGHT (17), so one range check covers them.
bool SizingCode(WPARAM code) { return code >= static_cast<WPARAM>(HTLEFT) && code <= static_cast<WPARAM>(HTBOTTOMRIGHT); }

// Swallowed by the loops: keys (unless the loop reads them) and the other buttons.
bool Swallowed(Cardinal message) {
  switch (message) {
    case WM_KEYDOWN: case WM_KEYUP: case WM_SYSKEYDOWN: case WM_SYSKEYUP:
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK:
      return true;
    default:
      return false;
  }
}

// The pending paints done before the desktop freezes, so that the frozen picture is current.
void FlushPaintMessages() {
  TMsg msg;
  while (PeekMessage(msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessage(msg);
  // A quit message removed here is posted again with its exit code, so the tracking loop that
  // follows still meets it and ends.
  if (PeekMessage(msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) PostQuitMessage(static_cast<Integer>(msg.wParam));
}

// The locked desktop and its canvas for the length of a loop.
struct TLockedDesktop {
  // The lock keeps other windows from painting over the outline; DCX_LOCKWINDOWUPDATE is what lets
  // this canvas draw all the same. dc can be null, so users test it before drawing.
  TLockedDesktop() {
    LockWindowUpdate(GetDesktopWindow());
    dc = GetDCEx(GetDesktopWindow(), nullptr, DCX_WINDOW | DCX_CACHE | DCX_LOCKWINDOWUPDATE);
  }
  ~TLockedDesktop() {
    if (dc) ReleaseDC(GetDesktopWindow(), dc);
    LockWindowUpdate(nullptr);
  }
  // A copy would release the canvas and lift the lock a second time.
  TLockedDesktop(const TLockedDesktop&) = delete;
  TLockedDesktop& operator=(const TLockedDesktop&) = delete;
  HDC dc = nullptr;
};

}  // namespace

// Takes over presses on the sizing border and the close button of a floating window; everything
// else, and any press while docked, goes to the inherited handler. A sizing press is used up even
// when the resize is cancelled.
void TppCustomToolWindow97::WMNCLButtonDown(TMessage& Message) {
  if (!docked_ && SizingCode(Message.WParam)) {
    TRect r;
    if (TrackResize(static_cast<Integer>(Message.WParam), r)) {
      {
        BeginUpdate();
        try {
          SetBounds(r.Left, r.Top, r.Width(), r.Height());
        } catch (...) {
          // EndUpdate must match BeginUpdate on the failing path too, or updates would stay held
          // back.
          EndUpdate();
          throw;
        }
        EndUpdate();
      }
      Relayout();
      MoveOnScreen(true);
    }
    return;
  }
  if (!docked_ && Message.WParam == static_cast<WPARAM>(HTCLOSE) && closeButton_) {
    TrackCloseButton();
    return;
  }
  KOVAR_INHERITED_MESSAGE(Message);
}

// Follows the mouse from the press on the close button to its release, in a message loop of its
// own. The window is hidden and OnClose called only after the capture is released and the button
// drawn up again.
void TppCustomToolWindow97::TrackCloseButton() {
  if (!HandleAllocated()) return;
  const HWND wnd = Handle();
  bool accepted = false;
  SetCloseButtonDown(true);
  SetCapture(wnd);
  try {
    TMsg msg;
    // Also ends when something dispatched below takes the capture away; accepted is then still
    // false and the window stays.
    while (GetCapture() == wnd) {
      if (!GetMessage(msg, nullptr, 0, 0)) {
        // The quit message is passed on to the outer loop, which would otherwise never see it.
        PostQuitMessage(static_cast<Integer>(msg.wParam));
        break;
      }
      const bool done = [&] {
        switch (msg.message) {
          case WM_MOUSEMOVE: {
            // Client coordinates of the capture window, taken to the window's own.
            const TMessage m{msg.message, msg.wParam, msg.lParam, 0};
            const TRect insets = NonClientInsets();
            // With insets of 4 at the left and 20 at the top, a pointer at client (10, -15) is at
            // (14, 5) in the window, which is where the button's rectangle is measured.
            SetCloseButtonDown(CloseButtonRect().Contains(Point(m.XPos() + insets.Left, m.YPos() + insets.Top)));
            return false;
          }
          case WM_LBUTTONUP:
            // Goes by the state after the last move, so letting go away from the button cancels.
            accepted = closeButtonDown_;
            return true;
          case WM_LBUTTONDOWN:
          case WM_LBUTTONDBLCLK:
            // A new press while waiting for the release means the release was missed; the loop
            // ends without closing.
            return true;
          case WM_KEYDOWN:
          case WM_KEYUP:
          case WM_SYSKEYDOWN:
          case WM_SYSKEYUP:
          case WM_RBUTTONDOWN:
          case WM_RBUTTONUP:
          case WM_RBUTTONDBLCLK:
          case WM_MBUTTONDOWN:
          case WM_MBUTTONUP:
          case WM_MBUTTONDBLCLK:
            return false;
          default:
            TranslateMessage(msg);
            DispatchMessage(msg);
            return false;
        }
      }();
      if (done) break;
    }
  } catch (...) {
    if (GetCapture() == wnd) ReleaseCapture();
    SetCloseButtonDown(false);
    throw;
  }
  if (GetCapture() == wnd) ReleaseCapture();
  SetCloseButtonDown(false);
  if (!accepted) return;
  // Hidden first, so the OnClose handler finds the window already invisible.
  SetVisible(false);
  if (OnClose) OnClose(this);
}

// Follows a border drag with an outline only; the window itself keeps its bounds until the caller
// applies NewRect. NewRect holds the present bounds unless true is returned. SizingBegin is
// matched by one SizingEnd, which is told whether the drag was accepted, also when the loop
// throws.
bool TppCustomToolWindow97::TrackResize(Integer HitCode, TRect& NewRect) {
  NewRect = BoundsRect();
  if (!HandleAllocated()) return false;
  const HWND wnd = Handle();
  // A corner code sets one horizontal and one vertical flag, a side code just one.
  const bool moveLeft = HitCode == HTLEFT || HitCode == HTTOPLEFT || HitCode == HTBOTTOMLEFT;
  const bool moveRight = HitCode == HTRIGHT || HitCode == HTTOPRIGHT || HitCode == HTBOTTOMRIGHT;
  const bool moveTop = HitCode == HTTOP || HitCode == HTTOPLEFT || HitCode == HTTOPRIGHT;
  const bool moveBottom = HitCode == HTBOTTOM || HitCode == HTBOTTOMLEFT || HitCode == HTBOTTOMRIGHT;
  Integer minWidth = 0, minHeight = 0;
  GetMinClientSize(minWidth, minHeight);
  const TRect insets = NonClientInsets();
  // The minimum is given for the client area, while the rectangles below are outer bounds, so the
  // frame is added.
  minWidth += insets.Left + insets.Right;
  minHeight += insets.Top + insets.Bottom;
  bool freeSizing = true, clip = true;
  GetSizingOptions(freeSizing, clip);

  SizingBegin(HitCode);
  bool accepted = false;
  const TRect start = BoundsRect();
  TRect shown = start;
  const TPoint frame = ppFrameSize(resizable_);
  const auto brush = ppHalftoneBrush();
  TPoint origin;
  GetCursorPos(origin);
  TPoint last = origin;
  sizingCursor_ = origin;
  resizing_ = true;
  // Clears the flag on every way out. It lasts until the function returns, so SizingEnd still gets
  // the last tracked point from SizingCursor.
  struct TResizing {
    bool& flag;
    ~TResizing() { flag = false; }
  } resizing{resizing_};
  {
    // Must come before the lock, since windows cannot paint while it holds.
    FlushPaintMessages();
    TLockedDesktop desktop;
    SetCapture(wnd);
    const TRect area = ppWorkArea();
    if (clip) ClipCursor(&area);
    // Undoes capture, clipping and outline. It has to run inside this block, while the desktop is
    // still locked and its canvas valid.
    auto finish = [&] {
      if (GetCapture() == wnd) ReleaseCapture();
      ClipCursor(nullptr);
      if (desktop.dc) ppDrawDragRect(desktop.dc, nullptr, frame, &shown, frame, brush.get());
    };
    try {
      if (desktop.dc) ppDrawDragRect(desktop.dc, &shown, frame, nullptr, frame, brush.get());
      TMsg msg;
      while (GetCapture() == wnd) {
        if (!GetMessage(msg, nullptr, 0, 0)) {
          PostQuitMessage(static_cast<Integer>(msg.wParam));
          break;
        }
        if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) {
          // Escape leaves with accepted false; other plain keys are dropped.
          if (msg.wParam == VK_ESCAPE) break;
          continue;
        }
        if (msg.message == WM_LBUTTONUP) {
          accepted = true;
          break;
        }
        if (msg.message == WM_LBUTTONDOWN || msg.message == WM_LBUTTONDBLCLK) break;
        if (Swallowed(msg.message)) continue;
        if (msg.message != WM_MOUSEMOVE) {
          TranslateMessage(msg);
          DispatchMessage(msg);
          continue;
        }
        // The move's own place (the capture window's client coordinates) on the screen, kept
        // inside the work area while the cursor is clipped to it.
        const TMessage m{msg.message, msg.wParam, msg.lParam, 0};
        TPoint at = ClientToScreen(Point(m.XPos(), m.YPos()));
        if (clip) {
          // The right and bottom edges lie outside the area, hence the - 1: from 0 to 1920 the
          // last allowed column is 1919.
          at.X = std::clamp(at.X, area.Left, area.Right - 1);
          at.Y = std::clamp(at.Y, area.Top, area.Bottom - 1);
        }
        // A move message can arrive without a change of place; skipping it saves a needless
        // redraw.
        if (at == last) continue;
        last = at;
        sizingCursor_ = at;
        // Measured from the start of the drag and applied to the starting bounds, so limits met at
        // one step do not carry over into the next.
        const Integer dx = at.X - origin.X, dy = at.Y - origin.Y;
        TRect r = start;
        if (moveLeft) r.Left += dx;
        if (moveRight) r.Right += dx;
        if (moveTop) r.Top += dy;
        if (moveBottom) r.Bottom += dy;
        // The dragged edge gives way and the opposite one stays. With left 100, right 300, a
        // minimum of 80 and the left edge dragged by 150, left becomes 250, the width 50 is too
        // small, and left is set back to 220.
        if (r.Width() < minWidth) (moveLeft ? r.Left = r.Right - minWidth : r.Right = r.Left + minWidth);
        if (r.Height() < minHeight) (moveTop ? r.Top = r.Bottom - minHeight : r.Bottom = r.Top + minHeight);
        SizingUpdate(r, start);
        if (desktop.dc) ppDrawDragRect(desktop.dc, &r, frame, &shown, frame, brush.get());
        // Kept as the outline to erase at the next step, and as the result if the button is
        // released now.
        shown = r;
      }
    } catch (...) {
      finish();
      SizingEnd(false);
      throw;
    }
    finish();
  }
  SizingEnd(accepted);
  if (accepted) NewRect = shown;
  return accepted;
}

// During a resize this gives the point the loop last worked with, already held inside the work
// area when clipping is on; otherwise it asks for the live cursor position.
TPoint TppCustomToolWindow97::SizingCursor() const {
  if (resizing_) return sizingCursor_;
  TPoint p;
  GetCursorPos(p);
  return p;
}
