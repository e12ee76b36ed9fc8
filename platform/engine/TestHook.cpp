// The injected-failure tables behind AdsTestFailNextCall and AdsTestFailNextStatement.
#include "platform/engine/TestHook.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace {

// Keeps two maps of waiting failure codes, one keyed by function name and one by the start of an
// SQL text, both guarded by hookMutex. Arming or clearing changes the maps and then recomputes an
// atomic flag, which lets the Take functions return 0 without locking while nothing waits. A code
// is erased as it is taken, so it fires once.
std::mutex hookMutex;
std::map<std::string, UNSIGNED32>& Failures() {
  static std::map<std::string, UNSIGNED32> failures;
  return failures;
}
std::map<std::string, UNSIGNED32>& StatementFailures() {
  static std::map<std::string, UNSIGNED32> failures;
  return failures;
}

// Called with hookMutex held.
void NotePending() { detail::injectedFailurePending = !Failures().empty() || !StatementFailures().empty(); }

}  // namespace

std::atomic<bool> detail::injectedFailurePending = false;
std::atomic<unsigned long long> detail::rowsFetched = 0;

void AdsTestFailNextCall(const char* functionName, UNSIGNED32 code) {
  std::lock_guard lock(hookMutex);
  // Arming a name that already waits replaces its code; the two do not queue up.
  Failures()[functionName] = code;
  NotePending();
}

void AdsTestFailNextStatement(const char* sqlStart, UNSIGNED32 code) {
  std::lock_guard lock(hookMutex);
  StatementFailures()[sqlStart] = code;
  NotePending();
}

void AdsTestClearFailures() {
  std::lock_guard lock(hookMutex);
  Failures().clear();
  StatementFailures().clear();
  NotePending();
}

UNSIGNED32 TakeInjectedFailure(const char* functionName) {
  if (!AnyInjectedFailure()) return 0;
  std::lock_guard lock(hookMutex);
  auto it = Failures().find(functionName);
  if (it == Failures().end()) return 0;
  UNSIGNED32 code = it->second;
  Failures().erase(it);
  NotePending();
  return code;
}

UNSIGNED32 TakeInjectedStatementFailure(const char* sql) {
  if (!AnyInjectedFailure() || sql == nullptr) return 0;
  std::lock_guard lock(hookMutex);
  const std::string_view text = sql;
  // The map is sorted by key, so when two starts match, the shorter wins: with "INSERT" and
  // "INSERT INTO" waiting, "INSERT INTO t" takes the code of "INSERT".
  for (auto it = StatementFailures().begin(); it != StatementFailures().end(); ++it) {
    if (!text.starts_with(it->first)) continue;
    UNSIGNED32 code = it->second;
    StatementFailures().erase(it);
    NotePending();
    return code;
  }
  return 0;
}
