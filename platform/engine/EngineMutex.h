// The engine's one lock. Recursive, because some calls make others; taken and released five or
// more times for every row a walk reads, where two atomic read-modify-writes per call cost more
// than the rest of a field read. So the lock is biased: the first thread to take it (in a program
// almost always the only one that calls the engine) later takes and releases it with plain
// stores. The first time another thread wants it, that thread withdraws the bias for good: it
// sets a flag, makes every thread of the process pass a full memory barrier (membarrier), and
// waits until the biased thread is outside; from then on every thread takes the futex lock.
// Without membarrier nobody is biased.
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
    if (biased_.load(std::memory_order_relaxed) == self && EnterBiased()) {
      heldByBias_ = true;
    } else {
      LockFutex(self);
    }
    owner_.store(self, std::memory_order_relaxed);
    depth_ = 1;
  }

  void unlock() {
    if (--depth_ > 0) return;
    owner_.store(nullptr, std::memory_order_relaxed);
    if (heldByBias_) {
      heldByBias_ = false;
      inside_.store(0, std::memory_order_release);
      return;
    }
    if (state_.exchange(kFree, std::memory_order_release) == kWaitedFor) state_.notify_one();
  }

 private:
  static constexpr int kFree = 0, kTaken = 1, kWaitedFor = 2;

  // The biased thread's side of the handshake: say it is inside, then look for a withdrawal. A
  // withdrawing thread's barrier either comes before this thread's check (which then sees the
  // flag) or after it (and then that thread sees inside_ set and waits).
  bool EnterBiased() {
    inside_.store(1, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (!revoked_.load(std::memory_order_relaxed)) return true;
    inside_.store(0, std::memory_order_release);
    return false;
  }

  void LockFutex(const void* self);

  std::atomic<int> state_{kFree};
  std::atomic<const void*> owner_{nullptr};
  unsigned depth_ = 0;       // touched only by the owner
  bool heldByBias_ = false;  // touched only by the owner
  std::atomic<const void*> biased_{nullptr};
  std::atomic<bool> revoked_{false};
  std::atomic<int> inside_{0};  // stored only by the biased thread
  static inline thread_local char threadTag_ = 0;
};
