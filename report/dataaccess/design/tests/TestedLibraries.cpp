// The libraries this test program links that register something, started around its run.
#include "tools/testmain/TestedLibraries.h"

#include "report/dataaccess/design/DataDesignStartup.h"

void InitializeTestedLibraries() { InitializeDataDesignLibrary(); }

void FinalizeTestedLibraries() { FinalizeDataDesignLibrary(); }
