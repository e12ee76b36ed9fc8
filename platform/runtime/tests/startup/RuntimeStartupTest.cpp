// The runtime's start-up on its own, in a program built file by file: until it runs a Variant
// holding a date shows the date's number; after it, the date as DateTimeToStr writes it.
#include <gtest/gtest.h>

#include "platform/runtime/RuntimeStartup.h"
#include "platform/runtime/Variant.h"
#include "tools/testmain/TestedLibraries.h"

// The test starts and finishes the library itself.
void InitializeTestedLibraries() {}
void FinalizeTestedLibraries() {}

namespace {

TEST(RuntimeStartup, InstallsTheVariantDateTexts) {
  // 31 August 2006 is day 38,960 counted from 30 December 1899.
  const Variant date = Variant::FromDate(38960.0);
  EXPECT_EQ(date.AsString(), "38960");
  InitializeRuntimeLibrary();
  EXPECT_EQ(date.AsString(), "8/31/2006");
  FinalizeRuntimeLibrary();
}

}  // namespace
