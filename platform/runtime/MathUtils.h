// The class library's rounding and arithmetic helpers, and its repeatable random generator.
#pragma once

#include "platform/runtime/Types.h"

// Nearest integer, a half going to the even neighbour (the processor's default rounding).
// Raises EInvalidOp when the value does not fit in 64 bits or is not a number.
Int64 Round(Extended value);
// Toward zero; raises EInvalidOp out of range.
Int64 Trunc(Extended value);
// Integer part toward zero, and what remains (sign kept).
Extended Int(Extended value);
Extended Frac(Extended value);
// Base to an integer power, by repeated squaring; negative exponents give the reciprocal.
// Zero to a negative power raises EZeroDivide, as its reciprocal would.
Extended IntPower(Extended base, Integer exponent);
// Whole exponents go through IntPower, so both agree, zero to a negative power included.
Extended Power(Extended base, Extended exponent);

// The linear-congruential generator: RandSeed := RandSeed * 134775813 + 1.
// Random(n) is the high 32 bits of RandSeed (unsigned) * n, so 0 <= result < n;
// Random() is RandSeed (unsigned) / 2^32. Set RandSeed for a repeatable sequence.
extern Integer RandSeed;
void Randomize();
Integer Random(Integer range);
Extended Random();
