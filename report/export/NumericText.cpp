/*
 * Recognises texts that read as numbers and derives a number format from a text's characters, both
 * by the separators in the current format settings. IsNumericText is a strict scan, whereas
 * NumberFormatOf maps characters without checking them, so even a text that is no number gets a
 * format.
 */
#include "report/export/NumericText.h"

#include "platform/runtime/FormatSettings.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIn(char c, const String& Allowed) { return Allowed.find(c) != String::npos; }

// The scan only moves forward: a digit ends Sign, and the decimal separator leads to Fraction from
// either earlier state, so ".5" passes.
enum class Scan { Sign, Digits, Fraction };

String SectionFormatOf(const String& s, const String& Allowed) {
  const TFormatSettings& settings = FormatSettings();
  String format;
  for (char c : s) {
    if (IsDigit(c)) format += '0';
    else if (c == settings.DecimalSeparator) format += '.';
    else if (c == settings.ThousandSeparator) format += ',';
    else if (IsIn(c, Allowed)) format += c;
  }
  // "1234" maps to "0000", which would pad shorter numbers with zeros, so it is reduced to "0".
  if (format.find_first_not_of('0') == String::npos) return "0";
  return format;
}

}  // namespace

bool IsNumericText(const String& s, const String& Allowed) {
  const TFormatSettings& settings = FormatSettings();
  Scan state = Scan::Sign;
  bool digit = false;
  for (char c : s) {
    if (IsDigit(c)) {
      digit = true;
      if (state == Scan::Sign) state = Scan::Digits;
      continue;
    }
    switch (state) {
      case Scan::Sign:
        if (c == settings.DecimalSeparator) state = Scan::Fraction;
        else if (c != '+' && c != '-' && !IsIn(c, Allowed)) return false;
        break;
      case Scan::Digits:
        if (c == settings.DecimalSeparator) state = Scan::Fraction;
        else if (c != settings.ThousandSeparator && !IsIn(c, Allowed)) return false;
        break;
      case Scan::Fraction:
        if (!IsIn(c, Allowed)) return false;
        break;
    }
  }
  // A sign or a point alone is a placeholder, not a zero.
  return s.empty() || digit;
}

String NumberFormatOf(const String& s, const String& Allowed) {
  const bool parenthesised =
      s.size() >= 2 && s.front() == '(' && s.back() == ')' && IsIn('(', Allowed) && IsIn(')', Allowed);
  if (!parenthesised) return SectionFormatOf(s, Allowed);
  // With both parentheses allowed, "(1,234.50)" gives "0,000.00;(0,000.00)".
  const String inner = SectionFormatOf(s.substr(1, s.size() - 2), Allowed);
  return inner + ";(" + inner + ")";
}
