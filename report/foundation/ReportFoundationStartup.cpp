#include "report/foundation/ReportFoundationStartup.h"

#include <cassert>

#include "platform/runtime/RuntimeStartup.h"
#include "report/foundation/EnumRegistry.h"
#include "report/foundation/ReportFoundationRegistrations.h"

namespace {

int gStarts = 0;

}  // namespace

void InitializeReportFoundationLibrary() {
  if (gStarts++ > 0) return;
  InitializeRuntimeLibrary();
  // The standard enumerations head the registry (Boolean first), whatever registers next.
  ppRegisterStandardEnumTypes();
  RegisterArchiveDeviceClasses();
  RegisterArchiveReaderClasses();
  RegisterBackgroundPrintSettingsClasses();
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
}

void FinalizeReportFoundationLibrary() {
  assert(gStarts > 0 && "FinalizeReportFoundationLibrary without its Initialize");
  if (gStarts == 0 || --gStarts > 0) return;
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
  FinalizeRuntimeLibrary();
}
