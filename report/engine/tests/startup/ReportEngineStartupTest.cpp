// The library's start-up on its own: this program names none of the library's classes and is
// built file by file, so every registration below must come from InitializeReportEngineLibrary, not
// from a file that something else happened to pull into the program.
#include <gtest/gtest.h>

#include "platform/components/ClassRegistry.h"
#include "report/engine/ReportEngineStartup.h"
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

TEST(ReportEngineStartup, RegistersEachNameOnceAndTakesItBackAtTheLastFinalize) {
  const Registration registrations[] = {
    {kClass, "TraTppBarCodeRTTI", true},
    {kClass, "TraTppCacheableRTTI", false},
    {kClass, "TraTppComponentRTTI", false},
    {kClass, "TraTppDBCalcRTTI", false},
    {kClass, "TraTppDBImageRTTI", false},
    {kClass, "TraTppDBTextRTTI", false},
    {kClass, "TraTppCustomGraphicRTTI", false},
    {kClass, "TraTppCustomImageRTTI", false},
    {kClass, "TraTppLineRTTI", false},
    {kClass, "TraTppPrintableRTTI", false},
    {kClass, "TraTppCustomRichTextRTTI", false},
    {kClass, "TraTppDBRichTextRTTI", false},
    {kClass, "TraTppShapeRTTI", false},
    {kClass, "TraTppStretchableRTTI", false},
    {kClass, "TraTppCustomMemoRTTI", false},
    {kClass, "TraTppDBMemoRTTI", false},
    {kClass, "TraTppCustomRegionRTTI", false},
    {kClass, "TraTppSubReportRTTI", false},
    {kClass, "TraTppSystemVariableRTTI", false},
    {kClass, "TraTppCustomTextRTTI", false},
    {kClass, "TraTppVariableRTTI", false},
    {kClass, "TppDBPipeline", false},
    {kClass, "TppField", false},
  };
  for (const Registration& r : registrations) EXPECT_FALSE(Found(r.kind, r.name)) << r.name << " before the start-up";
  InitializeReportEngineLibrary();
  InitializeReportEngineLibrary();
  for (const Registration& r : registrations) EXPECT_TRUE(Found(r.kind, r.name)) << r.name;
  FinalizeReportEngineLibrary();
  for (const Registration& r : registrations)
    EXPECT_TRUE(Found(r.kind, r.name)) << r.name << " after the first of two Finalize calls";
  FinalizeReportEngineLibrary();
  for (const Registration& r : registrations) {
    if (!r.undone) continue;
    EXPECT_FALSE(Found(r.kind, r.name)) << r.name << " after the last Finalize";
  }
}

}  // namespace
