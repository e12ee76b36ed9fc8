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
inline constexpr const char* kGLLibraryEntryName = "GLDLL8";
