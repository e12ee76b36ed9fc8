// Format strings: every specifier, the settings overload, and the errors of mismatched arguments and
// huge widths.
#include "platform/runtime/Format.h"

#include <gtest/gtest.h>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Variant.h"

TEST(Format, Specifiers) {
  struct Case {
    String result, expected;
  };
  const Case cases[] = {
      {Format("%d", 42), "42"},
      {Format("%8d|", 42), "      42|"},
      {Format("%-8d|", 42), "42      |"},
      {Format("%.5d", -42), "-00042"},
      {Format("%d", Int64{1} << 40), "1099511627776"},
      {Format("%u", -1), "4294967295"},
      {Format("%x", 255), "FF"},
      {Format("%.4x", 255), "00FF"},
      {Format("%x", -1), "FFFFFFFF"},
      {Format("%X", Int64{-1}), "FFFFFFFFFFFFFFFF"},
      {Format("%s and %s", String("a"), "b"), "a and b"},
      {Format("%s", 'c'), "c"},
      {Format("%.2s", "abcdef"), "ab"},
      {Format("%5s|%-5s|", "ab", "cd"), "   ab|cd   |"},
      {Format("%f", 2.675), "2.67"},  // two decimals by default, 18 digits rounded once
      {Format("%.3f", 1.0005), "1.000"},
      {Format("%.0f", 2.5), "3"},
      {Format("%.2f", -0.004), "0.00"},
      {Format("%n", 1234567.891), "1,234,567.89"},
      {Format("%m", -1234.5), "($1,234.50)"},
      {Format("%e", 1234.5), "1.23450000000000E+003"},
      {Format("%.3e", 1234.5), "1.23E+003"},
      {Format("%g", 0.1 + 0.2), "0.3"},
      {Format("%g", 1e20), "1E20"},
      {Format("%f", Currency(1.005)), "1.01"},
      {Format("%1:s %0:s %s", "a", "b"), "b a b"},
      {Format("%*d|", 5, 7), "    7|"},
      {Format("%.*f", 1, 2.25), "2.3"},
      {Format("100%%"), "100%"},
      {Format("%p", static_cast<const void*>(nullptr)), "0000000000000000"},
      {Format("%s=%d", Variant("x"), Variant(5)), "x=5"},
      {Format("no args"), "no args"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected);
}

TEST(Format, SettingsOverload) {
  TFormatSettings fs;
  fs.DecimalSeparator = ',';
  fs.ThousandSeparator = '.';
  fs.CurrencyString = "EUR";
  fs.CurrencyFormat = 3;
  EXPECT_EQ(Format(fs, "%.2f %n %m", 1.5, 1234.5, 2.0), "1,50 1.234,50 2,00 EUR");
  EXPECT_EQ(FormatV("%d-%s", {TVarRec(3), TVarRec("x")}), "3-x");
}

TEST(Format, MismatchesRaiseTheConversionError) {
  const char* bad[] = {"%d", "%s", "%f", "%", "%q", "%5"};
  for (const char* f : bad) {
    try {
      if (String(f) == "%s" || String(f) == "%f") {
        Format(f, 5);
      } else if (String(f) == "%d") {
        Format(f, "x");
      } else {
        Format(f, 1);
      }
      ADD_FAILURE() << f;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "Format '" + String(f) + "' invalid or incompatible with argument");
    }
  }
  try {
    Format("%d %d", 1);
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "No argument for format '%d %d'");
  }
  // Both messages quote at most 31 characters of the format.
  try {
    Format("Employee %s of %s, period %d, year %d", "a", "b");
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "No argument for format 'Employee %s of %s, period %d, y'");
  }
  try {
    Format("Employee %s of %s, period %d, year %d", "a", "b", "c");
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Format 'Employee %s of %s, period %d, y' invalid or incompatible with argument");
  }
  EXPECT_THROW(Format("%d", true), EConvertError);
  EXPECT_THROW(Format("%d", 1.5), EConvertError);
}

// A width or precision is padding the caller asked for; one of gigabytes is a fault in the
// format (often text from a file), refused before any memory is taken for it.
TEST(Format, HugeWidthsAndPrecisionsAreTheFormatError) {
  EXPECT_EQ(Format("%65535d", 1).size(), 65535u);
  EXPECT_EQ(Format("%.65535d", 1).size(), 65535u);
  // Each would be valid with a small width: integer 1, float 2.5, text "s".
  const char* bad[] = {"%65536d", "%1:33333333000000g", "%2:-99999999999s", "%.65536d", "%.4294967297x"};
  for (const char* f : bad) {
    try {
      Format(f, 1, 2.5, "s");
      ADD_FAILURE() << f;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "Format '" + String(f) + "' invalid or incompatible with argument");
    }
  }
  EXPECT_THROW(Format("%*d", 100000, 1), EConvertError);
}
