// Dates and times to text and back, driven by the format settings (never by the machine's
// locale or time zone, so the same value gives the same text everywhere).
//
// FormatDateTime's pattern language, letters in either case:
//   c         short date, then the long time unless the time is midnight
//   d dd      day without / with leading zero     ddd dddd   short / long day name
//   ddddd     short date format                   dddddd     long date format
//   e ee eee  year of the era: no zero, two digits, four digits;   g gg  era name
//   m mm      month; right after an hour token it means minutes instead
//   mmm mmmm  short / long month name             yy yyyy    two- / four-digit year
//   h hh n nn s ss   hour, minute, second; the hour is on a 12-hour clock when an
//                    am/pm token follows it
//   z zzz     milliseconds without / with leading zeros
//   t tt      short / long time format
//   am/pm a/p the marker in the letters' own case    ampm   TimeAMString / TimePMString
//   / :       the date and time separators         'x' "x"    literal text
// Any other character is copied as it is.
#pragma once

#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/Types.h"

String FormatDateTime(const String& format, TDateTime value);
String FormatDateTime(const String& format, TDateTime value, const TFormatSettings& settings);
void DateTimeToString(String& result, const String& format, TDateTime value);
void DateTimeToString(String& result, const String& format, TDateTime value, const TFormatSettings& settings);

// The short date; the long time; the short date and the long time (left out at midnight).
String DateToStr(TDateTime value);
String DateToStr(TDateTime value, const TFormatSettings& settings);
String TimeToStr(TDateTime value);
String TimeToStr(TDateTime value, const TFormatSettings& settings);
String DateTimeToStr(TDateTime value);
String DateTimeToStr(TDateTime value, const TFormatSettings& settings);

// Text to dates: numbers separated by DateSeparator in the order of ShortDateFormat
// (day-month-year, month-day-year or year-month-day); a missing year is the current year
// and years of one or two digits are placed by TwoDigitYearCenturyWindow. Times are
// hours[:minutes[:seconds[.milliseconds]]] with TimeSeparator, and an AM/PM marker before
// or after. Bad text raises EConvertError ("'%s' is not a valid date", "... valid time",
// "... valid date and time"); the Try forms return false and the Def forms the default.
TDateTime StrToDate(const String& text);
TDateTime StrToDate(const String& text, const TFormatSettings& settings);
bool TryStrToDate(const String& text, TDateTime& value);
bool TryStrToDate(const String& text, TDateTime& value, const TFormatSettings& settings);
TDateTime StrToDateDef(const String& text, TDateTime defaultValue);
TDateTime StrToDateDef(const String& text, TDateTime defaultValue, const TFormatSettings& settings);

TDateTime StrToTime(const String& text);
TDateTime StrToTime(const String& text, const TFormatSettings& settings);
bool TryStrToTime(const String& text, TDateTime& value);
bool TryStrToTime(const String& text, TDateTime& value, const TFormatSettings& settings);
TDateTime StrToTimeDef(const String& text, TDateTime defaultValue);
TDateTime StrToTimeDef(const String& text, TDateTime defaultValue, const TFormatSettings& settings);

// A date, optionally followed by a time; or a time alone.
TDateTime StrToDateTime(const String& text);
TDateTime StrToDateTime(const String& text, const TFormatSettings& settings);
bool TryStrToDateTime(const String& text, TDateTime& value);
bool TryStrToDateTime(const String& text, TDateTime& value, const TFormatSettings& settings);
TDateTime StrToDateTimeDef(const String& text, TDateTime defaultValue);
TDateTime StrToDateTimeDef(const String& text, TDateTime defaultValue, const TFormatSettings& settings);

// Makes Variants holding dates convert to text with DateTimeToStr and from text with
// TryStrToDateTime (Variant cannot call up to this file itself). InitializeRuntimeLibrary does it;
// tests that replace the hooks call it to put them back.
void InstallVariantDateHooks();
