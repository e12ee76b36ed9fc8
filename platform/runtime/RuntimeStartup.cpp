#include "platform/runtime/RuntimeStartup.h"

#include <cassert>

#include "platform/runtime/DateFormat.h"

namespace {

int gStarts = 0;

}  // namespace

void InitializeRuntimeLibrary() {
  if (gStarts++ > 0) return;
  InstallVariantDateHooks();
}

void FinalizeRuntimeLibrary() {
  assert(gStarts > 0 && "FinalizeRuntimeLibrary without its Initialize");
  if (gStarts == 0 || --gStarts > 0) return;
}
