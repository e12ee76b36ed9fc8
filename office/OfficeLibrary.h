// The library's start-up and shutdown: once per process before the first office component
// exists, it looks up the extended creation (remote servers), installs its late-bound call
// routine in the dispatch-call slot and initialises OLE for the thread; at the end of the
// process (or when asked) it undoes both. Each may run again after the other.
#pragma once

#include "platform/automation/Activation.h"

void OfficeLibraryStartup();
void OfficeLibraryShutdown();
bool OfficeLibraryStarted();
// The extended creation found at start-up; null when it was not available.
CoCreateInstanceExProc OfficeCoCreateInstanceEx();
