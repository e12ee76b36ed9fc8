/*
 * Brings up the data-access and designer libraries and then registers the data module, dialogs,
 * wizards and pictures that build on them. Start and finish pass their work to one shared
 * TStartupCount, and the finish takes back the registrations that have a reverse.
 */
#include "report/dataaccess/design/DataDesignStartup.h"

#include "platform/runtime/StartupCount.h"
#include "report/dataaccess/DataAccessStartup.h"
#include "report/dataaccess/design/DataDesignRegistrations.h"
#include "report/dataaccess/design/DataManager.h"
#include "report/dataaccess/design/DataSettingsDialog.h"
#include "report/designer/window/DesignerStartup.h"
#include "report/foundation/ResourceManager.h"

namespace {

// Initialised at compile time, so it is ready even for a start made while other static objects are
// being constructed.
constinit TStartupCount gStarts;

}  // namespace

void InitializeDataDesignLibrary() {
  gStarts.Start([] {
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
    RegisterDataViewToolGlyphs();
  });
}

void FinalizeDataDesignLibrary() {
  gStarts.Stop([] {
    ppGetResourceManager().RemoveModule("rwDATA");
    UnregisterDesignModule(ppDesignModuleClass<TdaDataManager>(), "TppDesignerWindow");
    UnregisterDataSettingsDialog();
    UnregisterLinkDataViewDialog();
    UnregisterJoinTableDialog();
    UnregisterQueryWizard();
    UnregisterQueryDesigner();
    // The two base libraries are finalised last, in the reverse of their start order, after the
    // registrations made on top of them are gone.
    FinalizeDesignerLibrary();
    FinalizeDataAccessLibrary();
  });
}
