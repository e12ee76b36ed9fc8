/*
 * Hands the preview library's registrations and their undoing to one startup counter. Setup begins
 * with the report engine library, and teardown runs in exact reverse order, so the engine library
 * goes last.
 */
#include "report/preview/PreviewStartup.h"

#include <cassert>

#include "platform/runtime/StartupCount.h"
#include "report/engine/ReportEngineStartup.h"
#include "report/preview/AutoSearchForm.h"
#include "report/preview/PreviewRegistrations.h"

namespace {

constinit TStartupCount gStarts;

}  // namespace

void InitializePreviewLibrary() {
  gStarts.Start([] {
    InitializeReportEngineLibrary();
    ppRegisterAutoSearchDialog();
    RegisterPreviewClasses();
    RegisterPrintPreviewClasses();
    RegisterScrollBoxClasses();
  });
}

void FinalizePreviewLibrary() {
  // With NDEBUG the assert below compiles to nothing, and the attribute keeps matched from raising
  // an unused-variable warning.
  [[maybe_unused]] const bool matched = gStarts.Stop([] {
    UnregisterScrollBoxClasses();
    UnregisterPrintPreviewClasses();
    UnregisterPreviewClasses();
    ppUnregisterAutoSearchDialog();
    FinalizeReportEngineLibrary();
  });
  assert(matched && "FinalizePreviewLibrary without its Initialize");
}
