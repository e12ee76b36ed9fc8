// Helpers for tests that drive real forms offscreen as a user would: clicks, keys typed
// into the focused control, focus, and a screenshot of a form saved as PNG.
#pragma once

#include "platform/gui/Control.h"

class TWinControl;
class TCustomForm;

namespace TestKit {

// Handles everything waiting (posted messages, Qt events, worker threads' calls).
void ProcessMessages();
// Presses and releases a mouse button over the control, at a client point (the centre
// when X and Y are -1). A graphic control is clicked through its parent's window.
void Click(TControl* Control, Integer X = -1, Integer Y = -1, TMouseButton Button = mbLeft,
           TShiftState Shift = {});
void DblClick(TControl* Control, Integer X = -1, Integer Y = -1);
void MouseDown(TControl* Control, Integer X, Integer Y, TMouseButton Button = mbLeft, TShiftState Shift = {});
void MouseMove(TControl* Control, Integer X, Integer Y, TShiftState Shift = {});
void MouseUp(TControl* Control, Integer X, Integer Y, TMouseButton Button = mbLeft, TShiftState Shift = {});
void MouseWheel(TControl* Control, Integer Delta, TShiftState Shift = {});
// A key pressed and released in the control that has the focus (the active form's
// focused control, else the active form), with the character it types.
void PressKey(Word Key, TShiftState Shift = {});
void KeyDown(Word Key, TShiftState Shift = {});
void KeyUp(Word Key, TShiftState Shift = {});
// A key pressed and released in the control that has the focus, left waiting as input the
// program received but has not handled: it reaches the control when messages are processed.
void QueueKey(Word Key, TShiftState Shift = {});
// Types each character (Windows-1252) as its key with Shift where needed.
void TypeText(const String& Text);
void Focus(TWinControl* Control);
// The text an edit's window shows (Windows-1252, lines joined by CR LF), which may lag what
// the control keeps.
String ShownText(TWinControl* Edit);
// The control keys go to now.
TWinControl* KeyTarget();
// Renders the form as it is on screen and saves it as PNG; EFCreateError when the file
// cannot be written.
void SaveScreenshot(TCustomForm* Form, const String& FileName);

}  // namespace TestKit
