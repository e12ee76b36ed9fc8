// Whether a report text reads as a number, and the spreadsheet number format that shows it
// as it was printed. The separators are those of the format settings; Allowed holds the
// further characters a number text may carry (currency signs, blanks, parentheses, ...).
#pragma once

#include "platform/runtime/Types.h"

// The empty text counts as numeric (it writes no cell); any other text needs a digit.
bool IsNumericText(const String& s, const String& Allowed);
// Digits become "0", the separators "." and ",", characters of Allowed stay, the rest go; a
// result of zeros only (or nothing) is "0". A text in parentheses, both of them allowed,
// gets a second section for negatives: "F;(F)", F being the format of the text inside.
String NumberFormatOf(const String& s, const String& Allowed);
