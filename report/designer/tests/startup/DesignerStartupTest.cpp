// The library's start-up on its own: this program names none of the library's classes and is
// built file by file, so every registration below must come from InitializeDesignerLibrary, not
// from a file that something else happened to pull into the program.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "platform/components/ClassRegistry.h"
#include "platform/gui/Bitmap.h"
#include "report/designer/base/DesignerInterfaces.h"
#include "report/designer/docks/ToolWindowRegistry.h"
#include "report/designer/window/DesignerStartup.h"
#include "report/foundation/RegList.h"
#include "report/foundation/Forms.h"
#include "report/foundation/ResourceManager.h"
#include "tools/testmain/StartupCheck.h"
#include "tools/testmain/TestedLibraries.h"

// The test starts and finishes the library itself.
void InitializeTestedLibraries() {}
void FinalizeTestedLibraries() {}

namespace {

// Probes like this one take only a name and answer yes or no, so the tables below can pair any of
// them with a name and run them all alike.
bool IsClass(const char* name) { return GetClass(name) != nullptr; }

// Each dialog by the abstract class its callers ask the registry for.
const struct {
  // The key given to GetReplaceableFormClass; the class found for it must bear the name in
  // Concrete.
  TClass Abstract;
  const char* Concrete;
} kForms[] = {
    {TppCustomAboutDialog::StaticClass(), "TppAboutDialog"},
    {TppCustomBandPositionDialog::StaticClass(), "TppBandPositionDialog"},
    {TppCustomBarCodeDialog::StaticClass(), "TppBarCodeDialog"},
    {TppCustomCalcDialog::StaticClass(), "TraCalcDialog"},
    {TppCustomCalcTimingDialog::StaticClass(), "TppCalcTimingDialog"},
    {TppCustomDBCalcDialog::StaticClass(), "TppDBCalcDialog"},
    {TppCustomDBTextDialog::StaticClass(), "TppDBTextDialog"},
    {TppCustomDataDialog::StaticClass(), "TppDataDialog"},
    {TppCustomDrillDownDialog::StaticClass(), "TppDrillDownDialog"},
    {TppCustomFormatDialog::StaticClass(), "TppFormatDialog"},
    {TppCustomGridDialog::StaticClass(), "TppGridDialog"},
    {TppCustomGroupDialog::StaticClass(), "TppGroupDialog"},
    {TppCustomMailMergeDialog::StaticClass(), "TppMailMergeDialog"},
    {TppCustomPageSettingDialog::StaticClass(), "TppPageSettingDialog"},
    {TppCustomMemoDialog::StaticClass(), "TppMemoDialog"},
    {TppCustomNewDialog::StaticClass(), "TppNewDialog"},
    {TppCustomPageSetupDialog::StaticClass(), "TppPageSetupDialog"},
    {TppCustomPositionDialog::StaticClass(), "TppPositionDialog"},
    {TppCustomPrintToFileSetupDialog::StaticClass(), "TppPrintToFileSetupDialog"},
    {TppCustomRTFEditor::StaticClass(), "TppRTFEditor"},
    {TppCustomShiftDialog::StaticClass(), "TppShiftDialog"},
};

// Whether the abstract class listed for this dialog answers it.
bool AnswersForm(const char* concrete) {
  for (const auto& form : kForms) {
    // Compared as string_view, so the text counts and not the pointer. The name serves as the key
    // to the row because a probe receives nothing else.
    if (std::string_view(form.Concrete) != concrete) continue;
    const TClass found = GetReplaceableFormClass(form.Abstract);
    // A null class means that no form answers, which is the expected result once the library has
    // been finalized. A different class answering counts as a no as well.
    return found && std::string_view(found->Name) == concrete;
  }
  // A misspelt name would otherwise look just like a dialog that is not registered, and so could
  // pass where absence is expected.
  ADD_FAILURE() << concrete << " is not in the table";
  return false;
}

// A page the designer window makes, by its class name.
bool IsDesignerPage(const char* name) {
  // With no list there can be no page, so the answer is no without calling GetDesignModuleList.
  if (!DesignModuleListCreated()) return false;
  TppRegList* list = GetDesignModuleList();
  // Each entry's string names the window a module belongs to and its object is the module class.
  // The string is tested first, so the unchecked cast is applied only to the designer window's
  // entries.
  for (int i = 0; i < list->Count(); ++i)
    if (list->Strings(i) == "TppDesignerWindow" &&
        std::string_view(static_cast<TppDesignModuleClass>(list->Objects(i))->Class->Name) == name)
      return true;
  return false;
}

// A registered base name is not added again.
bool IsLanguageModule(const char* name) {
  // Finds out by trying to add the name. With 3 modules before, a count still at 3 means the name
  // was known; a count of 4 means this call added it, and it is removed again so that asking
  // leaves no registration behind. The count has to be read before AddModule.
  TppResourceManager& manager = ppGetResourceManager();
  const int before = manager.ModuleCount();
  manager.AddModule(name);
  const bool known = manager.ModuleCount() == before;
  if (!known) manager.RemoveModule(name);
  return known;
}

// A tool window every toolbar manager makes, by its bar name.
bool IsToolWindow(const char* name) {
  // Compares with the bar name of each kind and makes no window.
  for (const TppToolWindowKind& kind : ppToolWindowKinds())
    if (kind.Name == name) return true;
  return false;
}

// Only whether the resource is found matters; the data pointer and size are there because the
// lookup needs somewhere to put them.
bool IsPicture(const char* name) {
  const Byte* data = nullptr;
  size_t size = 0;
  return FindGraphicResource(name, data, size);
}

// Each row gives a probe, the name to ask it for, and whether finalizing takes that name back. A
// new registration in the library's start-up needs a row here, with false only where its table
// cannot remove entries.
TEST(DesignerStartup, RegistersEachNameOnceAndTakesItBackAtTheLastFinalize) {
  const StartupRegistration registrations[] = {
    {IsClass, "TppAboutDialog", true},
    {IsClass, "TppBandPositionDialog", true},
    {IsClass, "TppBarCodeDialog", true},
    {IsClass, "TraCalcDialog", true},
    {IsClass, "TppCalcTimingDialog", true},
    {IsClass, "TppDBCalcDialog", true},
    {IsClass, "TppDBTextDialog", true},
    {IsClass, "TppDataDialog", true},
    {IsClass, "TppDock97", true},
    {IsClass, "TppDrillDownDialog", true},
    {IsClass, "TppFormatDialog", true},
    {IsClass, "TppGridDialog", true},
    {IsClass, "TppGroupDialog", true},
    {IsClass, "TppPageSettingDialog", true},
    {IsClass, "TppMailMergeDialog", true},
    {IsClass, "TppMemoDialog", true},
    {IsClass, "TppNewDialog", true},
    {IsClass, "TppPageSetupDialog", true},
    {IsClass, "TppPositionDialog", true},
    {IsClass, "TppPrintToFileSetupDialog", true},
    {IsClass, "TppReportWizard", true},
    {IsClass, "TppBlankReportWizard", true},
    {IsClass, "TppCorporateStyle", true},
    {IsClass, "TppAlignLeft2Layout", true},
    {IsClass, "TppRTFEditor", true},
    {IsClass, "TppShiftDialog", true},
    {IsClass, "TppToolWindow97", true},
    {IsClass, "TppToolbar97", true},
    {IsClass, "TppToolbarSep97", true},
    {IsClass, "TppToolbarButton97", true},
    {IsClass, "TppToolbar", true},
    {IsClass, "TppToolbarButton", true},
    {IsClass, "TppDropDownPanel", true},
    {IsClass, "TraCodeManager", true},
    {IsClass, "TppDesignerWindow", true},
    {IsToolWindow, "ReportOutline", true},
    {IsToolWindow, "DataTree", true},
    {IsLanguageModule, "rwIDE", true},
    {IsDesignerPage, "TraCodeManager", true},
    // The resource table has no removal: the class pictures stay.
    {IsPicture, "PPBAND", false},
    {IsPicture, "TPPLABEL", false},
    {IsPicture, "TPPLABELMASK", false},
    {IsPicture, "PPNOWIZARDBITMAP", false},
    {IsPicture, "PPREPORTWIZARD", false},
    {IsPicture, "PPSTYLESOLID", false},
    {IsPicture, "PPFILLCOLORMASK", false},
    {IsPicture, "PPTRUETYPEFONT", false},
    {IsPicture, "PPALIGNLEFTEDGES", false},
    {IsPicture, "PPSELECTOBJECT", false},
    {IsPicture, "PPSELECTREPORT", false},
  };
  // Both functions are passed uncalled, because the check itself decides when and how often to
  // start and finish the library.
  ExpectStartupRegistersOnce(InitializeDesignerLibrary, FinalizeDesignerLibrary, registrations);
}

// Complements the IsClass rows above: a dialog class can be registered by name and still not
// answer for its abstract class, and callers ask by the abstract class.
TEST(DesignerStartup, EachAbstractDialogClassAnswersItsFormUntilTheLastFinalize) {
  std::vector<StartupRegistration> registrations;
  // Built from kForms, so a dialog added to that table is checked here without a second entry.
  // AnswersForm then looks the row up again by its concrete name, which must therefore be unique
  // in the table.
  for (const auto& form : kForms) registrations.push_back({AnswersForm, form.Concrete, true});
  ExpectStartupRegistersOnce(InitializeDesignerLibrary, FinalizeDesignerLibrary, registrations);
}

}  // namespace
