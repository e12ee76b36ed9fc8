/*
 * Brings the report library up and down as one unit. Starting it first starts the components
 * library, then enters the enumerations, the classes and the shared printer hooks; stopping it
 * takes registrations out again and finalizes the components library last. Both functions hand
 * their steps to one count, so each finalize call must answer an earlier initialize call.
 */
#include "report/foundation/ReportFoundationStartup.h"

#include <cassert>

#include "platform/components/ComponentsStartup.h"
#include "platform/runtime/StartupCount.h"
#include "report/foundation/EnumRegistry.h"
#include "report/foundation/ReportFoundationRegistrations.h"

namespace {

// constinit has the count initialized at compile time, so a start requested from another file's
// static constructor finds it ready.
constinit TStartupCount gStarts;

}  // namespace

void InitializeReportFoundationLibrary() {
  gStarts.Start([] {
    // Comes before the registrations, just as its finalizer comes after their removal, so the
    // components library is up during both.
    InitializeComponentsLibrary();
    // The standard enumerations head the registry (Boolean first), whatever registers next.
    ppRegisterStandardEnumTypes();
    RegisterArchiveDeviceClasses();
    RegisterArchiveReaderClasses();
    RegisterBackgroundPrintSettingsClasses();
    RegisterBaseScriptRtti();
    RegisterCommunicatorRtti();
    RegisterDrawBarCodeClasses();
    RegisterDrawCommandClasses();
    RegisterDrawImageClasses();
    RegisterDrawRichTextClasses();
    RegisterFormClasses();
    RegisterOutlineClasses();
    RegisterOutlineSettingsClasses();
    RegisterTreeNodeRtti();
    RegisterPageClasses();
    RegisterPreviewFormSettingsClasses();
    RegisterPrinterDeviceClasses();
    RegisterPrinterSetupRtti();
    RegisterProducerClasses();
    RegisterProducerRtti();
    RegisterRelativeRtti();
    InstallSharedPrinterHooks();
    RegisterReportTextFileDeviceClasses();
    RegisterReportRichEditClasses();
    RegisterScreenDeviceClasses();
    RegisterTextFileDeviceClasses();
    RegisterTextSearchSettingsClasses();
  });
}

void FinalizeReportFoundationLibrary() {
  // Stop is called outside the assert because NDEBUG removes the assert's whole expression;
  // matched then goes unread, hence maybe_unused.
  [[maybe_unused]] const bool matched = gStarts.Stop([] {
    UnregisterTextSearchSettingsClasses();
    UnregisterTextFileDeviceClasses();
    UnregisterScreenDeviceClasses();
    UnregisterReportTextFileDeviceClasses();
    UnregisterProducerClasses();
    UnregisterPrinterDeviceClasses();
    UnregisterPreviewFormSettingsClasses();
    UnregisterPageClasses();
    UnregisterOutlineSettingsClasses();
    UnregisterOutlineClasses();
    UnregisterDrawRichTextClasses();
    UnregisterDrawImageClasses();
    UnregisterDrawCommandClasses();
    UnregisterDrawBarCodeClasses();
    UnregisterBackgroundPrintSettingsClasses();
    UnregisterArchiveReaderClasses();
    UnregisterArchiveDeviceClasses();
    UnregisterBaseScriptRtti();
    FinalizeComponentsLibrary();
  });
  assert(matched && "FinalizeReportFoundationLibrary without its Initialize");
}
