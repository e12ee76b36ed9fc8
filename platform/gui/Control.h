// TControl: the base of everything visible on a form. It has bounds in its parent's client
// area, a font, colour, caption, visibility and enabled state, and a window procedure
// (WndProc, reached through WindowProc) that every message passes. Message handlers are
// declared per class with a message map:
//
//   KOVAR_BEGIN_MESSAGE_MAP
//     KOVAR_MESSAGE(CN_KEYDOWN, CNKeyDown)
//   KOVAR_END_MESSAGE_MAP
//
// A handler that wants the ancestor's treatment calls KOVAR_INHERITED_MESSAGE(Message).
#pragma once

#include <functional>
#include <memory>

#include "platform/components/Component.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Geometry.h"
#include "platform/gui/GraphicsObjects.h"
#include "platform/gui/Messages.h"
#include "platform/gui/SizeConstraints.h"

class TBasicAction;
class TWinControl;
class TCustomForm;

KOVAR_ENUM_TYPE(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom)
KOVAR_ENUM_TYPE(TAnchorKind, akLeft, akTop, akRight, akBottom)
using TAnchors = TSet<TAnchorKind>;
KOVAR_ENUM_TYPE(TMouseButton, mbLeft, mbRight, mbMiddle)
KOVAR_ENUM_TYPE(TDragMode, dmManual, dmAutomatic)
KOVAR_ENUM_TYPE(TDragState, dsDragEnter, dsDragLeave, dsDragMove)
KOVAR_ENUM_TYPE(TBiDiMode, bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign,
                bdRightToLeftReadingOnly)
class TDragObject;
KOVAR_ENUM_TYPE(TControlStyleItem, csAcceptsControls, csCaptureMouse, csDesignInteractive,
                csClickEvents, csFramed, csSetCaption, csOpaque, csDoubleClicks,
                csFixedWidth, csFixedHeight, csNoDesignVisible, csReplicatable,
                csNoStdEvents, csDisplayDragImage, csReflector, csActionClient, csMenuEvents)
using TControlStyle = TSet<TControlStyleItem>;
// csPaintCopy: the control paints a copy of itself (a grid cell drawing a data control).
KOVAR_ENUM_TYPE(TControlStateItem, csLButtonDown, csClicked, csPalette, csReadingState,
                csAlignmentNeeded, csFocusing, csCreating, csPaintCopy, csCustomPaint,
                csDestroyingHandle, csDocking)
using TControlState = TSet<TControlStateItem>;

using TCursor = SmallInt;
constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4,
                  crSize = -22, crSizeNESW = -6, crSizeNS = -7, crSizeNWSE = -8,
                  crSizeWE = -9, crUpArrow = -10, crHourGlass = -11, crDrag = -12,
                  crNoDrop = -13, crHSplit = -14, crVSplit = -15, crMultiDrag = -16,
                  crSQLWait = -17, crNo = -18, crAppStart = -19, crHelp = -20,
                  crHandPoint = -21, crSizeAll = -22;

using TMouseEvent = TMethodRef<void(TObject* Sender, TMouseButton Button, TShiftState Shift,
                                    Integer X, Integer Y)>;
using TMouseMoveEvent = TMethodRef<void(TObject* Sender, TShiftState Shift, Integer X, Integer Y)>;
using TKeyEvent = TMethodRef<void(TObject* Sender, Word& Key, TShiftState Shift)>;
using TKeyPressEvent = TMethodRef<void(TObject* Sender, char& Key)>;
using TMouseWheelEvent = TMethodRef<void(TObject* Sender, TShiftState Shift, Integer WheelDelta,
                                         TPoint MousePos, bool& Handled)>;
using TWndMethod = std::function<void(TMessage& Message)>;
// In-process drag and drop (see DragDrop.h).
using TDragOverEvent = TMethodRef<void(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State,
                                       bool& Accept)>;
using TDragDropEvent = TMethodRef<void(TObject* Sender, TObject* Source, Integer X, Integer Y)>;
using TStartDragEvent = TMethodRef<void(TObject* Sender, TDragObject*& DragObject)>;
using TEndDragEvent = TMethodRef<void(TObject* Sender, TObject* Target, Integer X, Integer Y)>;

#define KOVAR_BEGIN_MESSAGE_MAP                                   \
 protected:                                                       \
  bool DispatchMessageMap(TMessage& Message) override {           \
    switch (Message.Msg) {
#define KOVAR_MESSAGE(Id, Handler) \
  case Id:                         \
    Handler(Message);              \
    return true;
#define KOVAR_END_MESSAGE_MAP                        \
  default:                                           \
    break;                                           \
    }                                                \
    return inherited::DispatchMessageMap(Message);   \
  }                                                  \
                                                     \
 public:
// Inside a handler: the ancestors' handler for the same message, else the default handler.
#define KOVAR_INHERITED_MESSAGE(Message) \
  do {                                   \
    if (!inherited::DispatchMessageMap(Message)) DefaultHandler(Message); \
  } while (0)

class TControl : public TComponent {
  KOVAR_CLASS(TControl, TComponent)
  friend class TWinControl;
  friend class TDragManager;
  friend class TDragControlObject;

  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  // --- Place -----------------------------------------------------------------------------
  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* AParent);
  Integer Left() const { return left_; }
  Integer Top() const { return top_; }
  Integer Width() const { return width_; }
  Integer Height() const { return height_; }
  void SetLeft(Integer v) { SetBounds(v, top_, width_, height_); }
  void SetTop(Integer v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(Integer v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(Integer v) { SetBounds(left_, top_, width_, v); }
  virtual void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight);
  TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
  void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
  virtual TRect ClientRect() const { return Rect(0, 0, width_, height_); }
  Integer ClientWidth() const { return ClientRect().Width(); }
  Integer ClientHeight() const { return ClientRect().Height(); }
  virtual void SetClientWidth(Integer v);
  virtual void SetClientHeight(Integer v);
  // The client area's origin in screen coordinates.
  virtual TPoint ClientOrigin() const;
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;
  TAlign Align() const { return align_; }
  void SetAlign(TAlign value);
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors value) { anchors_ = value; }
  // The size the control keeps within; a change takes effect at once.
  TSizeConstraints* Constraints() const { return constraints_.get(); }
  void SetConstraints(TSizeConstraints* value) { constraints_->Assign(value); }

  // --- State -----------------------------------------------------------------------------
  bool Visible() const { return visible_; }
  void SetVisible(bool value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible here and in every parent up to a shown window.
  virtual bool Showing() const;
  virtual bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool value);
  const String& Caption() const { return text_; }
  void SetCaption(const String& value) { SetText(value); }
  const String& Text() const { return text_; }
  void SetText(const String& value);
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool value);
  TFont* Font() const { return font_.get(); }
  void SetFont(TFont* value) { font_->Assign(value); }
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool value);
  const String& Hint() const { return hint_; }
  void SetHint(const String& value) { hint_ = value; }
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool value);
  bool ParentShowHint() const { return parentShowHint_; }
  void SetParentShowHint(bool value);
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor value);
  // Reading order. Windows keep their left-to-right layout; a control that honours a
  // right-to-left mode mirrors what it draws itself (cells, buttons, alignment).
  TBiDiMode BiDiMode() const { return biDiMode_; }
  void SetBiDiMode(TBiDiMode value);
  bool ParentBiDiMode() const { return parentBiDiMode_; }
  void SetParentBiDiMode(bool value);
  bool UseRightToLeftAlignment() const { return biDiMode_ == bdRightToLeft; }
  bool UseRightToLeftReading() const { return biDiMode_ != bdLeftToRight; }
  bool UseRightToLeftScrollBar() const {
    return biDiMode_ != bdLeftToRight && biDiMode_ != bdRightToLeftNoAlign;
  }
  TComponent* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TComponent* value);
  // The action the control follows (caption, enabled state, hint, visibility: ActionChange)
  // and that a click executes when the control has no OnClick of its own.
  TBasicAction* Action() const { return action_; }
  void SetAction(TBasicAction* value);
  // An action no handler took, offered to this control: true when the action acts on it
  // (HandlesTarget) and has run (or updated itself) for it. Descendants offer it further on.
  virtual bool ExecuteAction(TBasicAction* Action);
  virtual bool UpdateAction(TBasicAction* Action);
  TControlStyle ControlStyle() const { return controlStyle_; }
  void SetControlStyle(TControlStyle value) { controlStyle_ = value; }
  TControlState ControlState() const { return controlState_; }
  void SetControlState(TControlState value) { controlState_ = value; }
  bool MouseCapture() const;
  void SetMouseCapture(bool value);

  // --- Painting --------------------------------------------------------------------------
  virtual void Invalidate();
  virtual void Update();
  virtual void Repaint();
  void Refresh() { Repaint(); }
  void BringToFront();
  void SendToBack();

  // --- Messages --------------------------------------------------------------------------
  // Sends a message straight to the control's window procedure; returns its result.
  LRESULT Perform(Cardinal Msg, WPARAM WParam = 0, LPARAM LParam = 0);
  // The window procedure in force: WndProc unless replaced (to subclass the control).
  TWndMethod WindowProc;
  virtual void WndProc(TMessage& Message);
  // Finds the message's handler in the class's message map and its ancestors', else
  // DefaultHandler.
  void Dispatch(TMessage& Message);
  virtual void DefaultHandler(TMessage& Message);

  // --- Mouse and click -------------------------------------------------------------------
  virtual void Click();
  virtual void DblClick();

  // --- Drag and drop (defined in DragDrop.cpp) -------------------------------------------
  TDragMode DragMode() const { return dragMode_; }
  void SetDragMode(TDragMode value) { dragMode_ = value; }
  TCursor DragCursor() const { return dragCursor_; }
  void SetDragCursor(TCursor value) { dragCursor_ = value; }
  // Starts dragging now, or once the mouse has moved Threshold pixels (-1: the default).
  void BeginDrag(bool Immediate, Integer Threshold = -1);
  void EndDrag(bool Drop);
  bool Dragging() const;
  // Whether the control accepts the drag at a client point (OnDragOver decides).
  virtual void DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);
  virtual void DragDrop(TObject* Source, Integer X, Integer Y);
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;
  TStartDragEvent OnStartDrag;
  TEndDragEvent OnEndDrag;

  // --- Streaming -------------------------------------------------------------------------
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // The linked action changed, or was just linked (CheckDefaults while loading: only what the
  // control still has at its default follows the action).
  virtual void ActionChange(TObject* Sender, bool CheckDefaults);

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TNotifyEvent OnResize;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

  static void Publish(TPublisher<TControl>& p);

 protected:
  virtual bool DispatchMessageMap(TMessage& Message);
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  virtual void MouseMove(TShiftState Shift, Integer X, Integer Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  virtual void Resize();
  virtual void DoStartDrag(TDragObject*& DragObject);
  virtual void DoEndDrag(TObject* Target, Integer X, Integer Y);
  // The control's bounds changed (after SetBounds and before alignment of siblings).
  virtual void BoundsChanged();
  // The size constraints changed: the bounds are brought within them.
  virtual void ConstraintsChanged();
  virtual void VisibleChanging() {}
  // Called by the parent's handle creation and destruction, so graphic controls can follow.
  virtual void ParentHandleChanged() {}
  // Sends CM_PARENT*CHANGED notices when the parent's font or colour changes.
  void ParentFontChanged();
  void ParentColorChanged();
  void FontChanged();
  bool IsFontStored() const { return !parentFont_; }
  bool IsColorStored() const { return !parentColor_; }
  bool IsBiDiModeStored() const { return !parentBiDiMode_; }

  // Message handlers of every control.
  void WMLButtonDown(TMessage& Message);
  void WMLButtonUp(TMessage& Message);
  void WMLButtonDblClk(TMessage& Message);
  void WMRButtonDown(TMessage& Message);
  void WMRButtonUp(TMessage& Message);
  // Shows the control's popup menu at the screen point in LParam, else passes the request
  // to the parent, as the system does for child windows.
  void WMContextMenu(TMessage& Message);
  void WMMButtonDown(TMessage& Message);
  void WMMButtonUp(TMessage& Message);
  void WMMouseMove(TMessage& Message);
  void WMCancelMode(TMessage& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void CMParentFontChanged(TMessage& Message);
  void CMParentColorChanged(TMessage& Message);
  void CMColorChanged(TMessage& Message);
  void CMParentShowHintChanged(TMessage& Message);
  void CMParentBiDiModeChanged(TMessage& Message);
  void CMHitTest(TMessage& Message);
  void CMDrag(TMessage& Message);

  TWinControl* parent_ = nullptr;
  Integer left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  TControlStyle controlStyle_{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  TControlState controlState_;
  bool visible_ = true;

 private:
  void DoMouseDown(TMessage& Message, TMouseButton Button, TShiftState Extra);
  void DoMouseUp(TMessage& Message, TMouseButton Button);

  TAlign align_ = alNone;
  TAnchors anchors_{akLeft, akTop};
  bool enabled_ = true;
  String text_;
  TColor color_ = clWindow;
  bool parentColor_ = true;
  std::unique_ptr<TFont> font_;
  std::unique_ptr<TSizeConstraints> constraints_;
  bool parentFont_ = true;
  String hint_;
  bool showHint_ = false;
  bool parentShowHint_ = true;
  TCursor cursor_ = crDefault;
  TBiDiMode biDiMode_ = bdLeftToRight;
  bool parentBiDiMode_ = true;
  TComponent* popupMenu_ = nullptr;
  TBasicAction* action_ = nullptr;
  bool settingFromParent_ = false;
  TDragMode dragMode_ = dmManual;
  TCursor dragCursor_ = crDrag;
};

namespace detail {
// A drag in progress lets go of a control that is freed.
void ControlDestroyedForDrag(TControl* Control);
}  // namespace detail

// Published by a class whose constructor gives it a colour of its own, so ParentColor is off
// by default there, as the class library declares it for that class.
template <class T>
void PublishParentColorOff(TPublisher<T>& p) {
  p.Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(false);
}

// The form the control sits on (walking up parents), or null.
TCustomForm* GetParentForm(TControl* Control);
// The form, or ValidParentForm's EInvalidOperation "Control '%s' has no parent window".
TCustomForm* ValidParentForm(TControl* Control);

// The control that holds the mouse capture (SetCaptureControl), or null.
TControl* GetCaptureControl();
void SetCaptureControl(TControl* Control);
