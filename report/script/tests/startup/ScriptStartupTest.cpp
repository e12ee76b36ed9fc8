// The library's start-up on its own: this program names none of the library's classes and is
// built file by file, so every registration below must come from InitializeScriptLibrary, not
// from a file that something else happened to pull into the program.
#include <gtest/gtest.h>

#include "platform/components/ClassRegistry.h"
#include "report/script/ScriptStartup.h"
#include "tools/testmain/StartupCheck.h"
#include "tools/testmain/TestedLibraries.h"

// The test starts and finishes the library itself.
void InitializeTestedLibraries() {}
void FinalizeTestedLibraries() {}

namespace {

bool IsClass(const char* name) { return GetClass(name) != nullptr; }

TEST(ScriptStartup, RegistersEachNameOnceAndTakesItBackAtTheLastFinalize) {
  const StartupRegistration registrations[] = {
    {IsClass, "TraCodeModule", true},
    {IsClass, "TraCodeModuleTemplate", true},
    {IsClass, "TraTListRTTI", true},
    {IsClass, "TraTStringsRTTI", true},
  };
  ExpectStartupRegistersOnce(InitializeScriptLibrary, FinalizeScriptLibrary, registrations);
}

}  // namespace
