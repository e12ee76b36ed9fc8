// The class library's integer conversions and small text helpers: integer text in decimal and
// hexadecimal, identifier checks, replacing, quoting. Strings are Windows-1252 bytes.
#pragma once

#include <concepts>
#include <initializer_list>
#include <type_traits>

#include "platform/runtime/Types.h"

String IntToStr(Integer value);
String IntToStr(Int64 value);
// Other integral types (unsigned, short, char-sized integers) without ambiguity.
template <std::integral T>
  requires(!std::same_as<T, Integer> && !std::same_as<T, Int64> && !std::same_as<T, bool>)
String IntToStr(T value) {
  if constexpr (std::is_same_v<T, UInt64>) {
    return value > static_cast<UInt64>(INT64_MAX) ? std::to_string(value) : IntToStr(static_cast<Int64>(value));
  } else {
    return IntToStr(static_cast<Int64>(value));
  }
}

// Decimal with an optional sign, or hexadecimal written "$FF", "0xFF" or "xFF" (a sign may
// precede the prefix). Leading blanks are skipped; anything after the digits is an error.
// Hexadecimal takes the full unsigned width and wraps, so "$FFFFFFFF" is -1.
// Errors raise EConvertError "'<text>' is not a valid integer value".
Integer StrToInt(const String& s);
Integer StrToIntDef(const String& s, Integer defaultValue);
bool TryStrToInt(const String& s, Integer& value);
Int64 StrToInt64(const String& s);
Int64 StrToInt64Def(const String& s, Int64 defaultValue);
bool TryStrToInt64(const String& s, Int64& value);

// Upper-case hexadecimal, at least `digits` digits; negative values print their two's
// complement at the width of the argument type (8 digits for Integer, 16 for Int64).
String IntToHex(Integer value, int digits);
String IntToHex(Int64 value, int digits);

// A letter or underscore, then letters, digits or underscores (ASCII only).
bool IsValidIdent(const String& ident, bool allowDots = false);

enum TReplaceFlag { rfReplaceAll, rfIgnoreCase };

// The set of TReplaceFlag values: {rfReplaceAll, rfIgnoreCase} or TReplaceFlags() << rfReplaceAll.
class TReplaceFlags {
 public:
  constexpr TReplaceFlags() = default;
  constexpr TReplaceFlags(std::initializer_list<TReplaceFlag> flags) {
    for (TReplaceFlag f : flags) bits_ |= Bit(f);
  }
  constexpr bool Contains(TReplaceFlag f) const { return (bits_ & Bit(f)) != 0; }
  constexpr TReplaceFlags& operator<<(TReplaceFlag f) {
    bits_ |= Bit(f);
    return *this;
  }
  constexpr TReplaceFlags operator<<(TReplaceFlag f) const {
    TReplaceFlags r = *this;
    r.bits_ |= Bit(f);
    return r;
  }
  constexpr TReplaceFlags& operator>>(TReplaceFlag f) {
    bits_ &= ~Bit(f);
    return *this;
  }
  constexpr bool operator==(const TReplaceFlags&) const = default;

 private:
  static constexpr unsigned Bit(TReplaceFlag f) { return 1u << static_cast<unsigned>(f); }
  unsigned bits_ = 0;
};

// Replaces the first (or with rfReplaceAll every) occurrence of oldPattern; rfIgnoreCase
// matches through the code page's case mapping. An empty pattern leaves the text alone.
String StringReplace(const String& s, const String& oldPattern, const String& newPattern,
                     TReplaceFlags flags = {});

// 'text' with embedded quotes doubled.
String QuotedStr(const String& s);
String AnsiQuotedStr(const String& s, char quote);
// Reads a quoted string starting at `p`: empty (and p unchanged) when *p is not the quote;
// doubled quotes become one; p ends after the closing quote, or at the end of the text
// when the closing quote is missing. `p` must point into a zero-terminated string.
String AnsiExtractQuotedStr(const char*& p, char quote);
// The text between the quotes when s is quoted, else s itself.
String AnsiDequotedStr(const String& s, char quote);

String StringOfChar(char c, int count);
