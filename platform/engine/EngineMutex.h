// The engine's one lock. Recursive, because some calls make others; taken and released five or
// more times for every row a walk reads, where two atomic read-modify-writes per call cost more
// than the rest of a field read. So the lock is biased: the first thread to take it (in a program
// almost always the only one that calls the engine) later takes and releases it with plain
// stores. The first time another thread wants it, that thread withdraws the bias for good: it
// sets a flag, makes every thread of the process pass a full memory barrier (membarrier), and
// waits until the biased thread is outside; from then on every thread takes the futex lock.
// Without membarrier nobody is biased. The uncontended paths are forced inline: every engine call
// takes the lock, and a call out to it costs about as much as the lock's own work.
#pragma once

#include <atomic>

class EngineMutex {
 public:
  constexpr EngineMutex() = default;

  [[gnu::always_inline]] void lock() {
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

  // A short stay of the biased thread that makes no other engine call inside it: no owner and no
  // recursion count, only the handshake with a withdrawing thread. False when this thread is not
  // the biased one, already holds the lock (a call inside a call), or the bias was withdrawn.
  [[gnu::always_inline]] bool EnterQuick() {
    const void* self = &threadTag_;
    if (biased_.load(std::memory_order_relaxed) != self || owner_.load(std::memory_order_relaxed) == self) return false;
    return EnterBiased();
  }
  [[gnu::always_inline]] void LeaveQuick() { inside_.store(0, std::memory_order_release); }

  [[gnu::always_inline]] void unlock() {
    if (--depth_ > 0) return;
    owner_.store(nullptr, std::memory_order_relaxed);
    if (heldByBias_) {
      heldByBias_ = false;
      inside_.store(0, std::memory_order_release);
      return;
    }
    UnlockFutex();
  }

 private:
  static constexpr int kFree = 0, kTaken = 1, kWaitedFor = 2;

  // The biased thread's side of the handshake: say it is inside, then look for a withdrawal. A
  // withdrawing thread's barrier either comes before this thread's check (which then sees the
  // flag) or after it (and then that thread sees inside_ set and waits).
  [[gnu::always_inline]] bool EnterBiased() {
    inside_.store(1, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (!revoked_.load(std::memory_order_relaxed)) return true;
    inside_.store(0, std::memory_order_release);
    return false;
  }

  [[gnu::noinline]] void LockFutex(const void* self);
  [[gnu::noinline]] void UnlockFutex();

  std::atomic<int> state_{kFree};
  std::atomic<const void*> owner_{nullptr};
  unsigned depth_ = 0;       // touched only by the owner
  bool heldByBias_ = false;  // touched only by the owner
  std::atomic<const void*> biased_{nullptr};
  std::atomic<bool> revoked_{false};
  std::atomic<int> inside_{0};  // stored only by the biased thread
  static inline thread_local char threadTag_ = 0;
};
