// The date-time picker's view of a FormatDateTime pattern: the pattern with its whole-format
// letters spelled out, its tokens, which of them are sections the user edits (day, month, year;
// hour, minute, second, AM/PM marker) and where each section lies in the text of a value. The
// texts come from the format settings only (never the machine's locale), so a section's place
// always agrees with the text FormatDateTime shows. Positions in formats are 1-based; offsets in
// texts 0-based.
#pragma once

#include "platform/runtime/Types.h"

// Every "c" becomes the short date, a blank and the long time; then "dddddd" the long date,
// "ddddd" the short date, "tt" the long time and "t" the short time (case-sensitive, in that
// order).
String ExpandPickerFormat(const String& Format);
// Whether the expanded format has a date (or a time) section; both answer true for an empty
// format.
bool PickerFormatHasDate(const String& Format);
bool PickerFormatHasTime(const String& Format);
// Whether the expanded format has an AM/PM marker ("am/pm", "a/p", "ampm", either case).
bool PickerFormatHasAmPm(const String& FullFormat);

// Reads the token that starts at Pos (Format[Pos - 1] is Letter) and leaves Pos on its last
// character. A marker keeps its letters as written; an 'a' that starts none gives an empty
// token. Any other letter gives its run, compared without case and written with the first
// character's case; "m" or "mm" two places after an hour letter means minutes ("n", "nn").
String ReadPickerFormatToken(char Letter, const String& Format, Integer& Pos);

enum class TPickerTokenKind { Date, Time, Other };
// Day, month and year tokens are date sections; hour, minute, second and marker tokens (the
// empty one included) time sections; anything else only adds text.
TPickerTokenKind PickerTokenKind(const String& Token, char Letter);

// Which sections count: the date ones for a date or date-time picker, the time ones for a time
// or date-time picker.
struct TPickerSectionKinds {
  bool Date = true;
  bool Time = true;
};

Integer CountPickerSections(const String& FullFormat, TPickerSectionKinds Kinds);

struct TPickerSectionInfo {
  Integer Start = 0;   // 0-based offset of the section in the value's text
  Integer Length = 0;
  String Token;        // empty when the format has fewer sections
  String Prefix;       // the text through the end of the section; empty likewise
};
// Section N (1-based) of the text FormatDateTime gives FullFormat for Value.
TPickerSectionInfo LocatePickerSection(const String& FullFormat, TPickerSectionKinds Kinds, Integer N,
                                       TDateTime Value);

// YY + the hundreds of Epoch, plus a hundred when YY is below Epoch's last two digits.
Integer WidenTwoDigitYear(Integer YY, Integer Epoch);
// The hour a typed hour stands for: on a 12-hour clock a typed 12 is midnight in the morning and
// an hour below 12 stays in the afternoon; on a 24-hour clock the typed hour itself.
Integer AdjustHourForAmPm(Integer Current, Integer Typed, bool TwelveHourClock);
// Value moved by N months: the day clamped to the new month's length, the time kept; a year
// past 9999 keeps the date of Value.
TDateTime AddPickerMonths(Integer N, TDateTime Value);
// A date and a time of day as one value; before 30 December 1899 the time counts forward from
// the (negative) day's midnight in absolute value.
inline TDateTime ComposePickerDateTime(TDateTime Date, TDateTime Time) { return Date >= 0 ? Date + Time : Date - Time; }
