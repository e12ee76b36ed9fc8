// Text routines the payroll code shares: fixed-width fields of the export layouts (trim, cut,
// pad, justify, replace), two-digit texts and the clause that hides protected wages.
// They keep no state. Widths marked as one byte are taken modulo 256, as the stored layouts
// expect; the in-place routines work on the caller's string and grow it when they must.
#pragma once

#include "platform/runtime/Types.h"

// ---- in place, on the caller's text ----

// The first character that is not a space (the terminating zero when there is none).
// A null text reads as empty.
const char* SkipLeadingSpaces(const char* text);
void TrimTrailingSpaces(String& text);
// Ends the text at `length` when it is longer.
void TruncateText(String& text, Word length);
// The last n characters; the whole text when it has n or fewer.
const char* RightPart(const char* text, Word n);
// From the 1-based start (a start below 1 counts as 1), at most `length` characters;
// empty when the start lies past the end.
String MidText(const String& text, Integer start, Integer length);
// Fill characters in front of (behind) the text up to the width; a text of the width or
// longer is unchanged.
void PadLeftInPlace(String& text, Integer width, char fill);
void PadRightInPlace(String& text, Integer width, char fill);
// Replaces every occurrence of the pattern, left to right; replacements are not rescanned.
// A text of 0 or 1 characters and an empty pattern leave the text unchanged.
void ReplaceAllInPlace(String& text, const String& pattern, const String& replacement);

// ---- new strings ----

// Spaces only: tabs and other blanks stay.
String LTrimSpaces(const String& text);
String RTrimSpaces(const String& text);
String TrimSpaces(const String& text);
String MidString(const String& text, Byte start, Byte length);
String PadLeft(const String& text, Byte width, char fill);
String PadRight(const String& text, Byte width, char fill);
// Shorter than the width: side 'R' pads with spaces behind, any other side in front.
// Longer: the first `width` characters.
String JustifyText(const String& text, Integer width, char side);
String ReplaceAll(const String& text, const String& pattern, const String& replacement);
String Spaces(Integer n);
String CharString(char fill, Integer n);
// Fill characters in front until the text has at least n characters.
String PadLeftWith(const String& text, char fill, Integer n);

// ---- payroll texts ----

// The decimal text of n with a "0" in front when n is 9 or less ("07", "12").
String TwoDigitText(Integer n);
// The SQL condition a user class adds to the employee queries: class "T" hides the employees
// whose wages are protected, class "Q" applies the clause given; any other class adds none.
// Compared exactly: "t" or "T " add nothing.
String HideWageClause(const String& userClass, const String& classClause);
