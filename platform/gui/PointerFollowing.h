// A drag that lets go of the window it began in: from BeginPointerFollowing until the last mouse
// button is up (or EndPointerFollowing), the pointer's moves, presses and releases go to the
// control under the pointer, as the system hands them out while no window holds the capture; over
// a part Qt puts inside a control (a scroll bar, a header) they go to that control.
// Without it Qt gives them all to the widget that was pressed (its implicit grab), so a window
// the pointer moved onto would never hear of the drag, and the release would reach the window
// the drag began in. Beginning cancels any capture, as the system's own mode ends.
#pragma once

void BeginPointerFollowing();
void EndPointerFollowing();
bool PointerFollowing();
