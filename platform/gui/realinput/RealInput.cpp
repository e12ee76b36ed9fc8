#include "platform/gui/realinput/RealInput.h"

#include <QtCore/QAbstractNativeEventFilter>
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QStyleHints>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/TextCodec.h"
#include "platform/gui/WinControl.h"
#include "platform/runtime/Exceptions.h"

// Xlib's macros (None, Bool, Status, True, False) would clash with names above: last. Its type
// Screen is renamed while it is read, as the window layer has a Screen of its own.
#define Screen XScreen
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef Screen

namespace RealInput {
namespace {

// The driver's own connection to the program's display. Every step sent on it is followed by a
// mark: a client message to a window of the program's, sent after the step on the same
// connection, so the server queues it for the program behind what the step caused. When the
// program has read the mark it has read the step; the next turn of its loop delivers it.
// A pointer step is marked only once the server has carried it out: a window manager that
// focuses the window clicked grabs the button synchronously, and the server holds the pointer's
// events back until the manager lets them through to the program. A mark sent meanwhile would
// overtake them, and a test would judge a click the program has not had yet.
class TDriver : public QAbstractNativeEventFilter {
 public:
  static TDriver* Instance() {
    static TDriver driver;
    return &driver;
  }

  bool Available() const { return display_ != nullptr; }
  const std::string& WhyNot() const { return whyNot_; }
  Display* Dpy() const { return display_; }

  // Sends a mark behind what was sent before it; returns its number.
  unsigned long Mark() {
    XSync(display_, False);  // the server has taken the fake input in before the mark
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(markWindow_->winId());
    event.xclient.message_type = markAtom_;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(++sent_);
    XSendEvent(display_, event.xclient.window, False, NoEventMask, &event);
    XFlush(display_);
    return sent_;
  }
  bool Arrived(unsigned long Mark) const { return seen_ >= Mark; }

  // The pointer step last sent, as the server's pointer must show it once carried out: the
  // pointer at a point, or a button up or down.
  void Sent(QPoint At) {
    const int screen = DefaultScreen(display_);
    pending_ = PointerStep{QPoint(std::clamp(At.x(), 0, DisplayWidth(display_, screen) - 1),
                                  std::clamp(At.y(), 0, DisplayHeight(display_, screen) - 1)),
                           0, false};
  }
  void Sent(unsigned Button, bool Down) {
    // The wheel's buttons go down and up in one step and leave no state to see.
    pending_ = Button <= 3 ? std::optional<PointerStep>(PointerStep{std::nullopt, Button, Down}) : std::nullopt;
  }
  // True once the server's pointer shows the last pointer step sent (or none is waiting).
  bool CarriedOut() {
    if (!pending_) return true;
    Window root = 0, child = 0;
    int x = 0, y = 0, windowX = 0, windowY = 0;
    unsigned mask = 0;
    if (!XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &x, &y, &windowX, &windowY, &mask))
      return false;
    const bool done = pending_->At ? *pending_->At == QPoint(x, y)
                                   : ((mask & (Button1Mask << (pending_->Button - 1))) != 0) == pending_->Down;
    if (done) pending_.reset();
    return done;
  }

  bool nativeEventFilter(const QByteArray& Type, void* Message, qintptr*) override {
    if (Type != "xcb_generic_event_t") return false;
    // An xcb client message: type byte, format, sequence, window, message type, data.
    const auto* bytes = static_cast<const unsigned char*>(Message);
    if ((bytes[0] & 0x7F) != ClientMessage) return false;
    std::uint32_t type = 0, number = 0;
    std::memcpy(&type, bytes + 8, 4);
    std::memcpy(&number, bytes + 12, 4);
    if (type != markAtom_) return false;
    if (number > seen_) seen_ = number;
    return true;
  }

  Window OtherWindow() {
    if (!other_) {
      const int screen = DefaultScreen(display_);
      const int height = DisplayHeight(display_, screen);
      other_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, height - 16, 16, 16, 0, 0, 0);
      XSetWindowAttributes attributes{};
      attributes.override_redirect = True;  // placed as asked, with or without a window manager
      XChangeWindowAttributes(display_, other_, CWOverrideRedirect, &attributes);
      XMapRaised(display_, other_);
    }
    return other_;
  }
  void DropOtherWindow() {
    if (!other_) return;
    XDestroyWindow(display_, other_);
    other_ = 0;
    XSync(display_, False);
  }
  Atom WorkAreaAtom() const { return workAreaAtom_; }

  TDriver(const TDriver&) = delete;
  TDriver& operator=(const TDriver&) = delete;

 private:
  TDriver() {
    if (qgetenv("QT_QPA_PLATFORM") != "xcb") {
      whyNot_ = "runs on the '" + qgetenv("QT_QPA_PLATFORM").toStdString() +
                "' platform, not on an X display (ctest -L x11 runs it under Xvfb)";
      return;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
      const char* name = std::getenv("DISPLAY");
      whyNot_ = std::string("cannot open the X display '") + (name ? name : "") + "'";
      return;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
      whyNot_ = "the X server has no XTest extension";
      XCloseDisplay(display);
      return;
    }
    display_ = display;
    markAtom_ = XInternAtom(display_, "_KOVAR_REAL_INPUT_MARK", False);
    workAreaAtom_ = XInternAtom(display_, "_NET_WORKAREA", False);
    EnsureQtApplication();
    markWindow_ = new QWindow();
    markWindow_->create();
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~TDriver() override {
    if (!display_) return;
    DropOtherWindow();
    XCloseDisplay(display_);
  }

  Display* display_ = nullptr;
  std::string whyNot_;
  Atom markAtom_ = 0;
  Atom workAreaAtom_ = 0;
  // Never freed, like the application it belongs to: a window freed after Qt's own process-wide
  // objects went would reach for them.
  QWindow* markWindow_ = nullptr;
  unsigned long sent_ = 0;
  unsigned long seen_ = 0;
  Window other_ = 0;
  struct PointerStep {
    std::optional<QPoint> At;
    unsigned Button;
    bool Down;
  };
  std::optional<PointerStep> pending_;
};

TDriver& Driver() { return *TDriver::Instance(); }

unsigned ButtonNumber(TMouseButton Button) {
  switch (Button) {
    case mbRight: return 3;
    case mbMiddle: return 2;
    default: return 1;
  }
}

KeySym KeySymOf(Word Key) {
  if (Key >= 'A' && Key <= 'Z') return XK_a + (Key - 'A');
  if (Key >= '0' && Key <= '9') return XK_0 + (Key - '0');
  if (Key >= VK_F1 && Key <= VK_F12) return XK_F1 + (Key - VK_F1);
  if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9) return XK_KP_0 + (Key - VK_NUMPAD0);
  switch (Key) {
    case VK_BACK: return XK_BackSpace;
    case VK_TAB: return XK_Tab;
    case VK_RETURN: return XK_Return;
    case VK_SHIFT: case VK_LSHIFT: return XK_Shift_L;
    case VK_RSHIFT: return XK_Shift_R;
    case VK_CONTROL: case VK_LCONTROL: return XK_Control_L;
    case VK_RCONTROL: return XK_Control_R;
    case VK_MENU: case VK_LMENU: return XK_Alt_L;
    case VK_ESCAPE: return XK_Escape;
    case VK_SPACE: return XK_space;
    case VK_PRIOR: return XK_Prior;
    case VK_NEXT: return XK_Next;
    case VK_END: return XK_End;
    case VK_HOME: return XK_Home;
    case VK_LEFT: return XK_Left;
    case VK_UP: return XK_Up;
    case VK_RIGHT: return XK_Right;
    case VK_DOWN: return XK_Down;
    case VK_INSERT: return XK_Insert;
    case VK_DELETE: return XK_Delete;
    case VK_MULTIPLY: return XK_KP_Multiply;
    case VK_ADD: return XK_KP_Add;
    case VK_SUBTRACT: return XK_KP_Subtract;
    case VK_DECIMAL: return XK_KP_Decimal;
    case VK_DIVIDE: return XK_KP_Divide;
    case VK_OEM_1: return XK_semicolon;
    case VK_OEM_PLUS: return XK_equal;
    case VK_OEM_COMMA: return XK_comma;
    case VK_OEM_MINUS: return XK_minus;
    case VK_OEM_PERIOD: return XK_period;
    case VK_OEM_2: return XK_slash;
    case VK_OEM_3: return XK_grave;
    case VK_OEM_4: return XK_bracketleft;
    case VK_OEM_5: return XK_backslash;
    case VK_OEM_6: return XK_bracketright;
    case VK_OEM_7: return XK_apostrophe;
    default: return NoSymbol;
  }
}

// The keycode of a key symbol and whether the keymap needs Shift for it; 0 when no key types it.
std::pair<KeyCode, bool> KeyFor(KeySym Symbol) {
  Display* display = Driver().Dpy();
  const KeyCode code = XKeysymToKeycode(display, Symbol);
  if (!code) return {0, false};
  const bool shifted = XkbKeycodeToKeysym(display, code, 0, 0) != Symbol &&
                       XkbKeycodeToKeysym(display, code, 0, 1) == Symbol;
  return {code, shifted};
}

std::string Describe(TMouseButton Button) {
  return Button == mbRight ? "right" : Button == mbMiddle ? "middle" : "left";
}

std::string Describe(QPoint At) {
  return "(" + std::to_string(At.x()) + ", " + std::to_string(At.y()) + ")";
}

// Senders: each puts its requests on the driver's connection; Mark() then flushes them.
void SendMove(QPoint At) {
  Display* display = Driver().Dpy();
  XTestFakeMotionEvent(display, DefaultScreen(display), At.x(), At.y(), CurrentTime);
  Driver().Sent(At);
}
// Since the last press went out; invalid before the first.
QElapsedTimer& SinceLastPress() {
  static QElapsedTimer clock;
  return clock;
}
void SendButton(TMouseButton Button, bool Down) {
  XTestFakeButtonEvent(Driver().Dpy(), ButtonNumber(Button), Down ? True : False, CurrentTime);
  Driver().Sent(ButtonNumber(Button), Down);
  if (Down) SinceLastPress().start();
}
void SendKeyCode(KeyCode Code, bool Down) {
  XTestFakeKeyEvent(Driver().Dpy(), Code, Down ? True : False, CurrentTime);
}
void SendSymbol(KeySym Symbol, bool Down) { SendKeyCode(XKeysymToKeycode(Driver().Dpy(), Symbol), Down); }

// The modifiers of Shift held around Send.
void SendWithShift(TShiftState Shift, const std::function<void()>& Send) {
  const std::pair<TShiftStateItem, KeySym> modifiers[] = {
      {ssCtrl, XK_Control_L}, {ssAlt, XK_Alt_L}, {ssShift, XK_Shift_L}};
  for (const auto& [item, symbol] : modifiers)
    if (Shift.Contains(item)) SendSymbol(symbol, true);
  Send();
  for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it)
    if (Shift.Contains(it->first)) SendSymbol(it->second, false);
}

// Sends what a key needs, or says why it cannot.
std::string SendKey(Word Key, TShiftState Shift) {
  const KeySym symbol = KeySymOf(Key);
  if (symbol == NoSymbol || !XKeysymToKeycode(Driver().Dpy(), symbol))
    return "no key of the display's keymap is virtual key " + std::to_string(Key);
  SendWithShift(Shift, [&] {
    SendSymbol(symbol, true);
    SendSymbol(symbol, false);
  });
  return {};
}

std::string SendCharacter(char Character) {
  const KeySym symbol = static_cast<KeySym>(detail::Cp1252ToUnicode(static_cast<unsigned char>(Character)));
  const KeySym keysym = symbol < 0x100 ? symbol : (0x01000000 | symbol);
  const auto [code, shifted] = KeyFor(keysym);
  if (!code) return std::string("no key of the display's keymap types '") + Character + "'";
  SendWithShift(shifted ? TShiftState{ssShift} : TShiftState{}, [code = code] {
    SendKeyCode(code, true);
    SendKeyCode(code, false);
  });
  return {};
}

// Waits for the mark and for the turn of the loop that delivers what came before it.
bool AwaitMark(unsigned long Mark, const std::string& What) {
  if (!WaitUntil([&] { return Driver().Arrived(Mark); })) {
    ADD_FAILURE() << "the program did not receive " << What << " within " << kPatienceMs << " ms";
    return false;
  }
  TestKit::ProcessMessages();
  return true;
}

bool Step(const std::string& What, const std::function<void()>& Send) {
  if (!Available()) {
    ADD_FAILURE() << "no real input: " << WhyUnavailable();
    return false;
  }
  Send();
  if (!WaitUntil([] { return Driver().CarriedOut(); })) {
    ADD_FAILURE() << "the X server did not carry out " << What << " within " << kPatienceMs
                  << " ms (the window manager holds the pointer)";
    return false;
  }
  return AwaitMark(Driver().Mark(), What);
}

bool Refused(const std::string& Why) {
  ADD_FAILURE() << Why;
  return false;
}

}  // namespace

bool EndBox(QWidget* Box) {
  auto* box = qobject_cast<QMessageBox*>(Box);
  if (!box || !box->isVisible()) return false;
  QAbstractButton* answer = box->escapeButton();
  for (QAbstractButton* button : box->buttons())
    if (button->property("kovarResult").toInt() == mrNo) answer = button;
  if (answer) answer->click();
  else box->reject();
  return true;
}

bool Available() { return Driver().Available(); }
std::string WhyUnavailable() { return Driver().WhyNot(); }
bool Required() { return std::getenv("KOVAR_X11") != nullptr; }

bool WaitUntil(const std::function<bool()>& Condition, int PatienceMs) {
  EnsureQtApplication();
  QElapsedTimer clock;
  clock.start();
  // Wakes the loop to look again at conditions that no event announces.
  QTimer wake;
  wake.start(5);
  while (!Condition()) {
    if (clock.elapsed() > PatienceMs) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    TestKit::ProcessMessages();
  }
  return true;
}

void WaitOutDoubleClickTime() {
  QElapsedTimer& since = SinceLastPress();
  if (!since.isValid()) return;
  // A little over the interval: the program reads it between the server's event times.
  const qint64 interval = QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50;
  WaitUntil([&] { return since.elapsed() > interval; }, static_cast<int>(interval) + kPatienceMs);
}

bool MoveTo(QPoint At) { return Step("the pointer moved to " + Describe(At), [&] { SendMove(At); }); }

bool Press(TMouseButton Button) {
  return Step("a press of the " + Describe(Button) + " button", [&] { SendButton(Button, true); });
}

bool Release(TMouseButton Button) {
  return Step("a release of the " + Describe(Button) + " button", [&] { SendButton(Button, false); });
}

bool Click(QPoint At, TMouseButton Button) { return MoveTo(At) && Press(Button) && Release(Button); }

// Two clicks, each awaited: well within the double-click time of the program and of a window
// manager, which both see the second press.
bool DoubleClick(QPoint At) { return Click(At) && Press(mbLeft) && Release(mbLeft); }

bool Wheel(int Notches) {
  return Step("a turn of the wheel by " + std::to_string(Notches), [&] {
    const unsigned button = Notches > 0 ? 4 : 5;
    for (int i = 0; i < std::abs(Notches); ++i) {
      XTestFakeButtonEvent(Driver().Dpy(), button, True, CurrentTime);
      XTestFakeButtonEvent(Driver().Dpy(), button, False, CurrentTime);
    }
  });
}

bool KeyDown(Word Key) {
  if (Available() && KeySymOf(Key) == NoSymbol) return Refused("no key symbol for virtual key " + std::to_string(Key));
  return Step("key " + std::to_string(Key) + " down", [&] { SendSymbol(KeySymOf(Key), true); });
}

bool KeyUp(Word Key) {
  if (Available() && KeySymOf(Key) == NoSymbol) return Refused("no key symbol for virtual key " + std::to_string(Key));
  return Step("key " + std::to_string(Key) + " up", [&] { SendSymbol(KeySymOf(Key), false); });
}

bool PressKey(Word Key, TShiftState Shift) {
  std::string problem;
  const bool sent = Step("key " + std::to_string(Key), [&] { problem = SendKey(Key, Shift); });
  return problem.empty() ? sent : Refused(problem);
}

bool TypeText(const String& Text) {
  for (const char character : Text) {
    std::string problem;
    const bool sent = Step(std::string("the key of '") + character + "'", [&] { problem = SendCharacter(character); });
    if (!problem.empty()) return Refused(problem);
    if (!sent) return false;
  }
  return true;
}

bool FocusOtherClient() {
  if (!Available()) return Refused("no real input: " + WhyUnavailable());
  Display* display = Driver().Dpy();
  const Window other = Driver().OtherWindow();
  XSync(display, False);
  // A window takes the focus only once it is viewable.
  const bool viewable = WaitUntil([&] {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, other, &attributes) && attributes.map_state == IsViewable;
  });
  if (!viewable) return Refused("the other client's window was never shown");
  XSetInputFocus(display, other, RevertToPointerRoot, CurrentTime);
  return AwaitMark(Driver().Mark(), "the focus moving to another client's window");
}

bool SetWorkArea(const TRect& Area) {
  if (!Available()) return Refused("no real input: " + WhyUnavailable());
  Display* display = Driver().Dpy();
  const Window root = DefaultRootWindow(display);
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect wanted = Area.IsEmpty() ? screen->geometry()
                                      : QRect(Area.Left, Area.Top, Area.Width(), Area.Height());
  if (Area.IsEmpty()) {
    XDeleteProperty(display, root, Driver().WorkAreaAtom());
  } else {
    const long values[4] = {Area.Left, Area.Top, Area.Width(), Area.Height()};
    XChangeProperty(display, root, Driver().WorkAreaAtom(), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values), 4);
  }
  XFlush(display);
  if (WaitUntil([&] { return screen->availableGeometry() == wanted; })) return true;
  return Refused("the program's screen never took the work area " + Describe(wanted.topLeft()) + " " +
                 std::to_string(wanted.width()) + " x " + std::to_string(wanted.height()));
}

void Neutral() {
  if (!Available()) return;
  Display* display = Driver().Dpy();
  for (const TMouseButton button : {mbLeft, mbRight, mbMiddle}) SendButton(button, false);
  for (const KeySym symbol : {XK_Shift_L, XK_Control_L, XK_Alt_L}) SendSymbol(symbol, false);
  Driver().DropOtherWindow();
  XDeleteProperty(display, DefaultRootWindow(display), Driver().WorkAreaAtom());
  // The bottom right corner: tests place no window there.
  const int screen = DefaultScreen(display);
  SendMove(QPoint(DisplayWidth(display, screen) - 1, DisplayHeight(display, screen) - 1));
  WaitUntil([] { return Driver().CarriedOut(); });
  AwaitMark(Driver().Mark(), "the pointer and keys put back");
  QScreen* qscreen = QGuiApplication::primaryScreen();
  WaitUntil([&] { return qscreen->availableGeometry() == qscreen->geometry(); });
}

std::optional<QPoint> PointerIn(QWidget* Widget) {
  QWidget* native = Widget ? Widget->nativeParentWidget() : nullptr;
  if (Widget && Widget->internalWinId()) native = Widget;
  if (!Available() || !native || !native->internalWinId()) return std::nullopt;
  Display* display = Driver().Dpy();
  const auto own = static_cast<Window>(native->internalWinId());
  // From the root down through the frames to the innermost window holding the pointer.
  Window at = DefaultRootWindow(display);
  for (;;) {
    Window root = 0, child = 0;
    int x = 0, y = 0, windowX = 0, windowY = 0;
    unsigned mask = 0;
    if (!XQueryPointer(display, at, &root, &child, &x, &y, &windowX, &windowY, &mask)) return std::nullopt;
    if (at == own) {
      const QPoint inNative(windowX, windowY);
      return Widget == native ? inNative : Widget->mapFrom(native, inNative);
    }
    if (!child) return std::nullopt;
    at = child;
  }
}

QString WindowTitle(TCustomForm* Form) {
  QWidget* widget = Form && Form->HandleAllocated() ? Form->Widget() : nullptr;
  if (!Available() || !widget || !widget->testAttribute(Qt::WA_WState_Created)) return {};
  Display* display = Driver().Dpy();
  const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  QString title;
  if (XGetWindowProperty(display, static_cast<Window>(widget->winId()), name, 0, 1024, False, utf8, &type, &format,
                         &count, &left, &data) == Success &&
      data && type == utf8 && format == 8)
    title = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
  if (data) XFree(data);
  return title;
}

QImage ScreenPicture() {
  if (!Available()) return {};
  Display* display = Driver().Dpy();
  const int screen = DefaultScreen(display);
  const int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
  XImage* image = XGetImage(display, RootWindow(display, screen), 0, 0, width, height, AllPlanes, ZPixmap);
  if (!image) return {};
  QImage picture(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      // A true-colour visual: each channel where its mask says.
      auto channel = [&](unsigned long mask) {
        if (!mask) return 0;
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        const unsigned long value = (pixel & mask) >> shift, top = mask >> shift;
        return static_cast<int>(value * 255 / top);
      };
      picture.setPixel(x, y, qRgb(channel(image->red_mask), channel(image->green_mask), channel(image->blue_mask)));
    }
  XDestroyImage(image);
  return picture;
}

void SaveScreenPicture(const String& FileName) {
  const QImage picture = ScreenPicture();
  if (picture.isNull() || !picture.save(detail::Cp1252ToQString(FileName), "PNG"))
    throw EFCreateError("Cannot create file \"" + FileName + "\"");
}

String ScreenPictureFolder() {
  static const String folder = [] {
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "kovar-pictures-XXXXXX").string();
    if (error || !mkdtemp(pattern.data())) throw EFCreateError("Cannot create a folder for the screen pictures");
    return String(pattern);
  }();
  return folder;
}

QPoint ScreenPointOf(TControl* Control, Integer X, Integer Y) {
  const TPoint client = X < 0 || Y < 0 ? Point(Control->ClientWidth() / 2, Control->ClientHeight() / 2) : Point(X, Y);
  const TPoint screen = Control->ClientToScreen(client);
  return {screen.X, screen.Y};
}

bool OnScreen(TWinControl* Control) {
  QWidget* widget = Control->WidgetIfAllocated();
  QWindow* window = widget ? widget->window()->windowHandle() : nullptr;
  return window && widget->isVisible() && window->isExposed();
}

bool ShowActive(TCustomForm* Form) {
  Form->Show();
  if (!WaitUntil([&] { return OnScreen(Form); })) return Refused("the form never came on the screen");
  Form->Widget()->activateWindow();
  if (!WaitUntil([&] { return QApplication::activeWindow() == Form->Widget() && Form->Active(); }))
    return Refused("the form never became the active window");
  return true;
}

namespace {

// After a failed step: the popup menus and modal loops the steps opened end, innermost first,
// so that the wait for the sequence can return and the test report its failure.
void EndModalLoops() {
  // A popup that refuses to close would be met again on the next turn, not looped on here.
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  if (QWidget* modal = QApplication::activeModalWidget()) {
    if (!EndBox(modal))
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
  }
  for (int i = Screen->FormCount() - 1; i >= 0; --i) {
    TCustomForm* form = Screen->Forms(i);
    if (form->FormState().Contains(fsModal) && form->ModalResult() == mrNone) form->SetModalResult(mrAbort);
  }
}

// A modal form disables the forms below it, and the window manager activates it a moment after
// it shows: keys sent in between would go to a disabled window and be lost.
bool KeysHaveATarget() {
  const QWidget* active = QApplication::activeWindow();
  if (active) return active->isEnabled();
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (Screen->Forms(i)->FormState().Contains(fsModal)) return false;
  return true;
}

}  // namespace

// The sequence: a timer walks the steps from whatever loop runs; an input step is marked once the
// server has carried it out, and done once its mark arrived on an earlier turn, so the turn that
// delivered the input has passed.
TSequence& TSequence::Add(std::string What, std::function<void()> Start, std::function<bool()> Done) {
  steps_.push_back({std::move(Start), std::move(Done), std::move(What)});
  return *this;
}

TSequence& TSequence::AddInput(std::string What, std::function<void()> Send) {
  auto mark = std::make_shared<unsigned long>(0);
  auto seenBefore = std::make_shared<bool>(false);
  return Add(
      std::move(What),
      [mark, Send = std::move(Send)] {
        Send();
        *mark = 0;
      },
      [mark, seenBefore] {
        if (*seenBefore) return true;
        if (*mark == 0) {
          if (Driver().CarriedOut()) *mark = Driver().Mark();
          return false;
        }
        *seenBefore = Driver().Arrived(*mark);
        return false;
      });
}

TSequence& TSequence::MoveTo(PointSource At) {
  return AddInput("a move of the pointer", [At = std::move(At)] { SendMove(At()); });
}

TSequence& TSequence::Press(TMouseButton Button) {
  return AddInput("a press of the " + Describe(Button) + " button", [Button] { SendButton(Button, true); });
}

TSequence& TSequence::Release(TMouseButton Button) {
  return AddInput("a release of the " + Describe(Button) + " button", [Button] { SendButton(Button, false); });
}

TSequence& TSequence::Click(PointSource At, TMouseButton Button) {
  return MoveTo(std::move(At)).Press(Button).Release(Button);
}

namespace {

// True when a press now would reach the widget the program finds at the point: the server has
// the pointer in that widget's window, where the program finds the widget too.
bool PressWouldReachWidgetAt(QPoint At) {
  QWidget* widget = QApplication::widgetAt(At);
  const std::optional<QPoint> local = widget ? PointerIn(widget) : std::nullopt;
  if (!local || !widget->rect().contains(*local)) return false;
  QWidget* top = widget->window();
  QWidget* hit = top->childAt(widget->mapTo(top, *local));
  return hit ? hit == widget || widget->isAncestorOf(hit) : widget == top;
}

}  // namespace

TSequence& TSequence::ClickOver(PointSource At, TMouseButton Button) {
  auto sinceMove = std::make_shared<QElapsedTimer>();
  Add(
      "the pointer where the program has the widget it aims at",
      [At, sinceMove] {
        SendMove(At());
        XFlush(Driver().Dpy());
        sinceMove->start();
      },
      [At, sinceMove] {
        const QPoint at = At();
        if (PressWouldReachWidgetAt(at)) return true;
        // The window moved since: the pointer again to where the widget is now.
        if (sinceMove->elapsed() > 50) {
          SendMove(at);
          XFlush(Driver().Dpy());
          sinceMove->restart();
        }
        return false;
      });
  // Once more, awaited until the program has read the moves: a menu takes the release over the
  // item it lit.
  return MoveTo(std::move(At)).Press(Button).Release(Button);
}

TSequence& TSequence::AwaitKeyTarget() {
  return Add("a window that takes keys active", [] {}, KeysHaveATarget);
}

TSequence& TSequence::PressKey(Word Key, TShiftState Shift) {
  AwaitKeyTarget();
  return AddInput("key " + std::to_string(Key), [Key, Shift] {
    const std::string problem = SendKey(Key, Shift);
    if (!problem.empty()) ADD_FAILURE() << problem;
  });
}

TSequence& TSequence::KeyDown(Word Key) {
  return AddInput("key " + std::to_string(Key) + " down", [Key] {
    if (KeySymOf(Key) == NoSymbol) ADD_FAILURE() << "no key symbol for virtual key " << Key;
    else SendSymbol(KeySymOf(Key), true);
  });
}

TSequence& TSequence::KeyUp(Word Key) {
  return AddInput("key " + std::to_string(Key) + " up", [Key] {
    if (KeySymOf(Key) == NoSymbol) ADD_FAILURE() << "no key symbol for virtual key " << Key;
    else SendSymbol(KeySymOf(Key), false);
  });
}

TSequence& TSequence::TypeText(const String& Text) {
  AwaitKeyTarget();
  for (const char character : Text)
    AddInput(std::string("the key of '") + character + "'", [character] {
      const std::string problem = SendCharacter(character);
      if (!problem.empty()) ADD_FAILURE() << problem;
    });
  return *this;
}

TSequence& TSequence::WaitFor(std::function<bool()> Condition, std::string What) {
  return Add(std::move(What), [] {}, std::move(Condition));
}

TSequence& TSequence::Patience(int Ms) {
  patienceMs_ = Ms;
  return *this;
}

TSequence& TSequence::Do(std::function<void()> Action) {
  return Add("an action", std::move(Action), [] { return true; });
}

bool TSequence::Run() {
  if (!Available()) return Refused("no real input: " + WhyUnavailable());
  size_t next = 0;
  bool started = false, failed = false;
  QElapsedTimer clock;
  QTimer walker;
  walker.callOnTimeout([&] {
    if (failed) {
      EndModalLoops();
      return;
    }
    while (next < steps_.size()) {
      Step& step = steps_[next];
      if (!started) {
        started = true;
        clock.start();
        step.Start();
      }
      if (!step.Done()) {
        if (clock.elapsed() <= patienceMs_) return;
        ADD_FAILURE() << "step " << next + 1 << " of " << steps_.size() << " (" << step.What
                      << ") did not come about within " << patienceMs_ << " ms";
        failed = true;
        EndModalLoops();
        return;
      }
      ++next;
      started = false;
    }
    walker.stop();
  });
  walker.start(5);
  // The steps run from the timer, inside any loop one of them opens; this wait only ends.
  // A failed step's modal loops are ended from the timer; this wait returns when they have.
  WaitUntil([&] { return (failed && !QApplication::activeModalWidget()) || next == steps_.size(); },
            patienceMs_ * static_cast<int>(steps_.size() + 1));
  walker.stop();
  TestKit::ProcessMessages();
  return !failed && next == steps_.size();
}

void RealInputTest::SetUp() {
  if (Available()) {
    // The last test's final press and this test's first one must not join into a double click.
    WaitOutDoubleClickTime();
    return;
  }
  if (Required()) FAIL() << "the x11 test run has no real input: " << WhyUnavailable();
  GTEST_SKIP() << "needs an X display with XTest: " << WhyUnavailable();
}

void RealInputTest::TearDown() { Neutral(); }

}  // namespace RealInput
