// TWinControl: a control with a window of its own (a Qt widget, created when first needed),
// children, tab order, keyboard focus and the key pipeline. TCustomControl adds a canvas and Paint;
// TGraphicControl is a windowless control that paints on its parent's window. Frames a control
// draws itself (FrameInsets) and floating tool windows (Floats) live here too; the window system
// never sees those frames.
#pragma once

#include <vector>

#include "platform/gui/Control.h"

class QRegion;
class QWidget;
class TGraphicControl;
class TWinControl;
namespace detail {
class TWidgetBridge;
}

// Window styles a control's CreateParams may ask for.
constexpr Cardinal WS_OVERLAPPED = 0x00000000, WS_POPUP = 0x80000000, WS_CHILD = 0x40000000,
                   WS_VISIBLE = 0x10000000, WS_DISABLED = 0x08000000,
                   WS_CLIPSIBLINGS = 0x04000000, WS_CLIPCHILDREN = 0x02000000,
                   WS_CAPTION = 0x00C00000, WS_BORDER = 0x00800000, WS_DLGFRAME = 0x00400000,
                   WS_VSCROLL = 0x00200000, WS_HSCROLL = 0x00100000, WS_SYSMENU = 0x00080000,
                   WS_THICKFRAME = 0x00040000, WS_TABSTOP = 0x00010000;
constexpr Cardinal WS_EX_DLGMODALFRAME = 0x00000001, WS_EX_TOPMOST = 0x00000008,
                   WS_EX_TRANSPARENT = 0x00000020, WS_EX_TOOLWINDOW = 0x00000080,
                   WS_EX_CLIENTEDGE = 0x00000200, WS_EX_APPWINDOW = 0x00040000,
                   WS_EX_NOACTIVATE = 0x08000000;
constexpr Cardinal CS_SAVEBITS = 0x0800, CS_DBLCLKS = 0x0008;
// Indexes of a window's style words (GetWindowLong, SetWindowLong).
constexpr Integer GWL_STYLE = -16, GWL_EXSTYLE = -20;
// ScrollWindowEx: invalidate what the scroll uncovers, erase it when painted, move the
// child windows too.
constexpr Cardinal SW_SCROLLCHILDREN = 0x0001, SW_INVALIDATE = 0x0002, SW_ERASE = 0x0004;

struct TCreateParams {
  String Caption;
  Cardinal Style = 0;
  Cardinal ExStyle = 0;
  Integer X = 0, Y = 0, Width = 0, Height = 0;
  HWND WndParent = nullptr;
  Cardinal WindowClassStyle = 0;
  // The window class the control answers to ("RICHEDIT20A", "SysMonthCal32"); empty for
  // the generic one.
  String WinClassName;
};

// WM_NCCALCSIZE's LParam (its WParam is 1): rgrc[0] comes as the window's rectangle in its
// parent's client coordinates and the window procedure shrinks it to the client area.
struct NCCALCSIZE_PARAMS {
  TRect rgrc[3];
};

// A canvas that draws on a control: a windowed control's window, or for a graphic control
// the part of its parent's window it covers. Drawing outside painting stays on screen until
// the control is next invalidated, as on a window.
class TControlCanvas : public TCanvas {
  KOVAR_CLASS(TControlCanvas, TCanvas)

  TControlCanvas() = default;
  TControl* Control() const { return control_; }
  void SetControl(TControl* value);

 protected:
  void CreateHandle() override;
  void Changed() override;

 private:
  TControl* control_ = nullptr;
  TGraphicControl* graphic_ = nullptr;  // control_ when it is one
  TWinControl* win_ = nullptr;          // control_ when it is one
};

class TWinControl : public TControl {
  KOVAR_CLASS(TWinControl, TControl)

  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;

  // --- Children --------------------------------------------------------------------------
  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int index) const { return controls_.at(static_cast<size_t>(index)); }
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  bool ContainsControl(TControl* Control) const;
  // The visible, enabled child at a client point (graphic and windowed), or null.
  TControl* ControlAtPos(TPoint Pos, bool AllowDisabled = false) const;
  // Sends the message to each child in turn until one sets a non-zero result.
  void Broadcast(TMessage& Message);
  // Positions children by their Align and Anchors within the client area.
  void Realign();
  void DisableAlign() { ++alignDisabled_; }
  void EnableAlign();

  // --- Window ----------------------------------------------------------------------------
  HWND Handle();
  bool HandleAllocated() const { return widget_ != nullptr; }
  void HandleNeeded();
  // The Qt widget behind the window (created on demand).
  QWidget* Widget();
  QWidget* WidgetIfAllocated() const { return widget_; }
  void RecreateWnd();
  void DestroyHandle();

  // The sunken three-dimensional look (true) or a flat one; ParentCtl3D takes the parent's.
  bool Ctl3D() const { return ctl3D_; }
  void SetCtl3D(bool value);
  bool ParentCtl3D() const { return parentCtl3D_; }
  void SetParentCtl3D(bool value);

  // --- Focus and tab order ---------------------------------------------------------------
  virtual bool CanFocus();
  bool Focused() const;
  virtual void SetFocus();
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool value) { tabStop_ = value; }
  Integer TabOrder() const;
  void SetTabOrder(Integer value);
  // Controls in tab order below this one, depth first (the class library's GetTabOrderList).
  void GetTabOrderList(std::vector<TWinControl*>& List);
  // The next (or previous) focusable control after CurControl among this control's
  // descendants, wrapping round; null when there is none.
  TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                               bool CheckParent);
  void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);

  // --- Style words -----------------------------------------------------------------------
  // The window's style (GWL_STYLE) or extended style (GWL_EXSTYLE), as CreateParams gave
  // them and as changed since; WS_VISIBLE and WS_DISABLED follow the control. 0 for another
  // index or while there is no window. Of the changed bits, WS_EX_TRANSPARENT takes effect
  // at the next paint; the others are kept (children always clip, whatever WS_CLIPCHILDREN says).
  Cardinal StyleWord(Integer Index) const;
  // Returns the former value.
  Cardinal SetStyleWord(Integer Index, Cardinal Value);

  // --- Painting --------------------------------------------------------------------------
  void Invalidate() override;
  // A rectangle of the client area joins, or leaves, the pending repaint (null: all of it).
  void InvalidateArea(const TRect& Rect);
  void ValidateArea(const TRect* Rect);
  // Moves the pixels of Scroll (null: the client area) by DX, DY, changing only those
  // inside Clip (null: the client area); what the move uncovers is invalidated when asked,
  // and its bounds returned in Uncovered. The pending repaint inside Scroll moves along; with
  // MoveChildren the child windows do too.
  void ScrollArea(Integer DX, Integer DY, const TRect* Scroll, const TRect* Clip, bool MoveChildren,
                  bool InvalidateUncovered, TRect* Uncovered);
  void Update() override;
  void Repaint() override;
  void PaintTo(TCanvas* Canvas, Integer X, Integer Y);

  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  TPoint ClientOrigin() const override;
  TRect ClientRect() const override;
  // Where the client area starts in the control's widget: past the frame the window procedure
  // keeps (WM_NCCALCSIZE), or below a form's menu bar. Children's widgets, painting and mouse
  // positions are offset by it.
  virtual TPoint ClientOffset() const { return {frameInsets_.Left, frameInsets_.Top}; }
  // The frame's width on each side (Left, Top, Right, Bottom), as WM_NCCALCSIZE last answered.
  // Frames a control draws and hit-tests itself live inside its one Qt widget. When its window is
  // made, on every size change and on SetWindowPos with SWP_FRAMECHANGED, the window procedure gets
  // WM_NCCALCSIZE and shrinks the window's rectangle to its client area; these insets are the
  // client offset, so children's widgets, painting, mouse positions, ClientRect, ClientOrigin and
  // ClientToScreen all follow it, and GetWindowRect reports the widget. A window with a frame keeps
  // a second image, the whole window: WM_NCPAINT (WParam: the frame's region, a QRegion* in window
  // coordinates) paints it when it is new, resized or changed, the widget shows it with the client
  // image on top, and GetWindowDC/ReleaseDC hand out a canvas over it at any time, whose drawing
  // shows at once (the client part is copied back into the client image). Before each press and
  // move the window procedure answers WM_NCHITTEST for the screen point (default: client inside the
  // client area, nowhere over the frame, client everywhere for a frameless window; not asked while
  // a control holds the capture or Qt's grab carries the pointer outside the window). HTCLIENT
  // gives the ordinary client messages, with negative coordinates over the frame; any other answer
  // gives WM_NCLBUTTONDOWN (code, screen point) for a left press and nothing else, and WM_SETCURSOR
  // with the code sets the sizing cursors.
  TRect FrameInsets() const { return frameInsets_; }
  // Asks the window procedure for its client area again (SetWindowPos with SWP_FRAMECHANGED)
  // and redraws the frame.
  void FrameChanged();
  // A floating tool window: a popup window (WS_POPUP with WS_THICKFRAME) whose parent in the
  // control tree sits on a form. Its window is a top-level one kept above that form, shown
  // with it, never activated by a click and left alone by presses elsewhere.
  // Its Qt window is a top-level frameless Qt::Tool window that refuses the focus
  // (Qt::WindowDoesNotAcceptFocus), placed in screen coordinates, transient for its form's window
  // and raised above the form whenever the form is activated (there may be no window manager to do
  // it). Its showing is decided in one place, the CM_SHOWINGCHANGED handler, which by default shows
  // the window while the control is showing in the tree and which a class may override; a form's
  // visibility change walks its floating windows through it, since Qt hides no tool window with its
  // parent. ShowWindow and SetWindowPos with SWP_SHOWWINDOW or SWP_HIDEWINDOW show and hide the
  // window only, never Visible. A press in an inactive floating window asks WM_MOUSEACTIVATE; the
  // window is activated (the focus refusal lifted until it is deactivated again) when the answer is
  // an MA_ACTIVATE… one or when the pressed control takes the focus on a click; giving such a
  // control the focus in code activates it too, and giving a control of the form the focus
  // activates the form again. A press in another window of the program while a floating window is
  // active delivers that window's WM_ACTIVATE 0 before Qt moves the focus for the press (an
  // application event filter on the Qt windows' presses), as the system activates before it
  // delivers a press. Moving such a control between a child parent and its float parent moves its
  // widget (children, text, caret and handle kept) instead of making a new one; WM_CLOSE from the
  // window system reaches its window procedure; drop-down windows (popups without WS_THICKFRAME)
  // are still cancelled by a press outside them, watched from the moment their window shows,
  // however it was shown.
  bool Floats() const { return floats_; }
  bool Showing() const override;
  void SetParent(TWinControl* AParent) override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void SetChildOrder(TComponent* Child, int Order) override;
  void Loaded() override;

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;
  TMouseWheelEvent OnMouseWheel;

  static void Publish(TPublisher<TWinControl>& p);

 protected:
  friend class detail::TWidgetBridge;
  friend class TCustomForm;
  friend class TControl;
  friend class TControlCanvas;
  friend class TWindowCanvas;

  virtual void CreateParams(TCreateParams& Params);
  virtual void CreateHandle();
  virtual void CreateWnd();
  virtual void DestroyWnd();
  // Makes the Qt widget for the parameters; overrides may make a native Qt control.
  virtual QWidget* CreateWidget(const TCreateParams& Params, QWidget* ParentWidget);
  // Called once the window exists (the class library's CreateWindowHandle aftermath).
  virtual void CreateWindowHandleDone() {}
  // The paint handler in WM_PAINT; TCustomControl draws with Paint.
  virtual void PaintWindow(TCanvas* Canvas);
  void PaintControls(TCanvas* Canvas);
  virtual void AlignControls(TControl* AControl, TRect& Rect);
  void BoundsChanged() override;
  void ParentHandleChanged() override;

  // Keys: the class library's virtual hooks and their event-firing wrappers.
  virtual void KeyDown(Word& Key, TShiftState Shift);
  virtual void KeyUp(Word& Key, TShiftState Shift);
  virtual void KeyPress(char& Key);
  // A key that is a shortcut goes, before anything else sees it, to the popup menus of this
  // control and its parents, then to the parent form, then to the application's main form
  // while that is enabled. True when one of them took it.
  bool IsMenuKey(TMessage& Message);
  bool DoKeyDown(TMessage& Message);
  bool DoKeyPress(TMessage& Message);
  bool DoKeyUp(TMessage& Message);
  virtual bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos);
  virtual void DoEnter();
  virtual void DoExit();

  void WndProc(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CN_KEYDOWN, CNKeyDown)
    KOVAR_MESSAGE(CN_SYSKEYDOWN, CNSysKeyDown)
    KOVAR_MESSAGE(CN_CHAR, CNChar)
    KOVAR_MESSAGE(WM_KEYDOWN, WMKeyDown)
    KOVAR_MESSAGE(WM_SYSKEYDOWN, WMSysKeyDown)
    KOVAR_MESSAGE(WM_KEYUP, WMKeyUp)
    KOVAR_MESSAGE(WM_SYSKEYUP, WMSysKeyUp)
    KOVAR_MESSAGE(WM_CHAR, WMChar)
    KOVAR_MESSAGE(WM_MOUSEWHEEL, WMMouseWheel)
    KOVAR_MESSAGE(CM_DIALOGKEY, CMDialogKey)
    KOVAR_MESSAGE(CM_DIALOGCHAR, CMDialogChar)
    KOVAR_MESSAGE(CM_ENTER, CMEnter)
    KOVAR_MESSAGE(CM_EXIT, CMExit)
    KOVAR_MESSAGE(WM_SETFOCUS, WMSetFocus)
    KOVAR_MESSAGE(WM_KILLFOCUS, WMKillFocus)
    KOVAR_MESSAGE(WM_PAINT, WMPaint)
    KOVAR_MESSAGE(WM_ERASEBKGND, WMEraseBkgnd)
    KOVAR_MESSAGE(WM_SETREDRAW, WMSetRedraw)
    KOVAR_MESSAGE(CM_ENABLEDCHANGED, CMEnabledChanged)
    KOVAR_MESSAGE(CM_VISIBLECHANGED, CMVisibleChanged)
    KOVAR_MESSAGE(CM_SHOWINGCHANGED, CMShowingChanged)
    KOVAR_MESSAGE(CM_FONTCHANGED, CMFontChanged)
    KOVAR_MESSAGE(CM_COLORCHANGED, CMColorChanged)
    KOVAR_MESSAGE(CM_TEXTCHANGED, CMTextChanged)
    KOVAR_MESSAGE(CM_CURSORCHANGED, CMCursorChanged)
    KOVAR_MESSAGE(CM_RECREATEWND, CMRecreateWnd)
    KOVAR_MESSAGE(CM_SHOWHINTCHANGED, CMShowHintChanged)
    KOVAR_MESSAGE(CM_CTL3DCHANGED, CMCtl3DChanged)
    KOVAR_MESSAGE(CM_PARENTCTL3DCHANGED, CMParentCtl3DChanged)
    KOVAR_MESSAGE(CM_BIDIMODECHANGED, CMBiDiModeChanged)
  KOVAR_END_MESSAGE_MAP

  void CNKeyDown(TMessage& Message);
  void CNSysKeyDown(TMessage& Message);
  void CNChar(TMessage& Message);
  void WMKeyDown(TMessage& Message);
  void WMSysKeyDown(TMessage& Message);
  void WMKeyUp(TMessage& Message);
  void WMSysKeyUp(TMessage& Message);
  void WMChar(TMessage& Message);
  void WMMouseWheel(TMessage& Message);
  void CMDialogKey(TMessage& Message);
  void CMDialogChar(TMessage& Message);
  void CMEnter(TMessage& Message);
  void CMExit(TMessage& Message);
  void WMSetFocus(TMessage& Message);
  void WMKillFocus(TMessage& Message);
  void WMPaint(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);
  void WMSetRedraw(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMVisibleChanged(TMessage& Message);
  void CMShowingChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMColorChanged(TMessage& Message);
  void CMTextChanged(TMessage& Message);
  void CMCursorChanged(TMessage& Message);
  void CMRecreateWnd(TMessage& Message);
  void CMShowHintChanged(TMessage& Message);
  void CMCtl3DChanged(TMessage& Message);
  // WParam non-zero: LParam carries the value to take; zero: the parent's value.
  void CMParentCtl3DChanged(TMessage& Message);
  void CMBiDiModeChanged(TMessage& Message);
  bool IsCtl3DStored() const { return !parentCtl3D_; }

  // The window's pixels: painting and out-of-paint drawing land here; the widget shows them.
  QImage* BackingImage();
  detail::TWidgetBridge* Bridge() const { return bridge_; }
  void UpdateWidgetGeometry();
  void UpdateShowing();
  // Before each paint: a transparent window starts on the pixels of its parent under it.
  void PaintBackdrop(QImage& Backing, const QRegion& Region);
  // After each paint: transparent children show what was painted under them.
  void BackdropChanged();
  // A native Qt control with WS_EX_TRANSPARENT paints no base colour.
  void ShowNativeTransparency();

 private:
  void NotifyChildren(Cardinal Msg);
  // Asks Qt to show the client area again after its pixels or its update region changed.
  void ShowClientChanges();
  bool FloatingStyle(const TCreateParams& Params) const;
  bool WouldFloatUnder(TWinControl* AParent);
  // Moves the window to the new parent's (child window) or to the top (floating), keeping it.
  void RehomeWindow();
  void UpdateFloatingWindows();
  void RecalcFrame(bool Redraw);

  std::vector<TControl*> controls_;      // all children in z-order (bottom first)
  std::vector<TWinControl*> tabList_;    // windowed children in tab order
  QWidget* widget_ = nullptr;
  detail::TWidgetBridge* bridge_ = nullptr;  // the widget, seen as a bridge (same object)
  HWND handle_ = nullptr;
  bool tabStop_ = false;
  Cardinal style_ = 0, exStyle_ = 0;  // the window's style words while it exists
  bool ctl3D_ = true;
  bool parentCtl3D_ = true;
  int alignDisabled_ = 0;
  bool realigning_ = false;
  bool redraw_ = true;
  bool recreating_ = false;
  bool floats_ = false;
  bool movingWindow_ = false;
  TRect frameInsets_;
  TRect lastClient_;
};

// A canvas over a whole window, frame included (GetWindowDC): what is drawn shows at once.
class TWindowCanvas : public TCanvas {
  KOVAR_CLASS(TWindowCanvas, TCanvas)

  explicit TWindowCanvas(TWinControl* Control);
  TWinControl* Control() const { return control_; }
  void Detach();

 protected:
  void Changed() override;

 private:
  TWinControl* control_;
};

// The control that owns a window handle, or null (the handle is gone or was never one).
TWinControl* FindControl(HWND Handle);

// Windows functions over a control's window; a handle that is no window gives 0 or false.
Cardinal GetWindowLong(HWND Wnd, Integer Index);
Cardinal SetWindowLong(HWND Wnd, Integer Index, Cardinal NewLong);
bool ValidateRect(HWND Wnd, const TRect* Rect);
bool ScrollWindow(HWND Wnd, Integer DX, Integer DY, const TRect* Rect, const TRect* ClipRect);
// Flags: SW_INVALIDATE (else the uncovered part is left as it is), SW_ERASE, SW_SCROLLCHILDREN.
// Returns whether the window exists; Update gets what the scroll uncovered.
bool ScrollWindowEx(HWND Wnd, Integer DX, Integer DY, const TRect* Scroll, const TRect* Clip, TRect* Update,
                    Cardinal Flags);

class TCustomControl : public TWinControl {
  KOVAR_CLASS(TCustomControl, TWinControl)

  explicit TCustomControl(TComponent* AOwner);
  ~TCustomControl() override;
  TCanvas* Canvas() const { return canvas_.get(); }

 protected:
  virtual void Paint() {}
  void PaintWindow(TCanvas* Canvas) override;

 private:
  std::unique_ptr<TControlCanvas> canvas_;
};

class TGraphicControl : public TControl {
  KOVAR_CLASS(TGraphicControl, TControl)

  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;
  TCanvas* Canvas() const { return canvas_.get(); }

  // Paints the control into its parent's window image (the parent's paint calls it), changing
  // only the pixels inside Clip when there is one.
  void PaintOn(QImage& ParentImage, const QRegion* Clip = nullptr);

 protected:
  friend class TControlCanvas;
  virtual void Paint() {}
  // The control's pixels while it draws: taken from the parent's window, put back after.
  QImage* Pixels();
  void PutPixelsBack();

 private:
  std::unique_ptr<QImage> image_;
  std::unique_ptr<TControlCanvas> canvas_;
  bool painting_ = false;
};

// Sends WM_CANCELMODE to the control holding the capture, unless it is Sender.
void SendCancelMode(TControl* Sender);
// What every modal loop does first: the control holding the capture is told (WM_CANCELMODE)
// and lets go, and no window keeps the mouse grabbed, so the modal window gets the clicks.
void CancelMouseCapture();
