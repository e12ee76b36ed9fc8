// The clock: tests can pin it, Now is the system's local time, tick counts only go forward.
#include "platform/runtime/Clock.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

#include "platform/runtime/DateUtils.h"

namespace {

// Sets TZ for a scope and puts the previous value back.
class TimeZoneScope {
 public:
  explicit TimeZoneScope(const char* zone) {
    const char* old = std::getenv("TZ");
    hadOld_ = old != nullptr;
    if (hadOld_) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZoneScope() {
    if (hadOld_)
      setenv("TZ", old_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  bool hadOld_ = false;
  String old_;
};

TDateTime UtcNowFromTheSystem() { return static_cast<double>(std::time(nullptr)) / SecsPerDay + UnixDateDelta; }

}  // namespace

TEST(Clock, TestsCanPinTheClock) {
  const TDateTime moment = EncodeDate(2003, 4, 5) + EncodeTime(18, 0, 0, 0);
  {
    ClockForTestingScope pinned(moment);
    EXPECT_EQ(Now(), moment);
    EXPECT_EQ(Date(), 37716);
    EXPECT_EQ(Time(), 0.75);
    EXPECT_EQ(CurrentYear(), 2003);
  }
  EXPECT_GT(Now(), EncodeDate(2020, 1, 1));
}

TEST(Clock, NowIsLocalTimeOfTheSystem) {
  const double oneSecond = 1.0 / SecsPerDay;
  {
    TimeZoneScope utc("UTC");
    EXPECT_NEAR(Now(), UtcNowFromTheSystem(), 2 * oneSecond);
  }
  {
    TimeZoneScope singapore("Asia/Singapore");  // eight hours ahead, no daylight saving
    EXPECT_NEAR(Now(), UtcNowFromTheSystem() + 8.0 / 24, 2 * oneSecond);
  }
  EXPECT_EQ(Date(), std::floor(Now()));
}

TEST(Clock, TickCountIsMonotonicMilliseconds) {
  const UInt64 start = GetTickCount64();
  const Cardinal start32 = GetTickCount();
  Sleep(30);
  const UInt64 elapsed = GetTickCount64() - start;
  EXPECT_GE(elapsed, 30u);
  EXPECT_LT(elapsed, 5000u);
  EXPECT_GE(static_cast<Cardinal>(GetTickCount() - start32), 30u);
  Sleep(0);
}
