// The designer window's grid options drawn on the workspace.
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
