// The Qt side of a windowed control: a widget whose events become the control's messages, delivered
// through its window procedure, and whose default handling (DefaultHandler) is the Qt class's own.
// Internal to the GUI layer and the controls built on it; include it only from .cpp files, as it
// brings in Qt Widgets. No event reaches a freed control, and posted messages for a freed window
// are dropped with its handle.
#pragma once

#include <QtCore/QEvent>
#include <QtGui/QImage>
#include <QtGui/QRegion>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QWidget>
#include <type_traits>

#include "platform/gui/WinControl.h"

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace detail {

class TWidgetBridge {
 public:
  explicit TWidgetBridge(TWinControl* control) : control_(control) {}
  virtual ~TWidgetBridge() = default;
  TWidgetBridge(const TWidgetBridge&) = delete;
  TWidgetBridge& operator=(const TWidgetBridge&) = delete;

  virtual QWidget* Widget() = 0;
  // The Qt class's own handling of an event.
  virtual bool BaseEvent(QEvent* event) = 0;
  // The Qt class's own handling of an event of its viewport (scrolling controls only).
  virtual bool BaseViewportEvent(QEvent* event) { return BaseEvent(event); }
  // True when the Qt class paints itself (a native control); false: the control's
  // WM_PAINT paints into the backing image.
  virtual bool NativePaint() const { return false; }

  TWinControl* Control() const { return control_; }
  // When the control's window goes. A widget freed inside its own event is deleted later by Qt.
  void Detach() {
    control_ = nullptr;
    mouseControl_ = nullptr;
  }
  // A child of the control left it (freed or moved elsewhere): no event reaches it from here.
  // Called from TWinControl::RemoveControl: the graphic child under the pointer, which the bridge
  // tells of the pointer entering and leaving, is forgotten, so the pointer leaving the window (as
  // when a modal window opens over it) reaches only the children still there. A graphic child
  // paints into an image no larger than the part of it the parent's window holds, so a control far
  // larger than the window costs no more than the window.
  void ChildRemoved(const TControl* child) {
    if (mouseControl_ == child) mouseControl_ = nullptr;
  }

  // Translates the event into messages; the widget's event() returns this.
  bool HandleEventGuarded(QEvent* event);
  bool HandleEvent(QEvent* event);
  // An event of a scrolling control's viewport, where Qt delivers the pointer over its rows:
  // presses, moves and releases become the control's mouse messages in client coordinates.
  // Scrolling controls built over a Qt scroll area (list view, list box, tree view, memo, rich
  // edit) get the pointer in their inner viewport, not in their widget, so TBridgedWidget hooks the
  // viewport's events too. The client coordinates are the widget's, headers included, and the
  // default handling hands the viewport's own event to the Qt class. Such a control holding the
  // capture (SetCaptureControl) grabs the pointer in its viewport too, so the moves and the release
  // after a press reach the Qt class as the press did (a press on a picked row that moves a little
  // selects that row alone on its release).
  bool HandleViewportEvent(QEvent* event);
  // The default handling of a message that came from the event now being handled.
  void DefaultProc(TMessage& message);

  // A self-drawn window keeps its pixels here and in an update region: Invalidate and
  // InvalidateRect add to the region, ValidateRect takes a rectangle out, and a paint
  // (WM_ERASEBKGND, then WM_PAINT) changes only the region's pixels, its canvas clipped to it.
  // ScrollWindow and ScrollWindowEx move pixels within the image and invalidate only what the move
  // uncovers. A change of the region asks Qt to show the client area again, never the frame or the
  // window's scroll bars, which repaint themselves when their picture changes (a new position that
  // leaves the thumb on the same pixel does not repaint them); Update (UpdateWindow) carries out
  // the window's waiting paint now and paints nothing when nothing waits. A window keeps the style
  // words its CreateParams gave (GetWindowLong, SetWindowLong); of a change, WS_EX_TRANSPARENT is
  // acted on: such a self-drawn window starts each paint on its parent's pixels under it (and
  // repaints when the parent does), so what it leaves unpainted, its erasing included, shows the
  // parent, and a native Qt control (an edit) paints no base colour, so Qt shows the parent. Qt
  // always draws children over their parent, so WS_CLIPCHILDREN is kept but changes nothing.
  QImage& Backing() { return backing_; }
  // The window's update region, in client coordinates: all of it, a rectangle more, or a
  // rectangle less.
  void MarkDirty();
  void MarkDirty(const QRect& rect) { invalid_ += rect; }
  void Validate(const QRect& rect) { invalid_ -= rect; }
  void ValidateAll() { invalid_ = QRegion(); }
  // Moves the part of the update region inside `area` by (dx, dy), keeping it inside `area`.
  void ScrollInvalid(const QRect& area, int dx, int dy);
  // The whole window's pixels, for a window with a frame: WM_NCPAINT and GetWindowDC draw the
  // frame here; the client area shows the backing image over it.
  QImage& WindowImage();
  void MarkFrameDirty() { frameDirty_ = true; }
  // WM_ACTIVATE 0 now, once per activation: a press in another window of the program is
  // about to take the activation, and the system tells the window that loses it first.
  void DeliverDeactivation();
  // A form's window was shown, hidden, moved, sized or minimised or restored (Flags the SWP_
  // bits of what changed): the form and the call-window hooks hear WM_WINDOWPOSCHANGED.
  void TellPlaceChanged(Cardinal Flags);
  // Brings the backing image to the widget's size and repaints what was invalidated.
  void EnsurePainted();
  // While WM_ERASEBKGND and WM_PAINT run: the region they paint; else null.
  const QRegion* PaintRegion() const { return painting_ ? &paintRegion_ : nullptr; }
  // Whether this widget, or any, is inside its own event handling now.
  bool Busy() const { return depth_ > 0; }
  static bool AnyBusy();

 private:
  // The event families HandleEvent dispatches to; each returns what the widget's event() returns.
  bool KeyEvent(QEvent* event);
  bool PointerEvent(QEvent* event);
  bool FocusEvent(QEvent* event);
  bool PaintEvent(QEvent* event);
  // Moved, sized, shown, hidden, minimised, maximised or restored.
  bool PlaceEvent(QEvent* event);
  // Closed, activated or deactivated.
  bool WindowEvent(QEvent* event);

  bool Wheel(QWheelEvent* event);
  bool PointerEntered();
  bool PointerLeft();
  bool MovedOrSized(QEvent* event);
  bool StateChanged(QEvent* event);
  bool ShownOrHidden(QEvent* event);
  bool CloseAsked(QEvent* event);
  bool Activated(QEvent* event);
  bool KeyPress(QKeyEvent* event);
  bool KeyRelease(QKeyEvent* event);
  bool Mouse(QMouseEvent* event, QEvent::Type type);
  // A press in an inactive floating window: WM_MOUSEACTIVATE decides whether it activates the
  // window, as does a control there that takes the focus on a click. False: the press is eaten.
  bool MouseActivate(QMouseEvent* event);
  void SetFrameCursor(LRESULT hit);
  // Once a form's window shows with the window manager's frame around it, the frame's widths
  // are known, and a place the form took before is set right so that its title bar is on the
  // work area.
  void NoteWindowFrame();
  void PaintFrame();
  // Delivers a message, catching what it raises (the application shows it).
  LRESULT Deliver(TWinControl* target, Cardinal msg, WPARAM wParam, LPARAM lParam);
  // Offers a mouse or key message to the application's message handler, when one is set;
  // true when the handler took it, and so the window does not get it.
  bool OfferToApplication(Cardinal msg, WPARAM wParam, LPARAM lParam);
  void DeliverTo(TControl* target, TMessage& message);

  TWinControl* control_;
  QEvent* current_ = nullptr;
  // While a viewport's mouse event is delivered: its copy in the widget's coordinates (current_)
  // and the event itself, which the default handling passes to the viewport.
  QEvent* viewportCopy_ = nullptr;
  QEvent* viewportEvent_ = nullptr;
  Cardinal currentMsg_ = 0;
  bool defaulted_ = false;
  QImage backing_;
  QImage window_;
  QRegion invalid_;
  QRegion paintRegion_;
  bool frameDirty_ = true;
  bool frameCursor_ = false;
  // A form's window hidden because it was minimised: the show that restores it is no show.
  bool hiddenMinimised_ = false;
  bool framed_ = false;
  bool deactivated_ = false;
  bool painting_ = false;
  TControl* mouseControl_ = nullptr;  // the child under the mouse, for enter and leave
  int depth_ = 0;
};

// The widths of the frame the window manager puts around a form's window, as last seen on one
// of the program's windows; none before (or without a window manager). Forms keep their frames
// on the work area with them.
TRect& KnownFrameInsets();

// Floating tool windows (TWinControl::Floats): activation, stacking above their form and the
// watch of drop-down windows, which a press outside cancels.
void ActivateFloatingWindow(QWidget* window);
void RaiseFloatingWindowsOf(TCustomForm* form);
TWinControl* FloatingControlOf(QWidget* window);
void WatchDropDown(TWinControl* popup, bool shown);
// Makes a floating window transient for its form's window, once that window exists.
void SetOwnerWindow(TWinControl* control);
// After a form gave a control the focus: the window that holds the control becomes the active
// one when it is the form's floating window, or the form's own when one of those was active.
void ActivateWindowOfFocus(TCustomForm* form, TWinControl* control);

// The Qt class a bridged widget derives from; a scrolling control's viewport events go to its
// bridge too.
template <class Base>
class TViewportLayer : public Base {
 public:
  using Base::Base;
};

template <class Base>
  requires std::is_base_of_v<QAbstractScrollArea, Base>
class TViewportLayer<Base> : public Base {
 public:
  using Base::Base;

 protected:
  bool viewportEvent(QEvent* event) override {
    auto* bridge = dynamic_cast<TWidgetBridge*>(static_cast<QWidget*>(this));
    return bridge ? bridge->HandleViewportEvent(event) : Base::viewportEvent(event);
  }
};

template <class Base>
class TBridgedWidget : public TViewportLayer<Base>, public TWidgetBridge {
 public:
  TBridgedWidget(TWinControl* control, QWidget* parent) : TViewportLayer<Base>(parent), TWidgetBridge(control) {}
  QWidget* Widget() override { return this; }
  bool BaseEvent(QEvent* event) override { return Base::event(event); }
  bool BaseViewportEvent(QEvent* event) override {
    if constexpr (std::is_base_of_v<QAbstractScrollArea, Base>) return Base::viewportEvent(event);
    else return BaseEvent(event);
  }
  bool NativePaint() const override { return !std::is_same_v<Base, QWidget>; }

 protected:
  bool event(QEvent* event) override { return HandleEventGuarded(event); }
};

// Qt key codes and virtual keys.
Word QtKeyToVirtualKey(int qtKey, bool keypad);
int VirtualKeyToQtKey(Word virtKey);
// The bridge of a widget made by a control, or null for another widget.
TWidgetBridge* BridgeOf(QWidget* widget);
// The windows of AllocateHWnd: whether Wnd is one, and passing it a message (false when not).
bool IsUtilityWindow(HWND Wnd);
bool SendToUtilityWindow(HWND Wnd, TMessage& Message);

}  // namespace detail
