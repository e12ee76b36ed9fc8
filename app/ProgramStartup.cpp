#include "app/ProgramStartup.h"

#include "app/DataViewPreview.h"
#include "controls/composite/CompositeStartup.h"
#include "report/crosstab/CrossTabStartup.h"
#include "report/dataaccess/design/DataDesignStartup.h"
#include "report/designer/DesignerStartup.h"
#include "report/preview/PreviewStartup.h"
#include "report/script/ScriptStartup.h"

// The data workspace and the crosstab both add to the designer, so they follow it.
void StartPayrollProgram() {
  InitializeCompositeLibrary();
  InitializePreviewLibrary();
  InitializeScriptLibrary();
  InitializeDesignerLibrary();
  InitializeDataDesignLibrary();
  InitializeCrossTabLibrary();
  RegisterDataViewPreview();
}

void StopPayrollProgram() {
  UnregisterDataViewPreview();
  FinalizeCrossTabLibrary();
  FinalizeDataDesignLibrary();
  FinalizeDesignerLibrary();
  FinalizeScriptLibrary();
  FinalizePreviewLibrary();
  FinalizeCompositeLibrary();
}
