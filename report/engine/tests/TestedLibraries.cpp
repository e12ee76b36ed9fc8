// The libraries this folder's test programs (and benchmarks) link that register something,
// started around each run.
#include "tools/testmain/TestedLibraries.h"

#include "report/engine/ReportEngineStartup.h"

void InitializeTestedLibraries() {
  InitializeReportEngineLibrary();
}

void FinalizeTestedLibraries() {
  FinalizeReportEngineLibrary();
}
