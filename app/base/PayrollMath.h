// Powers of ten and the rounding of money to n decimals that the payroll uses everywhere.
#pragma once

#include "platform/runtime/Currency.h"
#include "platform/runtime/Types.h"

// base to the power of exponent; exponent 0 gives 1. A result beyond 64 bits raises EIntOverflow.
Int64 IntPow(Int64 base, Word exponent);
Int64 PowerOfTen(Word n);
// True when -1e-8 < x < 1e-8.
bool IsTinyValue(Extended x);
// value rounded half away from zero to `decimals` places, as a currency value. Computed at
// the scale of 1/10000 units with a bias of half a unit, so 1.235 gives 1.24 although its
// binary value lies just below; a result that is tiny gives 0 (never a negative zero).
Currency RoundToDecimals(Word decimals, Extended value);
// An amount to the cent, half away from zero, exactly on its 1/10000 units: 53.505 gives 53.51.
Currency RoundToCents(Currency amount);
// An amount as messages show it: to the cent (half away from zero), thousands grouped with
// commas, "-" in front when negative, whatever the machine's locale: "14,795.43", "-0.45".
String MoneyText(Currency amount);
