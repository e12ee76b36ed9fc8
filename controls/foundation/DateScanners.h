// Reading dates, times and numbers from partial texts the way the data-aware controls need:
// how far a text is valid, where a caret stands in a date, how a two-digit year is completed by
// an epoch year. Only the format-settings record is read (short date format, separators, AM/PM
// strings, short month names, decimal separator), never the machine's locale. Positions are
// 1-based; a caret position is the number of characters in front of the caret. Nothing here
// raises: scanners answer false, converters 0.
#pragma once

#include "platform/runtime/Types.h"

enum TDateTimePart { dtpDay, dtpMonth, dtpYear, dtpHour, dtpMinute, dtpSecond, dtpAmPm };

// The year of the runtime clock's date.
Word ThisYear();
bool IsLeapYearNumber(Integer Year);
bool EncodeDateChecked(Integer Year, Integer Month, Integer Day, TDateTime& Date);
bool EncodeTimeChecked(Integer Hour, Integer Minute, Integer Second, Integer MSec, TDateTime& Time);
// 0 month-day-year, 1 day-month-year, 2 year-month-day: the first of D, M, Y in the format.
Integer GetDateFieldOrder(const String& Format);
// Over blanks (not tabs).
void SkipDateBlanks(const String& Text, Integer& Pos);
bool ScanChar(const String& Text, Integer& Pos, char Ch);
bool ScanText(const String& Text, Integer& Pos, const String& Word);
bool MonthFromShortName(const String& Text, Integer& Month);
// A number of at most four significant digits, or a short month name.
bool ScanDateNumber(const String& Text, Integer& Pos, Integer& Value);
// Two-digit years are completed to the hundred years that start at Epoch.
bool ScanDateWithEpoch(const String& Text, Integer& Pos, TDateTime& Date, Integer Epoch);
bool ScanDateText(const String& Text, Integer& Pos, TDateTime& Date);
bool ScanTimeText(const String& Text, Integer& Pos, TDateTime& Time);
bool TryTextToDate(const String& Text, TDateTime& Date);
bool TryTextToDateEpoch(const String& Text, TDateTime& Date, Integer Epoch);
bool IsDateText(const String& Text);
bool IsTimeText(const String& Text);
bool IsDateTimeText(const String& Text);
TDateTime TextToDateTime(const String& Text);
// The date at the start of the text, whatever follows it.
TDateTime TextToDate(const String& Text);
TDateTime TextToTime(const String& Text);
bool IsIntegerText(const String& Text);
bool IsFloatText(const String& Text);
// The section of a date-time (or, with TimeOnly, a time) text that the caret stands in.
TDateTimePart GetDateTimePart(Integer CaretPos, const String& Text, bool TimeOnly);
TDateTimePart GetTimePart(Integer CaretPos, const String& Text);
