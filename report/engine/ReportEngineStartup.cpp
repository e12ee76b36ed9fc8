#include "report/engine/ReportEngineStartup.h"

#include <cassert>

#include "report/engine/ComponentRegistry.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/ReportEngineRegistrations.h"
#include "report/foundation/ReportFoundationStartup.h"

namespace {

int gStarts = 0;

}  // namespace

void InitializeReportEngineLibrary() {
  if (gStarts++ > 0) return;
  InitializeReportFoundationLibrary();
  RegisterBarCodeRtti();
  RegisterCacheableRtti();
  RegisterComponentRtti();
  StartComponentRegistration();
  RegisterDBCalcRtti();
  RegisterDBImageRtti();
  RegisterPipelineClasses();
  RegisterDBTextRtti();
  RegisterGraphicsClasses();
  RegisterImageRtti();
  RegisterLineRtti();
  RegisterPrintableRtti();
  RegisterRichTextRtti();
  RegisterShapeRtti();
  RegisterStretchableRtti();
  RegisterSubReportRtti();
  RegisterSystemVariableRtti();
  RegisterTextRtti();
  RegisterVariableRtti();
}

void FinalizeReportEngineLibrary() {
  assert(gStarts > 0 && "FinalizeReportEngineLibrary without its Initialize");
  if (gStarts == 0 || --gStarts > 0) return;
  ShutdownComponentRegistration();
  UnregisterBarCodeRtti();
  FinalizeReportFoundationLibrary();
}
