// The designer window's dialog commands: File > Page Setup, View > Grid Options, Report > Data,
// Outline Settings and Find Text Settings, Help > About.
#include <memory>
#include <utility>
#include <vector>

#include "platform/gui/Application.h"
#include "report/designer/dialogs/ReportDialogOpeners.h"
#include "report/designer/window/DesignerMenuCommands.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/engine/CustomReport.h"
#include "report/engine/Report.h"
#include "report/foundation/Forms.h"

// ---- dialogs ----

// The dialog edits the live layout and Cancel puts it back; the changes and their undoing reach
// this window as posted messages, which are taken here, so that a cancelled dialog leaves the
// layouts' modified marks as they were.
void TppDesignerMenuCommands::FilePageSetupClick(TObject*) {
  if (!window_.CurrentReport()) return;
  std::vector<std::pair<TppCustomReport*, bool>> marks;
  for (TppCustomReport* r = window_.CurrentReport(); r; r = r->ParentReport() == r ? nullptr : r->ParentReport())
    marks.emplace_back(r, r->Modified());
  if (ppShowPageSetupDialog(window_.CurrentReport())) return;
  Application->ProcessMessages();
  if (!window_.CurrentReport() || window_.CurrentReport() != marks.front().first) return;
  // Nearest first: a subreport passes its mark up to its parent.
  for (const auto& [report, modified] : marks) report->SetModified(modified);
}

void TppDesignerMenuCommands::mniReportDataClick(TObject*) {
  if (window_.CurrentReport() && ppShowDataDialog(window_.CurrentReport())) window_.CurrentReport()->SetModified(true);
}

void TppDesignerMenuCommands::mniReportOutlineSettingsClick(TObject*) {
  if (window_.Report()) ppShowOutlineSettingsDialog(window_.Report(), window_.CurrentReport());
}

void TppDesignerMenuCommands::mniReportTextSearchSettingsClick(TObject*) {
  if (window_.Report()) ppShowTextSearchSettingsDialog(window_.Report(), window_.CurrentReport());
}

void TppDesignerMenuCommands::mniHelpAboutClick(TObject*) { ppShowAboutDialog(); }


void TppDesignerMenuCommands::mniViewGridOptionsClick(TObject*) {
  if (!window_.Report()) return;
  std::unique_ptr<TppForm> form(ppCreateReplaceableForm(TppCustomGridDialog::StaticClass(), &window_));
  auto* dialog = dynamic_cast<TppCustomGridDialog*>(form.get());
  if (!dialog) return;
  dialog->SetLanguageIndex(window_.Report()->LanguageIndex());
  dialog->SnapToGrid = window_.SnapToGrid;
  dialog->DisplayGrid = window_.DisplayGrid;
  dialog->GridSizeX = window_.XGridSpace;
  dialog->GridSizeY = window_.YGridSpace;
  if (dialog->ShowModal() != mrOk) return;
  window_.SnapToGrid = dialog->SnapToGrid;
  // The display box is taken too: a grid the user switched off does not stay drawn.
  window_.DisplayGrid = dialog->DisplayGrid;
  window_.XGridSpace = dialog->GridSizeX;
  window_.YGridSpace = dialog->GridSizeY;
  window_.ApplyGridToWorkspace();
}
