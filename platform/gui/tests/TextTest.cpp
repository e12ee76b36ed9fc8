// Text drawing: sizes by pixels per inch, metric-compatible fonts, TextOut and TextRect with clipping.
#include <gtest/gtest.h>

#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>

#include "platform/gui/FontMapping.h"
#include "platform/gui/TextDrawing.h"
#include "platform/gui/tests/GuiTestSupport.h"

namespace {

// Checks text measuring and drawing on a 200 by 100 bitmap, and the tables that map faces,
// characters and widths to real fonts. The fixture gives each test a fresh bitmap whose canvas is
// set to Arial at size 10, the state that the literal heights of 15, 30 and 45 pixels rest on.
// Drawing tests read pixels back, against white or against a second bitmap drawn another way. The
// FontMapping tests need no canvas and query the mapping functions directly.
class CanvasText : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    bitmap.SetSize(200, 100);
    canvas = bitmap.Canvas();
    canvas->Font()->SetName("Arial");
    canvas->Font()->SetSize(10);
  }
  TBitmap bitmap;
  // Borrowed from the bitmap, so it is usable only while the bitmap lives.
  TCanvas* canvas = nullptr;
};

TEST_F(CanvasText, SizeAndHeightFollowPixelsPerInch) {
  TFont font;
  font.SetSize(10);
  // Size counts points and a negative height counts pixels: 10 * 96 / 72 = 13.3, giving -13, and
  // back again 16 * 72 / 96 = 12.
  EXPECT_EQ(font.Height(), -13);
  font.SetHeight(-16);
  EXPECT_EQ(font.Size(), 12);
  // A new density leaves the stored height alone; only the next SetSize uses it, as 10 * 600 / 72
  // = 83.3 gives -83.
  font.SetPixelsPerInch(600);
  EXPECT_EQ(font.Height(), -16);
  font.SetSize(10);
  EXPECT_EQ(font.Height(), -83);
}

TEST_F(CanvasText, ArialTenPointMeasuresLikeItsMetricTwin) {
  const TTextMetric tm = canvas->TextMetrics();
  EXPECT_EQ(tm.tmHeight, 15);
  EXPECT_EQ(tm.tmAscent, 12);
  EXPECT_EQ(tm.tmDescent, 3);
  // Internal leading is the cell height less the em height: 15 - 13 = 2.
  EXPECT_EQ(tm.tmInternalLeading, 2);
  EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);  // set means variable pitch
  EXPECT_EQ(canvas->TextHeight("Wg"), 15);
  // Advance widths at 13 px: "0" is 0.556 em, so ten digits measure about 72 px.
  EXPECT_NEAR(canvas->TextWidth("0123456789"), 72, 2);
  EXPECT_EQ(canvas->TextWidth(""), 0);
  EXPECT_EQ(canvas->TextExtent("abc").cx, canvas->TextWidth("abc"));
}

TEST_F(CanvasText, TextOutMovesThePenAndFillsTheCellWhenOpaque) {
  canvas->Brush()->SetColor(clYellow);
  canvas->TextOut(10, 20, "Hi");
  EXPECT_EQ(canvas->PenPos(), Point(10 + canvas->TextWidth("Hi"), 20));
  EXPECT_EQ(canvas->Pixel(10, 20 + 14), clYellow);  // bottom row of the cell, below the ink
  // The cell is 15 rows high and starts at 20, so it covers rows 20 to 34 and row 35 is the first
  // outside it.
  EXPECT_EQ(canvas->Pixel(10, 20 + 15), clWhite);
}

TEST_F(CanvasText, TextRectClipsToItsRectangle) {
  canvas->Font()->SetColor(clBlack);
  canvas->Brush()->SetStyle(bsClear);
  // At 13 px a W is about 12 px wide, so four of them would reach well past column 5 without the
  // clip. The right edge is exclusive: column 5 itself must stay white.
  canvas->TextRect(Rect(0, 0, 5, 15), 0, 0, "WWWW");
  for (int y = 0; y < 20; ++y)
    for (int x = 5; x < 40; ++x) ASSERT_EQ(canvas->Pixel(x, y), clWhite) << x << "," << y;
}

// A text that fits its rectangle is drawn without the rectangle's clip; it must look as an
// unclipped text does, also after the font changes between texts, while a text whose cell
// or overhanging glyph crosses the rectangle's edge stays clipped.
TEST_F(CanvasText, TextRectOfAFittingTextDrawsItAsTextOutDoes) {
  TBitmap reference;
  reference.SetSize(200, 100);
  for (TCanvas* c : {canvas, reference.Canvas()}) {
    c->Font()->SetName("Arial");
    c->Font()->SetSize(10);
    c->Brush()->SetStyle(bsClear);
  }
  const int width = canvas->TextWidth("Total 12.50");
  // The rectangle leaves 5 px on either side of the text, and the cell's rows 8 to 22 lie within 5
  // to 29, so nothing needs clipping.
  canvas->TextRect(Rect(10, 5, 20 + width, 30), 15, 8, "Total 12.50");
  reference.Canvas()->TextOut(15, 8, "Total 12.50");
  // Both canvases get the same new font, so a stale font or colour left from the first text would
  // show as a pixel difference.
  for (TCanvas* c : {canvas, reference.Canvas()}) {
    c->Font()->SetSize(14);
    c->Font()->SetColor(clRed);
    c->Font()->SetStyle({fsBold});
  }
  canvas->TextRect(Rect(0, 40, 200, 90), 30, 50, "Net");
  reference.Canvas()->TextOut(30, 50, "Net");
  canvas->ReleasePainter();
  reference.Canvas()->ReleasePainter();
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x)
      ASSERT_EQ(canvas->Pixel(x, y), reference.Canvas()->Pixel(x, y)) << x << "," << y;
}

TEST_F(CanvasText, TextRectClipsAnOverhangingGlyphAndACutCell) {
  // Drawn without a clip, this bitmap proves that the glyph really overhangs; otherwise the white
  // columns on the clipped canvas would prove nothing.
  TBitmap unclipped;
  unclipped.SetSize(200, 100);
  for (TCanvas* c : {canvas, unclipped.Canvas()}) {
    c->Font()->SetName("Arial");
    c->Font()->SetSize(40);
    c->Font()->SetStyle({fsItalic});
    c->Brush()->SetStyle(bsClear);
  }
  // Right-aligned at the edge: the italic f reaches past its advance.
  canvas->SetTextAlign(TA_RIGHT | TA_TOP);
  // With right alignment x is where the advance ends, here exactly the rectangle's exclusive right
  // edge.
  canvas->TextRect(Rect(0, 0, 100, 100), 100, 10, "ff");
  canvas->SetTextAlign(TA_LEFT | TA_TOP);
  // The rectangle ends above the cell's bottom.
  canvas->TextRect(Rect(120, 0, 200, 40), 120, 10, "gy");
  canvas->ReleasePainter();
  unclipped.Canvas()->SetTextAlign(TA_RIGHT | TA_TOP);
  unclipped.Canvas()->TextOut(100, 10, "ff");
  unclipped.Canvas()->ReleasePainter();
  bool overhangs = false;
  for (int y = 0; y < 100; ++y)
    for (int x = 100; x < 120; ++x) overhangs |= unclipped.Canvas()->Pixel(x, y) != clWhite;
  EXPECT_TRUE(overhangs);
  // Columns 100 to 119 lie between the two rectangles and must be white in every row.
  for (int y = 0; y < 100; ++y) {
    for (int x = 100; x < 120; ++x) ASSERT_EQ(canvas->Pixel(x, y), clWhite) << x << "," << y;
    // Above row 40 the second rectangle may hold ink; from there down it has ended.
    if (y < 40) continue;
    for (int x = 120; x < 200; ++x) ASSERT_EQ(canvas->Pixel(x, y), clWhite) << x << "," << y;
  }
}

TEST_F(CanvasText, DrawTextWrapsAtSpacesAndMeasuresWithCalcRect) {
  const int w = canvas->TextWidth("alpha beta");
  // Two spare pixels let "alpha beta" fit but not "gamma", so there are two lines of 15. The
  // measured right edge then shrinks from w + 2 to w.
  TRect r = Rect(0, 0, w + 2, 0);
  EXPECT_EQ(DrawText(canvas, "alpha beta gamma", -1, &r, DT_WORDBREAK | DT_CALCRECT), 30);
  EXPECT_EQ(r.Bottom, 30);
  EXPECT_EQ(r.Right, w);
  r = Rect(0, 0, 1000, 0);
  // A CR LF pair counts as one break and a lone LF as another: three lines, 45 px.
  EXPECT_EQ(DrawText(canvas, "one\r\ntwo\nthree", -1, &r, DT_CALCRECT), 45);
  r = Rect(0, 0, 1000, 0);
  // DT_SINGLELINE ignores the line break, so the height stays one line.
  DrawText(canvas, "one\r\ntwo", -1, &r, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(r.Bottom, 15);
  r = Rect(0, 0, 1000, 0);
  DrawText(canvas, "&File", -1, &r, DT_CALCRECT);
  // The prefix character marks a mnemonic and takes no width unless DT_NOPREFIX makes it ordinary
  // text.
  EXPECT_EQ(r.Right, canvas->TextWidth("File"));
  r = Rect(0, 0, 1000, 0);
  DrawText(canvas, "&File", -1, &r, DT_CALCRECT | DT_NOPREFIX);
  EXPECT_EQ(r.Right, canvas->TextWidth("&File"));
  r = Rect(5, 5, 100, 100);
  EXPECT_EQ(DrawText(canvas, "", -1, &r, DT_CALCRECT), 0);
  // Empty text collapses the rectangle onto its top left corner.
  EXPECT_EQ(r, Rect(5, 5, 5, 5));
}

TEST_F(CanvasText, EndEllipsisFitsTheWidth) {
  canvas->Brush()->SetStyle(bsClear);
  TRect r = Rect(0, 0, 40, 15);
  DrawText(canvas, "a rather long caption", -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
  EXPECT_LE(r.Right, 40);
  // The lower bound shows that the caption was shortened, not dropped altogether.
  EXPECT_GT(r.Right, 20);
}

TEST_F(CanvasText, TabbedExtentAdvancesToTheStops) {
  const Integer stops[] = {50, 120};
  const Cardinal extent = GetTabbedTextExtent(canvas, "a\tb\tc", -1, 2, stops);
  // The low word holds the width and the high word the height. Here b starts at 50 and c at 120,
  // so only c's width is added to the last stop.
  EXPECT_EQ(extent & 0xFFFF, static_cast<Cardinal>(120 + canvas->TextWidth("c")));
  EXPECT_EQ(extent >> 16, 15u);
  // A single stop repeats at its own interval, so two tabs lead to 60.
  const Integer every[] = {30};
  EXPECT_EQ(GetTabbedTextExtent(canvas, "\t\tx", -1, 1, every) & 0xFFFF,
            static_cast<Cardinal>(60 + canvas->TextWidth("x")));
}

TEST_F(CanvasText, JustificationAddsTheExtraToTheWidth) {
  const int plain = canvas->TextWidth("a b c");
  // The 7 extra pixels are shared by the two spaces; the total must be exact although 7 does not
  // divide evenly.
  SetTextJustification(canvas, 7, 2);
  EXPECT_EQ(canvas->TextWidth("a b c"), plain + 7);
  // The justification stays on the canvas until it is set back to zero.
  SetTextJustification(canvas, 0, 0);
  EXPECT_EQ(canvas->TextWidth("a b c"), plain);
}

TEST(FontMapping, WindowsFacesMapToInstalledTwinsAndSymbolsToUnicode) {
  EXPECT_EQ(SubstituteFamily("arial"), "Liberation Sans");
  EXPECT_EQ(SubstituteFamily("Courier New"), "Liberation Mono");
  EXPECT_EQ(SubstituteFamily("Times New Roman"), "Liberation Serif");
  EXPECT_EQ(SubstituteFamily("Calibri"), "Carlito");
  EXPECT_TRUE(IsSymbolFace("Wingdings"));
  EXPECT_EQ(FaceCharToUnicode("Wingdings", 0xFC), u'\u2713');
  // The ruler's indent markers: first indent pointing down, left and right indents up.
  EXPECT_EQ(FaceCharToUnicode("Wingdings", 0xEA), u'\u2B07');
  EXPECT_EQ(FaceCharToUnicode("Wingdings", 0xE9), u'\u2B06');
  EXPECT_EQ(FaceCharToUnicode("Wingdings", 0xF1), u'\u21E7');
  EXPECT_EQ(FaceCharToUnicode("Symbol", 'a'), u'\u03B1');
  EXPECT_EQ(FaceCharToUnicode("Arial", 0x80), u'\u20AC');
}

TEST(FontMapping, FontFilesWidthsAndEmbedding) {
  const TFontFile file = FontFileFor("Arial", TFontStyles{fsBold});
  EXPECT_NE(file.FileName.find("LiberationSans-Bold"), String::npos) << file.FileName;
  EXPECT_TRUE(file.EmbeddingAllowed());
  // Both ends of the range are included, 126 - 32 + 1 = 95, and a character's index is its code
  // less 32. Widths are in thousandths of an em.
  const auto widths = GlyphWidths("Arial", {}, 32, 126);
  ASSERT_EQ(widths.size(), 95u);
  EXPECT_EQ(widths[0], 278);          // space
  EXPECT_EQ(widths['0' - 32], 556);   // digits
  EXPECT_EQ(widths['W' - 32], 944);
  const auto data = FontFileData("Courier New", {});
  ASSERT_GT(data.size(), 4u);
  EXPECT_EQ(data[0], 0);
  EXPECT_EQ(data[1], 1);  // TrueType version 1.0
}

TEST_F(CanvasText, MetricsReportTheFamilyAndTrueTypeOnlyForTrueTypeOutlines) {
  const struct {
    const char* face;
    bool trueType;
    Byte family;
  } cases[] = {
      {"Times New Roman", true, FF_ROMAN},  {"Arial", true, FF_SWISS},
      {"Courier New", true, FF_MODERN},     {"Wingdings", true, FF_DECORATIVE},
      {"Nimbus Roman", false, FF_ROMAN},  // an OpenType face with CFF outlines
  };
  for (const auto& c : cases) {
    canvas->Font()->SetName(c.face);
    TTextMetric tm;
    ASSERT_TRUE(GetTextMetrics(canvas, &tm));
    EXPECT_EQ((tm.tmPitchAndFamily & TMPF_TRUETYPE) != 0, c.trueType) << c.face;
    // The high four bits hold the family and the low four the pitch and type flags, hence the
    // mask.
    EXPECT_EQ(tm.tmPitchAndFamily & 0xF0, c.family) << c.face;
  }
}

TEST(FontMapping, WidthsFollowTheCodePageOfTheCharacters) {
  EnsureGuiApplication();  // fonts need the application
  // Code 0xE6 is "ae" in 1252, Cyrillic zhe in 1251 and Greek zeta in 1253.
  QFont font(QString::fromStdString(SubstituteFamily("Arial")));
  // At 1000 px per em Qt's advances come out in the same thousandths that GlyphWidths returns.
  font.setPixelSize(1000);
  font.setKerning(false);
  const QFontMetricsF metrics(font);
  const struct {
    int codePage;
    char16_t unicode;
  } cases[] = {{1252, u'\u00E6'}, {1251, u'\u0436'}, {1253, u'\u03B6'}};
  for (const auto& c : cases) {
    const Integer width = GlyphWidths("Arial", {}, 0xE6, 0xE6, c.codePage)[0];
    EXPECT_NEAR(width, metrics.horizontalAdvance(QChar(c.unicode)), 1.0) << c.codePage;
  }
  // Guards against a code page that is accepted but ignored, which would give the same width
  // twice.
  EXPECT_NE(GlyphWidths("Arial", {}, 0xE6, 0xE6, 1251)[0], GlyphWidths("Arial", {}, 0xE6, 0xE6, 1252)[0]);
}

}  // namespace
