// The libraries this folder's test programs (and benchmarks) link that register something,
// started around each run.
#include "tools/testmain/TestedLibraries.h"

#include "controls/composite/CompositeStartup.h"

void InitializeTestedLibraries() {
  InitializeCompositeLibrary();
}

void FinalizeTestedLibraries() {
  FinalizeCompositeLibrary();
}
