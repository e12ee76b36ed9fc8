// The injected-failure table behind AdsTestFailNextCall.
#include "platform/engine/TestHook.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace {

std::mutex hookMutex;
std::map<std::string, UNSIGNED32>& Failures() {
  static std::map<std::string, UNSIGNED32> failures;
  return failures;
}
std::atomic<bool> anyFailure = false;  // keeps the common path free of the lock and the lookup

}  // namespace

void AdsTestFailNextCall(const char* functionName, UNSIGNED32 code) {
  std::lock_guard lock(hookMutex);
  Failures()[functionName] = code;
  anyFailure = true;
}

void AdsTestClearFailures() {
  std::lock_guard lock(hookMutex);
  Failures().clear();
  anyFailure = false;
}

UNSIGNED32 TakeInjectedFailure(const char* functionName) {
  if (!anyFailure.load(std::memory_order_acquire)) return 0;
  std::lock_guard lock(hookMutex);
  auto it = Failures().find(functionName);
  if (it == Failures().end()) return 0;
  UNSIGNED32 code = it->second;
  Failures().erase(it);
  anyFailure = !Failures().empty();
  return code;
}
