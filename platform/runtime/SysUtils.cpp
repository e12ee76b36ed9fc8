// Integer text conversions and small text helpers of the class library.
#include "platform/runtime/SysUtils.h"

#include <charconv>
#include <limits>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Strings.h"

namespace {

// Converts integers to and from text, and quotes, replaces and checks short strings. The
// text-to-integer functions share one parser that reports failure by its result and writes its
// output on success alone; on top of it the Try forms pass the failure on, the Def forms
// substitute a default and the plain forms raise EConvertError. Hexadecimal parsing relies on a
// negative digit value to spot a character that is no digit.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Parses into the magnitude range of a `bits`-wide integer. Decimal must fit the signed range;
// hexadecimal may use the whole unsigned range and wraps to the signed value.
bool ParseInteger(const String& s, int bits, Int64& out) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  // The sign comes before the hexadecimal prefix: "-$10" is -16, while "$-10" fails at the minus.
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  bool hex = false;
  if (i < s.size() && s[i] == '$') {
    hex = true;
    ++i;
  } else if (i < s.size() && (s[i] == 'x' || s[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // Refuses text with no digits, such as "", "-", "$" or "0x".
  if (i >= s.size()) return false;
  const UInt64 unsignedMax = bits == 64 ? std::numeric_limits<UInt64>::max() : 0xFFFFFFFFull;
  const UInt64 signedMax = bits == 64 ? static_cast<UInt64>(INT64_MAX) : 0x7FFFFFFFull;
  UInt64 v = 0;
  for (; i < s.size(); ++i) {
    if (hex) {
      const int d = HexDigit(s[i]);
      if (d < 0) return false;
      // Tested before the shift, which would otherwise push the top digit out: for 32 bits v may
      // be at most 0x0FFFFFFF here.
      if (v > (unsignedMax >> 4)) return false;
      v = (v << 4) | static_cast<UInt64>(d);
    } else {
      if (s[i] < '0' || s[i] > '9') return false;
      const UInt64 d = static_cast<UInt64>(s[i] - '0');
      // Lets the magnitude reach signedMax + 1, needed for the lowest negative value. For 32 bits,
      // 214748364 may still take an 8, giving 2147483648, but not a 9.
      if (v > (signedMax + 1 - d) / 10) return false;
      v = v * 10 + d;
    }
  }
  // The extra one is allowed with a minus sign only: "-2147483648" passes and "2147483648" fails.
  if (!hex && v > signedMax + (negative ? 1 : 0)) return false;
  Int64 value;
  if (bits == 64) {
    value = static_cast<Int64>(v);  // two's complement wrap for hexadecimal
  } else {
    value = static_cast<Int64>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
  }
  // Negates in unsigned arithmetic, because negating the lowest Int64 as a signed value would
  // overflow.
  out = negative ? static_cast<Int64>(0ull - static_cast<UInt64>(value)) : value;
  // Negating -2147483648 in 64 bits gives +2147483648; narrowing to 32 bits wraps it back to the
  // right value.
  if (bits == 32) out = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<UInt64>(out)));
  return true;
}

[[noreturn]] void RaiseNotInteger(const String& s) {
  throw EConvertError("'" + s + "' is not a valid integer value");
}

// Builds the digits from the lowest up; the do loop makes 0 come out as "0". digits is a minimum
// width, never a limit: 0x1AB gives "001AB" for 5 and "1AB" for 2.
String ToHex(UInt64 v, int digits) {
  static const char kDigits[] = "0123456789ABCDEF";
  String r;
  do {
    r.insert(r.begin(), kDigits[v & 15]);
    v >>= 4;
  } while (v != 0);
  if (digits > static_cast<int>(r.size())) r.insert(0, static_cast<size_t>(digits) - r.size(), '0');
  return r;
}

bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

}  // namespace

String IntToStr(Integer value) { return std::to_string(value); }
String IntToStr(Int64 value) { return std::to_string(value); }

bool TryStrToInt(const String& s, Integer& value) {
  Int64 v;
  if (!ParseInteger(s, 32, v)) return false;
  value = static_cast<Integer>(v);
  return true;
}

Integer StrToInt(const String& s) {
  Integer v;
  if (!TryStrToInt(s, v)) RaiseNotInteger(s);
  return v;
}

Integer StrToIntDef(const String& s, Integer defaultValue) {
  Integer v;
  return TryStrToInt(s, v) ? v : defaultValue;
}

bool TryStrToInt64(const String& s, Int64& value) { return ParseInteger(s, 64, value); }

Int64 StrToInt64(const String& s) {
  Int64 v;
  if (!TryStrToInt64(s, v)) RaiseNotInteger(s);
  return v;
}

Int64 StrToInt64Def(const String& s, Int64 defaultValue) {
  Int64 v;
  return TryStrToInt64(s, v) ? v : defaultValue;
}

// Going through the 32-bit unsigned type keeps a negative Integer at eight digits: -1 gives
// "FFFFFFFF", not sixteen F's.
String IntToHex(Integer value, int digits) { return ToHex(static_cast<std::uint32_t>(value), digits); }
String IntToHex(Int64 value, int digits) { return ToHex(static_cast<UInt64>(value), digits); }

bool IsValidIdent(const String& ident, bool allowDots) {
  if (ident.empty() || !IsIdentStart(ident[0])) return false;
  for (size_t i = 1; i < ident.size(); ++i) {
    const char c = ident[i];
    if (IsIdentChar(c)) continue;
    // A dot must be followed by the start of the next identifier.
    if (allowDots && c == '.' && i + 1 < ident.size() && IsIdentStart(ident[i + 1])) continue;
    return false;
  }
  return true;
}

String StringReplace(const String& s, const String& oldPattern, const String& newPattern, TReplaceFlags flags) {
  // An empty pattern would match at every position without moving from forward, so replacing all
  // would never end.
  if (oldPattern.empty()) return s;
  const bool ignoreCase = flags.Contains(rfIgnoreCase);
  // The search runs on an upper-cased copy, but the kept text comes from s. This works because the
  // case mapping is byte for byte, so offsets agree in both.
  const String haystack = ignoreCase ? AnsiUpperCase(s) : String();
  const String needle = ignoreCase ? AnsiUpperCase(oldPattern) : oldPattern;
  const String& searched = ignoreCase ? haystack : s;
  String result;
  size_t from = 0;
  while (from <= s.size()) {
    const size_t at = searched.find(needle, from);
    if (at == String::npos) break;
    result.append(s, from, at - from);
    result += newPattern;
    // Continues behind the match in the source, so inserted text is not searched again and matches
    // do not overlap: replacing all "aa" by "b" in "aaa" gives "ba".
    from = at + oldPattern.size();
    if (!flags.Contains(rfReplaceAll)) break;
  }
  result.append(s, from, String::npos);
  return result;
}

String AnsiQuotedStr(const String& s, char quote) {
  String r;
  r.reserve(s.size() + 2);
  r += quote;
  for (char c : s) {
    r += c;
    if (c == quote) r += quote;
  }
  r += quote;
  return r;
}

String QuotedStr(const String& s) { return AnsiQuotedStr(s, '\''); }

// Reads one quoted piece and moves p just past its closing quote: from 'a''b',c it returns a'b and
// leaves p at the comma. Without an opening quote p stays put; without a closing one p ends at the
// terminator and the text collected so far is returned.
String AnsiExtractQuotedStr(const char*& p, char quote) {
  if (p == nullptr || *p != quote) return String();
  String r;
  const char* q = p + 1;
  while (*q != '\0') {
    if (*q == quote) {
      if (q[1] == quote) {
        r += quote;
        q += 2;
        continue;
      }
      ++q;
      p = q;
      return r;
    }
    r += *q++;
  }
  p = q;
  return r;
}

String AnsiDequotedStr(const String& s, char quote) {
  const char* p = s.c_str();
  String r = AnsiExtractQuotedStr(p, quote);
  // Unquoted or unbalanced text comes back as it was.
  if ((r.empty() || *p == '\0') && !s.empty() && (s.front() != quote || s.back() != quote)) return s;
  return r;
}

// A negative count cast to size_t would become a huge length, so it yields an empty string
// instead.
String StringOfChar(char c, int count) { return count > 0 ? String(static_cast<size_t>(count), c) : String(); }
