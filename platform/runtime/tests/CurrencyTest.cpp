// Currency: exact sums, rounding once to the nearest unit, large values and overflow, mixing with
// floating point.
#include "platform/runtime/Currency.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/runtime/Exceptions.h"

TEST(Currency, SumsOfDecimalAmountsAreExact) {
  EXPECT_EQ(Currency(0.1) + Currency(0.2), Currency(0.3));
  EXPECT_EQ((Currency(0.1) + Currency(0.2)).Units(), 3000);
  Currency total;
  for (int i = 0; i < 1000; ++i) total += Currency(0.01);
  EXPECT_EQ(total, Currency(10));
  EXPECT_EQ(Currency(5) - Currency(7.25), Currency(-2.25));
}

TEST(Currency, FloatConversionRoundsHalfToEven) {
  struct Case {
    double value;
    Int64 units;
  };
  // Exact ties need a binary fraction: 1/32 = 0.03125 is 312.5 units, 3/32 is 937.5 units.
  const Case cases[] = {
      {1.0, 10000},     {0.03125, 312},       {0.09375, 938},       {-0.03125, -312},
      {-0.09375, -938}, {0.000051, 1},        {2.5, 25000},         {1.23456789, 12346},
      {-1.23456, -12346}, {922337203685477.0, 9223372036854770000LL},
  };
  for (const Case& c : cases) EXPECT_EQ(Currency(c.value).Units(), c.units) << c.value;
  EXPECT_EQ(Currency::FromUnits(12345).ToDouble(), 1.2345);
  EXPECT_THROW(Currency(1e15), EInvalidOp);
  EXPECT_THROW(Currency(std::nan("")), EInvalidOp);
}

TEST(Currency, ProductsAndQuotientsRoundOnceToTheNearestUnit) {
  // 1.0001 * 1.0001 = 1.00020001: the last unit is cut to 1.0002.
  EXPECT_EQ((Currency(1.0001) * Currency(1.0001)).Units(), 10002);
  // 0.0001 * 0.5 = 0.00005: a tie goes to the even unit (0), 0.0003 * 0.5 goes to 0.0002.
  EXPECT_EQ((Currency::FromUnits(1) * Currency(0.5)).Units(), 0);
  EXPECT_EQ((Currency::FromUnits(3) * Currency(0.5)).Units(), 2);
  EXPECT_EQ((Currency(-1) * Currency::FromUnits(3) * Currency(0.5)).Units(), -2);
  EXPECT_EQ((Currency(10) / Currency(3)).Units(), 33333);
  EXPECT_EQ((Currency(20) / Currency(3)).Units(), 66667);
  EXPECT_EQ((Currency(-20) / Currency(3)).Units(), -66667);
  EXPECT_EQ(Currency(7) * 3, Currency(21));
  EXPECT_THROW(Currency(1) / Currency(0), EZeroDivide);
}

TEST(Currency, LargeValuesStayExactAndOverflowIsReported) {
  const Currency big = Currency::FromUnits(9000000000000000000LL);  // 900 trillion
  EXPECT_EQ((big + Currency::FromUnits(1)).Units(), 9000000000000000001LL);
  // The 128-bit product keeps all digits: 900e12 * 1 and 900e12 / 1 are unchanged.
  EXPECT_EQ(big * Currency(1), big);
  EXPECT_EQ(big / Currency(1), big);
  EXPECT_EQ((big / Currency(3)).Units(), 3000000000000000000LL);
  EXPECT_THROW(big + big, EInvalidOp);
  EXPECT_THROW(big * Currency(2), EInvalidOp);
  EXPECT_THROW(-Currency::FromUnits(INT64_MIN), EInvalidOp);
}

TEST(Currency, MixingWithFloatGivesExtended) {
  const Extended x = Currency(1.5) * 0.5;
  EXPECT_EQ(x, 0.75L);
  Currency c = Currency(10) / 3.0;  // assigned back with one rounding
  EXPECT_EQ(c.Units(), 33333);
  EXPECT_LT(Currency(-1), Currency(0));
  EXPECT_EQ(Abs(Currency(-2.5)), Currency(2.5));
}
