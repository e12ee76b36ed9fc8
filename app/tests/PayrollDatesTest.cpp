// Month lengths and the one-year period ends, worked out from the calendar.
#include "app/base/PayrollDates.h"

#include <gtest/gtest.h>

#include "platform/runtime/DateUtils.h"

// Checks the payroll date helpers against calendar values written out by hand. Month lengths come
// first, with months outside 1 to 12 expected to give 0. The later tests build both inputs and
// expected values with EncodeDate, so whole dates are compared.
TEST(PayrollDates, MonthDays) {
  struct {
    Integer year, month, days;
  } cases[] = {
      {1900, 2, 28}, {2000, 2, 29}, {2004, 2, 29}, {2006, 2, 28}, {2006, 1, 31}, {2006, 4, 30},
      {2006, 12, 31}, {2006, 0, 0},  {2006, 13, 0}, {2006, -1, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(GetMonthDays(c.year, c.month), c.days) << c.year << "-" << c.month;
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(2004));
  EXPECT_FALSE(IsLeapYear(2006));
}

TEST(PayrollDates, DayYearAndArithmetic) {
  // The 0.75 is a time of 18:00, as a TDateTime counts in days. LastDayOfMonth has to drop it,
  // since its result is compared with a bare date.
  TDateTime date = EncodeDate(2006, 8, 15) + 0.75;
  EXPECT_EQ(DayOfDate(date), 15);
  EXPECT_EQ(YearOfDate(date), 2006);
  EXPECT_EQ(AddDaysToDate(20, EncodeDate(2006, 8, 15)), EncodeDate(2006, 9, 4));
  EXPECT_EQ(AddDaysToDate(-15, EncodeDate(2006, 8, 15)), EncodeDate(2006, 7, 31));
  EXPECT_EQ(LastDayOfMonth(date), EncodeDate(2006, 8, 31));
  EXPECT_EQ(LastDayOfMonth(EncodeDate(2004, 2, 3)), EncodeDate(2004, 2, 29));
}

// The end is the day before the anniversary: 2004-03-15 gives 2005-03-14, and 2003-03-01 gives
// 2004-02-29. A start on 2004-02-29 has no anniversary in 2005 and ends on 2005-02-28.
TEST(PayrollDates, OneYearPeriodEnd) {
  struct {
    Word y, m, d;
    Word ey, em, ed;
  } cases[] = {
      {2004, 3, 15, 2005, 3, 14}, {2004, 2, 29, 2005, 2, 28}, {2006, 1, 1, 2006, 12, 31},
      {2006, 2, 1, 2007, 1, 31},  {2006, 3, 1, 2007, 2, 28},  {2003, 3, 1, 2004, 2, 29},
      {2006, 4, 1, 2007, 3, 31},  {2006, 5, 1, 2007, 4, 30},  {2006, 6, 1, 2007, 5, 31},
      {2006, 7, 1, 2007, 6, 30},  {2006, 8, 1, 2007, 7, 31},  {2006, 9, 1, 2007, 8, 31},
      {2006, 10, 1, 2007, 9, 30}, {2006, 11, 1, 2007, 10, 31}, {2006, 12, 1, 2007, 11, 30},
      {2006, 12, 31, 2007, 12, 30},
  };
  for (const auto& c : cases)
    EXPECT_EQ(OneYearPeriodEnd(EncodeDate(c.y, c.m, c.d)), EncodeDate(c.ey, c.em, c.ed))
        << c.y << "-" << c.m << "-" << c.d;
}
