/*
 * Installs the variant date hooks whenever the start count leaves zero; stops must pair with
 * starts, but their last step is empty.
 */
#include "platform/runtime/RuntimeStartup.h"

#include <cassert>

#include "platform/runtime/DateFormat.h"
#include "platform/runtime/StartupCount.h"

namespace {

constinit TStartupCount gStarts;

}  // namespace

void InitializeRuntimeLibrary() {
  gStarts.Start([] {
    InstallVariantDateHooks();
  });
}

void FinalizeRuntimeLibrary() {
  [[maybe_unused]] const bool matched = gStarts.Stop([] {});
  assert(matched && "FinalizeRuntimeLibrary without its Initialize");
}
