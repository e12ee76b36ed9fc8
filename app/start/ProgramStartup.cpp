/*
 * Runs one list of library start-ups and registrations, and one list of their opposites, through a
 * shared counter that decides whether the list runs at all. The lists are mirror images, so a line
 * added to one needs its partner at the mirrored place in the other. Setting the signal's handling
 * is apart from this: it is not counted and the stop does not put it back.
 */
#include "app/start/ProgramStartup.h"

#include <cassert>
#include <csignal>

#include "app/base/ProgramRegistrations.h"
#include "controls/composite/CompositeStartup.h"
#include "platform/runtime/StartupCount.h"
#include "report/crosstab/design/CrossTabDesignStartup.h"
#include "report/dataaccess/design/DataDesignStartup.h"
#include "report/designer/window/DesignerStartup.h"
#include "report/preview/PreviewStartup.h"
#include "report/script/ScriptStartup.h"

namespace {

// Constant-initialized, so the counter is ready even if another file's static initializer calls
// the start before this file's own would have run.
constinit TStartupCount gStarts;

}  // namespace

// The data workspace and the crosstab's design library both add to the designer, so they follow
// it; the crosstab's design start-up starts the crosstab itself.
void StartPayrollProgram() {
  gStarts.Start([] {
    InitializeCompositeLibrary();
    InitializePreviewLibrary();
    InitializeScriptLibrary();
    InitializeDesignerLibrary();
    InitializeDataDesignLibrary();
    InitializeCrossTabDesignLibrary();
    RegisterDataGL1();
    RegisterDataModule1();
    RegisterDataViewPreview();
    RegisterFormBatch();
    RegisterFormGLexcel2();
    RegisterFormIMPORT();
    RegisterFormMsg();
    RegisterFormReadFile();
    RegisterFormRef();
    RegisterFormSH();
    RegisterFormViewer();
    RegisterJournalScripts();
    RegisterQRJNDia();
  });
}

void StopPayrollProgram() {
  // The stop runs outside the assert because a build with NDEBUG drops the assert's whole
  // expression; there the result goes unread, hence maybe_unused.
  [[maybe_unused]] const bool matched = gStarts.Stop([] {
    UnregisterQRJNDia();
    UnregisterJournalScripts();
    UnregisterFormViewer();
    UnregisterFormSH();
    UnregisterFormRef();
    UnregisterFormReadFile();
    UnregisterFormMsg();
    UnregisterFormIMPORT();
    UnregisterFormGLexcel2();
    UnregisterFormBatch();
    UnregisterDataViewPreview();
    UnregisterDataModule1();
    UnregisterDataGL1();
    FinalizeCrossTabDesignLibrary();
    FinalizeDataDesignLibrary();
    FinalizeDesignerLibrary();
    FinalizeScriptLibrary();
    FinalizePreviewLibrary();
    FinalizeCompositeLibrary();
  });
  assert(matched && "StopPayrollProgram without its StartPayrollProgram");
}

void IgnoreFileSizeSignal() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
}
