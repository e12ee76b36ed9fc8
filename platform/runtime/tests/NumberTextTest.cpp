// Number text written and read as in the C locale, whatever locale the C library is set to.
#include "platform/runtime/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/runtime/tests/DecimalCommaLocale.h"

namespace {

// Texts as printf writes them in the C locale, worked out by hand.
void CheckWriting() {
  struct Case {
    String result, expected;
  };
  const Case cases[] = {
      {FloatToCText(2.5, 15), "2.5"},
      {FloatToCText(0.1, 17), "0.10000000000000001"},
      {FloatToCText(0.1, 15), "0.1"},
      {FloatToCText(1e20, 15), "1e+20"},
      {FloatToCText(-1.5e-7, 15), "-1.5e-07"},
      {FloatToCText(123456789012345678.0, 15), "1.23456789012346e+17"},
      {FloatToCText(100.0, 17), "100"},
      {FloatToCText(0.0, 17), "0"},
      {FloatToCText(-0.0, 17), "-0"},
      {FloatToCText(2.675L, 21), "2.67499999999999999996"},
      {FloatToCText(1.0L / 3, 15), "0.333333333333333"},
      {FloatToCText(std::numeric_limits<double>::infinity(), 15), "inf"},
      {FloatToCText(-std::numeric_limits<double>::infinity(), 15), "-inf"},
      {FixedToCText(2.5, 2), "2.50"},
      {FixedToCText(2.675, 2), "2.67"},  // the binary value, as printf rounds it
      {FixedToCText(-0.004, 2), "-0.00"},
      {FixedToCText(1234567.5, 0), "1234568"},
      {FixedToCText(1e22, 1), "10000000000000000000000.0"},
      {FixedToCText(0.125, 6), "0.125000"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].result, cases[i].expected) << "case " << i;
  EXPECT_EQ(FixedToCText(std::numeric_limits<double>::max(), 2).size(), 312u);
}

void CheckReading() {
  struct Case {
    const char* text;
    bool whole;      // the whole text is a number
    int used;        // characters the prefix reading takes
    double value;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"2.5", true, 3, 2.5},
      {"  -2.5  ", true, 6, -2.5},
      {"+.5", true, 3, 0.5},
      {"5.", true, 2, 5},
      {"1e3", true, 3, 1000},
      {"1E-2", true, 4, 0.01},
      {"12abc", false, 2, 12},
      {"1e", false, 1, 1},
      {"1e+", false, 1, 1},
      {"2,5", false, 1, 2},  // never the comma, whatever the locale
      {"0x10", false, 1, 0},   // no hexadecimal
      {"", false, 0, 0},
      {"   ", false, 0, 0},
      {"-", false, 0, 0},
      {".", false, 0, 0},
      {"abc", false, 0, 0},
      {"inf", true, 3, inf},
      {"-Infinity", true, 9, -inf},
      {"1e999", true, 5, inf},
      {"-0.5e400", true, 8, -inf},
      {"1e-999", true, 6, 0},
      {"123456789e-400", true, 14, 0},
  };
  for (const Case& c : cases) {
    const String text = c.text;
    double whole = -99;
    EXPECT_EQ(CTextToFloat(text, whole), c.whole) << c.text;
    if (c.whole) {
      EXPECT_EQ(whole, c.value) << c.text;
    }
    double prefix = -99;
    const char* end = CTextToFloat(text.data(), text.data() + text.size(), prefix);
    EXPECT_EQ(end - text.data(), c.used) << c.text;
    if (c.used > 0) {
      EXPECT_EQ(prefix, c.value) << c.text;
    }
  }
  double nan = 0;
  EXPECT_TRUE(CTextToFloat("nan", nan));
  EXPECT_TRUE(std::isnan(nan));
  long double extended = 0;
  EXPECT_TRUE(CTextToFloat("2.675", extended));
  EXPECT_EQ(extended, 2.675L);
  EXPECT_TRUE(CTextToFloat("1e4000", extended));  // beyond a double, inside an extended
  EXPECT_EQ(extended, 1e4000L);
  // Below the normal range an extended is subnormal, not zero: each comes back from its digits,
  // and only past the smallest subnormal does the text read as zero.
  for (long double v : {1.29e-4932L, -3.6e-4940L, std::numeric_limits<long double>::denorm_min(),
                        std::numeric_limits<long double>::min() / 3}) {
    long double back = 0;
    EXPECT_TRUE(CTextToFloat(FloatToCText(v, 21), back));
    EXPECT_EQ(back, v) << FloatToCText(v, 21);
    const String text = FloatToCText(v, 21);
    back = 0;
    EXPECT_EQ(CTextToFloat(text.data(), text.data() + text.size(), back), text.data() + text.size());
    EXPECT_EQ(back, v);
  }
  EXPECT_TRUE(CTextToFloat("1.29E-4932", extended));
  EXPECT_EQ(extended, 1.29e-4932L);
  EXPECT_TRUE(CTextToFloat("-1e-5000", extended));
  EXPECT_EQ(extended, 0);
  // Every double comes back from its 17 digits.
  for (double v : {0.1, 1.0 / 3, 123456.789, -9.87654321e-300, 4.9e-324}) {
    double back = 0;
    EXPECT_TRUE(CTextToFloat(FloatToCText(v, 17), back));
    EXPECT_EQ(back, v);
  }
}

}  // namespace

TEST(NumberText, WritesAsPrintfInTheCLocale) { CheckWriting(); }
TEST(NumberText, ReadsAsStrtodInTheCLocale) { CheckReading(); }

TEST(NumberText, TheCLibrarysLocaleChangesNothing) {
  DecimalCommaLocale comma;
  if (!comma.Active()) GTEST_SKIP() << "no decimal-comma locale on this machine, and none could be made";
  CheckWriting();
  CheckReading();
}
