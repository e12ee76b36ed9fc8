// Numbers as program text through <charconv>, which never consults the locale.
#include "platform/runtime/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <type_traits>

#include <locale.h>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

template <typename T>
String ToChars(T value, std::chars_format format, int precision) {
  char small[128];
  const auto fits = std::to_chars(small, small + sizeof small, value, format, precision);
  if (fits.ec == std::errc()) return String(small, fits.ptr);
  // Fixed notation of the largest long double needs about 4933 digits before the point.
  std::string buffer(static_cast<std::size_t>(5000 + (precision > 0 ? precision : 0)), '\0');
  const auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format, precision);
  buffer.resize(r.ec == std::errc() ? static_cast<std::size_t>(r.ptr - buffer.data()) : 0);
  return buffer;
}

// Length of "inf", "infinity" or "nan" (optionally "nan(chars)") at p, case-insensitive; 0 if none.
std::size_t SpecialLength(const char* p, const char* last) {
  auto matches = [&](std::string_view word) {
    if (static_cast<std::size_t>(last - p) < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
      if ((p[i] | 0x20) != word[i]) return false;
    return true;
  };
  if (matches("infinity")) return 8;
  if (matches("inf")) return 3;
  if (!matches("nan")) return 0;
  const char* q = p + 3;
  if (q < last && *q == '(') {
    const char* close = q + 1;
    while (close < last && (IsDigit(*close) || ((*close | 0x20) >= 'a' && (*close | 0x20) <= 'z') || *close == '_'))
      ++close;
    if (close < last && *close == ')') return static_cast<std::size_t>(close + 1 - p);
  }
  return 3;
}

// The decimal exponent of the leading digit of the number in [p, end): positive when the
// magnitude is at least 1. Only used to tell overflow from underflow.
long long LeadingExponent(const char* p, const char* end) {
  long long position = 0;  // of the first non-zero digit, counted from the point
  bool found = false;
  bool point = false;
  long long integerDigits = 0;
  for (; p < end && (IsDigit(*p) || *p == '.'); ++p) {
    if (*p == '.') {
      point = true;
    } else if (!point) {
      if (found || *p != '0') {
        found = true;
        ++integerDigits;
      }
    } else if (!found) {
      --position;
      if (*p != '0') found = true;
    }
  }
  if (integerDigits > 0) position = integerDigits;
  long long exponent = 0;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    for (; p < end && IsDigit(*p); ++p)
      if (exponent < 1000000) exponent = exponent * 10 + (*p - '0');
    if (negative) exponent = -exponent;
  }
  return position + exponent;
}

// from_chars refuses a long double below the normal range (it reports it out of range, as
// strtold flags it) instead of giving the subnormal; glibc's strtold rounds those correctly,
// and the "C" locale keeps it off the machine's decimal point.
template <typename T>
T Subnormal(const char* p, const char* end) {
  if constexpr (std::is_same_v<T, long double>) {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (c == static_cast<locale_t>(nullptr)) return 0;
    const std::string text(p, end);
    return strtold_l(text.c_str(), nullptr, c);
  } else {
    return T(0);
  }
}

template <typename T>
const char* Parse(const char* first, const char* last, T& value) {
  const char* p = first;
  while (p < last && IsCSpace(*p)) ++p;
  bool negative = false;
  if (p < last && (*p == '+' || *p == '-')) negative = *p++ == '-';
  if (const std::size_t special = SpecialLength(p, last)) {
    value = (p[0] | 0x20) == 'i' ? std::numeric_limits<T>::infinity() : std::numeric_limits<T>::quiet_NaN();
    if (negative) value = -value;
    return p + special;
  }
  // from_chars takes neither blanks nor '+', and would read "inf" and hexadecimal otherwise.
  if (p == last || !(IsDigit(*p) || (*p == '.' && p + 1 < last && IsDigit(p[1])))) return first;
  T magnitude = 0;
  const auto r = std::from_chars(p, last, magnitude, std::chars_format::general);
  if (r.ec == std::errc::invalid_argument) return first;
  if (r.ec == std::errc::result_out_of_range)
    magnitude = LeadingExponent(p, r.ptr) > 0 ? std::numeric_limits<T>::infinity() : Subnormal<T>(p, r.ptr);
  value = negative ? -magnitude : magnitude;
  return r.ptr;
}

template <typename T>
bool ParseWhole(std::string_view text, T& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  T v = 0;
  const char* end = Parse(first, last, v);
  if (end == first) return false;
  while (end < last && IsCSpace(*end)) ++end;
  if (end != last) return false;
  value = v;
  return true;
}

}  // namespace

String FloatToCText(double value, int precision) { return ToChars(value, std::chars_format::general, precision); }
String FloatToCText(long double value, int precision) { return ToChars(value, std::chars_format::general, precision); }
String FixedToCText(double value, int decimals) { return ToChars(value, std::chars_format::fixed, decimals); }

const char* CTextToFloat(const char* first, const char* last, double& value) { return Parse(first, last, value); }
const char* CTextToFloat(const char* first, const char* last, long double& value) { return Parse(first, last, value); }
bool CTextToFloat(std::string_view text, double& value) { return ParseWhole(text, value); }
bool CTextToFloat(std::string_view text, long double& value) { return ParseWhole(text, value); }
