// The design library's start-up on its own: this program names none of the library's classes and
// is built file by file, so the language module, the settings dialog and the link dialog must be
// registered, the data page offered to the designer window (and the join dialog made the queries' join dialog) by InitializeDataDesignLibrary and taken back by the matching last Finalize.
#include <gtest/gtest.h>

#include "platform/components/ClassRegistry.h"
#include "report/dataaccess/SQL.h"
#include "report/dataaccess/design/DataDesignStartup.h"
#include "report/designer/base/DesignerInterfaces.h"
#include "report/designer/wizards/Wizard.h"
#include "report/foundation/Forms.h"
#include "report/foundation/RegList.h"
#include "report/foundation/ResourceManager.h"
#include "tools/testmain/StartupCheck.h"
#include "tools/testmain/TestedLibraries.h"

// The test starts and finishes the library itself.
void InitializeTestedLibraries() {}
void FinalizeTestedLibraries() {}

namespace {

// A registered base name is not added again.
bool IsLanguageModule(const char* name) {
  TppResourceManager& manager = ppGetResourceManager();
  const int before = manager.ModuleCount();
  manager.AddModule(name);
  const bool known = manager.ModuleCount() == before;
  if (!known) manager.RemoveModule(name);
  return known;
}

bool IsDataSettingsForm(const char* name) {
  TClass form = GetReplaceableFormClass(TppCustomDataSettingsDialog::StaticClass());
  return form && form->ClassName() == name;
}

bool IsLinkDialog(const char* name) {
  TClass registered = GetReplaceableFormClass(TdaCustomLinkDataViewDialog::StaticClass());
  return registered && registered->ClassName() == String(name);
}

bool HasJoinDialog(const char*) { return daGetJoinDialogFunction() != nullptr; }

bool IsRegisteredClass(const char* name) { return GetClass(name) != nullptr; }

bool IsDesignerPage(const char* name) {
  if (!DesignModuleListCreated()) return false;
  TppRegList* list = GetDesignModuleList();
  for (int i = 0; i < list->Count(); ++i) {
    const auto* module = static_cast<TppDesignModuleClass>(list->Objects(i));
    if (list->Strings(i) == "TppDesignerWindow" && module->Class->ClassName() == String(name)) return true;
  }
  return false;
}

bool IsDataWizard(const char* name) {
  TStringList names;
  GetRegisteredWizards(&names, TppWizard::StaticClass());
  return names.IndexOf(name) >= 0;
}

TEST(DataDesignStartupOnly, RegistersTheLanguageModuleAndTheDialogsOnce) {
  const StartupRegistration registrations[] = {
      {IsLanguageModule, "rwDATA", true},
      {IsDesignerPage, "TdaDataManager", true},
      {IsDataSettingsForm, "TdaDataSettingsDialog", true},
      {IsLinkDialog, "TdaLinkDataViewDialog", true},
      {HasJoinDialog, "join dialog", true},
      {IsRegisteredClass, "TdaQueryDesigner", true},
      {IsDataWizard, "Query Designer", true},
      {IsRegisteredClass, "TdaQueryWizard", true},
      {IsDataWizard, "Query Wizard", true},
  };
  ExpectStartupRegistersOnce(InitializeDataDesignLibrary, FinalizeDataDesignLibrary, registrations);
}

}  // namespace
