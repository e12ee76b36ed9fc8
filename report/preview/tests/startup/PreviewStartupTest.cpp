// The library's start-up on its own: this program names none of the library's classes and is
// built file by file, so every registration below must come from InitializePreviewLibrary, not
// from a file that something else happened to pull into the program.
#include <gtest/gtest.h>

#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "report/preview/PreviewStartup.h"
#include "tools/testmain/TestedLibraries.h"

// The test starts and finishes the library itself.
void InitializeTestedLibraries() {}
void FinalizeTestedLibraries() {}

namespace {

enum Kind {
  kClass,
  kResource
};

struct Registration {
  Kind kind;
  const char* name;
  bool undone;  // whether the last Finalize takes it back
};

bool Found(Kind kind, const String& name) {
  switch (kind) {
    case kClass: return GetClass(name) != nullptr;
    case kResource: return FindResourceText(name) != nullptr;
  }
  return false;
}

TEST(PreviewStartup, RegistersEachNameOnceAndTakesItBackAtTheLastFinalize) {
  const Registration registrations[] = {
    {kClass, "TppPrintPreview", true},
    {kResource, "TppPrintPreview", false},
    {kClass, "TppScrollBox", true},
    {kClass, "TppAutoSearchDialog", true},
  };
  for (const Registration& r : registrations) EXPECT_FALSE(Found(r.kind, r.name)) << r.name << " before the start-up";
  InitializePreviewLibrary();
  InitializePreviewLibrary();
  for (const Registration& r : registrations) EXPECT_TRUE(Found(r.kind, r.name)) << r.name;
  FinalizePreviewLibrary();
  for (const Registration& r : registrations)
    EXPECT_TRUE(Found(r.kind, r.name)) << r.name << " after the first of two Finalize calls";
  FinalizePreviewLibrary();
  for (const Registration& r : registrations) {
    if (!r.undone) continue;
    EXPECT_FALSE(Found(r.kind, r.name)) << r.name << " after the last Finalize";
  }
}

}  // namespace
