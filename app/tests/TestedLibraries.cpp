// The libraries this folder's test programs (and benchmarks) link that register something,
// started around each run.
#include "tools/testmain/TestedLibraries.h"

#include "controls/composite/CompositeStartup.h"
#include "report/designer/window/DesignerStartup.h"
#include "report/preview/PreviewStartup.h"
#include "report/script/ScriptStartup.h"

void InitializeTestedLibraries() {
  InitializeCompositeLibrary();
  InitializePreviewLibrary();
  InitializeScriptLibrary();
  InitializeDesignerLibrary();
}

void FinalizeTestedLibraries() {
  FinalizeDesignerLibrary();
  FinalizeScriptLibrary();
  FinalizePreviewLibrary();
  FinalizeCompositeLibrary();
}
