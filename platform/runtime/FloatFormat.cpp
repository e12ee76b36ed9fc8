// Float and Currency text: decimal digits first, rounded once half up as text, then laid out.
#include "platform/runtime/FloatFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/runtime/Exceptions.h"

namespace {

// Digits are handled throughout as a TFloatRec whose value is 0.Digits x 10^Exponent: 123.45 is
// "12345" with Exponent 3, and 0.05 is "5" with Exponent -1. Zero is an empty digit string.
// Formatting takes exact digits from Digits18 or CurrencyDigits, rounds that text, then lays it
// out; reading goes the other way through ParseDecimal. This constant caps the significant digits
// that a float conversion produces and that a caller may ask for.
constexpr int kMaxPrecision = 18;
// Significant digits shown when the caller names no precision. Three fewer than are produced, so
// binary noise rounds away: a double holding 0.30000000000000004 prints as 0.3.
constexpr int kGeneralPrecision = 15;

// Keeps the canonical form that the layout code relies on: no trailing zeros, and zero as empty
// digits with Exponent 0 and no sign. 1200 becomes "12" with Exponent 4. Clearing the sign here is
// why -0.001 rounded to two decimals loses its minus.
void StripTrailingZeros(TFloatRec& rec) {
  while (!rec.Digits.empty() && rec.Digits.back() == '0') rec.Digits.pop_back();
  if (rec.Digits.empty()) {
    rec.Exponent = 0;
    rec.Negative = false;
  }
}

// Infinity and NaN are marked by reserved Exponent values, so this must be asked before Exponent
// is used as a number.
bool IsSpecial(const TFloatRec& rec) {
  return rec.Exponent == TFloatRec::kInfinity || rec.Exponent == TFloatRec::kNaN;
}

// Keeps the first `keep` digits, adding one in the last kept place when the next digit is 5 or more.
void RoundAt(TFloatRec& rec, int keep) {
  // With no digit beyond the kept ones there is nothing to round, and the digit read below would
  // lie past the end of the string.
  if (IsSpecial(rec) || keep >= static_cast<int>(rec.Digits.size())) return;
  // A negative count means the first digit lies at least one place below the rounding digit, so
  // the value is under half a unit and becomes zero. 0.004 to one decimal: "4", Exponent -2, keep
  // -1.
  if (keep < 0) {
    rec.Digits.clear();
    StripTrailingZeros(rec);
    return;
  }
  // The deciding digit is the first dropped one. With keep 0 that is the leading digit: 0.06 to
  // one decimal keeps nothing, rounds up, and the carry branch below yields "1" with Exponent 0,
  // which is 0.1.
  const bool up = rec.Digits[static_cast<size_t>(keep)] >= '5';
  rec.Digits.resize(static_cast<size_t>(keep));
  if (up) {
    int i = keep - 1;
    while (i >= 0 && rec.Digits[static_cast<size_t>(i)] == '9') rec.Digits[static_cast<size_t>(i--)] = '0';
    if (i >= 0) {
      ++rec.Digits[static_cast<size_t>(i)];
    } else {
      // Every kept digit was 9, or none was kept, so the carry makes a new leading digit and the
      // point moves right. "9996" kept to 3 becomes "1000" with Exponent one higher, then "1" once
      // the zeros are stripped.
      rec.Digits.insert(rec.Digits.begin(), '1');
      ++rec.Exponent;
    }
  }
  // Needed after a plain cut as well as after a carry, since either can leave zeros at the end or
  // no digits at all.
  StripTrailingZeros(rec);
}

void RoundSignificant(TFloatRec& rec, int precision) { RoundAt(rec, std::clamp(precision, 1, kMaxPrecision)); }
// Exponent counts the digits before the point, so adding the decimals gives the digits to keep:
// 123.456 to two decimals keeps 3 + 2 = 5, giving 123.46.
void RoundDecimals(TFloatRec& rec, int decimals) { RoundAt(rec, rec.Exponent + decimals); }
// One rounding at whichever comes first: the last significant digit or the last decimal.
// Rounding twice (to the precision, then to the decimals) would turn 2.67499999999999982
// into 2.675 and then 2.68.
void RoundOnce(TFloatRec& rec, int precision, int decimals) {
  // Tested here as well as in RoundAt, because the next line already does arithmetic on Exponent.
  if (IsSpecial(rec)) return;
  RoundAt(rec, std::min(std::clamp(precision, 1, kMaxPrecision), rec.Exponent + decimals));
}

// The exactly rounded 18 significant digits of the binary value.
TFloatRec Digits18(Extended value) {
  TFloatRec rec;
  // NaN goes first: it carries no meaningful sign, and no digits can be taken from it.
  if (std::isnan(value)) {
    rec.Exponent = TFloatRec::kNaN;
    return rec;
  }
  rec.Negative = std::signbit(value);
  if (std::isinf(value)) {
    rec.Exponent = TFloatRec::kInfinity;
    return rec;
  }
  if (value == 0) {
    // Negative zero compares equal to 0 but has its sign bit set; without this it would print with
    // a minus.
    rec.Negative = false;
    return rec;
  }
  char buf[64];
  const Extended magnitude = std::fabs(value);
  // Narrowing is only a test here: the double is used when it equals the magnitude exactly,
  // otherwise the wider value is converted.
  const double asDouble = static_cast<double>(magnitude);
  // Same exact value, same digits; the double conversion is several times faster.
  const auto r = asDouble == magnitude
                     ? std::to_chars(buf, buf + sizeof buf, asDouble, std::chars_format::scientific, kMaxPrecision - 1)
                     : std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, kMaxPrecision - 1);
  const char* p = buf;
  // Collects the mantissa without its point and stops at the 'e', which p must still address when
  // the exponent is read below.
  for (; p < r.ptr && *p != 'e'; ++p)
    if (*p != '.') rec.Digits += *p;
  int exponent = 0;
  // std::from_chars accepts a leading '-' but not a '+', so the plus sign is stepped over first.
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), r.ptr, exponent);
  // Scientific text has one digit before the point, a TFloatRec has none: 1.5e+02 is stored as
  // 0.15 x 10^3.
  rec.Exponent = exponent + 1;
  StripTrailingZeros(rec);
  return rec;
}

// Exact decimal digits of a Currency, with no trip through binary floating point. Units are
// ten-thousandths, hence the 4 taken from the digit count: 12.5 is 125000 units, six digits, so
// Exponent 2 and, once stripped, "125". The result may hold 19 digits, one more than
// kMaxPrecision.
TFloatRec CurrencyDigits(Currency value) {
  TFloatRec rec;
  const Int64 units = value.Units();
  rec.Negative = units < 0;
  // Negated as unsigned, since the lowest Int64 has no positive counterpart and a signed negation
  // would overflow.
  const UInt64 magnitude = units < 0 ? 0ull - static_cast<UInt64>(units) : static_cast<UInt64>(units);
  rec.Digits = std::to_string(magnitude);
  rec.Exponent = static_cast<int>(rec.Digits.size()) - 4;
  StripTrailingZeros(rec);
  return rec;
}

// These texts ignore precision, digits and separators. ParseDecimal does not accept them, so they
// cannot be read back.
String SpecialText(const TFloatRec& rec) {
  if (rec.Exponent == TFloatRec::kNaN) return "NAN";
  return rec.Negative ? "-INF" : "INF";
}

// Reads '0' on both sides of the stored digits, which restores the stripped trailing zeros and
// supplies the zeros between the point and the first digit of a small number.
char DigitAt(const TFloatRec& rec, int position) {
  return position >= 0 && position < static_cast<int>(rec.Digits.size()) ? rec.Digits[static_cast<size_t>(position)] : '0';
}

// Pads up to the point: "12" with Exponent 4 gives "1200". The result is empty when the value is
// below 1, so callers add their own "0" where they want one.
String IntegerDigits(const TFloatRec& rec) {
  String r;
  for (int i = 0; i < rec.Exponent; ++i) r += DigitAt(rec, i);
  return r;
}

// Cuts without rounding, so rec must be rounded to count decimals beforehand. For 0.05 (Exponent
// -1) the positions read are -1 and 0, giving "05".
String FractionDigits(const TFloatRec& rec, int count) {
  String r;
  for (int i = 0; i < count; ++i) r += DigitAt(rec, rec.Exponent + i);
  return r;
}

// A '\0' separator means no grouping.
String GroupThousands(const String& digits, char separator) {
  if (separator == '\0' || digits.size() <= 3) return digits;
  String r;
  for (size_t i = 0; i < digits.size(); ++i) {
    r += digits[i];
    const size_t remaining = digits.size() - 1 - i;
    // Counting from the right puts the separators of 1234567 after the 1 and the 4; the test for
    // zero keeps one from following the last digit.
    if (remaining > 0 && remaining % 3 == 0) r += separator;
  }
  return r;
}

// A minus is written whenever it is due; alwaysSign only governs the plus. minDigits pads with
// zeros and never cuts: 4 with two digits gives "04", 123 stays "123".
String ExponentText(int exponent, bool alwaysSign, int minDigits) {
  String r;
  if (exponent < 0) {
    r += '-';
  } else if (alwaysSign) {
    r += '+';
  }
  String digits = std::to_string(exponent < 0 ? -exponent : exponent);
  if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, static_cast<size_t>(minDigits) - digits.size(), '0');
  return r + digits;
}

// ffGeneral on digits already rounded to `precision`.
String GeneralText(const TFloatRec& rec, int precision, int expDigits, const TFormatSettings& fs) {
  if (IsSpecial(rec)) return SpecialText(rec);
  if (rec.Digits.empty()) return "0";
  String r = rec.Negative ? "-" : "";
  const int n = static_cast<int>(rec.Digits.size());
  // Plain notation holds while the integer part fits the precision and at most three zeros follow
  // the point: 0.0001 (Exponent -3) stays as it is, 0.00001 becomes 1E-5. At precision 15, 1E15
  // has Exponent 16 and goes scientific.
  if (rec.Exponent > precision || rec.Exponent < -3) {
    r += rec.Digits[0];
    if (n > 1) r += fs.DecimalSeparator + rec.Digits.substr(1);
    return r + "E" + ExponentText(rec.Exponent - 1, false, std::clamp(expDigits, 0, 4));
  }
  r += rec.Exponent > 0 ? IntegerDigits(rec) : String("0");
  // Digits left after the point. It is zero or negative for whole numbers, where no separator is
  // written; for 0.0001 it is 1 + 3 = 4, giving "0001".
  const int fraction = n - rec.Exponent;
  if (fraction > 0) r += fs.DecimalSeparator + FractionDigits(rec, fraction);
  return r;
}

// Unlike GeneralText this pads the mantissa to exactly precision digits: 1234.5 at precision 3
// gives 1.23E+3. rec must already be rounded to that precision.
String ExponentFormText(const TFloatRec& rec, int precision, int expDigits, const TFormatSettings& fs) {
  if (IsSpecial(rec)) return SpecialText(rec);
  String r = rec.Negative ? "-" : "";
  r += DigitAt(rec, 0);
  if (precision > 1) {
    r += fs.DecimalSeparator;
    for (int i = 1; i < precision; ++i) r += DigitAt(rec, i);
  }
  // Zero has Exponent 0, which would otherwise print as a power of -1.
  const int exponent = rec.Digits.empty() ? 0 : rec.Exponent - 1;
  return r + "E" + ExponentText(exponent, true, std::clamp(expDigits, 0, 4));
}

// The unsigned amount with `digits` decimals, grouped when asked.
String FixedMagnitude(const TFloatRec& rec, int digits, bool grouped, const TFormatSettings& fs) {
  // rec must already be rounded to `digits` decimals, because the fraction is only cut or padded.
  // The sign is left to the caller, since currency layouts place it in different spots.
  String whole = rec.Exponent > 0 ? IntegerDigits(rec) : String("0");
  if (grouped) whole = GroupThousands(whole, fs.ThousandSeparator);
  if (digits > 0) whole += fs.DecimalSeparator + FractionDigits(rec, digits);
  return whole;
}

// Takes the unsigned amount and places the symbol and the sign by the settings. With "$" and 1.00,
// negative layout 1 gives -$1.00 and 8 gives -1.00 $. Numbers outside the listed cases fall back
// to $1.00 and ($1.00).
String CurrencyText(const String& amount, bool negative, const TFormatSettings& fs) {
  const String& c = fs.CurrencyString;
  if (!negative) {
    switch (fs.CurrencyFormat) {
      case 1: return amount + c;
      case 2: return c + " " + amount;
      case 3: return amount + " " + c;
      default: return c + amount;
    }
  }
  switch (fs.NegCurrFormat) {
    case 1: return "-" + c + amount;
    case 2: return c + "-" + amount;
    case 3: return c + amount + "-";
    case 4: return "(" + amount + c + ")";
    case 5: return "-" + amount + c;
    case 6: return amount + "-" + c;
    case 7: return amount + c + "-";
    case 8: return "-" + amount + " " + c;
    case 9: return "-" + c + " " + amount;
    case 10: return amount + " " + c + "-";
    case 11: return c + " " + amount + "-";
    case 12: return c + " -" + amount;
    case 13: return amount + "- " + c;
    case 14: return "(" + c + " " + amount + ")";
    case 15: return "(" + amount + " " + c + ")";
    default: return "(" + c + amount + ")";
  }
}

// Lays out digits with the fixed formats; `rec` holds the unrounded digits.
String FormatFixedKinds(TFloatRec rec, TFloatFormat format, int precision, int digits, const TFormatSettings& fs) {
  if (IsSpecial(rec)) return SpecialText(rec);
  digits = std::clamp(digits, 0, kMaxPrecision);
  // The integer part needs more digits than the precision grants, so fixed notation would show
  // invented zeros. 123456 at precision 4 becomes 1.235E5.
  if (rec.Exponent > precision) {
    RoundSignificant(rec, precision);
    return GeneralText(rec, precision, 0, fs);
  }
  RoundOnce(rec, precision, digits);
  // Tested again because a carry can lengthen the integer part: 999.96 at precision 3 rounds to
  // 1000, whose Exponent 4 no longer fits, and prints as 1E3.
  if (rec.Exponent > precision) return GeneralText(rec, precision, 0, fs);
  // The precision may have cut sooner than the decimals; the missing places are then zeros:
  // 1.23456 at precision 3 with 4 decimals gives 1.2300.
  const String amount = FixedMagnitude(rec, digits, format != ffFixed, fs);
  if (format == ffCurrency) return CurrencyText(amount, rec.Negative, fs);
  return rec.Negative ? "-" + amount : amount;
}

// rec must hold unrounded digits, as each branch rounds once for its own layout. `digits` means
// decimals in the fixed formats but the least number of exponent digits in the general and
// exponent ones.
String FloatText(TFloatRec rec, TFloatFormat format, int precision, int digits, const TFormatSettings& fs) {
  precision = std::clamp(precision, 1, kMaxPrecision);
  switch (format) {
    case ffGeneral:
      RoundSignificant(rec, precision);
      return GeneralText(rec, precision, digits, fs);
    case ffExponent:
      RoundSignificant(rec, precision);
      return ExponentFormText(rec, precision, digits, fs);
    default:
      return FormatFixedKinds(rec, format, precision, digits, fs);
  }
}

// ---- picture formats ----

struct Token {
  // Zero and Hash are both digit placeholders. ApplyPicture treats them alike, because the
  // difference is already held in the picture's minInteger and minFraction.
  enum Kind { Zero, Hash, Point, Literal, Exponent } kind;
  String text;          // Literal
  bool alwaysSign = false;  // Exponent: E+ rather than E-
  char letter = 'E';
  int minDigits = 0;
};

// One parsed section: the tokens in writing order, plus the counts needed to round the value and
// trim its digits before any token is written.
struct Picture {
  std::vector<Token> tokens;
  int integerPlaces = 0;   // placeholders before the point
  int minInteger = 0;      // from the first 0 before the point
  int fractionPlaces = 0;  // placeholders after the point
  int minFraction = 0;     // up to the last 0 after the point
  bool thousands = false;
  bool scientific = false;
};

// Cuts the format at semicolons outside quotes into one to three sections. The quotes stay in the
// text because ParsePicture needs them to recognise literals.
std::vector<String> SplitSections(const String& format) {
  std::vector<String> sections(1);
  char quote = 0;
  for (char c : format) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      // A third separator ends the scan, so whatever follows it is ignored.
      if (sections.size() == 3) break;
      sections.emplace_back();
      continue;
    }
    sections.back() += c;
  }
  return sections;
}

Picture ParsePicture(const String& s) {
  Picture p;
  bool afterPoint = false;
  int firstZero = -1;
  // Neighbouring literal characters share one token.
  auto literal = [&](const String& text) {
    if (!p.tokens.empty() && p.tokens.back().kind == Token::Literal) {
      p.tokens.back().text += text;
    } else {
      p.tokens.push_back({Token::Literal, text});
    }
  };
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"' || c == '\'') {
      const size_t end = s.find(c, i + 1);
      // An unclosed quote takes the rest of the section as literal text.
      literal(s.substr(i + 1, (end == String::npos ? s.size() : end) - i - 1));
      // Leaves i on the closing quote, or at the end of the text, and the loop's own increment
      // steps past it.
      i = end == String::npos ? s.size() : end;
    } else if ((c == '0' || c == '#') && !p.scientific) {
      p.tokens.push_back({c == '0' ? Token::Zero : Token::Hash, ""});
      if (afterPoint) {
        ++p.fractionPlaces;
        // The last 0 wins, so a # before it counts as required too: "0.0#0#" has four places and
        // at least three shown.
        if (c == '0') p.minFraction = p.fractionPlaces;
      } else {
        if (c == '0' && firstZero < 0) firstZero = p.integerPlaces;
        ++p.integerPlaces;
      }
    } else if (c == '.' && !afterPoint && !p.scientific) {
      afterPoint = true;
      p.tokens.push_back({Token::Point, ""});
    } else if (c == ',' && !p.scientific) {
      p.thousands = true;  // anywhere in the section, even after the point
    } else if ((c == 'E' || c == 'e') && !p.scientific && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
      Token t{Token::Exponent, ""};
      t.letter = c;
      t.alwaysSign = s[i + 1] == '+';
      i += 2;
      while (i < s.size() && s[i] == '0' && t.minDigits < 4) {
        ++t.minDigits;
        ++i;
      }
      // Steps back onto the last character used, since the loop increments i itself.
      --i;
      p.scientific = true;
      p.tokens.push_back(t);
    } else {
      literal(String(1, c));
    }
  }
  // Every place from the first 0 to the point must show a digit: "#,##0" has 4 places with the 0
  // at index 3, so 1; "0##" gives 3.
  if (firstZero >= 0) p.minInteger = p.integerPlaces - firstZero;
  return p;
}

// Writes the digits into the picture. `rec` is rounded for this picture already.
String ApplyPicture(const Picture& p, const TFloatRec& rec, const TFormatSettings& fs) {
  String whole;
  String fraction;
  String exponent;
  // The mantissa fills all integer places, and the exponent makes up for them: 12345 under
  // "0.00E+00" gives 1.23E+04, under "00.0E+0" it gives 12.3E+3.
  if (p.scientific) {
    const bool zero = rec.Digits.empty();
    for (int i = 0; i < p.integerPlaces; ++i) whole += DigitAt(rec, i);
    // Zero has no leading digit to fill the # places with, so only the required zeros remain.
    if (zero && p.minInteger < p.integerPlaces) whole = String(static_cast<size_t>(p.minInteger), '0');
    for (int i = 0; i < p.fractionPlaces; ++i) fraction += DigitAt(rec, p.integerPlaces + i);
    const int e = zero ? 0 : rec.Exponent - p.integerPlaces;
    for (const Token& t : p.tokens)
      if (t.kind == Token::Exponent) exponent = t.letter + ExponentText(e, t.alwaysSign, t.minDigits);
  } else {
    // Left empty below 1, so that "#.00" shows .50 for 0.5; the padding to minInteger supplies the
    // zero where the picture asks for one.
    whole = rec.Exponent > 0 ? IntegerDigits(rec) : String();
    fraction = FractionDigits(rec, p.fractionPlaces);
  }
  if (static_cast<int>(whole.size()) < p.minInteger) whole.insert(0, static_cast<size_t>(p.minInteger) - whole.size(), '0');
  while (static_cast<int>(fraction.size()) > p.minFraction && fraction.back() == '0') fraction.pop_back();

  const int wholeLength = static_cast<int>(whole.size());
  const bool group = p.thousands && !p.scientific && fs.ThousandSeparator != '\0';
  String out;
  auto putWholeDigit = [&](int index) {
    out += whole[static_cast<size_t>(index)];
    const int remaining = wholeLength - 1 - index;
    if (group && remaining > 0 && remaining % 3 == 0) out += fs.ThousandSeparator;
  };
  int integerPlace = 0;
  int fractionPlace = 0;
  // With no integer places there is no placeholder to carry the integer digits, so they are
  // written at the point instead: 12.5 under ".00" gives 12.50.
  bool wholeWritten = p.integerPlaces > 0;
  for (const Token& t : p.tokens) {
    switch (t.kind) {
      case Token::Literal:
        out += t.text;
        break;
      case Token::Exponent:
        out += exponent;
        break;
      case Token::Point:
        if (!wholeWritten) {
          for (int i = 0; i < wholeLength; ++i) putWholeDigit(i);
          wholeWritten = true;
        }
        // The separator goes when trimming left no fraction: 5 under "0.##" prints as 5.
        if (!fraction.empty()) out += fs.DecimalSeparator;
        break;
      case Token::Zero:
      case Token::Hash:
        // The counts, not the point, tell the two sides apart: all integer placeholders come
        // before the point, so once they are used up the rest belong to the fraction. Trimmed
        // places write nothing.
        if (fractionPlace > 0 || integerPlace >= p.integerPlaces) {
          if (fractionPlace < static_cast<int>(fraction.size())) out += fraction[static_cast<size_t>(fractionPlace)];
          ++fractionPlace;
        } else {
          // Digits are right-aligned to the places; the first place takes any surplus.
          const int last = wholeLength - p.integerPlaces + integerPlace;
          const int first = integerPlace == 0 ? 0 : last;
          for (int i = std::max(first, 0); i <= last; ++i) putWholeDigit(i);
          ++integerPlace;
        }
        break;
    }
  }
  // Reached when the picture has neither integer places nor a point. The integer digits follow the
  // literals: 12 under "abc" gives abc12, while zero adds nothing.
  if (!wholeWritten) {
    for (int i = 0; i < wholeLength; ++i) putWholeDigit(i);
  }
  return out;
}

// Picks the section by sign, rounds for it, and falls back to the zero section when the
// value rounds to zero. Pictures round the 18 digits once, at their own last place.
String FormatPicture(const String& format, const TFloatRec& rec, const TFormatSettings& fs) {
  const std::vector<String> sections = SplitSections(format);
  // An empty section counts as absent, so "0.00;;x" formats negative values with the first
  // section.
  auto has = [&](size_t i) { return sections.size() > i && !sections[i].empty(); };
  const bool negative = rec.Negative;
  size_t section = 0;
  if (rec.Digits.empty() && has(2)) {
    section = 2;
  } else if (negative && has(1)) {
    section = 1;
  }
  Picture picture = ParsePicture(sections[section]);
  // More integer digits than the expansion holds: the general form instead of made-up zeros.
  if (!picture.scientific && rec.Exponent > kMaxPrecision) {
    TFloatRec general = rec;
    RoundSignificant(general, kGeneralPrecision);
    return GeneralText(general, kGeneralPrecision, 0, fs);
  }
  TFloatRec rounded = rec;
  if (picture.scientific) {
    // A picture without any placeholder still keeps one digit.
    RoundSignificant(rounded, std::max(picture.integerPlaces + picture.fractionPlaces, 1));
  } else {
    RoundDecimals(rounded, picture.fractionPlaces);
  }
  // The zero section can only be chosen for good after rounding: 0.001 under "0.00;;nil" starts in
  // the first section, rounds to nothing and ends as "nil". No second rounding is needed, because
  // the digits are already empty.
  if (rounded.Digits.empty() && !rec.Digits.empty() && has(2)) {
    section = 2;
    picture = ParsePicture(sections[2]);
  }
  const String text = ApplyPicture(picture, rounded, fs);
  // Only the first section gets the automatic minus; the others write their own signs.
  return section == 0 && negative && !rounded.Digits.empty() ? "-" + text : text;
}

// ---- reading ----

struct ParsedNumber {
  bool negative = false;
  String digits;       // without leading zeros
  Int64 exponent = 0;  // value = digits x 10^exponent
};

// Splits text into sign, digits and a decimal exponent: value = digits x 10^exponent.
bool ParseDecimal(const String& text, char decimalSeparator, ParsedNumber& out) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  if (i < n && (text[i] == '+' || text[i] == '-')) out.negative = text[i++] == '-';
  bool anyDigit = false;
  bool point = false;
  Int64 exponent = 0;
  for (; i < n; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      // Tracked apart from out.digits, which stays empty for a valid "0" or "0.00".
      anyDigit = true;
      if (!(out.digits.empty() && c == '0')) out.digits += c;
      if (point) --exponent;
    } else if (c == decimalSeparator && !point) {
      point = true;
    } else {
      break;
    }
  }
  // Every fraction digit moved the exponent, dropped leading zeros too: "0.05" is 5 x 10^-2.
  if (!anyDigit) return false;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool expNegative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) expNegative = text[i++] == '-';
    Int64 e = 0;
    bool expDigit = false;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
      expDigit = true;
      // Further exponent digits are read but not added, so a very long exponent cannot overflow;
      // it stays below 1000000.
      if (e < 100000) e = e * 10 + (text[i] - '0');
    }
    if (!expDigit) return false;
    exponent += expNegative ? -e : e;
  }
  while (i < n && text[i] == ' ') ++i;
  // Anything left over, such as a second separator or a letter, makes the whole text invalid.
  if (i != n) return false;
  out.exponent = exponent;
  return true;
}

[[noreturn]] void RaiseInvalidFloat(const String& s) {
  throw EConvertError("'" + s + "' is not a valid floating point value");
}

}  // namespace

// Specials pass through with their marker Exponent intact. The precision is limited to 1..18, and
// whichever limit cuts first decides the single rounding.
void FloatToDecimal(TFloatRec& result, Extended value, int precision, int decimals) {
  result = Digits18(value);
  RoundOnce(result, precision, decimals);
}

void CurrToDecimal(TFloatRec& result, Currency value, int decimals) {
  result = CurrencyDigits(value);
  RoundDecimals(result, decimals);
}

String FloatToStr(Extended value) { return FloatToStr(value, FormatSettings()); }
String FloatToStr(Extended value, const TFormatSettings& settings) {
  return FloatText(Digits18(value), ffGeneral, kGeneralPrecision, 0, settings);
}

String FloatToStrF(Extended value, TFloatFormat format, int precision, int digits) {
  return FloatToStrF(value, format, precision, digits, FormatSettings());
}
String FloatToStrF(Extended value, TFloatFormat format, int precision, int digits, const TFormatSettings& settings) {
  return FloatText(Digits18(value), format, precision, digits, settings);
}

String FormatFloat(const String& format, Extended value) { return FormatFloat(format, value, FormatSettings()); }
String FormatFloat(const String& format, Extended value, const TFormatSettings& settings) {
  const TFloatRec rec = Digits18(value);
  // Infinity and NaN must not reach the picture code, which would take their marker Exponent for a
  // digit count.
  if (format.empty() || IsSpecial(rec)) return FloatToStr(value, settings);
  return FormatPicture(format, rec, settings);
}

String FormatCurr(const String& format, Currency value) { return FormatCurr(format, value, FormatSettings()); }
String FormatCurr(const String& format, Currency value, const TFormatSettings& settings) {
  if (format.empty()) return CurrToStr(value, settings);
  return FormatPicture(format, CurrencyDigits(value), settings);
}

String CurrToStr(Currency value) { return CurrToStr(value, FormatSettings()); }
String CurrToStr(Currency value, const TFormatSettings& settings) {
  // Nineteen places: a Currency never needs the scientific form.
  return GeneralText(CurrencyDigits(value), 19, 0, settings);
}

String CurrToStrF(Currency value, TFloatFormat format, int digits) {
  return CurrToStrF(value, format, digits, FormatSettings());
}
String CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& settings) {
  // No precision applies to a Currency: the fixed formats round only at the decimals and never
  // switch to scientific form, as FormatFixedKinds may.
  TFloatRec rec = CurrencyDigits(value);
  switch (format) {
    case ffGeneral:
      return GeneralText(rec, 19, digits, settings);
    case ffExponent:
      RoundSignificant(rec, kMaxPrecision);
      return ExponentFormText(rec, kMaxPrecision, digits, settings);
    default: {
      digits = std::clamp(digits, 0, kMaxPrecision);
      RoundDecimals(rec, digits);
      const String amount = FixedMagnitude(rec, digits, format != ffFixed, settings);
      if (format == ffCurrency) return CurrencyText(amount, rec.Negative, settings);
      return rec.Negative ? "-" + amount : amount;
    }
  }
}

// Returns false for malformed text and for values too large, and writes `value` only on success.
// Values too small to represent become zero.
bool TextToFloat(const String& text, Extended& value, const TFormatSettings& settings) {
  ParsedNumber parsed;
  if (!ParseDecimal(text, settings.DecimalSeparator, parsed)) return false;
  if (parsed.digits.empty()) {
    value = 0;
    return true;
  }
  // The power of ten just above the value: 12.5 is "125" with exponent -1, so 2. Judging size by
  // it treats "0.001E3" and "1" alike.
  const Int64 magnitude = parsed.exponent + static_cast<Int64>(parsed.digits.size());
  if (magnitude > 5000) return false;
  if (magnitude < -5000) {
    value = 0;
    return true;
  }
  // Rebuilt without any separator, since std::from_chars knows only the point: "12,5" read with a
  // comma becomes 125e-1.
  const String normal = parsed.digits + "e" + std::to_string(parsed.exponent);
  Extended v = 0;
  const auto r = std::from_chars(normal.data(), normal.data() + normal.size(), v);
  // This one error code covers both overflow and underflow and leaves v unchanged, so the
  // magnitude decides between failing and returning zero.
  if (r.ec == std::errc::result_out_of_range) {
    if (magnitude > 0) return false;
    v = 0;
  } else if (r.ec != std::errc()) {
    return false;
  }
  value = parsed.negative ? -v : v;
  return true;
}

// Works in whole ten-thousandths and never passes through a float. Digits beyond the fourth
// decimal are rounded half to even, unlike the half-up rounding used when writing. `value` is
// changed only on success.
bool TextToFloat(const String& text, Currency& value, const TFormatSettings& settings) {
  ParsedNumber parsed;
  if (!ParseDecimal(text, settings.DecimalSeparator, parsed)) return false;
  const String& d = parsed.digits;
  const Int64 shift = parsed.exponent + 4;  // digits x 10^shift units
  const Int64 length = static_cast<Int64>(d.size());
  // At length + shift = 0 the first digit is tenths of a unit and may still round up: 0.00006
  // becomes 0.0001. Only smaller values are dropped here.
  if (d.empty() || length + shift < 0) {  // below a tenth of a unit
    value = Currency();
    return true;
  }
  // No Currency has more than 19 digits of units. The test also bounds the loops below and keeps
  // the 128-bit total from overflowing.
  if (length + shift > 19) return false;
  unsigned __int128 units = 0;
  const Int64 keep = std::min(length, length + shift);
  for (Int64 i = 0; i < keep; ++i) units = units * 10 + static_cast<unsigned>(d[static_cast<size_t>(i)] - '0');
  // Runs only for a positive shift, when all digits were kept: "12.345" has shift 1, so 12345
  // becomes 123450 units.
  for (Int64 i = 0; i < shift; ++i) units *= 10;
  if (keep < length) {
    const char next = d[static_cast<size_t>(keep)];
    const bool restNonZero = d.find_first_not_of('0', static_cast<size_t>(keep) + 1) != String::npos;
    // An exact half goes to the even neighbour: 1.00005 gives 1.0000 and 1.00015 gives 1.0002. Any
    // nonzero digit after the 5 makes it more than half and rounds up.
    if (next > '5' || (next == '5' && (restNonZero || (units & 1) != 0))) ++units;
  }
  // The negative range reaches one unit further than the positive one.
  const unsigned __int128 limit = parsed.negative ? static_cast<unsigned __int128>(INT64_MAX) + 1 : INT64_MAX;
  if (units > limit) return false;
  // Negated as unsigned so that the lowest value, whose magnitude does not fit an Int64, comes out
  // right.
  const Int64 signedUnits = parsed.negative ? static_cast<Int64>(0ull - static_cast<UInt64>(units)) : static_cast<Int64>(units);
  value = Currency::FromUnits(signedUnits);
  return true;
}

Extended StrToFloat(const String& s) { return StrToFloat(s, FormatSettings()); }
Extended StrToFloat(const String& s, const TFormatSettings& settings) {
  // Left unset on purpose: it is read only after TextToFloat succeeded, and a failure throws.
  Extended v;
  if (!TextToFloat(s, v, settings)) RaiseInvalidFloat(s);
  return v;
}

Extended StrToFloatDef(const String& s, Extended defaultValue) { return StrToFloatDef(s, defaultValue, FormatSettings()); }
Extended StrToFloatDef(const String& s, Extended defaultValue, const TFormatSettings& settings) {
  Extended v;
  return TextToFloat(s, v, settings) ? v : defaultValue;
}

bool TryStrToFloat(const String& s, Extended& value) { return TextToFloat(s, value, FormatSettings()); }
bool TryStrToFloat(const String& s, Extended& value, const TFormatSettings& settings) {
  return TextToFloat(s, value, settings);
}

bool TryStrToFloat(const String& s, Double& value) { return TryStrToFloat(s, value, FormatSettings()); }
bool TryStrToFloat(const String& s, Double& value, const TFormatSettings& settings) {
  Extended v;
  if (!TextToFloat(s, v, settings)) return false;
  // An Extended may exceed what a Double holds; such text is refused and `value` keeps its old
  // content.
  if (std::fabs(v) > std::numeric_limits<Double>::max()) return false;
  value = static_cast<Double>(v);
  return true;
}

Currency StrToCurr(const String& s) { return StrToCurr(s, FormatSettings()); }
Currency StrToCurr(const String& s, const TFormatSettings& settings) {
  Currency v;
  if (!TextToFloat(s, v, settings)) RaiseInvalidFloat(s);
  return v;
}

Currency StrToCurrDef(const String& s, Currency defaultValue) {
  Currency v;
  return TextToFloat(s, v, FormatSettings()) ? v : defaultValue;
}

bool TryStrToCurr(const String& s, Currency& value) { return TextToFloat(s, value, FormatSettings()); }
bool TryStrToCurr(const String& s, Currency& value, const TFormatSettings& settings) {
  return TextToFloat(s, value, settings);
}
