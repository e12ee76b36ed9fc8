/*
 * Shows cell values by their number format codes. ReadNumberFormat finds or parses a code: Parse
 * splits it at semicolons, Tokenize cuts each section into tokens, Analyse settles what the tokens
 * mean and MarkPlain picks out simple sections. FormatValue then chooses a section by the value's
 * kind, its sign or the section's condition and passes it to the writer for numbers, dates or
 * texts. A parsed code is not changed again, so threads share it through a cache under a lock. A
 * code that cannot be read is a null pointer, and a number is then shown as General.
 */
#include "platform/automation/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/runtime/CodePages.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/NumberText.h"
#include "platform/runtime/SysUtils.h"

namespace {

// The order matters: IsDateTok takes every kind from Year2 on as a date's, so a new kind for
// numbers belongs before Year2.
enum class Tok {
  Literal, Digit, Point, Comma, Percent, Exponent, At, General,
  Year2, Year4, Month, Month2, MonthShort, MonthLong, MonthLetter, Day, Day2, DayShort, DayLong,
  Hour, Hour2, Minute, Minute2, Second, Second2, Fraction, AmPm, AP, ElapsedH, ElapsedM, ElapsedS,
  MonthOrMinute,  // m or mm before the pass that tells them apart
};

struct Token {
  Tok kind;
  String text;    // literal text; for Digit the placeholder; for AP/AmPm the letters as written
  int count = 0;  // Fraction: digits; Elapsed: letters; Exponent: 1 when '+'
};

enum class CondOp { None, Less, LessEq, Greater, GreaterEq, Equal, NotEqual };

// Tokenize fills the tokens and the condition, Analyse the figures for numbers and MarkPlain the
// last three fields; after that a section is only read.
struct Section {
  std::vector<Token> tokens;
  CondOp op = CondOp::None;
  double operand = 0;
  bool date = false;
  bool text = false;     // holds '@'
  bool general = false;  // holds "General"
  bool fraction = false; // "# ?/?": shown as General
  bool hasAmPm = false;
  // Numbers.
  int percent = 0;
  int scaling = 0;
  bool grouping = false;
  int decimals = 0;
  bool exponent = false;
  int integerPlaces = 0;
  bool engineering = false;
  // Digit places alone ("0", "#,##0.00"): '#' places before '0' places, '0' decimals, nothing
  // else shown. Such a section takes a shorter path that shows the same text.
  bool plain = false;
  bool point = false;
  int zeroPlaces = 0;  // the integer part's '0' places

  // A section without a condition takes any number, so in a code with conditions it catches what
  // the ones before it left.
  bool Matches(double v) const {
    switch (op) {
      case CondOp::Less: return v < operand;
      case CondOp::LessEq: return v <= operand;
      case CondOp::Greater: return v > operand;
      case CondOp::GreaterEq: return v >= operand;
      case CondOp::Equal: return v == operand;
      case CondOp::NotEqual: return v != operand;
      default: return true;
    }
  }
};

// True for MonthOrMinute as well, so a lone m already makes its section a date before its meaning
// is settled.
bool IsDateTok(Tok t) { return t >= Tok::Year2; }
bool IsHourTok(Tok t) { return t == Tok::Hour || t == Tok::Hour2 || t == Tok::ElapsedH; }
bool IsSecondTok(Tok t) { return t == Tok::Second || t == Tok::Second2 || t == Tok::ElapsedS; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool StartsWithNoCase(const String& s, size_t at, const char* word) {
  for (size_t k = 0; word[k]; ++k) {
    if (at + k >= s.size() || Lower(s[at + k]) != Lower(word[k])) return false;
  }
  return true;
}

size_t RunOf(const String& s, size_t at, char letter) {
  size_t n = 0;
  while (at + n < s.size() && Lower(s[at + n]) == letter) ++n;
  return n;
}

// Takes the text between the brackets: a condition, a currency tag, elapsed time or a colour.
// Anything else, an empty pair too, returns false and makes the whole code unreadable.
bool ReadBracket(const String& body, Section& section) {
  if (body.empty()) return false;
  const char first = body[0];
  if (first == '<' || first == '>' || first == '=') {
    size_t i = 1;
    // The two-character signs must be tried first, or the '=' of ">=100" would be left in front of
    // the number. That text gives GreaterEq and the operand 100.
    if (first == '<' && i < body.size() && body[i] == '=') section.op = CondOp::LessEq, ++i;
    else if (first == '<' && i < body.size() && body[i] == '>') section.op = CondOp::NotEqual, ++i;
    else if (first == '>' && i < body.size() && body[i] == '=') section.op = CondOp::GreaterEq, ++i;
    else section.op = first == '<' ? CondOp::Less : first == '>' ? CondOp::Greater : CondOp::Equal;
    double v = 0;
    if (!CTextToFloat(std::string_view(body).substr(i), v) || !std::isfinite(v)) return false;
    section.operand = v;
    return true;
  }
  if (first == '$') {
    // A currency or locale tag: the text before '-' is shown, the locale is not.
    const size_t dash = body.find('-');
    // For "$USD-409" the dash is at 4 and the three characters USD are shown; for "$-409" nothing
    // is left and no token is added.
    const String symbol = body.substr(1, dash == String::npos ? String::npos : dash - 1);
    if (!symbol.empty()) section.tokens.push_back({Tok::Literal, symbol});
    return true;
  }
  const String lower = LowerCase(body);
  // A bracket of one repeated letter counts on past a day or an hour. The number of letters is the
  // least number of digits, so [hh] shows 5 hours as 05.
  if (RunOf(lower, 0, 'h') == lower.size()) return section.tokens.push_back({Tok::ElapsedH, "", static_cast<int>(lower.size())}), true;
  if (RunOf(lower, 0, 'm') == lower.size()) return section.tokens.push_back({Tok::ElapsedM, "", static_cast<int>(lower.size())}), true;
  if (RunOf(lower, 0, 's') == lower.size()) return section.tokens.push_back({Tok::ElapsedS, "", static_cast<int>(lower.size())}), true;
  static const char* const kColours[] = {"black", "blue", "cyan", "green", "magenta", "red", "white", "yellow"};
  // Colours are accepted and dropped, since the result is plain text.
  for (const char* c : kColours) {
    if (lower == c) return true;
  }
  // Six or seven characters leave one or two digits, and only color1 to color56 pass.
  if (lower.rfind("color", 0) == 0 && lower.size() > 5 && lower.size() <= 7) {
    int n = 0;
    for (size_t i = 5; i < lower.size(); ++i) {
      if (lower[i] < '0' || lower[i] > '9') return false;
      n = n * 10 + (lower[i] - '0');
    }
    return n >= 1 && n <= 56;
  }
  return false;
}

// Cuts one section's text into tokens; false for a text that cannot be read.
bool Tokenize(const String& s, Section& section) {
  auto literal = [&section](const String& text) {
    if (!section.tokens.empty() && section.tokens.back().kind == Tok::Literal) section.tokens.back().text += text;
    else section.tokens.push_back({Tok::Literal, text});
  };
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    const char l = Lower(c);
    if (c == '"') {
      const size_t close = s.find('"', i + 1);
      if (close == String::npos) return false;
      literal(s.substr(i + 1, close - i - 1));
      i = close + 1;
    } else if (c == '\\') {
      if (i + 1 >= s.size()) return false;
      literal(s.substr(i + 1, 1));
      i += 2;
    } else if (c == '_') {
      if (i + 1 >= s.size()) return false;
      // The space stands in for the width of the next character, which is itself not shown.
      literal(" ");
      i += 2;
    } else if (c == '*') {
      if (i + 1 >= s.size()) return false;
      // The fill character is dropped with its star, because a text has no column width to fill.
      i += 2;
    } else if (c == '[') {
      const size_t close = s.find(']', i + 1);
      if (close == String::npos) return false;
      if (!ReadBracket(s.substr(i + 1, close - i - 1), section)) return false;
      i = close + 1;
    } else if (c == '0' || c == '#' || c == '?') {
      section.tokens.push_back({Tok::Digit, String(1, c)});
      ++i;
    } else if (c == '.') {
      section.tokens.push_back({Tok::Point, "."});
      ++i;
    } else if (c == ',') {
      section.tokens.push_back({Tok::Comma, ","});
      ++i;
    } else if (c == '%') {
      section.tokens.push_back({Tok::Percent, "%"});
      ++i;
    } else if (c == '@') {
      section.tokens.push_back({Tok::At, "@"});
      ++i;
    } else if (l == 'e' && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
      // An e counts as an exponent only with a sign behind it; otherwise no branch takes it and
      // the code is refused.
      section.tokens.push_back({Tok::Exponent, "E", s[i + 1] == '+' ? 1 : 0});
      i += 2;
    } else if (StartsWithNoCase(s, i, "general")) {
      section.tokens.push_back({Tok::General, ""});
      i += 7;
    } else if (StartsWithNoCase(s, i, "am/pm")) {
      section.tokens.push_back({Tok::AmPm, s.substr(i, 5)});
      i += 5;
    } else if (StartsWithNoCase(s, i, "a/p")) {
      section.tokens.push_back({Tok::AP, s.substr(i, 3)});
      i += 3;
    } else if (l == 'y') {
      const size_t n = RunOf(s, i, 'y');
      // One or two y give two digits of the year, three or more give all of it.
      section.tokens.push_back({n <= 2 ? Tok::Year2 : Tok::Year4, ""});
      i += n;
    } else if (l == 'd') {
      const size_t n = RunOf(s, i, 'd');
      section.tokens.push_back({n == 1 ? Tok::Day : n == 2 ? Tok::Day2 : n == 3 ? Tok::DayShort : Tok::DayLong, ""});
      i += n;
    } else if (l == 'm') {
      const size_t n = RunOf(s, i, 'm');
      // Up to two m stay undecided until TellMinutesFromMonths; three give the short name, four
      // the long name and five or more the first letter.
      Tok t = n <= 2 ? Tok::MonthOrMinute : n == 3 ? Tok::MonthShort : n == 4 ? Tok::MonthLong : Tok::MonthLetter;
      section.tokens.push_back({t, "", static_cast<int>(std::min<size_t>(n, 5))});
      i += n;
    } else if (l == 'h') {
      const size_t n = RunOf(s, i, 'h');
      section.tokens.push_back({n == 1 ? Tok::Hour : Tok::Hour2, ""});
      i += n;
    } else if (l == 's') {
      const size_t n = RunOf(s, i, 's');
      section.tokens.push_back({n == 1 ? Tok::Second : Tok::Second2, ""});
      // These characters show without quotes, as does any byte from 0x80 up, so text in the
      // settings' code page passes. Other letters need quotes or a backslash; bare, they make the
      // code unreadable.
      i += n;
    } else if (String("$-+/():!^&'~{}<>= ").find(c) != String::npos || static_cast<unsigned char>(c) >= 0x80) {
      literal(String(1, c));
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

// What kinds of token the section holds: text, General, date and time, an AM/PM marker.
void MarkWhatSectionHolds(Section& sec) {
  for (const Token& t : sec.tokens) {
    if (t.kind == Tok::At) sec.text = true;
    if (t.kind == Tok::General) sec.general = true;
    if (IsDateTok(t.kind)) sec.date = true;
    if (t.kind == Tok::AmPm || t.kind == Tok::AP) sec.hasAmPm = true;
  }
}

// m and mm are minutes after an hour or before a second, months otherwise.
void TellMinutesFromMonths(std::vector<Token>& toks) {
  for (size_t i = 0; i < toks.size(); ++i) {
    if (toks[i].kind != Tok::MonthOrMinute) continue;
    bool minute = false;
    // Only the nearest token that is not a literal counts on each side. In "h:mm" it is the hour
    // before, in "mm:ss" the second after, so both are minutes; in "yyyy-mm-dd" neither fits and
    // mm is the month.
    for (size_t k = i; k-- > 0;) {
      if (toks[k].kind == Tok::Literal) continue;
      minute = IsHourTok(toks[k].kind);
      break;
    }
    for (size_t k = i + 1; !minute && k < toks.size(); ++k) {
      if (toks[k].kind == Tok::Literal) continue;
      minute = IsSecondTok(toks[k].kind);
      break;
    }
    const bool two = toks[i].count == 2;
    toks[i].kind = minute ? (two ? Tok::Minute2 : Tok::Minute) : (two ? Tok::Month2 : Tok::Month);
  }
}

// A point followed by zeros after seconds shows fractions of a second; other points and commas
// are plain characters in a date. False when a number's token (a digit place, exponent, percent,
// '@' or General) is left over.
bool SettleDateCharacters(std::vector<Token>& toks) {
  std::vector<Token> out;
  for (size_t i = 0; i < toks.size(); ++i) {
    Token t = toks[i];
    // "ss.00" becomes the seconds and one Fraction token of 2 digits. At most three zeros are
    // taken; a fourth is left as a digit place and the check below refuses the code.
    if (t.kind == Tok::Point && i + 1 < toks.size() && toks[i + 1].kind == Tok::Digit && toks[i + 1].text == "0") {
      int n = 0;
      while (i + 1 < toks.size() && toks[i + 1].kind == Tok::Digit && toks[i + 1].text == "0" && n < 3) ++n, ++i;
      out.push_back({Tok::Fraction, "", n});
      continue;
    }
    if (t.kind == Tok::Digit || t.kind == Tok::Exponent || t.kind == Tok::Percent || t.kind == Tok::At ||
        t.kind == Tok::General) {
      return false;
    }
    if (t.kind == Tok::Point || t.kind == Tok::Comma) t = {Tok::Literal, t.text};
    out.push_back(t);
  }
  toks = std::move(out);
  return true;
}

// Integer places, decimals, the exponent and percent signs; a point after the first, or after
// the exponent, is a plain character. False for a second exponent or one without digits.
bool CountNumberPlaces(Section& sec) {
  auto& toks = sec.tokens;
  bool seenPoint = false, seenExp = false;
  for (size_t i = 0; i < toks.size(); ++i) {
    const Token& t = toks[i];
    if (t.kind == Tok::Digit) {
      if (seenExp) continue;
      if (seenPoint) ++sec.decimals;
      else ++sec.integerPlaces;
    } else if (t.kind == Tok::Point) {
      if (seenPoint || seenExp) toks[i].kind = Tok::Literal;
      else seenPoint = true;
    } else if (t.kind == Tok::Exponent) {
      if (seenExp) return false;
      seenExp = true;
      sec.exponent = true;
    } else if (t.kind == Tok::Percent) {
      ++sec.percent;
    }
  }
  if (!sec.exponent) return true;
  int expDigits = 0;
  bool after = false;
  // "0.00E+00" comes out with one integer place, two decimals and two exponent places; "0.00E+"
  // has no exponent places and is refused.
  for (const Token& t : toks) {
    if (t.kind == Tok::Exponent) after = true;
    else if (after && t.kind == Tok::Digit) ++expDigits;
  }
  return expDigits > 0;
}

// Commas: between digit places of the integer part they group, after the last digit place
// they divide by a thousand each, elsewhere they are plain characters.
void SettleCommas(Section& sec) {
  auto& toks = sec.tokens;
  for (size_t i = 0; i < toks.size(); ++i) {
    if (toks[i].kind != Tok::Comma) continue;
    // In "#,##0," the first comma has digit places on both sides and turns grouping on; the last
    // has none after it and adds one to scaling. 1234567 is then divided to 1234.567 and shown as
    // 1,235.
    bool digitBefore = false, digitAfterInInteger = false;
    for (size_t k = 0; k < i; ++k) digitBefore |= toks[k].kind == Tok::Digit;
    for (size_t k = i + 1; k < toks.size(); ++k) {
      if (toks[k].kind == Tok::Point || toks[k].kind == Tok::Exponent) break;
      digitAfterInInteger |= toks[k].kind == Tok::Digit;
    }
    if (digitBefore && digitAfterInInteger) {
      sec.grouping = true;
      // The token is emptied, not removed, so the indexes of the loop stay right; the separators
      // are written later from the digit count.
      toks[i].kind = Tok::Literal, toks[i].text = "";
    } else if (digitBefore) {
      bool digitAfter = false;
      for (size_t k = i + 1; k < toks.size(); ++k) {
        if (toks[k].kind == Tok::Exponent) break;
        digitAfter |= toks[k].kind == Tok::Digit;
      }
      if (!digitAfter) ++sec.scaling;
      toks[i].kind = Tok::Literal, toks[i].text = digitAfter ? "," : "";
    } else {
      toks[i].kind = Tok::Literal;
    }
  }
}

// "# ?/?": a slash between digit places asks for a fraction.
bool AsksForFraction(const std::vector<Token>& toks) {
  for (size_t i = 0; i < toks.size(); ++i) {
    if (toks[i].kind != Tok::Literal || toks[i].text.find('/') == String::npos) continue;
    bool before = false, after = false;
    for (size_t k = 0; k < i; ++k) before |= toks[k].kind == Tok::Digit;
    for (size_t k = i + 1; k < toks.size(); ++k) after |= toks[k].kind == Tok::Digit;
    if (before && after) return true;
  }
  return false;
}

// An exponent after several integer places with a '#' among them: engineering notation.
bool IsEngineering(const Section& sec) {
  // "##0.0E+0" has three integer places with a '#', so its exponent moves in steps of three;
  // "000E+0" has only zeros and keeps three digits before the exponent.
  if (!sec.exponent || sec.integerPlaces <= 1) return false;
  for (const Token& t : sec.tokens) {
    if (t.kind == Tok::Point || t.kind == Tok::Exponent) break;
    if (t.kind == Tok::Digit && t.text == "#") return true;
  }
  return false;
}

// Settles what a tokenized section is and the figures its numbers need; false for a section
// that cannot be shown (a date with a number's places, two exponents, one without digits).
bool Analyse(Section& sec) {
  MarkWhatSectionHolds(sec);
  if (sec.date) {
    TellMinutesFromMonths(sec.tokens);
    return SettleDateCharacters(sec.tokens);
  }
  for (const Token& t : sec.tokens) {
    if (t.kind == Tok::MonthOrMinute) return false;
  }
  // Must run first: it turns surplus points into literals, which the comma pass would otherwise
  // take for the end of the integer part, and it counts the places that IsEngineering needs.
  if (!CountNumberPlaces(sec)) return false;
  SettleCommas(sec);
  if (AsksForFraction(sec.tokens)) sec.fraction = true;
  if (IsEngineering(sec)) sec.engineering = true;
  return true;
}

}  // namespace

// One to four sections in the order written. Even an empty code has one, with no tokens, so
// sections[0] exists.
class NumberFormatCode {
 public:
  std::vector<Section> sections;
};

namespace {

void MarkPlain(Section& s) {
  // Anything that scales the number, calls for another writer or has no integer place keeps the
  // section on the longer path.
  if (s.date || s.text || s.general || s.fraction || s.exponent || s.percent || s.scaling || s.integerPlaces < 1)
    return;
  bool zeros = false, point = false;
  int zeroPlaces = 0;
  for (const Token& t : s.tokens) {
    // A '#' after a '0', or after the point, falls through to the return below. "#,##0.00" passes,
    // with zeroPlaces 1 and point set; "0.##" does not, since its trailing zeros must vanish.
    if (t.kind == Tok::Digit && !point && t.text == "#" && !zeros) continue;
    if (t.kind == Tok::Digit && t.text == "0") {
      zeros = true;
      zeroPlaces += point ? 0 : 1;
      continue;
    }
    if (t.kind == Tok::Literal && t.text.empty() && !point) continue;  // a grouping comma
    if (t.kind == Tok::Point && !point) {
      point = true;
      continue;
    }
    return;
  }
  s.plain = true;
  s.point = point;
  s.zeroPlaces = zeroPlaces;
}

std::shared_ptr<const NumberFormatCode> Parse(const String& text) {
  // Null from this function means the code cannot be read: it is over 255 bytes, a quote or
  // bracket is left open, it has more than four sections or one of them fails.
  if (text.size() > 255) return nullptr;
  auto code = std::make_shared<NumberFormatCode>();
  String part;
  std::vector<String> parts;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      const size_t close = text.find('"', i + 1);
      if (close == String::npos) return nullptr;
      // Quoted text, bracketed text and a character after \, _ or * are copied whole, so a
      // semicolon in them does not end the section. Tokenize takes the marks apart afterwards.
      part += text.substr(i, close - i + 1);
      i = close;
    } else if ((c == '\\' || c == '_' || c == '*') && i + 1 < text.size()) {
      part += text.substr(i, 2);
      ++i;
    } else if (c == '[') {
      const size_t close = text.find(']', i + 1);
      if (close == String::npos) return nullptr;
      part += text.substr(i, close - i + 1);
      i = close;
    } else if (c == ';') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  // The last section has no semicolon behind it. "0;" therefore gives two, the second empty, and a
  // negative number shows as nothing.
  parts.push_back(part);
  if (parts.size() > 4) return nullptr;
  for (const String& p : parts) {
    Section s;
    if (!Tokenize(p, s) || !Analyse(s)) return nullptr;
    MarkPlain(s);
    code->sections.push_back(std::move(s));
  }
  // A text section holds nothing but '@' and literals; '@' in a number section is refused.
  for (size_t i = 0; i < code->sections.size(); ++i) {
    const Section& s = code->sections[i];
    if (!s.text) continue;
    for (const Token& t : s.tokens) {
      if (t.kind != Tok::At && t.kind != Tok::Literal) return nullptr;
    }
  }
  return code;
}

// The digits of |x| taken to 15 significant digits, then rounded half away from zero at
// `decimals` places: integer digits (no leading zeros) and exactly `decimals` fraction digits.
struct FixedDigits {
  String integer;
  String fraction;
};

// Adds one unit in the last place of a digit text; true when it grew a digit ("99" -> "100").
bool Increment(String& digits) {
  // Works from the right and carries over nines: "199" becomes "200" with the same length and
  // returns false. Callers must add one to the exponent on true.
  for (size_t k = digits.size(); k-- > 0;) {
    if (digits[k] != '9') {
      ++digits[k];
      return false;
    }
    digits[k] = '0';
  }
  digits.insert(digits.begin(), '1');
  return true;
}

// 0.Digits x 10^Exponent at 15 significant digits.
TFloatRec Digits15(double x) {
  TFloatRec rec;
  // Fifteen digits hide the noise of binary fractions: 0.1 + 0.2 gives the single digit 3. Zero
  // gives no digits, which the callers test for, and the sign is dropped here.
  FloatToDecimal(rec, static_cast<Extended>(std::fabs(x)), 15, 9999);
  return rec;
}

FixedDigits ToFixed(double x, int decimals) {
  const TFloatRec rec = Digits15(x);
  FixedDigits out;
  if (rec.Digits.empty()) {
    out.fraction.assign(static_cast<size_t>(decimals), '0');
    return out;
  }
  String digits = rec.Digits;
  int exponent = rec.Exponent;
  // `keep` is how many of the digits stay. 1.005 at two decimals has the digits 1005 and exponent
  // 1, so three stay; the next is 5, and 100 rises to 101, which is 1.01.
  const long keep = static_cast<long>(exponent) + decimals;
  if (keep < 0) {
    // The first digit lies more than one place past the last decimal, so the value cannot round
    // up: 0.0004 at two decimals is 0.00.
    digits.clear();
  } else if (keep < static_cast<long>(digits.size())) {
    const bool up = digits[static_cast<size_t>(keep)] >= '5';
    digits.resize(static_cast<size_t>(keep));
    if (up) {
      // No digit stays, but the first dropped one rounds up: 0.006 at two decimals has keep 0 and
      // becomes the digit 1 with exponent -1, that is 0.01.
      if (digits.empty()) {
        digits = "1";
        exponent += 1;
      } else if (Increment(digits)) {
        // 9.996 at two decimals grows from 999 to 1000, so the point moves one to the right and
        // 10.00 comes out.
        exponent += 1;
      }
    }
  }
  // digits now stand for 0.digits x 10^exponent with at most `decimals` places.
  if (exponent > 0) {
    const size_t e = static_cast<size_t>(exponent);
    out.integer = digits.substr(0, std::min(e, digits.size()));
    // Trailing zeros are not among the digits: 1200 has the digits 12 and exponent 4 and gets two
    // zeros back.
    if (out.integer.size() < e) out.integer.append(e - out.integer.size(), '0');
    out.fraction = digits.size() > e ? digits.substr(e) : String();
  } else {
    out.fraction = String(static_cast<size_t>(-exponent), '0') + digits;
  }
  if (static_cast<int>(out.fraction.size()) < decimals) out.fraction.append(decimals - out.fraction.size(), '0');
  if (static_cast<int>(out.fraction.size()) > decimals) out.fraction.resize(static_cast<size_t>(decimals));
  if (!out.integer.empty() && out.integer.find_first_not_of('0') == String::npos) out.integer.clear();
  return out;
}

String ExponentText(int exponent, int minDigits) {
  String digits = IntToStr(exponent < 0 ? -exponent : exponent);
  while (static_cast<int>(digits.size()) < minDigits) digits.insert(digits.begin(), '0');
  return digits;
}

void AppendAnsi(WideString& out, const String& text) { out += AnsiToWide(text); }

// One character of the settings' code page.
char16_t WideOf(char c) {
  return static_cast<unsigned char>(c) < 0x80 ? static_cast<char16_t>(c) : AnsiToWide(String(1, c))[0];
}

// A plain section's text: its digits, the '0' places' zeros, groups and decimals.
WideString FormatPlainNumber(double x, const Section& sec, bool negative, const TFormatSettings& fs) {
  const FixedDigits fixed = ToFixed(x, sec.decimals);
  const size_t length = fixed.integer.size();
  // With "000" the number 7 has one digit and needs two zeros in front, giving 007.
  const size_t pad = static_cast<size_t>(sec.zeroPlaces) > length ? static_cast<size_t>(sec.zeroPlaces) - length : 0;
  const size_t digits = pad + length;
  WideString out;
  out.reserve(1 + digits + digits / 3 + 1 + fixed.fraction.size());
  if (negative) out += u'-';
  const char16_t separator = WideOf(fs.ThousandSeparator);
  for (size_t k = 0; k < digits; ++k) {
    out += static_cast<char16_t>(k < pad ? '0' : fixed.integer[k - pad]);
    // Separators are placed by the digits still to come, and padding zeros count as digits: 12
    // under "0,000" is 0,012.
    const size_t remaining = digits - k - 1;
    if (sec.grouping && remaining > 0 && remaining % 3 == 0) out += separator;
  }
  if (sec.point) out += WideOf(fs.DecimalSeparator);
  for (char c : fixed.fraction) out += static_cast<char16_t>(c);
  return out;
}

// A "General" or fraction section: the General text of the value's size, among the section's
// literals. The sign is the section's to give: a leading minus only when `negative` asks for it,
// never for a value a negative section was chosen for.
WideString FormatGeneralSection(double size, const Section& sec, bool negative, const TFormatSettings& fs) {
  WideString out;
  if (negative) out += u'-';
  // No fraction is worked out, and the section's literals are left out too: 0.5 under "# ?/?"
  // shows as 0.5.
  if (sec.fraction) {
    AppendAnsi(out, GeneralNumberText(size, fs));
    return out;
  }
  bool done = false;
  for (const Token& t : sec.tokens) {
    if (t.kind == Tok::Literal) AppendAnsi(out, t.text);
    else if (!done && (t.kind == Tok::General || t.kind == Tok::Digit)) {
      AppendAnsi(out, GeneralNumberText(size, fs));
      done = true;
    }
  }
  if (!done) AppendAnsi(out, GeneralNumberText(size, fs));
  return out;
}

// The digits a number section shows, before they are set in its places.
struct SectionDigits {
  String integer;   // no leading zeros
  String fraction;  // exactly the section's decimals
  String exponent;  // the exponent's size, for a scientific section
  bool exponentNegative = false;
};

// A scientific section's digits ("0.00E+00", "##0.0E+0"): rounded to the places shown, with the
// exponent that goes with them.
SectionDigits ScientificDigits(double x, const Section& sec) {
  SectionDigits out;
  const TFloatRec rec = Digits15(x);
  const int places = std::max(1, sec.integerPlaces);
  if (rec.Digits.empty()) {
    out.integer = String(static_cast<size_t>(places), '0');
    out.fraction.assign(static_cast<size_t>(sec.decimals), '0');
  } else {
    // Digits before the point: the format's places, or for "##0.0E+0" as many as keep the
    // exponent a multiple of the places.
    auto placesFor = [&](int exponent) {
      if (!sec.engineering) return places;
      // `shown` is the exponent rounded down to a multiple of the places. 12345 under "##0.0E+0"
      // has exponent 5, so shown is 3, two digits go before the point and the result is 12.3E+3.
      // The floor matters for small numbers: 0.00012 has exponent -3, shown is -6 and it comes out
      // as 120.0E-6.
      const int shown = static_cast<int>(std::floor(static_cast<double>(exponent - 1) / places)) * places;
      return std::clamp(exponent - shown, 1, places);
    };
    int e = rec.Exponent;
    size_t intDigits = static_cast<size_t>(placesFor(e));
    String digits = rec.Digits;
    const size_t keep = intDigits + static_cast<size_t>(sec.decimals);
    if (digits.size() > keep) {
      const bool up = digits[keep] >= '5';
      digits.resize(keep);
      if (up && Increment(digits)) {
        // 9.99 became 10.0: one more in the exponent, and the digits are a 1 and zeros.
        ++e;
        // The split is worked out again because the larger exponent may change it: 999.96 under
        // "##0.0E+0" starts with three digits before the point and ends as 1.0E+3.
        intDigits = static_cast<size_t>(placesFor(e));
        digits.assign(1, '1');
      }
    }
    const size_t width = intDigits + static_cast<size_t>(sec.decimals);
    if (digits.size() < width) digits.append(width - digits.size(), '0');
    out.integer = digits.substr(0, intDigits);
    out.fraction = digits.substr(intDigits, static_cast<size_t>(sec.decimals));
    // The decimal exponent belongs to 0.digits, so each digit put before the point takes one off:
    // 1234 under "0.00E+00" has 4, less 1 gives 3, and 1.23E+03 is shown.
    const int shownExp = e - static_cast<int>(intDigits);
    out.exponentNegative = shownExp < 0;
    out.exponent = IntToStr(shownExp < 0 ? -shownExp : shownExp);
  }
  if (out.exponent.empty()) out.exponent = "0";
  // An integer part of zeros is dropped here; the '0' places put their own zeros back.
  if (out.integer.find_first_not_of('0') == String::npos) out.integer.clear();
  return out;
}

// The section's digit places ('0', '#', '?') before the point, after it and in the exponent.
struct DigitPlaces {
  // The pointers lead into the section's own token list and hold only while that section lives
  // unchanged.
  std::vector<const Token*> integer, fraction, exponent;
};

DigitPlaces DigitPlacesOf(const Section& sec) {
  DigitPlaces places;
  int stage = 0;  // 0 integer, 1 fraction, 2 exponent
  for (const Token& t : sec.tokens) {
    if (t.kind == Tok::Point && stage == 0) stage = 1;
    else if (t.kind == Tok::Exponent) stage = 2;
    else if (t.kind == Tok::Digit)
      (stage == 0 ? places.integer : stage == 1 ? places.fraction : places.exponent).push_back(&t);
  }
  return places;
}

// What each digit place shows: a digit, a '0' place's zero, a '?' place's space or nothing.
struct ShownPlaces {
  std::vector<String> integer, fraction;
  String leading;  // integer digits beyond the places, for a section without integer places
  String exponent;
  int integerDigits = 0;  // the digits the integer part shows, for the grouping
};

ShownPlaces FillPlaces(const SectionDigits& digits, const DigitPlaces& places) {
  ShownPlaces shown;
  // Integer digit places get their digits from the right; extra digits go to the first place.
  shown.integer.resize(places.integer.size());
  // 1234 under "00" puts 4 and 3 in the two places, and the rest, 12, goes in front of the first,
  // so no integer digit is lost.
  int next = static_cast<int>(digits.integer.size()) - 1;
  for (size_t k = places.integer.size(); k-- > 0;) {
    const char p = places.integer[k]->text[0];
    if (next >= 0) shown.integer[k] = String(1, digits.integer[static_cast<size_t>(next--)]);
    else shown.integer[k] = p == '0' ? "0" : p == '?' ? " " : "";
  }
  // A section without digit places shows its literals alone.
  const bool anyPlace = !places.integer.empty() || !places.fraction.empty();
  if (next >= 0 && anyPlace) shown.leading = digits.integer.substr(0, static_cast<size_t>(next + 1));
  // Without integer places, as in ".00", the digits stay in `leading`, and WriteSection puts them
  // before the point.
  if (!places.integer.empty()) shown.integer[0] = shown.leading + shown.integer[0], shown.leading.clear();
  for (const String& text : shown.integer) {
    for (char c : text) shown.integerDigits += c != ' ';
  }
  shown.integerDigits += static_cast<int>(shown.leading.size());

  // Fraction places take their digits from the left; trailing zeros of '#' and '?' places go.
  shown.fraction.resize(places.fraction.size());
  for (size_t k = 0; k < places.fraction.size(); ++k)
    shown.fraction[k] = String(1, k < digits.fraction.size() ? digits.fraction[k] : '0');
  // Stops at the first digit that is not zero or at a '0' place: 1.5 under "0.##" shows 1.5. The
  // point itself stays, so 1 shows as "1." there.
  for (size_t k = places.fraction.size(); k-- > 0;) {
    const char p = places.fraction[k]->text[0];
    if (shown.fraction[k] != "0" || p == '0') break;
    shown.fraction[k] = p == '?' ? " " : "";
  }
  shown.exponent = digits.exponent;
  while (shown.exponent.size() < places.exponent.size()) shown.exponent.insert(shown.exponent.begin(), '0');
  return shown;
}

// The section's tokens with the places filled: literals as written, groups between the integer
// digits, the settings' separators, the exponent's sign and digits.
String WriteSection(const Section& sec, const ShownPlaces& shown, bool noIntegerPlaces, bool exponentNegative,
                    bool negative, const TFormatSettings& fs) {
  String out;
  if (negative) out += '-';
  int emitted = 0;
  // Runs once for each integer place and carries `emitted` across the calls, so separators fall
  // right even with literals between the places.
  auto emitInteger = [&](const String& text) {
    for (char c : text) {
      out += c;
      if (c == ' ') continue;
      ++emitted;
      const int remaining = shown.integerDigits - emitted;
      if (sec.grouping && remaining > 0 && remaining % 3 == 0) out += fs.ThousandSeparator;
    }
  };
  size_t ii = 0, fi = 0;
  int stage = 0;
  bool expEmitted = false;
  for (const Token& t : sec.tokens) {
    switch (t.kind) {
      case Tok::Literal: out += t.text; break;
      case Tok::Percent: out += '%'; break;
      case Tok::Point:
        if (stage == 0) {
          if (noIntegerPlaces) emitInteger(shown.leading);
          stage = 1;
          out += fs.DecimalSeparator;
        }
        break;
      case Tok::Exponent:
        if (noIntegerPlaces && stage == 0) emitInteger(shown.leading);
        stage = 2;
        out += t.text;
        // A minus is shown under "E-" and "E+" alike, a plus only under "E+".
        if (exponentNegative) out += '-';
        else if (t.count == 1) out += '+';
        break;
      case Tok::Digit:
        if (stage == 0) emitInteger(shown.integer[ii++]);
        else if (stage == 1) out += shown.fraction[fi++];
        else if (!expEmitted) {
          // All exponent digits at the first exponent place.
          out += shown.exponent;
          expEmitted = true;
        }
        break;
      default: break;
    }
  }
  if (noIntegerPlaces && stage == 0 && !shown.leading.empty()) emitInteger(shown.leading);
  return out;
}

// A number under one number section; `negative` asks for a leading minus.
WideString FormatNumber(double v, const Section& sec, bool negative, const TFormatSettings& fs) {
  double x = std::fabs(v);
  if (sec.fraction || sec.general) return FormatGeneralSection(x, sec, negative, fs);
  if (sec.plain) return FormatPlainNumber(x, sec, negative, fs);
  // Scaling comes before rounding, so the places shown decide the last digit: 0.125 under "0%"
  // becomes 12.5 and then 13%. The shorter path above may skip this because MarkPlain turns down
  // percent and scaling.
  for (int i = 0; i < sec.percent; ++i) x *= 100;
  for (int i = 0; i < sec.scaling; ++i) x /= 1000;
  SectionDigits digits;
  if (sec.exponent) {
    digits = ScientificDigits(x, sec);
  } else {
    FixedDigits fixed = ToFixed(x, sec.decimals);
    digits.integer = std::move(fixed.integer);
    digits.fraction = std::move(fixed.fraction);
  }
  const DigitPlaces places = DigitPlacesOf(sec);
  const ShownPlaces shown = FillPlaces(digits, places);
  return AnsiToWide(WriteSection(sec, shown, places.integer.empty(), digits.exponentNegative, negative, fs));
}

WideString FormatDate(double v, const Section& sec, const TFormatSettings& fs) {
  int fractionDigits = 0;
  for (const Token& t : sec.tokens) {
    if (t.kind == Tok::Fraction) fractionDigits = std::max(fractionDigits, t.count);
  }
  double scale = 1;
  for (int i = 0; i < fractionDigits; ++i) scale *= 10;
  // The value is rounded once, to whole seconds or to the fraction digits the section shows, and
  // all fields are taken from that count, so a carry reaches each of them. 0.999999 under
  // "h:mm:ss" is 86399.9 seconds, rounds to 86400 and shows 0:00:00 of the next day.
  const double units = std::floor(v * 86400.0 * scale + 0.5);
  const double perDay = 86400.0 * scale;
  const double days = std::floor(units / perDay);
  const Int64 dayUnits = static_cast<Int64>(units - days * perDay);
  const Int64 secondsOfDay = dayUnits / static_cast<Int64>(scale);
  const Int64 subSecond = dayUnits % static_cast<Int64>(scale);
  // Counts from day zero and is not cut at a day, for the bracketed hours, minutes and seconds:
  // 1.5 gives 129600, which [h] shows as 36.
  const double totalSeconds = std::floor(units / scale);
  Word year = 0, month = 0, day = 0;
  DecodeDate(days, year, month, day);
  const int dow = DayOfWeek(days);  // 1 Sunday
  int hour = static_cast<int>(secondsOfDay / 3600);
  const int minute = static_cast<int>(secondsOfDay / 60 % 60);
  const int second = static_cast<int>(secondsOfDay % 60);

  auto two = [](Int64 n) { return n < 10 ? "0" + IntToStr(n) : IntToStr(n); };
  String out;
  for (const Token& t : sec.tokens) {
    switch (t.kind) {
      case Tok::Literal: out += t.text; break;
      case Tok::Year2: out += two(year % 100); break;
      case Tok::Year4: out += IntToStr(static_cast<Integer>(year)); break;
      case Tok::Month: out += IntToStr(static_cast<Integer>(month)); break;
      case Tok::Month2: out += two(month); break;
      case Tok::MonthShort: out += fs.ShortMonthNames[month - 1]; break;
      case Tok::MonthLong: out += fs.LongMonthNames[month - 1]; break;
      case Tok::MonthLetter: out += fs.LongMonthNames[month - 1].substr(0, 1); break;
      case Tok::Day: out += IntToStr(static_cast<Integer>(day)); break;
      case Tok::Day2: out += two(day); break;
      case Tok::DayShort: out += fs.ShortDayNames[static_cast<size_t>(dow - 1)]; break;
      case Tok::DayLong: out += fs.LongDayNames[static_cast<size_t>(dow - 1)]; break;
      case Tok::Hour:
      case Tok::Hour2: {
        int h = hour;
        // Hours 0 and 12 both show as 12, and 13 as 1. A marker anywhere in the section switches
        // all its hours.
        if (sec.hasAmPm) h = h % 12 == 0 ? 12 : h % 12;
        out += t.kind == Tok::Hour ? IntToStr(h) : two(h);
        break;
      }
      case Tok::Minute: out += IntToStr(minute); break;
      case Tok::Minute2: out += two(minute); break;
      case Tok::Second: out += IntToStr(second); break;
      case Tok::Second2: out += two(second); break;
      case Tok::Fraction: {
        // Padded to the widest fraction in the section before it is cut to this one: 5 hundredths
        // are 05, not 5.
        String digits = IntToStr(subSecond);
        while (static_cast<int>(digits.size()) < fractionDigits) digits.insert(digits.begin(), '0');
        out += fs.DecimalSeparator;
        out += digits.substr(0, static_cast<size_t>(t.count));
        break;
      }
      case Tok::AmPm: out += hour < 12 ? fs.TimeAMString : fs.TimePMString; break;
      case Tok::AP: {
        const char letter = hour < 12 ? t.text[0] : t.text[2];
        out += letter;
        break;
      }
      case Tok::ElapsedH:
      case Tok::ElapsedM:
      case Tok::ElapsedS: {
        const Int64 total = static_cast<Int64>(totalSeconds);
        const Int64 n = t.kind == Tok::ElapsedH ? total / 3600 : t.kind == Tok::ElapsedM ? total / 60 : total;
        String digits = IntToStr(n);
        while (static_cast<int>(digits.size()) < t.count) digits.insert(digits.begin(), '0');
        out += digits;
        break;
      }
      default: break;
    }
  }
  return AnsiToWide(out);
}

WideString FormatText(const WideString& text, const Section& sec) {
  WideString out;
  for (const Token& t : sec.tokens) {
    // Each '@' is replaced by the whole text; tokens that are neither '@' nor literal show
    // nothing.
    if (t.kind == Tok::At) out += text;
    else if (t.kind == Tok::Literal) AppendAnsi(out, t.text);
  }
  return out;
}

// The short date of the settings as a format text: "M/d/yyyy" becomes "m/d/yyyy".
String ShortDateCode(const TFormatSettings& fs) {
  // Letters go to lower case and quote marks are dropped, because the result goes through Parse
  // like any other code.
  String code;
  for (char c : fs.ShortDateFormat) {
    if (c == '/') code += fs.DateSeparator;
    else if (c == 'M' || c == 'D' || c == 'Y') code += Lower(c);
    else if (c == '\'' || c == '"') continue;
    else code += c;
  }
  return code;
}

}  // namespace

std::shared_ptr<const NumberFormatCode> ReadNumberFormat(const String& text) {
  // Cells of a column mostly share one format: the last one read skips the shared cache.
  thread_local String lastText;
  thread_local std::shared_ptr<const NumberFormatCode> lastCode;
  // A null code is not taken from here; it goes on to the shared cache, which does keep nulls, so
  // an unreadable text is parsed only once while it stays there.
  if (lastCode && lastText == text) return lastCode;
  static std::mutex lock;
  static std::unordered_map<String, std::shared_ptr<const NumberFormatCode>> cache;
  std::lock_guard<std::mutex> guard(lock);
  auto it = cache.find(text);
  if (it == cache.end()) {
    // Clearing cannot harm a code in use, as its holders share ownership. `it` is set anew by the
    // emplace that follows.
    if (cache.size() > 4096) cache.clear();  // bounded: texts come from users' workbooks
    it = cache.emplace(text, Parse(text)).first;
  }
  lastText = text;
  lastCode = it->second;
  return it->second;
}

String BuiltinNumberFormat(int id, const TFormatSettings& settings) {
  switch (id) {
    case 0: return "General";
    case 1: return "0";
    case 2: return "0.00";
    case 3: return "#,##0";
    case 4: return "#,##0.00";
    case 9: return "0%";
    case 10: return "0.00%";
    case 11: return "0.00E+00";
    case 12: return "# ?/?";
    case 13: return "# ?\?/??";
    case 14: return ShortDateCode(settings);
    case 15: return "d-mmm-yy";
    case 16: return "d-mmm";
    case 17: return "mmm-yy";
    case 18: return "h:mm AM/PM";
    case 19: return "h:mm:ss AM/PM";
    case 20: return "h:mm";
    case 21: return "h:mm:ss";
    case 22: return ShortDateCode(settings) + " h:mm";
    case 37: return "#,##0 ;(#,##0)";
    case 38: return "#,##0 ;[Red](#,##0)";
    case 39: return "#,##0.00;(#,##0.00)";
    case 40: return "#,##0.00;[Red](#,##0.00)";
    // The third section shows zero as " - ": a space for "_(", nothing for the star and its fill,
    // the dash and a space for "_)". The fourth is for texts.
    case 41: return "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)";
    case 42: return "_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)";
    case 43: return "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)";
    case 44: return "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)";
    case 45: return "mm:ss";
    case 46: return "[h]:mm:ss";
    case 47: return "mmss.0";
    case 48: return "##0.0E+0";
    case 49: return "@";
    default: return String();
  }
}

String NumberFormatText(const CellFormat& format, const TFormatSettings& settings) {
  // A nonzero dateBuiltin wins over the stored text and is looked up on each call, so a short date
  // follows the settings passed in.
  if (format.dateBuiltin) return BuiltinNumberFormat(format.dateBuiltin, settings);
  return format.numberFormat;
}

bool IsDateFormat(const CellFormat& format, const TFormatSettings& settings) {
  auto code = ReadNumberFormat(NumberFormatText(format, settings));
  // The first section alone decides; an unreadable code is not a date.
  return code && !code->sections.empty() && code->sections[0].date;
}

String GeneralNumberText(Double value, const TFormatSettings& fs) {
  if (!std::isfinite(value)) return "#NUM!";
  const TFloatRec rec = Digits15(value);
  if (rec.Digits.empty()) return "0";
  const String& d = rec.Digits;
  const int e = rec.Exponent;
  String out = value < 0 ? "-" : "";
  // The exponent belongs to 0.digits: 123456789012345 has 15 and is written out, 1E+15 has 16 and
  // is not. At the small end 0.000000001 has -8 and is written out, while 1E-10 has -9.
  if (e > 15 || e <= -9) {
    out += d[0];
    if (d.size() > 1) out += fs.DecimalSeparator + d.substr(1);
    const int shown = e - 1;
    out += shown < 0 ? "E-" : "E+";
    out += ExponentText(shown, 2);
    return out;
  }
  // 0.05 has the digit 5 and exponent -1, so one zero goes between the separator and the digit.
  if (e <= 0) return out + "0" + fs.DecimalSeparator + String(static_cast<size_t>(-e), '0') + d;
  if (e >= static_cast<int>(d.size())) return out + d + String(static_cast<size_t>(e) - d.size(), '0');
  return out + d.substr(0, static_cast<size_t>(e)) + fs.DecimalSeparator + d.substr(static_cast<size_t>(e));
}

WideString FormatValue(const CellValue& value, const NumberFormatCode& code, const TFormatSettings& fs) {
  const auto& secs = code.sections;
  switch (value.kind) {
    case ValueKind::Empty: return WideString();
    case ValueKind::Boolean: return value.number != 0 ? u"TRUE" : u"FALSE";
    case ValueKind::Error: return AnsiToWide(CellErrorText(value.error));
    case ValueKind::Text: {
      // A fourth section is for texts even without '@'; with fewer, the first that holds '@' is
      // used, and without one the text is shown unchanged.
      if (secs.size() == 4) return FormatText(value.text, secs[3]);
      for (const Section& s : secs) {
        if (s.text) return FormatText(value.text, s);
      }
      return value.text;
    }
    case ValueKind::Number: break;
  }
  const double v = value.number;
  if (!std::isfinite(v)) return u"#NUM!";
  // The number sections: the text section does not count.
  struct {
    const Section* items[3];
    size_t count = 0;
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const Section* operator[](size_t i) const { return items[i]; }
    const Section* back() const { return items[count - 1]; }
    const Section* const* begin() const { return items; }
    const Section* const* end() const { return items + count; }
  } numeric;
  for (const Section& s : secs) {
    // The first section is kept even when it holds '@'; later text sections are skipped, so they
    // do not count as the one for negatives or zero.
    if (!s.text || &s == &secs[0]) numeric.items[numeric.count++] = &s;
    if (numeric.size() == 3) break;
  }
  // With "@" alone a number has no section of its own and shows as General.
  if (numeric.empty() || (numeric.size() == 1 && numeric[0]->text)) {
    return AnsiToWide(GeneralNumberText(v, fs));
  }
  bool conditions = false;
  for (const Section* s : numeric) conditions |= s->op != CondOp::None;
  const Section* chosen = nullptr;
  bool minus = v < 0;
  if (conditions) {
    // The first section whose condition holds; one without a condition takes every value.
    for (const Section* s : numeric) {
      if (s->Matches(v)) {
        chosen = s;
        break;
      }
    }
    if (!chosen) chosen = numeric.back();
  } else if (numeric.size() == 1) {
    chosen = numeric[0];
  } else if (v < 0) {
    chosen = numeric[1];
    // The second section gives the sign itself: -5 under "0;(0)" is (5). Sections chosen by a
    // condition keep the minus.
    minus = false;
  } else if (v == 0 && numeric.size() >= 3) {
    chosen = numeric[2];
  } else {
    chosen = numeric[0];
  }
  if (chosen->date) {
    // Outside this range no date is shown; the number appears as General, with its own sign.
    if (v < 0 || v >= 2958466.0) return AnsiToWide(GeneralNumberText(v, fs));
    return FormatDate(v, *chosen, fs);
  }
  if (chosen->text) return AnsiToWide(GeneralNumberText(v, fs));
  return FormatNumber(v, *chosen, minus, fs);
}

WideString FormatCellValue(const CellValue& value, const CellFormat& format, const TFormatSettings& settings) {
  if (value.kind == ValueKind::Empty) return WideString();
  if (value.kind == ValueKind::Text && format.numberFormat == "General" && !format.dateBuiltin) return value.text;
  if (value.kind == ValueKind::Number && format.numberFormat == "General" && !format.dateBuiltin) {
    return AnsiToWide(GeneralNumberText(value.number, settings));
  }
  auto code = ReadNumberFormat(NumberFormatText(format, settings));
  // A code that cannot be read does not fail the cell: a number shows as General and a text as it
  // is.
  if (!code) return value.kind == ValueKind::Number ? AnsiToWide(GeneralNumberText(value.number, settings)) : value.text;
  return FormatValue(value, *code, settings);
}
