// The wall clock (local time) with a test override, and the monotonic tick counter.
#include "platform/runtime/Clock.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

#include "platform/runtime/DateUtils.h"

namespace {

// The pinned moment; NaN means the system clock is in use.
std::atomic<TDateTime>& PinnedMoment() {
  static std::atomic<TDateTime> moment{std::nan("")};
  return moment;
}

TDateTime SystemNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  const TDateTime date = EncodeDate(static_cast<Word>(local.tm_year + 1900), static_cast<Word>(local.tm_mon + 1),
                                    static_cast<Word>(local.tm_mday));
  // A leap second reads as the last second of the minute.
  const Word sec = static_cast<Word>(local.tm_sec > 59 ? 59 : local.tm_sec);
  const TDateTime time = EncodeTime(static_cast<Word>(local.tm_hour), static_cast<Word>(local.tm_min), sec,
                                    static_cast<Word>(now.tv_nsec / 1000000));
  return date + time;
}

}  // namespace

TDateTime Now() {
  const TDateTime pinned = PinnedMoment().load();
  return std::isnan(pinned) ? SystemNow() : pinned;
}

TDateTime Date() { return DateOf(Now()); }

TDateTime Time() { return TimeOf(Now()); }

void SetClockForTesting(TDateTime moment) { PinnedMoment().store(moment); }

void RestoreSystemClock() { PinnedMoment().store(std::nan("")); }

Word CurrentYear() {
  Word year, month, day;
  DecodeDate(Now(), year, month, day);
  return year;
}

void Sleep(Cardinal milliseconds) {
  if (milliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

UInt64 GetTickCount64() {
  const auto elapsed = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<UInt64>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

Cardinal GetTickCount() { return static_cast<Cardinal>(GetTickCount64()); }
