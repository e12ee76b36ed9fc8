// The libraries this benchmark program links that register something, started around its run.
#include "tools/testmain/TestedLibraries.h"

#include "report/script/ScriptStartup.h"

void InitializeTestedLibraries() {
  InitializeScriptLibrary();
}

void FinalizeTestedLibraries() {
  FinalizeScriptLibrary();
}
