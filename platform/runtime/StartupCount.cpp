// The count goes up before `first` runs and back to nothing if `first` raises.
#include "platform/runtime/StartupCount.h"

void TStartupCount::Start(const std::function<void()>& first) {
  std::lock_guard guard(lock_);
  if (starts_++ > 0) return;
  try {
    first();
  } catch (...) {
    starts_ = 0;
    throw;
  }
}

bool TStartupCount::Stop(const std::function<void()>& last) {
  std::lock_guard guard(lock_);
  if (starts_ == 0) return false;
  if (--starts_ == 0) last();
  return true;
}

void TStartupCount::Reset(const std::function<void()>& undo) {
  std::lock_guard guard(lock_);
  if (starts_ > 0) undo();
  starts_ = 0;
}

bool TStartupCount::Started() const {
  std::lock_guard guard(lock_);
  return starts_ > 0;
}
