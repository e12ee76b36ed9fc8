/*
 * Forwards message boxes to the window layer and opens help by pointing the application at another
 * help file for the length of one call, restoring the old file on both the normal and the throwing
 * path.
 */
#include "report/foundation/MessageDialog.h"

#include "platform/gui/Application.h"
#include "platform/gui/Graphic.h"

namespace {

// The help command that opens the help topics.
constexpr Word kHelpFinder = 0x000B;

}  // namespace

Integer ppShowMessageDialog(const String& aCaption, const String& aMessage, TMsgDlgType aDialogType,
                            TMsgDlgButtons aButtons, TGraphic* aIcon) {
  if (aDialogType == mtCustom) aDialogType = mtError;
  if (aIcon) aIcon->SetTransparent(true);
  return MessageDlgEx(aMessage, aCaption, aDialogType, aButtons, mbOK, aIcon);
}

namespace {
String gHelpKeyword;
}  // namespace

const String& ppHelpKeyword() { return gHelpKeyword; }

void ppShowHelp(char aKeyTable, const String& aHelpFile, const String* aKeyword) {
  (void)aKeyTable;  // one key table is all the help system here knows
  // Taken before the switch, so that both exits below can put the old name back.
  const String saved = Application->HelpFile();
  Application->SetHelpFile(aHelpFile);
  // Set before the help call, because the application's handler reads the keyword while that call
  // runs.
  gHelpKeyword = aKeyword ? *aKeyword : String();
  try {
    if (aKeyword) Application->HelpJump(*aKeyword);
    else Application->HelpCommand(kHelpFinder, 0);
  } catch (...) {
    Application->SetHelpFile(saved);
    gHelpKeyword.clear();
    throw;
  }
  Application->SetHelpFile(saved);
  gHelpKeyword.clear();
}
