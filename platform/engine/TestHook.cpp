// The injected-failure table behind AdsTestFailNextCall.
#include "platform/engine/TestHook.h"

#include <map>
#include <mutex>
#include <string>

namespace {

std::mutex hookMutex;
std::map<std::string, UNSIGNED32>& Failures() {
  static std::map<std::string, UNSIGNED32> failures;
  return failures;
}
bool anyFailure = false;  // keeps the common path free of the map lookup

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
  std::lock_guard lock(hookMutex);
  if (!anyFailure) return 0;
  auto it = Failures().find(functionName);
  if (it == Failures().end()) return 0;
  UNSIGNED32 code = it->second;
  Failures().erase(it);
  anyFailure = !Failures().empty();
  return code;
}
