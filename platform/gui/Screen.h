// TScreen: the state of the whole screen. It holds the forms and data modules that exist, the
// active form and control, the mouse cursor (with the hourglass and cursors registered by number),
// the screen's size at 96 pixels per inch, its fonts and work area; plus the system-wide functions
// that read the same state (system metrics, cursor position and clipping, caret, beep).
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/components/Component.h"
#include "platform/gui/Control.h"

class TCustomForm;
class TDataModule;
class TStrings;
class QCursor;

class TScreen : public TComponent {
  KOVAR_CLASS(TScreen, TComponent)

  explicit TScreen(TComponent* AOwner);
  ~TScreen() override;

  int FormCount() const { return static_cast<int>(forms_.size()); }
  TCustomForm* Forms(int index) const { return forms_.at(static_cast<size_t>(index)); }
  int DataModuleCount() const { return static_cast<int>(dataModules_.size()); }
  TDataModule* DataModules(int index) const { return dataModules_.at(static_cast<size_t>(index)); }
  // The form that was activated last and is still shown, or null.
  TCustomForm* ActiveForm() const { return activeForm_; }
  TWinControl* ActiveControl() const;

  // Setting crDefault shows each control's own cursor again.
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor value);
  // Cursors by number: the standard ones (crHourGlass ...) and ones a program registers.
  const QCursor& Cursors(TCursor index);
  void SetCursors(TCursor index, const QCursor& cursor);
  Integer CursorCount() const { return cursorCount_; }

  Integer Width() const;
  Integer Height() const;
  // 96 unless a test set another (SetScreenPixelsPerInchForTest).
  Integer PixelsPerInch() const;
  // The desktop minus task bars.
  TRect WorkAreaRect() const;
  Integer WorkAreaWidth() const { return WorkAreaRect().Width(); }
  Integer WorkAreaHeight() const { return WorkAreaRect().Height(); }
  // Installed font families, sorted.
  TStrings* Fonts();

  TNotifyEvent OnActiveFormChange;
  TNotifyEvent OnActiveControlChange;

  // Bookkeeping called by forms and data modules.
  void AddForm(TCustomForm* Form);
  void RemoveForm(TCustomForm* Form);
  void AddDataModule(TDataModule* Module);
  void RemoveDataModule(TDataModule* Module);
  void SetActiveForm(TCustomForm* Form);
  void FocusChanged();

 private:
  std::vector<TCustomForm*> forms_;
  std::vector<TDataModule*> dataModules_;
  TCustomForm* activeForm_ = nullptr;
  TCursor cursor_ = crDefault;
  Integer cursorCount_ = 0;
  std::map<TCursor, std::unique_ptr<QCursor>> cursors_;
  std::unique_ptr<TStrings> fonts_;
};

struct TScreenRef {
  TScreen* operator->() const { return Get(); }
  TScreen* Get() const;
  operator TScreen*() const { return Get(); }
};
extern const TScreenRef Screen;

// The Qt cursor shape of a cursor number.
const QCursor& CursorOf(TCursor cursor);

// System metrics (SM_ indexes) in pixels at 96 dpi, from a fixed classic scheme (a metric a test
// set answers its value instead).
constexpr Integer SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXVSCROLL = 2, SM_CYHSCROLL = 3,
                  SM_CYCAPTION = 4, SM_CXBORDER = 5, SM_CYBORDER = 6, SM_CXDLGFRAME = 7,
                  SM_CYDLGFRAME = 8, SM_CYVTHUMB = 9, SM_CXHTHUMB = 10, SM_CXICON = 11,
                  SM_CYICON = 12, SM_CXCURSOR = 13, SM_CYCURSOR = 14, SM_CYMENU = 15,
                  SM_CYVSCROLL = 20, SM_CXHSCROLL = 21, SM_CXMIN = 28, SM_CYMIN = 29,
                  SM_CXSIZE = 30, SM_CYSIZE = 31, SM_CXFRAME = 32, SM_CYFRAME = 33,
                  SM_CXDOUBLECLK = 36, SM_CYDOUBLECLK = 37, SM_CXEDGE = 45, SM_CYEDGE = 46,
                  SM_CXSMICON = 49, SM_CYSMICON = 50, SM_CYSMCAPTION = 51,
                  SM_CXFIXEDFRAME = SM_CXDLGFRAME, SM_CYFIXEDFRAME = SM_CYDLGFRAME,
                  SM_CXSIZEFRAME = SM_CXFRAME, SM_CYSIZEFRAME = SM_CYFRAME,
                  SM_CXDRAG = 68, SM_CYDRAG = 69;
Integer GetSystemMetrics(Integer Index);
// Tests give a metric another value, as another machine's scheme would (the scroll-bar width
// that sizes combo buttons, say); ResetSystemMetricsForTest puts the scheme back.
void SetSystemMetricForTest(Integer Index, Integer Value);
void ResetSystemMetricsForTest();
// Tests give the screen another size and work area (a 1024x768 screen whose task bar takes the
// bottom 40 rows, say), read by TScreen, GetSystemMetrics and SystemParametersInfo alike, so
// placement near the screen's edges can be checked offscreen. The reset gives Qt's back.
void SetScreenSizeForTest(Integer Width, Integer Height, const TRect& WorkArea);
void ResetScreenSizeForTest();
// Tests give the screen another resolution (144 pixels per inch, say), so the scaling of forms
// laid out at 96 can be checked offscreen; only TScreen::PixelsPerInch answers it. The reset
// gives 96 back.
void SetScreenPixelsPerInchForTest(Integer PixelsPerInch);
void ResetScreenPixelsPerInchForTest();

// SystemParametersInfo for the work area.
constexpr Cardinal SPI_GETWORKAREA = 0x0030;
bool SystemParametersInfo(Cardinal Action, Cardinal Param, void* Value, Cardinal WinIni);

// The mouse position in screen coordinates (the last one a window saw, or where a test put it).
bool GetCursorPos(TPoint& Point);
bool SetCursorPos(Integer X, Integer Y);
// Keeps the reported cursor position inside the rectangle; null frees it.
bool ClipCursor(const TRect* Rect);
bool GetClipCursor(TRect& Rect);

// Beeps (counted, so tests can see a refused key); MB_ codes are accepted and ignored.
bool MessageBeep(Cardinal Type);
inline void Beep() { MessageBeep(0); }
Integer BeepCount();

// The caret of the focused window: one per application, as on the system.
bool CreateCaret(HWND Wnd, void* Bitmap, Integer Width, Integer Height);
bool DestroyCaret();
bool ShowCaret(HWND Wnd);
bool HideCaret(HWND Wnd);
bool SetCaretPos(Integer X, Integer Y);
bool GetCaretPos(TPoint& Point);
// Whether the caret is shown (created, shown more often than hidden), for owners that draw it.
bool CaretVisible();

// Windows functions over controls.
constexpr HWND HWND_TOP = nullptr;
extern const HWND HWND_BOTTOM, HWND_TOPMOST, HWND_NOTOPMOST;
constexpr Cardinal SWP_NOSIZE = 0x0001, SWP_NOMOVE = 0x0002, SWP_NOZORDER = 0x0004,
                   SWP_NOREDRAW = 0x0008, SWP_NOACTIVATE = 0x0010, SWP_FRAMECHANGED = 0x0020,
                   SWP_SHOWWINDOW = 0x0040, SWP_HIDEWINDOW = 0x0080;
bool SetWindowPos(HWND Wnd, HWND InsertAfter, Integer X, Integer Y, Integer CX, Integer CY, Cardinal Flags);
// What WM_WINDOWPOSCHANGED points its LParam at: the window's new place and what changed.
struct WINDOWPOS {
  HWND hwnd = nullptr;
  HWND hwndInsertAfter = nullptr;
  Integer x = 0, y = 0, cx = 0, cy = 0;
  Cardinal flags = 0;
};
constexpr Integer SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3,
                  SW_SHOWNOACTIVATE = 4, SW_SHOW = 5, SW_MINIMIZE = 6, SW_SHOWNA = 8,
                  SW_RESTORE = 9;
bool ShowWindow(HWND Wnd, Integer CmdShow);
bool IsWindow(HWND Wnd);
bool IsWindowVisible(HWND Wnd);
bool IsWindowEnabled(HWND Wnd);
bool EnableWindow(HWND Wnd, bool Enable);
bool GetWindowRect(HWND Wnd, TRect& Rect);
// A canvas over the whole window, its frame included, at any time (not only while painting);
// what is drawn on it shows at once. Give it back with ReleaseDC.
HDC GetWindowDC(HWND Wnd);
Integer ReleaseDC(HWND Wnd, HDC DC);
bool GetClientRect(HWND Wnd, TRect& Rect);
bool InvalidateRect(HWND Wnd, const TRect* Rect, bool Erase);
bool UpdateWindow(HWND Wnd);
// Carries out every repaint waiting in the program (windows invalidated paint now) and nothing
// else: no posted message, input event or timer is handled meanwhile.
// Repaints are not queued messages but Qt's posted update events: this carries out those alone, for
// a loop that must let every window paint before it takes a picture of the screen.
void UpdateInvalidatedWindows();
// Freezes drawing of one window (null unlocks); at most one at a time, as on the system. The
// desktop (GetDesktopWindow) freezes the whole screen's picture: see DesktopCanvas.h.
bool LockWindowUpdate(HWND Wnd);
HWND GetFocus();
HWND SetFocus(HWND Wnd);
HWND GetActiveWindow();
HWND GetCapture();
HWND SetCapture(HWND Wnd);
bool ReleaseCapture();
// The desktop's own handle (never null, never a control's).
HWND GetDesktopWindow();
