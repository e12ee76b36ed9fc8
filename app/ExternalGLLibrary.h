// The external GL library that Export hands the run to for some layout codes (the C interface
// a library implements is app/GLLibraryEntry.h).
#pragma once

#include "platform/runtime/Exceptions.h"

// The library could not be loaded.
class EDLLLoadError : public Exception {
 public:
  using Exception::Exception;
};

inline constexpr const char* kGLLibraryName = "GL8DLL.so";

// The folder looked in first for the library: the program's own (empty). Tests that install a
// library of their own set a folder of theirs, so that test programs running side by side from
// one folder never see each other's library.
void SetGLLibraryFolder(const String& folder);
String GLLibraryFolder();
inline constexpr const char* kGLLibraryEntryName = "GLDLL8";
