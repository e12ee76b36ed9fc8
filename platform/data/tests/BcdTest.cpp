// The engine's packed decimal: the bytes written for a value worked out by hand, values read
// back as written, and malformed or oversized packed decimals refused.
#include <gtest/gtest.h>

#include <vector>

#include "platform/data/Bcd.h"

namespace {

std::vector<int> Bytes(const TBcd& bcd) {
  const auto* p = reinterpret_cast<const Byte*>(&bcd);
  return std::vector<int>(p, p + sizeof bcd);
}

TEST(Bcd, WritesPrecisionPlacesAndDigitsFromTheLeft) {
  TBcd bcd;
  ASSERT_TRUE(CurrToBCD(Currency::FromUnits(123456), bcd));
  // 12.3456 as 32 digits with 4 places: 26 leading zeros, then 123456.
  std::vector<int> expected{0x20, 0x04};
  expected.insert(expected.end(), 13, 0);
  expected.insert(expected.end(), {0x12, 0x34, 0x56});
  expected.insert(expected.end(), 16, 0);
  EXPECT_EQ(Bytes(bcd), expected);

  ASSERT_TRUE(CurrToBCD(Currency::FromUnits(-15000), bcd, 5, 2));
  // -1.50 as five digits: 00150, with the sign bit beside the two places.
  expected = {0x05, 0x82, 0x00, 0x15, 0x00};
  expected.insert(expected.end(), 29, 0);
  EXPECT_EQ(Bytes(bcd), expected);

  // Fewer places round half away from zero: 2.345 to two places is 2.35, -2.345 is -2.35.
  ASSERT_TRUE(CurrToBCD(Currency::FromUnits(23450), bcd, 4, 2));
  const std::vector<int> rounded = Bytes(bcd);
  EXPECT_EQ(std::vector<int>(rounded.begin(), rounded.begin() + 4), (std::vector<int>{4, 2, 0x02, 0x35}));
}

TEST(Bcd, ReadsBackWhatItWrites) {
  const Int64 values[] = {0, 1, -1, 123456, -123456, 999999999999999999LL, -999999999999999999LL,
                          INT64_MAX, INT64_MIN};
  for (Int64 units : values) {
    for (auto [precision, decimals] : {std::pair{32, 4}, {20, 4}, {24, 6}}) {
      TBcd bcd;
      ASSERT_TRUE(CurrToBCD(Currency::FromUnits(units), bcd, precision, decimals)) << units;
      Currency back = Currency::FromUnits(42);
      ASSERT_TRUE(BCDToCurr(bcd, back)) << units;
      EXPECT_EQ(back.Units(), units) << units << " at " << precision << "," << decimals;
    }
  }
  // Zero carries no sign.
  TBcd zero;
  ASSERT_TRUE(CurrToBCD(Currency::FromUnits(0), zero));
  EXPECT_EQ(zero.SignSpecialPlaces, 4);
}

TEST(Bcd, MoreThanFourPlacesRoundOnReading) {
  TBcd bcd;
  bcd.Precision = 6;
  bcd.SignSpecialPlaces = 0x80 | 6;  // -0.123456 with six places
  bcd.Fraction[0] = 0x12;
  bcd.Fraction[1] = 0x34;
  bcd.Fraction[2] = 0x56;
  Currency value;
  ASSERT_TRUE(BCDToCurr(bcd, value));
  EXPECT_EQ(value.Units(), -1235);
}

TEST(Bcd, RefusesWhatItCannotHoldAndLeavesTheTargetAlone) {
  TBcd bcd;
  bcd.Precision = 9;
  EXPECT_FALSE(CurrToBCD(Currency::FromUnits(123456789), bcd, 4, 4));  // 12345.6789 needs nine digits
  EXPECT_FALSE(CurrToBCD(Currency::FromUnits(1), bcd, 0, 0));
  EXPECT_FALSE(CurrToBCD(Currency::FromUnits(1), bcd, 65, 4));
  EXPECT_FALSE(CurrToBCD(Currency::FromUnits(1), bcd, 4, 5));
  EXPECT_EQ(bcd.Precision, 9);

  Currency value = Currency::FromUnits(7);
  TBcd bad;
  bad.Precision = 2;
  bad.SignSpecialPlaces = 0;
  bad.Fraction[0] = 0x1A;  // not a digit
  EXPECT_FALSE(BCDToCurr(bad, value));
  bad.Fraction[0] = 0x12;
  bad.SignSpecialPlaces = 3;  // more places than digits
  EXPECT_FALSE(BCDToCurr(bad, value));
  TBcd huge;
  huge.Precision = 32;
  for (Byte& b : huge.Fraction) b = 0x99;  // 32 nines do not fit a currency
  EXPECT_FALSE(BCDToCurr(huge, value));
  EXPECT_EQ(value.Units(), 7);
}

}  // namespace
