// Exact Currency arithmetic on 64-bit units with 128-bit intermediates.
#include "platform/runtime/Currency.h"

#include <cmath>

#include "platform/runtime/Exceptions.h"

namespace {

using Int128 = __int128;

constexpr Int128 kMax = INT64_MAX;
constexpr Int128 kMin = INT64_MIN;

// The operators compute in 128 bits first, where two 64-bit operands cannot overflow, and narrow
// here.
Int64 Checked(Int128 v) {
  if (v > kMax || v < kMin) throw EInvalidOp("Invalid floating point operation");
  return static_cast<Int64>(v);
}

// Quotient rounded to the nearest integer, ties to the even neighbour.
Int128 DivideRoundEven(Int128 n, Int128 d) {
  // With d positive, the sign of n alone gives the rounding direction.
  if (d < 0) {
    n = -n;
    d = -d;
  }
  Int128 q = n / d;
  Int128 r = n % d;  // same sign as n
  const Int128 twice = (r < 0 ? -r : r) * 2;
  // 25000 / 10000 leaves a tie at 2, which is even and stays; 35000 / 10000 ties at 3 and becomes
  // 4, and -35000 gives -4.
  if (twice > d || (twice == d && (q & 1) != 0)) q += (n < 0 ? -1 : 1);
  return q;
}

}  // namespace

void Currency::RaiseOverflow() { throw EInvalidOp("Invalid floating point operation"); }

Int64 Currency::UnitsFromFloat(Extended value) {
  if (std::isnan(value)) throw EInvalidOp("Invalid floating point operation");
  const Extended scaled = value * static_cast<Extended>(kScale);
  // 2^63 is exactly representable; anything at or past it does not fit.
  if (!(scaled < 9223372036854775808.0L) || !(scaled >= -9223372036854775808.0L))
    throw EInvalidOp("Invalid floating point operation");
  // floor makes the fraction non-negative for negative input too: -2.5 becomes -3 plus 0.5, and
  // the odd -3 moves up to -2.
  Extended whole = std::floor(scaled);
  const Extended fraction = scaled - whole;
  if (fraction > 0.5L || (fraction == 0.5L && std::fmod(whole, 2.0L) != 0)) whole += 1;
  // Rounding up can reach 2^63 even though scaled was below it.
  if (whole >= 9223372036854775808.0L) throw EInvalidOp("Invalid floating point operation");
  return static_cast<Int64>(whole);
}

Double Currency::ToDouble() const { return static_cast<Double>(ToExtended()); }
Extended Currency::ToExtended() const { return static_cast<Extended>(units_) / static_cast<Extended>(kScale); }

Currency operator+(Currency a, Currency b) {
  return Currency::FromUnits(Checked(static_cast<Int128>(a.units_) + b.units_));
}

Currency operator-(Currency a, Currency b) {
  return Currency::FromUnits(Checked(static_cast<Int128>(a.units_) - b.units_));
}

// Negating the lowest 64-bit value raises here, and so does Abs of it.
Currency operator-(Currency a) { return Currency::FromUnits(Checked(-static_cast<Int128>(a.units_))); }

Currency operator*(Currency a, Currency b) {
  // The product carries the scale twice, so one division by kScale restores it: 1.5 * 2 is 15000 *
  // 20000 / 10000 = 30000 units.
  const Int128 product = static_cast<Int128>(a.units_) * b.units_;
  return Currency::FromUnits(Checked(DivideRoundEven(product, Currency::kScale)));
}

Currency operator/(Currency a, Currency b) {
  if (b.units_ == 0) {
    if (a.units_ == 0) throw EInvalidOp("Invalid floating point operation");
    throw EZeroDivide("Floating point division by zero");
  }
  // Scaling before dividing keeps four decimals: 1 / 3 is 100000000 / 30000 = 3333 units.
  const Int128 numerator = static_cast<Int128>(a.units_) * Currency::kScale;
  return Currency::FromUnits(Checked(DivideRoundEven(numerator, b.units_)));
}

Currency Abs(Currency value) { return value.Units() < 0 ? -value : value; }
