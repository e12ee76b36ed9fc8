// The libraries this test program links that register something, started around its run; the
// crosstab library is not among them: the test starts and finishes it itself.
#include "tools/testmain/TestedLibraries.h"

#include "report/engine/ReportEngineStartup.h"

void InitializeTestedLibraries() {
  InitializeReportEngineLibrary();
}

void FinalizeTestedLibraries() {
  FinalizeReportEngineLibrary();
}
