#include "report/dataaccess/design/DataDesignStartup.h"

#include <mutex>

#include "report/dataaccess/DataAccessStartup.h"
#include "report/dataaccess/design/DataDesignRegistrations.h"
#include "report/dataaccess/design/DataManager.h"
#include "report/dataaccess/design/DataSettingsDialog.h"
#include "report/designer/window/DesignerStartup.h"
#include "report/foundation/ResourceManager.h"

namespace {

std::mutex gLock;
int gStarts = 0;

}  // namespace

void InitializeDataDesignLibrary() {
  std::lock_guard guard(gLock);
  if (gStarts++ > 0) return;
  InitializeDataAccessLibrary();
  InitializeDesignerLibrary();
  ppGetResourceManager().AddModule("rwDATA");
  RegisterDesignModule(ppDesignModuleClass<TdaDataManager>(), "TppDesignerWindow");
  RegisterDataSettingsDialog();
  RegisterLinkDataViewDialog();
  RegisterJoinTableDialog();
  RegisterQueryWizard();
  RegisterQueryDesigner();
  RegisterQueryWizardGlyphs();
  RegisterDataViewGlyph();
}

void FinalizeDataDesignLibrary() {
  std::lock_guard guard(gLock);
  if (gStarts == 0 || --gStarts > 0) return;
  ppGetResourceManager().RemoveModule("rwDATA");
  UnregisterDesignModule(ppDesignModuleClass<TdaDataManager>(), "TppDesignerWindow");
  UnregisterDataSettingsDialog();
  UnregisterLinkDataViewDialog();
  UnregisterJoinTableDialog();
  UnregisterQueryWizard();
  UnregisterQueryDesigner();
  FinalizeDesignerLibrary();
  FinalizeDataAccessLibrary();
}
