// The program's test programs (and benchmarks) start what the program starts, around each run.
#include "tools/testmain/TestedLibraries.h"

#include "app/ProgramStartup.h"

void InitializeTestedLibraries() { StartPayrollProgram(); }

void FinalizeTestedLibraries() { StopPayrollProgram(); }
