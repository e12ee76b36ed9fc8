// The program's own start-up, as main runs it, in a program that starts nothing else: every
// registration a user meets from the program is there after it (the program's forms and data
// modules with their layouts, what the journal's reports print and preview through, the data
// workspace, its dialogs and sessions, the crosstab on the palette and in File > New, layouts
// holding a crosstab), and gone after the program's matching last stop.
#include "app/start/ProgramStartup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "app/journal/DataViewPreview.h"
#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/StringList.h"
#include "report/crosstab/CrossTab.h"
#include "report/crosstab/design/CrossTabWizard.h"
#include "report/crosstab/tests/StoredCrossTabLayout.h"
#include "report/dataaccess/ADSSession.h"
#include "report/dataaccess/DataViewDialogs.h"
#include "report/dataaccess/Session.h"
#include "report/dataaccess/design/DataManager.h"
#include "report/dataaccess/design/DataSettingsDialog.h"
#include "report/dataaccess/design/DataWizard.h"
#include "report/dataaccess/design/QueryDesigner.h"
#include "report/dataaccess/design/QueryWizard.h"
#include "report/designer/base/DesignerInterfaces.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/wizards/Wizard.h"
#include "report/engine/ComponentRegistry.h"
#include "report/engine/Report.h"
#include "report/engine/tests/SmallReportLayout.h"
#include "report/export/DeviceOptions.h"
#include "report/foundation/Forms.h"
#include "report/foundation/Producer.h"
#include "report/script/SystemFunction.h"
#include "tools/testmain/StartupCheck.h"
#include "tools/testmain/TestedLibraries.h"

// The test starts and stops the program itself.
void InitializeTestedLibraries() {}
void FinalizeTestedLibraries() {}

namespace {

// Compares classes by identity, so a descendant of the wanted wizard does not count. An entry that
// yields no wizard class is skipped.
bool ListHolds(TStrings& aList, TClass aClass) {
  for (int i = 0; i < aList.Count(); ++i)
    if (TppWizardClass entry = ppWizardClassOfEntry(&aList, i); entry && entry->Class == aClass) return true;
  return false;
}

// Asks for the modules registered for the designer window's class and looks for the data manager's
// own entry among them, so registration for some other designer would not satisfy it.
bool DataPageRegistered() {
  std::vector<TppDesignModuleClass> modules;
  GetDesignModules(TppDesignerWindow::StaticClass(), modules);
  return std::find(modules.begin(), modules.end(), ppDesignModuleClass<TdaDataManager>()) != modules.end();
}

// The wizards are asked for by session class, so this proves that the wizard is offered for an ADS
// session in particular. The list is filled afresh on each call and shows the state at that
// moment.
bool DataWizardRegistered(TClass aWizard) {
  TStringList wizards;
  GetDataWizards(TdaADSSession::StaticClass(), &wizards);
  return ListHolds(wizards, aWizard);
}

// Has to answer before the start and after the last stop as well, when the registry may not exist;
// a null list is treated like a missing name and gives false.
bool CrossTabOnItsPalettePage() {
  TppRegList* components = GetComponentRegList();
  const int index = components ? components->IndexOf("TppCrossTab") : -1;
  if (index < 0) return false;
  // The list hands out plain objects, so this cast relies on every entry of the component registry
  // being a TppRegComponent.
  auto* entry = static_cast<TppRegComponent*>(components->Objects(index));
  return entry->ComponentClass == TppCrossTab::StaticClass() && entry->ToolbarName == "Advanced Components";
}

bool CrossTabWizardInFileNew() {
  TStringList wizards;
  GetRegisteredReportWizards(&wizards);
  return ListHolds(wizards, TppCrossTabWizard::StaticClass());
}

// The strongest check of the crosstab: it reads a stored layout into a fresh form and looks for
// the component by name. A layout that cannot be read raises, and that counts as absent. The form
// is local, so repeated calls do not affect each other.
bool CrossTabLayoutLoads() {
  // Without the class no layout holding one loads; reading report layouts needs the engine up.
  if (!GetClass("TppCrossTab")) return false;
  PrepareStreaming();
  TSampleForm form(nullptr);
  form.SetName("Form1");
  try {
    ComponentFromText(kStoredCrossTabLayout, &form);
  } catch (const Exception&) {
    return false;
  }
  // The cast covers two failures at once: no component of that name gives null, and so does one of
  // another class.
  return dynamic_cast<TppCrossTab*>(form.FindComponent("ppCrossTab1")) != nullptr;
}

struct NamedCheck {
  // Serves both as the key that Present looks up and as the name given to the registration, so
  // each text must be unique; with duplicates the first entry would answer for both.
  const char* what;
  std::function<bool()> present;
};

// The test registers every row by itself, so a new check needs only a line here. Where a
// particular class must win, the row compares with that class; where any registration will do, it
// only asks for something other than null.
const NamedCheck kChecks[] = {
    {"the Data page of the designer window", DataPageRegistered},
    {"the query wizard", [] { return DataWizardRegistered(TdaQueryWizard::StaticClass()); }},
    {"the query designer", [] { return DataWizardRegistered(TdaQueryDesigner::StaticClass()); }},
    {"the Database Settings dialog",
     [] {
       // The lookup goes by the abstract dialog class and returns the class registered in its
       // place. Comparing with the concrete dialog proves that the right one was put there.
       return GetReplaceableFormClass(TppCustomDataSettingsDialog::StaticClass()) ==
              TdaDataSettingsDialog::StaticClass();
     }},
    {"the ADSSession", [] { return GetSessionClass("ADSSession") == TdaADSSession::StaticClass(); }},
    {"the BDESession", [] { return GetSessionClass("BDESession") != nullptr; }},
    {"the crosstab on the Advanced Components page", CrossTabOnItsPalettePage},
    {"the crosstab wizard in File > New", CrossTabWizardInFileNew},
    {"layouts holding a crosstab", CrossTabLayoutLoads},
    {"the data view's preview",
     [] {
       return GetReplaceableFormClass(TdaCustomPreviewDataDialog::StaticClass()) == TDataViewPreview::StaticClass();
     }},
    {"the journal's ExtractPeriod", [] { return TraFunctionRegistry::FindClass("ExtractPeriod") != nullptr; }},
    {"the print flow", [] { return ppGetProducerPrintFlow() != nullptr; }},
    {"the print dialog", [] { return GetReplaceableFormClass(TppCustomPrintDialog::StaticClass()) != nullptr; }},
    {"the export devices' options", [] { return ExtraDevicesOptions() != nullptr; }},
};

// Gives the table's checks the same form as IsClass and IsLayout, a plain function of a name, so
// that all of them fit in one list of registrations.
bool Present(const char* what) {
  for (const NamedCheck& check : kChecks)
    if (std::strcmp(check.what, what) == 0) return check.present();
  // A mistyped name must fail loudly: a bare false would look like a registration that is properly
  // gone after the last stop.
  ADD_FAILURE() << "no check for " << what;
  return false;
}

bool IsClass(const char* name) { return GetClass(name) != nullptr; }
bool IsLayout(const char* name) { return FindResourceText(name) != nullptr; }

// The program's forms and data modules, each a class with its layout.
const char* const kForms[] = {"TDataGL1", "TDataModule1", "TFormBatch",    "TFormGLexcel2", "TFormIMPORT",
                              "TFormInit", "TFormMsg",     "TFormReadFile", "TFormRef",      "TFormSH",
                              "TFormViewer", "TQRJNDia"};

}  // namespace

// Builds 38 registrations: a class and a layout for each of the 12 forms, and the 14 named checks.
TEST(PayrollProgramStartup, EveryRegistrationTheUserReachesIsThereOnceAndGoneAtTheLastStop) {
  std::vector<StartupRegistration> registrations;
  for (const char* form : kForms) {
    registrations.push_back({IsClass, form, true});
    registrations.push_back({IsLayout, form, true});
  }
  for (const NamedCheck& check : kChecks) registrations.push_back({Present, check.what, true});
  // Start and stop are passed as functions, not called here, because the helper decides when each
  // runs. This works only while nothing has started the program earlier, which is why the two
  // library hooks at the top are empty.
  ExpectStartupRegistersOnce(StartPayrollProgram, StopPayrollProgram, registrations);
}
