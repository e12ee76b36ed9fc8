// Code pages: Windows-1252, Central European and OEM round trips, and invalid UTF-8 and lone
// surrogates replaced.
#include "platform/runtime/CodePages.h"

#include <gtest/gtest.h>

#include "platform/runtime/Exceptions.h"

TEST(CodePages, Windows1252RoundTripsEveryByte) {
  String all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const String utf8 = AnsiToUtf8(all);
  EXPECT_EQ(Utf8ToAnsi(utf8), all);
  EXPECT_EQ(AnsiToUtf8("\x80"), "\xE2\x82\xAC");    // euro sign U+20AC
  EXPECT_EQ(AnsiToUtf8("\x9F"), "\xC5\xB8");        // Y with diaeresis U+0178
  EXPECT_EQ(AnsiToUtf8("caf\xE9"), "caf\xC3\xA9");  // é U+00E9
  EXPECT_EQ(AnsiToUtf8("\x81"), "\xC2\x81");        // undefined byte kept as its C1 control
  EXPECT_EQ(WideToAnsi(AnsiToWide(all)), all);
  EXPECT_EQ(AnsiToWide("\x80"), u"\u20AC");
}

TEST(CodePages, CentralEuropeanAndOemPages) {
  // "Łódź żółć" in Windows-1250: Ł A3, ó F3, d, ź 9F, space, ż BF, ó F3, ł B3, ć E6.
  const String polish1250 = "\xA3\xF3" "d\x9F \xBF\xF3\xB3\xE6";
  const String polishUtf8 = "\xC5\x81\xC3\xB3" "d\xC5\xBA \xC5\xBC\xC3\xB3\xC5\x82\xC4\x87";
  EXPECT_EQ(ToUtf8(polish1250, 1250), polishUtf8);
  EXPECT_EQ(FromUtf8(polishUtf8, 1250), polish1250);
  EXPECT_EQ(Utf8ToAnsi(polishUtf8), "?\xF3" "d? ?\xF3??");  // ó exists in 1252, the rest not

  // Box drawing in OEM 437: C9 ╔ U+2554, CD ═ U+2550, BB ╗ U+2557, B3 │ U+2502.
  EXPECT_EQ(ToUtf8("\xC9\xCD\xBB\xB3", 437), "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\xE2\x94\x82");
  EXPECT_EQ(FromUtf8("\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\xE2\x94\x82", 437), "\xC9\xCD\xBB\xB3");
  EXPECT_EQ(ConvertCodePage("\x82", 850, 1252), "\xE9");  // é
  EXPECT_EQ(ConvertCodePage("\xE9", 1252, 850), "\x82");
  EXPECT_EQ(ConvertCodePage("\xE9", 1252, 1251), "?");  // Cyrillic page has no é
  for (int cp : {437, 850, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258}) EXPECT_TRUE(IsSupportedCodePage(cp)) << cp;
  EXPECT_THROW(ToUtf8("x", 1234), EConvertError);
}

TEST(CodePages, InvalidUtf8BecomesQuestionMarks) {
  const String cases[] = {"\xFF", "\xC3", "\xE2\x82", "\xC0\xAF", "\xED\xA0\x80", "a\x80z"};
  const String expected[] = {"?", "?", "??", "??", "???", "a?z"};
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Utf8ToAnsi(cases[i]), expected[i]) << i;
  EXPECT_EQ(Utf8ToAnsi("\xF0\x9F\x98\x80"), "?");  // outside the page
}

TEST(CodePages, WideToUtf8JoinsSurrogatePairsAndReplacesLoneOnes) {
  EXPECT_EQ(WideToUtf8(u"a\u00E9\u20AC"), "a\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(WideToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  const WideString lone{u'x', char16_t(0xD83D), u'y', char16_t(0xDE00)};
  EXPECT_EQ(WideToUtf8(lone), "x\xEF\xBF\xBDy\xEF\xBF\xBD");
}
