// Window scroll bars: a control that asks for WS_HSCROLL or WS_VSCROLL gets Qt scroll bars
// at its right and bottom edges, set with SetScrollInfo and friends, whose use arrives as
// WM_HSCROLL and WM_VSCROLL with the SB_ codes.
#pragma once

#include <memory>

#include "platform/gui/WinControl.h"

constexpr Integer SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2, SB_BOTH = 3;
constexpr WPARAM SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1,
                 SB_PAGEUP = 2, SB_PAGELEFT = 2, SB_PAGEDOWN = 3, SB_PAGERIGHT = 3,
                 SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5, SB_TOP = 6, SB_LEFT = 6,
                 SB_BOTTOM = 7, SB_RIGHT = 7, SB_ENDSCROLL = 8;
constexpr UINT SIF_RANGE = 0x0001, SIF_PAGE = 0x0002, SIF_POS = 0x0004,
               SIF_DISABLENOSCROLL = 0x0008, SIF_TRACKPOS = 0x0010,
               SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

struct SCROLLINFO {
  UINT cbSize = sizeof(SCROLLINFO);
  UINT fMask = 0;
  Integer nMin = 0;
  Integer nMax = 0;
  UINT nPage = 0;
  Integer nPos = 0;
  Integer nTrackPos = 0;
};

namespace detail {

// The pair of scroll bars of one window.
class TWindowScrollBars {
 public:
  explicit TWindowScrollBars(TWinControl* owner);
  ~TWindowScrollBars();
  TWindowScrollBars(const TWindowScrollBars&) = delete;
  TWindowScrollBars& operator=(const TWindowScrollBars&) = delete;

  // Makes the Qt bars on the window (after it is created) and drops them (before it goes).
  void Attach(QWidget* widget);
  void Detach();
  Integer SetInfo(Integer bar, const SCROLLINFO& info, bool redraw);
  bool GetInfo(Integer bar, SCROLLINFO& info) const;
  void Show(Integer bar, bool show);
  bool Visible(Integer bar) const;
  // The width of the vertical bar and height of the horizontal one while shown.
  Integer VertWidth() const;
  Integer HorzHeight() const;
  // Lays the bars along the window's edges (after a size change).
  void Place();
  // Where the shown bars lie on the window: a change of its client area leaves them alone.
  QRegion Area() const;

 private:
  struct Bar;
  void Apply(Integer bar);
  TWinControl* owner_;
  std::unique_ptr<Bar> bars_[2];
  QWidget* widget_ = nullptr;
};

// A control with window scroll bars offers them here.
class IScrollBarOwner {
 public:
  virtual ~IScrollBarOwner() = default;
  virtual TWindowScrollBars* WindowScrollBars() = 0;
};

}  // namespace detail

Integer SetScrollInfo(HWND Wnd, Integer Bar, const SCROLLINFO& Info, bool Redraw);
bool GetScrollInfo(HWND Wnd, Integer Bar, SCROLLINFO& Info);
Integer SetScrollPos(HWND Wnd, Integer Bar, Integer Pos, bool Redraw);
Integer GetScrollPos(HWND Wnd, Integer Bar);
bool SetScrollRange(HWND Wnd, Integer Bar, Integer MinPos, Integer MaxPos, bool Redraw);
bool GetScrollRange(HWND Wnd, Integer Bar, Integer* MinPos, Integer* MaxPos);
bool ShowScrollBar(HWND Wnd, Integer Bar, bool Show);
