// The start-up of what a test or benchmark program exercises: each such program defines these
// two in its TestedLibraries.cpp, calling the Initialize and Finalize routines of the libraries
// it links, and its main calls them around the run.
#pragma once

void InitializeTestedLibraries();
void FinalizeTestedLibraries();
