// The libraries this benchmark program links that register something, started around its run.
#include "tools/testmain/TestedLibraries.h"

#include "report/dataaccess/DataAccessStartup.h"

void InitializeTestedLibraries() { InitializeDataAccessLibrary(); }

void FinalizeTestedLibraries() { FinalizeDataAccessLibrary(); }
