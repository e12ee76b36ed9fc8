// The libraries this folder's test programs link that register something, started around
// each run.
#include "tools/testmain/TestedLibraries.h"

#include "report/designer/window/DesignerStartup.h"

void InitializeTestedLibraries() {
  InitializeDesignerLibrary();
}

void FinalizeTestedLibraries() {
  FinalizeDesignerLibrary();
}
