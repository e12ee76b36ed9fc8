#include "report/preview/PreviewStartup.h"

#include <cassert>

#include "report/engine/ReportEngineStartup.h"
#include "report/preview/AutoSearchForm.h"
#include "report/preview/PreviewRegistrations.h"

namespace {

int gStarts = 0;

}  // namespace

void InitializePreviewLibrary() {
  if (gStarts++ > 0) return;
  InitializeReportEngineLibrary();
  ppRegisterAutoSearchDialog();
  RegisterPreviewClasses();
  RegisterPrintPreviewClasses();
  RegisterScrollBoxClasses();
}

void FinalizePreviewLibrary() {
  assert(gStarts > 0 && "FinalizePreviewLibrary without its Initialize");
  if (gStarts == 0 || --gStarts > 0) return;
  UnregisterScrollBoxClasses();
  UnregisterPrintPreviewClasses();
  UnregisterPreviewClasses();
  ppUnregisterAutoSearchDialog();
  FinalizeReportEngineLibrary();
}
