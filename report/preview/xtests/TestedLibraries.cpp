// The libraries this test program links that register something, started around its run.
#include "tools/testmain/TestedLibraries.h"

#include "report/preview/PreviewStartup.h"

void InitializeTestedLibraries() {
  InitializePreviewLibrary();
}

void FinalizeTestedLibraries() {
  FinalizePreviewLibrary();
}
