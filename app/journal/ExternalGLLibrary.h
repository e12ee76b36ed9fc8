// The external GL library that Export hands the run to for some layout codes (the C interface
// a library implements is app/journal/GLLibraryEntry.h).
//
// Two layouts write no file. Layout code TRADE writes one row per journal row into the outside
// table that GLPARA PATH names (app/journal/OutsideGLTable.cpp), emptied only when Export writes,
// so a Preview or a run that stops keeps the last export's rows; each row's side comes from the
// journal row. Layout codes LUN, QY and KUZ hand the run to the external GL library
// (app/journal/ExternalGLLibrary.cpp): GL8DLL.so from the program's folder, else from the system's
// library search, loaded with dlopen for each Export and freed after it (pending messages handled
// first), however the call ends. Its entry point's C interface is app/journal/GLLibraryEntry.h: the
// 20 session cells by value, the text cells resolved from the 80-byte image, then the
// connection's folder and the company code. A missing library raises EDLLLoadError, a missing entry
// point an exception that names it. The tests build two small libraries of their own
// (app/tests/library/) and put the one they need beside the test program.
#pragma once

#include "app/posting/JournalRun.h"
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

// Hands `run` (its session's cells and its company code) and the connection's folder to the
// library's entry point: raises EDLLLoadError when the library cannot be loaded, and an exception
// when it lacks its entry point.
void CallExternalGLLibrary(const TJournalRun& run);
