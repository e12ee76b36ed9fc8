// TCustomForm and TForm: top-level windows built from their stored layouts. The layouts are
// text-form streams compiled into the program; a form is shown modeless or modal (ShowModal runs a
// nested message loop until ModalResult is set), with the focus bookkeeping of their controls, the
// dialog keys (Tab, arrows, default and cancel buttons), accelerators and the close protocol. The
// window manager has the last word on a shown window's place: what it moves, sizes, maximises or
// restores the form takes as it is (WindowState follows).
#pragma once

#include "platform/gui/WinControl.h"

KOVAR_ENUM_TYPE(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow,
                bsSizeToolWin)
KOVAR_ENUM_TYPE(TBorderIcon, biSystemMenu, biMinimize, biMaximize, biHelp)
using TBorderIcons = TSet<TBorderIcon>;
KOVAR_ENUM_TYPE(TFormStyle, fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop)
KOVAR_ENUM_TYPE(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly,
                poScreenCenter, poDesktopCenter, poMainFormCenter, poOwnerFormCenter)
KOVAR_ENUM_TYPE(TWindowState, wsNormal, wsMinimized, wsMaximized)
KOVAR_ENUM_TYPE(TCloseAction, caNone, caHide, caFree, caMinimize)
KOVAR_ENUM_TYPE(TFormStateItem, fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild,
                fsActivated)
using TFormState = TSet<TFormStateItem>;

using TModalResult = Integer;
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4,
                       mrIgnore = 5, mrYes = 6, mrNo = 7, mrAll = 8, mrNoToAll = 9,
                       mrYesToAll = 10;

using TCloseEvent = TMethodRef<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = TMethodRef<void(TObject* Sender, bool& CanClose)>;
// Sees a key message before the form's menu and action lists; Handled stops the search.
using TShortCutEvent = TMethodRef<void(TMessage& Msg, bool& Handled)>;

class TMainMenu;
class QMenuBar;

// The design surface a form is edited on, told when a component changed the form. No such
// surface is part of this system: a form has none unless a test or a design tool sets one.
class IDesignerHook {
 public:
  virtual void Modified() = 0;

 protected:
  ~IDesignerHook() = default;
};
namespace detail {
class TWidgetBridge;
}

class TCustomForm : public TWinControl {
  KOVAR_CLASS(TCustomForm, TWinControl)

  // Builds the form from the layouts registered for its class and its ancestors once the
  // object is complete: see AfterConstruction and NewForm.
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;

  // Reads the stored layout (EResNotFound "Resource %s not found" for a class below TForm
  // that has none) and fires OnCreate. NewForm calls it; call it yourself after `new`.
  virtual void AfterConstruction();
  // A form without a stored layout.
  void CreateNew() { createdNew_ = true; }
  // Not owned; the one who sets it clears it before it goes.
  IDesignerHook* Designer() const { return designer_; }
  void SetDesigner(IDesignerHook* value) { designer_ = value; }

  void Show();
  void Hide() { SetVisible(false); }
  // Shows the form modal: other forms are disabled and a nested loop runs until
  // ModalResult is non-zero. Raises EInvalidOperation "Cannot make a visible window modal"
  // for a visible form.
  // Disables every other visible form and makes the modal form a transient of the form it was
  // opened from, so the window manager keeps it on top; when it ends, that form's window is active
  // again with the focus in its active control. A disabled form refuses everything, its title bar's
  // close box included (the request is dropped, not kept for later).
  virtual TModalResult ShowModal();
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult value) { modalResult_ = value; }
  void Close();
  virtual bool CloseQuery();
  // Frees the form once the messages now queued have been handled.
  void Release();
  // Makes the form the active window and focuses its active control.
  void SetFocus() override;
  bool CanFocus() override { return Visible() && Enabled(); }
  bool Active() const { return active_; }

  TWinControl* ActiveControl() const { return activeControl_; }
  void SetActiveControl(TWinControl* Control);
  // Moves the keyboard focus to Control (through CM_EXIT of the old one, which may refuse,
  // then CM_ENTER of the new one). False when the old control kept the focus.
  bool SetFocusedControl(TWinControl* Control);
  void FocusControl(TWinControl* Control);
  // The control holding the focus on this form, or null.
  TWinControl* FocusedControl() const { return focusedControl_; }
  // Set by a control's CM_EXIT handler (or by raising) to keep the focus.
  bool FocusRefused() const { return focusRefused_; }

  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle value);
  TBorderIcons BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(TBorderIcons value);
  TFormStyle FormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle value);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition value) { position_ = value; }
  // The screen's work area less the window manager's frame around a form (as far as a shown
  // window has told it): the largest place a framed form's own area can take with its whole
  // frame, title bar to bottom edge, on the work area.
  static TRect WorkAreaInsideFrame();
  TWindowState WindowState() const { return windowState_; }
  // Follows the window: a maximised, minimised or restored window changes it.
  void SetWindowState(TWindowState value);
  // The main menu: shown as a bar across the top of the window (not on dialog-style forms),
  // its item shortcuts reached by the form's keys. The bar is outside the client area:
  // Height is the whole window, ClientHeight what lies below the bar. Assigning a menu (or
  // none) keeps Height and changes the client area; a ClientHeight read from the form's
  // layout is kept below a menu assigned while the layout loads.
  TMainMenu* Menu() const { return menu_; }
  void SetMenu(TMainMenu* value);
  // The Qt bar showing the menu while the form has a window and shows one, else null.
  QMenuBar* MenuBar() const;
  // A key message that is a shortcut: OnShortCut first, then the main menu, then the
  // action lists the form owns. True when something took it.
  virtual bool IsShortCut(TMessage& Message);
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool value) { keyPreview_ = value; }
  TFormState FormState() const { return formState_; }
  Integer PixelsPerInch() const { return pixelsPerInch_; }
  void SetPixelsPerInch(Integer value) { pixelsPerInch_ = value; }
  bool Scaled() const { return scaled_; }
  void SetScaled(bool value) { scaled_ = value; }
  Integer HelpContext() const { return helpContext_; }
  void SetHelpContext(Integer value) { helpContext_ = value; }
  TRect ClientRect() const override;
  // A shown form stays inside the screen's work area, and a maximised one maximised where it
  // is: the bounds asked for are changed to that.
  // Left and Top are the form's own area's. When a window manager puts its frame around the window,
  // the bridge learns the frame's widths (detail::KnownFrameInsets) and moves the form, when it
  // must, so that the whole frame, title bar included, is on the work area (a form as wide or high
  // as the work area keeps its size, its title bar on the screen); every form placed from then on
  // keeps its frame there too.
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void SetClientWidth(Integer v) override;
  void SetClientHeight(Integer v) override;
  TPoint ClientOrigin() const override;
  TPoint ClientOffset() const override;
  bool Showing() const override { return Visible(); }
  void Loaded() override;

  // Placed inside another control, a form with a border style keeps its own frame: the border
  // of the style and a caption bar showing Caption (active while the focus is inside the form).
  // Dragging the caption bar moves the form in its parent; a sizeable frame's edges and corners
  // size it. Height and Width take in the frame, ClientRect lies inside it.
  void SetParent(TWinControl* AParent) override;
  // The caption bar, in window coordinates; empty when the form draws no frame.
  TRect CaptionRect() const;
  TComponent* GetChildOwner() override { return this; }
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  bool HasParent() const override { return false; }
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnPaint;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TShortCutEvent OnShortCut;

  static void Publish(TPublisher<TCustomForm>& p);

 protected:
  // Fires OnDestroy while the whole form, with its subclass part, still exists.
  void BeforeDestruction() override;
  void CreateParams(TCreateParams& Params) override;
  QWidget* CreateWidget(const TCreateParams& Params, QWidget* ParentWidget) override;
  void CreateHandle() override;
  void CreateWindowHandleDone() override;
  void DestroyWnd() override;
  void BoundsChanged() override;
  void ConstraintsChanged() override;
  void PaintWindow(TCanvas* Canvas) override;
  virtual void DoCreate();
  virtual void DoDestroy();
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& Action);
  virtual void Activate();
  virtual void Deactivate();
  virtual void Paint();
  void VisibleChanging() override;
  void WndProc(TMessage& Message) override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CM_DIALOGKEY, CMDialogKey)
    KOVAR_MESSAGE(CM_ACTIVATE, CMActivate)
    KOVAR_MESSAGE(CM_DEACTIVATE, CMDeactivate)
    KOVAR_MESSAGE(CM_RELEASE, CMRelease)
    KOVAR_MESSAGE(CM_SHOWINGCHANGED, CMShowingChanged)
    KOVAR_MESSAGE(WM_CLOSE, WMClose)
    KOVAR_MESSAGE(WM_NEXTDLGCTL, WMNextDlgCtl)
    KOVAR_MESSAGE(WM_ACTIVATE, WMActivate)
    KOVAR_MESSAGE(CM_MENUCHANGED, CMMenuChanged)
    KOVAR_MESSAGE(CM_TEXTCHANGED, CMTextChanged)
    KOVAR_MESSAGE(WM_SYSCOMMAND, WMSysCommand)
    KOVAR_MESSAGE(WM_NCCALCSIZE, WMNCCalcSize)
    KOVAR_MESSAGE(WM_NCHITTEST, WMNCHitTest)
    KOVAR_MESSAGE(WM_NCPAINT, WMNCPaint)
    KOVAR_MESSAGE(WM_NCLBUTTONDOWN, WMNCLButtonDown)
  KOVAR_END_MESSAGE_MAP

  void CMDialogKey(TMessage& Message);
  void CMActivate(TMessage& Message);
  void CMDeactivate(TMessage& Message);
  void CMRelease(TMessage& Message);
  void CMShowingChanged(TMessage& Message);
  void WMClose(TMessage& Message);
  void WMNextDlgCtl(TMessage& Message);
  void WMActivate(TMessage& Message);
  // The menu's items changed: the bar shows them again.
  void CMMenuChanged(TMessage& Message);
  // A form's caption is its window's title whenever it is set, before or after the window was made.
  void CMTextChanged(TMessage& Message);
  // SC_KEYMENU opens the bar's item with the accelerator (a command runs); result 1 then.
  // Alt and a letter or digit that no handler of WM_SYSKEYDOWN took comes here; the form offers it
  // first as CM_DIALOGCHAR (key data with AltMask) to its controls, so their accelerators work
  // whatever control has the focus, and only then to its menu bar's items. A plain letter that the
  // focused control does not take as text (WM_GETDLGCODE without DLGC_WANTCHARS) comes to the form
  // as CM_DIALOGCHAR, which the form broadcasts to its controls until one answers (a button clicks,
  // a label focuses its control).
  void WMSysCommand(TMessage& Message);
  // The frame of a form inside another control (ChildFormFrame.cpp).
  void WMNCCalcSize(TMessage& Message);
  void WMNCHitTest(TMessage& Message);
  void WMNCPaint(TMessage& Message);
  void WMNCLButtonDown(TMessage& Message);

 private:
  friend class TWinControl;
  friend class TScreen;
  friend class detail::TWidgetBridge;
  // Where the window system put the window, or the state it gave it: taken as they are.
  void WindowSystemBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight);
  void WindowSystemState(TWindowState State) { windowState_ = State; }
  void KeepInsideWorkArea(Integer& ALeft, Integer& ATop, Integer& AWidth, Integer& AHeight) const;
  bool ShownMaximized() const;
  // The frame and buttons of BorderStyle, BorderIcons and FormStyle on the window.
  // Window type and title-bar buttons as on the class library's platform (the buttons need the
  // system menu, a dialog frame offers only close and help); every frame but the sizeable ones
  // keeps its size against the window manager, so it cannot be resized or maximised there.
  void ApplyWindowFlags();
  // A fixed frame keeps the window at its size: the window manager neither resizes nor
  // maximises it.
  void ApplySizeConstraints();
  void PlaceOnScreen();
  void ControlRemoved(TWinControl* Control);
  bool ShowsMenuBar() const;
  // Brings the Qt bar in line with the menu, when the form has a window.
  void UpdateMenuBar();
  // After a change of Menu or BorderStyle: the bar, and the client area if the bar came
  // or went.
  void MenuBarChanged(bool WasShown);
  // Whether the form draws a frame of its own, and the frame's border and caption bar sizes.
  bool HasChildFrame() const;
  Integer ChildBorderWidth() const;
  Integer ChildCaptionHeight() const;
  bool ChildFrameSizeable() const;
  // A drag of the caption bar or a sizing edge: the pointer's screen point moved to At.
  void TrackChildFrame(const TPoint& At);
  void EndChildFrameTracking();

  TModalResult modalResult_ = mrNone;
  TWinControl* activeControl_ = nullptr;
  TWinControl* focusedControl_ = nullptr;
  TWinControl* exitingControl_ = nullptr;
  TMainMenu* menu_ = nullptr;
  QMenuBar* menuBar_ = nullptr;  // a child of the form's widget, freed with it
  bool focusRefused_ = false;
  TFormBorderStyle borderStyle_ = bsSizeable;
  TBorderIcons borderIcons_{biSystemMenu, biMinimize, biMaximize};
  TFormStyle formStyle_ = fsNormal;
  TPosition position_ = poDesigned;
  TWindowState windowState_ = wsNormal;
  bool keyPreview_ = false;
  TFormState formState_;
  Integer pixelsPerInch_ = 96;
  bool scaled_ = true;
  Integer helpContext_ = 0;
  bool active_ = false;
  bool createdNew_ = false;
  IDesignerHook* designer_ = nullptr;
  bool placed_ = false;
  Integer clientWidth_ = -1;
  Integer clientHeight_ = -1;
  // While the caption bar or an edge is dragged: the hit-test code, where the press was on the
  // screen and the bounds then.
  LRESULT frameTracking_ = HTNOWHERE;
  TPoint trackStart_;
  TRect trackBounds_;
  bool captionActive_ = false;  // the focus is inside the form
};

class TForm : public TCustomForm {
  KOVAR_CLASS(TForm, TCustomForm)
  explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
};

// Creates a form of class T (or a data module) and builds it from its stored layout.
template <class T>
T* NewForm(TComponent* AOwner) {
  auto form = std::make_unique<T>(AOwner);
  form->AfterConstruction();
  return form.release();
}
