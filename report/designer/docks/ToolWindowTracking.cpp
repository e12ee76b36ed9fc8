// The tracking loops of a floating tool window's frame: they hold the capture and read their
// own messages, so the pointer's moves and the ending press or release come in order.
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/DesktopCanvas.h"
#include "platform/gui/GraphicsObjects.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Screen.h"
#include "report/designer/docks/DragOutline.h"
#include "report/designer/docks/ToolWindow97.h"
#include "report/designer/docks/TrackingLoop.h"
#include "report/designer/docks/Toolbar97.h"

namespace {

bool SizingCode(WPARAM code) { return code >= static_cast<WPARAM>(HTLEFT) && code <= static_cast<WPARAM>(HTBOTTOMRIGHT); }

// The locked desktop and its canvas for the length of a loop.
struct TLockedDesktop {
  TLockedDesktop() {
    LockWindowUpdate(GetDesktopWindow());
    dc = GetDCEx(GetDesktopWindow(), nullptr, DCX_WINDOW | DCX_CACHE | DCX_LOCKWINDOWUPDATE);
  }
  ~TLockedDesktop() {
    if (dc) ReleaseDC(GetDesktopWindow(), dc);
    LockWindowUpdate(nullptr);
  }
  TLockedDesktop(const TLockedDesktop&) = delete;
  TLockedDesktop& operator=(const TLockedDesktop&) = delete;
  HDC dc = nullptr;
};

}  // namespace

void ppFlushPaintMessages() {
  TMsg msg;
  while (PeekMessage(msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessage(msg);
  if (PeekMessage(msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) PostQuitMessage(static_cast<Integer>(msg.wParam));
}

void TppCustomToolWindow97::WMNCLButtonDown(TMessage& Message) {
  if (!docked_ && SizingCode(Message.WParam)) {
    TRect r;
    if (TrackResize(static_cast<Integer>(Message.WParam), r)) {
      {
        BeginUpdate();
        try {
          SetBounds(r.Left, r.Top, r.Width(), r.Height());
        } catch (...) {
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

void TppCustomToolWindow97::TrackCloseButton() {
  if (!HandleAllocated()) return;
  const HWND wnd = Handle();
  bool accepted = false;
  SetCloseButtonDown(true);
  SetCapture(wnd);
  try {
    const TTrackEnd end = RunTrackingLoop(
        wnd,
        [&](TPoint At) {
          const TRect insets = NonClientInsets();
          SetCloseButtonDown(CloseButtonRect().Contains(Point(At.X + insets.Left, At.Y + insets.Top)));
        },
        [](const TMsg&) { return false; });
    accepted = end == TTrackEnd::Released && closeButtonDown_;
  } catch (...) {
    if (GetCapture() == wnd) ReleaseCapture();
    SetCloseButtonDown(false);
    throw;
  }
  if (GetCapture() == wnd) ReleaseCapture();
  SetCloseButtonDown(false);
  if (!accepted) return;
  SetVisible(false);
  if (OnClose) OnClose(this);
}

bool TppCustomToolWindow97::TrackResize(Integer HitCode, TRect& NewRect) {
  NewRect = BoundsRect();
  if (!HandleAllocated()) return false;
  const HWND wnd = Handle();
  const bool moveLeft = HitCode == HTLEFT || HitCode == HTTOPLEFT || HitCode == HTBOTTOMLEFT;
  const bool moveRight = HitCode == HTRIGHT || HitCode == HTTOPRIGHT || HitCode == HTBOTTOMRIGHT;
  const bool moveTop = HitCode == HTTOP || HitCode == HTTOPLEFT || HitCode == HTTOPRIGHT;
  const bool moveBottom = HitCode == HTBOTTOM || HitCode == HTBOTTOMLEFT || HitCode == HTBOTTOMRIGHT;
  Integer minWidth = 0, minHeight = 0;
  GetMinClientSize(minWidth, minHeight);
  const TRect insets = NonClientInsets();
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
  struct TResizing {
    bool& flag;
    ~TResizing() { flag = false; }
  } resizing{resizing_};
  {
    ppFlushPaintMessages();
    TLockedDesktop desktop;
    SetCapture(wnd);
    const TRect area = ppWorkArea();
    if (clip) ClipCursor(&area);
    auto finish = [&] {
      if (GetCapture() == wnd) ReleaseCapture();
      ClipCursor(nullptr);
      if (desktop.dc) ppDrawDragRect(desktop.dc, nullptr, frame, &shown, frame, brush.get());
    };
    try {
      if (desktop.dc) ppDrawDragRect(desktop.dc, &shown, frame, nullptr, frame, brush.get());
      // The move's own place on the screen, kept inside the work area while the cursor is
      // clipped to it.
      auto move = [&](TPoint Own) {
        TPoint at = ClientToScreen(Own);
        if (clip) {
          at.X = std::clamp(at.X, area.Left, area.Right - 1);
          at.Y = std::clamp(at.Y, area.Top, area.Bottom - 1);
        }
        if (at == last) return;
        last = at;
        sizingCursor_ = at;
        const Integer dx = at.X - origin.X, dy = at.Y - origin.Y;
        TRect r = start;
        if (moveLeft) r.Left += dx;
        if (moveRight) r.Right += dx;
        if (moveTop) r.Top += dy;
        if (moveBottom) r.Bottom += dy;
        if (r.Width() < minWidth) (moveLeft ? r.Left = r.Right - minWidth : r.Right = r.Left + minWidth);
        if (r.Height() < minHeight) (moveTop ? r.Top = r.Bottom - minHeight : r.Bottom = r.Top + minHeight);
        SizingUpdate(r, start);
        if (desktop.dc) ppDrawDragRect(desktop.dc, &r, frame, &shown, frame, brush.get());
        shown = r;
      };
      accepted = RunTrackingLoop(wnd, move, [](const TMsg& Key) { return Key.wParam == VK_ESCAPE; }) ==
                 TTrackEnd::Released;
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

TPoint TppCustomToolWindow97::SizingCursor() const {
  if (resizing_) return sizingCursor_;
  TPoint p;
  GetCursorPos(p);
  return p;
}

// --- Moving -------------------------------------------------------------------------------

namespace {

// Where the window would go and how large it would be there: one entry for floating (no dock)
// and one per dock of the owner form, worked out once when the drag starts.
struct TMoveTarget {
  TppDock97* Dock;
  TPoint Size;
};

// The grab point kept in proportion: the same fraction of the window under the cursor.
TRect PlaceAtCursor(TPoint Cursor, TPoint Size, TPoint Grab, TPoint Reference) {
  const Integer left = Cursor.X - MulDiv(Size.X - 1, Grab.X, Reference.X);
  const Integer top = Cursor.Y - MulDiv(Size.Y - 1, Grab.Y, Reference.Y);
  return Rect(left, top, left + Size.X, top + Size.Y);
}

bool AcceptsCursor(TppDock97* Dock, TPoint Cursor, const TRect& Candidate, TPoint Grab, TPoint Reference) {
  TRect r = Dock->ClientRect();
  const TPoint origin = Dock->ClientToScreen(Point(0, 0));
  OffsetRect(r, origin.X, origin.Y);
  const bool vertical = ppDockOrientation(Dock) == 2;
  // An empty dock still catches a drop along its edge.
  if (vertical && r.Width() == 0) r.Left -= 1, r.Right += 1;
  if (!vertical && r.Height() == 0) r.Top -= 1, r.Bottom += 1;
  const Integer tx = MulDiv(32, Grab.X, Reference.X), ty = MulDiv(20, Grab.Y, Reference.Y);
  if (Cursor.X < r.Left - 32 + tx || Cursor.X > r.Right - 1 + tx) return false;
  if (vertical && (Cursor.Y < r.Top || Cursor.Y >= r.Bottom)) return false;
  if (Cursor.Y < r.Top - 20 + ty || Cursor.Y > r.Bottom - 1 + ty) return false;
  TRect common;
  return IntersectRect(common, Candidate, r);
}

// The first dock, by position order, that takes the cursor (a later position replacing an
// earlier one); none when no dock does.
const TMoveTarget* DockTargetAt(const std::vector<TMoveTarget>& aTargets, const TppDockableTo& aDockable,
                                TPoint aCursor, TPoint aGrab, TPoint aReference) {
  const TMoveTarget* found = nullptr;
  for (TppDockPosition position : {ppdpTop, ppdpBottom, ppdpLeft, ppdpRight}) {
    if (!aDockable.Contains(position)) continue;
    for (const TMoveTarget& t : aTargets) {
      if (!t.Dock || t.Dock->Position() != position || !t.Dock->AllowDrag()) continue;
      if (AcceptsCursor(t.Dock, aCursor, PlaceAtCursor(aCursor, t.Size, aGrab, aReference), aGrab, aReference)) {
        found = &t;
        break;
      }
    }
  }
  return found;
}

// Floating, the cursor is kept in the work area and the window with it.
TRect FloatingPlace(TPoint& aCursor, TPoint aSize, TPoint aGrab, TPoint aReference, const TRect& aArea) {
  aCursor.X = std::clamp(aCursor.X, aArea.Left, aArea.Right - 1);
  aCursor.Y = std::clamp(aCursor.Y, aArea.Top, aArea.Bottom - 1);
  TRect r = PlaceAtCursor(aCursor, aSize, aGrab, aReference);
  // The whole window stays in the work area, so none of it floats off the screen; one larger
  // than the area keeps its top left corner (its caption) inside.
  if (r.Right > aArea.Right) OffsetRect(r, aArea.Right - r.Right, 0);
  if (r.Left < aArea.Left) OffsetRect(r, aArea.Left - r.Left, 0);
  if (r.Bottom > aArea.Bottom) OffsetRect(r, 0, aArea.Bottom - r.Bottom);
  if (r.Top < aArea.Top) OffsetRect(r, 0, aArea.Top - r.Top);
  return r;
}

}  // namespace

void TppCustomToolWindow97::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  ClientMouseDown(Button, Shift, X, Y);
}

void TppCustomToolWindow97::ClientMouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (Button != mbLeft || IsDesigning()) return;
  TControl* over = ControlAtPos(Point(X, Y));
  if (over && over->Visible() && !dynamic_cast<TppToolbarSep97*>(over)) return;
  if (docked_ && dockedTo_ && !dockedTo_->AllowDrag()) return;
  if (Shift.Contains(ssDouble)) {
    if (docked_) SetDockedTo(nullptr);
    else if (defaultDock_) SetDockedTo(defaultDock_);
    return;
  }
  TrackMove(X, Y);
}

void TppCustomToolWindow97::TrackMove(Integer X, Integer Y) {
  if (!HandleAllocated()) return;
  const HWND wnd = Handle();
  const TRect insets = NonClientInsets();
  const TPoint grab = Point(X + insets.Left, Y + insets.Top);
  const TPoint reference = Point(Width() - 1, Height() - 1);
  bool noDock = GetKeyState(VK_CONTROL) < 0;

  std::vector<TMoveTarget> targets;
  {
    TPoint s{};
    CalcLayout(0, dockedTo_, s, nullptr);
    targets.push_back({nullptr, ppAddFloatingFrame(s, resizable_)});
  }
  if (TCustomForm* form = OwnerForm()) {
    for (Integer i = 0; i < form->ComponentCount(); ++i) {
      auto* dock = dynamic_cast<TppDock97*>(form->Components(i));
      if (!dock) continue;
      TPoint s{};
      if (docked_ && dock == dockedTo_) s = Point(ClientWidth(), ClientHeight());
      else CalcLayout(0, dockedTo_, s, dock);
      targets.push_back({dock, ppAddDockedFrame(s, ppDockOrientation(dock))});
    }
  }

  const TPoint frame = ppFrameSize(resizable_);
  const TPoint thin = Point(1, 1);
  const TRect area = ppWorkArea();
  const auto brush = ppHalftoneBrush();
  const TMoveTarget* target = nullptr;
  TRect shown{};
  bool drawn = false;
  TPoint cursor = ClientToScreen(Point(X, Y));

  bool accepted = false;
  ppFlushPaintMessages();
  {
    TLockedDesktop desktop;
    // The outline for the cursor: the first dock, by position order, that takes it (a later
    // position replacing an earlier one), else floating with the cursor kept in the work area.
    auto redraw = [&] {
      const TMoveTarget* previous = target;
      target = noDock ? nullptr : DockTargetAt(targets, dockableTo_, cursor, grab, reference);
      const TRect r = target ? PlaceAtCursor(cursor, target->Size, grab, reference)
                             : FloatingPlace(cursor, targets.front().Size, grab, reference, area);
      if (desktop.dc)
        ppDrawDragRect(desktop.dc, &r, target ? thin : frame, drawn ? &shown : nullptr, previous ? thin : frame,
                       brush.get());
      shown = r;
      drawn = true;
    };

    SetCapture(wnd);
    auto finish = [&] {
      if (GetCapture() == wnd) ReleaseCapture();
      if (desktop.dc && drawn) ppDrawDragRect(desktop.dc, nullptr, frame, &shown, target ? thin : frame, brush.get());
    };
    try {
      redraw();
      const auto move = [&](TPoint Own) {
        cursor = ClientToScreen(Own);
        redraw();
      };
      // Escape cancels; Ctrl switches docking off while it is held.
      const auto key = [&](const TMsg& Key) {
        if (Key.wParam == VK_ESCAPE) return true;
        if (Key.wParam == VK_CONTROL && noDock != (Key.message == WM_KEYDOWN)) {
          noDock = Key.message == WM_KEYDOWN;
          redraw();
        }
        return false;
      };
      accepted = RunTrackingLoop(wnd, move, key) == TTrackEnd::Released;
    } catch (...) {
      finish();
      throw;
    }
    finish();
  }
  if (accepted) DropAt(target ? target->Dock : nullptr, shown);
}

// Docked, the row is the one the outline's middle falls in (a new one between two rows), the
// position where its leading edge is; floating, the outline's corner.
void TppCustomToolWindow97::DropAt(TppDock97* Dock, const TRect& Outline) {
  if (Dock) {
    const TPoint topLeft = Dock->ScreenToClient(Point(Outline.Left, Outline.Top));
    const bool vertical = ppDockOrientation(Dock) == 2;
    const Integer middle = vertical ? topLeft.X + Outline.Width() / 2 : topLeft.Y + Outline.Height() / 2;
    bool insert = false;
    const Integer row = Dock->FindDropRow(middle, insert);
    if (insert) Dock->InsertRowAt(row);
    dockRow_ = row;
    dockPos_ = vertical ? topLeft.Y : topLeft.X;
  } else {
    floatLeft_ = Outline.Left;
    floatTop_ = Outline.Top;
  }
  SetDockedTo(Dock);
  MoveOnScreen(true);
}
