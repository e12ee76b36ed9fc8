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

}  // namespace

std::atomic<bool> detail::injectedFailurePending = false;

void AdsTestFailNextCall(const char* functionName, UNSIGNED32 code) {
  std::lock_guard lock(hookMutex);
  Failures()[functionName] = code;
  detail::injectedFailurePending = true;
}

void AdsTestClearFailures() {
  std::lock_guard lock(hookMutex);
  Failures().clear();
  detail::injectedFailurePending = false;
}

UNSIGNED32 TakeInjectedFailure(const char* functionName) {
  if (!AnyInjectedFailure()) return 0;
  std::lock_guard lock(hookMutex);
  auto it = Failures().find(functionName);
  if (it == Failures().end()) return 0;
  UNSIGNED32 code = it->second;
  Failures().erase(it);
  detail::injectedFailurePending = !Failures().empty();
  return code;
}
