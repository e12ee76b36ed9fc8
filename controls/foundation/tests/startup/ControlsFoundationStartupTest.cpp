// The library's start-up on its own: this program names none of the library's classes and is
// built file by file, so every registration below must come from InitializeControlsFoundationLibrary, not
// from a file that something else happened to pull into the program.
#include <gtest/gtest.h>

#include "controls/foundation/ControlsFoundationStartup.h"
#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "tools/testmain/StartupCheck.h"
#include "tools/testmain/TestedLibraries.h"

// The test starts and finishes the library itself.
void InitializeTestedLibraries() {}
void FinalizeTestedLibraries() {}

namespace {

bool IsClass(const char* name) { return GetClass(name) != nullptr; }
bool IsLayout(const char* name) { return FindResourceText(name) != nullptr; }

TEST(ControlsFoundationStartup, RegistersEachNameOnceAndTakesItBackAtTheLastFinalize) {
  const StartupRegistration registrations[] = {
    {IsClass, "TwwDBEdit", true},
    {IsClass, "TwwDBGrid", true},
    {IsClass, "TwwIButton", true},
    {IsClass, "TFilenameEdit", true},
    {IsClass, "TwwQuery", true},
    {IsClass, "TwwStoredProc", true},
    {IsClass, "TwwIntl", true},
    {IsClass, "TwwDataSource", true},
    {IsClass, "TwwQBE", true},
    {IsClass, "TRxSpeedButton", true},
    {IsClass, "TwwTable", true},
    {IsClass, "TwwSpeedButton", true},
    {IsClass, "TwwMemoDlg", true},
    {IsLayout, "TwwMemoDlg", true},
  };
  ExpectStartupRegistersOnce(InitializeControlsFoundationLibrary, FinalizeControlsFoundationLibrary, registrations);
}

}  // namespace
