// The libraries this benchmark program links that register something, started around its run.
#include "tools/testmain/TestedLibraries.h"

#include "controls/composite/CompositeStartup.h"

void InitializeTestedLibraries() {
  InitializeCompositeLibrary();
}

void FinalizeTestedLibraries() {
  FinalizeCompositeLibrary();
}
