/*
 * Turns the Qt events of a widget into window messages for the control behind it, and keeps that
 * control's picture in images from which paint events copy. Events enter through
 * HandleEventGuarded, HandleEvent sorts them by kind, and the handlers pass messages through
 * Deliver to the control's WindowProc. While such a message runs, CurrentEvent keeps the Qt event
 * at hand, so that DefaultProc can give it to Qt's own widget code when the control asks for
 * default handling. A delivery runs program code, after which control_ may be null; that is why it
 * is tested again between steps. Painting is lazy: invalid_ gathers what is due, and EnsurePainted
 * draws it when a paint event comes.
 */
#include "platform/gui/WidgetBridge.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QRegion>
#include <QtGui/QWheelEvent>
#include <QtGui/QWindow>

#include "platform/gui/Application.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Form.h"
#include "platform/gui/HintShowing.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TextCodec.h"

namespace detail {

namespace {

// One row of the key table, read in both directions: by Qt code in QtKeyToVirtualKey, by virtual
// key in VirtualKeyToQtKey.
struct KeyPair {
  int Qt;
  Word Vk;
};
// Row order matters where a virtual key stands in several rows, since VirtualKeyToQtKey takes the
// first match: VK_TAB gives Key_Tab and not Key_Backtab, VK_OEM_1 gives Key_Semicolon and not
// Key_Colon. A further row for a virtual key already listed belongs below the one to be preferred.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB}, {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN}, {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU}, {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR}, {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME}, {Qt::Key_Left, VK_LEFT}, {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT}, {Qt::Key_Down, VK_DOWN}, {Qt::Key_Print, VK_SNAPSHOT},
    {Qt::Key_Insert, VK_INSERT}, {Qt::Key_Delete, VK_DELETE}, {Qt::Key_Help, VK_HELP},
    {Qt::Key_Menu, VK_APPS}, {Qt::Key_NumLock, VK_NUMLOCK}, {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Semicolon, VK_OEM_1}, {Qt::Key_Colon, VK_OEM_1}, {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS}, {Qt::Key_Comma, VK_OEM_COMMA}, {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS}, {Qt::Key_Underscore, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD}, {Qt::Key_Greater, VK_OEM_PERIOD}, {Qt::Key_Slash, VK_OEM_2},
    {Qt::Key_Question, VK_OEM_2}, {Qt::Key_QuoteLeft, VK_OEM_3}, {Qt::Key_AsciiTilde, VK_OEM_3},
    {Qt::Key_BracketLeft, VK_OEM_4}, {Qt::Key_BraceLeft, VK_OEM_4},
    {Qt::Key_Backslash, VK_OEM_5}, {Qt::Key_Bar, VK_OEM_5}, {Qt::Key_BracketRight, VK_OEM_6},
    {Qt::Key_BraceRight, VK_OEM_6}, {Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_QuoteDbl, VK_OEM_7},
};

// A modal form or a dialog frame has no minimise box on the class library's platform; some
// window managers draw one all the same, and minimise the form's owner with it.
bool MayMinimise(TCustomForm* form) {
  return !form->FormState().Contains(fsModal) && form->BorderStyle() != bsDialog;
}

// The form whose modal loop runs: shown, modal, and not itself disabled under a later one.
TCustomForm* RunningModalForm() {
  for (int i = 0; i < Screen->FormCount(); ++i) {
    TCustomForm* form = Screen->Forms(i);
    QWidget* w = form->WidgetIfAllocated();
    if (w && form->FormState().Contains(fsModal) && w->isVisible() && w->isEnabled()) return form;
  }
  return nullptr;
}

// Restores, raises and activates a window once the window manager's current request is done.
void BringBack(QWidget* w) {
  // With w as the context object, Qt drops the call if the widget is destroyed before the timer
  // fires, so the lambda never sees a dead pointer.
  QTimer::singleShot(0, w, [w] {
    // Takes away the minimised bit alone, so a window that was maximised before comes back
    // maximised.
    if (w->windowState() & Qt::WindowMinimized) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    // A window hidden while the call was waiting stays hidden and is not activated.
    if (!w->isVisible()) return;
    w->raise();
    w->activateWindow();
  });
}

// Builds the key flags that mouse messages carry in wParam. The left button held with Shift gives
// MK_LBUTTON | MK_SHIFT, that is 1 | 4 = 5. Alt has no flag here.
Integer MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  Integer keys = 0;
  if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
  if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) keys |= MK_MBUTTON;
  if (mods & Qt::ShiftModifier) keys |= MK_SHIFT;
  if (mods & Qt::ControlModifier) keys |= MK_CONTROL;
  return keys;
}

// Keeps the current event and message of a bridge for DefaultProc while one is delivered.
class CurrentEvent {
 public:
  // The old values are saved before the body overwrites them, so deliveries nest: an event handled
  // inside the delivery of another leaves the outer one's event and message in place when it ends.
  // defaulted_ starts at false because each delivery may use Qt's default handling once.
  CurrentEvent(QEvent*& slot, Cardinal& msgSlot, bool& defaulted, QEvent* event, Cardinal msg)
      : slot_(slot), msgSlot_(msgSlot), defaulted_(defaulted), saved_(slot), savedMsg_(msgSlot),
        savedDefaulted_(defaulted) {
    slot_ = event;
    msgSlot_ = msg;
    defaulted_ = false;
  }
  // Runs on early returns and exceptions too, so no pointer to a finished event stays behind in
  // the bridge.
  ~CurrentEvent() {
    slot_ = saved_;
    msgSlot_ = savedMsg_;
    defaulted_ = savedDefaulted_;
  }
  CurrentEvent(const CurrentEvent&) = delete;
  CurrentEvent& operator=(const CurrentEvent&) = delete;

 private:
  // References to the bridge's own members: the bridge has to outlive this object.
  QEvent*& slot_;
  Cardinal& msgSlot_;
  bool& defaulted_;
  QEvent* saved_;
  Cardinal savedMsg_;
  bool savedDefaulted_;
};

}  // namespace

// Gives 0 for a key without a virtual key; KeyPress then skips the key messages and sends only the
// characters, and KeyRelease sends nothing. Digits depend on the keypad flag: Key_5 becomes '5'
// (0x35) from the main block and VK_NUMPAD0 + 5 (0x65) from the keypad.
Word QtKeyToVirtualKey(int qtKey, bool keypad) {
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
    return static_cast<Word>(keypad ? VK_NUMPAD0 + (qtKey - Qt::Key_0) : '0' + (qtKey - Qt::Key_0));
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<Word>('A' + (qtKey - Qt::Key_A));
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return static_cast<Word>(VK_F1 + (qtKey - Qt::Key_F1));
  // Has to come before the table, which would turn the keypad's plus into VK_OEM_PLUS. Keypad keys
  // that the switch does not name, such as Enter, go on to the table. Comma and period both count
  // as the decimal key, whose character depends on the keyboard layout.
  if (keypad) {
    switch (qtKey) {
      case Qt::Key_Asterisk: return VK_MULTIPLY;
      case Qt::Key_Plus: return VK_ADD;
      case Qt::Key_Minus: return VK_SUBTRACT;
      case Qt::Key_Period: case Qt::Key_Comma: return VK_DECIMAL;
      case Qt::Key_Slash: return VK_DIVIDE;
      default: break;
    }
  }
  for (const KeyPair& k : kKeys)
    if (k.Qt == qtKey) return k.Vk;
  return 0;
}

// Not an exact inverse of QtKeyToVirtualKey, as the keypad flag is lost: '5' and VK_NUMPAD5 both
// give Key_5. A code that matches nothing gives Key_unknown, not 0.
int VirtualKeyToQtKey(Word virtKey) {
  if (virtKey >= '0' && virtKey <= '9') return Qt::Key_0 + (virtKey - '0');
  if (virtKey >= 'A' && virtKey <= 'Z') return Qt::Key_A + (virtKey - 'A');
  if (virtKey >= VK_NUMPAD0 && virtKey <= VK_NUMPAD9) return Qt::Key_0 + (virtKey - VK_NUMPAD0);
  // VK_F12 + 12 is VK_F24: the function keys are numbered without gaps on both sides, so the
  // distance from F1 carries over.
  if (virtKey >= VK_F1 && virtKey <= VK_F12 + 12) return Qt::Key_F1 + (virtKey - VK_F1);
  switch (virtKey) {
    case VK_MULTIPLY: return Qt::Key_Asterisk;
    case VK_ADD: return Qt::Key_Plus;
    case VK_SUBTRACT: return Qt::Key_Minus;
    case VK_DECIMAL: return Qt::Key_Period;
    case VK_DIVIDE: return Qt::Key_Slash;
    default: break;
  }
  for (const KeyPair& k : kKeys)
    if (k.Vk == virtKey) return k.Qt;
  return Qt::Key_unknown;
}

// Null for a null widget and for one that is no bridge, so callers can pass any widget and test
// the answer.
TWidgetBridge* BridgeOf(QWidget* widget) { return dynamic_cast<TWidgetBridge*>(widget); }

// The result starts at 0 and stays so if the target is null or nothing sets it. Callers rely on
// that: a CN_ message answered with 0 counts as not handled, and the key goes on its way.
LRESULT TWidgetBridge::Deliver(TWinControl* target, Cardinal msg, WPARAM wParam, LPARAM lParam) {
  TMessage m{msg, wParam, lParam, 0};
  DeliverTo(target, m);
  return m.Result;
}

// True means that the program's handler has taken the message and the caller must drop it. The
// handler may also do away with the control, so callers test control_ afterwards even when the
// answer is false.
bool TWidgetBridge::OfferToApplication(Cardinal msg, WPARAM wParam, LPARAM lParam) {
  if (!Application->OnMessage || !control_) return false;
  TMsg m{control_->Handle(), msg, wParam, lParam};
  bool handled = false;
  try {
    Application->OnMessage(m, handled);
  } catch (...) {
    // If the handler throws before it sets handled, the answer stays false and the message goes on
    // to the control.
    Application->HandleException(std::current_exception());
  }
  return handled;
}

void TWidgetBridge::DeliverTo(TControl* target, TMessage& message) {
  if (!target) return;
  try {
    target->WindowProc(message);
  } catch (...) {
    // Exceptions never cross Qt's event loop: the application shows them here.
    Application->HandleException(std::current_exception());
  }
}

namespace {
// Events being handled now, summed over all bridges and with nested ones counted singly; depth_
// holds the same count for one bridge. Neither is locked, as widget events run on the GUI thread
// alone.
int gBusy = 0;
}  // namespace

bool TWidgetBridge::AnyBusy() { return gBusy > 0; }

bool TWidgetBridge::HandleEventGuarded(QEvent* event) {
  // The deferred deletion frees the widget, and this bridge with it, inside the call: nothing
  // of the bridge may be touched after it.
  if (event->type() == QEvent::DeferredDelete) return BaseEvent(event);
  // Counts in constructor and destructor, so both counts fall again however HandleEvent is left.
  // The destructor writes to depth_ inside the bridge, which is why the deferred deletion above
  // must not pass through here.
  struct Depth {
    int& own;
    explicit Depth(int& d) : own(d) { ++own; ++gBusy; }
    ~Depth() { --own; --gBusy; }
  } depth(depth_);
  return HandleEvent(event);
}

// Handles the mouse events that Qt sends to the viewport of a scroll area. They carry viewport
// coordinates, while the control reckons from the whole widget, so a moved copy takes the usual
// way: with the viewport at (2, 2), a press at (10, 5) is handled as (12, 7). Other events go
// straight to Qt.
bool TWidgetBridge::HandleViewportEvent(QEvent* event) {
  const QEvent::Type type = event->type();
  const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
                     type == QEvent::MouseButtonRelease || type == QEvent::MouseMove;
  auto* area = qobject_cast<QAbstractScrollArea*>(Widget());
  if (!mouse || !control_ || !area) return BaseViewportEvent(event);
  auto* e = static_cast<QMouseEvent*>(event);
  const QPointF at = e->position() + QPointF(area->viewport()->mapTo(area, QPoint(0, 0)));
  QMouseEvent copy(type, at, e->scenePosition(), e->globalPosition(), e->button(), e->buttons(), e->modifiers(),
                   e->pointingDevice());
  // A newly built event has timestamp 0; the copy needs the real time.
  copy.setTimestamp(e->timestamp());
  QEvent* const savedCopy = viewportCopy_;
  QEvent* const savedEvent = viewportEvent_;
  // DefaultProc knows the copy by this pointer and then gives Qt the original, whose coordinates
  // suit the viewport. The former values are put back below because a handler may run further
  // viewport events in between.
  viewportCopy_ = &copy;
  viewportEvent_ = event;
  const bool handled = HandleEventGuarded(&copy);
  viewportCopy_ = savedCopy;
  viewportEvent_ = savedEvent;
  // Qt looks at the original event to decide whether it goes on to the parent, so the answer given
  // on the copy has to be carried over.
  event->setAccepted(copy.isAccepted());
  return handled;
}

// Learns the size of the window manager's frame as soon as it is known, then moves or shrinks a
// form which, with that frame, no longer fits the work area.
void TWidgetBridge::NoteWindowFrame() {
  QWidget* w = Widget();
  QWindow* window = w->isWindow() && w->isVisible() ? w->windowHandle() : nullptr;
  if (!window) return;
  const QMargins frame = window->frameMargins();
  // Until the window manager has put its frame on, the margins are zero. framed_ then stays false
  // and HandleEvent asks again at the next paint, move, resize or activation.
  if (frame.top() <= 0) return;
  framed_ = true;
  KnownFrameInsets() = Rect(frame.left(), frame.top(), frame.right(), frame.bottom());
  auto* form = dynamic_cast<TCustomForm*>(control_);
  if (!form || form->IsDestroying() || form->Parent() || !form->placed_ || form->ShownMaximized() ||
      form->WindowState() != wsNormal)
    return;
  Integer l = form->Left(), t = form->Top(), width = form->Width(), height = form->Height();
  // Changes the four values in place; if they come back as they were, the form fits and SetBounds
  // is spared.
  form->KeepInsideWorkArea(l, t, width, height);
  if (l == form->Left() && t == form->Top() && width == form->Width() && height == form->Height()) return;
  try {
    form->SetBounds(l, t, width, height);
  } catch (...) {
    Application->HandleException(std::current_exception());
  }
}

bool TWidgetBridge::HandleEvent(QEvent* event) {
  // A bridge without a control leaves everything to Qt.
  if (!control_) return BaseEvent(event);
  switch (event->type()) {
    case QEvent::Paint:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
      // These events only serve as occasions to look for the frame, and are still handled in full
      // below. The look may set the form's bounds and so run program code, hence the second test
      // of control_.
      if (!framed_) NoteWindowFrame();
      if (!control_) return BaseEvent(event);
      break;
    default:
      break;
  }
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::KeyRelease:
      return KeyEvent(event);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::Enter:
    case QEvent::Leave:
      return PointerEvent(event);
    case QEvent::FocusIn:
    case QEvent::FocusOut:
      return FocusEvent(event);
    case QEvent::Paint:
      return PaintEvent(event);
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
      return PlaceEvent(event);
    case QEvent::Close:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
      return WindowEvent(event);
    default:
      return BaseEvent(event);
  }
}

bool TWidgetBridge::KeyEvent(QEvent* event) {
  // Keys reach the control before any shortcut of Qt's.
  if (event->type() == QEvent::ShortcutOverride) {
    // Once the override is accepted, Qt sends the key as an ordinary KeyPress instead of firing a
    // shortcut, and that event then reaches KeyPress.
    event->accept();
    return true;
  }
  auto* key = static_cast<QKeyEvent*>(event);
  if (event->type() == QEvent::KeyRelease) return KeyRelease(key);
  CancelHint();
  return KeyPress(key);
}

bool TWidgetBridge::PointerEvent(QEvent* event) {
  const QEvent::Type type = event->type();
  // A window disabled under a modal form takes no press and no wheel: the modal form is modal
  // for the controls drawn by us as for Qt's own, which drop them. Releases and moves still
  // pass, so a press taken before the form came ends where it began.
  if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::Wheel) &&
      !Widget()->window()->isEnabled()) {
    event->ignore();
    return true;
  }
  switch (type) {
    case QEvent::Wheel:
      return Wheel(static_cast<QWheelEvent*>(event));
    case QEvent::Enter:
      return PointerEntered();
    case QEvent::Leave:
      return PointerLeft();
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      CancelHint();
      // Comes before Mouse because its answer can eat the press. It delivers messages as well, so
      // control_ is tested before Mouse uses it.
      if (!MouseActivate(static_cast<QMouseEvent*>(event)) || !control_) return true;
      return Mouse(static_cast<QMouseEvent*>(event), type);
    default:
      return Mouse(static_cast<QMouseEvent*>(event), type);
  }
}

// Unlike the other mouse messages, this one carries screen coordinates. Qt counts 120 for one
// notch of a wheel, as the message does, so the delta goes in unchanged.
bool TWidgetBridge::Wheel(QWheelEvent* event) {
  const QPoint global = event->globalPosition().toPoint();
  const Integer keys = MouseKeys(event->buttons(), event->modifiers());
  CurrentEvent current(current_, currentMsg_, defaulted_, event, WM_MOUSEWHEEL);
  Deliver(control_, WM_MOUSEWHEEL, MakeWParam(keys, event->angleDelta().y()), MakeLParam(global.x(), global.y()));
  event->accept();
  return true;
}

bool TWidgetBridge::PointerEntered() {
  TWinControl* c = control_;
  HintPointerEntered(c);
  Deliver(c, CM_MOUSEENTER, 0, 0);
  return true;
}

bool TWidgetBridge::PointerLeft() {
  // A graphic child has no widget of its own, so Qt reports no leave for it. The child last under
  // the mouse is told here, before the window itself.
  if (mouseControl_) {
    HintPointerLeft(mouseControl_);
    TMessage m{CM_MOUSELEAVE, 0, 0, 0};
    DeliverTo(mouseControl_, m);
    mouseControl_ = nullptr;
  }
  if (control_) {
    HintPointerLeft(control_);
    Deliver(control_, CM_MOUSELEAVE, 0, 0);
  }
  return true;
}

// Returns without BaseEvent: Qt's own focus handling runs only if the control passes the message
// on to DefaultProc, and there only for a widget that paints natively.
bool TWidgetBridge::FocusEvent(QEvent* event) {
  const Cardinal msg = event->type() == QEvent::FocusIn ? WM_SETFOCUS : WM_KILLFOCUS;
  CurrentEvent current(current_, currentMsg_, defaulted_, event, msg);
  Deliver(control_, msg, 0, 0);
  return true;
}

bool TWidgetBridge::PaintEvent(QEvent* event) {
  // The Qt control draws itself when WM_PAINT comes back to DefaultProc, so the backing images are
  // not used for it.
  if (NativePaint()) {
    CurrentEvent current(current_, currentMsg_, defaulted_, event, WM_PAINT);
    Deliver(control_, WM_PAINT, 0, 0);
    return true;
  }
  EnsurePainted();
  if (!control_) return true;
  // Only the pixels the paint asks for are copied: a scroll that painted a few rows
  // puts only those rows and the moved part on the screen.
  QPainter painter(Widget());
  // window_ is an image of the whole widget with its frame, backing_ of the client area alone. The
  // frame is copied first and the client part goes over it.
  const bool framed = !(control_->FrameInsets() == TRect{});
  const TPoint offset = control_->ClientOffset();
  // The client area in widget coordinates. With an offset of (2, 2), widget pixel (10, 10) comes
  // from pixel (8, 8) of backing_.
  const QRect client(QPoint(offset.X, offset.Y), backing_.size());
  for (const QRect& asked : static_cast<QPaintEvent*>(event)->region()) {
    if (framed) painter.drawImage(asked.topLeft(), window_, asked);
    if (const QRect part = asked & client; !part.isEmpty())
      painter.drawImage(part.topLeft(), backing_, part.translated(-client.topLeft()));
  }
  return true;
}

bool TWidgetBridge::PlaceEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
      return MovedOrSized(event);
    case QEvent::WindowStateChange:
      return StateChanged(event);
    default:
      return ShownOrHidden(event);
  }
}

bool TWidgetBridge::MovedOrSized(QEvent* event) {
  // Top-level windows are moved and sized by the window system too.
  QWidget* w = Widget();
  if (w->isWindow() && control_ && !control_->IsDestroying()) {
    // geometry() leaves out the window manager's frame, as do the bounds it is compared with.
    // Bounds the control already has are not set again.
    const QRect g = w->geometry();
    if (g.x() != control_->Left() || g.y() != control_->Top() || g.width() != control_->Width() ||
        g.height() != control_->Height()) {
      try {
        if (auto* form = dynamic_cast<TCustomForm*>(control_))
          form->WindowSystemBounds(g.x(), g.y(), g.width(), g.height());
        else
          control_->SetBounds(g.x(), g.y(), g.width(), g.height());
      } catch (...) {
        Application->HandleException(std::current_exception());
      }
    }
  }
  const bool handled = BaseEvent(event);
  // The flags say which half is news: a move is marked as leaving the size alone, a resize as
  // leaving the position alone. The message goes out after Qt has done its own part.
  TellPlaceChanged(SWP_NOZORDER | SWP_NOACTIVATE | (event->type() == QEvent::Move ? SWP_NOSIZE : SWP_NOMOVE));
  return handled;
}

bool TWidgetBridge::StateChanged(QEvent* event) {
  if (auto* form = dynamic_cast<TCustomForm*>(control_)) {
    const Qt::WindowStates state = Widget()->windowState();
    if ((state & Qt::WindowMinimized) && !MayMinimise(form)) {
      // The form is not told of the refused minimising. BringBack restores the window later, and
      // the state change this causes comes through here again as an ordinary one.
      BringBack(Widget());
      return BaseEvent(event);
    }
    // Minimised is tested first because Qt can keep the maximised bit on a minimised window: with
    // both set, the form is minimised. Any other state, full screen included, counts as normal.
    form->WindowSystemState(state & Qt::WindowMinimized   ? wsMinimized
                            : state & Qt::WindowMaximized ? wsMaximized
                                                          : wsNormal);
  }
  const bool handled = BaseEvent(event);
  TellPlaceChanged(SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return handled;
}

bool TWidgetBridge::ShownOrHidden(QEvent* event) {
  const bool show = event->type() == QEvent::Show;
  // A drop-down window shown or hidden by SetWindowPos or ShowWindow, its Visible aside.
  if (Widget()->isWindow() && !control_->Floats() && (Widget()->windowFlags() & Qt::WindowDoesNotAcceptFocus) &&
      !dynamic_cast<TCustomForm*>(control_))
    WatchDropDown(control_, show);
  const bool handled = BaseEvent(event);
  // Qt hides a minimised window, which stays visible for the program: a change of state.
  Cardinal change = show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
  // Visible() tells the two kinds of hiding apart. If it still holds, the window was minimised:
  // the flag is set and SWP_FRAMECHANGED is reported, and the next Show clears the flag and
  // reports the same. If it does not, the window was really hidden and SWP_HIDEWINDOW stands.
  if (!show && control_->Visible()) {
    hiddenMinimised_ = true;
    change = SWP_FRAMECHANGED;
  } else if (show && hiddenMinimised_) {
    hiddenMinimised_ = false;
    change = SWP_FRAMECHANGED;
  }
  TellPlaceChanged(SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | change);
  return handled;
}

bool TWidgetBridge::WindowEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::Close:
      return CloseAsked(event);
    case QEvent::WindowActivate:
      return Activated(event);
    default:
      // Only WindowDeactivate gets here. A floating window refuses the focus again from now on, so
      // a later click on it is settled by MouseActivate and not by the window system.
      if (control_->Floats()) {
        if (QWindow* handle = Widget()->windowHandle()) handle->setFlag(Qt::WindowDoesNotAcceptFocus, true);
      }
      DeliverDeactivation();
      return BaseEvent(event);
  }
}

// For floating controls and forms the Qt event is ignored in any case, so Qt does not close the
// window itself: whether it closes is decided by how the control handles WM_CLOSE.
bool TWidgetBridge::CloseAsked(QEvent* event) {
  if (control_->Floats()) {
    Deliver(control_, WM_CLOSE, 0, 0);
    event->ignore();
    return true;
  }
  if (auto* form = dynamic_cast<TCustomForm*>(control_)) {
    // A disabled window takes no input, its close box included: a form under a modal
    // one must neither close nor keep the request for when the modal one has ended.
    if (Widget()->isEnabled()) Deliver(form, WM_CLOSE, 0, 0);
    event->ignore();
    return true;
  }
  return BaseEvent(event);
}

bool TWidgetBridge::Activated(QEvent* event) {
  // Without a window manager nothing keeps a form's floating windows above it.
  if (auto* form = dynamic_cast<TCustomForm*>(control_)) {
    RaiseFloatingWindowsOf(form);
    // A form disabled under a modal one was clicked: the modal one takes the input, so it
    // comes to the front with the focus, and keys such as Alt+F4 go to it.
    if (!Widget()->isEnabled()) {
      TCustomForm* modal = RunningModalForm();
      if (modal && modal != form) BringBack(modal->Widget());
    }
  }
  // Arms DeliverDeactivation again, which sends its message once for each activation.
  deactivated_ = false;
  Deliver(control_, WM_ACTIVATE, 1, 0);
  return BaseEvent(event);
}

// Tells a top-level form its present place through WM_WINDOWPOSCHANGED. The geometry is always
// filled in whole; Flags say which parts of it changed. Nothing is sent for other controls or for
// a form being destroyed.
void TWidgetBridge::TellPlaceChanged(Cardinal Flags) {
  auto* form = dynamic_cast<TCustomForm*>(control_);
  if (!form || form->IsDestroying() || !form->HandleAllocated() || !Widget()->isWindow()) return;
  const QRect g = Widget()->geometry();
  // Lives on this stack frame: a handler has to copy what it needs and must not keep the pointer.
  WINDOWPOS pos{form->Handle(), nullptr, g.x(), g.y(), g.width(), g.height(), Flags};
  try {
    SendMessage(pos.hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  } catch (...) {
    Application->HandleException(std::current_exception());
  }
}

// Sends one key press in fixed order: first to the application's OnMessage, then as a CN_ message,
// then as the key message itself, and after that the characters, each by the same three steps. Any
// step may end the way, by taking the message or by doing away with the control.
bool TWidgetBridge::KeyPress(QKeyEvent* event) {
  const bool keypad = (event->modifiers() & Qt::KeypadModifier) != 0;
  const bool alt = (event->modifiers() & Qt::AltModifier) != 0;
  // The key state is noted before any delivery, so that handlers already find the key down.
  NoteModifiers((event->modifiers() & Qt::ShiftModifier) != 0, (event->modifiers() & Qt::ControlModifier) != 0, alt);
  const Word vk = QtKeyToVirtualKey(event->key(), keypad);
  if (vk) NoteKey(vk, true);
  // The low part is a repeat count of 1, as each automatic repeat arrives as an event of its own.
  const LPARAM keyData = 1 | (alt ? AltMask : 0);
  event->accept();
  // A copy for the calls below; it may be used only as long as control_ is still set.
  TWinControl* target = control_;
  if (vk && (OfferToApplication(alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, keyData) || !control_)) return true;
  if (vk) {
    if (Deliver(target, alt ? CN_SYSKEYDOWN : CN_KEYDOWN, vk, keyData) != 0) return true;
    if (!control_) return true;
    const Cardinal msg = alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
    // Ends with this block, so the characters below get entries of their own under WM_CHAR and can
    // each use the default handling again.
    CurrentEvent current(current_, currentMsg_, defaulted_, event, msg);
    Deliver(target, msg, vk, keyData);
  }
  // With Alt held no character follows: Alt+F gives WM_SYSKEYDOWN for 'F' and no WM_CHAR.
  if (alt) return true;
  // A character our text cannot hold is refused with a beep, not typed as '?': a name so
  // changed could open another file than the one meant.
  if (!FitsCp1252(event->text())) {
    Beep();
    return true;
  }
  const String text = QStringToCp1252(event->text());
  // The text may hold several characters or none. A character taken by the application or by
  // CN_CHAR is skipped alone; the rest still go out.
  for (char ch : text) {
    if (!control_) return true;
    // By way of unsigned char, since a signed one would be sign-extended: 0xE9 has to arrive as
    // 233, not as -23 widened to a huge number.
    const auto code = static_cast<WPARAM>(static_cast<unsigned char>(ch));
    if (OfferToApplication(WM_CHAR, code, keyData)) continue;
    if (!control_) return true;
    if (Deliver(target, CN_CHAR, code, keyData) != 0) continue;
    if (!control_) return true;
    CurrentEvent current(current_, currentMsg_, defaulted_, event, WM_CHAR);
    Deliver(target, WM_CHAR, code, keyData);
  }
  return true;
}

bool TWidgetBridge::KeyRelease(QKeyEvent* event) {
  const bool keypad = (event->modifiers() & Qt::KeypadModifier) != 0;
  const bool alt = (event->modifiers() & Qt::AltModifier) != 0;
  const Word vk = QtKeyToVirtualKey(event->key(), keypad);
  event->accept();
  if (!vk) return true;
  NoteKey(vk, false);
  // The top two bits say that the key was down and is now going up. With a repeat count of 1 this
  // makes 0xC0000001 without Alt.
  const LPARAM keyData = static_cast<LPARAM>(1u | 0xC0000000u | (alt ? AltMask : 0));
  if (OfferToApplication(alt ? WM_SYSKEYUP : WM_KEYUP, vk, keyData) || !control_) return true;
  TWinControl* target = control_;
  if (Deliver(target, CN_KEYUP, vk, keyData) != 0) return true;
  if (!control_) return true;
  const Cardinal msg = alt ? WM_SYSKEYUP : WM_KEYUP;
  CurrentEvent current(current_, currentMsg_, defaulted_, event, msg);
  Deliver(target, msg, vk, keyData);
  NoteModifiers((event->modifiers() & Qt::ShiftModifier) != 0, (event->modifiers() & Qt::ControlModifier) != 0, alt);
  return true;
}

void TWidgetBridge::DeliverDeactivation() {
  if (deactivated_ || !control_) return;
  // Set before the delivery, so that a handler which leads back here does not send the message
  // twice.
  deactivated_ = true;
  Deliver(control_, WM_ACTIVATE, 0, 0);
}

QImage& TWidgetBridge::WindowImage() {
  // At least 1 by 1, because a QImage of no size is a null image that cannot be painted on.
  const QSize size = Widget()->size().expandedTo(QSize(1, 1));
  if (window_.size() != size) {
    window_ = QImage(size, QImage::Format_RGB32);
    window_.fill(control_ ? ColorToPixel(control_->Color()) : 0);
    // A new image has lost the old frame, so PaintFrame has to draw it afresh.
    frameDirty_ = true;
  }
  return window_;
}

void TWidgetBridge::PaintFrame() {
  if (!control_ || control_->FrameInsets() == TRect{}) return;
  // Fetched before frameDirty_ is tested, since a changed size sets that flag in WindowImage.
  QImage& window = WindowImage();
  if (!frameDirty_) return;
  // Cleared before the delivery: a frame marked again while it is being drawn stays due for the
  // next time.
  frameDirty_ = false;
  // The update region: the whole frame, in window coordinates.
  const TPoint offset = control_->ClientOffset();
  const TRect client = control_->ClientRect();
  // The window less its client area. For a window of 100 by 50 with the client at (2, 2) and 96 by
  // 46 in size, a ring 2 pixels wide remains. The message carries a pointer to this local region,
  // good only while it is delivered.
  const QRegion frame = QRegion(window.rect()) - QRegion(offset.X, offset.Y, client.Width(), client.Height());
  Deliver(control_, WM_NCPAINT, reinterpret_cast<WPARAM>(&frame), 0);
}

// Asks a floating control whether a press should activate its window, and returns false if the
// press is to be dropped. In other windows, and in one already active, the press passes without a
// question.
bool TWidgetBridge::MouseActivate(QMouseEvent* event) {
  QWidget* top = Widget()->window();
  TWinControl* floating = FloatingControlOf(top);
  if (!floating || top->isActiveWindow()) return true;
  const Cardinal msg = event->button() == Qt::RightButton   ? WM_RBUTTONDOWN
                       : event->button() == Qt::MiddleButton ? WM_MBUTTONDOWN
                                                             : WM_LBUTTONDOWN;
  const LRESULT answer = Deliver(floating, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(floating->Handle()),
                                 MakeLParam(HTCLIENT, static_cast<Integer>(msg)));
  // A control that takes the focus on a click activates the window all the same, as giving it
  // the focus does.
  const bool takesFocus = (Widget()->focusPolicy() & Qt::ClickFocus) && Widget()->isEnabled();
  if (answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT || takesFocus) ActivateFloatingWindow(top);
  // Activating and eating are separate answers: MA_ACTIVATEANDEAT activates but drops the press,
  // while an answer of 0 lets the press through and activates only for a control that takes the
  // focus.
  return answer != MA_ACTIVATEANDEAT && answer != MA_NOACTIVATEANDEAT;
}

void TWidgetBridge::SetFrameCursor(LRESULT hit) {
  // Only frames change the cursor: elsewhere it stays the control's, or the Qt control's own.
  const bool overFrame = hit != HTCLIENT;
  // Sent on every move over the frame, and once more on the first move back in the client area, so
  // that the control can set its own cursor again. Further moves there send nothing.
  if (!overFrame && !frameCursor_) return;
  frameCursor_ = overFrame;
  TWinControl* c = control_;
  Deliver(c, WM_SETCURSOR, reinterpret_cast<WPARAM>(c->Handle()), MakeLParam(static_cast<Integer>(hit), WM_MOUSEMOVE));
}

bool TWidgetBridge::Mouse(QMouseEvent* event, QEvent::Type type) {
  const TPoint offset = control_->ClientOffset();
  // Messages count from the client area's corner, Qt from the widget's, frame included.
  const QPoint pos = event->position().toPoint() - QPoint(offset.X, offset.Y);
  const QPoint global = event->globalPosition().toPoint();
  SetCursorPos(global.x(), global.y());
  // Where a press or a move falls is the window procedure's answer (WM_NCHITTEST), unless a
  // control holds the capture or the pointer is outside the window (Qt's grab while pressed).
  if (type != QEvent::MouseButtonRelease && !GetCaptureControl() && Widget()->rect().contains(event->position().toPoint())) {
    TWinControl* c = control_;
    const LRESULT hit = Deliver(c, WM_NCHITTEST, 0, MakeLParam(global.x(), global.y()));
    if (!control_) return true;
    if (type == QEvent::MouseMove) SetFrameCursor(hit);
    if (!control_) return true;
    if (hit != HTCLIENT) {
      event->accept();
      // Over the frame only the left button's press is a message of its own.
      if (type != QEvent::MouseMove && event->button() == Qt::LeftButton)
        Deliver(c, WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), MakeLParam(global.x(), global.y()));
      return true;
    }
  }
  NoteModifiers((event->modifiers() & Qt::ShiftModifier) != 0, (event->modifiers() & Qt::ControlModifier) != 0,
                (event->modifiers() & Qt::AltModifier) != 0);
  const Integer keys = MouseKeys(event->buttons(), event->modifiers());
  Cardinal msg = WM_MOUSEMOVE;
  const Qt::MouseButton b = event->button();
  // The button messages come in groups of three, down, up and double click, for left, right and
  // middle in turn. A right release is WM_LBUTTONUP + 3, that is 0x202 + 3 = 0x205, WM_RBUTTONUP.
  // A move has no button, so base is 0.
  const int base = b == Qt::RightButton ? 3 : b == Qt::MiddleButton ? 6 : 0;
  if (type == QEvent::MouseButtonPress) msg = WM_LBUTTONDOWN + base;
  else if (type == QEvent::MouseButtonRelease) msg = WM_LBUTTONUP + base;
  else if (type == QEvent::MouseButtonDblClick) msg = WM_LBUTTONDBLCLK + base;
  event->accept();

  // Enter and leave of the graphic children under the mouse.
  if (type == QEvent::MouseMove && !GetCaptureControl()) {
    TControl* over = control_->ControlAtPos(Point(pos.x(), pos.y()));
    // A windowed child has a widget of its own and gets Enter and Leave from Qt; only graphic
    // children are followed here.
    if (over && dynamic_cast<TWinControl*>(over)) over = nullptr;
    if (over != mouseControl_) {
      TControl* old = mouseControl_;
      // Changed before the messages go out, so that a move handled inside one of them compares
      // with the new child.
      mouseControl_ = over;
      if (old) {
        HintPointerLeft(old);
        TMessage m{CM_MOUSELEAVE, 0, 0, 0};
        DeliverTo(old, m);
      }
      // Back on the window itself from a child: its own hint is due again.
      HintPointerEntered(over ? over : control_);
      if (over) {
        TMessage m{CM_MOUSEENTER, 0, 0, 0};
        DeliverTo(over, m);
      }
      if (!control_) return true;
    }
  }
  if (msg == WM_LBUTTONDBLCLK + base) {
    TControl* target = control_->ControlAtPos(Point(pos.x(), pos.y()));
    if (!target || dynamic_cast<TWinControl*>(target)) target = control_;
    // A control without csDoubleClicks gets a second ordinary press, so two quick clicks reach it
    // as down, up, down, up.
    if (!target->ControlStyle().Contains(csDoubleClicks)) msg = WM_LBUTTONDOWN + base;
  }
  if (OfferToApplication(msg, keys, MakeLParam(pos.x(), pos.y())) || !control_) return true;
  CurrentEvent current(current_, currentMsg_, defaulted_, event, msg);
  // Goes to the window even when a graphic child lies under the mouse, with the position in the
  // window's client coordinates.
  Deliver(control_, msg, keys, MakeLParam(pos.x(), pos.y()));
  return true;
}

void TWidgetBridge::DefaultProc(TMessage& message) {
  // Acts only for the message that the current event gave rise to, and only once. Another message
  // sent by a handler in the meantime must not make Qt handle this event.
  if (!current_ || defaulted_ || message.Msg != currentMsg_) return;
  defaulted_ = true;
  // A plain window has no default behaviour of its own worth running; Qt's would move
  // the focus on Tab or pass keys up to the parent window.
  if (!NativePaint()) return;
  switch (message.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      auto* e = static_cast<QKeyEvent*>(current_);
      const String text = QStringToCp1252(e->text());
      // Printable keys reach the Qt control with their (possibly changed) character.
      if (!text.empty() && static_cast<unsigned char>(text[0]) >= 0x20 && text[0] != 0x7F) return;
      BaseEvent(current_);
      current_->accept();
      break;
    }
    case WM_CHAR: {
      auto* e = static_cast<QKeyEvent*>(current_);
      const auto ch = static_cast<unsigned char>(message.CharCode());
      // Control characters already reached Qt with the key message; passing them again would make
      // Backspace delete twice.
      if (ch < 0x20 || ch == 0x7F) return;
      // Keeps the key and modifiers and replaces the text: if a handler turned 'a' into 'A', the
      // Qt control sees the same key with the text "A".
      QKeyEvent changed(QEvent::KeyPress, e->key(), e->modifiers(),
                        QString(QChar(Cp1252ToUnicode(ch))));
      BaseEvent(&changed);
      break;
    }
    default:
      if (current_ == viewportCopy_) {
        BaseViewportEvent(viewportEvent_);
        viewportEvent_->accept();
      } else {
        BaseEvent(current_);
      }
      // Accepted whatever Qt's code answered, so that the event does not go on to the parent
      // widget.
      current_->accept();
      break;
  }
}

// Only notes the region. Nothing is drawn here and no paint event is requested; EnsurePainted uses
// the mark later.
void TWidgetBridge::MarkDirty() {
  // Larger than any window: the backing image's size clips it when the paint comes.
  invalid_ = QRegion(0, 0, 1 << 20, 1 << 20);
}

// Moves the marks still waiting along with the scrolled pixels. With dy = -10, rows 20 to 29
// marked inside the area become rows 10 to 19; what leaves the area is cut off, and marks outside
// it stay put. The strip that the scroll uncovers is not added here.
void TWidgetBridge::ScrollInvalid(const QRect& area, int dx, int dy) {
  const QRegion inside = invalid_ & area;
  invalid_ = (invalid_ - area) + (inside.translated(dx, dy) & area);
}

void TWidgetBridge::EnsurePainted() {
  // painting_ keeps a paint handler that leads back here from starting a second painting within
  // the first.
  if (!control_ || NativePaint() || painting_) return;
  QWidget* w = Widget();
  painting_ = true;
  PaintFrame();
  painting_ = false;
  if (!control_) return;
  // Read after PaintFrame, whose handler may have changed the control.
  const TPoint offset = control_->ClientOffset();
  const TRect insets = control_->FrameInsets();
  // A widget 100 wide with an offset of 2 and a right inset of 2 leaves 96. The lower bound of 1
  // keeps the image from being null.
  const QSize size(std::max(w->width() - offset.X - insets.Right, 1), std::max(w->height() - offset.Y - insets.Bottom, 1));
  if (backing_.size() != size) {
    backing_ = QImage(size, QImage::Format_RGB32);
    // The new image starts with undefined pixels, so all of it has to be drawn.
    MarkDirty();
  }
  paintRegion_ = invalid_ & backing_.rect();
  // Emptied before drawing, so that marks made by the paint handlers are kept for the next paint.
  invalid_ = QRegion();
  // Nothing is due: the paint event then just copies the pixels already there.
  if (paintRegion_.isEmpty()) return;
  painting_ = true;
  TWinControl* c = control_;
  // The order counts, as each step draws over the one before: first the backdrop, then the
  // control's background, then its content. paintRegion_ holds the part being drawn and is empty
  // again afterwards.
  c->PaintBackdrop(backing_, paintRegion_);
  Deliver(c, WM_ERASEBKGND, 0, 0);
  if (control_) Deliver(c, WM_PAINT, 0, 0);
  painting_ = false;
  paintRegion_ = QRegion();
  if (control_) control_->BackdropChanged();
}

}  // namespace detail
