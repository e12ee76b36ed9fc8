// Functions and text comparison of the filter language.
#include "platform/engine/ExpressionFunctions.h"

#include "platform/engine/EngineText.h"
#include "platform/runtime/NumberText.h"
#include "platform/runtime/Strings.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>

namespace ExpressionFunctions {
namespace {

using T = ExprType;

// Only the space character counts as padding here; tabs and other white space stay.
std::string RightTrimmed(const std::string& s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

std::string LeftTrimmed(const std::string& s) {
  std::size_t i = s.find_first_not_of(' ');
  return i == std::string::npos ? std::string() : s.substr(i);
}

// A text of nothing but spaces is empty, as is a false logical. Dates, times and timestamps are
// held as numbers, so their blank value 0 is empty too.
bool IsEmptyValue(const ExprValue& v) {
  switch (v.type) {
    case T::Text: return v.text.find_first_not_of(' ') == std::string::npos;
    case T::Logical: return !v.logical;
    default: return v.number == 0;
  }
}

// The result is exactly length characters: 3.14159 with length 6 and 2 decimals gives "3.14"
// behind two spaces, while 12345 with length 3 gives "***".
std::string Str(double value, int length, int decimals) {
  if (length < 1) length = 1;
  if (decimals < 0) decimals = 0;
  std::string text = FixedToCText(value, decimals);
  const auto width = static_cast<std::size_t>(length);
  if (text.size() > width) return std::string(width, '*');
  // The check above keeps the text no wider than the field, so this unsigned subtraction cannot
  // wrap.
  return text.insert(0, width - text.size(), ' ');
}

// A whole number in [low, high] from any double: NaN gives low, the rest is clamped. Casting a
// double outside the target's range is undefined.
long long Clamped(double v, long long low, long long high) {
  // The test is negated on purpose: every comparison with NaN is false, so NaN ends here and never
  // reaches the cast.
  if (!(v > static_cast<double>(low))) return low;
  if (!(v < static_cast<double>(high))) return high;
  return static_cast<long long>(v);
}

// Day numbers beyond the 32-bit range are no date: the blank one.
std::int32_t Julian(const ExprValue& v) {
  // A timestamp counts milliseconds, 86400000 to the day. Rounding down drops the time of day, so
  // 176400000 is day 2.
  const double day = v.type == T::Timestamp ? std::floor(v.number / 86400000.0) : v.number;
  if (!(day > INT32_MIN && day < INT32_MAX)) return 0;
  return static_cast<std::int32_t>(day);
}

struct Signature {
  int minArgs;
  int maxArgs;
};

const std::map<std::string, Signature>& Signatures() {
  // Names are in upper case because the parser converts them before looking them up. "+" and "/"
  // are listed since the parser turns text joining and division into calls. A new function needs
  // an entry here, a branch in ResultType and one in Call.
  static const std::map<std::string, Signature> table = {
      {"UPPER", {1, 1}},  {"LOWER", {1, 1}}, {"TRIM", {1, 1}},   {"RTRIM", {1, 1}}, {"LTRIM", {1, 1}},
      {"ALLTRIM", {1, 1}}, {"SUBSTR", {2, 3}}, {"LEFT", {2, 2}}, {"RIGHT", {2, 2}}, {"LEN", {1, 1}},
      {"VAL", {1, 1}},    {"STR", {1, 3}},   {"DTOS", {1, 1}},   {"DTOC", {1, 1}},  {"YEAR", {1, 1}},
      {"MONTH", {1, 1}},  {"DAY", {1, 1}},   {"IIF", {3, 3}},    {"CTOD", {1, 1}},  {"CTOT", {1, 1}},
      {"CTOTS", {1, 1}},  {"CHR", {1, 1}},   {"EMPTY", {1, 1}},  {"+", {2, 2}},     {"/", {2, 2}},
  };
  return table;
}

}  // namespace

// The argument count is checked first, which lets the branches below index the arguments without
// testing. Use result only after a true return, as several branches set it before their types are
// checked.
bool ResultType(const std::string& name, const std::vector<ExprType>& a, ExprType& result) {
  auto it = Signatures().find(name);
  if (it == Signatures().end()) return false;
  int n = static_cast<int>(a.size());
  if (n < it->second.minArgs || n > it->second.maxArgs) return false;
  auto text = [&](int i) { return a[static_cast<std::size_t>(i)] == T::Text; };
  auto number = [&](int i) { return IsNumeric(a[static_cast<std::size_t>(i)]); };
  auto dateLike = [&](int i) {
    return a[static_cast<std::size_t>(i)] == T::Date || a[static_cast<std::size_t>(i)] == T::Timestamp;
  };
  if (name == "UPPER" || name == "LOWER" || name == "TRIM" || name == "RTRIM" || name == "LTRIM" || name == "ALLTRIM") {
    result = T::Text;
    return text(0);
  }
  if (name == "SUBSTR" || name == "LEFT" || name == "RIGHT") {
    result = T::Text;
    // The third argument is looked at only when present; SUBSTR may be given two.
    return text(0) && number(1) && (n < 3 || number(2));
  }
  if (name == "LEN" || name == "VAL") {
    result = T::Number;
    return text(0);
  }
  if (name == "STR") {
    result = T::Text;
    for (int i = 0; i < n; ++i)
      if (!number(i)) return false;
    return true;
  }
  if (name == "DTOS" || name == "DTOC") {
    result = T::Text;
    return dateLike(0);
  }
  if (name == "YEAR" || name == "MONTH" || name == "DAY") {
    result = T::Number;
    return dateLike(0);
  }
  if (name == "IIF") {
    // The type comes from the second argument. The third must have the same type, or both must be
    // numeric kinds.
    result = a[1];
    bool same = a[1] == a[2] || (IsNumeric(a[1]) && IsNumeric(a[2]));
    return a[0] == T::Logical && same;
  }
  if (name == "CTOD" || name == "CTOT" || name == "CTOTS") {
    result = name == "CTOD" ? T::Date : name == "CTOT" ? T::Time : T::Timestamp;
    return text(0);
  }
  if (name == "CHR") {
    result = T::Text;
    return number(0);
  }
  if (name == "EMPTY") {
    result = T::Logical;
    return true;
  }
  if (name == "+") {
    result = T::Text;
    return text(0) && text(1);
  }
  if (name == "/") {
    result = T::Number;
    return number(0) && number(1);
  }
  return false;
}

// Dividing by zero gives 0 instead of infinity or NaN, so 7 / 0 is 0.
double Divide(double left, double right) { return right == 0 ? 0 : left / right; }

// Arguments are not checked here: the caller must have had the same name and argument types
// accepted by ResultType, or a[i] may be read out of bounds.
ExprValue Call(const std::string& name, const std::vector<ExprValue>& a) {
  auto num = [&](std::size_t i) { return a[i].number; };
  // Negative counts and NaN become 0 and huge ones are capped, so the conversion to an unsigned
  // size is always defined.
  auto count = [&](std::size_t i) { return static_cast<std::size_t>(Clamped(a[i].number, 0, 1000000000)); };
  if (name == "UPPER") return ExprValue::OfText(AnsiUpperCase(a[0].text));
  if (name == "LOWER") return ExprValue::OfText(AnsiLowerCase(a[0].text));
  if (name == "TRIM" || name == "RTRIM") return ExprValue::OfText(RightTrimmed(a[0].text));
  if (name == "LTRIM") return ExprValue::OfText(LeftTrimmed(a[0].text));
  if (name == "ALLTRIM") return ExprValue::OfText(LeftTrimmed(RightTrimmed(a[0].text)));
  if (name == "SUBSTR") {
    // Positions start at 1, and 0 or less is taken as 1. SUBSTR("ABCDE", 2, 3) becomes substr(1,
    // 3), which is "BCD".
    std::size_t start = count(1);
    if (start == 0) start = 1;
    // A start past the end has to be caught here, because substr throws when its offset exceeds
    // the size.
    if (start > a[0].text.size()) return ExprValue::OfText({});
    std::size_t length = a.size() > 2 ? count(2) : std::string::npos;
    return ExprValue::OfText(a[0].text.substr(start - 1, length));
  }
  if (name == "LEFT") return ExprValue::OfText(a[0].text.substr(0, count(1)));
  if (name == "RIGHT") {
    // Without the limit the subtraction below would wrap for a short text; RIGHT("ABC", 5) gives
    // "ABC".
    std::size_t n = std::min(count(1), a[0].text.size());
    return ExprValue::OfText(a[0].text.substr(a[0].text.size() - n));
  }
  // This counts bytes, trailing spaces included.
  if (name == "LEN") return ExprValue::OfNumber(static_cast<double>(a[0].text.size()));
  if (name == "VAL") {
    std::string t = LeftTrimmed(a[0].text);
    double v = 0;
    CTextToFloat(t.data(), t.data() + t.size(), v);
    return ExprValue::OfNumber(std::isfinite(v) ? v : 0);
  }
  if (name == "STR") {
    const int length = a.size() > 1 ? static_cast<int>(Clamped(num(1), 0, 255)) : 10;
    const int decimals = a.size() > 2 ? static_cast<int>(Clamped(num(2), 0, 30)) : 0;
    return ExprValue::OfText(Str(num(0), length, decimals));
  }
  if (name == "DTOS") {
    std::int32_t j = Julian(a[0]);
    // A blank date becomes eight spaces, as wide as a real one such as "20240305", so results keep
    // one length.
    if (j <= 0) return ExprValue::OfText("        ");
    std::string iso = detail::IsoDate(j);
    return ExprValue::OfText(iso.substr(0, 4) + iso.substr(5, 2) + iso.substr(8, 2));
  }
  if (name == "DTOC") {
    std::int32_t j = Julian(a[0]);
    // Only the length of this text is used: a blank date gets as many spaces as a formatted date
    // has characters.
    std::string blank = detail::FormatDate(2415019);
    return ExprValue::OfText(j <= 0 ? std::string(blank.size(), ' ') : detail::FormatDate(j));
  }
  if (name == "YEAR" || name == "MONTH" || name == "DAY") {
    std::int32_t j = Julian(a[0]);
    if (j <= 0) return ExprValue::OfNumber(0);
    int y, m, d;
    detail::YmdFromJulian(j, y, m, d);
    return ExprValue::OfNumber(name == "YEAR" ? y : name == "MONTH" ? m : d);
  }
  // Both alternatives were already evaluated by the caller; this only picks one.
  if (name == "IIF") return a[0].logical ? a[1] : a[2];
  if (name == "CTOD") {
    std::int32_t j = 0;
    if (!detail::ParseDate(a[0].text, j)) j = 0;
    return ExprValue::OfNumber(j, T::Date);
  }
  if (name == "CTOT") {
    std::int32_t ms = 0;
    std::string t = LeftTrimmed(RightTrimmed(a[0].text));
    if (!detail::ParseIsoTime(t, ms)) ms = 0;
    return ExprValue::OfNumber(ms, T::Time);
  }
  if (name == "CTOTS") {
    std::string t = LeftTrimmed(RightTrimmed(a[0].text));
    std::size_t space = t.find(' ');
    std::int32_t j = 0, ms = 0;
    // Without a space the whole text is the date and the time stays at midnight. If either part
    // fails, the result is the blank timestamp 0.
    bool ok = detail::ParseDate(t.substr(0, space), j) && j != 0;
    if (ok && space != std::string::npos) ok = detail::ParseIsoTime(LeftTrimmed(t.substr(space + 1)), ms);
    // The product is formed in double because it does not fit 32 bits. Day 2 at 01:00 is 2 *
    // 86400000 + 3600000 = 176400000.
    return ExprValue::OfNumber(ok ? static_cast<double>(j) * 86400000.0 + ms : 0, T::Timestamp);
  }
  if (name == "CHR") {
    // Codes wrap to a byte; a code too large for any has no character. NaN is 0, as the
    // NULL SQLite makes of it.
    const double code = std::isnan(num(0)) ? 0 : std::trunc(num(0));
    if (!(std::fabs(code) < 1e15)) return ExprValue::OfText({});
    // Only the low eight bits are kept: 321 gives 65, the letter A, and -1 gives byte 255.
    return ExprValue::OfText(std::string(1, static_cast<char>(static_cast<long long>(code) & 0xFF)));
  }
  if (name == "EMPTY") return ExprValue::OfLogical(IsEmptyValue(a[0]));
  if (name == "+") return ExprValue::OfText(a[0].text + a[1].text);
  if (name == "/") return ExprValue::OfNumber(Divide(num(0), num(1)));
  return ExprValue::OfLogical(false);
}

bool CompareText(const std::string& op, const std::string& left, const std::string& right, bool exact) {
  // True when left occurs anywhere in right. Neither side is trimmed, so trailing spaces in left
  // must match too.
  if (op == "$") return right.find(left) != std::string::npos;
  if (op == "=" || op == "==" || op == "<>") {
    bool equal;
    std::string r = RightTrimmed(right);
    // Without exact, "=" only asks whether left begins with right: "Smith" = "Sm" holds, "Sm" =
    // "Smith" does not, and a blank right side matches everything. "<>" is the opposite of
    // whichever rule applied.
    if (op == "==" || exact) equal = RightTrimmed(left) == r;
    else equal = left.compare(0, r.size(), r) == 0;
    return op == "<>" ? !equal : equal;
  }
  // Ordering goes by unsigned byte values after trailing spaces are dropped, so "AB" and "AB  "
  // rank equal whatever exact says.
  int c = RightTrimmed(left).compare(RightTrimmed(right));
  if (op == "<") return c < 0;
  if (op == "<=") return c <= 0;
  if (op == ">") return c > 0;
  return c >= 0;
}

}  // namespace ExpressionFunctions
