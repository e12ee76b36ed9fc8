// Numbers in the system's own texts: component streams, expressions, SQL literals, table
// images. They always use '.' and never read the C library's locale, which the window layer
// switches to the user's (a German desktop would otherwise write "1,5" into a form file).
// User-facing numbers go through FloatFormat and the format settings instead.
#pragma once

#include <string_view>

#include "platform/runtime/Types.h"

// As printf's "%.*g" and "%.*Lg" in the C locale: `precision` significant digits, trailing
// zeros dropped, "1e+20" style exponents, "inf" and "nan".
String FloatToCText(double value, int precision);
String FloatToCText(long double value, int precision);
// As printf's "%.*f" in the C locale.
String FixedToCText(double value, int decimals);

// Reads a number as strtod does in the C locale, without hexadecimal forms: blanks, a sign,
// digits with an optional '.', an optional exponent, or "inf"/"infinity"/"nan". A value too
// large for the type gives an infinity, one too small zero. Returns the end of the number,
// `first` when there is none.
const char* CTextToFloat(const char* first, const char* last, double& value);
const char* CTextToFloat(const char* first, const char* last, long double& value);
// The whole text must be a number (blanks around allowed); false otherwise.
bool CTextToFloat(std::string_view text, double& value);
bool CTextToFloat(std::string_view text, long double& value);
