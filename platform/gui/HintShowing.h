// The pop-up hint of the control under the pointer. It shows after a short rest of the pointer on a
// control whose hint is on and not empty, hidden when the pointer leaves the control, a button is
// pressed or a key typed, and after a while on its own. The window layer tells it where the pointer
// goes; a control that is freed is forgotten at once.
//
// Hints: a control whose ShowHint is on and whose hint is not empty shows the hint's short form in
// a THintWindow below the pointer once the pointer has rested on it half a second; the hint goes
// when the pointer leaves, a button is pressed, a key typed, or after TApplication::HintHidePause.
// The bridge tells it where the pointer goes, and a freed control is forgotten at once.
#pragma once

class TControl;
class THintWindow;

namespace detail {

void HintPointerEntered(TControl* control);
void HintPointerLeft(TControl* control);
// A press or a key: the hint goes until the pointer enters a control again.
void CancelHint();
void HintControlGone(const TControl* control);
// The hint window shown now, or null.
THintWindow* ShownHintWindow();

}  // namespace detail
