// Calendar arithmetic on TDateTime (proleptic Gregorian calendar, years 1..9999).
#include "platform/runtime/DateUtils.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/runtime/Exceptions.h"

namespace {

// Converts moments between TDateTime, calendar fields and stamps of whole days plus milliseconds.
// Decoding goes through DateTimeToTimeStamp, which rounds to the millisecond before it splits, so
// the date and the time read from one value agree. Encoding computes a day number from the
// calendar and joins the time to it in ComposeDateTime, which knows the sign rule for early dates.
// Month and day steps change the whole day first and then put the old time of day back with
// ReplaceTime.
constexpr Integer kLastDay = 3652059;  // 31 December 9999 counted from 1 January of year 1

constexpr Integer kDaysPer1Year = 365;
// Four years are 1461 days; a century drops one leap day (36524) and every fourth century gets it
// back (146097).
constexpr Integer kDaysPer4Years = kDaysPer1Year * 4 + 1;
constexpr Integer kDaysPer100Years = kDaysPer4Years * 25 - 1;
constexpr Integer kDaysPer400Years = kDaysPer100Years * 4 + 1;

[[noreturn]] void RaiseDateEncodeError() { throw EConvertError("Invalid argument to date encode"); }
[[noreturn]] void RaiseTimeEncodeError() { throw EConvertError("Invalid argument to time encode"); }

// Before day zero the time of day is subtracted, since the fraction counts forward in
// absolute value there.
TDateTime ComposeDateTime(TDateTime date, TDateTime time) { return date < 0 ? date - time : date + time; }

}  // namespace

bool IsLeapYear(Word year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

Word DaysInAMonth(Word year, Word month) {
  if (month < 1 || month > 12) return 0;
  return MonthDays[IsLeapYear(year)][month];
}

bool TryEncodeDate(Word year, Word month, Word day, TDateTime& date) {
  if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
  const Word* days = MonthDays[IsLeapYear(year)];
  if (day < 1 || day > days[month]) return false;
  Integer dayOfYear = day;
  for (Word m = 1; m < month; ++m) dayOfYear += days[m];
  const Integer y = year - 1;
  // Leap days of the finished years are added, then the day count is shifted to the TDateTime
  // origin. For 30 December 1899, y is 1898: 692770 + 474 - 18 + 4 + 364 = 693594, less DateDelta
  // gives 0.
  date = static_cast<TDateTime>(y * 365 + y / 4 - y / 100 + y / 400 + dayOfYear - DateDelta);
  return true;
}

TDateTime EncodeDate(Word year, Word month, Word day) {
  TDateTime date;
  if (!TryEncodeDate(year, month, day, date)) RaiseDateEncodeError();
  return date;
}

bool TryEncodeTime(Word hour, Word min, Word sec, Word msec, TDateTime& time) {
  if (hour >= HoursPerDay || min >= MinsPerHour || sec >= SecsPerMin || msec >= MSecsPerSec) return false;
  const Integer total = ((hour * MinsPerHour + min) * SecsPerMin + sec) * MSecsPerSec + msec;
  time = static_cast<TDateTime>(total) / MSecsPerDay;
  return true;
}

TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec) {
  TDateTime time;
  if (!TryEncodeTime(hour, min, sec, msec, time)) RaiseTimeEncodeError();
  return time;
}

TDateTime EncodeDateTime(Word year, Word month, Word day, Word hour, Word min, Word sec, Word msec) {
  const TDateTime date = EncodeDate(year, month, day);
  return ComposeDateTime(date, EncodeTime(hour, min, sec, msec));
}

TTimeStamp DateTimeToTimeStamp(TDateTime value) {
  // Scaled in extended precision and rounded half to even, so a time encoded from whole
  // milliseconds always decodes to the same milliseconds.
  const long double scaled = static_cast<long double>(value) * MSecsPerDay;
  // Keeps DateDelta plus the day count within Integer. The test stands before llrint, whose result
  // is unspecified for values that do not fit.
  constexpr long double kLimit = static_cast<long double>(std::numeric_limits<Integer>::max() - DateDelta) * MSecsPerDay;
  if (!std::isfinite(scaled) || std::fabs(scaled) >= kLimit)
    throw EConvertError("Invalid date and time value");
  const Int64 msecs = std::llrint(scaled);
  TTimeStamp stamp;
  stamp.Date = static_cast<Integer>(DateDelta + msecs / MSecsPerDay);  // truncates toward zero
  // The remainder carries the sign of the value, so it is made positive: -1.25 is -108000000 ms,
  // which gives day -1 and 21600000 ms, 06:00.
  stamp.Time = static_cast<Integer>(std::llabs(msecs % MSecsPerDay));
  return stamp;
}

TDateTime TimeStampToDateTime(const TTimeStamp& stamp) {
  if (stamp.Time < 0 || stamp.Time >= MSecsPerDay || stamp.Date <= 0)
    throw EConvertError("'" + std::to_string(stamp.Date) + "." + std::to_string(stamp.Time) +
                        "' is not a valid timestamp");
  return ComposeDateTime(static_cast<TDateTime>(stamp.Date - DateDelta),
                         static_cast<TDateTime>(stamp.Time) / MSecsPerDay);
}

// Counts from day 0 of the stamp scale, not from the TDateTime origin: 86400000 gives Date 1, Time
// 0. A negative count gives a stamp that TimeStampToDateTime rejects.
TTimeStamp MSecsToTimeStamp(Int64 msecs) {
  TTimeStamp stamp;
  stamp.Date = static_cast<Integer>(msecs / MSecsPerDay);
  stamp.Time = static_cast<Integer>(msecs % MSecsPerDay);
  return stamp;
}

Int64 TimeStampToMSecs(const TTimeStamp& stamp) {
  return static_cast<Int64>(stamp.Date) * MSecsPerDay + stamp.Time;
}

bool DecodeDateFully(TDateTime date, Word& year, Word& month, Word& day, Word& dow) {
  Integer t = DateTimeToTimeStamp(date).Date;
  // Days after 31 December 9999 also decode as zeros.
  if (t <= 0 || t > kLastDay) {
    year = month = day = dow = 0;
    return false;
  }
  // Day 1 is a Monday, and 1 % 7 + 1 gives 2.
  dow = static_cast<Word>(t % 7 + 1);
  // Zero-based from here, so that the divisions count completed cycles.
  --t;
  Integer y = 1 + t / kDaysPer400Years * 400;
  t %= kDaysPer400Years;
  Integer centuries = t / kDaysPer100Years;
  Integer d = t % kDaysPer100Years;
  // Without this step 31 December 2000 would open a fifth century: its remainder 146096 / 36524 is
  // 4. Taking one back leaves d = 36524 and y = 1901; the year step below then likewise turns 4
  // into 3, giving 2000.
  if (centuries == 4) {  // the last day of a 400-year cycle
    --centuries;
    d += kDaysPer100Years;
  }
  y += centuries * 100;
  y += d / kDaysPer4Years * 4;
  d %= kDaysPer4Years;
  Integer years = d / kDaysPer1Year;
  d %= kDaysPer1Year;
  if (years == 4) {  // the last day of a leap year
    --years;
    d += kDaysPer1Year;
  }
  y += years;
  const bool leap = IsLeapYear(static_cast<Word>(y));
  Word m = 1;
  while (d >= MonthDays[leap][m]) d -= MonthDays[leap][m++];
  year = static_cast<Word>(y);
  month = m;
  day = static_cast<Word>(d + 1);
  return leap;
}

void DecodeDate(TDateTime date, Word& year, Word& month, Word& day) {
  Word dow;
  DecodeDateFully(date, year, month, day, dow);
}

void DecodeTime(TDateTime time, Word& hour, Word& min, Word& sec, Word& msec) {
  Integer ms = DateTimeToTimeStamp(time).Time;
  hour = static_cast<Word>(ms / (MinsPerHour * SecsPerMin * MSecsPerSec));
  ms %= MinsPerHour * SecsPerMin * MSecsPerSec;
  min = static_cast<Word>(ms / (SecsPerMin * MSecsPerSec));
  ms %= SecsPerMin * MSecsPerSec;
  sec = static_cast<Word>(ms / MSecsPerSec);
  msec = static_cast<Word>(ms % MSecsPerSec);
}

// Both halves round the same value, so 23:59:59.9996 decodes as the next day at 00:00 and not as
// the old day at midnight.
void DecodeDateTime(TDateTime value, Word& year, Word& month, Word& day, Word& hour, Word& min, Word& sec,
                    Word& msec) {
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, min, sec, msec);
}

Word DayOfWeek(TDateTime date) {
  const Integer t = DateTimeToTimeStamp(date).Date;
  // The second modulo keeps the result in 1..7 for days before year 1, where % gives a negative
  // remainder.
  return static_cast<Word>((t % 7 + 7) % 7 + 1);
}

void IncAMonth(Word& year, Word& month, Word& day, Integer numberOfMonths) {
  // Counted in months from year 0 so that any sign of the step works the same way.
  const Int64 total = static_cast<Int64>(year) * 12 + (month - 1) + numberOfMonths;
  // Rounds down for negative totals too, so the month stays in 1..12. January 2024 less one month
  // is total 24287, which gives 2023 and month 12.
  const Int64 newYear = total >= 0 ? total / 12 : (total - 11) / 12;
  year = static_cast<Word>(newYear);
  month = static_cast<Word>(total - newYear * 12 + 1);
  const Word last = DaysInAMonth(year, month);
  if (day > last) day = last;
}

TDateTime IncMonth(TDateTime date, Integer numberOfMonths) {
  Word year, month, day;
  DecodeDate(date, year, month, day);
  IncAMonth(year, month, day, numberOfMonths);
  TDateTime result = EncodeDate(year, month, day);
  ReplaceTime(result, date);
  return result;
}

TDateTime IncDay(TDateTime value, Integer numberOfDays) {
  // Steps the whole day apart from the fraction. Adding 2 straight to -1.25 would give 0.75, which
  // is 18:00; this way -1 + 2 = 1, and the time makes it 1.25, still 06:00.
  TDateTime result = std::trunc(value) + numberOfDays;
  ReplaceTime(result, value);
  return result;
}

TDateTime DateOf(TDateTime value) { return std::trunc(value); }

TDateTime TimeOf(TDateTime value) { return std::fabs(value - std::trunc(value)); }

void ReplaceTime(TDateTime& value, TDateTime newTime) {
  value = ComposeDateTime(std::trunc(value), TimeOf(newTime));
}

void ReplaceDate(TDateTime& value, TDateTime newDate) {
  // Built in a copy because `value` must still supply its time of day; any time in newDate is
  // dropped by ReplaceTime.
  TDateTime result = newDate;
  ReplaceTime(result, value);
  value = result;
}
