// The library's start-up on its own: this program names none of the library's classes and is
// built file by file, so every registration below must come from InitializePreviewLibrary, not
// from a file that something else happened to pull into the program.
#include <gtest/gtest.h>

#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "report/preview/PreviewStartup.h"
#include "tools/testmain/StartupCheck.h"
#include "tools/testmain/TestedLibraries.h"

// The test starts and finishes the library itself.
void InitializeTestedLibraries() {}
void FinalizeTestedLibraries() {}

namespace {

bool IsClass(const char* name) { return GetClass(name) != nullptr; }
bool IsResource(const char* name) { return FindResourceText(name) != nullptr; }

TEST(PreviewStartup, RegistersEachNameOnceAndTakesItBackAtTheLastFinalize) {
  const StartupRegistration registrations[] = {
    {IsClass, "TppPrintPreview", true},
    {IsResource, "TppPrintPreview", false},
    {IsClass, "TppScrollBox", true},
    {IsClass, "TppAutoSearchDialog", true},
  };
  ExpectStartupRegistersOnce(InitializePreviewLibrary, FinalizePreviewLibrary, registrations);
}

}  // namespace
