// Message boxes and help for the report writer, through the window layer: every box passes
// the application's responder, so tests answer it as a user would.
#pragma once

#include "platform/gui/Dialogs.h"
#include "platform/gui/Form.h"

class TGraphic;

// The modal result of the button pressed. The caption replaces the type's title when given;
// a custom type shows as an error; an icon, when given, takes the standard icon's place and
// is drawn transparent.
Integer ppShowMessageDialog(const String& aCaption, const String& aMessage, TMsgDlgType aDialogType,
                            TMsgDlgButtons aButtons, TGraphic* aIcon = nullptr);

// The application's help file is switched to the given one for the call. With a keyword the
// help jumps to it, without one the help topics open.
void ppShowHelp(char aKeyTable, const String& aHelpFile, const String* aKeyword);
// The keyword of the help call in progress, empty outside one: what the application's help
// handler reads, as it reads the file from the application's HelpFile.
const String& ppHelpKeyword();
