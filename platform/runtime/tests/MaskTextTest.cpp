// Edit masks: literals inserted or kept, and the fields of a mask.
#include "platform/runtime/MaskText.h"

#include <gtest/gtest.h>

TEST(MaskText, LiteralsInsertedOrKept) {
  struct Case {
    const char* mask;
    const char* value;
    const char* text;
  };
  const Case cases[] = {
      // Values without literals (second field 0): literals go between the characters.
      {"000-0000;0;_", "5551234", "555-1234"},
      {"(999) 000-0000;0;_", "2125551234", "(212) 555-1234"},
      {"000-0000;0;_", "555", "555-    "},   // missing places become spaces
      {"!000-0000;0;_", "1234", "   -1234"},   // '!' pads at the front
      {"999\\ %;0; ", "12", "12  %"},           // the empty place, an escaped space, a literal
      {"99999;0; ", "123", "123  "},
      {"00/00/0000;0;_", "31122004", "31/12/2004"},  // '/' is the settings' date separator
      {"00:00;0;_", "1230", "12:30"},
      {">LL<ll;0;_", "AbCd", "AbCd"},  // case directives take no place and change nothing here
      {"\\\\00;0;_", "12", "\\12"},     // an escaped backslash
      {"00_00;0;_", "1234", "12 34"},   // '_' is a space
      // Values with literals (save field 1 or no fields): literals matched, gaps padded.
      {"000-0000;1;_", "555-1234", "555-1234"},
      {"000-0000", "555-1234", "555-1234"},
      {"000-0000;1;_", "555-12", "555-12  "},
      {"(000)", "(12", "(12 )"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatMaskText(c.mask, c.value), c.text) << c.mask << " " << c.value;

  TFormatSettings fs;
  fs.DateSeparator = '.';
  EXPECT_EQ(FormatMaskText("00/00/0000;0;_", "31122004", fs), "31.12.2004");
}

TEST(MaskText, Fields) {
  EXPECT_FALSE(MaskGetMaskSave("000;0;_"));
  EXPECT_TRUE(MaskGetMaskSave("000;1;_"));
  EXPECT_TRUE(MaskGetMaskSave("000"));
  EXPECT_FALSE(MaskGetMaskSave("99999;0; "));
  EXPECT_EQ(MaskGetMaskBlank("000;0;*"), '*');
  EXPECT_EQ(MaskGetMaskBlank("000"), '_');
}
