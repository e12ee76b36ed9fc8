// The libraries this folder's test programs (and benchmarks) link that register something,
// started around each run.
#include "tools/testmain/TestedLibraries.h"

#include "platform/components/ComponentsStartup.h"

void InitializeTestedLibraries() {
  InitializeComponentsLibrary();
}

void FinalizeTestedLibraries() {
  FinalizeComponentsLibrary();
}
