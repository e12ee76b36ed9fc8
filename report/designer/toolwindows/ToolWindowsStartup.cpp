// The tool windows' share of the library's start-up: the report outline and the data tree, in
// the order the toolbar manager makes them and lists them in its bar menus.
#include "report/designer/base/DesignerRegistrations.h"

#include "report/designer/docks/ToolWindowRegistry.h"
#include "report/designer/toolwindows/DataTreeWindow.h"
#include "report/designer/toolwindows/ReportTreeWindow.h"

namespace {

const char* const kReportOutline = "ReportOutline";
const char* const kDataTree = "DataTree";

}  // namespace

void RegisterDesignerToolWindows() {
  ppRegisterToolWindow({kReportOutline, [](TComponent* aOwner) -> TppToolWindow* { return new TppReportTreeWindow(aOwner); }});
  ppRegisterToolWindow({kDataTree, [](TComponent* aOwner) -> TppToolWindow* { return new TppDataTreeWindow(aOwner); }});
}

void UnregisterDesignerToolWindows() {
  ppUnregisterToolWindow(kDataTree);
  ppUnregisterToolWindow(kReportOutline);
}
