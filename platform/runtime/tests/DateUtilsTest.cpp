// Date arithmetic: encoding and decoding, leap years, out-of-range fields, millisecond rounding and
// month steps.
#include "platform/runtime/DateUtils.h"

#include <array>

#include <gtest/gtest.h>

#include "platform/runtime/Exceptions.h"

namespace {

// Day numbers and weekdays worked out with an independent calendar (days since 1899-12-30).
struct KnownDay {
  Word year, month, day;
  // Whole days only; the test adds the time of day itself.
  double serial;
  Word dayOfWeek;  // 1 = Sunday
};

// The rows include both ends of the calendar (years 1 and 9999) and the days around zero. 1 March
// 1900 is 61: 1 January is 2, and 31 + 28 days follow, as 1900 has no 29 February.
const KnownDay kKnownDays[] = {
    {1, 1, 1, -693593, 2},      {1800, 1, 1, -36522, 4},   {1899, 12, 29, -1, 6}, {1899, 12, 30, 0, 7},
    {1900, 1, 1, 2, 2},         {1900, 3, 1, 61, 5},       {2000, 1, 1, 36526, 7}, {2003, 4, 5, 37716, 7},
    {2004, 2, 29, 38046, 1},    {2024, 1, 7, 45298, 1},    {9999, 12, 31, 2958465, 6},
};

}  // namespace

// Checks both directions, so an error made alike in encoding and decoding would still show against
// the fixed day numbers.
TEST(DateUtils, EncodeDecodeAndWeekdayOfKnownDays) {
  for (const KnownDay& k : kKnownDays) {
    SCOPED_TRACE(k.serial);
    EXPECT_EQ(EncodeDate(k.year, k.month, k.day), k.serial);
    Word y, m, d, dow;
    DecodeDateFully(k.serial, y, m, d, dow);
    EXPECT_EQ(y, k.year);
    EXPECT_EQ(m, k.month);
    EXPECT_EQ(d, k.day);
    EXPECT_EQ(dow, k.dayOfWeek);
    // 18:00 on that day: before day zero the time of day is subtracted.
    EXPECT_EQ(DayOfWeek(k.serial < 0 ? k.serial - 0.75 : k.serial + 0.75), k.dayOfWeek);
  }
}

// A century year is a leap year only when 400 divides it, hence 2000 but neither 1900 nor 2100.
TEST(DateUtils, LeapYearsAndMonthLengths) {
  struct Case {
    Word year;
    bool leap;
    Word february;
  };
  for (const Case& c : {Case{1900, false, 28}, Case{2000, true, 29}, Case{2004, true, 29}, Case{2100, false, 28},
                        Case{2023, false, 28}}) {
    EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
    EXPECT_EQ(DaysInAMonth(c.year, 2), c.february) << c.year;
    // The table is indexed first by the leap flag and then by the month counted from 1.
    EXPECT_EQ(MonthDays[IsLeapYear(c.year)][2], c.february) << c.year;
  }
  EXPECT_EQ(DaysInAMonth(2023, 4), 30);
  EXPECT_EQ(DaysInAMonth(2023, 12), 31);
  // A month that does not exist has length 0 here and raises nothing.
  EXPECT_EQ(DaysInAMonth(2023, 13), 0);
  EXPECT_NO_THROW(EncodeDate(2000, 2, 29));
  EXPECT_NO_THROW(EncodeDate(2004, 2, 29));
  EXPECT_THROW(EncodeDate(1900, 2, 29), EConvertError);
  EXPECT_THROW(EncodeDate(2100, 2, 29), EConvertError);
}

// Each row breaks a single field. Years run from 1 to 9999, and the day is checked against the
// length of its own month, so 29 February 2023 and 31 April fail.
TEST(DateUtils, OutOfRangeFieldsRaiseTheEncodeErrors) {
  struct DateCase {
    Word y, m, d;
  };
  for (const DateCase& c : {DateCase{2023, 2, 29}, DateCase{0, 1, 1}, DateCase{10000, 1, 1}, DateCase{2000, 13, 1},
                            DateCase{2000, 0, 1}, DateCase{2000, 1, 0}, DateCase{2000, 4, 31}}) {
    // A marker value: a failed TryEncodeDate must leave its output as it was.
    TDateTime out = 123;
    EXPECT_FALSE(TryEncodeDate(c.y, c.m, c.d, out));
    EXPECT_EQ(out, 123);
    try {
      EncodeDate(c.y, c.m, c.d);
      ADD_FAILURE() << c.y << "-" << c.m << "-" << c.d;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "Invalid argument to date encode");
    }
  }
  struct TimeCase {
    Word h, n, s, z;
  };
  // Each row is one past the largest value of its field, so 24:00 is no valid time.
  for (const TimeCase& c : {TimeCase{24, 0, 0, 0}, TimeCase{0, 60, 0, 0}, TimeCase{0, 0, 60, 0}, TimeCase{0, 0, 0, 1000}}) {
    try {
      EncodeTime(c.h, c.n, c.s, c.z);
      ADD_FAILURE() << c.h << ":" << c.n << ":" << c.s << "." << c.z;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "Invalid argument to time encode");
    }
  }
}

TEST(DateUtils, TimesRoundToTheMillisecond) {
  struct Case {
    TDateTime value;
    Word year, month, day, hour, min, sec, msec;
  };
  // Rounding may carry into the date: 36526.99999999999 is about 0.0009 ms short of midnight and
  // decodes as 2 January. An extra 0.4 ms at noon is rounded away.
  const Case cases[] = {
      {36526 + EncodeTime(23, 59, 59, 999), 2000, 1, 1, 23, 59, 59, 999},
      {36526 + EncodeTime(12, 0, 0, 1), 2000, 1, 1, 12, 0, 0, 1},
      {36526.99999999999, 2000, 1, 2, 0, 0, 0, 0},  // within half a millisecond of midnight
      {36526.5 + 0.4 / MSecsPerDay, 2000, 1, 1, 12, 0, 0, 0},
      {-1.25, 1899, 12, 29, 6, 0, 0, 0},  // the fraction of a negative date counts forward
      {-1.75, 1899, 12, 29, 18, 0, 0, 0},
      {-0.5, 1899, 12, 30, 12, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Word y, m, d, h, n, s, z;
    DecodeDateTime(c.value, y, m, d, h, n, s, z);
    EXPECT_EQ((std::array<Word, 7>{y, m, d, h, n, s, z}),
              (std::array<Word, 7>{c.year, c.month, c.day, c.hour, c.min, c.sec, c.msec}));
  }
  // Most milliseconds have no exact binary fraction of a day, so decoding has to round. Cutting
  // off instead could return a value one too low.
  for (Word ms = 0; ms < 1000; ++ms) {
    Word h, n, s, z;
    DecodeTime(EncodeTime(13, 45, 30, ms), h, n, s, z);
    ASSERT_EQ(z, ms);
  }
}

// Below zero the whole part is the day and the fraction still counts forward from midnight, so
// plain addition fails across zero. IncDay(-1.25, 2) moves 6:00 on day -1 to 6:00 on day 1, which
// is 1.25, where adding would give 0.75.
TEST(DateUtils, NegativeDatesComposeAndShift) {
  EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
  EXPECT_EQ(EncodeDateTime(1899, 12, 31, 6, 0, 0, 0), 1.25);
  EXPECT_EQ(IncDay(-1.25, 2), 1.25);
  EXPECT_EQ(IncDay(1.25, -2), -1.25);
  EXPECT_EQ(DateOf(-1.25), -1);
  EXPECT_EQ(TimeOf(-1.25), 0.25);

  TDateTime value = -3.5;
  // -3.5 is noon on day -3, and 18:00 on the same day is -3.75.
  ReplaceTime(value, 0.75);
  EXPECT_EQ(value, -3.75);
  // Only the day is taken from 10.25; the 18:00 already in the value stays, giving 10.75.
  ReplaceDate(value, 10.25);
  EXPECT_EQ(value, 10.75);
}

// A day past the end of the target month becomes its last day: 31 January 2004 plus 13 months is
// 28 February 2005.
TEST(DateUtils, IncMonthClampsToTheMonthEnd) {
  struct Case {
    Word y, m, d;
    Integer months;
    Word ey, em, ed;
  };
  const Case cases[] = {
      {2004, 1, 31, 1, 2004, 2, 29},   {2003, 1, 31, 1, 2003, 2, 28},   {2004, 3, 31, -1, 2004, 2, 29},
      {2004, 1, 31, 13, 2005, 2, 28},  {2004, 1, 15, -13, 2002, 12, 15}, {2004, 12, 31, 1, 2005, 1, 31},
      {2004, 1, 31, -12, 2003, 1, 31}, {2004, 5, 31, 0, 2004, 5, 31},   {2000, 2, 29, 12, 2001, 2, 28},
  };
  for (const Case& c : cases) {
    // The added 0.75 shows that the time of day survives the month step.
    const TDateTime result = IncMonth(EncodeDate(c.y, c.m, c.d) + 0.75, c.months);
    EXPECT_EQ(result, EncodeDate(c.ey, c.em, c.ed) + 0.75) << c.y << "-" << c.m << "-" << c.d << " + " << c.months;
  }
  // The step would lead into year 10000, which cannot be encoded.
  EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), EConvertError);
}

TEST(DateUtils, TimeStampsCountFromYearOne) {
  const TTimeStamp epoch = DateTimeToTimeStamp(0);
  EXPECT_EQ(epoch.Date, DateDelta);
  EXPECT_EQ(epoch.Time, 0);

  // The time in a stamp is never negative here: -1.25 is day -1 at 6:00, so the date goes down by
  // one and the time is 21600000 ms.
  const TTimeStamp before = DateTimeToTimeStamp(-1.25);
  EXPECT_EQ(before.Date, DateDelta - 1);
  EXPECT_EQ(before.Time, 6 * 3600 * 1000);
  EXPECT_EQ(TimeStampToDateTime(before), -1.25);

  // The first field is the time and the second the date, so this is midnight on day 1.
  EXPECT_EQ(TimeStampToDateTime(TTimeStamp{0, 1}), -693593);  // 1 January of year 1
  const TTimeStamp stamp = DateTimeToTimeStamp(EncodeDate(2003, 4, 5) + EncodeTime(14, 7, 9, 45));
  EXPECT_EQ(stamp.Date, 37716 + DateDelta);
  EXPECT_EQ(stamp.Time, ((14 * 60 + 7) * 60 + 9) * 1000 + 45);

  const Int64 msecs = TimeStampToMSecs(stamp);
  // Widened before multiplying, since the product, about 6.3e13, does not fit in 32 bits.
  EXPECT_EQ(msecs, static_cast<Int64>(37716 + DateDelta) * 86400000 + stamp.Time);
  const TTimeStamp back = MSecsToTimeStamp(msecs);
  EXPECT_EQ(back.Date, stamp.Date);
  EXPECT_EQ(back.Time, stamp.Time);

  // The time must be at least 0 and below MSecsPerDay, and the date at least 1.
  EXPECT_THROW(TimeStampToDateTime(TTimeStamp{-1, 5}), EConvertError);
  EXPECT_THROW(TimeStampToDateTime(TTimeStamp{0, 0}), EConvertError);
  EXPECT_THROW(TimeStampToDateTime(TTimeStamp{MSecsPerDay, 5}), EConvertError);
  EXPECT_THROW(DateTimeToTimeStamp(1e300), EConvertError);
}

TEST(DateUtils, ValuesBeforeYearOneDecodeAsZeros) {
  // Starting at 1 shows that the zeros are really written.
  Word y = 1, m = 1, d = 1, dow = 1;
  // One day before the first of year 1; the false result tells these zeros from a date.
  EXPECT_FALSE(DecodeDateFully(-693594, y, m, d, dow));
  EXPECT_EQ(y + m + d + dow, 0);
  DecodeDate(-800000.5, y, m, d);
  EXPECT_EQ(y + m + d, 0);
}
