// The wall clock and the tick counter. Now, Date and Time read local time from the system
// unless a test has pinned the clock, so results that depend on "today" are repeatable.
#pragma once

#include "platform/runtime/Types.h"

// The current local date and time, its whole-day part and its time-of-day part.
TDateTime Now();
TDateTime Date();
TDateTime Time();

// Pins Now/Date/Time to a fixed moment for every thread until RestoreSystemClock.
void SetClockForTesting(TDateTime moment);
void RestoreSystemClock();

// Pins the clock for a scope and restores the system clock afterwards.
class ClockForTestingScope {
 public:
  explicit ClockForTestingScope(TDateTime moment) { SetClockForTesting(moment); }
  ~ClockForTestingScope() { RestoreSystemClock(); }
  ClockForTestingScope(const ClockForTestingScope&) = delete;
  ClockForTestingScope& operator=(const ClockForTestingScope&) = delete;
};

// The year of Now(); two-digit years are placed in a window around it.
Word CurrentYear();

// Suspends the calling thread; 0 only yields.
void Sleep(Cardinal milliseconds);

// Milliseconds from a monotonic clock; the 32-bit count wraps after about 49.7 days.
Cardinal GetTickCount();
UInt64 GetTickCount64();
