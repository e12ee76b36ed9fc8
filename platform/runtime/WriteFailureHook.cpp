/*
 * Keeps one pending error number in a shared atomic: a later injection replaces it, clearing
 * stores 0, and the write that takes it leaves 0 behind.
 */
#include "platform/runtime/WriteFailureHook.h"

#include <atomic>

namespace {
std::atomic<int> injectedWriteFailure{0};
}

void FailNextFileWrite(int osError) { injectedWriteFailure.store(osError, std::memory_order_release); }

void ClearFileWriteFailure() { injectedWriteFailure.store(0, std::memory_order_release); }

int TakeInjectedWriteFailure() {
  // One load when nothing waits: every write asks.
  if (injectedWriteFailure.load(std::memory_order_acquire) == 0) return 0;
  // Exchanging, not storing, gives the error to just one of several racing writers.
  return injectedWriteFailure.exchange(0, std::memory_order_acq_rel);
}
