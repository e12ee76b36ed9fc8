// The writers' shared conversions, with the expected values worked out by hand from the
// formulas (a = mm thousandths, 0.0393701 inches per millimetre, 96 screen pixels per inch).
#include <gtest/gtest.h>

#include "platform/gui/FontMapping.h"
#include "platform/richedit/RichEdit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/FormatSettings.h"
#include "report/export/ExportRoutines.h"
#include "report/export/Md5.h"

namespace {

// Builds the expected byte strings from numbers, because a C literal would end at its first NUL,
// while += keeps a zero byte as an ordinary character. The cast narrows values above 127 to the
// same bit pattern, so 0xC0 compares equal to a stored byte 0xC0.
String Bytes(std::initializer_list<int> values) {
  String s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

TEST(ExportRoutinesTest, LengthConversions) {
  const struct {
    const char* Routine;
    Integer Actual;
    Integer Expected;
  } cases[] = {
      // 215.9 mm = 8.500004 in = 12240.006 twips, truncated.
      {"MicronsToTwips(215900)", MicronsToTwips(215900), 12240},
      // 210 mm = 8.267721 in = 11905.52 twips.
      {"MicronsToTwips(210000)", MicronsToTwips(210000), 11905},
      {"MicronsToTwips(6350)", MicronsToTwips(6350), 360},
      // 8.500004 in × 72 = 612.0003; 297 mm × 0.0393701 × 72 = 841.89.
      {"MicronsToPoints(215900)", MicronsToPoints(215900), 612},
      {"MicronsToPoints(297000)", MicronsToPoints(297000), 842},
      // 215.9 × 0.039371 × 96 = 816.02; 279.4 × 0.039371 × 96 = 1056.02.
      {"MicronsToPixels(215900, 96)", MicronsToPixels(215900, 96), 816},
      {"MicronsToPixels(279400, 96)", MicronsToPixels(279400, 96), 1056},
      // trunc(300 / 96 × 215900) = 674687; 674.687 × 0.039371 × 96 = 2550.06.
      {"MicronsToPixels(215900, 300)", MicronsToPixels(215900, 300), 2550},
      // 1 / 96 / 0.0393701 × 1000 = 264.58.
      {"ScreenPixelsToMicrons(1)", ScreenPixelsToMicrons(1), 265},
      {"InchesToMicrons(1)", InchesToMicrons(1), 25400},
      {"PixelsToTwips(96)", PixelsToTwips(96), 1440},
      {"TwipsToPixels(1440)", TwipsToPixels(1440), 96},
      {"MaxOf(-3, 2)", MaxOf(-3, 2), 2},
  };
  // The routine's text is streamed because a failure would otherwise show just two integers from
  // an unnamed row.
  for (const auto& c : cases) EXPECT_EQ(c.Actual, c.Expected) << c.Routine;
  EXPECT_DOUBLE_EQ(PixelsToPoints(96), 72);
  EXPECT_FLOAT_EQ(MinScale(40, 20, 100, 60), 2.5f);  // min(60 / 20, 100 / 40)
}

TEST(ExportRoutinesTest, BytesOfNumbers) {
  // 4660 is 0x1234, and the low byte comes first.
  EXPECT_EQ(WordToBytes(4660), Bytes({0x34, 0x12}));
  // 1234.5 is 1.2055… × 2^10, so its exponent field is 1023 + 10 = 0x409 and the whole double is
  // 0x40934A0000000000, written here from its low end.
  EXPECT_EQ(DoubleToBytes(1234.5), Bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x4A, 0x93, 0x40}));
  EXPECT_EQ(NumberTextToBytes("(2)"), Bytes({0, 0, 0, 0, 0, 0, 0, 0xC0}));  // -2.0
}

TEST(ExportRoutinesTest, NumberTextsFollowTheFormatSettings) {
  FormatSettingsScope scope;
  FormatSettings().DecimalSeparator = ',';
  FormatSettings().ThousandSeparator = '.';
  EXPECT_DOUBLE_EQ(TextToNumber("1.234,50"), 1234.5);  // the thousands point is dropped
  // The thousands separator is still a point here, so "$ -3.5" below also shows that the decimal
  // role wins when both separators are the same character.
  FormatSettings().DecimalSeparator = '.';
  const struct {
    const char* Text;
    bool Converts;
    Double Value;
  } cases[] = {
      {"(12)", true, -12}, {"abc", false, 0}, {"12.00-", false, 0}, {"$ -3.5", true, -3.5},
      {"1E3", true, 1000}, {"", false, 0},
  };
  for (const auto& c : cases) {
    // Starts at a value no row expects, so a failed conversion has to store 0 itself; leaving the
    // variable alone would show as 99.
    Double value = 99;
    EXPECT_EQ(TryTextToNumber(c.Text, value), c.Converts) << c.Text;
    EXPECT_DOUBLE_EQ(value, c.Value) << c.Text;
    // Without the success flag, unreadable text simply reads as 0.
    EXPECT_DOUBLE_EQ(TextToNumber(c.Text), c.Value) << c.Text;
  }
}

TEST(ExportRoutinesTest, TextsAndNames) {
  // The replacement contains the searched text, so inserted characters must not be scanned again.
  EXPECT_EQ(ReplaceText("a&b", "&", "&amp;"), "a&amp;b");
  // Only the complete CR LF pair matches; the lone CR before z stays.
  EXPECT_EQ(ReplaceText("x\r\ny\rz", "\r\n", "<br>"), "x<br>y\rz");
  EXPECT_EQ(ReplaceText("aaa", "aa", "b"), "ba");  // an overlapping occurrence stays

  String address = "old";
  // The scheme is matched without regard to case and cut off the result.
  EXPECT_TRUE(ExtractHyperlink("MAILTO:x@y", address));
  EXPECT_EQ(address, "x@y");
  // A link counts only at the start of the text, and a failed match clears the address left by the
  // previous call.
  EXPECT_FALSE(ExtractHyperlink("see http://x", address));
  EXPECT_EQ(address, "");
  EXPECT_TRUE(ExtractHyperlink("https://a.b/c", address));
  EXPECT_EQ(address, "a.b/c");

  // The number goes between stem and extension, padded to four digits; the last argument decides
  // whether the directory is kept. Longer numbers such as 12345 are not cut.
  EXPECT_EQ(NumberedFileName("dir/out.htm", 3, true), "dir/out0003.htm");
  EXPECT_EQ(NumberedFileName("dir/out.htm", 3, false), "out0003.htm");
  EXPECT_EQ(NumberedFileName("out.htm", 12345, false), "out12345.htm");

  TStringList list;
  list.Add("Arial");
  list.Add("arial");
  // The comparison is case-sensitive: "Arial" at index 0 is passed over.
  EXPECT_EQ(IndexOfString(list, "arial"), 1);
  EXPECT_EQ(IndexOfString(list, "Courier"), -1);

  // "café" + NUL: é is 0x82 in code page 437; the euro sign has no place there.
  const String oem = TextToOem(String("caf\xE9") + '\0' + "\x80");
  EXPECT_EQ(oem, Bytes({'c', 'a', 'f', 0x82, 0x00, '?'}));
}

TEST(ExportRoutinesTest, Colours) {
  // TColor holds red in its lowest byte, so HTML output has to reverse the order of the bytes.
  const TColor orange = 0x0080FF;  // red 255, green 128, blue 0
  EXPECT_EQ(ColorToHTML(orange), "#FF8000");
  EXPECT_EQ(ColorToDigits(orange), "255128000");
  // Each channel appears twice, as the lower and upper end of its range, in three digits.
  EXPECT_EQ(ColorToMaskRange(orange), "255 255 128 128 000 000");
  const TColor face = ColorToRGB(clBtnFace);
  // Confirms that the system colour really resolves to another value; otherwise the next
  // comparison would prove nothing.
  EXPECT_NE(face, clBtnFace);
  EXPECT_EQ(ColorToHTML(clBtnFace), ColorToHTML(face));

  FormatSettingsScope scope;
  // A comma is set so that the PDF texts below show they keep their point whatever the settings
  // say.
  FormatSettings().DecimalSeparator = ',';
  EXPECT_EQ(ColorToPDF(clRed), "1.000 0.000 0.000");
  EXPECT_EQ(FloatToPDF(3), "3.0");
  EXPECT_EQ(FloatToPDF(0.12345), "0.1235");
  EXPECT_EQ(FloatToPDF(-2000), "-2000.0");
  EXPECT_EQ(FloatToPDF(0.03125), "0.0313");  // exactly half way: away from zero
  EXPECT_EQ(FloatToPDF(-0.03125), "-0.0313");
  // Green is 128 of 255, or 0.50196, rounded to three decimals.
  EXPECT_EQ(ColorToPDF(clGreen), "0.000 0.502 0.000");
  // As the "#0.0###" picture writes them, for every point value a page's lengths give.
  TFormatSettings point;
  point.DecimalSeparator = '.';
  for (Integer microns = -300000; microns <= 300000; microns += 7) {
    const Double x = MicronsToPointsExact(microns);
    ASSERT_EQ(FloatToPDF(x), FormatFloat("#0.0###", x, point)) << microns;
    // Dividing by 7 gives values with long fractions, so the rounding of the fourth decimal is
    // exercised too.
    ASSERT_EQ(FloatToPDF(x / 7), FormatFloat("#0.0###", x / 7, point)) << microns;
  }
  // And at the ends of the written digits' range: nought, tiny, huge.
  for (const Double x : {0.0, -0.0, 0.00004, 0.00005, 0.000051, -0.00006, 0.99995, 99999999999.9999, 1e11, -3e14, 1e300})
    EXPECT_EQ(FloatToPDF(x), FormatFloat("#0.0###", x, point)) << x;
}

TEST(ExportRoutinesTest, FontFacts) {
  EnsureGuiApplication();
  TFont arial;
  arial.SetName("Arial");
  arial.SetSize(10);
  Integer flags = 0;
  EXPECT_TRUE(GetPDFFontFlags(arial, flags));
  EXPECT_EQ(flags, 32);
  arial.SetStyle(TFontStyles{fsItalic});
  EXPECT_TRUE(GetPDFFontFlags(arial, flags));
  // Italic adds 64 to the earlier 32.
  EXPECT_EQ(flags, 96);

  // Italic must be cleared first, as the lookups below ask for the plain face.
  arial.SetStyle({});
  // Compared with the font file's own answer, since the result depends on which Arial is
  // installed.
  EXPECT_EQ(IsFontEmbeddable(arial), FontFileFor("Arial", {}).EmbeddingAllowed());
  EXPECT_FALSE(FontFileFor("Arial", {}).FileName.empty());

  // Widths at height -1000, scaled by the size: "ii" is twice "i".
  EXPECT_DOUBLE_EQ(TextWidthPoints(arial, "ii"), 2 * TextWidthPoints(arial, "i"));
  // Glyph widths are in thousandths of the font size: an advance of 500 at size 10 would be 5
  // points.
  EXPECT_DOUBLE_EQ(TextWidthPoints(arial, "i"), 10.0 * GlyphWidths("Arial", {}, 'i', 'i')[0] / 1000);
  EXPECT_GT(FontLineHeight(arial), 0);

  const std::unique_ptr<TRichEdit> hidden = CreateHiddenRichEdit();
  EXPECT_FALSE(hidden->Visible());
  EXPECT_EQ(hidden->Left(), -5000);
  EXPECT_EQ(hidden->Top(), -5000);
  // Checked last, so it also shows that reading the properties above created no window handle.
  EXPECT_FALSE(hidden->HandleAllocated());

  const TLogPalette mono = CreateMonoPalette();
  EXPECT_EQ(mono.palVersion, 0x300);
  EXPECT_EQ(mono.palPalEntry, (std::vector<std::uint32_t>{0xFF000000u, 0xFFFFFFFFu}));
}

TEST(ExportRoutinesTest, Md5OfThePublishedSuite) {
  const struct {
    String Input;
    const char* Digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) EXPECT_EQ(Md5Hex(Md5Digest(c.Input)), c.Digest) << c.Input;

  // Fed in pieces that straddle the 64-byte blocks, the digest is the same.
  TMd5 pieces;
  const String text = cases[5].Input;
  pieces.Update(text.substr(0, 7));
  // The pieces are 7, 60 and 13 bytes. This one runs from 7 to 67, so it completes the first block
  // and leaves 3 bytes waiting for the next call.
  pieces.Update(text.substr(7, 60));
  pieces.Update(text.substr(67));
  EXPECT_EQ(Md5Hex(pieces.Final()), cases[5].Digest);
}

}  // namespace
