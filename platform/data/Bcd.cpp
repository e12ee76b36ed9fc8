/*
 * Converts between a currency, held as a whole count of ten-thousandths, and the packed decimal.
 * Both directions work on an unsigned 64-bit magnitude with the sign kept apart and round half
 * away from zero. The result is assigned to the caller's output only after the last check has
 * passed, so a refused conversion changes nothing.
 */
#include "platform/data/Bcd.h"

#include <cstdint>
#include <limits>
#include <string>

namespace {

constexpr Integer kMaxPrecision = 64;
constexpr Integer kCurrencyPlaces = 4;
constexpr Byte kSignBit = 0x80;
constexpr Byte kPlacesMask = 0x3F;

std::uint64_t PowerOfTen(Integer exponent) {
  std::uint64_t result = 1;
  for (Integer i = 0; i < exponent; ++i) result *= 10;
  return result;
}

// Even indexes are the high half of a byte, odd ones the low half; index must stay below 64.
Byte Nibble(const TBcd& bcd, Integer index) {
  Byte b = bcd.Fraction[index / 2];
  return index % 2 == 0 ? static_cast<Byte>(b >> 4) : static_cast<Byte>(b & 0x0F);
}

// acc * 10 + digit, false on overflow of 64 bits.
bool AppendDigit(std::uint64_t& acc, unsigned digit) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  // Tests by division because the product itself could wrap: acc * 10 + digit fits exactly when
  // acc is at most (kMax - digit) / 10.
  if (acc > (kMax - digit) / 10) return false;
  acc = acc * 10 + digit;
  return true;
}

}  // namespace

bool CurrToBCD(Currency value, TBcd& bcd, Integer precision, Integer decimals) {
  if (precision < 1 || precision > kMaxPrecision || decimals < 0 || decimals > precision) return false;
  const Int64 units = value.Units();
  const bool negative = units < 0;
  // Magnitude in 1/10000 without overflowing on the most negative value.
  std::uint64_t magnitude = negative ? ~static_cast<std::uint64_t>(units) + 1 : static_cast<std::uint64_t>(units);
  std::string digits;
  if (decimals < kCurrencyPlaces) {
    const std::uint64_t divisor = PowerOfTen(kCurrencyPlaces - decimals);
    const std::uint64_t rest = magnitude % divisor;
    // Comparing with divisor - rest rounds half up on the magnitude. For 12.3456 at two places,
    // 123456 / 100 gives 1234 rest 56, and 56 >= 44 makes it 1235.
    magnitude = magnitude / divisor + (rest >= divisor - rest ? 1 : 0);
    digits = std::to_string(magnitude);
  } else {
    digits = std::to_string(magnitude);
    if (magnitude != 0) digits.append(static_cast<size_t>(decimals - kCurrencyPlaces), '0');
  }
  // Zero is stored as no digits at all, so it fits every precision and leaves the nibbles zero.
  if (magnitude == 0) digits.clear();
  if (static_cast<Integer>(digits.size()) > precision) return false;

  TBcd result;
  result.Precision = static_cast<Byte>(precision);
  // The sign depends on the rounded magnitude: -0.0040 at two places becomes plain zero, not
  // negative zero.
  result.SignSpecialPlaces = static_cast<Byte>(decimals) | (negative && magnitude != 0 ? kSignBit : 0);
  // Right-aligns the digits: six digits at precision 32 start at nibble 26, the high half of byte
  // 13.
  const Integer first = precision - static_cast<Integer>(digits.size());
  for (Integer i = 0; i < static_cast<Integer>(digits.size()); ++i) {
    const Integer nibble = first + i;
    const auto d = static_cast<Byte>(digits[static_cast<size_t>(i)] - '0');
    result.Fraction[nibble / 2] |= nibble % 2 == 0 ? static_cast<Byte>(d << 4) : d;
  }
  bcd = result;
  return true;
}

bool BCDToCurr(const TBcd& bcd, Currency& value) {
  const Integer precision = bcd.Precision;
  const Integer places = bcd.SignSpecialPlaces & kPlacesMask;
  if (precision < 1 || precision > kMaxPrecision || places > precision) return false;
  for (Integer i = 0; i < precision; ++i)
    if (Nibble(bcd, i) > 9) return false;
  // Digits beyond the currency's four places are dropped, the first of them rounding.
  const Integer dropped = places > kCurrencyPlaces ? places - kCurrencyPlaces : 0;
  const Integer kept = precision - dropped;
  std::uint64_t magnitude = 0;
  for (Integer i = 0; i < kept; ++i)
    if (!AppendDigit(magnitude, Nibble(bcd, i))) return false;
  // Only the first dropped digit decides: 1.23455 keeps 12345, and the 5 after it makes 12346.
  if (dropped > 0 && Nibble(bcd, kept) >= 5) {
    if (magnitude == std::numeric_limits<std::uint64_t>::max()) return false;
    ++magnitude;
  }
  // Scales fewer than four places up to units: 12.5 is read as 125 and gains three zeros, giving
  // 125000.
  for (Integer i = places; i < kCurrencyPlaces; ++i)
    if (!AppendDigit(magnitude, 0)) return false;
  const bool negative = (bcd.SignSpecialPlaces & kSignBit) != 0;
  constexpr std::uint64_t kMaxPositive = static_cast<std::uint64_t>(std::numeric_limits<Int64>::max());
  // The negative side reaches one unit further than the positive, hence the extra 1.
  if (magnitude > kMaxPositive + (negative ? 1 : 0)) return false;
  const Int64 units = negative ? static_cast<Int64>(~magnitude + 1) : static_cast<Int64>(magnitude);
  value = Currency::FromUnits(units);
  return true;
}
