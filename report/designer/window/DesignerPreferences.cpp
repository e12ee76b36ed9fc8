// The designer window's grid options: the grid dialog and the workspace's grid drawing.
#include <memory>

#include "report/designer/window/DesignerWindow.h"
#include "report/designer/window/Workspace.h"
#include "report/engine/CustomReport.h"
#include "report/engine/Report.h"
#include "report/foundation/Forms.h"

void TppDesignerWindow::ApplyGridToWorkspace() {
  if (!workspace_) return;
  workspace_->SetDisplayGrid(DisplayGrid);
  workspace_->SetXGridSpace(XGridSpace);
  workspace_->SetYGridSpace(YGridSpace);
}

void TppDesignerWindow::mniViewGridOptionsClick(TObject*) {
  if (!report_) return;
  std::unique_ptr<TppForm> form(ppCreateReplaceableForm(TppCustomGridDialog::StaticClass(), this));
  auto* dialog = dynamic_cast<TppCustomGridDialog*>(form.get());
  if (!dialog) return;
  dialog->SetLanguageIndex(report_->LanguageIndex());
  dialog->SnapToGrid = SnapToGrid;
  dialog->DisplayGrid = DisplayGrid;
  dialog->GridSizeX = XGridSpace;
  dialog->GridSizeY = YGridSpace;
  if (dialog->ShowModal() != mrOk) return;
  SnapToGrid = dialog->SnapToGrid;
  // The display box is taken too: a grid the user switched off does not stay drawn.
  DisplayGrid = dialog->DisplayGrid;
  XGridSpace = dialog->GridSizeX;
  YGridSpace = dialog->GridSizeY;
  ApplyGridToWorkspace();
}
