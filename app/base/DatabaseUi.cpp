/*
 * Connects the database layer's login and busy-cursor hooks to the application, testing on each
 * call whether the application object exists.
 */
#include "app/base/DatabaseUi.h"

#include "adsdb/AdsHooks.h"
#include "platform/gui/Application.h"
#include "platform/gui/LoginDialog.h"
#include "platform/gui/Screen.h"

void InstallDatabaseUi() {
  TAdsUiHooks& hooks = AdsUiHooks();
  hooks.LoginDialog = [](const String& databaseName, String& userName, String& password) {
    return Application.Exists() && LoginDialog(databaseName, userName, password);
  };
  // Returns the cursor it replaced, which EndWait expects back to restore it.
  hooks.BeginWait = [](Integer cursor) {
    if (!Application.Exists()) return Integer(crDefault);
    Integer previous = Screen->Cursor();
    Screen->SetCursor(static_cast<TCursor>(cursor));
    return previous;
  };
  hooks.EndWait = [](Integer previous) {
    if (Application.Exists()) Screen->SetCursor(static_cast<TCursor>(previous));
  };
}

// Resets the whole hook set, not just these three.
void UninstallDatabaseUi() { AdsUiHooks() = {}; }
