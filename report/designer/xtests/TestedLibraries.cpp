// The libraries this test program links that register something, started around its run.
#include "tools/testmain/TestedLibraries.h"

#include "report/designer/DesignerStartup.h"

void InitializeTestedLibraries() {
  InitializeDesignerLibrary();
}

void FinalizeTestedLibraries() {
  FinalizeDesignerLibrary();
}
