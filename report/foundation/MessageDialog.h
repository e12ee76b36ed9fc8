// Message dialogs and help for the report writer. The GUI layer installs the hooks; until it
// does, a dialog answers its default result and help does nothing.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/runtime/Types.h"

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
using TMsgDlgButtons = unsigned;  // bits of TMsgDlgBtn
constexpr TMsgDlgButtons MsgDlgButton(TMsgDlgBtn b) { return 1u << static_cast<unsigned>(b); }

constexpr int mrNone = 0;
constexpr int mrOk = 1;

// Caption (empty: the standard title), message, type, buttons, bitmap handle (0: standard icon).
using TppMessageDialogHook =
    std::function<int(const String& caption, const String& message, TMsgDlgType type, TMsgDlgButtons buttons, std::uintptr_t bitmap)>;
void ppSetMessageDialogHook(TppMessageDialogHook hook);

// A custom type is shown as the error type.
int ppShowMessageDialog(const String& caption, const String& message, TMsgDlgType type, TMsgDlgButtons buttons,
                        std::uintptr_t bitmap = 0);

// Help: the help file is switched for the call only; with a keyword, a keyword search in the
// key table, without one the help topics.
using TppHelpHook = std::function<void(char keyTable, const String& helpFile, const String* keyword)>;
void ppSetHelpHook(TppHelpHook hook);
void ppShowHelp(char keyTable, const String& helpFile, const String* keyword);
