/*
 * Limits docking to the left and right sides and passes help requests on, untouched when no
 * handler is assigned.
 */
#include "report/designer/docks/ToolWindow.h"

TppToolWindow::TppToolWindow(TComponent* AOwner) : TppToolWindow97(AOwner) {
  SetDockableTo(TppDockableTo{ppdpLeft, ppdpRight});
}

void TppToolWindow::DoContentEvent(TObject* aView, String& aHelpFile, bool& aCallHelp, String& aKeyword) {
  OnContentEvent.CallIfAssigned(aView, aHelpFile, aCallHelp, aKeyword);
}
