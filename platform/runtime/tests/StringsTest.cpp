// String routines: case mappings by code page, text comparison of numbers, and one-based substrings.
#include "platform/runtime/Strings.h"

#include <gtest/gtest.h>

TEST(Strings, PlainAndCodePageCaseMappingsDifferOnAccentedLetters) {
  const String text = "caf\xE9 \x9A\xFF";  // café šÿ
  // Only a to z change here, so \xE9, \x9A and \xFF pass through as they are.
  EXPECT_EQ(UpperCase(text), "CAF\xE9 \x9A\xFF");
  // The code page mapping is a table, not a fixed offset: \xE9 to \xC9 is 0x20 apart, \x9A to \x8A
  // 0x10, and \xFF to \x9F 0x60.
  EXPECT_EQ(AnsiUpperCase(text), "CAF\xC9 \x8A\x9F");
  EXPECT_EQ(AnsiLowerCase("CAF\xC9 \xD7\xDF"), "caf\xE9 \xD7\xDF");  // × and ß stay
  EXPECT_NE(CompareText("\xE9", "\xC9"), 0);
  EXPECT_EQ(AnsiCompareText("\xE9", "\xC9"), 0);
}

TEST(Strings, CompareTextOrdersRightAlignedNumbersByValue) {
  // No number is parsed: at the second character the space sorts before '1', so equal-width
  // padding gives numeric order.
  EXPECT_LT(AnsiCompareText("  9", " 10"), 0);
  EXPECT_LT(CompareText("abc", "ABD"), 0);
  EXPECT_LT(AnsiCompareText("ab", "abc"), 0);
  EXPECT_TRUE(SameText("Hello", "hELLO"));
}

TEST(Strings, OneBasedSubstringRoutinesClampLikeTheClassLibrary) {
  struct Case {
    String s;
    int index, count;
    String copy;
  };
  // Index 0 counts as 1 and keeps the full count, an overlong count stops at the end, and a start
  // past the end or a negative count gives an empty string.
  const Case cases[] = {
      {"abcdef", 1, 3, "abc"}, {"abcdef", 4, 100, "def"}, {"abcdef", 0, 2, "ab"},
      {"abcdef", 7, 1, ""},    {"abcdef", 2, -1, ""},     {"", 1, 1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Copy(c.s, c.index, c.count), c.copy) << c.s << " " << c.index;

  String s = "abcdef";
  Delete(s, 2, 2);
  EXPECT_EQ(s, "adef");
  Delete(s, 10, 1);
  EXPECT_EQ(s, "adef");
  Insert("XY", s, 2);
  EXPECT_EQ(s, "aXYdef");
  Insert("!", s, 100);
  EXPECT_EQ(s, "aXYdef!");
  // In "aXYdef!" the 'd' is the fourth character; 0 is free to mean "not found" because positions
  // start at 1.
  EXPECT_EQ(Pos("de", s), 4);
  EXPECT_EQ(Pos("zz", s), 0);
  EXPECT_EQ(Pos("", s), 0);
  EXPECT_EQ(Trim("\t  a b \r\n"), "a b");
}
