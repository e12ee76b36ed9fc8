// The program's test programs (and benchmarks) start what the program starts, around each run.
#include "tools/testmain/TestedLibraries.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/base/PayrollSettings.h"
#include "app/start/ProgramStartup.h"

namespace {

// Every payroll test program runs from the one build folder, side by side with the others: each
// keeps the program's settings file in a folder of its own, which the children it starts share
// and only it removes.
constexpr const char* kSettingsFolderVariable = "PAYROLL_TEST_SETTINGS_FOLDER";
std::string gMadeFolder;

}  // namespace

void InitializeTestedLibraries() {
  std::string folder;
  if (const char* inherited = getenv(kSettingsFolderVariable); inherited && *inherited) {
    folder = inherited;
  } else {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/payroll-settings-XXXXXX";
    if (mkdtemp(pattern.data())) {
      folder = gMadeFolder = pattern;
      setenv(kSettingsFolderVariable, folder.c_str(), 1);
    }
  }
  if (!folder.empty()) SetPayrollSettingsFolder(folder + "/");
  StartPayrollProgram();
}

void FinalizeTestedLibraries() {
  StopPayrollProgram();
  if (gMadeFolder.empty()) return;
  std::remove(PayrollSettingsFileName().c_str());
  rmdir(gMadeFolder.c_str());
  SetPayrollSettingsFolder("");
}
