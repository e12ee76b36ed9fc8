// Text for floating-point numbers and money as the class library writes and reads it.
// A value is first turned into its decimal expansion at 18 significant digits (a double
// widens to the extended type exactly), and that digit text is rounded once, half up (away
// from zero), at the place the routine asks for: its decimals, or its precision when that
// comes first. The binary value is never rounded. So for a double FormatFloat("0.00", 2.675)
// is "2.67" (the expansion is 2.67499999999999982) and 0.125 gives "0.13", while the
// extended value nearest 2.675 gives "2.68".
// Precision per routine: FloatToStr 15, FloatToStrF the caller's (at most 18), FormatFloat
// pictures 18 (scientific sections: the number of digit placeholders). Currency uses its
// exact digits.
// Every routine reads separators and currency texts from the settings and never from the C
// locale, so results do not depend on LC_ALL.
#pragma once

#include "platform/runtime/Currency.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/Types.h"

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// A value as decimal digits: 0.Digits x 10^Exponent, no trailing zeros; zero has no digits.
// Exponent is kInfinity for infinities and kNaN for not-a-number.
struct TFloatRec {
  static constexpr int kInfinity = 0x7FFF;
  static constexpr int kNaN = -0x8000;
  int Exponent = 0;
  bool Negative = false;
  String Digits;
};

// Rounds the 18-digit expansion once, half up, at `precision` significant digits (1..18) or
// `decimals` digits after the point, whichever comes first.
void FloatToDecimal(TFloatRec& result, Extended value, int precision, int decimals);
void CurrToDecimal(TFloatRec& result, Currency value, int decimals);

String FloatToStr(Extended value);
String FloatToStr(Extended value, const TFormatSettings& settings);
// precision: significant digits (clamped to 1..18); digits: decimals for ffFixed, ffNumber and
// ffCurrency, minimum exponent digits (0..4) for ffGeneral and ffExponent.
String FloatToStrF(Extended value, TFloatFormat format, int precision, int digits);
String FloatToStrF(Extended value, TFloatFormat format, int precision, int digits, const TFormatSettings& settings);
// Picture formats: up to three sections "positive;negative;zero", placeholders 0 and #,
// '.' decimal point, ',' thousands, E+ E- e+ e- scientific, "..." and '...' literal text,
// anything else copied; a ',' anywhere in a section groups thousands. A value with more than
// 18 integer digits is written in general form. An empty format gives FloatToStr.
String FormatFloat(const String& format, Extended value);
String FormatFloat(const String& format, Extended value, const TFormatSettings& settings);
String FormatCurr(const String& format, Currency value);
String FormatCurr(const String& format, Currency value, const TFormatSettings& settings);
String CurrToStr(Currency value);
String CurrToStr(Currency value, const TFormatSettings& settings);
String CurrToStrF(Currency value, TFloatFormat format, int digits);
String CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& settings);

// Text to number: blanks around, a sign, digits with the settings' decimal separator, an
// optional exponent; no thousands separators. The Str routines raise EConvertError
// "'<text>' is not a valid floating point value".
bool TextToFloat(const String& text, Extended& value, const TFormatSettings& settings);
bool TextToFloat(const String& text, Currency& value, const TFormatSettings& settings);
Extended StrToFloat(const String& s);
Extended StrToFloat(const String& s, const TFormatSettings& settings);
Extended StrToFloatDef(const String& s, Extended defaultValue);
Extended StrToFloatDef(const String& s, Extended defaultValue, const TFormatSettings& settings);
bool TryStrToFloat(const String& s, Extended& value);
bool TryStrToFloat(const String& s, Extended& value, const TFormatSettings& settings);
// Fails also when the value is outside the range of a double.
bool TryStrToFloat(const String& s, Double& value);
bool TryStrToFloat(const String& s, Double& value, const TFormatSettings& settings);
// Exact: the decimal text is rounded once to 1/10000, half to even.
Currency StrToCurr(const String& s);
Currency StrToCurr(const String& s, const TFormatSettings& settings);
Currency StrToCurrDef(const String& s, Currency defaultValue);
bool TryStrToCurr(const String& s, Currency& value);
bool TryStrToCurr(const String& s, Currency& value, const TFormatSettings& settings);
