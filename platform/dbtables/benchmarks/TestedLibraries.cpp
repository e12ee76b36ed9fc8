// The libraries this benchmark program links that register something, started around its run.
#include "tools/testmain/TestedLibraries.h"

#include "platform/runtime/RuntimeStartup.h"

void InitializeTestedLibraries() {
  InitializeRuntimeLibrary();
}

void FinalizeTestedLibraries() {
  FinalizeRuntimeLibrary();
}
