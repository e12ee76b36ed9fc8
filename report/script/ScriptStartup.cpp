#include "report/script/ScriptStartup.h"

#include <cassert>

#include "report/engine/ReportEngineStartup.h"
#include "report/script/ClassLibraryRtti.h"
#include "report/script/ScriptRegistrations.h"

namespace {

int gStarts = 0;

}  // namespace

void InitializeScriptLibrary() {
  if (gStarts++ > 0) return;
  InitializeReportEngineLibrary();
  raRegisterClassLibraryRTTI();
  RegisterCodeModuleClasses();
}

void FinalizeScriptLibrary() {
  assert(gStarts > 0 && "FinalizeScriptLibrary without its Initialize");
  if (gStarts == 0 || --gStarts > 0) return;
  UnregisterCodeModuleClasses();
  raUnregisterClassLibraryRTTI();
  FinalizeReportEngineLibrary();
}
