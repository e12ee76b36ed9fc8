/*
 * Starts and stops the component streams through one shared count, gStarts. The runtime library
 * starts before the string-list handler is registered and is finalised only after that handler is
 * removed.
 */
#include "platform/components/ComponentsStartup.h"

#include <cassert>

#include "platform/components/ComponentsRegistrations.h"
#include "platform/runtime/RuntimeStartup.h"
#include "platform/runtime/StartupCount.h"

namespace {

constinit TStartupCount gStarts;

}  // namespace

void InitializeComponentsLibrary() {
  gStarts.Start([] {
    InitializeRuntimeLibrary();
    RegisterStringsStreaming();
  });
}

void FinalizeComponentsLibrary() {
  [[maybe_unused]] const bool matched = gStarts.Stop([] {
    UnregisterStringsStreaming();
    FinalizeRuntimeLibrary();
  });
  assert(matched && "FinalizeComponentsLibrary without its Initialize");
}
