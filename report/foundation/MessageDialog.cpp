#include "report/foundation/MessageDialog.h"

#include <mutex>

namespace {

std::mutex gLock;
TppMessageDialogHook gDialogHook;
TppHelpHook gHelpHook;

}  // namespace

void ppSetMessageDialogHook(TppMessageDialogHook hook) {
  std::lock_guard guard(gLock);
  gDialogHook = std::move(hook);
}

int ppShowMessageDialog(const String& caption, const String& message, TMsgDlgType type, TMsgDlgButtons buttons,
                        std::uintptr_t bitmap) {
  TppMessageDialogHook hook;
  {
    std::lock_guard guard(gLock);
    hook = gDialogHook;
  }
  if (type == mtCustom) type = mtError;
  if (!hook) return (buttons & MsgDlgButton(mbOK)) ? mrOk : mrNone;
  return hook(caption, message, type, buttons, bitmap);
}

void ppSetHelpHook(TppHelpHook hook) {
  std::lock_guard guard(gLock);
  gHelpHook = std::move(hook);
}

void ppShowHelp(char keyTable, const String& helpFile, const String* keyword) {
  TppHelpHook hook;
  {
    std::lock_guard guard(gLock);
    hook = gHelpHook;
  }
  if (hook) hook(keyTable, helpFile, keyword);
}
