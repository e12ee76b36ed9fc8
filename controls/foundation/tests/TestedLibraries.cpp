// The libraries this folder's test programs (and benchmarks) link that register something,
// started around each run.
#include "tools/testmain/TestedLibraries.h"

#include "controls/foundation/ControlsFoundationStartup.h"

void InitializeTestedLibraries() {
  InitializeControlsFoundationLibrary();
}

void FinalizeTestedLibraries() {
  FinalizeControlsFoundationLibrary();
}
