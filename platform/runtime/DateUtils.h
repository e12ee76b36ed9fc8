// Calendar arithmetic on TDateTime: days since 30 December 1899, the fraction being the
// time of day. Before that day the value is negative and the fraction still counts the
// time forward from midnight in absolute value (-1.25 is 29 December 1899, 06:00).
// Times are resolved to the millisecond, rounded as the stored values are read back.
#pragma once

#include "platform/runtime/Types.h"

inline constexpr Integer HoursPerDay = 24;
inline constexpr Integer MinsPerHour = 60;
inline constexpr Integer SecsPerMin = 60;
inline constexpr Integer MSecsPerSec = 1000;
inline constexpr Integer MinsPerDay = HoursPerDay * MinsPerHour;
inline constexpr Integer SecsPerDay = MinsPerDay * SecsPerMin;
inline constexpr Integer MSecsPerDay = SecsPerDay * MSecsPerSec;
// Days between 1 January of year 1 (day 1) and 30 December 1899.
inline constexpr Integer DateDelta = 693594;
// Days between 30 December 1899 and 1 January 1970.
inline constexpr Integer UnixDateDelta = 25569;

// Days of each month, indexed [IsLeapYear(year)][month 1..12]; index 0 is unused.
inline constexpr Word MonthDays[2][13] = {
    {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

// A moment as whole days from 1 January of year 1 (day 1) and milliseconds since midnight.
struct TTimeStamp {
  Integer Time = 0;
  Integer Date = 0;
};

bool IsLeapYear(Word year);
// 0 when the month is out of range.
Word DaysInAMonth(Word year, Word month);

// Years 1..9999; an invalid day, month or year raises EConvertError.
TDateTime EncodeDate(Word year, Word month, Word day);
bool TryEncodeDate(Word year, Word month, Word day, TDateTime& date);
// Hour < 24, Min < 60, Sec < 60, MSec < 1000; anything else raises EConvertError.
TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec);
bool TryEncodeTime(Word hour, Word min, Word sec, Word msec, TDateTime& time);
// Date and time together; before 30 December 1899 the time is subtracted, as the
// fraction of a negative date counts forward in absolute value.
TDateTime EncodeDateTime(Word year, Word month, Word day, Word hour, Word min, Word sec, Word msec);

void DecodeDate(TDateTime date, Word& year, Word& month, Word& day);
// Also gives the day of the week (1 = Sunday); returns whether the year is a leap year.
// Values before year 1 decode as all zeros and return false.
bool DecodeDateFully(TDateTime date, Word& year, Word& month, Word& day, Word& dow);
void DecodeTime(TDateTime time, Word& hour, Word& min, Word& sec, Word& msec);
void DecodeDateTime(TDateTime value, Word& year, Word& month, Word& day, Word& hour, Word& min, Word& sec,
                    Word& msec);

// 1 = Sunday ... 7 = Saturday.
Word DayOfWeek(TDateTime date);

// Adds months, keeping the time; a day past the end of the target month becomes its last day.
TDateTime IncMonth(TDateTime date, Integer numberOfMonths = 1);
void IncAMonth(Word& year, Word& month, Word& day, Integer numberOfMonths = 1);
TDateTime IncDay(TDateTime value, Integer numberOfDays = 1);

// The whole-day part and the time-of-day part of a moment.
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);
// Keeps the date of `value` and takes the time of day of `newTime` (and the converse).
void ReplaceTime(TDateTime& value, TDateTime newTime);
void ReplaceDate(TDateTime& value, TDateTime newDate);

// The moment is rounded to the millisecond first, so 23:59:59.9996 is the next midnight.
TTimeStamp DateTimeToTimeStamp(TDateTime value);
// A stamp with Date <= 0 or Time outside one day raises EConvertError.
TDateTime TimeStampToDateTime(const TTimeStamp& stamp);
TTimeStamp MSecsToTimeStamp(Int64 msecs);
Int64 TimeStampToMSecs(const TTimeStamp& stamp);
