// The designer window's help requests, the reload of its texts when the Report's language
// changes, and the keys the form takes before its controls.
#include <utility>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Messages.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/StatusBar.h"
#include "platform/runtime/Paths.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/dialogs/ReportDialogOpeners.h"
#include "report/designer/window/Ruler.h"
#include "report/designer/docks/ToolbarButton97.h"
#include "report/designer/window/Workspace.h"
#include "report/engine/Band.h"
#include "report/engine/Component.h"
#include "report/engine/Report.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/ResourceManager.h"
#include "report/preview/Preview.h"

// ---- help ----

String TppDesignerWindow::HelpKeyphrase() const {
  // The first selected component decides, however many are selected, and the band counts only when
  // nothing is selected. A band whose class name is TppBand gives "TppBand_Object;".
  if (!design_.Selection().empty()) return design_.Selection().front()->ClassName() + "_Object;";
  if (TppBand* band = design_.SelectedBand()) return band->ClassName() + "_Object;";
  return String();
}

void TppDesignerWindow::ShowHelp(const String& aKeyphrase) {
  String file = ppHelpFileName;
  const String root = ppGetIDERootDir();
  if (!root.empty()) file = IncludeTrailingPathDelimiter(root) + "Help" + PathDelim + file;
  String keyphrase = aKeyphrase;
  bool callHelp = true;
  // The request works on local copies, so the code below uses the file, keyphrase and decision as
  // DoHelp leaves them. LastHelpFile is set before the test for a help handler, so it holds the
  // file even when only the message appears.
  DoHelp(this, file, keyphrase, callHelp);
  LastHelpFile = callHelp ? file : String();
  if (!callHelp || file.empty()) return;
  // Without the application's help handler nothing would show: the user is told where the help
  // is rather than left waiting.
  if (!Application->OnHelp) {
    ppShowMessageDialog("", "The designer's help is the file \"" + file + "\"; no help viewer is installed to show it.",
                        mtInformation, TMsgDlgButtons{mbOK});
    return;
  }
  if (keyphrase.empty())
    ppShowHelp('A', file, nullptr);
  else
    ppShowHelp('A', file, &keyphrase);
}

// ---- language ----

void TppDesignerWindow::LanguageChanged() {
  // The language comes from the Report and the toolbars are used unchecked below, so without
  // either nothing happens. The same holds while layoutRestoring_ is above zero, as it is around a
  // page switch made by code.
  if (!report_ || !toolbars_ || layoutRestoring_ > 0) return;
  TppResourceManager& resources = ppGetResourceManager();
  // Has to come before the ppLoadStr calls, so that they load texts of the new language.
  if (resources.LanguageIndex() != report_->Language()) resources.ChangeLanguage(report_->Language());
  toolbars_->LanguageChanged(report_->LanguageIndex());
  TCollection* panels = stbStatusBar->Panels();
  // Only the five-panel layout is relabelled; a bar with another panel count is left alone. Panel
  // 0 takes string 180 as it is, and panels 1 to 4 take 181 to 184 with ": " added.
  if (panels->Count() == 5) {
    static_cast<TStatusPanel*>(panels->Items(0))->SetText(ppLoadStr(180));
    for (int i = 1; i < 5; ++i) static_cast<TStatusPanel*>(panels->Items(i))->SetText(ppLoadStr(180 + i) + ": ");
  }
  tshDesign->SetCaption(ppLoadStr(185));
  tshPreview->SetCaption(ppLoadStr(186));
  menus_.LoadMenuCaptions();
  if (tbsReport->Tabs()->Count() > 0) tbsReport->Tabs()->SetStrings(0, TabCaptionOf(report_));
  if (pages_) pages_->LanguageChanged(report_->LanguageIndex());
  if (horizontalRuler_) horizontalRuler_->SetLanguage(report_->Language());
  if (TppToolbarButton97* select = toolWindows_.SelectReportButton()) select->SetHint(ppLoadStr(392));
  for (const auto& [band, ruler] : design_.BandRulers())
    if (ruler && band && band->Report() == currentReport_) ruler->SetLanguage(report_->Language());
  if (preview_) preview_->LanguageChanged();
}

// ---- keys ----

void TppDesignerWindow::FormKeyDown(TObject*, Word& Key, TShiftState Shift) {
  // While the preview shows, the design keys below are not reached, so Delete cannot remove
  // components from there.
  if (pgcDesigner->ActivePage() == tshPreview) {
    if (preview_) preview_->KeyDown(Key, Shift);
    return;
  }
  if (Key == VK_F1) {
    ShowHelp(HelpKeyphrase());
    return;
  }
  if (Key == VK_DELETE && Shift.Empty()) {
    if (!design_.Selection().empty()) edit_.DeleteSelection();
    // Cleared even with nothing selected, so a plain Delete stops at the form. Delete with a
    // modifier skips this branch.
    Key = 0;
    return;
  }
  // A host's own window would take Alt and a key: here it opens this window's menu.
  if (hosted_ && Shift.Contains(ssAlt) && Key != VK_MENU) {
    // A nonzero result means the key was taken; zero leaves it for normal handling. Either way the
    // return keeps Alt with an arrow from nudging the selection.
    if (Perform(WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(Key)) != 0) Key = 0;
    return;
  }
  if ((Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN) &&
      (Shift.Contains(ssShift) || Shift.Contains(ssCtrl)) && !design_.Selection().empty()) {
    design_.NudgeSelection(Key, Shift);
    Key = 0;
  }
}
