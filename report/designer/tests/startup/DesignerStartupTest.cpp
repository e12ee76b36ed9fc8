// The library's start-up on its own: this program names none of the library's classes and is
// built file by file, so every registration below must come from InitializeDesignerLibrary, not
// from a file that something else happened to pull into the program.
#include <gtest/gtest.h>

#include "platform/components/ClassRegistry.h"
#include "platform/gui/Bitmap.h"
#include "report/designer/DesignerStartup.h"
#include "tools/testmain/StartupCheck.h"
#include "tools/testmain/TestedLibraries.h"

// The test starts and finishes the library itself.
void InitializeTestedLibraries() {}
void FinalizeTestedLibraries() {}

namespace {

bool IsClass(const char* name) { return GetClass(name) != nullptr; }

bool IsPicture(const char* name) {
  const Byte* data = nullptr;
  size_t size = 0;
  return FindGraphicResource(name, data, size);
}

TEST(DesignerStartup, RegistersEachNameOnceAndTakesItBackAtTheLastFinalize) {
  const StartupRegistration registrations[] = {
    {IsClass, "TppAboutDialog", true},
    {IsClass, "TppBandPositionDialog", true},
    {IsClass, "TppBarCodeDialog", true},
    {IsClass, "TppDBCalcDialog", true},
    {IsClass, "TppDBTextDialog", true},
    {IsClass, "TppDataDialog", true},
    {IsClass, "TppDock97", true},
    {IsClass, "TppDrillDownDialog", true},
    {IsClass, "TppFormatDialog", true},
    {IsClass, "TppGridDialog", true},
    {IsClass, "TppGroupDialog", true},
    {IsClass, "TppMailMergeDialog", true},
    {IsClass, "TppMemoDialog", true},
    {IsClass, "TppPositionDialog", true},
    {IsClass, "TppPrintToFileSetupDialog", true},
    {IsClass, "TppReportWizard", true},
    {IsClass, "TppBlankReportWizard", true},
    {IsClass, "TppCorporateStyle", true},
    {IsClass, "TppAlignLeft2Layout", true},
    {IsClass, "TppShiftDialog", true},
    {IsClass, "TppToolWindow97", true},
    {IsClass, "TppToolbar97", true},
    {IsClass, "TppToolbarSep97", true},
    {IsClass, "TppToolbarButton97", true},
    // The resource table has no removal: the class pictures stay.
    {IsPicture, "PPBAND", false},
    {IsPicture, "TPPLABEL", false},
    {IsPicture, "TPPLABELMASK", false},
    {IsPicture, "PPNOWIZARDBITMAP", false},
    {IsPicture, "PPREPORTWIZARD", false},
  };
  ExpectStartupRegistersOnce(InitializeDesignerLibrary, FinalizeDesignerLibrary, registrations);
}

}  // namespace
