// The libraries this folder's test programs (and benchmarks) link that register something,
// started around each run.
#include "tools/testmain/TestedLibraries.h"

#include "platform/runtime/RuntimeStartup.h"

void InitializeTestedLibraries() {
  InitializeRuntimeLibrary();
}

void FinalizeTestedLibraries() {
  FinalizeRuntimeLibrary();
}
