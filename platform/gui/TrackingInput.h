// Input read by a tracking loop: while a window holding the capture reads its own messages
// (GetMessage or PeekMessage), the pointer's and the keyboard's events become queued messages
// instead of going straight to window procedures, so that the loop sees them in arrival order
// and passes on what it does not use. Internal to the GUI layer.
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
