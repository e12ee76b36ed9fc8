/*
 * Brings the designer library up and down by handing gStarts one list of steps to start and
 * another to stop. Starting initializes the preview, data access and script libraries first and
 * then registers the designer's own classes, wizards and glyphs. Stopping undoes its steps in the
 * opposite order, so the three libraries go last. Each call of FinalizeDesignerLibrary must follow
 * a matching InitializeDesignerLibrary.
 */
#include "report/designer/window/DesignerStartup.h"

#include <cassert>

#include "platform/runtime/StartupCount.h"
#include "report/designer/window/Designer.h"
#include "report/designer/base/DesignerRegistrations.h"
#include "report/designer/wizards/LabelSets.h"
#include "report/designer/wizards/LabelTemplateWizard.h"
#include "report/designer/wizards/ReportWizard.h"
#include "report/dataaccess/DataAccessStartup.h"
#include "report/preview/PreviewStartup.h"
#include "report/script/ScriptStartup.h"

namespace {

// constinit makes the compiler set this up before any dynamic initializer runs, so a start called
// from another file's static initialization finds it ready.
constinit TStartupCount gStarts;

}  // namespace

void InitializeDesignerLibrary() {
  gStarts.Start([] {
    // These three come before every registration below, so the designer's classes can rely on them
    // from the first one on.
    InitializePreviewLibrary();
    InitializeDataAccessLibrary();
    InitializeScriptLibrary();
    RegisterAboutDialogClasses();
    RegisterBandPositionDialogClasses();
    RegisterBarCodeDialogClasses();
    RegisterClassPictures();
    RegisterCodeManager();
    RegisterCodeToolbox();
    RegisterDBCalcDialogClasses();
    RegisterDBTextDialogClasses();
    RegisterCalcDialogClasses();
    RegisterCalcTimingDialogClasses();
    RegisterDataDialogClasses();
    RegisterDesignerClipboardFormat();
    RegisterDesignerComponentClasses();
    RegisterDesignerWindow();
    RegisterDockClasses();
    RegisterDrillDownDialogClasses();
    RegisterPageSettingDialogClasses();
    RegisterOutlineSettingsDialogClasses();
    RegisterCalcOrderDialogClasses();
    RegisterDropDownPanelClasses();
    RegisterFormatDialogClasses();
    RegisterGridDialogClasses();
    RegisterGroupDialogClasses();
    RegisterLabelSets();
    RegisterLabelTemplateWizard();
    RegisterMailMergeDialogClasses();
    RegisterMemoDialogClass();
    RegisterNewDialogClasses();
    RegisterPageSetupDialogClasses();
    RegisterPaletteGlyphs();
    RegisterPositionDialogClasses();
    RegisterPrintToFileSetupDialogClasses();
    RegisterReportWizards();
    RegisterRTFEditorClasses();
    RegisterShiftDialogClasses();
    RegisterDesignerToolWindows();
    RegisterToolbarButtonClasses();
    RegisterToolbarClasses();
    RegisterToolbarDesignerClasses();
    RegisterToolbarGlyphs();
    RegisterWizardGlyphs();
  });
}

// A step added to the start list that needs undoing belongs here at the mirrored place: what is
// registered last is unregistered first.
void FinalizeDesignerLibrary() {
  // Stop is called outside the assert because a build with NDEBUG drops the assert's whole
  // expression, and the unregistering would vanish with it. The variable is then unused, hence
  // maybe_unused.
  [[maybe_unused]] const bool matched = gStarts.Stop([] {
    UnregisterToolbarDesignerClasses();
    UnregisterToolbarClasses();
    UnregisterToolbarButtonClasses();
    UnregisterDesignerToolWindows();
    UnregisterShiftDialogClasses();
    UnregisterRTFEditorClasses();
    UnregisterReportWizards();
    UnregisterPrintToFileSetupDialogClasses();
    UnregisterPositionDialogClasses();
    UnregisterPageSetupDialogClasses();
    UnregisterNewDialogClasses();
    UnregisterMemoDialogClass();
    UnregisterMailMergeDialogClasses();
    UnregisterLabelTemplateWizard();
    UnregisterLabelSets();
    UnregisterGroupDialogClasses();
    UnregisterGridDialogClasses();
    UnregisterFormatDialogClasses();
    UnregisterDropDownPanelClasses();
    UnregisterCalcOrderDialogClasses();
    UnregisterOutlineSettingsDialogClasses();
    UnregisterPageSettingDialogClasses();
    UnregisterDrillDownDialogClasses();
    UnregisterDockClasses();
    UnregisterDesignerWindow();
    UnregisterDesignerComponentClasses();
    UnregisterDataDialogClasses();
    UnregisterCalcTimingDialogClasses();
    UnregisterCalcDialogClasses();
    UnregisterDBTextDialogClasses();
    UnregisterDBCalcDialogClasses();
    UnregisterCodeToolbox();
    UnregisterCodeManager();
    UnregisterBarCodeDialogClasses();
    UnregisterBandPositionDialogClasses();
    UnregisterAboutDialogClasses();
    // Finalized after the designer's classes are unregistered, in the reverse of their start
    // order: script, data access, preview.
    FinalizeScriptLibrary();
    FinalizeDataAccessLibrary();
    FinalizePreviewLibrary();
  });
  // Fails in debug builds when Stop reports that no start matches this call.
  assert(matched && "FinalizeDesignerLibrary without its Initialize");
}
