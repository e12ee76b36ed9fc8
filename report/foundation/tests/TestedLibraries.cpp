// The libraries this folder's test programs (and benchmarks) link that register something,
// started around each run.
#include "tools/testmain/TestedLibraries.h"

#include "report/foundation/ReportFoundationStartup.h"

void InitializeTestedLibraries() {
  InitializeReportFoundationLibrary();
}

void FinalizeTestedLibraries() {
  FinalizeReportFoundationLibrary();
}
