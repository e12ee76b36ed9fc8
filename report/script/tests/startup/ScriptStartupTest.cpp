// The library's start-up on its own: this program names none of the library's classes and is
// built file by file, so every registration below must come from InitializeScriptLibrary, not
// from a file that something else happened to pull into the program.
#include <gtest/gtest.h>

#include "platform/components/ClassRegistry.h"
#include "report/script/ScriptStartup.h"
#include "tools/testmain/TestedLibraries.h"

// The test starts and finishes the library itself.
void InitializeTestedLibraries() {}
void FinalizeTestedLibraries() {}

namespace {

enum Kind {
  kClass
};

struct Registration {
  Kind kind;
  const char* name;
  bool undone;  // whether the last Finalize takes it back
};

bool Found(Kind kind, const String& name) {
  switch (kind) {
    case kClass: return GetClass(name) != nullptr;
  }
  return false;
}

TEST(ScriptStartup, RegistersEachNameOnceAndTakesItBackAtTheLastFinalize) {
  const Registration registrations[] = {
    {kClass, "TraCodeModule", true},
    {kClass, "TraCodeModuleTemplate", true},
    {kClass, "TraTListRTTI", true},
    {kClass, "TraTStringsRTTI", true},
  };
  for (const Registration& r : registrations) EXPECT_FALSE(Found(r.kind, r.name)) << r.name << " before the start-up";
  InitializeScriptLibrary();
  InitializeScriptLibrary();
  for (const Registration& r : registrations) EXPECT_TRUE(Found(r.kind, r.name)) << r.name;
  FinalizeScriptLibrary();
  for (const Registration& r : registrations)
    EXPECT_TRUE(Found(r.kind, r.name)) << r.name << " after the first of two Finalize calls";
  FinalizeScriptLibrary();
  for (const Registration& r : registrations) {
    if (!r.undone) continue;
    EXPECT_FALSE(Found(r.kind, r.name)) << r.name << " after the last Finalize";
  }
}

}  // namespace
