/*
 * Turns calls made in terms of controls, virtual keys and shift states into Qt mouse, wheel and
 * key events for the widgets behind those controls. Mouse input passes through MouseWindow, which
 * picks the receiving window and converts the point; key input passes through SendKey, which asks
 * KeyTarget who has the focus. Events are sent synchronously, so their handlers have run when the
 * call returns, except in QueueKey, which hands them to Application to wait. Input with no window
 * or active form to go to is dropped without an error.
 */
#include "platform/gui/TestKit.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPixmap>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QWidget>

#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TextCodec.h"
#include "platform/gui/WidgetBridge.h"

namespace TestKit {

namespace {

Qt::KeyboardModifiers ModifiersOf(TShiftState shift) {
  Qt::KeyboardModifiers m;
  if (shift.Contains(ssShift)) m |= Qt::ShiftModifier;
  if (shift.Contains(ssCtrl)) m |= Qt::ControlModifier;
  if (shift.Contains(ssAlt)) m |= Qt::AltModifier;
  return m;
}

// Qt reports a modifier key's own event with the modifiers as they stand after it: it flips the
// key's own modifier in what the window system gave, which is the state before the event. So, as
// from a real keyboard, a press carries the modifiers without the key's own and a release with it.
Qt::KeyboardModifiers AsTheWindowSystemGivesThem(QEvent::Type type, Word key, Qt::KeyboardModifiers mods) {
  const Qt::KeyboardModifier own = key == VK_SHIFT     ? Qt::ShiftModifier
                                   : key == VK_CONTROL ? Qt::ControlModifier
                                   : key == VK_MENU    ? Qt::AltModifier
                                                       : Qt::NoModifier;
  if (own == Qt::NoModifier) return mods;
  // KeyDown(VK_SHIFT, {ssShift}) is sent without ShiftModifier, and KeyUp(VK_SHIFT) is sent with
  // it even though its shift set is empty.
  return type == QEvent::KeyRelease ? mods | own : mods & ~own;
}

Qt::MouseButton QtButton(TMouseButton b) {
  return b == mbRight ? Qt::RightButton : b == mbMiddle ? Qt::MiddleButton : Qt::LeftButton;
}

// The window that receives the mouse for the control, and the point in it.
QWidget* MouseWindow(TControl* control, Integer& x, Integer& y) {
  // The centre is taken only when both are negative; (-1, 5) is used as it stands, so a point
  // outside the control can still be given.
  if (x < 0 && y < 0) {
    x = control->Width() / 2;
    y = control->Height() / 2;
  }
  // The holder of the capture gets the mouse wherever it is.
  TControl* capture = GetCaptureControl();
  TControl* target = capture ? capture : control;
  // Goes through screen coordinates so that the same spot on the screen is named in the capturing
  // control's terms.
  if (capture && capture != control) {
    const TPoint screen = control->ClientToScreen(Point(x, y));
    const TPoint local = capture->ScreenToClient(screen);
    x = local.X;
    y = local.Y;
  }
  // A control without a window passes the point up to its parent: (3, 4) in a label at (10, 20)
  // becomes (13, 24). Without a windowed parent the loop ends at null and nothing is sent.
  while (target && !dynamic_cast<TWinControl*>(target)) {
    x += target->Left();
    y += target->Top();
    target = target->Parent();
  }
  auto* win = dynamic_cast<TWinControl*>(target);
  if (!win) return nullptr;
  // The point is still relative to the client area, while the Qt event needs it relative to the
  // whole widget.
  const TPoint offset = win->ClientOffset();
  x += offset.X;
  y += offset.Y;
  return win->Widget();
}

void SendMouse(TControl* control, Integer x, Integer y, QEvent::Type type, TMouseButton button, TShiftState shift,
               Qt::MouseButtons held) {
  // x and y are changed in place, so from here on they are widget coordinates.
  QWidget* w = MouseWindow(control, x, y);
  if (!w) return;
  const QPointF local(x, y);
  const QPointF global = w->mapToGlobal(local);
  // Qt expects no causing button on a move. The held set is the state after the event, so a press
  // includes its own button and a release leaves it out.
  QMouseEvent event(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : QtButton(button), held,
                    ModifiersOf(shift));
  QCoreApplication::sendEvent(w, &event);
}

QString TextOf(Word key, TShiftState shift) {
  // Tested before Ctrl, so Ctrl+Alt combinations carry no text either.
  if (shift.Contains(ssAlt)) return QString();
  if (shift.Contains(ssCtrl)) {
    // Ctrl with a letter types a control character: 'C' gives 67 - 65 + 1 = 3.
    if (key >= 'A' && key <= 'Z') return QString(QChar(key - 'A' + 1));
    return QString();
  }
  Cardinal ch = MapVirtualKey(key, MAPVK_VK_TO_CHAR);
  if (!ch) return QString();
  // The key maps to the capital letter, so it is lowered unless Shift is down.
  if (ch >= 'A' && ch <= 'Z' && !shift.Contains(ssShift)) ch = ch - 'A' + 'a';
  // Finds a shifted symbol by searching backwards: the printable character whose scan has this key
  // in its low byte and the Shift bit 0x100. If '!' scans as the '1' key with Shift, Shift+1 types
  // '!'. With no match the unshifted character is used.
  if (shift.Contains(ssShift) && !(ch >= 'A' && ch <= 'Z')) {
    for (int c = 0x20; c < 0x7F; ++c) {
      const SmallInt scan = VkKeyScan(static_cast<char>(c));
      if (scan >= 0 && (scan & 0xFF) == key && (scan & 0x100)) return QString(QChar(c));
    }
  }
  return QString(QChar(static_cast<ushort>(ch)));
}

void SendKey(QEvent::Type type, Word key, TShiftState shift, const QString& text, bool queue = false) {
  // Looked up for each event, so if the handler of a press moves the focus, the release goes to
  // the newly focused control.
  TWinControl* target = KeyTarget();
  if (!target) return;
  QWidget* w = target->Widget();
  int qtKey = detail::VirtualKeyToQtKey(key);
  // Qt reports Shift+Tab as a key of its own, not as Tab with a modifier.
  if (key == VK_TAB && shift.Contains(ssShift)) qtKey = Qt::Key_Backtab;
  Qt::KeyboardModifiers mods = AsTheWindowSystemGivesThem(type, key, ModifiersOf(shift));
  // The codes from VK_NUMPAD0 to VK_DIVIDE are contiguous and cover the keypad's digits and
  // operators.
  if (key >= VK_NUMPAD0 && key <= VK_DIVIDE) mods |= Qt::KeypadModifier;
  QKeyEvent event(type, qtKey, mods, text);
  if (queue) Application->QueueKeyInput(w, target->Handle(), event);
  else QCoreApplication::sendEvent(w, &event);
}

}  // namespace

void ProcessMessages() { Application->ProcessMessages(); }

void Click(TControl* Control, Integer X, Integer Y, TMouseButton Button, TShiftState Shift) {
  SendMouse(Control, X, Y, QEvent::MouseButtonPress, Button, Shift, QtButton(Button));
  SendMouse(Control, X, Y, QEvent::MouseButtonRelease, Button, Shift, Qt::NoButton);
}

// Follows Qt's order for a double click: press, release, then the double-click event in place of
// the second press, then its release.
void DblClick(TControl* Control, Integer X, Integer Y) {
  Click(Control, X, Y);
  SendMouse(Control, X, Y, QEvent::MouseButtonDblClick, mbLeft, {}, Qt::LeftButton);
  SendMouse(Control, X, Y, QEvent::MouseButtonRelease, mbLeft, {}, Qt::NoButton);
}

void MouseDown(TControl* Control, Integer X, Integer Y, TMouseButton Button, TShiftState Shift) {
  SendMouse(Control, X, Y, QEvent::MouseButtonPress, Button, Shift, QtButton(Button));
}

void MouseMove(TControl* Control, Integer X, Integer Y, TShiftState Shift) {
  Qt::MouseButtons held;
  // A negative state means the key is down, so a move after MouseDown counts as a drag if the
  // application's key state shows the left button held.
  if (GetKeyState(VK_LBUTTON) < 0) held |= Qt::LeftButton;
  SendMouse(Control, X, Y, QEvent::MouseMove, mbLeft, Shift, held);
}

void MouseUp(TControl* Control, Integer X, Integer Y, TMouseButton Button, TShiftState Shift) {
  SendMouse(Control, X, Y, QEvent::MouseButtonRelease, Button, Shift, Qt::NoButton);
}

void MouseWheel(TControl* Control, Integer Delta, TShiftState Shift) {
  Integer x = -1, y = -1;
  QWidget* w = MouseWindow(Control, x, y);
  if (!w) return;
  const QPointF local(x, y);
  // Delta becomes the vertical angle delta, where 120 is one notch of an ordinary wheel; the pixel
  // delta is left empty.
  QWheelEvent event(local, w->mapToGlobal(local), QPoint(), QPoint(0, Delta), Qt::NoButton, ModifiersOf(Shift),
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(w, &event);
}

TWinControl* KeyTarget() {
  TCustomForm* form = Screen->ActiveForm();
  if (!form) return nullptr;
  return form->FocusedControl() ? form->FocusedControl() : form;
}

void KeyDown(Word Key, TShiftState Shift) { SendKey(QEvent::KeyPress, Key, Shift, TextOf(Key, Shift)); }
void KeyUp(Word Key, TShiftState Shift) { SendKey(QEvent::KeyRelease, Key, Shift, TextOf(Key, Shift)); }

void PressKey(Word Key, TShiftState Shift) {
  KeyDown(Key, Shift);
  KeyUp(Key, Shift);
}

void QueueKey(Word Key, TShiftState Shift) {
  // Both events are addressed now, before either is handled, so unlike in PressKey the release
  // does not follow a focus change made by the press.
  SendKey(QEvent::KeyPress, Key, Shift, TextOf(Key, Shift), true);
  SendKey(QEvent::KeyRelease, Key, Shift, TextOf(Key, Shift), true);
}

void TypeText(const String& Text) {
  for (char ch : Text) {
    const SmallInt scan = VkKeyScan(ch);
    // A character with no key on the layout is sent as key 0, and its text still arrives because
    // it is taken from the character and not from the key.
    const Word key = scan >= 0 ? static_cast<Word>(scan & 0xFF) : 0;
    TShiftState shift;
    if (scan >= 0 && (scan & 0x100)) shift.Include(ssShift);
    const QString text(QChar(detail::Cp1252ToUnicode(static_cast<unsigned char>(ch))));
    SendKey(QEvent::KeyPress, key, shift, text);
    SendKey(QEvent::KeyRelease, key, shift, text);
  }
}

void Focus(TWinControl* Control) { Control->SetFocus(); }

// Reads the Qt widget and not the control, so a test can compare what is displayed with what the
// control holds.
String ShownText(TWinControl* Edit) {
  if (auto* line = qobject_cast<QLineEdit*>(Edit->Widget())) return detail::QStringToCp1252(line->text());
  if (auto* text = qobject_cast<QPlainTextEdit*>(Edit->Widget())) return detail::DocumentText(*text->document());
  return "(no edit)";
}

void SaveScreenshot(TCustomForm* Form, const String& FileName) {
  QWidget* w = Form->Widget();
  // Lets waiting changes take effect before the form is rendered.
  Application->ProcessMessages();
  const QPixmap pixmap = w->grab();
  // A null pixmap, as a form of no size would give, raises the same error as a failed write.
  if (pixmap.isNull() || !pixmap.save(detail::Cp1252ToQString(FileName), "PNG"))
    throw EFCreateError("Cannot create file \"" + FileName + "\"");
}

}  // namespace TestKit
