// Rounding with fixed rules (never the current floating-point mode) and the seeded generator.
#include "platform/runtime/MathUtils.h"

#include <chrono>
#include <cmath>

#include "platform/runtime/Exceptions.h"

// Converts extended values to whole numbers, raises powers and draws random numbers. Round and
// Trunc share ToInt64's range check, and both Random overloads step this one seed through
// NextSeed, so mixed calls consume a single sequence.
Integer RandSeed = 0;

namespace {

constexpr Extended kTwo63 = 9223372036854775808.0L;

Int64 ToInt64(Extended whole) {
  // The upper bound is exclusive because 2^63 itself does not fit, while -2^63 does.
  if (std::isnan(whole) || whole >= kTwo63 || whole < -kTwo63) throw EInvalidOp("Invalid floating point operation");
  return static_cast<Int64>(whole);
}

std::uint32_t NextSeed() {
  // Unsigned arithmetic wraps modulo 2^32, where signed overflow would be undefined.
  const std::uint32_t next = static_cast<std::uint32_t>(RandSeed) * 134775813u + 1u;
  RandSeed = static_cast<Integer>(next);
  return next;
}

}  // namespace

Int64 Round(Extended value) {
  if (std::isnan(value)) throw EInvalidOp("Invalid floating point operation");
  Extended whole = std::floor(value);
  const Extended fraction = value - whole;
  // The floor keeps the fraction non-negative: -2.5 gives whole -3, which is odd, so the result is
  // -2; 2.5 stays at 2.
  if (fraction > 0.5L || (fraction == 0.5L && std::fmod(whole, 2.0L) != 0)) whole += 1;
  return ToInt64(whole);
}

Int64 Trunc(Extended value) { return ToInt64(std::trunc(value)); }

Extended Int(Extended value) { return std::trunc(value); }

Extended Frac(Extended value) { return value - std::trunc(value); }

Extended IntPower(Extended base, Integer exponent) {
  if (base == 0 && exponent < 0) throw EZeroDivide("Floating point division by zero");
  // Widened so that negating the lowest Integer cannot overflow.
  Int64 e = exponent;
  const bool reciprocal = e < 0;
  if (reciprocal) e = -e;
  Extended result = 1;
  while (e > 0) {
    if (e & 1) result *= base;
    base *= base;
    e >>= 1;
  }
  return reciprocal ? 1 / result : result;
}

Extended Power(Extended base, Extended exponent) {
  // Tested before the zero base, so zero to the power zero is 1.
  if (exponent == 0) return 1;
  if (base == 0) {
    if (exponent < 0) throw EZeroDivide("Floating point division by zero");
    return 0;
  }
  if (std::trunc(exponent) == exponent && std::fabs(exponent) <= 2147483647.0L)
    return IntPower(base, static_cast<Integer>(exponent));
  return std::pow(base, exponent);
}

void Randomize() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  RandSeed = static_cast<Integer>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

Integer Random(Integer range) {
  // A seed of 2^31 with range 10 gives 5. Range 0 gives 0 but still advances the seed.
  const UInt64 product = static_cast<UInt64>(NextSeed()) * static_cast<std::uint32_t>(range);
  return static_cast<Integer>(product >> 32);
}

Extended Random() { return static_cast<Extended>(NextSeed()) / 4294967296.0L; }
