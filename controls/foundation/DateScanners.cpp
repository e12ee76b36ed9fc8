/*
 * Parses dates and times from typed text by the current format settings, and tells which part of
 * such a text the caret is in. The small scanners share a 1-based position passed by reference and
 * move it past what they accept; the date and time scanners are built from them, and the
 * whole-text tests and conversions sit on top. A scanner that fails may already have moved the
 * position, so its caller has to restore it or give up. Some entry points accept text after the
 * value, while others insist that the position has reached the end.
 */
#include "controls/foundation/DateScanners.h"

#include "controls/foundation/TextHelpers.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/FormatSettings.h"

namespace {

char CharAt(const String& Text, Integer Pos) {
  // Positions outside the text give '\0', so the scanning loops stop at the end without a bounds
  // test of their own.
  return Pos >= 1 && static_cast<size_t>(Pos) <= Text.size() ? Text[static_cast<size_t>(Pos) - 1] : '\0';
}

// One past the last position: 4 for a text of three characters.
Integer EndOf(const String& Text) { return static_cast<Integer>(Text.size()) + 1; }

// Counts the separators in front of the caret from Start: each counts when the caret is at or
// after it; the next search starts Step characters after it. Stops at an empty token or the
// last separator. Last is the position of the last one counted.
Integer SeparatorsBefore(Integer CaretPos, const String& Text, Integer Start, char Separator, Integer Step,
                         Integer& Last) {
  // For "5/14/2024" with '/', Start 1, Step 1 and the caret at 4, the separator at 2 counts and
  // the one at 5 does not, so the result is 1 and Last is 2. Last stays untouched when nothing is
  // counted, so the caller has to set it first.
  Integer count = 0;
  Integer pos = Start;
  const String delimiter(1, Separator);
  for (;;) {
    Integer next = pos;
    const String token = GetNextToken(Text, delimiter, next);
    if (next <= 0 || token.empty()) return count;
    const Integer separator = next - 1;
    if (CaretPos < separator) return count;
    ++count;
    Last = separator;
    pos = separator + Step;
  }
}

}  // namespace

Word ThisYear() {
  Word year = 0, month = 0, day = 0;
  DecodeDate(Date(), year, month, day);
  return year;
}

// The Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool IsLeapYearNumber(Integer Year) { return (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0; }

bool EncodeDateChecked(Integer Year, Integer Month, Integer Day, TDateTime& Date) {
  // The ranges are tested before the casts, because Word is unsigned and a negative number would
  // wrap to a large one. The length of the month is left to TryEncodeDate.
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1) return false;
  return TryEncodeDate(static_cast<Word>(Year), static_cast<Word>(Month), static_cast<Word>(Day), Date);
}

bool EncodeTimeChecked(Integer Hour, Integer Minute, Integer Second, Integer MSec, TDateTime& Time) {
  if (Hour < 0 || Minute < 0 || Second < 0 || MSec < 0) return false;
  if (Hour > 23 || Minute > 59 || Second > 59 || MSec > 999) return false;
  // The result is a fraction of a day, with 86400000 milliseconds to the day: 6:00 is 21600000 of
  // them, or 0.25.
  Time = ((Hour * 60.0 + Minute) * 60000.0 + Second * 1000.0 + MSec) / 86400000.0;
  return true;
}

// The first day, month or year letter decides: 0 for month first, 1 for day first, 2 for year
// first. "dd.mm.yyyy" gives 1 and "yyyy-mm-dd" gives 2; a format with none of these letters counts
// as month first.
Integer GetDateFieldOrder(const String& Format) {
  for (const char c : Format) {
    switch (c) {
      case 'D': case 'd': return 1;
      case 'M': case 'm': return 0;
      case 'Y': case 'y': return 2;
      default: break;
    }
  }
  return 0;
}

void SkipDateBlanks(const String& Text, Integer& Pos) {
  while (CharAt(Text, Pos) == ' ') ++Pos;
}

bool ScanChar(const String& Text, Integer& Pos, char Ch) {
  SkipDateBlanks(Text, Pos);
  // The end test matters when Ch is '\0', because CharAt gives the same value past the end. Blanks
  // skipped before a mismatch stay skipped.
  if (Pos < 1 || CharAt(Text, Pos) != Ch || Pos >= EndOf(Text)) return false;
  ++Pos;
  return true;
}

bool ScanText(const String& Text, Integer& Pos, const String& Word) {
  // An empty word would match anywhere without moving on; refusing it lets empty AM and PM strings
  // fall through to the fixed ones in ScanTimeText.
  if (Word.empty()) return false;
  SkipDateBlanks(Text, Pos);
  if (Pos < 1 || Pos >= EndOf(Text)) return false;
  if (!EqualIgnoreCase(Text.substr(static_cast<size_t>(Pos) - 1, Word.size()), Word)) return false;
  Pos += static_cast<Integer>(Word.size());
  return true;
}

bool MonthFromShortName(const String& Text, Integer& Month) {
  const auto& names = FormatSettings().ShortMonthNames;
  for (size_t i = 0; i < names.size(); ++i)
    if (EqualIgnoreCase(Text, names[i])) {
      // The names are indexed from 0 and months are numbered from 1.
      Month = static_cast<Integer>(i) + 1;
      return true;
    }
  return false;
}

bool ScanDateNumber(const String& Text, Integer& Pos, Integer& Value) {
  SkipDateBlanks(Text, Pos);
  if (Pos < 1) return false;
  Integer value = 0;
  bool any = false;
  // Reading stops once the value passes 999, so "20245" gives 2024 and leaves the position on the
  // 5. This also keeps the number from overflowing.
  while (IsDecimalDigit(CharAt(Text, Pos)) && value <= 999) {
    value = value * 10 + (CharAt(Text, Pos) - '0');
    ++Pos;
    any = true;
  }
  if (any) {
    Value = value;
    return true;
  }
  if (Pos >= EndOf(Text)) return false;
  Integer month = 0;
  // Without a digit, three characters are tried as a short month name, so "Mar" reads as 3 where
  // that is the configured name.
  if (!MonthFromShortName(Text.substr(static_cast<size_t>(Pos) - 1, 3), month)) return false;
  Value = month;
  Pos += 3;
  return true;
}

// Accepts two or three numbers. With two, the current year is used; a separator after the second
// number makes the third one compulsory, so "5/14/" fails. Blanks after the date are skipped,
// which leaves Pos at the start of a time that follows.
bool ScanDateWithEpoch(const String& Text, Integer& Pos, TDateTime& Date, Integer Epoch) {
  const TFormatSettings& settings = FormatSettings();
  const Integer order = GetDateFieldOrder(settings.ShortDateFormat);
  Integer n1 = 0, n2 = 0, n3 = 0;
  if (!ScanDateNumber(Text, Pos, n1) || !ScanChar(Text, Pos, settings.DateSeparator) ||
      !ScanDateNumber(Text, Pos, n2))
    return false;
  Integer year = 0, month = 0, day = 0;
  const Integer afterTwo = Pos;
  if (ScanChar(Text, Pos, settings.DateSeparator)) {
    if (!ScanDateNumber(Text, Pos, n3)) return false;
    switch (order) {
      case 1: day = n1; month = n2; year = n3; break;
      case 2: year = n1; month = n2; day = n3; break;
      default: month = n1; day = n2; year = n3; break;
    }
    if (year < 100) {
      // A year below 100 is placed in the hundred years that start at Epoch. With 1950, 50 becomes
      // 1950, while 49 becomes 1949 first and then 2049.
      year += (Epoch / 100) * 100;
      if (year < Epoch) year += 100;
    }
  } else {
    Pos = afterTwo;
    year = ThisYear();
    // Two numbers hold no year, so a year-first format reads them as month and day, just like a
    // month-first one.
    if (order == 1) {
      day = n1;
      month = n2;
    } else {
      month = n1;
      day = n2;
    }
  }
  SkipDateBlanks(Text, Pos);
  return EncodeDateChecked(year, month, day, Date);
}

// With this epoch, two-digit years mean 1950 to 2049.
bool ScanDateText(const String& Text, Integer& Pos, TDateTime& Date) { return ScanDateWithEpoch(Text, Pos, Date, 1950); }

// Hours and minutes are required, seconds and the AM/PM mark are optional. As with dates, a
// separator after the minutes calls for a number behind it.
bool ScanTimeText(const String& Text, Integer& Pos, TDateTime& Time) {
  const TFormatSettings& settings = FormatSettings();
  Integer hour = 0, minute = 0, second = 0;
  if (!ScanDateNumber(Text, Pos, hour) || !ScanChar(Text, Pos, settings.TimeSeparator) ||
      !ScanDateNumber(Text, Pos, minute))
    return false;
  const Integer afterMinute = Pos;
  if (ScanChar(Text, Pos, settings.TimeSeparator)) {
    if (!ScanDateNumber(Text, Pos, second)) return false;
  } else {
    Pos = afterMinute;
  }
  // The configured strings are tried before the fixed "AM" and "PM", so both spellings are
  // accepted under any settings.
  const bool am = ScanText(Text, Pos, settings.TimeAMString) || ScanText(Text, Pos, "AM");
  const bool pm = !am && (ScanText(Text, Pos, settings.TimePMString) || ScanText(Text, Pos, "PM"));
  if (am || pm) {
    // With a mark the hour must be 1 to 12. Turning 12 into 0 before PM adds its 12 gives 0 for 12
    // AM, 12 for 12 PM and 15 for 3 PM.
    if (hour < 1 || hour > 12) return false;
    if (hour == 12) hour = 0;
    if (pm) hour += 12;
  }
  SkipDateBlanks(Text, Pos);
  return EncodeTimeChecked(hour, minute, second, 0, Time);
}

bool TryTextToDate(const String& Text, TDateTime& Date) {
  Integer pos = 1;
  // The end of the text is not tested, so a valid date followed by other text still succeeds.
  return ScanDateText(Text, pos, Date);
}

bool TryTextToDateEpoch(const String& Text, TDateTime& Date, Integer Epoch) {
  Integer pos = 1;
  return ScanDateWithEpoch(Text, pos, Date, Epoch);
}

bool IsDateText(const String& Text) {
  Integer pos = 1;
  TDateTime date = 0;
  // The scan skips trailing blanks, so they are allowed, but other text after the date is not.
  return ScanDateText(Text, pos, date) && pos >= EndOf(Text);
}

bool IsTimeText(const String& Text) {
  Integer pos = 1;
  TDateTime time = 0;
  return ScanTimeText(Text, pos, time) && pos >= EndOf(Text);
}

namespace {

bool ScanDateTime(const String& Text, TDateTime& Value) {
  Integer pos = 1;
  TDateTime date = 0, time = 0;
  // The date scan stops where the time begins, so one position runs through both, and nothing may
  // be left over after the time.
  if (!ScanDateText(Text, pos, date) || !ScanTimeText(Text, pos, time) || pos < EndOf(Text)) return false;
  Value = date + time;
  return true;
}

}  // namespace

bool IsDateTimeText(const String& Text) {
  TDateTime value = 0;
  return ScanDateTime(Text, value);
}

TDateTime TextToDateTime(const String& Text) {
  TDateTime value = 0;
  // Failure gives 0, which is also a valid TDateTime; use IsDateTimeText where the two must be
  // told apart.
  return ScanDateTime(Text, value) ? value : 0;
}

TDateTime TextToDate(const String& Text) {
  TDateTime date = 0;
  // Text after the date is ignored here, so "5/14/2024 10:30" in a month-first format still gives
  // its date, unlike TextToTime, which needs the whole text to match.
  return TryTextToDate(Text, date) ? date : 0;
}

TDateTime TextToTime(const String& Text) {
  Integer pos = 1;
  TDateTime time = 0;
  // Midnight gives 0 as well, so the result alone does not show whether the text was a time.
  return ScanTimeText(Text, pos, time) && pos >= EndOf(Text) ? time : 0;
}

// Tests characters only, not the size of the number. Empty text passes, and a minus sign counts
// only in front with something after it.
bool IsIntegerText(const String& Text) {
  for (size_t i = 0; i < Text.size(); ++i) {
    if (IsDecimalDigit(Text[i])) continue;
    if (i == 0 && Text[i] == '-' && Text.size() > 1) continue;
    return false;
  }
  return true;
}

bool IsFloatText(const String& Text) {
  // Empty text counts as valid, as it does in IsIntegerText.
  if (Text.empty()) return true;
  Extended value = 0;
  return TryStrToFloat(Text.substr(0, 63), value, FormatSettings());
}

// CaretPos is the number of characters in front of the caret. Unless TimeOnly is set, the caret is
// in the time only when a valid date can be read and the caret is behind it.
TDateTimePart GetDateTimePart(Integer CaretPos, const String& Text, bool TimeOnly) {
  Integer timeStart = 1;
  bool inTime = TimeOnly;
  if (!TimeOnly) {
    Integer pos = 1;
    TDateTime date = 0;
    // The scan skips blanks after the date. For "5/14/2024 " pos becomes 11 while the caret at the
    // end is 10, so the second test lets a caret right after the blank count as being in the time.
    if (ScanDateText(Text, pos, date) &&
        (CaretPos >= pos || (CaretPos == pos - 1 && CharAt(Text, CaretPos) == ' '))) {
      inTime = true;
      timeStart = pos;
    }
  }
  const TFormatSettings& settings = FormatSettings();
  Integer last = 0;
  if (inTime) {
    const Integer count = SeparatorsBefore(CaretPos, Text, timeStart, settings.TimeSeparator, 2, last);
    if (count == 0) return dtpHour;
    if (count == 1) return dtpMinute;
    // The seconds take two characters after the last separator: in "10:30:05" that is at 6, so the
    // caret at 8 is still in the seconds and from 9 on in the AM/PM part.
    return CaretPos > last + 2 ? dtpAmPm : dtpSecond;
  }
  const Integer count = SeparatorsBefore(CaretPos, Text, 1, settings.DateSeparator, 1, last);
  const Integer order = GetDateFieldOrder(settings.ShortDateFormat);
  // The number of separators in front of the caret picks the field in format order. The middle
  // field is the month for both day-first and year-first formats, so only month-first needs its
  // own answer there.
  switch (count) {
    case 0: return order == 0 ? dtpMonth : order == 1 ? dtpDay : dtpYear;
    case 1: return order == 0 ? dtpDay : dtpMonth;
    case 2: return order == 2 ? dtpDay : dtpYear;
    default: return dtpDay;
  }
}

TDateTimePart GetTimePart(Integer CaretPos, const String& Text) {
  if (CaretPos <= 0) return dtpHour;
  // Passing true skips the date scan, so the separators are counted from the first character.
  return GetDateTimePart(CaretPos, Text, true);
}
