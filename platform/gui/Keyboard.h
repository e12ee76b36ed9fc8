// The keyboard state as windows see it, virtual-key translation and shortcuts. The state is kept up
// to date from each key and mouse event, and settable, so synthetic keys can carry Shift, Ctrl or
// Alt; virtual-key translation for a US layout, and shortcuts (a key and modifiers in one word).
#pragma once

#include <array>

#include "platform/gui/Messages.h"

// High bit (the result is negative) while the key is down; low bit for toggled keys.
SmallInt GetKeyState(Integer VirtKey);
SmallInt GetAsyncKeyState(Integer VirtKey);
// 256 bytes: bit 7 down, bit 0 toggled.
bool GetKeyboardState(std::array<Byte, 256>& State);
bool SetKeyboardState(const std::array<Byte, 256>& State);
// The current Shift, Ctrl and Alt as a shift state.
TShiftState KeyboardStateToShiftState();

constexpr Cardinal MAPVK_VK_TO_VSC = 0, MAPVK_VSC_TO_VK = 1, MAPVK_VK_TO_CHAR = 2;
// VK_TO_CHAR gives the unshifted character of a key (upper case for letters), 0 if none.
Cardinal MapVirtualKey(Cardinal Code, Cardinal MapType);
// Low byte: the virtual key typing the character; high byte: 1 Shift, 2 Ctrl. -1 if none.
SmallInt VkKeyScan(char Ch);

using TShortCut = Word;
constexpr Word scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000, scNone = 0;
TShortCut ShortCut(Word Key, TShiftState Shift);
void ShortCutToKey(TShortCut ShortCut, Word& Key, TShiftState& Shift);
// "Ctrl+S", "Alt+Down" and back; 0 for text that names no key.
String ShortCutToText(TShortCut ShortCut);
TShortCut TextToShortCut(const String& Text);

namespace detail {
// Records a key going down or up, and the modifiers held, in the keyboard state.
void NoteKey(Word VirtKey, bool Down);
void NoteModifiers(bool Shift, bool Ctrl, bool Alt);
void NoteMouseButtons(bool Left, bool Right, bool Middle);
}  // namespace detail
