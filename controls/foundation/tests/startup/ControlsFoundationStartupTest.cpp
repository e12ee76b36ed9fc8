// The library's start-up on its own: this program names none of the library's classes and is
// built file by file, so every registration below must come from InitializeControlsFoundationLibrary, not
// from a file that something else happened to pull into the program.
#include <gtest/gtest.h>

#include "controls/foundation/ControlsFoundationStartup.h"
#include "platform/components/ClassRegistry.h"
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

TEST(ControlsFoundationStartup, RegistersEachNameOnceAndTakesItBackAtTheLastFinalize) {
  const Registration registrations[] = {
    {kClass, "TwwDBEdit", true},
    {kClass, "TwwDBGrid", true},
    {kClass, "TwwIButton", true},
    {kClass, "TFilenameEdit", true},
    {kClass, "TwwQuery", true},
    {kClass, "TwwStoredProc", true},
    {kClass, "TwwIntl", true},
    {kClass, "TwwDataSource", true},
    {kClass, "TwwQBE", true},
    {kClass, "TRxSpeedButton", true},
    {kClass, "TwwTable", true},
    {kClass, "TwwSpeedButton", true},
  };
  for (const Registration& r : registrations) EXPECT_FALSE(Found(r.kind, r.name)) << r.name << " before the start-up";
  InitializeControlsFoundationLibrary();
  InitializeControlsFoundationLibrary();
  for (const Registration& r : registrations) EXPECT_TRUE(Found(r.kind, r.name)) << r.name;
  FinalizeControlsFoundationLibrary();
  for (const Registration& r : registrations)
    EXPECT_TRUE(Found(r.kind, r.name)) << r.name << " after the first of two Finalize calls";
  FinalizeControlsFoundationLibrary();
  for (const Registration& r : registrations) {
    if (!r.undone) continue;
    EXPECT_FALSE(Found(r.kind, r.name)) << r.name << " after the last Finalize";
  }
}

}  // namespace
