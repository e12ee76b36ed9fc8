// The libraries this test program links that register something, started around its run.
#include "tools/testmain/TestedLibraries.h"

#include "report/foundation/ReportFoundationStartup.h"

void InitializeTestedLibraries() {
  InitializeReportFoundationLibrary();
}

void FinalizeTestedLibraries() {
  FinalizeReportFoundationLibrary();
}
