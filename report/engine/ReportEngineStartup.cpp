/*
 * Brings the report engine up and down as one unit, with both routines handing their work to one
 * shared start counter. Start-up initialises the foundation library before any registration runs;
 * shutdown takes down the component registration and the bar code registration first and finalises
 * the foundation last, since they were set up on top of it.
 */
#include "report/engine/ReportEngineStartup.h"

#include <cassert>

#include "platform/runtime/StartupCount.h"
#include "report/engine/ComponentRegistry.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/ReportEngineRegistrations.h"
#include "report/foundation/ReportFoundationStartup.h"

namespace {

constinit TStartupCount gStarts;

}  // namespace

void InitializeReportEngineLibrary() {
  gStarts.Start([] {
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
  });
}

void FinalizeReportEngineLibrary() {
  // The assert alone reads this result, so a build with NDEBUG would otherwise see an unused
  // variable.
  [[maybe_unused]] const bool matched = gStarts.Stop([] {
    ShutdownComponentRegistration();
    UnregisterBarCodeRtti();
    FinalizeReportFoundationLibrary();
  });
  assert(matched && "FinalizeReportEngineLibrary without its Initialize");
}
