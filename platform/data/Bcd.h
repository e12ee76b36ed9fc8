// TBcd: the engine's packed-decimal form of an exact number, 34 bytes. One byte of precision
// (digits held, 1 to 64), one byte with the sign in its high bit and the number of decimal
// places below it, then the digits packed two to a byte, most significant first: the
// number's Precision digits, the last Places of them after the decimal point, zero-padded on
// the left, in the leading nibbles; unused nibbles are zero. So 12.3456 at precision 32 with
// 4 places is 20 04, thirteen zero bytes, 12 34 56 and sixteen zero bytes.
#pragma once

#include "platform/runtime/Currency.h"

struct TBcd {
  Byte Precision = 0;
  Byte SignSpecialPlaces = 0;
  Byte Fraction[32] = {};
};
static_assert(sizeof(TBcd) == 34, "the engine's packed decimal is 34 bytes");

// Writes value with the given precision and decimal places (a value with more places than
// `decimals` is rounded half away from zero). False, and bcd untouched, when the precision or
// places are out of range or the digits do not fit the precision.
bool CurrToBCD(Currency value, TBcd& bcd, Integer precision = 32, Integer decimals = 4);
// Reads a packed decimal into a currency, rounding places beyond four half away from zero.
// False, and value untouched, for a malformed packed decimal (precision or places out of
// range, a nibble above 9) or a number outside the currency's range.
bool BCDToCurr(const TBcd& bcd, Currency& value);
