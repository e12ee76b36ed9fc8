/*
 * Turns message data into shift states and message ids into names, and hands out ids for messages
 * shared by name. The two shift-state functions combine flags carried by the message with the
 * keyboard state read through GetKeyState, so call them while handling the message. Only the id
 * registry keeps state between calls; the name lookup reads a constant table and doesn't consult
 * that registry.
 */
#include "platform/gui/Messages.h"

#include <mutex>
#include <unordered_map>

#include "platform/gui/Keyboard.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

TShiftState KeyDataToShiftState(Integer KeyData) {
  TShiftState s;
  // A negative GetKeyState result means the key is down; the toggle bit alone leaves the value
  // non-negative.
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  if (KeyData & AltMask) s.Include(ssAlt);
  return s;
}

TShiftState KeysToShiftState(Integer Keys) {
  TShiftState s;
  if (Keys & MK_SHIFT) s.Include(ssShift);
  if (Keys & MK_CONTROL) s.Include(ssCtrl);
  if (Keys & MK_LBUTTON) s.Include(ssLeft);
  if (Keys & MK_RBUTTON) s.Include(ssRight);
  if (Keys & MK_MBUTTON) s.Include(ssMiddle);
  // The MK_ flags have no bit for Alt, so it comes from the keyboard. ssDouble is never set here.
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  return s;
}

Cardinal RegisterWindowMessage(const String& Name) {
  static std::mutex mutex;
  static std::unordered_map<String, Cardinal> ids;
  std::lock_guard<std::mutex> lock(mutex);
  // Names differing only in case share an id. The size is taken before the insertion, so the first
  // name gets 0xC000 and the second 0xC001; a known name keeps its id. Entries must never be
  // erased, or a later name could repeat an id.
  auto [it, inserted] = ids.try_emplace(UpperCase(Name), 0xC000 + static_cast<Cardinal>(ids.size()));
  return it->second;
}

String MessageName(Cardinal Msg) {
  struct Entry {
    Cardinal Id;
    const char* Name;
  };
  static constexpr Entry kNames[] = {
      {WM_SETFOCUS, "WM_SETFOCUS"}, {WM_KILLFOCUS, "WM_KILLFOCUS"}, {WM_PAINT, "WM_PAINT"},
      {WM_CLOSE, "WM_CLOSE"}, {WM_ERASEBKGND, "WM_ERASEBKGND"}, {WM_CANCELMODE, "WM_CANCELMODE"},
      {WM_SIZE, "WM_SIZE"}, {WM_MOVE, "WM_MOVE"}, {WM_NEXTDLGCTL, "WM_NEXTDLGCTL"},
      {WM_GETDLGCODE, "WM_GETDLGCODE"}, {WM_KEYDOWN, "WM_KEYDOWN"}, {WM_KEYUP, "WM_KEYUP"},
      {WM_CHAR, "WM_CHAR"}, {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"}, {WM_SYSKEYUP, "WM_SYSKEYUP"},
      {WM_SYSCHAR, "WM_SYSCHAR"}, {WM_TIMER, "WM_TIMER"}, {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
      {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"}, {WM_LBUTTONUP, "WM_LBUTTONUP"},
      {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"}, {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
      {WM_RBUTTONUP, "WM_RBUTTONUP"}, {WM_MBUTTONDOWN, "WM_MBUTTONDOWN"},
      {WM_MBUTTONUP, "WM_MBUTTONUP"}, {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"},
      {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"}, {WM_HSCROLL, "WM_HSCROLL"},
      {WM_VSCROLL, "WM_VSCROLL"}, {WM_SETREDRAW, "WM_SETREDRAW"}, {WM_ACTIVATE, "WM_ACTIVATE"},
      {WM_CUT, "WM_CUT"}, {WM_COPY, "WM_COPY"}, {WM_PASTE, "WM_PASTE"}, {WM_CLEAR, "WM_CLEAR"},
      {CM_ACTIVATE, "CM_ACTIVATE"}, {CM_DEACTIVATE, "CM_DEACTIVATE"},
      {CM_CANCELMODE, "CM_CANCELMODE"}, {CM_DIALOGKEY, "CM_DIALOGKEY"},
      {CM_DIALOGCHAR, "CM_DIALOGCHAR"}, {CM_ENTER, "CM_ENTER"}, {CM_EXIT, "CM_EXIT"},
      {CM_MOUSEENTER, "CM_MOUSEENTER"}, {CM_MOUSELEAVE, "CM_MOUSELEAVE"},
      {CM_WANTSPECIALKEY, "CM_WANTSPECIALKEY"}, {CM_CHILDKEY, "CM_CHILDKEY"},
      {CM_FONTCHANGED, "CM_FONTCHANGED"}, {CM_COLORCHANGED, "CM_COLORCHANGED"},
      {CM_TEXTCHANGED, "CM_TEXTCHANGED"}, {CM_VISIBLECHANGED, "CM_VISIBLECHANGED"},
      {CM_ENABLEDCHANGED, "CM_ENABLEDCHANGED"}, {CM_SHOWINGCHANGED, "CM_SHOWINGCHANGED"},
      {CM_RELEASE, "CM_RELEASE"}, {CM_RECREATEWND, "CM_RECREATEWND"},
      {CN_KEYDOWN, "CN_KEYDOWN"}, {CN_KEYUP, "CN_KEYUP"}, {CN_CHAR, "CN_CHAR"},
      {CN_SYSKEYDOWN, "CN_SYSKEYDOWN"}, {CN_SYSCHAR, "CN_SYSCHAR"}, {CN_NOTIFY, "CN_NOTIFY"},
      {CN_COMMAND, "CN_COMMAND"},
  };
  for (const Entry& e : kNames)
    if (e.Id == Msg) return e.Name;
  // WM_USER + 5 (0x0405) gives "WM_USER+5". WM_APP is excluded and falls through to hex, as do
  // unlisted ids: WM_RBUTTONDBLCLK gives "$0206".
  if (Msg >= WM_USER && Msg < WM_APP) return "WM_USER+" + IntToStr(static_cast<Integer>(Msg - WM_USER));
  return "$" + IntToHex(static_cast<Integer>(Msg), 4);
}
