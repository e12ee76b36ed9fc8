#include "app/ProgramStartup.h"

#include "app/DataViewPreview.h"
#include "controls/composite/CompositeStartup.h"
#include "report/crosstab/design/CrossTabDesignStartup.h"
#include "report/dataaccess/design/DataDesignStartup.h"
#include "report/designer/window/DesignerStartup.h"
#include "report/preview/PreviewStartup.h"
#include "report/script/ScriptStartup.h"

// The data workspace and the crosstab's design library both add to the designer, so they follow
// it; the crosstab's design start-up starts the crosstab itself.
void StartPayrollProgram() {
  InitializeCompositeLibrary();
  InitializePreviewLibrary();
  InitializeScriptLibrary();
  InitializeDesignerLibrary();
  InitializeDataDesignLibrary();
  InitializeCrossTabDesignLibrary();
  RegisterDataViewPreview();
}

void StopPayrollProgram() {
  UnregisterDataViewPreview();
  FinalizeCrossTabDesignLibrary();
  FinalizeDataDesignLibrary();
  FinalizeDesignerLibrary();
  FinalizeScriptLibrary();
  FinalizePreviewLibrary();
  FinalizeCompositeLibrary();
}
