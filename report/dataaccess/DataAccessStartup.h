// The data-access library's start-up: registers the query model's classes for the streams
// (layouts, forms and the model's own text form re-create them by class name) and the sessions
// this system supplies under their session type names. A program, or test program, that links
// the library calls InitializeDataAccessLibrary once before it loads a layout or asks for a
// session, and FinalizeDataAccessLibrary at its end. The calls are counted: only the first
// Initialize registers and only the matching last Finalize takes the registrations out again.
#pragma once

#include <vector>

#include "platform/runtime/ObjectBase.h"

void InitializeDataAccessLibrary();
void FinalizeDataAccessLibrary();

// The classes the start-up registers for the streams.
std::vector<TClass> DataAccessStreamedClasses();
