// The designer window's share of the library's start-up: the designer's language module
// ("rwIDE") and the window's class, both taken back at the last finalization.
#include "platform/components/ClassRegistry.h"
#include "report/designer/base/DesignerRegistrations.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/foundation/ResourceManager.h"

void RegisterDesignerWindow() {
  ppGetResourceManager().AddModule("rwIDE");
  RegisterClass(TppDesignerWindow::StaticClass());
}

void UnregisterDesignerWindow() {
  UnRegisterClass(TppDesignerWindow::StaticClass());
  ppGetResourceManager().RemoveModule("rwIDE");
}
