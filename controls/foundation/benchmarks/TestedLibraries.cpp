// The libraries this benchmark program links that register something, started around its run.
#include "tools/testmain/TestedLibraries.h"

#include "controls/foundation/ControlsFoundationStartup.h"

void InitializeTestedLibraries() {
  InitializeControlsFoundationLibrary();
}

void FinalizeTestedLibraries() {
  FinalizeControlsFoundationLibrary();
}
