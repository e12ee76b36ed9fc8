// The libraries this test program links that register something, started around its run.
#include "tools/testmain/TestedLibraries.h"

#include "platform/components/ComponentsStartup.h"

void InitializeTestedLibraries() {
  InitializeComponentsLibrary();
}

void FinalizeTestedLibraries() {
  FinalizeComponentsLibrary();
}
