// The database login dialog: the database name, the user name (editable unless told
// otherwise) and the password. Through the responder (mkLogin) the request shows the
// database name in Text, the user name in Value and the password in Value2; the answer
// edits Value and Value2 and confirms with mrOk.
#pragma once

#include "platform/runtime/Types.h"

// True when the user confirmed; the names then hold the answer, else they are unchanged.
bool LoginDialog(const String& ADatabaseName, String& AUserName, String& APassword);
bool LoginDialogEx(const String& ADatabaseName, String& AUserName, String& APassword, bool NameReadOnly);
