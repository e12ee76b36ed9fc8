/*
 * Keeps one 256-byte table of key states and answers key and modifier queries from it. The detail
 * functions update single entries through SetDown, while SetKeyboardState replaces the whole
 * table; GetKeyState, and the shift state built on it, read it back. Character translation and
 * shortcuts use no shared state, only fixed US-layout tables and bit flags. Shortcut text is both
 * written and parsed through KeyName, so the two directions agree on the names.
 */
#include "platform/gui/Keyboard.h"

#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Zeroed on first use, so every key starts up and untoggled.
std::array<Byte, 256>& State() {
  static std::array<Byte, 256> state{};
  return state;
}

// Bit 0 flips only if the key was up before, so repeated down reports while a key is held leave it
// alone. From 0x00 a press gives 0x81, the release 0x01, the next press 0x80 and its release 0x00.
void SetDown(Word key, bool down) {
  Byte& b = State()[key & 0xFF];
  if (down) {
    if (!(b & 0x80)) b ^= 0x01;  // toggles on each press, as Caps Lock does
    b |= 0x80;
  } else {
    b &= static_cast<Byte>(~0x80);
  }
}

struct NamedKey {
  Word Key;
  const char* Name;
};
constexpr NamedKey kKeyNames[] = {
    {VK_BACK, "BkSp"}, {VK_TAB, "Tab"}, {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"},
    {VK_SPACE, "Space"}, {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"}, {VK_END, "End"},
    {VK_HOME, "Home"}, {VK_LEFT, "Left"}, {VK_UP, "Up"}, {VK_RIGHT, "Right"},
    {VK_DOWN, "Down"}, {VK_INSERT, "Ins"}, {VK_DELETE, "Del"},
};

}  // namespace

SmallInt GetKeyState(Integer VirtKey) {
  const Byte b = State()[static_cast<size_t>(VirtKey & 0xFF)];
  // 0x8000 is the sign bit of a SmallInt, which is why callers test for a result below zero. A
  // stored 0x81 comes back as 0x8001.
  return static_cast<SmallInt>(((b & 0x80) ? 0x8000 : 0) | (b & 0x01));
}

SmallInt GetAsyncKeyState(Integer VirtKey) { return GetKeyState(VirtKey); }

bool GetKeyboardState(std::array<Byte, 256>& S) {
  S = State();
  return true;
}

// Toggle bits are overwritten along with the down bits. To change a few keys only, fetch the table
// with GetKeyboardState, alter it and set it again.
bool SetKeyboardState(const std::array<Byte, 256>& S) {
  State() = S;
  return true;
}

TShiftState KeyboardStateToShiftState() {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  if (GetKeyState(VK_LBUTTON) < 0) s.Include(ssLeft);
  if (GetKeyState(VK_RBUTTON) < 0) s.Include(ssRight);
  if (GetKeyState(VK_MBUTTON) < 0) s.Include(ssMiddle);
  return s;
}

Cardinal MapVirtualKey(Cardinal Code, Cardinal MapType) {
  // Only the character mapping is translated; the other map types hand the code back unchanged.
  if (MapType != MAPVK_VK_TO_CHAR) return Code;
  if ((Code >= '0' && Code <= '9') || (Code >= 'A' && Code <= 'Z')) return Code;
  if (Code >= VK_NUMPAD0 && Code <= VK_NUMPAD9) return '0' + (Code - VK_NUMPAD0);
  switch (Code) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_TAB: return '\t';
    case VK_BACK: return '\b';
    case VK_ESCAPE: return 0x1B;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case VK_OEM_1: return ';';
    case VK_OEM_PLUS: return '=';
    case VK_OEM_COMMA: return ',';
    case VK_OEM_MINUS: return '-';
    case VK_OEM_PERIOD: return '.';
    case VK_OEM_2: return '/';
    case VK_OEM_3: return '`';
    case VK_OEM_4: return '[';
    case VK_OEM_5: return '\\';
    case VK_OEM_6: return ']';
    case VK_OEM_7: return '\'';
    default: return 0;
  }
}

SmallInt VkKeyScan(char Ch) {
  // Unsigned, so that characters above 0x7F do not turn negative in the range tests.
  const auto c = static_cast<unsigned char>(Ch);
  if (c >= 'a' && c <= 'z') return static_cast<SmallInt>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return static_cast<SmallInt>(0x100 | c);
  if (c >= '0' && c <= '9') return static_cast<SmallInt>(c);
  // The position in this string is the digit on the same key: '!' is at 1, which gives 0x100 | '1'
  // = 0x131.
  static const char kShiftedDigits[] = ")!@#$%^&*(";
  for (int i = 0; i < 10; ++i)
    if (kShiftedDigits[i] == Ch) return static_cast<SmallInt>(0x100 | ('0' + i));
  struct Pair {
    char Plain, Shifted;
    Word Key;
  };
  static constexpr Pair kPairs[] = {
      {';', ':', VK_OEM_1},  {'=', '+', VK_OEM_PLUS},   {',', '<', VK_OEM_COMMA},
      {'-', '_', VK_OEM_MINUS}, {'.', '>', VK_OEM_PERIOD}, {'/', '?', VK_OEM_2},
      {'`', '~', VK_OEM_3},  {'[', '{', VK_OEM_4},      {'\\', '|', VK_OEM_5},
      {']', '}', VK_OEM_6},  {'\'', '"', VK_OEM_7},
  };
  for (const Pair& p : kPairs) {
    if (p.Plain == Ch) return static_cast<SmallInt>(p.Key);
    if (p.Shifted == Ch) return static_cast<SmallInt>(0x100 | p.Key);
  }
  switch (c) {
    case ' ': return VK_SPACE;
    case '\r': return VK_RETURN;
    case '\t': return VK_TAB;
    case '\b': return VK_BACK;
    case 0x1B: return VK_ESCAPE;
    default: return -1;
  }
}

TShortCut ShortCut(Word Key, TShiftState Shift) {
  // The modifier flags occupy the high byte, so a key code reaching into it would read as
  // modifiers; it yields 0 instead. Ctrl with S packs as 0x53 | 0x4000 = 0x4053.
  if (Key & 0xFF00) return 0;
  Word result = Key;
  if (Shift.Contains(ssShift)) result |= scShift;
  if (Shift.Contains(ssCtrl)) result |= scCtrl;
  if (Shift.Contains(ssAlt)) result |= scAlt;
  return result;
}

void ShortCutToKey(TShortCut SC, Word& Key, TShiftState& Shift) {
  Key = SC & 0xFF;
  Shift = {};
  if (SC & scShift) Shift.Include(ssShift);
  if (SC & scCtrl) Shift.Include(ssCtrl);
  if (SC & scAlt) Shift.Include(ssAlt);
}

namespace {

// An empty result means the key has no name, and both shortcut text functions rely on that.
String KeyName(Word key) {
  for (const NamedKey& k : kKeyNames)
    if (k.Key == key) return k.Name;
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return String(1, static_cast<char>(key));
  if (key >= VK_F1 && key <= VK_F12) return "F" + IntToStr(key - VK_F1 + 1);
  return String();
}

}  // namespace

String ShortCutToText(TShortCut SC) {
  const String name = KeyName(SC & 0xFF);
  if (name.empty()) return String();
  String prefix;
  if (SC & scShift) prefix += "Shift+";
  if (SC & scCtrl) prefix += "Ctrl+";
  if (SC & scAlt) prefix += "Alt+";
  return prefix + name;
}

// Strips modifier prefixes in whatever order they come, then compares the remainder with the name
// of each key code. "Ctrl+Alt+Del" leaves "Del", key 0x2E, and returns 0xC02E. Text with nothing
// after the last prefix matches no key and gives 0.
TShortCut TextToShortCut(const String& Text) {
  String rest = Text;
  Word mods = 0;
  for (;;) {
    if (SameText(Copy(rest, 1, 6), "Shift+")) { mods |= scShift; rest = Copy(rest, 7, rest.size()); }
    else if (SameText(Copy(rest, 1, 5), "Ctrl+")) { mods |= scCtrl; rest = Copy(rest, 6, rest.size()); }
    else if (SameText(Copy(rest, 1, 4), "Alt+")) { mods |= scAlt; rest = Copy(rest, 5, rest.size()); }
    else break;
  }
  for (Word key = 1; key < 0x100; ++key) {
    const String name = KeyName(key);
    if (!name.empty() && SameText(name, rest)) return static_cast<TShortCut>(key | mods);
  }
  return 0;
}

namespace detail {

void NoteKey(Word VirtKey, bool Down) { SetDown(VirtKey, Down); }

// May be called repeatedly with unchanged values, since SetDown touches a toggle bit only when a
// key goes from up to down.
void NoteModifiers(bool Shift, bool Ctrl, bool Alt) {
  SetDown(VK_SHIFT, Shift);
  SetDown(VK_CONTROL, Ctrl);
  SetDown(VK_MENU, Alt);
}

void NoteMouseButtons(bool Left, bool Right, bool Middle) {
  SetDown(VK_LBUTTON, Left);
  SetDown(VK_RBUTTON, Right);
  SetDown(VK_MBUTTON, Middle);
}

}  // namespace detail
