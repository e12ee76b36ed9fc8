// The locked desktop, on which outlines are drawn while windows move beneath.
// LockWindowUpdate(GetDesktopWindow()) freezes what the screen shows, and GetDCEx over the desktop
// answers a canvas in screen coordinates over that frozen picture, on which outlines are drawn (and
// undrawn) with raster operations while windows move beneath.
//
// The desktop has a handle of its own (GetDesktopWindow, no control's). Locking it
// (LockWindowUpdate(GetDesktopWindow())) freezes the screen: a picture of it is taken (a blank one
// where the platform has none, as offscreen) and shown by a frameless top-level window over the
// whole screen that stays on top, passes input through and never takes the activation or the focus.
// GetDCEx over the desktop answers a canvas in screen coordinates whose device is that picture, so
// the software raster operations (PATINVERT with a pattern brush for outlines) work on it exactly
// as on a bitmap, and each drawing repaints the window at once. The window goes, and the live
// windows show, once the lock has ended and every such canvas is released (ReleaseDC).
#pragma once

#include "platform/gui/Canvas.h"
#include "platform/gui/Messages.h"

constexpr Cardinal DCX_WINDOW = 0x00000001, DCX_CACHE = 0x00000002, DCX_CLIPCHILDREN = 0x00000008,
                   DCX_CLIPSIBLINGS = 0x00000010, DCX_LOCKWINDOWUPDATE = 0x00000400;

// A canvas over a window: for the desktop, over the frozen screen (taken when the desktop is
// locked, or now when it is not), shown at once above every window, taking neither input nor
// the focus; for another window, as GetWindowDC. Clip and the flags are not needed here: the
// whole window is drawn on. Give it back with ReleaseDC.
HDC GetDCEx(HWND Wnd, void* Clip, Cardinal Flags);

namespace detail {

// The desktop's handle: no control's.
HWND DesktopWindow();
// The desktop locked (true) or unlocked by LockWindowUpdate.
void LockDesktop(bool Locked);
// Gives back a canvas of GetDCEx over the desktop: false when DC is none of them.
bool ReleaseDesktopDC(HDC DC);

}  // namespace detail
