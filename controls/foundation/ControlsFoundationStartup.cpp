/*
 * Runs the registrations of the library's parts under one start count that both functions share.
 * The components library starts before the first registration and is finalized after the last one
 * is undone, with the undoing in exact reverse order.
 */
#include "controls/foundation/ControlsFoundationStartup.h"

#include <cassert>

#include "controls/foundation/ControlsFoundationRegistrations.h"
#include "platform/components/ComponentsStartup.h"
#include "platform/runtime/StartupCount.h"

namespace {

constinit TStartupCount gStarts;

}  // namespace

void InitializeControlsFoundationLibrary() {
  gStarts.Start([] {
    InitializeComponentsLibrary();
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
  // Without asserts nothing reads the result, hence the attribute. Stop stays outside the assert
  // so that it still runs in such a build.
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
    FinalizeComponentsLibrary();
  });
  assert(matched && "FinalizeControlsFoundationLibrary without its Initialize");
}
