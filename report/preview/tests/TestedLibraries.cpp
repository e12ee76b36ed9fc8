// The libraries this folder's test programs (and benchmarks) link that register something,
// started around each run.
#include "tools/testmain/TestedLibraries.h"

#include "report/preview/PreviewStartup.h"

void InitializeTestedLibraries() {
  InitializePreviewLibrary();
}

void FinalizeTestedLibraries() {
  FinalizePreviewLibrary();
}
