// The payroll's rounding: each step rounds the way the stored amounts were produced, so that
// sums computed here match the amounts already in the tables to the last unit.
#include "app/base/PayrollMath.h"

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/MathUtils.h"

Int64 IntPow(Int64 base, Word exponent) {
  Int64 result = 1;
  for (Word i = 0; i < exponent; ++i) {
    if (__builtin_mul_overflow(result, base, &result)) throw EIntOverflow("Integer overflow");
  }
  return result;
}

Int64 PowerOfTen(Word n) { return IntPow(10, n); }

bool IsTinyValue(Extended x) { return x > -1e-8L && x < 1e-8L; }

Currency RoundToDecimals(Word decimals, Extended value) {
  const auto factor = static_cast<Extended>(PowerOfTen(decimals));
  Extended scaled = value * factor * 10000;
  scaled += value >= 0 ? 5000 : -5000;
  const Int64 biased = Round(scaled);
  const Int64 whole = biased / 10000;  // C++ division truncates toward zero
  Int64 units = Round(static_cast<Extended>(whole) / factor * 10000);
  if (IsTinyValue(static_cast<Extended>(units) / 10000)) units = 0;
  return Currency::FromUnits(units);
}

Currency RoundToCents(Currency amount) {
  const Int64 units = amount.Units();
  const Int64 cents = units < 0 ? -((-units + 50) / 100) : (units + 50) / 100;
  return Currency::FromUnits(cents * 100);
}

String MoneyText(Currency amount) {
  const Int64 units = amount.Units();
  // Whole cents, rounded half away from zero; no amount of 1/10000 units overflows here.
  const Int64 cents = (units < 0 ? -(units - 50) : units + 50) / 100;
  const String whole = std::to_string(cents / 100);
  String text = units < 0 && cents != 0 ? "-" : "";
  // The whole part in groups of three from the right, written left to right.
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) text += ',';
    text += whole[i];
  }
  text += '.';
  text += std::to_string(cents % 100 + 100).substr(1);
  return text;
}
