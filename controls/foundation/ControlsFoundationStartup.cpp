#include "controls/foundation/ControlsFoundationStartup.h"

#include <cassert>

#include "controls/foundation/ControlsFoundationRegistrations.h"
#include "platform/runtime/RuntimeStartup.h"
#include "platform/runtime/StartupCount.h"

namespace {

constinit TStartupCount gStarts;

}  // namespace

void InitializeControlsFoundationLibrary() {
  gStarts.Start([] {
    InitializeRuntimeLibrary();
    RegisterDBEditClasses();
    RegisterDBGridClasses();
    RegisterFileNameEditClasses();
    RegisterFilterDataSetsClasses();
    RegisterIntlClasses();
    RegisterLibraryComponentsClasses();
    RegisterMemoDialog();
    RegisterQbeClasses();
    RegisterRxSpeedButtonClasses();
    RegisterTableClasses();
    RegisterWwSpeedButtonClasses();
  });
}

void FinalizeControlsFoundationLibrary() {
  [[maybe_unused]] const bool matched = gStarts.Stop([] {
    UnregisterWwSpeedButtonClasses();
    UnregisterTableClasses();
    UnregisterRxSpeedButtonClasses();
    UnregisterQbeClasses();
    UnregisterMemoDialog();
    UnregisterLibraryComponentsClasses();
    UnregisterIntlClasses();
    UnregisterFilterDataSetsClasses();
    UnregisterFileNameEditClasses();
    UnregisterDBGridClasses();
    UnregisterDBEditClasses();
    FinalizeRuntimeLibrary();
  });
  assert(matched && "FinalizeControlsFoundationLibrary without its Initialize");
}
