// Picture masks: results and rewritten texts for a table of pictures and texts, the malformed
// pictures, and long pictures and texts.
#include <gtest/gtest.h>

#include <string>

#include "controls/foundation/PictureValidator.h"
#include "platform/runtime/Strings.h"

namespace {

const char* Name(TPictureMatch R) {
  switch (R) {
    case pmComplete: return "pmComplete";
    case pmIncomplete: return "pmIncomplete";
    case pmEmpty: return "pmEmpty";
    case pmError: return "pmError";
    case pmSyntax: return "pmSyntax";
    default: return "an internal value";
  }
}

struct MatchCase {
  const char* Picture;
  const char* Text;
  bool AutoFill;
  TPictureMatch Expected;
  const char* Rewritten;
};

TEST(PictureValidatorTest, MatchesTextsAgainstPictures) {
  const MatchCase cases[] = {
      // Literals from the picture fill up to the next special character.
      {"(###)###-####", "(555", true, pmIncomplete, "(555)"},
      {"(###)###-####", "(555", false, pmIncomplete, "(555"},
      {"(###)###-####", "(555)123-4567", false, pmComplete, "(555)123-4567"},
      {"(###)###-####", "(555)123", true, pmIncomplete, "(555)123-"},
      // A blank typed last stands for the literal expected there, once.
      {"(###)###-####", "(555 ", false, pmIncomplete, "(555)"},
      {"(###)###-####", "(55 ", false, pmError, "(55 "},
      // Rewritten on the way even when wrong.
      {"&&&", "ab1", false, pmError, "AB1"},
      {"&&&", "abc", false, pmComplete, "ABC"},
      {"~~", "AB", false, pmComplete, "ab"},
      {"!!", "a1", false, pmComplete, "A1"},
      {"@@", "a1", false, pmComplete, "a1"},
      {"??", "a1", false, pmError, "a1"},
      {"?", "\xE9", false, pmComplete, "\xE9"},      // a letter above 128
      {"&", "\xE9", false, pmComplete, "\xC9"},      // upper case by the code page
      {"?", "\x80", false, pmError, "\x80"},          // 128 itself is no letter
      // Literals take the picture's case; only a-z compare without case.
      {"ab", "AB", false, pmComplete, "ab"},
      {"\xE9", "\xC9", false, pmError, "\xC9"},
      {";#", "#", false, pmComplete, "#"},
      {";#", "1", false, pmError, "1"},
      // Repetitions.
      {"*#", "12", false, pmComplete, "12"},
      {"*#", "12a", false, pmError, "12a"},
      {"*3#", "12", false, pmIncomplete, "12"},
      {"*3#", "123", false, pmComplete, "123"},
      {"*3#", "1234", false, pmError, "1234"},
      {"*&", "abc", false, pmComplete, "ABC"},
      // Groups and alternatives.
      {"{Yes,No}", "y", true, pmComplete, "Yes"},
      {"{Yes,No}", "n", true, pmComplete, "No"},
      {"{Yes,No}", "y", false, pmIncomplete, "Y"},
      {"{Yes,No}", "x", false, pmError, "x"},
      {"&#[-##]", "a1", false, pmComplete, "A1"},
      {"&#[-##]", "a1-", false, pmIncomplete, "A1-"},
      {"&#[-##]", "a1-23", false, pmComplete, "A1-23"},
      {"&{[A]B,C}", "x", false, pmIncomplete, "X"},
      {"#[#]", "1", false, pmComplete, "1"},
      {"#,&&", "a", false, pmIncomplete, "A"},
      {"#,&&", "7", false, pmComplete, "7"},
      // Any well-formed picture with an empty text.
      {"###", "", true, pmEmpty, ""},
      {"{Yes,No}", "", false, pmEmpty, ""},
      // Malformed pictures.
      {"", "1", false, pmSyntax, "1"},
      {"##;", "1", false, pmSyntax, "1"},
      {"#*", "1", false, pmSyntax, "1"},
      {"*", "1", false, pmSyntax, "1"},
      {"[##", "1", false, pmSyntax, "1"},
      {"{#", "1", false, pmSyntax, "1"},
      {"#;*", "1*", false, pmComplete, "1*"},
  };
  for (const MatchCase& c : cases) {
    TwwPictureValidator validator(c.Picture, c.AutoFill);
    String text = c.Text;
    const TPictureMatch result = validator.MatchPicture(text, c.AutoFill);
    EXPECT_EQ(Name(result), std::string(Name(c.Expected))) << "picture " << c.Picture << ", text " << c.Text;
    EXPECT_EQ(text, c.Rewritten) << "picture " << c.Picture << ", text " << c.Text;
  }
}

TEST(PictureValidatorTest, AMalformedPictureAcceptsAnyInputAndNoValue) {
  for (const char* picture : {"", "##;", "*", "[##"}) {
    TwwPictureValidator validator(picture, true);
    String text = "anything";
    EXPECT_TRUE(validator.AcceptsInput(text, false)) << picture;
    EXPECT_FALSE(validator.AcceptsValue("anything")) << picture;
  }
}

TEST(PictureValidatorTest, InputIsRefusedOnlyWhenWrongAndValuesOnlyWhenWhole) {
  TwwPictureValidator validator("(###)###-####", true);
  String partial = "(555";
  EXPECT_TRUE(validator.AcceptsInput(partial, false));
  EXPECT_EQ(partial, "(555)");
  String unfilled = "(555";
  EXPECT_TRUE(validator.AcceptsInput(unfilled, true));
  EXPECT_EQ(unfilled, "(555");
  String wrong = "(5a";
  EXPECT_FALSE(validator.AcceptsInput(wrong, false));
  EXPECT_FALSE(validator.AcceptsValue("(555"));
  EXPECT_TRUE(validator.AcceptsValue("(555)123-4567"));
  EXPECT_TRUE(validator.AcceptsValue(""));
  // The validator's own auto-fill is off: input is not filled.
  TwwPictureValidator plain("(###)", false);
  String text = "(555";
  EXPECT_TRUE(plain.AcceptsInput(text, false));
  EXPECT_EQ(text, "(555");
}

// Counts and positions are full-width: a count above 255 means what it says, and pictures and
// texts longer than 255 characters match by the same rules.
TEST(PictureValidatorTest, LongPicturesAndTextsMatchByTheSameRules) {
  TwwPictureValidator digits("*300#", false);
  String complete(300, '7');
  EXPECT_EQ(Name(digits.MatchPicture(complete, false)), std::string("pmComplete"));
  String shorter(299, '7');
  EXPECT_EQ(Name(digits.MatchPicture(shorter, false)), std::string("pmIncomplete"));
  String longer(301, '7');
  EXPECT_EQ(Name(digits.MatchPicture(longer, false)), std::string("pmError"));
  String fortyFour(44, '7');
  EXPECT_EQ(Name(digits.MatchPicture(fortyFour, false)), std::string("pmIncomplete"));

  String literal;
  for (int i = 0; i < 400; ++i) literal += static_cast<char>('A' + i % 26);
  TwwPictureValidator own(literal, false);
  String same = literal;
  EXPECT_EQ(Name(own.MatchPicture(same, false)), std::string("pmComplete"));
  String lower = AnsiLowerCase(literal);
  lower.back() = '#';
  EXPECT_EQ(Name(own.MatchPicture(lower, false)), std::string("pmError"));
  EXPECT_EQ(lower.substr(0, 399), literal.substr(0, 399));

  TwwPictureValidator upper("*!", false);
  String text;
  for (int i = 0; i < 1000; ++i) text += static_cast<char>('a' + i % 26);
  EXPECT_EQ(Name(upper.MatchPicture(text, false)), std::string("pmComplete"));
  EXPECT_EQ(text, AnsiUpperCase(text));
  EXPECT_EQ(text.size(), 1000u);
}

// Repetitions nested thousands deep (a picture of stars around one element) match in time: each
// level asks where its element ends, which is found once.
TEST(PictureValidatorTest, DeeplyNestedRepetitionsMatchInTime) {
  const String stars(3000, '*');
  TwwPictureValidator any(stars + "!", false);
  String text = "abcdefgh";
  EXPECT_EQ(Name(any.MatchPicture(text, false)), std::string("pmComplete"));
  EXPECT_EQ(text, "ABCDEFGH");
  TwwPictureValidator letters(stars + "?", false);
  String mixed = "ab1";
  EXPECT_EQ(Name(letters.MatchPicture(mixed, false)), std::string("pmError"));
  TwwPictureValidator alternatives("{" + stars + "#," + stars + "?}", false);
  String digits = "12";
  EXPECT_EQ(Name(alternatives.MatchPicture(digits, false)), std::string("pmComplete"));
  // Inside a group, over a long text.
  TwwPictureValidator grouped("*4,{" + String(600, '*') + "~R,!&}", false);
  String longText = "Y" + String(420, '*');
  EXPECT_EQ(Name(grouped.MatchPicture(longText, false)), std::string("pmError"));
  TwwPictureValidator upperAll("{" + String(600, '*') + "!,#}", false);
  String yText = "y" + String(420, 'q');
  EXPECT_EQ(Name(upperAll.MatchPicture(yText, false)), std::string("pmComplete"));
  EXPECT_EQ(yText, "Y" + String(420, 'Q'));
  // A first alternative that may take nothing ends the search: the second is never tried.
  TwwPictureValidator emptyFirst("{" + stars + "?," + stars + "#}", false);
  String left = "12";
  EXPECT_EQ(Name(emptyFirst.MatchPicture(left, false)), std::string("pmError"));
}

}  // namespace
