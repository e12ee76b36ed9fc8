// Text for floating-point numbers and money as the class library writes and reads it.
// A value is first turned into decimal digits and the routines round that digit text half up
// (away from zero), never the binary value: the decimal text of a double is its exactly
// rounded 18 significant digits, cut to the routine's precision, then to the decimals shown.
// Precision per routine: FloatToStr 15, FormatFloat 15 (its scientific sections: the number
// of digit placeholders, at most 18), FloatToStrF the caller's precision (at most 18).
// Currency uses its exact digits. So FormatFloat("0.00", 2.675) is "2.68" and 1.005 gives
// "1.01", where printf, rounding the binary value, gives "2.67" and "1.00".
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

// Rounds to `precision` significant digits (1..18) and then to `decimals` digits after the
// point, both half up on the decimal text.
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
// anything else copied. An empty format gives FloatToStr.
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
