// TppCustomToolWindow97: the base of the designers' toolbars and tool windows. Docked, it is a
// child of a TppDock97 with a thin raised border (2 pixels) and a grip (9 pixels, when the dock
// allows dragging), placed only by the dock's arrangement; floating, it is a top-level popup window
// (the window layer's floating windows) with a sizing frame, a small caption and a close button,
// hanging in the control tree from a TFloatParent on its form. Every change between the two goes
// through SetDockedTo.
#pragma once

#include <functional>

#include "platform/gui/Form.h"
#include "platform/gui/WinControl.h"
#include "report/designer/docks/Dock97.h"

class TppIniStorage;

// The windowed control on the form that floating tool windows hang from in the control tree.
class TFloatParent : public TWinControl {
  KOVAR_CLASS(TFloatParent, TWinControl)

  explicit TFloatParent(TComponent* AOwner);

 protected:
  void CreateParams(TCreateParams& Params) override;
};

// Metrics: the small caption's height, a tool window's frame (fixed or sizing), the work area.
Integer ppSmallCaptionHeight();
TPoint ppFrameSize(bool Resizable);
TRect ppWorkArea();

// Private messages: initialise the pending tool windows (to the application's window, both
// parameters kPendingParam), and redraw a docked window's frame.
constexpr Cardinal WM_PP_INITPENDING = 6062, WM_PP_REDRAWDOCKEDFRAME = 6063;
constexpr WPARAM kPendingParam = 6064;

// The settings callbacks of saved positions: they see the section, key and default (or value)
// and the opaque extra argument.
using TppPositionReadIntProc = std::function<Integer(const String& Section, const String& Key, Integer Default, void* Extra)>;
using TppPositionReadStringProc =
    std::function<String(const String& Section, const String& Key, const String& Default, void* Extra)>;
using TppPositionWriteIntProc = std::function<void(const String& Section, const String& Key, Integer Value, void* Extra)>;
using TppPositionWriteStringProc =
    std::function<void(const String& Section, const String& Key, const String& Value, void* Extra)>;

class TppCustomToolWindow97 : public TCustomControl {
  KOVAR_CLASS(TppCustomToolWindow97, TCustomControl)
  friend class TppDock97;

  explicit TppCustomToolWindow97(TComponent* AOwner);
  ~TppCustomToolWindow97() override;

  bool ActivateParent() const { return activateParent_; }
  void SetActivateParent(bool value) { activateParent_ = value; }
  bool CloseButton() const { return closeButton_; }
  void SetCloseButton(bool value);
  TppDock97* DefaultDock() const { return defaultDock_; }
  void SetDefaultDock(TppDock97* value);
  TppDockableTo DockableTo() const { return dockableTo_; }
  void SetDockableTo(TppDockableTo value) { dockableTo_ = value; }
  TppDock97* DockedTo() const { return dockedTo_; }
  // Hides a visible window for the move under a counter, so that no `OnVisibleChanged` fires. The
  // frame is the window's own answer to WM_NCCALCSIZE, recomputed (`FrameChanged`) whenever its
  // place, the dock's `AllowDrag` or `Resizable` changes.
  void SetDockedTo(TppDock97* NewDock);
  bool Docked() const { return docked_; }
  Integer DockPos() const { return dockPos_; }
  void SetDockPos(Integer value);
  Integer DockRow() const { return dockRow_; }
  void SetDockRow(Integer value);
  bool HideWhenInactive() const { return hideWhenInactive_; }
  void SetHideWhenInactive(bool value);
  bool Resizable() const { return resizable_; }
  void SetResizable(bool value);
  // The last floating position, in screen coordinates.
  Integer FloatLeft() const { return floatLeft_; }
  Integer FloatTop() const { return floatTop_; }
  void SetFloatPosition(Integer Left, Integer Top) { floatLeft_ = Left, floatTop_ = Top; }

  TNotifyEvent OnClose;
  TNotifyEvent OnDockChanged;
  TNotifyEvent OnDockChanging;
  TNotifyEvent OnRecreated;
  TNotifyEvent OnRecreating;
  TNotifyEvent OnVisibleChanged;

  // Slot order of the virtual operations this class adds.
  virtual Integer GetCrossSize(Integer Orientation) = 0;
  virtual void GetMinClientSize(Integer& Width, Integer& Height) = 0;
  virtual void PlaceControls(bool CanMove, TppDock97* WasDockedTo, TPoint& ClientSize, TppDock97* DockingTo) = 0;
  // The new outer size, before a user or a property (not the arrangement) changes it.
  virtual void ClientSizeChanging(Integer NewWidth, Integer NewHeight) { (void)NewWidth, (void)NewHeight; }
  virtual void DoDockChanging();
  virtual void DoDockChanged();

  virtual void ReadPositionData(const TppPositionReadIntProc& ReadInt, const TppPositionReadStringProc& ReadString,
                                void* Extra);
  virtual void PositionDataRead() {}
  virtual void WritePositionData(const TppPositionWriteIntProc& WriteInt,
                                 const TppPositionWriteStringProc& WriteString, void* Extra);
  virtual void GetSizingOptions(bool& FreeSizing, bool& ClipCursor) { FreeSizing = ClipCursor = true; }
  virtual void SizingBegin(Integer HitCode) { (void)HitCode; }
  virtual void SizingUpdate(TRect& NewRect, const TRect& StartRect) { (void)NewRect, (void)StartRect; }
  virtual void SizingEnd(bool Accepted) { (void)Accepted; }
  virtual void AfterLoad() {}

  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  // Mode 0 computes, 1 also places the controls, 2 places and resizes the window.
  void CalcLayout(Integer Mode, TppDock97* WasDockedTo, TPoint& ClientSize, TppDock97* DockingTo);
  // Descendants call it at the end of their constructor: the base's constructor cannot reach their
  // `PlaceControls`.
  void Relayout();
  Integer CrossSizeInDock();
  bool LayoutPending() const { return layoutPending_; }

  TFloatParent* FloatParent();
  TWinControl* FloatParentOrForm();
  void FreeFloatParent();
  TCustomForm* OwnerForm() const;
  // The form the window belongs to for activation.
  TCustomForm* MDIParentForm() const { return mdiParentForm_; }

  void MoveOnScreen(bool OnlyIfOff);
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void SetParent(TWinControl* AParent) override;
  void Loaded() override;

  // The frame this window keeps now (left, top, right, bottom widths).
  TRect NonClientInsets() const;
  // In window coordinates.
  TRect CaptionRect() const;
  TRect CloseButtonRect() const;
  void DrawDockedFrame(const QRegion* Region);
  void InvalidateDockedFrame();
  void DrawFloatingFrame(const QRegion* Region, bool Frame, bool Button, bool Caption);
  bool InactiveCaption() const { return inactiveCaption_; }
  void SetInactiveCaption(bool value);
  bool HiddenWhileInactive() const { return hiddenWhileInactive_; }
  void SetHiddenWhileInactive(bool value);
  bool CloseButtonDown() const { return closeButtonDown_; }
  void SetCloseButtonDown(bool value);
  // The pressed close button followed until the left button comes up; released on it, the
  // window hides and OnClose fires.
  void TrackCloseButton();
  // The window dragged from the client point (X, Y) with an outline on the locked desktop, to a
  // dock of the owner form or off them; it moves only when the left button comes up normally.
  // Works out once, when the press comes, the window's outer size floating and in every dock of its
  // form; each move then tries the docks by position (top, bottom, left, right; a later position's
  // hit wins, so a right dock beats a left one) and in component order, places the outline so the
  // grab point keeps its fraction of the window, and without a dock keeps the cursor in the work
  // area and the window's frame and 4 pixels more inside it. Ctrl switches docking off and on at
  // once.
  void TrackMove(Integer X, Integer Y);
  // Docks or floats the window where the move's outline was let go, given in screen pixels.
  void DropAt(TppDock97* Dock, const TRect& Outline);
  // A press on the client area or the grip (client coordinates): a drag, or a double click's
  // change between docked and floating; a separator passes its presses here.
  // A separator calls it straight: a message to the toolbar at that point would be routed back to
  // the separator under it.
  void ClientMouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  // The frame dragged by the edges of HitCode with an outline on the locked desktop; true with
  // the new bounds when the left button came up normally.
  bool TrackResize(Integer HitCode, TRect& NewRect);
  // Where the frame drag's last move put the cursor (kept in the work area when clipped);
  // outside a drag, the cursor's position.
  TPoint SizingCursor() const;

  // Bounds changes by arrangement code (counted).
  void BeginBoundsGuard() { ++boundsGuard_; }
  void EndBoundsGuard() { --boundsGuard_; }

  static void Publish(TPublisher<TppCustomToolWindow97>& p);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Paint() override;
  void BoundsChanged() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(WM_NCCALCSIZE, WMNCCalcSize)
    KOVAR_MESSAGE(WM_NCPAINT, WMNCPaint)
    KOVAR_MESSAGE(WM_NCHITTEST, WMNCHitTest)
    KOVAR_MESSAGE(WM_PP_REDRAWDOCKEDFRAME, WMRedrawDockedFrame)
    KOVAR_MESSAGE(WM_MOUSEACTIVATE, WMMouseActivate)
    KOVAR_MESSAGE(WM_ACTIVATE, WMActivate)
    KOVAR_MESSAGE(WM_CLOSE, WMClose)
    KOVAR_MESSAGE(WM_NCLBUTTONDOWN, WMNCLButtonDown)
    KOVAR_MESSAGE(CM_VISIBLECHANGED, CMVisibleChangedTool)
    KOVAR_MESSAGE(CM_SHOWINGCHANGED, CMShowingChangedTool)
    KOVAR_MESSAGE(CM_TEXTCHANGED, CMTextChangedTool)
  KOVAR_END_MESSAGE_MAP

  void WMNCCalcSize(TMessage& Message);
  void WMNCPaint(TMessage& Message);
  void WMNCHitTest(TMessage& Message);
  void WMRedrawDockedFrame(TMessage& Message);
  void WMMouseActivate(TMessage& Message);
  void WMActivate(TMessage& Message);
  void WMClose(TMessage& Message);
  void WMNCLButtonDown(TMessage& Message);
  void CMVisibleChangedTool(TMessage& Message);
  void CMShowingChangedTool(TMessage& Message);
  void CMTextChangedTool(TMessage& Message);

  Integer HiddenForMove() const { return hiddenForMove_; }

 private:
  void ApplyShowing();
  void ChangeOuterSize(Integer DW, Integer DH);

  bool activateParent_ = true;
  bool closeButton_ = true;
  TppDock97* defaultDock_ = nullptr;
  TppDockableTo dockableTo_{ppdpTop, ppdpBottom, ppdpLeft, ppdpRight};
  TppDock97* dockedTo_ = nullptr;
  bool docked_ = false;
  Integer dockPos_ = -1;
  Integer dockRow_ = 0;
  bool hideWhenInactive_ = true;
  bool resizable_ = true;
  Integer floatLeft_ = 0, floatTop_ = 0;
  TFloatParent* floatParent_ = nullptr;
  TCustomForm* mdiParentForm_ = nullptr;
  int boundsGuard_ = 0;
  int updateCount_ = 0;
  int hiddenForMove_ = 0;
  bool layoutPending_ = false;
  bool hiddenWhileInactive_ = false;
  bool inactiveCaption_ = false;
  bool closeButtonDown_ = false;
  bool resizing_ = false;
  TPoint sizingCursor_{};
  bool hooksRegistered_ = false;
};

// Dispatches the pending paints (only), so that a desktop about to be locked shows what is current.
void ppFlushPaintMessages();

// Hiding floating tool windows while their form or the program is inactive or minimised.
void ppUpdateToolWindowVisibility(TCustomForm* Form, bool Active);

// Saved positions: every named tool window of the form, one section each.
void ppSaveToolWindowPositions(TComponent* Form, TppIniStorage* Storage);
void ppLoadToolWindowPositions(TComponent* Form, TppIniStorage* Storage);
void ppSavePositionsWith(TComponent* Form, const TppPositionWriteIntProc& WriteInt,
                         const TppPositionWriteStringProc& WriteString, void* Extra);
void ppLoadPositionsWith(TComponent* Form, const TppPositionReadIntProc& ReadInt,
                         const TppPositionReadStringProc& ReadString, void* Extra);
void ppApplyPositionValues(TppCustomToolWindow97* Window, TppDock97* Dock, const TppPositionReadIntProc& ReadInt,
                           const TppPositionReadStringProc& ReadString, void* Extra);
