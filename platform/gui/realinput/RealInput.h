// Real input for tests on an X display: the pointer moved, its buttons pressed and its wheel
// turned, keys pressed with their modifiers, all through the X server (its XTest extension), so
// that the program receives them as it would from a person: with the server's grabs, focus and
// window under the pointer. Each step is flushed to the server and followed by handling events
// until the program has received it; a step that does not arrive fails the test.
// Only the programs of the folders' xtests/ link this; they run under Xvfb (label x11).
#pragma once

#include <gtest/gtest.h>

#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/Control.h"
#include "platform/gui/WinControl.h"

class TCustomForm;

namespace RealInput {

// Generous: these programs run beside the others under ctest -j, on as few as two cores.
constexpr int kPatienceMs = 30000;

// True when the program runs on an X display whose server has XTest; makes the Qt application.
bool Available();
// Why not, when Available() is false.
std::string WhyUnavailable();
// True under CTest's x11 registration: there, a missing display fails instead of skipping.
bool Required();

// Handles events until Condition holds; false when patience ran out first.
bool WaitUntil(const std::function<bool()>& Condition, int PatienceMs = kPatienceMs);

// Each of these returns once the program has received what it sent; false (and a failed test,
// saying what was lost) when it did not arrive in time. Points are screen points.
bool MoveTo(QPoint At);
bool Press(TMouseButton Button = mbLeft);
bool Release(TMouseButton Button = mbLeft);
bool Click(QPoint At, TMouseButton Button = mbLeft);
bool DoubleClick(QPoint At);
// Notches of the wheel: positive away from the user.
bool Wheel(int Notches);
// Virtual-key codes; Shift, Ctrl and Alt held around the key as Shift asks.
bool KeyDown(Word Key);
bool KeyUp(Word Key);
bool PressKey(Word Key, TShiftState Shift = {});
// Each character (Windows-1252) as the key that types it, with Shift where the keymap needs it.
bool TypeText(const String& Text);

// Gives the keyboard focus to a window of another X client, which the driver makes on its own
// connection, so that the program's windows are inactive.
bool FocusOtherClient();
// The work area of the screen, as a window manager would publish it (the root window's
// _NET_WORKAREA); the program sees it as its screen's available area. Empty: none published.
bool SetWorkArea(const TRect& Area);
// Pointer at a corner where tests put no window, buttons and keys up, the other client's window
// and the work area gone: the state each test starts from.
void Neutral();
// Where the pointer is in the widget's own X window (its native window: the top-level's, for the
// widgets drawn inside it), as the server has it now: a press would go to that window at that
// point. None when the server has the pointer in another window, or the widget has no window.
std::optional<QPoint> PointerIn(QWidget* Widget);
// The title the server holds for the form's window (its _NET_WM_NAME), which the window manager
// shows in the title bar; empty when the window has none or is not made.
QString WindowTitle(TCustomForm* Form);
// The whole screen as the server shows it, every window in place.
QImage ScreenPicture();
void SaveScreenPicture(const String& FileName);
// A folder of this program run's own for the screen pictures a test keeps for a person to look
// at: made once in the system's temporary folder under a new name and left there after the run,
// so no other run, on this machine or of this program, writes or finds a picture in it.
String ScreenPictureFolder();

// A new control of class T owned by the form and placed on it.
template <typename T>
T* Place(TWinControl* Form, TRect Bounds) {
  auto* control = new T(Form);
  control->SetParent(Form);
  control->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
  return control;
}

// Screen point of a control's client point (its centre by default).
QPoint ScreenPointOf(TControl* Control, Integer X = -1, Integer Y = -1);
// True when the control's window is shown and the server has put it on the screen.
bool OnScreen(TWinControl* Control);
// Shows the form and makes it the active window, as a click on it would; false (and a failed
// test) when it never gets there.
bool ShowActive(TCustomForm* Form);

// Steps queued to run one after the other from the event loop, so that a step may open a nested
// loop (a modal form, a tracking loop, a popup menu) and the following steps still arrive there.
// Points are asked for when their step runs: a form a step opens is placed by then.
class TSequence {
 public:
  using PointSource = std::function<QPoint()>;
  TSequence& MoveTo(PointSource At);
  TSequence& Press(TMouseButton Button = mbLeft);
  TSequence& Release(TMouseButton Button = mbLeft);
  TSequence& Click(PointSource At, TMouseButton Button = mbLeft);
  // A click whose press waits until the server has the pointer, moved to the point, where the
  // program finds the widget it aims at (the one at the point): a window still being placed
  // moves under the pointer, so the point is asked again and the pointer moved again until the
  // two agree. For clicks on the program's own windows, not on the window manager's frames.
  TSequence& ClickOver(PointSource At, TMouseButton Button = mbLeft);
  TSequence& PressKey(Word Key, TShiftState Shift = {});
  // A key held down (Ctrl for the clicks that follow) and let go again.
  TSequence& KeyDown(Word Key);
  TSequence& KeyUp(Word Key);
  TSequence& TypeText(const String& Text);
  // Waits, inside whatever loop runs, until Condition holds.
  TSequence& WaitFor(std::function<bool()> Condition, std::string What);
  // Runs Action (no waiting inside it).
  TSequence& Do(std::function<void()> Action);
  // How long each step may take to come about (kPatienceMs unless set).
  TSequence& Patience(int Ms);
  // Runs the steps and returns when the last has been received, or a step failed (the test
  // fails, saying which). The steps after a failed one are dropped and the modal loops still
  // open are ended.
  bool Run();

 private:
  struct Step {
    std::function<void()> Start;  // sends; may not wait
    std::function<bool()> Done;   // polled until true
    std::string What;
  };
  TSequence& Add(std::string What, std::function<void()> Start, std::function<bool()> Done);
  TSequence& AddInput(std::string What, std::function<void()> Send);
  // Keys wait until the active window takes them (a modal form just shown is active).
  TSequence& AwaitKeyTarget();
  std::vector<Step> steps_;
  int patienceMs_ = kPatienceMs;
};

// Ends a box the program shows in a loop of its own, when the steps that were to answer it have
// failed: No where the box offers it, so that a form asking whether to save as it closes goes on
// closing; else the box's escape button. False when Box is no message box the program showed.
bool EndBox(QWidget* Box);

// Returns once the double-click time has passed since the last button press sent, so that the
// next press starts a click of its own.
void WaitOutDoubleClickTime();

// A test that needs real input: skipped run by hand without a display, failed under CTest's
// x11 registration without one; it starts once the last test's clicks can no longer join its
// own (WaitOutDoubleClickTime); after each test the pointer and keys are back to Neutral().
class RealInputTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace RealInput
