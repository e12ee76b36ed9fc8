// A process-wide list that threads share: the items and the lock that guards them, reached only
// through the lock. The registries of handlers, kinds and classes each keep one in a function-local
// static, so that it is made before its first use whatever the order of start-up.
#pragma once
#include <mutex>
#include <utility>
#include <vector>

template <class T, class Mutex = std::mutex>
class TLockedList {
 public:
  // Runs aWork on the items with the lock held and returns what it returns. aWork must not call
  // back into the same list unless Mutex is recursive.
  template <class Work>
  decltype(auto) With(Work&& aWork) {
    std::lock_guard lock(mutex_);
    return std::forward<Work>(aWork)(items_);
  }

  // A copy of the items, for a caller that walks them without the lock (and may call out).
  std::vector<T> Copy() const {
    std::lock_guard lock(mutex_);
    return items_;
  }

 private:
  mutable Mutex mutex_;
  std::vector<T> items_;
};
