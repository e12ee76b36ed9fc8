// The libraries this test program links that register something, started around its run.
#include "tools/testmain/TestedLibraries.h"

#include "report/designer/DesignerStartup.h"
#include "report/engine/ReportEngineStartup.h"

void InitializeTestedLibraries() {
  InitializeReportEngineLibrary();
  // The configure dialog's format bar opens the format dialog the designer registers.
  InitializeDesignerLibrary();
}

void FinalizeTestedLibraries() {
  FinalizeDesignerLibrary();
  FinalizeReportEngineLibrary();
}
