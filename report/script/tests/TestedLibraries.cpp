// The libraries this test program links that register something, started around its run.
#include "tools/testmain/TestedLibraries.h"

#include "report/preview/PreviewStartup.h"
#include "report/script/ScriptStartup.h"

void InitializeTestedLibraries() {
  InitializeScriptLibrary();
  InitializePreviewLibrary();
}

void FinalizeTestedLibraries() {
  FinalizePreviewLibrary();
  FinalizeScriptLibrary();
}
