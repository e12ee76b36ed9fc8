// The program's own start-up, as main runs it: every registration a user meets from the
// journal's Designer is there after it (the data workspace, its dialogs and sessions, the
// crosstab on the palette and in File > New, layouts holding a crosstab), and gone after the
// program's stop.
#include "app/ProgramStartup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "app/DataViewPreview.h"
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
#include "report/foundation/Forms.h"
#include "report/engine/tests/SmallReportLayout.h"

namespace program_startup_test {

// Starts and stops the payroll program once and asks the registries after each step what they
// hold. A row of kRegistrations pairs a description with a probe; most probes look a class up, and
// one loads a stored layout. Every probe must succeed after the start, and after the stop must
// fail unless its row is marked as kept by the designer. The wizard probes share one list search,
// which compares class identity and passes over entries without a wizard class.
bool ListHolds(TStrings& aList, TClass aClass) {
  for (int i = 0; i < aList.Count(); ++i)
    if (TppWizardClass entry = ppWizardClassOfEntry(&aList, i); entry && entry->Class == aClass) return true;
  return false;
}

bool DataPageRegistered() {
  std::vector<TppDesignModuleClass> modules;
  GetDesignModules(TppDesignerWindow::StaticClass(), modules);
  return std::find(modules.begin(), modules.end(), ppDesignModuleClass<TdaDataManager>()) != modules.end();
}

bool DataWizardRegistered(TClass aWizard) {
  TStringList wizards;
  // The wizards are asked for by session class, so the answer holds for the ADS session.
  GetDataWizards(TdaADSSession::StaticClass(), &wizards);
  return ListHolds(wizards, aWizard);
}

bool CrossTabOnItsPalettePage() {
  TppRegList* components = GetComponentRegList();
  // A missing list and a missing entry both end as -1, so the cast below is reached only with an
  // entry at hand.
  const int index = components ? components->IndexOf("TppCrossTab") : -1;
  if (index < 0) return false;
  auto* entry = static_cast<TppRegComponent*>(components->Objects(index));
  // Being registered is not enough: the toolbar name decides the palette page, so it is checked
  // too.
  return entry->ComponentClass == TppCrossTab::StaticClass() && entry->ToolbarName == "Advanced Components";
}

bool CrossTabWizardInFileNew() {
  TStringList wizards;
  GetRegisteredReportWizards(&wizards);
  return ListHolds(wizards, TppCrossTabWizard::StaticClass());
}

bool CrossTabLayoutLoads() {
  PrepareStreaming();
  TSampleForm form(nullptr);
  form.SetName("Form1");
  try {
    ComponentFromText(kStoredCrossTabLayout, &form);
  } catch (const Exception&) {
    // A layout that cannot be read counts as "not present". After the stop that is the answer the
    // test wants, so the exception must not leave the probe.
    return false;
  }
  // Loading without an exception does not settle it; the named component must exist and really be
  // a crosstab.
  return dynamic_cast<TppCrossTab*>(form.FindComponent("ppCrossTab1")) != nullptr;
}

// One thing the start-up must bring, with the question that tells whether it is there.
struct Registration {
  const char* what;
  std::function<bool()> present;
  // The designer's own start-up keeps the data-access model, and its sessions, started.
  bool keptByTheDesigner = false;
};

// This table is built before the tests run, when nothing has been started. The lookups therefore
// sit inside functions and happen only when present() is called, so the same row can answer
// differently after the start and after the stop.
const Registration kRegistrations[] = {
    {"the Data page of the designer window", DataPageRegistered},
    {"the query wizard", [] { return DataWizardRegistered(TdaQueryWizard::StaticClass()); }},
    {"the query designer", [] { return DataWizardRegistered(TdaQueryDesigner::StaticClass()); }},
    {"the Database Settings dialog",
     [] {
       // The lookup takes the base dialog class and answers the class registered to stand in for
       // it, so only equality with the concrete dialog proves the registration.
       return GetReplaceableFormClass(TppCustomDataSettingsDialog::StaticClass()) ==
              TdaDataSettingsDialog::StaticClass();
     }},
    {"the ADSSession", [] { return GetSessionClass("ADSSession") == TdaADSSession::StaticClass(); }, true},
    {"the BDESession", [] { return GetSessionClass("BDESession") != nullptr; }, true},
    {"the crosstab on the Advanced Components page", CrossTabOnItsPalettePage},
    {"the crosstab wizard in File > New", CrossTabWizardInFileNew},
    {"layouts holding a crosstab", CrossTabLayoutLoads},
    {"the data view's preview",
     [] {
       // Found through its base class, like the settings dialog above.
       return GetReplaceableFormClass(TdaCustomPreviewDataDialog::StaticClass()) == TDataViewPreview::StaticClass();
     }},
};

}  // namespace program_startup_test

using program_startup_test::kRegistrations;
using program_startup_test::Registration;

TEST(PayrollProgramStartup, EveryLibraryTheUserReachesIsStartedAndStoppedAgain) {
  StartPayrollProgram();
  // EXPECT and not ASSERT: a missing registration is reported, but the loop goes on and
  // StopPayrollProgram is still reached.
  for (const Registration& r : kRegistrations) EXPECT_TRUE(r.present()) << r.what << " after the start";
  StopPayrollProgram();
  // This test program starts the designer itself, below the program; what the program added is gone.
  for (const Registration& r : kRegistrations) {
    // The two session rows would still be found here, so their absence cannot be asked for.
    if (r.keptByTheDesigner) continue;
    EXPECT_FALSE(r.present()) << r.what << " after the stop";
  }
}
