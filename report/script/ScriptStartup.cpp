/*
 * Starts the report engine first, then the class library RTTI and the code module classes, and
 * undoes them in reverse, with both routines going through one shared start count.
 */
#include "report/script/ScriptStartup.h"

#include <cassert>

#include "platform/runtime/StartupCount.h"
#include "report/engine/ReportEngineStartup.h"
#include "report/script/ClassLibraryRtti.h"
#include "report/script/ScriptRegistrations.h"

namespace {

constinit TStartupCount gStarts;

}  // namespace

void InitializeScriptLibrary() {
  gStarts.Start([] {
    InitializeReportEngineLibrary();
    raRegisterClassLibraryRTTI();
    RegisterCodeModuleClasses();
  });
}

void FinalizeScriptLibrary() {
  // Stop is called outside the assert, which vanishes under NDEBUG and would take the teardown
  // with it.
  [[maybe_unused]] const bool matched = gStarts.Stop([] {
    UnregisterCodeModuleClasses();
    raUnregisterClassLibraryRTTI();
    FinalizeReportEngineLibrary();
  });
  assert(matched && "FinalizeScriptLibrary without its Initialize");
}
