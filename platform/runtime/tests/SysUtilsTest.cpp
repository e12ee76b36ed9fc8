// Integer text conversions and their errors, identifiers and string replacement flags.
#include "platform/runtime/SysUtils.h"

#include <gtest/gtest.h>

#include "platform/runtime/Exceptions.h"

TEST(SysUtils, StrToIntAcceptsDecimalAndHexForms) {
  struct Case {
    const char* text;
    bool ok;
    Integer value;
  };
  // Leading blanks are accepted and trailing ones are not. Decimal text must fit the signed range,
  // while hex may fill all 32 bits: $FFFFFFFF gives -1, and $100000000 needs a 33rd bit and fails.
  const Case cases[] = {
      {"0", true, 0},
      {"123", true, 123},
      {"-123", true, -123},
      {"+7", true, 7},
      {"  42", true, 42},
      {"42 ", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"12a", false, 0},
      {"2147483647", true, 2147483647},
      {"2147483648", false, 0},
      {"-2147483648", true, INT32_MIN},
      {"-2147483649", false, 0},
      {"$FF", true, 255},
      {"0x1f", true, 31},
      {"x10", true, 16},
      {"-$10", true, -16},
      {"$FFFFFFFF", true, -1},
      {"$100000000", false, 0},
      {"$", false, 0},
      {"0x", false, 0},
      {"1.5", false, 0},
  };
  for (const Case& c : cases) {
    // No case expects 99, so a conversion that reports success without storing a value is caught.
    Integer v = 99;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
    EXPECT_EQ(StrToIntDef(c.text, -5), c.ok ? c.value : -5) << c.text;
  }
}

TEST(SysUtils, StrToInt64CoversTheWideRange) {
  EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
  // Sixteen hex digits fill all 64 bits, so the pattern is read as -1, just as eight digits are in
  // the 32-bit form.
  EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
  EXPECT_EQ(StrToInt64("4294967296"), 4294967296LL);
  EXPECT_EQ(StrToInt64Def("9223372036854775808", 3), 3);
}

TEST(SysUtils, ConversionErrorsNameTheText) {
  try {
    StrToInt("12x");
    // Reached only when no exception was raised.
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'12x' is not a valid integer value");
  }
  EXPECT_THROW(StrToInt64("abc"), EConvertError);
}

TEST(SysUtils, IntToStrAndIntToHex) {
  // Written as a subtraction because 2147483648 does not fit an int, and negating it would give a
  // wider type and could pick another overload.
  EXPECT_EQ(IntToStr(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(IntToStr(Int64{1} << 40), "1099511627776");
  // Above the signed 32-bit maximum, so this shows that unsigned arguments are not converted as
  // signed ones.
  EXPECT_EQ(IntToStr(4000000000u), "4000000000");
  EXPECT_EQ(IntToStr(UInt64{18446744073709551615ull}), "18446744073709551615");
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  EXPECT_EQ(IntToHex(255, 0), "FF");
  // The digit count is a minimum, never a cut: a negative value shows the full width of its type,
  // eight digits here and sixteen for Int64.
  EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
  EXPECT_EQ(IntToHex(Int64{-2}, 1), "FFFFFFFFFFFFFFFE");
}

TEST(SysUtils, IsValidIdent) {
  EXPECT_TRUE(IsValidIdent("ppLabel1"));
  EXPECT_TRUE(IsValidIdent("_x"));
  EXPECT_FALSE(IsValidIdent(""));
  EXPECT_FALSE(IsValidIdent("1abc"));
  EXPECT_FALSE(IsValidIdent("a b"));
  EXPECT_FALSE(IsValidIdent("Form1.Button"));
  EXPECT_TRUE(IsValidIdent("Form1.Button", true));
  // Allowing dots still requires a name on both sides of each; here the part after the dot is
  // empty.
  EXPECT_FALSE(IsValidIdent("Form1.", true));
  EXPECT_FALSE(IsValidIdent("caf\xE9"));
}

TEST(SysUtils, StringReplaceFlags) {
  EXPECT_EQ(StringReplace("a-b-c", "-", "+"), "a+b-c");
  EXPECT_EQ(StringReplace("a-b-c", "-", "+", {rfReplaceAll}), "a+b+c");
  EXPECT_EQ(StringReplace("Abc abc", "ABC", "x", {rfReplaceAll, rfIgnoreCase}), "x x");
  // Without rfIgnoreCase the upper-case pattern matches neither word, so the text comes back
  // unchanged.
  EXPECT_EQ(StringReplace("Abc abc", "ABC", "x", TReplaceFlags() << rfReplaceAll), "Abc abc");
  // Ignoring case follows the code page, so the pattern \xE9 also finds \xC9.
  EXPECT_EQ(StringReplace("caf\xC9 caf\xE9", "\xE9", "e", {rfReplaceAll, rfIgnoreCase}), "cafe cafe");
  // Inserted text is not searched again: three matches become six letters, where a rescan would
  // never finish.
  EXPECT_EQ(StringReplace("aaa", "a", "aa", {rfReplaceAll}), "aaaaaa");
  EXPECT_EQ(StringReplace("abc", "", "x", {rfReplaceAll}), "abc");
}

TEST(SysUtils, Quoting) {
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(QuotedStr(""), "''");
  EXPECT_EQ(AnsiQuotedStr("a\"b", '"'), "\"a\"\"b\"");

  // Kept in a named variable because the pointer walks through its buffer and has to stay valid.
  const String text = "'it''s' rest";
  const char* p = text.c_str();
  EXPECT_EQ(AnsiExtractQuotedStr(p, '\''), "it's");
  // The pointer is moved just past the closing quote, so a caller can go on parsing from there;
  // the doubled quote inside did not end the string.
  EXPECT_STREQ(p, " rest");

  const String open = "'unterminated";
  p = open.c_str();
  EXPECT_EQ(AnsiExtractQuotedStr(p, '\''), "unterminated");
  // With no closing quote the rest of the text is taken, and the pointer stops on the terminator,
  // not beyond it.
  EXPECT_EQ(*p, '\0');

  const String plain = "plain";
  p = plain.c_str();
  EXPECT_EQ(AnsiExtractQuotedStr(p, '\''), "");
  // Without an opening quote nothing is consumed, which lets a caller tell this from an empty
  // quoted string; AnsiDequotedStr instead returns such text whole.
  EXPECT_EQ(p, plain.c_str());

  EXPECT_EQ(AnsiDequotedStr("'a''b'", '\''), "a'b");
  EXPECT_EQ(AnsiDequotedStr("plain", '\''), "plain");
  EXPECT_EQ(StringOfChar('*', 3), "***");
  EXPECT_EQ(StringOfChar('*', -1), "");
}
