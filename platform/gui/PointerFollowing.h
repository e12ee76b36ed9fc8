// A drag that lets go of the window it began in. From BeginPointerFollowing until the last mouse
// button is up (or EndPointerFollowing), the pointer's moves, presses and releases go to the
// control under the pointer, as the system hands them out while no window holds the capture; over a
// part Qt puts inside a control (a scroll bar, a header) they go to that control. Without it Qt
// gives them all to the widget that was pressed (its implicit grab), so a window the pointer moved
// onto would never hear of the drag, and the release would reach the window the drag began in.
// Beginning cancels any capture, as the system's own mode ends.
//
// A drag that lets go of the window it began in (BeginPointerFollowing): Qt gives every move and
// the release after a press to the widget pressed (its implicit grab), where the system would give
// them to the window under the pointer when no window holds the capture. While following, an
// application event filter sends each mouse event that Qt handed to another widget to the widget
// under the pointer instead, in its coordinates; a part Qt puts inside a control (a scroll bar, a
// header) hands it to that control, and outside the program's controls it stays where Qt sent it.
// Beginning cancels the capture; the release of the last button, or EndPointerFollowing, ends it.
#pragma once

void BeginPointerFollowing();
void EndPointerFollowing();
bool PointerFollowing();
