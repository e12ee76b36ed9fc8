/*
 * Finds a native library by name, looks up one exported function and calls it with the cells of a
 * payroll session and two extra strings. The folder setting decides where the search starts. A
 * guard object holds the library for exactly one call: it is built before everything the call
 * needs and so destroyed last, on a normal return as on an exception. Nothing stays loaded here
 * between calls.
 */
#include "app/journal/ExternalGLLibrary.h"

#include "adsdb/AdsConnection.h"
#include "app/base/DataModule1.h"
#include "app/base/PayrollSession.h"
#include "app/journal/GLLibraryEntry.h"
#include "platform/gui/Application.h"
#include "platform/runtime/DynLibs.h"
#include "platform/runtime/Paths.h"

namespace {

// A static inside the function is built at first use, so setting the folder does not depend on the
// initialization order of other source files.
String& LibraryFolderSetting() {
  static String folder;
  return folder;
}

}  // namespace

void SetGLLibraryFolder(const String& folder) { LibraryFolderSetting() = folder; }

// The trailing delimiter matters because the library name is appended directly to the result.
String GLLibraryFolder() {
  return IncludeTrailingPathDelimiter(LibraryFolderSetting().empty() ? ProgramFolder() : LibraryFolderSetting());
}

namespace {

// Frees the library and handles what waits, however the call ends.
class TLoadedGLLibrary {
 public:
  TLoadedGLLibrary() {
    // The program's own folder (or the one set) first, then wherever the system finds libraries.
    module_ = LoadLibrary(GLLibraryFolder() + kGLLibraryName);
    // A bare name without a folder leaves the search to the system's loader; if this fails too,
    // module_ stays null and the caller must test it.
    if (!module_) module_ = LoadLibrary(kGLLibraryName);
  }
  ~TLoadedGLLibrary() {
    Application->ProcessMessages();
    if (module_) FreeLibrary(module_);
  }
  // A copy would free the same handle a second time.
  TLoadedGLLibrary(const TLoadedGLLibrary&) = delete;
  TLoadedGLLibrary& operator=(const TLoadedGLLibrary&) = delete;
  HMODULE Module() const { return module_; }

 private:
  HMODULE module_ = nullptr;
};

}  // namespace

void CallExternalGLLibrary(const TJournalRun& run) {
  TLoadedGLLibrary library;
  if (!library.Module()) throw EDLLLoadError("Unable to load DLL");
  auto entry = reinterpret_cast<GLLibraryEntry>(GetProcAddress(library.Module(), kGLLibraryEntryName));
  // A library that cannot be called must not look like a finished export.
  if (!entry) throw Exception(String("Entry point ") + kGLLibraryEntryName + " not found in GL8DLL");

  // The image and the two strings below are named locals so that they outlive the call, which
  // receives raw pointers from c_str().
  const TPayrollSessionImage image(run.Session);
  auto number = [&](int cell) { return static_cast<int32_t>(image.Cell(cell)); };
  auto text = [&](int cell) { return image.Text(cell); };
  const String connectPath = DataModule1->AdsConnection1->GetConnectPath();
  const String companyCode = run.CompanyCode;
  // Cells 0 to 19 go in order, then the two strings, 22 arguments in all. The address was cast to
  // this signature, so the compiler cannot check it against the library: order and widths must
  // stay as GLLibraryEntry declares them. Cell 0 alone is widened to pointer size.
  entry(static_cast<intptr_t>(image.Cell(0)), number(1), text(2), number(3), text(4), text(5), text(6), text(7),
        text(8), text(9), text(10), number(11), number(12), number(13), number(14), text(15), text(16), number(17),
        number(18), text(19), connectPath.c_str(), companyCode.c_str());
}
