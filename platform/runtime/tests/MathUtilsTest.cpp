// Maths routines: rounding ties to even, integer and fraction parts, powers and the repeatable random
// sequence.
#include "platform/runtime/MathUtils.h"

#include <gtest/gtest.h>

#include "platform/runtime/Exceptions.h"

TEST(MathUtils, RoundGoesToTheEvenNeighbourOnTies) {
  struct Case {
    Extended value;
    Int64 rounded, truncated;
  };
  const Case cases[] = {
      {2.5L, 2, 2},    {3.5L, 4, 3},     {-2.5L, -2, -2}, {-3.5L, -4, -3}, {0.5L, 0, 0},
      {2.51L, 3, 2},   {-2.7L, -3, -2},  {1e15L + 0.5L, 1000000000000000LL, 1000000000000000LL},
      {0.49999999999999994L, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Round(c.value), c.rounded) << static_cast<double>(c.value);
    EXPECT_EQ(Trunc(c.value), c.truncated) << static_cast<double>(c.value);
  }
  EXPECT_THROW(Round(1e19L), EInvalidOp);
  EXPECT_THROW(Trunc(-1e19L), EInvalidOp);
}

TEST(MathUtils, IntFracAndPowers) {
  EXPECT_EQ(Int(-2.75L), -2.0L);
  EXPECT_EQ(Frac(-2.75L), -0.75L);
  EXPECT_EQ(IntPower(10, 3), 1000.0L);
  EXPECT_EQ(IntPower(2, -2), 0.25L);
  EXPECT_EQ(IntPower(7, 0), 1.0L);
  EXPECT_EQ(Power(2, 10), 1024.0L);
  EXPECT_NEAR(static_cast<double>(Power(2, 0.5L)), 1.4142135623730951, 1e-15);
  EXPECT_EQ(Power(-2, 3), -8.0L);  // a whole exponent takes the sign, where pow of a fraction could not
  EXPECT_EQ(Power(0, 0), 1.0L);
  EXPECT_EQ(Power(0, 3), 0.0L);
  // Zero to a negative power is a division by zero, whichever way it is asked.
  EXPECT_THROW(IntPower(0, -1), EZeroDivide);
  EXPECT_THROW(Power(0, -1), EZeroDivide);
  EXPECT_THROW(Power(0, -0.5L), EZeroDivide);
}

TEST(MathUtils, RandomIsRepeatableFromTheSeed) {
  // Worked out by hand from seed 0: 1, then 134775814, then 134775814 * 134775813 + 1 mod 2^32.
  RandSeed = 0;
  EXPECT_EQ(Random(100), 0);  // seed 1: (1 * 100) >> 32
  EXPECT_EQ(RandSeed, 1);
  EXPECT_EQ(Random(1000), 31);  // seed 134775814: 134775814000 >> 32 = 31
  EXPECT_EQ(RandSeed, 134775814);
  const std::uint32_t third = 134775814u * 134775813u + 1u;
  EXPECT_EQ(Random(), static_cast<Extended>(third) / 4294967296.0L);

  RandSeed = 42;
  std::vector<Integer> first;
  for (int i = 0; i < 5; ++i) first.push_back(Random(10));
  RandSeed = 42;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Random(10), first[i]);
  for (int i = 0; i < 1000; ++i) {
    const Integer r = Random(7);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 7);
  }
}
