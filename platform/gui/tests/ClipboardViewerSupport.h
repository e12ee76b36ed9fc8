// A clipboard viewer as programs write one, for tests that need another member of the chain:
// it counts the changes it hears, keeps its next viewer and passes both messages on.
#pragma once

#include "platform/gui/Application.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Messages.h"

struct TTestClipboardViewer {
  HWND Wnd = nullptr;
  HWND Next = nullptr;
  int Draws = 0;
  bool Joined = false;

  TTestClipboardViewer() {
    Wnd = AllocateHWnd([this](TMessage& m) {
      if (m.Msg == WM_DRAWCLIPBOARD) {
        ++Draws;
        if (Next) SendMessage(Next, m.Msg, m.WParam, m.LParam);
      } else if (m.Msg == WM_CHANGECBCHAIN) {
        if (reinterpret_cast<HWND>(m.WParam) == Next) Next = reinterpret_cast<HWND>(m.LParam);
        else if (Next) SendMessage(Next, m.Msg, m.WParam, m.LParam);
      }
    });
  }
  TTestClipboardViewer(const TTestClipboardViewer&) = delete;
  TTestClipboardViewer& operator=(const TTestClipboardViewer&) = delete;
  ~TTestClipboardViewer() {
    if (Joined) Leave();
    DeallocateHWnd(Wnd);
  }
  void Join() {
    Next = SetClipboardViewer(Wnd);
    Joined = true;
  }
  void Leave() {
    ChangeClipboardChain(Wnd, Next);
    Joined = false;
  }
};
