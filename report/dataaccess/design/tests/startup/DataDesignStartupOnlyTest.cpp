// The library's start-up on its own: this program names none of the library's classes and is
// built file by file, so the link dialog must be registered by InitializeDataDesignLibrary.
#include <gtest/gtest.h>

#include "report/dataaccess/design/DataDesignStartup.h"
#include "report/foundation/Forms.h"
#include "tools/testmain/StartupCheck.h"
#include "tools/testmain/TestedLibraries.h"

// The test starts and finishes the library itself.
void InitializeTestedLibraries() {}
void FinalizeTestedLibraries() {}

namespace {

bool IsLinkDialog(const char* name) {
  TClass registered = GetReplaceableFormClass(TdaCustomLinkDataViewDialog::StaticClass());
  return registered && registered->ClassName() == String(name);
}

TEST(DataDesignStartup, RegistersTheLinkDialogOnceAndTakesItBackAtTheLastFinalize) {
  const StartupRegistration registrations[] = {
      {IsLinkDialog, "TdaLinkDataViewDialog", true},
  };
  ExpectStartupRegistersOnce(InitializeDataDesignLibrary, FinalizeDataDesignLibrary, registrations);
}

}  // namespace
