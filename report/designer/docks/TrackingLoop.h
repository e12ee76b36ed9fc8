// The tracking loop of a drag on the designer's windows: it holds the capture and reads its own
// messages, so the pointer's moves and the ending press or release come in order.
#pragma once

#include "platform/gui/Application.h"
#include "platform/gui/Messages.h"

// How a tracking loop ended: the left button released, or anything else (Escape, a second
// press, the capture lost, WM_QUIT).
enum class TTrackEnd { Released, Cancelled };

// The loop of a tracking operation, while Wnd holds the capture, over its own messages: a move
// goes to OnMove with its own place (the capture window's client coordinates), WM_KEYDOWN and
// WM_KEYUP to OnKey, which answers true to end the loop; the left button's release ends it
// released, a second press of it cancelled; the other buttons and the system keys are swallowed
// and the rest dispatched. WM_QUIT is posted again for the loop outside.
template <typename TOnMove, typename TOnKey>
TTrackEnd RunTrackingLoop(HWND Wnd, TOnMove&& OnMove, TOnKey&& OnKey) {
  TMsg msg;
  while (GetCapture() == Wnd) {
    if (!GetMessage(msg, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<Integer>(msg.wParam));
      break;
    }
    switch (msg.message) {
      case WM_MOUSEMOVE: {
        const TMessage m{msg.message, msg.wParam, msg.lParam, 0};
        OnMove(Point(m.XPos(), m.YPos()));
        break;
      }
      case WM_KEYDOWN:
      case WM_KEYUP:
        if (OnKey(msg)) return TTrackEnd::Cancelled;
        break;
      case WM_LBUTTONUP:
        return TTrackEnd::Released;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        return TTrackEnd::Cancelled;
      case WM_SYSKEYDOWN: case WM_SYSKEYUP:
      case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK:
      case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK:
        break;
      default:
        TranslateMessage(msg);
        DispatchMessage(msg);
    }
  }
  return TTrackEnd::Cancelled;
}
