// For tests only: makes the next call of a named engine function, or the next step of a one-shot
// statement, fail with a given code, so the callers' error paths can be driven without damaging a
// table.
#pragma once

#include "platform/engine/Ace.h"

#include <atomic>
#include <cstddef>

void AdsTestFailNextCall(const char* functionName, UNSIGNED32 code);
// The statement is the next one-shot statement (OneShotStatement) whose SQL begins with sqlStart.
void AdsTestFailNextStatement(const char* sqlStart, UNSIGNED32 code);
void AdsTestClearFailures();

// Answers the injected code for this function and forgets it, or 0.
UNSIGNED32 TakeInjectedFailure(const char* functionName);
// Answers the injected code for the first waiting statement start that sql begins with, or 0.
UNSIGNED32 TakeInjectedStatementFailure(const char* sql);
namespace detail {
extern std::atomic<bool> injectedFailurePending;
extern std::atomic<unsigned long long> rowsFetched;
}
// Whether any failure waits to be injected: every engine call asks, so it is one load.
inline bool AnyInjectedFailure() { return detail::injectedFailurePending.load(std::memory_order_acquire); }

// Rows read from table files or query results since the process started, so a test can see
// that describing a statement read none.
inline unsigned long long AdsTestRowsFetched() { return detail::rowsFetched.load(std::memory_order_relaxed); }
inline void NoteRowsFetched(std::size_t rows) { detail::rowsFetched.fetch_add(rows, std::memory_order_relaxed); }
