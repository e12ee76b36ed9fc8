/*
 * Splits dates into year, month and day, and builds period ends and posting dates from the parts,
 * keeping the day within its month.
 */
#include "app/base/PayrollDates.h"

#include "platform/runtime/Clock.h"
#include "platform/runtime/DateUtils.h"

Integer GetMonthDays(Integer year, Integer month) {
  // Keeps the month within the table's columns before it is used as an index.
  if (month < 1 || month > 12) return 0;
  // Century years are leap years only when divisible by 400.
  bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return MonthDays[leap ? 1 : 0][month];
}

Word DayOfDate(TDateTime date) {
  Word year = 0, month = 0, day = 0;
  DecodeDate(date, year, month, day);
  return day;
}

Word YearOfDate(TDateTime date) {
  Word year = 0, month = 0, day = 0;
  DecodeDate(date, year, month, day);
  return year;
}

TDateTime AddDaysToDate(Integer days, TDateTime date) { return date + days; }

TDateTime LastDayOfMonth(TDateTime date) {
  Word year = 0, month = 0, day = 0;
  DecodeDate(date, year, month, day);
  return EncodeDate(year, month, DaysInAMonth(year, month));
}

TDateTime OneYearPeriodEnd(TDateTime date) {
  Word year = 0, month = 0, day = 0;
  DecodeDate(date, year, month, day);
  // The day before exists in the next year too: even from 29 February it is at most the 28th.
  if (day != 1) return EncodeDate(static_cast<Word>(year + 1), month, static_cast<Word>(day - 1));
  if (month == 1) return EncodeDate(year, 12, 31);
  auto nextYear = static_cast<Word>(year + 1);
  auto previousMonth = static_cast<Word>(month - 1);
  // The length is that of next year's month: 1 March 2003 gives 29 February 2004.
  return EncodeDate(nextYear, previousMonth, DaysInAMonth(nextYear, previousMonth));
}

TDateTime PostingDateInPayMonth(Integer year, Integer month) {
  const Word today = DayOfDate(Now());
  const Integer last = GetMonthDays(year, month);
  return EncodeDate(static_cast<Word>(year), static_cast<Word>(month), static_cast<Word>(today < last ? today : last));
}
