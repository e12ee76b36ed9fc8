// The libraries this benchmark program links that register something, started around its run.
#include "tools/testmain/TestedLibraries.h"

#include "report/crosstab/CrossTabStartup.h"
#include "report/engine/ReportEngineStartup.h"

void InitializeTestedLibraries() {
  InitializeReportEngineLibrary();
  InitializeCrossTabLibrary();
}

void FinalizeTestedLibraries() {
  FinalizeCrossTabLibrary();
  FinalizeReportEngineLibrary();
}
