// The libraries this test program links that register something, started around its run. The
// tests start and finish the crosstab's design library themselves; the designer stays started
// between them, as a program keeps it.
#include "tools/testmain/TestedLibraries.h"

#include "report/designer/window/DesignerStartup.h"
#include "report/engine/ReportEngineStartup.h"

void InitializeTestedLibraries() {
  InitializeReportEngineLibrary();
  InitializeDesignerLibrary();
}

void FinalizeTestedLibraries() {
  FinalizeDesignerLibrary();
  FinalizeReportEngineLibrary();
}
