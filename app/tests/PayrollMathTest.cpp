// Powers of ten and money rounding, at the edges where binary fractions lie just below a half.
#include "app/base/PayrollMath.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/runtime/Exceptions.h"

// Pins down the payroll arithmetic at its limits. Rounded money is read back through Units(),
// whole 1/10000 steps, so the comparison itself is exact. Powers are checked as integers up to the
// overflow, and MoneyText is fed raw units so that its own rounding shows.
TEST(PayrollMath, RoundToDecimalsHalfAwayFromZero) {
  struct {
    Word decimals;
    Extended value;
    Int64 expectedUnits;  // 1/10000
  } cases[] = {
      {2, 1.235, 12400},
      {2, -1.235, -12400},
      {0, 2.5, 30000},
      {0, -2.5, -30000},
      {2, 0.004, 0},
      {2, -0.004, 0},
      {2, 0.005, 100},
      {2, 1.005, 10100},  // binary 1.00499999999999989...
      {2, 2.675, 26800},  // binary 2.67499999999999982...
      {0, 0.49, 0},
      {4, 1.23456, 12346},
      {1, 123456.749, 1234567 * 1000},
      {2, 0, 0},
      {0, 1e12 + 0.5, static_cast<Int64>(1e12 + 1) * 10000},
  };
  for (const auto& c : cases) {
    Currency result = RoundToDecimals(c.decimals, c.value);
    EXPECT_EQ(result.Units(), c.expectedUnits) << c.decimals << " " << static_cast<double>(c.value);
  }
}

TEST(PayrollMath, RoundToDecimalsNeverGivesNegativeZero) {
  Currency result = RoundToDecimals(2, -0.0001);
  EXPECT_EQ(result.Units(), 0);
  // -0.0 compares equal to 0.0, so only the sign bit tells them apart.
  EXPECT_FALSE(std::signbit(result.ToDouble()));
}

TEST(PayrollMath, PowersAndTinyValues) {
  EXPECT_EQ(IntPow(7, 0), 1);
  EXPECT_EQ(IntPow(0, 0), 1);
  EXPECT_EQ(IntPow(2, 10), 1024);
  EXPECT_EQ(IntPow(-3, 3), -27);
  EXPECT_EQ(PowerOfTen(0), 1);
  EXPECT_EQ(PowerOfTen(4), 10000);
  EXPECT_EQ(PowerOfTen(18), 1000000000000000000);
  // 10^18 is the last power of ten that fits a signed 64-bit integer, whose maximum is about 9.22
  // * 10^18.
  EXPECT_THROW(PowerOfTen(19), EIntOverflow);
  EXPECT_THROW(RoundToDecimals(19, 1.0), EIntOverflow);

  EXPECT_TRUE(IsTinyValue(0));
  EXPECT_TRUE(IsTinyValue(0.9e-8L));
  EXPECT_TRUE(IsTinyValue(-0.9e-8L));
  // The limit itself no longer counts as tiny, on either side of zero.
  EXPECT_FALSE(IsTinyValue(1e-8L));
  EXPECT_FALSE(IsTinyValue(-1e-8L));
}

TEST(PayrollMath, MoneyTextToTheCentGroupedByThousands) {
  const struct {
    Int64 units;
    const char* text;
  } cases[] = {
      {147954300, "14,795.43"},   {0, "0.00"},          {4500, "0.45"},           {-4500, "-0.45"},
      {9999999, "1,000.00"},      {9994999, "999.50"},  {-50, "-0.01"},           {-49, "0.00"},
      {10000000000000, "1,000,000,000.00"}, {1000000, "100.00"}, {-32643600, "-3,264.36"},
  };
  // Rounding comes before grouping and sign: 9999999 units are 999.9999 and give "1,000.00", while
  // -49 units round to zero and lose their minus.
  for (const auto& c : cases) EXPECT_EQ(MoneyText(Currency::FromUnits(c.units)), c.text) << c.units;
}
