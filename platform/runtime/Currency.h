// Money as the class library keeps it: a signed 64-bit count of 1/10000 units.
// Sums and differences are exact; products and quotients are exact up to one final rounding
// to the nearest unit (ties to even), the same as an 80-bit float computation gives wherever
// that one is exact. Overflow raises EInvalidOp instead of wrapping silently.
// Mixing with a binary float yields Extended, as mixed expressions do in the class library;
// assigning that back to Currency rounds half to even.
#pragma once

#include <compare>
#include <concepts>

#include "platform/runtime/Types.h"

class Currency {
 public:
  static constexpr Int64 kScale = 10000;

  constexpr Currency() = default;
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  constexpr Currency(T value) : units_(FromInteger(static_cast<Int64>(value))) {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(Int64)) {
      if (value > static_cast<T>(INT64_MAX)) units_ = FromInteger(INT64_MAX);  // raises
    }
  }
  template <std::floating_point T>
  Currency(T value) : units_(UnitsFromFloat(static_cast<Extended>(value))) {}

  static constexpr Currency FromUnits(Int64 units) {
    Currency c;
    c.units_ = units;
    return c;
  }
  constexpr Int64 Units() const { return units_; }

  Double ToDouble() const;
  Extended ToExtended() const;
  explicit operator Double() const { return ToDouble(); }
  explicit operator Extended() const { return ToExtended(); }

  friend Currency operator+(Currency a, Currency b);
  friend Currency operator-(Currency a, Currency b);
  friend Currency operator*(Currency a, Currency b);
  friend Currency operator/(Currency a, Currency b);
  friend Currency operator-(Currency a);
  friend constexpr Currency operator+(Currency a) { return a; }

  Currency& operator+=(Currency b) { return *this = *this + b; }
  Currency& operator-=(Currency b) { return *this = *this - b; }
  Currency& operator*=(Currency b) { return *this = *this * b; }
  Currency& operator/=(Currency b) { return *this = *this / b; }

  friend constexpr bool operator==(Currency a, Currency b) { return a.units_ == b.units_; }
  friend constexpr std::strong_ordering operator<=>(Currency a, Currency b) { return a.units_ <=> b.units_; }

  // float → units, rounded half to even; raises EInvalidOp when out of range or not a number.
  static Int64 UnitsFromFloat(Extended value);

 private:
  static constexpr Int64 FromInteger(Int64 value) {
    if (value > INT64_MAX / kScale || value < INT64_MIN / kScale) RaiseOverflow();
    return value * kScale;
  }
  [[noreturn]] static void RaiseOverflow();

  Int64 units_ = 0;
};

template <std::floating_point T>
Extended operator+(Currency a, T b) { return a.ToExtended() + b; }
template <std::floating_point T>
Extended operator+(T a, Currency b) { return a + b.ToExtended(); }
template <std::floating_point T>
Extended operator-(Currency a, T b) { return a.ToExtended() - b; }
template <std::floating_point T>
Extended operator-(T a, Currency b) { return a - b.ToExtended(); }
template <std::floating_point T>
Extended operator*(Currency a, T b) { return a.ToExtended() * b; }
template <std::floating_point T>
Extended operator*(T a, Currency b) { return a * b.ToExtended(); }
template <std::floating_point T>
Extended operator/(Currency a, T b) { return a.ToExtended() / b; }
template <std::floating_point T>
Extended operator/(T a, Currency b) { return a / b.ToExtended(); }

Currency Abs(Currency value);
