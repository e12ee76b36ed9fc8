// The composite library's start-up on its own: this program names none of the library's
// classes and is built file by file, so every class below must be registered by
// InitializeCompositeLibrary, not by a file that something else happened to pull in.
#include <gtest/gtest.h>

#include <vector>

#include "controls/composite/CompositeStartup.h"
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

TEST(CompositeStartup, RegistersEachClassByNameOnceAndTakesItBackAtTheLastFinalize) {
  const char* const classes[] = {
      "TwwCalendarOptions", "TwwDBComboBox",       "TwwDBDateTimePicker", "TwwDBLookupCombo",
      "TwwDBLookupList",    "TwwDBNavigator",      "TwwDBRichEdit",       "TwwDateTimeColors",
      "TwwIncrementalSearch", "TwwKeyCombo",       "TwwLocateDialog",     "TwwMonthCalendar",
      "TwwPopupYearOptions", "TwwRecordViewDialog",
      // The dialogs' forms and the record view's controls.
      "TwwLocateDlg", "TwwLookupDlg", "TwwRecordViewForm", "TwwLabel", "TwwDBCheckBox", "TwwDBMemo", "TwwDBEditMemo",
      // Classes of the foundation below come with it.
      "TwwDBEdit", "TwwDBGrid", "TwwTable",
  };
  std::vector<StartupRegistration> registrations;
  for (const char* name : classes) registrations.push_back({IsClass, name, true});
  for (const char* name : {"TwwLocateDlg", "TwwLookupDlg"}) registrations.push_back({IsLayout, name, true});
  ExpectStartupRegistersOnce(InitializeCompositeLibrary, FinalizeCompositeLibrary, registrations);
}

}  // namespace
