// The engine lock's slow path: the futex lock, granting the bias, and withdrawing it.
#include "platform/engine/EngineMutex.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

long Membarrier(int command) { return syscall(__NR_membarrier, command, 0, 0); }

// Every running thread of the process has passed a full memory barrier when this returns true.
// A child after fork registers again.
bool BarrierInEveryThread() {
  if (Membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0) return true;
  return Membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0 && Membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0;
}

// Once per process: whether the kernel (and any sandbox) lets this process use the barrier.
bool BiasPossible() {
  static const bool possible = Membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0 && BarrierInEveryThread();
  return possible;
}

}  // namespace

void EngineMutex::UnlockFutex() {
  if (state_.exchange(kFree, std::memory_order_release) == kWaitedFor) state_.notify_one();
}

void EngineMutex::LockFutex(const void* self) {
  int expected = kFree;
  if (!state_.compare_exchange_strong(expected, kTaken, std::memory_order_acquire)) {
    // Marked as waited for, so that its holder wakes a sleeper when it lets go.
    int seen = state_.exchange(kWaitedFor, std::memory_order_acquire);
    while (seen != kFree) {
      state_.wait(kWaitedFor, std::memory_order_relaxed);
      seen = state_.exchange(kWaitedFor, std::memory_order_acquire);
    }
  }
  const void* biased = biased_.load(std::memory_order_relaxed);
  if (biased == nullptr) {
    if (!revoked_.load(std::memory_order_relaxed) && BiasPossible()) biased_.store(self, std::memory_order_relaxed);
    return;
  }
  if (biased == self) return;
  if (!revoked_.load(std::memory_order_relaxed)) {
    revoked_.store(true, std::memory_order_relaxed);
    // It worked when the bias was granted; without it the biased thread could be inside unseen.
    if (!BarrierInEveryThread()) {
      std::fputs("engine lock: the memory barrier of every thread failed\n", stderr);
      std::abort();
    }
  }
  // The biased thread finishes the call it is in; from now on it takes the futex lock too.
  for (int round = 0; inside_.load(std::memory_order_acquire) != 0; ++round) {
    if (round < 100) std::this_thread::yield();
    else std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
}
