// The composite library's start-up on its own: this program names none of the library's
// classes and is built file by file, so every class below must be registered by
// InitializeCompositeLibrary, not by a file that something else happened to pull in.
#include <gtest/gtest.h>

#include "controls/composite/CompositeStartup.h"
#include "platform/components/ClassRegistry.h"
#include "tools/testmain/TestedLibraries.h"

// The test starts and finishes the library itself.
void InitializeTestedLibraries() {}
void FinalizeTestedLibraries() {}

namespace {

TEST(CompositeStartup, RegistersEachClassByNameOnceAndTakesItBackAtTheLastFinalize) {
  const char* const classes[] = {
      "TwwCalendarOptions", "TwwDBComboBox",       "TwwDBDateTimePicker", "TwwDBLookupCombo",
      "TwwDBLookupList",    "TwwDBNavigator",      "TwwDBRichEdit",       "TwwDateTimeColors",
      "TwwIncrementalSearch", "TwwKeyCombo",       "TwwLocateDialog",     "TwwMonthCalendar",
      "TwwPopupYearOptions", "TwwRecordViewDialog",
  };
  // Classes of the foundation below come with it.
  const char* const foundation[] = {"TwwDBEdit", "TwwDBGrid", "TwwTable"};
  for (const char* name : classes) EXPECT_EQ(GetClass(name), nullptr) << name << " before the start-up";
  InitializeCompositeLibrary();
  InitializeCompositeLibrary();
  for (const char* name : classes) EXPECT_NE(GetClass(name), nullptr) << name;
  for (const char* name : foundation) EXPECT_NE(GetClass(name), nullptr) << name;
  FinalizeCompositeLibrary();
  for (const char* name : classes) EXPECT_NE(GetClass(name), nullptr) << name << " after the first Finalize";
  FinalizeCompositeLibrary();
  for (const char* name : classes) EXPECT_EQ(GetClass(name), nullptr) << name << " after the last Finalize";
  for (const char* name : foundation) EXPECT_EQ(GetClass(name), nullptr) << name << " after the last Finalize";
}

}  // namespace
