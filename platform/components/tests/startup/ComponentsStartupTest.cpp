// The component streams' start-up on its own, in a program built file by file: until it runs, a
// string list is written without its lines, whichever stream function writes it; after it, with
// them; after the last Finalize, without them again.
#include <gtest/gtest.h>

#include "platform/components/ComponentsStartup.h"
#include "platform/components/tests/Fixtures.h"
#include "tools/testmain/TestedLibraries.h"

// The test starts and finishes the library itself.
void InitializeTestedLibraries() {}
void FinalizeTestedLibraries() {}

namespace {

bool WritesLines() {
  fixtures::TTestComponent component(nullptr);
  component.SetName("Lines");
  component.Lines()->Add("first line");
  return ComponentToText(&component).find("first line") != String::npos;
}

TEST(ComponentsStartup, GivesStringListsTheirStreamForm) {
  EXPECT_FALSE(WritesLines());
  InitializeComponentsLibrary();
  InitializeComponentsLibrary();
  EXPECT_TRUE(WritesLines());
  FinalizeComponentsLibrary();
  EXPECT_TRUE(WritesLines());
  FinalizeComponentsLibrary();
  EXPECT_FALSE(WritesLines());
}

}  // namespace
