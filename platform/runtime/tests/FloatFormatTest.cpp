// Number formatting: pictures, general and fixed formats, rounding, separators from the settings and
// currency texts.
#include "platform/runtime/FloatFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/tests/DecimalCommaLocale.h"

namespace {

// Each row pairs a picture and a value with the full text expected. CheckFormattingTables walks
// this table and the two after it, and runs once as the process starts and once under a
// decimal-comma locale, so a new row is checked both ways without further code.
struct PictureCase {
  const char* format;
  double value;
  const char* text;
};

// Expected texts worked out by hand: the value's 18 significant digits, rounded once half up
// as text at the picture's last place.
const PictureCase kPictures[] = {
    {"0.00", 2.675, "2.67"},           // 2.67499999999999982
    {"0.00", 1.005, "1.00"},           // 1.00499999999999989
    {"0.00", -2.675, "-2.67"},
    {"0.00", 0.125, "0.13"},           // a true binary tie goes up, not to even
    {"0", 2.5, "3"},
    {"0", -2.5, "-3"},
    {"0.00%", 12.345, "12.35%"},       // 12.3450000000000006
    {"#,##0.00", 1234567.891, "1,234,567.89"},
    {"#,##0.00", -1234.5, "-1,234.50"},
    {"#,##0.00", 0, "0.00"},
    {"#,##0", 999999.5, "1,000,000"},
    {"#,##0.00", 123, "123.00"},
    {"#.##", 0.5, ".5"},
    {"#", 0, ""},
    {"0.##", 1.1, "1.1"},
    {"0.0#", 1, "1.0"},
    {"0.##", 3, "3"},
    {"00000", 42, "00042"},
    {"#####0.00", 12.3, "12.30"},
    {"####0.00", 123456.789, "123456.79"},
    {"0.000", 1e-10, "0.000"},
    {"0", 1234567890123456789.0, "1.23456789012346E18"},  // 19 integer digits: general form
    {"0.00;(0.00)", -5, "(5.00)"},
    {"0.00;(0.00)", 5, "5.00"},
    {"0.00;(0.00);zero", 0, "zero"},
    {"0.00;(0.00);zero", -0.001, "zero"},  // rounds to zero: the zero section
    {"0.00;;zero", -1, "-1.00"},           // empty negative section: the first one, signed
    {"0.00", -0.001, "0.00"},              // no negative zero
    {"0+", 12, "12+"},
    {"0-", 12, "12-"},
    {"-0.00", 5, "-5.00"},
    {"-0.00", -5, "--5.00"},
    {"'$'#,##0.00", 1234, "$1,234.00"},
    {"\"Total; \"0", 7, "Total; 7"},
    {"0.00E+00", 1234.5, "1.23E+03"},
    {"0.00E+00", 0.000123456, "1.23E-04"},
    {"0.00E+00", -1234.5, "-1.23E+03"},
    {"0.0e-0", 12345, "1.2e4"},
    {"0.0E-00", 0.05, "5.0E-02"},
    {"0.00E+00", 0, "0.00E+00"},
    {"0.###E+0", 1250, "1.25E+3"},
    {"", 1.5, "1.5"},
};

// Rows for FloatToStr, which keeps 15 significant digits and changes to an exponent when the plain
// form gets too long. The pairs at the edges fix where: 123456789012345 has 15 integer digits and
// stays plain, 1e15 has 16 and becomes 1E15; 0.0001 stays plain, 0.00001 becomes 1E-5.
struct GeneralCase {
  double value;
  const char* text;
};

// 0.1 + 0.2 is stored as about 0.30000000000000004. At 15 digits that rounds to 0.300000000000000,
// and dropping the trailing zeros leaves 0.3.
const GeneralCase kGeneral[] = {
    {0, "0"},
    {1.5, "1.5"},
    {-1.5, "-1.5"},
    {0.1 + 0.2, "0.3"},
    {1.0 / 3, "0.333333333333333"},
    {2.0 / 3, "0.666666666666667"},
    {100, "100"},
    {123456789012345.0, "123456789012345"},
    {1e15, "1E15"},
    {0.0001, "0.0001"},
    {0.00001, "1E-5"},
    {1.5e-7, "1.5E-7"},
    {-2.5e-10, "-2.5E-10"},
    {1e100, "1E100"},
    {std::numeric_limits<double>::infinity(), "INF"},
    {-std::numeric_limits<double>::infinity(), "-INF"},
    {std::nan(""), "NAN"},
};

struct FloatFCase {
  double value;
  TFloatFormat format;
  // precision counts significant digits. digits counts decimals for the fixed, number and currency
  // formats, but for ffExponent it is the least width of the exponent: 2 gives E+03, 0 gives E-4.
  int precision, digits;
  const char* text;
};

// A value with more integer digits than the precision falls back to the exponent form, even in a
// fixed format: 1e20 at precision 15 gives 1E20. In the general format 1234.5678 fits precision 4
// as 1235, but precision 3 cannot hold its four integer digits and gives 1.23E3.
const FloatFCase kFloatF[] = {
    {1234.5678, ffFixed, 15, 2, "1234.57"},
    {1234.5678, ffNumber, 15, 2, "1,234.57"},
    {1234.5678, ffCurrency, 15, 2, "$1,234.57"},
    {-1234.5678, ffCurrency, 15, 2, "($1,234.57)"},
    {1234.5678, ffExponent, 4, 2, "1.235E+03"},
    {-0.00012, ffExponent, 3, 0, "-1.20E-4"},
    {1234.5678, ffGeneral, 4, 0, "1235"},
    {1234.5678, ffGeneral, 3, 0, "1.23E3"},
    {2.675, ffFixed, 15, 2, "2.67"},
    {2.675, ffFixed, 18, 2, "2.67"},  // 18 digits show the binary value 2.67499999999999982
    {0.5, ffFixed, 15, 0, "1"},
    {-0.001, ffFixed, 15, 2, "0.00"},
    {1e20, ffFixed, 15, 2, "1E20"},
    {1234567.125, ffNumber, 15, 0, "1,234,567"},
};

// These calls pass no settings, so they also prove that the defaults are '.', ',' and '$' whatever
// locale the process runs in.
void CheckFormattingTables() {
  for (const PictureCase& c : kPictures) EXPECT_EQ(FormatFloat(c.format, c.value), c.text) << c.format << " " << c.value;
  for (const GeneralCase& c : kGeneral) EXPECT_EQ(FloatToStr(c.value), c.text) << c.value;
  for (const FloatFCase& c : kFloatF) {
    EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits), c.text) << c.value << " " << c.format;
  }
  // The largest Currency is 922337203685477.5807. A double of that size moves in steps of 0.125
  // and would land on .625, giving .63, so the expected .58 shows that the digits come from the
  // integer units.
  EXPECT_EQ(FormatCurr("#,##0.00", Currency::FromUnits(INT64_MAX)), "922,337,203,685,477.58");
  EXPECT_EQ(StrToFloat("1234.5"), 1234.5L);
}

}  // namespace

// The baseline run. If the same tables fail only in OutputIgnoresTheCLocaleAndTimeZone, the cause
// is the locale or the time zone and not the rounding.
TEST(FloatFormat, PictureGeneralAndFixedFormats) { CheckFormattingTables(); }

// The 18-digit expansion is rounded once, at the place asked for. A first rounding to 15
// digits would make every one of the double cases below end in the next digit up.
TEST(FloatFormat, RoundsTheEighteenDigitExpansionOnce) {
  // The results are computed while the array is being filled, so an exception from one row ends
  // the test before the first comparison.
  struct Case {
    String result, expected;
  };
  const Case cases[] = {
      {FormatFloat("0.00", 2.675), "2.67"},
      {FormatFloat("0.00", 2.675L), "2.68"},  // the extended value's 18 digits: 2.67500000000000000
      {FormatFloat("0.00", 1.005), "1.00"},
      {FormatFloat("0.00", 0.285), "0.28"},
      {FormatFloat("0.00", 9.995), "9.99"},
      {FormatFloat("0", 0.49999999999999994), "0"},
      {FormatFloat("0.00", 0.125), "0.13"},
      {FormatFloat(",0.00", 129809.495), "129,809.49"},
      {FormatFloat(",0.00", 129809.495L), "129,809.50"},
      {FloatToStrF(2.675, ffFixed, 15, 2), "2.67"},
      {FloatToStrF(2.675, ffNumber, 15, 2), "2.67"},
      {FloatToStrF(2.675, ffCurrency, 15, 2), "$2.67"},
      {FloatToStrF(2.675L, ffFixed, 15, 2), "2.68"},
      {FloatToStrF(0.125, ffFixed, 15, 2), "0.13"},
      {FloatToStrF(1234.5678, ffFixed, 3, 2), "1.23E3"},   // the precision comes first
      {FloatToStrF(999.996, ffFixed, 3, 2), "1E3"},        // and may carry past it
      {FloatToStr(2.675), "2.675"},                        // general format: 15 digits
      {Format("%.2f", 2.675), "2.67"},
      {Format("%.2f", 0.125), "0.13"},
      {Format("%.2f", 2.675L), "2.68"},
      // Pictures keep 18 digits; more integer digits than that give the general form.
      {FormatFloat("0", 1000000000000000.5), "1000000000000001"},
      {FormatFloat("#,##0.00", 1000000000000000.5), "1,000,000,000,000,000.50"},
      {FormatFloat("0", 999999999999999872.0), "999999999999999872"},
      {FormatFloat("0", 1e18), "1E18"},
      {FormatFloat("#,##0.00", 1e20), "1E20"},
      {FormatFloat("0.00", -1e20), "-1E20"},
      // A ',' anywhere in a section turns grouping on.
      {FormatFloat("0.00,", 1234.5), "1,234.50"},
      {FormatFloat("0,.00", 1234.5), "1,234.50"},
      {FormatFloat("0.00", 1234.5), "1234.50"},
      // Currency keeps its exact digits and any number of decimals.
      {CurrToStrF(Currency(1234.5678), ffNumber, 6), "1,234.567800"},
      {CurrToStrF(Currency(1234.5678), ffFixed, 5), "1234.56780"},
      {CurrToStrF(Currency(-1234.5678), ffCurrency, 6), "($1,234.567800)"},
  };
  // A row does not keep its picture or value, so the message gives its position, counted from
  // zero.
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].result, cases[i].expected) << "case " << i;

  // The digit record underneath the texts: digits without a point, cut at whichever of precision
  // and decimals is reached first. For 2.675 that is the second decimal, hence 267 for the double
  // and 268 for the extended value.
  TFloatRec rec;
  FloatToDecimal(rec, 2.675, 15, 2);
  EXPECT_EQ(rec.Digits, "267");
  FloatToDecimal(rec, 2.675L, 15, 2);
  EXPECT_EQ(rec.Digits, "268");
  // Precision 3 ends before the decimals are reached. Exponent says where the point belongs,
  // counted from the front of Digits: 123 with 4 means 0.123 times 10 to the 4th, or 1230.
  FloatToDecimal(rec, 1234.5678, 3, 2);
  EXPECT_EQ(rec.Digits, "123");
  EXPECT_EQ(rec.Exponent, 4);
}

TEST(FloatFormat, OutputIgnoresTheCLocaleAndTimeZone) {
  const char* savedTz = std::getenv("TZ");
  // The text is copied because a later setenv may invalidate the pointer from getenv. After that
  // savedTz serves only to tell whether TZ was set at all.
  const String tz = savedTz ? savedTz : "";
  {
    // The object's life is limited to this block, so it covers the second run of the tables and
    // ends before TZ is put back.
    DecimalCommaLocale comma;
    setenv("TZ", "Asia/Singapore", 1);
    CheckFormattingTables();
  }
  // An unset TZ and an empty one mean different zones to the C library, so a variable that was
  // missing is removed again and not set to an empty text.
  if (savedTz) {
    setenv("TZ", tz.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
}

TEST(FloatFormat, SeparatorsComeFromTheSettings) {
  TFormatSettings fs;
  fs.DecimalSeparator = ',';
  fs.ThousandSeparator = '.';
  fs.CurrencyString = "EUR";
  // Format 3 puts the amount first, then a space and the symbol. Negative format 8 does the same
  // with a leading minus, so both amounts below end in " EUR".
  fs.CurrencyFormat = 3;
  fs.NegCurrFormat = 8;
  EXPECT_EQ(FormatFloat("#,##0.00", 1234567.891, fs), "1.234.567,89");
  EXPECT_EQ(FloatToStr(1.5, fs), "1,5");
  EXPECT_EQ(FloatToStrF(1234.5, ffCurrency, 15, 2, fs), "1.234,50 EUR");
  EXPECT_EQ(FloatToStrF(-1234.5, ffCurrency, 15, 2, fs), "-1.234,50 EUR");
  EXPECT_EQ(StrToFloat("1,25", fs), 1.25L);
  // With ',' as the decimal separator '.' becomes the thousand separator, and reading accepts no
  // thousand separators, so this raises instead of giving 125.
  EXPECT_THROW(StrToFloat("1.25", fs), EConvertError);
  // A null character as separator turns grouping off, even though the picture asks for it.
  fs.ThousandSeparator = '\0';
  EXPECT_EQ(FormatFloat("#,##0", 1234567, fs), "1234567");

  // From here the test changes the settings shared by all calls without an fs argument, so the
  // scope object has to exist before the assignment. 2.25 is an exact binary tie and goes up to
  // 2,3.
  FormatSettingsScope scope;
  FormatSettings().DecimalSeparator = ',';
  EXPECT_EQ(FormatFloat("0.0", 2.25), "2,3");
}

TEST(FloatFormat, NegativeCurrencyFormats) {
  // The position in the array is the format number itself, so the order must not change: entry 5
  // is "-1.00$" because NegCurrFormat 5 writes minus, amount, symbol.
  const char* expected[] = {"($1.00)", "-$1.00", "$-1.00", "$1.00-", "(1.00$)", "-1.00$", "1.00-$", "1.00$-",
                            "-1.00 $", "-$ 1.00", "1.00 $-", "$ 1.00-", "$ -1.00", "1.00- $", "($ 1.00)", "(1.00 $)"};
  TFormatSettings fs;
  for (int i = 0; i < 16; ++i) {
    fs.NegCurrFormat = static_cast<Byte>(i);
    EXPECT_EQ(CurrToStrF(Currency(-1), ffCurrency, 2, fs), expected[i]) << i;
  }
  // NegCurrFormat still holds 15 from the loop above, which has no effect on positive amounts.
  const char* positive[] = {"$1.00", "1.00$", "$ 1.00", "1.00 $"};
  for (int i = 0; i < 4; ++i) {
    fs.CurrencyFormat = static_cast<Byte>(i);
    EXPECT_EQ(CurrToStrF(Currency(1), ffCurrency, 2, fs), positive[i]) << i;
  }
}

TEST(FloatFormat, CurrencyTextUsesExactDigits) {
  EXPECT_EQ(CurrToStr(Currency(1.5)), "1.5");
  EXPECT_EQ(CurrToStr(Currency()), "0");
  // One unit is a ten-thousandth, the smallest step a Currency can hold.
  EXPECT_EQ(CurrToStr(Currency::FromUnits(-1)), "-0.0001");
  EXPECT_EQ(CurrToStr(Currency::FromUnits(INT64_MAX)), "922337203685477.5807");
  // The lowest value has no positive counterpart in 64 bits, so a formatter that simply negated it
  // before writing the digits would overflow here.
  EXPECT_EQ(CurrToStr(Currency::FromUnits(INT64_MIN)), "-922337203685477.5808");
  // 12345 units are 1.2345 and go down to 1.23; 12350 units are 1.2350, an exact tie.
  EXPECT_EQ(CurrToStrF(Currency::FromUnits(12345), ffFixed, 2), "1.23");
  EXPECT_EQ(CurrToStrF(Currency::FromUnits(12350), ffFixed, 2), "1.24");  // half up
  EXPECT_EQ(CurrToStrF(Currency(1234.5), ffNumber, 2), "1,234.50");
  EXPECT_EQ(FormatCurr("0.00;(0.00)", Currency(-2.5)), "(2.50)");
  EXPECT_EQ(FormatCurr("", Currency(2.5)), "2.5");
}

TEST(FloatFormat, ReadingFloats) {
  struct Case {
    const char* text;
    bool ok;
    Extended value;
  };
  const Case cases[] = {
      {"1.5", true, 1.5L},  {" 1.5 ", true, 1.5L},   {"-.5", true, -0.5L}, {"5.", true, 5},
      {"+2", true, 2},      {"1e3", true, 1000},     {"1E-2", true, 0.01L}, {"0", true, 0},
      {"", false, 0},       {".", false, 0},         {"1e", false, 0},      {"1.2.3", false, 0},
      {"1,000", false, 0},  {"abc", false, 0},       {"1 2", false, 0},     {"1e99999", false, 0},
      {"1e-99999", true, 0}, {"NAN", false, 0},
  };
  for (const Case& c : cases) {
    // The start value appears in no row, so a call that reports success without storing a result
    // fails the comparison below.
    Extended v = -99;
    EXPECT_EQ(TryStrToFloat(c.text, v), c.ok) << c.text;
    if (c.ok) {
      // The comparison is exact, in extended precision: "1E-2" has to give the value of 0.01L, not
      // that of the nearest double. Too large an exponent is refused, while 1e-99999 is accepted
      // and becomes zero.
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  Double d;
  // 1e400 is beyond the largest double, about 1.8e308, so the overload for Double has to refuse it
  // and not hand back infinity.
  EXPECT_FALSE(TryStrToFloat("1e400", d));
  EXPECT_TRUE(TryStrToFloat("0.1", d));
  EXPECT_EQ(d, 0.1);
  EXPECT_EQ(StrToFloatDef("x", 7), 7.0L);
  try {
    StrToFloat("12,5");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'12,5' is not a valid floating point value");
  }
}

TEST(FloatFormat, ReadingCurrencyIsExact) {
  struct Case {
    const char* text;
    bool ok;
    // Comparing whole units keeps the formatting code out of the check.
    Int64 units;
  };
  // Reading rounds ties to the even unit, unlike the half-up rounding of output: 1.00005 is
  // 10000.5 units and gives 10000, 1.00015 is 10001.5 and gives 10002. The text ending in .5808 is
  // one unit past the maximum and fits only as a negative amount.
  const Case cases[] = {
      {"0.1", true, 1000},
      {"1.00005", true, 10000},  // tie to even
      {"1.00015", true, 10002},
      {"1.000051", true, 10001},
      {"0.00006", true, 1},
      {"0.000049", true, 0},
      {"-0.00015", true, -2},
      {"1e2", true, 1000000},
      {"12.5e-1", true, 12500},
      {"922337203685477.5807", true, INT64_MAX},
      {"922337203685477.5808", false, 0},
      {"-922337203685477.5808", true, INT64_MIN},
      {"99999999999999999999", false, 0},
      {"1,5", false, 0},
  };
  for (const Case& c : cases) {
    Currency v;
    EXPECT_EQ(TryStrToCurr(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v.Units(), c.units) << c.text;
    }
  }
  EXPECT_THROW(StrToCurr("x"), EConvertError);
  EXPECT_EQ(StrToCurrDef("x", Currency(3)), Currency(3));
}
