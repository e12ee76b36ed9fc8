#include "controls/foundation/ControlsFoundationStartup.h"

#include <cassert>

#include "controls/foundation/ControlsFoundationRegistrations.h"
#include "platform/runtime/RuntimeStartup.h"

namespace {

int gStarts = 0;

}  // namespace

void InitializeControlsFoundationLibrary() {
  if (gStarts++ > 0) return;
  InitializeRuntimeLibrary();
  RegisterDBEditClasses();
  RegisterDBGridClasses();
  RegisterFileNameEditClasses();
  RegisterFilterDataSetsClasses();
  RegisterIntlClasses();
  RegisterLibraryComponentsClasses();
  RegisterQbeClasses();
  RegisterRxSpeedButtonClasses();
  RegisterTableClasses();
  RegisterWwSpeedButtonClasses();
}

void FinalizeControlsFoundationLibrary() {
  assert(gStarts > 0 && "FinalizeControlsFoundationLibrary without its Initialize");
  if (gStarts == 0 || --gStarts > 0) return;
  UnregisterWwSpeedButtonClasses();
  UnregisterTableClasses();
  UnregisterRxSpeedButtonClasses();
  UnregisterQbeClasses();
  UnregisterLibraryComponentsClasses();
  UnregisterIntlClasses();
  UnregisterFilterDataSetsClasses();
  UnregisterFileNameEditClasses();
  UnregisterDBGridClasses();
  UnregisterDBEditClasses();
  FinalizeRuntimeLibrary();
}
