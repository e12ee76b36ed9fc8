// The libraries this test program links that register something, started around its run.
#include "tools/testmain/TestedLibraries.h"

#include "report/engine/ReportEngineStartup.h"

void InitializeTestedLibraries() {
  InitializeReportEngineLibrary();
}

void FinalizeTestedLibraries() {
  FinalizeReportEngineLibrary();
}
