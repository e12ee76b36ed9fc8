// Date arithmetic of the payroll on the class library's date values (days since
// 30 December 1899). Leap years come from IsLeapYear of the runtime's date utilities.
#pragma once

#include "platform/runtime/Types.h"

// Days of the month (February 29 in leap years); 0 for a month outside 1..12.
Integer GetMonthDays(Integer year, Integer month);
Word DayOfDate(TDateTime date);
Word YearOfDate(TDateTime date);
TDateTime AddDaysToDate(Integer days, TDateTime date);
// The last day of the date's month (no time of day).
TDateTime LastDayOfMonth(TDateTime date);
// The last day of the one-year period that starts on the date: the same month one year later
// on the previous day (15 March 2004 gives 14 March 2005; 29 February 2004 gives 28 February
// 2005); a period starting on the 1st ends on the last day of the previous month.
TDateTime OneYearPeriodEnd(TDateTime date);
// The posting date of a pay month: today's day of the month in the given month, the month's
// last day when today's day is beyond it (the 31st gives the 30th of a 30-day month).
TDateTime PostingDateInPayMonth(Integer year, Integer month);
