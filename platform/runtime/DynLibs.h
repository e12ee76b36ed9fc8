// Loading shared libraries by name at run time, over dlopen.
#pragma once

#include "platform/runtime/Types.h"

// A loaded library; 0 means none.
using HMODULE = void*;

// Tries the name as given, then with ".so" added, then with "lib" in front as well, each
// first as the system finds it and then in the program's own folder. Returns 0 when none
// loads; GetLastLibraryError then says why.
HMODULE LoadLibrary(const String& name);
// The address of an exported symbol, or nullptr (GetLastLibraryError says why).
void* GetProcAddress(HMODULE module, const String& procName);
bool FreeLibrary(HMODULE module);
// The last failure of the calls above on this thread; empty after a success.
String GetLastLibraryError();
