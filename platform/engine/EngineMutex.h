// The engine's one lock. Recursive, because some calls make others; taken and released five or
// more times for every row a walk reads, so the uncontended path is one compare-and-swap and one
// exchange, inline, and only a thread that finds it taken goes to sleep (on a futex, through
// the atomic's wait).
#pragma once

#include <atomic>

class EngineMutex {
 public:
  void lock() {
    const void* self = &threadTag_;
    // Only this thread ever stores its own tag, and it clears it before releasing the lock.
    if (owner_.load(std::memory_order_relaxed) == self) {
      ++depth_;
      return;
    }
    int expected = kFree;
    if (!state_.compare_exchange_strong(expected, kTaken, std::memory_order_acquire)) WaitForIt();
    owner_.store(self, std::memory_order_relaxed);
    depth_ = 1;
  }

  void unlock() {
    if (--depth_ > 0) return;
    owner_.store(nullptr, std::memory_order_relaxed);
    if (state_.exchange(kFree, std::memory_order_release) == kWaitedFor) state_.notify_one();
  }

 private:
  static constexpr int kFree = 0, kTaken = 1, kWaitedFor = 2;

  void WaitForIt() {
    // Marked as waited for, so that its holder wakes a sleeper when it lets go.
    int seen = state_.exchange(kWaitedFor, std::memory_order_acquire);
    while (seen != kFree) {
      state_.wait(kWaitedFor, std::memory_order_relaxed);
      seen = state_.exchange(kWaitedFor, std::memory_order_acquire);
    }
  }

  std::atomic<int> state_{kFree};
  std::atomic<const void*> owner_{nullptr};
  unsigned depth_ = 0;  // touched only by the owner
  static inline thread_local char threadTag_ = 0;
};
