// Input read by a tracking loop, queued in arrival order. While a window holding the capture reads
// its own messages (GetMessage or PeekMessage), the pointer's and the keyboard's events become
// queued messages instead of going straight to window procedures, so that the loop sees them in
// arrival order and passes on what it does not use. Internal to the GUI layer.
//
// Tracking loops (a window that takes the capture on a press and reads its own messages until the
// drag ends): outside them, mouse and key input goes from Qt's events straight to window procedures
// and the queue holds posted messages only. When GetMessage or PeekMessage is called while a window
// holds the capture (with that window or no window as the filter), an application event filter
// starts turning the Qt input events of every widget into queued messages: mouse messages for the
// capture window in its client coordinates (whatever widget Qt gave the event to, so a grab moved
// from the pressed window to another, or a pointer outside every window, changes nothing), with the
// point kept inside the ClipCursor rectangle, and key messages for the control whose widget has the
// focus. WM_CANCELMODE and WM_CAPTURECHANGED for that window are queued behind them, and the
// capture leaving the window (released, taken by another window, or cancelled when the program
// loses the activation) ends the diversion, so a loop testing GetCapture() ends and a modal form
// opened afterwards gets its input as ever. DispatchMessage sends a queued message to the window
// procedure; taking a key message from the queue updates GetKeyState, which thus answers for the
// message in hand. Paints, timers and posted calls go on while GetMessage waits. Timers (TTimer,
// SetTimer) are Qt's precise timers: a coarse one may fire up to 5 % early, and the program's never
// fire before their time. WM_QUIT passes every filter of GetMessage/PeekMessage, so a loop reading
// one window's messages still ends on it (and posts it again for the loop outside). Repaints are
// not queued messages but Qt's posted update events: UpdateInvalidatedWindows
// (platform/gui/Screen.h) carries out those alone, for a loop that must let every window paint
// before it takes a picture of the screen.
#pragma once

#include "platform/gui/Messages.h"

class QMouseEvent;

namespace detail {

// The MK_ flags of a mouse event's buttons and modifier keys.
Integer MouseKeysOf(const QMouseEvent* Event);

// Called by GetMessage and PeekMessage: a window holding the capture that reads its messages
// (Wnd is that window, or null for any) starts taking its input through the queue.
void NoteMessageRead(HWND Wnd);
// The window whose loop takes the input through the queue, or null.
HWND TrackingWindow();
// The capture left the tracking window: input flows as before. The messages that tell the
// window so (WM_CANCELMODE, WM_CAPTURECHANGED) go through the queue, after what came before.
void EndTracking();

}  // namespace detail
