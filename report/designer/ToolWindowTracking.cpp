// The tracking loops of a floating tool window's frame: they hold the capture and read their
// own messages, so the pointer's moves and the ending press or release come in order.
#include "platform/gui/Application.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Screen.h"
#include "report/designer/ToolWindow97.h"

void TppCustomToolWindow97::WMNCLButtonDown(TMessage& Message) {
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
    TMsg msg;
    while (GetCapture() == wnd) {
      if (!GetMessage(msg, nullptr, 0, 0)) {
        PostQuitMessage(static_cast<Integer>(msg.wParam));
        break;
      }
      const bool done = [&] {
        switch (msg.message) {
          case WM_MOUSEMOVE: {
            // Client coordinates of the capture window, taken to the window's own.
            const TMessage m{msg.message, msg.wParam, msg.lParam, 0};
            const TRect insets = NonClientInsets();
            SetCloseButtonDown(CloseButtonRect().Contains(Point(m.XPos() + insets.Left, m.YPos() + insets.Top)));
            return false;
          }
          case WM_LBUTTONUP:
            accepted = closeButtonDown_;
            return true;
          case WM_LBUTTONDOWN:
          case WM_LBUTTONDBLCLK:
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
  SetVisible(false);
  if (OnClose) OnClose(this);
}
