// Keys the library's edits share: which virtual keys edit the text, typing into a
// picture-masked edit at its end, posting a key as if a modifier were held, and releasing a
// left button the active form still thinks is down.
#pragma once

#include "platform/gui/Messages.h"

class TCustomEdit;

// Backspace, space, delete, 0x30–0x6F (digits, letters, the numeric keypad) and every code
// above the scroll-lock key (145).
bool IsEditKey(Word VirtualKey);
// Types Key at the end of Edit, whose text follows the picture Mask: true (and Key becomes
// #0) when the key was handled here, the text completed with the picture's literals when
// AutoFill; a key the picture refuses beeps and is dropped. False, with Key untouched, for a
// control character, character 255 or a selection that does not reach the end of the text.
bool ApplyPictureMaskToKey(TCustomEdit* Edit, const String& Mask, bool AutoFill, char& Key);
// Posts a key-down and a key-up of Key to Window while the keyboard state shows Key and
// ModifierKey pressed; the keyboard state is restored right after posting.
void PostKeyWithModifier(HWND Window, Word Key, Word ModifierKey);
// Posts WM_LBUTTONUP to the active form when it shows the left button down, else to its first
// child window control that does; nothing when none does.
void ReleasePendingMouseButton();
