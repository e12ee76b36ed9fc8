// The tokenizer of plain text, removal of a part, and tab stops in pixels.
#include <gtest/gtest.h>

#include "platform/runtime/StringList.h"
#include "report/foundation/PlainText.h"

namespace {

std::vector<String> Tokens(const String& text, Integer from = 0) {
  TppPlainTextParser parser;
  parser.SetText(text);
  parser.SetPosition(from);
  std::vector<String> tokens;
  while (!parser.EndOfText()) {
    const String token = parser.NextToken();
    if (!token.empty()) tokens.push_back(token);
  }
  return tokens;
}

TEST(PlainTextParser, WordsSpacesTabsAndEveryLineBreakAsCrLf) {
  const String eop = TppTextMarkups::EndOfParagraph();
  struct Case {
    String text;
    std::vector<String> tokens;
  } cases[] = {
      {"ab cd", {"ab", " ", "cd"}},
      {"  x", {" ", " ", "x"}},
      {"a\tb", {"a", "\t", "b"}},
      {"a\rb", {"a", "\r\n", "b"}},
      {"a\nb", {"a", "\r\n", "b"}},
      {"a\r\nb", {"a", "\r\n", "b"}},
      {"a\n\rb", {"a", "\r\n", "\r\n", "b"}},
      {"a" + eop + "b", {"a", "\r\n", "b"}},
      {"$ x$", {"$", " ", "x$"}},  // a dollar alone is an ordinary character
      {String("ab\0cd", 5), {"ab"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;

  // Reading resumes after the characters already used.
  EXPECT_EQ(Tokens("one two", 3), (std::vector<String>{" ", "two"}));
  TppPlainTextParser parser;
  parser.SetText("abc");
  parser.SetPosition(4);
  EXPECT_TRUE(parser.EndOfText());
  EXPECT_EQ(parser.NextToken(), "");
  parser.SetPosition(1);
  EXPECT_EQ(parser.NextToken(), "bc");
  EXPECT_EQ(parser.Position(), 4);  // the last word is known only once the end is passed
  EXPECT_TRUE(parser.EndOfText());
}

TEST(PlainText, RemoveAllTakesOccurrencesARemovalForms) {
  EXPECT_EQ(TppPlainText::RemoveAll("aabb", "ab"), "");
  EXPECT_EQ(TppPlainText::RemoveAll("x$\xB6y$\xB6", TppTextMarkups::EndOfParagraph()), "xy");
  EXPECT_EQ(TppPlainText::RemoveAll("abc", ""), "abc");
  EXPECT_EQ(TppPlainText::RemoveAll("xaaay", "aa"), "xay");
}

TEST(PlainText, TabStopsBecomePixelsSkippingWhatIsNoNumber) {
  TStringList stops;
  for (const char* entry : {"25400", "x", "12700", "1.5", "-100"}) stops.Add(entry);
  Integer count = -1;
  std::vector<Integer> positions;
  TppPlainText::ConvertTabStops(utScreenPixels, &stops, nullptr, count, positions);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(positions, (std::vector<Integer>{96, 48, 0}));  // -0.37 truncates to 0

  count = 7;
  TppPlainText::ConvertTabStops(utInches, &stops, nullptr, count, positions);
  EXPECT_EQ(count, 7);

  TStringList many;
  for (int i = 0; i < 120; ++i) many.Add("1000");
  TppPlainText::ConvertTabStops(utScreenPixels, &many, nullptr, count, positions);
  EXPECT_EQ(count, ppMaxTabStops);
}

}  // namespace
