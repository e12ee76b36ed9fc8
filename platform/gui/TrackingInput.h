// Input read by a tracking loop, queued in arrival order. While a window holding the capture reads
// its own messages (GetMessage or PeekMessage), the pointer's and the keyboard's events become
// queued messages instead of going straight to window procedures, so that the loop sees them in
// arrival order and passes on what it does not use; outside such a loop the queue holds posted
// messages only. Internal to the GUI layer.
#pragma once

#include "platform/gui/Messages.h"

class QMouseEvent;

namespace detail {

// The MK_ flags of a mouse event's buttons and modifier keys.
Integer MouseKeysOf(const QMouseEvent* Event);

// Called by GetMessage and PeekMessage: a window holding the capture that reads its messages
// (Wnd is that window, or null for any) starts taking its input through the queue.
// An application event filter then turns the Qt input events of every widget into queued messages:
// mouse messages for the capture window in its client coordinates (whatever widget Qt gave the
// event to, so a grab moved from the pressed window to another, or a pointer outside every window,
// changes nothing), with the point kept inside the ClipCursor rectangle, and key messages for the
// control whose widget has the focus.
void NoteMessageRead(HWND Wnd);
// The window whose loop takes the input through the queue, or null.
HWND TrackingWindow();
// The capture left the tracking window: input flows as before. The messages that tell the
// window so (WM_CANCELMODE, WM_CAPTURECHANGED) go through the queue, after what came before.
// The capture leaves when it is released, taken by another window, or cancelled when the program
// loses the activation; a loop testing GetCapture() then ends, and a modal form opened afterwards
// gets its input as ever.
void EndTracking();

}  // namespace detail
