// The tokenizer of plain text, removal of a part, and tab stops in pixels.
#include <gtest/gtest.h>

#include "platform/gui/Bitmap.h"
#include "platform/gui/TextDrawing.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/StringList.h"
#include "report/foundation/PlainText.h"
#include "report/foundation/tests/FixedTextMeasurer.h"

namespace {

// Collects the tokens from a position that counts characters already used: 3 in "one two" starts
// at the space.
std::vector<String> Tokens(const String& text, Integer from = 0) {
  TppPlainTextParser parser;
  parser.SetText(text);
  parser.SetPosition(from);
  std::vector<String> tokens;
  while (!parser.EndOfText()) {
    const String token = parser.NextToken();
    // NextToken may return an empty string when it merely reaches the end, so empty results are
    // skipped and EndOfText alone ends the loop.
    if (!token.empty()) tokens.push_back(token);
  }
  return tokens;
}

TEST(PlainTextParser, WordsSpacesTabsAndEveryLineBreakAsCrLf) {
  const String eop = TppTextMarkups::EndOfParagraph();
  // The rows show that a line feed followed by a carriage return gives two breaks, since only the
  // opposite order forms a pair. The text with an embedded zero is built with an explicit length,
  // and reading stops at the zero.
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
  // The text has three characters, so 3 means all used and 4 means the end has been passed.
  parser.SetPosition(4);
  EXPECT_TRUE(parser.EndOfText());
  EXPECT_EQ(parser.NextToken(), "");
  parser.SetPosition(1);
  EXPECT_EQ(parser.NextToken(), "bc");
  EXPECT_EQ(parser.Position(), 4);  // the last word is known only once the end is passed
  EXPECT_TRUE(parser.EndOfText());
}

TEST(PlainText, RemoveAllTakesOccurrencesARemovalForms) {
  // Taking "ab" out of the middle of "aabb" brings a new "ab" together, which must go too, so one
  // pass over the text is not enough.
  EXPECT_EQ(TppPlainText::RemoveAll("aabb", "ab"), "");
  EXPECT_EQ(TppPlainText::RemoveAll("x$\xB6y$\xB6", TppTextMarkups::EndOfParagraph()), "xy");
  // An empty part matches nowhere useful and has to return the text unchanged.
  EXPECT_EQ(TppPlainText::RemoveAll("abc", ""), "abc");
  // Three letters hold one pair; the single "a" left over stays.
  EXPECT_EQ(TppPlainText::RemoveAll("xaaay", "aa"), "xay");
}

TEST(PlainText, TabStopsBecomePixelsSkippingWhatIsNoNumber) {
  TStringList stops;
  for (const char* entry : {"25400", "x", "12700", "1.5", "-100"}) stops.Add(entry);
  // Starts at -1 so that a call that leaves the count alone would be noticed.
  Integer count = -1;
  std::vector<Integer> positions;
  TppPlainText::ConvertTabStops(utScreenPixels, &stops, nullptr, count, positions);
  // 25400 thousandths of a millimetre are one inch, 96 pixels, and 12700 give 48. "x" and "1.5"
  // are no whole numbers and are skipped, and the stops keep the order of the list instead of
  // being sorted.
  EXPECT_EQ(count, 3);
  EXPECT_EQ(positions, (std::vector<Integer>{96, 48, 0}));  // -0.37 truncates to 0

  count = 7;
  TppPlainText::ConvertTabStops(utInches, &stops, nullptr, count, positions);
  // Other units than screen pixels are not converted here: the 7 set beforehand is still there.
  EXPECT_EQ(count, 7);

  TStringList many;
  for (int i = 0; i < 120; ++i) many.Add("1000");
  TppPlainText::ConvertTabStops(utScreenPixels, &many, nullptr, count, positions);
  // 120 valid entries are cut off at the limit.
  EXPECT_EQ(count, ppMaxTabStops);
}

// One page of wrapped text: its lines and the number of characters used so far, which is where the
// next page goes on.
struct Wrapped {
  std::vector<String> lines;
  Integer position;
};

// Characters are 1000 wide and lines 4000 high, so a rectangle of width 4000 holds four
// characters and one of height 8000 two lines.
Wrapped Wrap(const String& text, Integer width, Integer height, Integer position = 0, bool charWrap = false,
             TppTextAlignment alignment = taLeftJustified, bool autoSize = false) {
  TFixedTextMeasurer measurer;
  TStringList lines;
  // WordWrap changes position in place, so the parameter serves as the start on the way in and as
  // the resume point on the way out.
  TppPlainText::WordWrap(measurer, text, TppTextRect{0, 0, width, height}, &lines, position, 0, charWrap, autoSize,
                         alignment);
  Wrapped result{{}, position};
  for (int i = 0; i < lines.Count(); ++i) result.lines.push_back(lines.Strings(i));
  return result;
}

TEST(WordWrap, LinesAndResumePositions) {
  const String eop = TppTextMarkups::EndOfParagraph();
  // Five characters need 5000, so "ab cd" does not fit 4000: by words it gives "ab" and "cd", by
  // characters "ab c" and "d". A width of 500 still places one character per line, since otherwise
  // the text would never advance.
  struct Case {
    const char* what;
    String text;
    Integer width, height, position;
    bool charWrap;
    TppTextAlignment alignment;
    std::vector<String> lines;
    Integer resume;
  } cases[] = {
      {"words move whole", "ab cd", 4000, 40000, 0, false, taLeftJustified, {"ab", "cd"}, 5},
      {"characters wrap", "ab cd", 4000, 40000, 0, true, taLeftJustified, {"ab c", "d"}, 5},
      {"a long word breaks where it stops fitting", "abcdefg", 3000, 40000, 0, false, taLeftJustified,
       {"abc", "def", "g"}, 7},
      {"one character is always placed", "ab", 500, 40000, 0, false, taLeftJustified, {"a", "b"}, 2},
      {"every line break form", "a\rb\nc\r\nd" + eop + "e", 4000, 40000, 0, false, taLeftJustified,
       {"a", "b", "c", "d", "e"}, 11},
      {"soft wraps drop up to two spaces", "abcde  fg", 5000, 40000, 0, false, taLeftJustified, {"abcde", "fg"},
       9},
      {"three spaces stay", "abcde   fg", 5000, 40000, 0, false, taLeftJustified, {"abcde", "   fg"}, 10},
      {"a hard break keeps the indentation", "ab\r\n  cd", 4000, 40000, 0, false, taLeftJustified, {"ab", "  cd"},
       8},
      {"full justification marks paragraph ends", "ab cd\r\nef", 4000, 40000, 0, false, taFullJustified,
       {"ab", "cd" + eop, "ef" + eop}, 9},
      {"exactly one line high holds a line", "ab", 4000, 4000, 0, false, taLeftJustified, {"ab"}, 2},
      {"lower than a line holds nothing", "ab", 4000, 3999, 3, false, taLeftJustified, {}, 3},
      {"a full rectangle resumes before the pending word", "ab cd ef gh", 4000, 8000, 0, false, taLeftJustified,
       {"ab", "cd"}, 5},
      {"the next page drops the leading space", "ab cd ef gh", 4000, 8000, 5, false, taLeftJustified,
       {"ef", "gh"}, 11},
  };
  for (const Case& c : cases) {
    Wrapped w = Wrap(c.text, c.width, c.height, c.position, c.charWrap, c.alignment);
    EXPECT_EQ(w.lines, c.lines) << c.what;
    // Positions count characters of the source text: the paragraph marks added for full
    // justification leave "ab cd", a break of two and "ef" at 9. Two lines of "ab cd ef gh" stop
    // at 5, in front of the space, and the next call starts there and ends at 11.
    EXPECT_EQ(w.position, c.resume) << c.what;
  }
}

TEST(WordWrap, TabsMeasureToTheirStopsAndAutoSizeGainsPartOfASpace) {
  TFixedTextMeasurer measurer;
  // The "a" ends at 1000, the tab jumps to 6000 and "b" adds 1000, which makes 7000.
  measurer.TabStops = {6000};
  EXPECT_EQ(measurer.TextWidth("a\tb"), 7000);
  TStringList lines;
  Integer position = 0;
  // The rectangle is exactly as wide as the tabbed text, so "a\tb" fills it and "c" has to wrap,
  // losing the space before it.
  TppPlainText::WordWrap(measurer, "a\tb c", TppTextRect{0, 0, 7000, 40000}, &lines, position, 0, false, false,
                         taLeftJustified);
  ASSERT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines.Strings(0), "a\tb");
  EXPECT_EQ(lines.Strings(1), "c");

  // 30 % of a space widens the line: "abcd" (4000) fits 3700 + 300.
  EXPECT_EQ(Wrap("abcd", 3700, 40000, 0, false, taLeftJustified, true).lines, (std::vector<String>{"abcd"}));
  // One unit less gives 3699 + 300 = 3999, just short of the 4000 needed, so "d" moves to the next
  // line.
  EXPECT_EQ(Wrap("abcd", 3699, 40000, 0, false, taLeftJustified, true).lines, (std::vector<String>{"abc", "d"}));
}

TEST(WordWrap, RealFontsOnAScreenCanvas) {
  EnsureGuiApplication();
  // The bitmap can be tiny because its canvas is used for measuring here, not for drawing.
  TBitmap bitmap(10, 10);
  TCanvas* canvas = bitmap.Canvas();
  canvas->Font()->SetName("Arial");
  canvas->Font()->SetSize(10);
  TppCanvasTextMeasurer measurer(canvas, nullptr, nullptr);
  const Integer height = measurer.LineHeight();
  EXPECT_GT(height, 3000);  // a 10-point line is about 4 mm
  EXPECT_LT(height, 6000);

  const String text = "The quick brown fox jumps over the lazy dog";
  const Integer width = 30000;
  TStringList lines;
  Integer position = 0;
  TppPlainText::WordWrap(measurer, text, TppTextRect{0, 0, width, 100000}, &lines, position, 0, false, false,
                         taLeftJustified);
  ASSERT_GE(lines.Count(), 2);
  String joined;
  for (int i = 0; i < lines.Count(); ++i) {
    EXPECT_LE(measurer.TextWidth(lines.Strings(i)), width) << lines.Strings(i);
    // Each soft wrap dropped the single space between two words, so putting one space back between
    // lines must restore the text exactly.
    joined += (i ? " " : "") + lines.Strings(i);
  }
  EXPECT_EQ(joined, text);  // words moved whole, nothing lost
  EXPECT_EQ(position, static_cast<Integer>(text.size()));

  // The same through the font alone, on a screen bitmap of its own.
  TFont font;
  font.SetName("Arial");
  font.SetSize(10);
  TStringList viaFont;
  Integer fontPosition = 0;
  TppPlainText::WordWrap(text, TppTextRect{0, 0, width, 100000}, &viaFont, fontPosition, nullptr, nullptr, 0, false,
                         &font, false, taLeftJustified);
  // This overload is given a font and no canvas, yet both must agree on every break, so that a
  // caller may use either.
  EXPECT_EQ(viaFont.Text(), lines.Text());

  // Tabs reach the stop: the text after a tab starts at 50 mm.
  TStringList stops;
  stops.Add("50000");
  TppCanvasTextMeasurer tabbed(canvas, nullptr, &stops);
  // Subtracting the width of "b" leaves the place where the text after the tab begins.
  const Integer afterTab = tabbed.TextWidth("a\tb") - measurer.TextWidth("b");
  // At 96 pixels to 25400 a pixel is about 265 wide, so the tolerance of 300 allows for rounding
  // by one pixel.
  EXPECT_NEAR(afterTab, 50000, 300);
}

TEST(PlainText, JustifiedLinesReachTheRightEdgeAndLinesPerHeightCountWholeLines) {
  EnsureGuiApplication();
  TBitmap bitmap(400, 40);
  TCanvas* canvas = bitmap.Canvas();
  canvas->Font()->SetName("Arial");
  canvas->Font()->SetSize(10);
  const std::vector<Integer> noTabs;
  const TRect rect{0, 0, 300, 20};

  String single = "word";
  // The string is passed by reference and may come back changed. A word without spaces has no gaps
  // to stretch, so spaces are put between its letters.
  TppPlainText::JustifyLine(canvas, rect, noTabs, 0, single);
  EXPECT_EQ(single, "w o r d");  // one long word is letter-spaced
  String blank = "   ";
  // A line of blanks has nothing to spread out and must stay as it is.
  TppPlainText::JustifyLine(canvas, rect, noTabs, 0, blank);
  EXPECT_EQ(blank, "   ");

  String line = "two words";
  TppPlainText::JustifyLine(canvas, rect, noTabs, 0, line);
  // TabbedTextOut returns the height in the high word and the width in the low one, hence the
  // mask. The width has to match the 300 pixels of the rectangle.
  const Cardinal extent = TabbedTextOut(canvas->Handle(), 0, 0, line, -1, 0, nullptr, 0);
  EXPECT_EQ(static_cast<Integer>(extent & 0xFFFF), 300);
  // Takes the extra space per break off the canvas again, since this setting stays in force until
  // it is changed.
  canvas->SetTextJustification(0, 0);

  // 10-point Arial lines in 50 mm: whole lines only, the height given back in mm thousandths.
  Integer lineHeight = 0;
  const Integer lines = TppPlainText::GetLinesPerHeight(canvas->Font(), 0, lineHeight, nullptr, nullptr, 50000);
  EXPECT_GT(lineHeight, 3000);
  // Integer division drops a partial line: with a line height of 4000, 50000 would hold 12 lines
  // and leave 2000 unused.
  EXPECT_EQ(lines, 50000 / lineHeight);
  Integer leadedHeight = 0;
  // The leading is added to the height of each line, so fewer lines fit: a 4000 line grows to
  // 6646, and 12 lines become 7.
  const Integer leaded = TppPlainText::GetLinesPerHeight(canvas->Font(), 2646, leadedHeight, nullptr, nullptr, 50000);
  EXPECT_EQ(leadedHeight, lineHeight + 2646);  // ten pixels more
  EXPECT_LT(leaded, lines);
}

}  // namespace
