// The small buttons, focus frame and cell texts, painted on real bitmaps and read back by pixel.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "controls/foundation/CellPainting.h"
#include "platform/gui/Colors.h"
#include "platform/gui/EdgeDrawing.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TextDrawing.h"
#include "platform/gui/tests/GuiTestSupport.h"

namespace {

using Pixels = std::set<std::pair<Integer, Integer>>;

// The pixels of colour Color inside [x0, x1) × [y0, y1).
Pixels PixelsOf(TCanvas* canvas, TColor color, Integer x0, Integer y0, Integer x1, Integer y1) {
  Pixels found;
  for (Integer y = y0; y < y1; ++y)
    for (Integer x = x0; x < x1; ++x)
      if (canvas->Pixel(x, y) == color) found.insert({x, y});
  return found;
}

// Takes the left edges of the squares and their common top. {2, 6, 10} with y 7 and side 2 gives
// 12 pixels: columns 2-3, 6-7 and 10-11 in rows 7 and 8. Comparing such a set with PixelsOf finds
// missing pixels as well as extra ones.
Pixels Squares(std::initializer_list<Integer> xs, Integer y, Integer side) {
  Pixels squares;
  for (Integer x : xs)
    for (Integer dy = 0; dy < side; ++dy)
      for (Integer dx = 0; dx < side; ++dx) squares.insert({x + dx, y + dy});
  return squares;
}

// Each test gets its own 200 × 60 bitmap and draws on that bitmap's canvas. The usual order is
// Clear, one drawing call, then reading pixels back, so that nothing from an earlier drawing is
// taken for ink.
class CellPainting : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    canvas = bitmap.Canvas();
    // Name, size and colour are fixed here because the cell text tests below measure and compare
    // what this font draws.
    canvas->Font()->SetName("Arial");
    canvas->Font()->SetSize(10);
    canvas->Font()->SetColor(clBlack);
  }
  void Clear(TColor color = clWhite) {
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(color);
    canvas->FillRect(TRect{0, 0, bitmap.Width(), bitmap.Height()});
    // Whatever the background, the brush is left solid and white. Tests rely on it: after
    // Clear(clRed) a white pixel can only come from a fill, and the ellipsis test expects to find
    // white again after the button is drawn.
    canvas->Brush()->SetColor(clWhite);
  }
  // Rows in [y0, y1) that hold any pixel other than the background.
  bool InkInRows(Integer y0, Integer y1, TColor background = clWhite) {
    for (Integer y = y0; y < y1; ++y)
      for (Integer x = 0; x < bitmap.Width(); ++x)
        if (canvas->Pixel(x, y) != background) return true;
    return false;
  }
  // Returns raw pixel values, to compare two drawings with each other rather than with a known
  // colour.
  std::vector<QRgb> Row(Integer y) {
    std::vector<QRgb> row;
    for (Integer x = 0; x < bitmap.Width(); ++x) row.push_back(bitmap.Image().pixel(x, y));
    return row;
  }
  TBitmap bitmap{200, 60};
  TCanvas* canvas = nullptr;
};

TEST_F(CellPainting, EllipsisDotsSitOnePixelFurtherWhenPressed) {
  struct Case {
    Integer state;
    std::initializer_list<Integer> xs;
    Integer y;
  } cases[] = {{0, {2, 6, 10}, 7}, {kEllipsisPressed, {3, 7, 11}, 8}};
  for (const Case& c : cases) {
    Clear();
    DrawEllipsisButton(canvas, TRect{0, 0, 15, 15}, c.state, {}, false, false);
    // Inside the two-pixel edge, the only black is the three 2 × 2 dots.
    EXPECT_EQ(PixelsOf(canvas, clBlack, 2, 2, 13, 13), Squares(c.xs, c.y, 2)) << "state " << c.state;
    EXPECT_EQ(canvas->Pixel(4, 4), ColorToRGB(clBtnFace)) << "the middle is filled";
    EXPECT_EQ(canvas->Brush()->Color(), clWhite) << "the brush is the caller's again";
  }
}

TEST_F(CellPainting, EllipsisEdgeAndFillAreOptional) {
  Clear(clRed);
  // Of the last two arguments, the first leaves out the fill and the second leaves out the edge.
  // The red ground shows which parts were painted.
  DrawEllipsisButton(canvas, TRect{0, 0, 15, 15}, 0, {}, true, false);
  EXPECT_EQ(canvas->Pixel(4, 4), clRed) << "no fill";
  EXPECT_NE(canvas->Pixel(0, 0), clRed) << "but an edge";
  Clear(clRed);
  DrawEllipsisButton(canvas, TRect{0, 0, 15, 15}, 0, {}, false, true);
  EXPECT_EQ(canvas->Pixel(0, 0), clRed);
  EXPECT_EQ(canvas->Pixel(14, 14), clRed);
  EXPECT_EQ(PixelsOf(canvas, clBlack, 0, 0, 15, 15), Squares({2, 6, 10}, 7, 2));
  // A wide button gets bigger dots: (31 − 0 + 1) div 8 makes them 4 × 4, 8 apart.
  Clear();
  // By the same sum the 15 pixel wide button above has (15 − 0 + 1) div 8 = 2, hence its 2 × 2
  // dots, 4 apart.
  DrawEllipsisButton(canvas, TRect{0, 0, 31, 15}, 0, {}, false, true);
  EXPECT_EQ(PixelsOf(canvas, clBlack, 0, 0, 31, 15), Squares({6, 14, 22}, 7, 4));
}

TEST_F(CellPainting, APressedButtonPaintingACopyKeepsItsRaisedEdge) {
  auto draw = [&](Integer state, TControlState controlState) {
    Clear();
    DrawEllipsisButton(canvas, TRect{0, 0, 15, 15}, state, controlState, false, false);
    // Row 0 holds the top edge only, as the dots start at row 7 or 8. The moved dots of a pressed
    // button therefore do not disturb the comparison.
    return Row(0);
  };
  const auto raised = draw(0, {});
  // Shows that a pressed edge does look different; without this the equality below would prove
  // nothing.
  EXPECT_NE(draw(kEllipsisPressed, {}), raised);
  EXPECT_EQ(draw(kEllipsisPressed, TControlState{csPaintCopy}), raised);
}

TEST_F(CellPainting, ComboArrowStates) {
  auto draw = [&](bool pressed, TControlState controlState, bool enabled) {
    Clear();
    DrawComboArrowButton(canvas, TRect{0, 0, 17, 17}, pressed, controlState, enabled);
    // The whole 17 × 17 button is compared, so a change in either the edge or the arrow counts.
    std::vector<QRgb> pixels;
    for (Integer y = 0; y < 17; ++y)
      for (Integer x = 0; x < 17; ++x) pixels.push_back(bitmap.Image().pixel(x, y));
    return pixels;
  };
  const auto plain = draw(false, {}, true);
  EXPECT_NE(draw(true, {}, true), plain);
  EXPECT_EQ(draw(true, TControlState{csPaintCopy}, true), plain);
  EXPECT_NE(draw(false, {}, false), plain);
  EXPECT_EQ(draw(true, {}, false), draw(false, {}, false)) << "a disabled button is never pushed";
}

TEST_F(CellPainting, FocusFrameOutlinesAndRestoresTheCanvas) {
  Clear();
  canvas->Brush()->SetStyle(bsSolid);
  // Red is a colour the frame has no reason to leave behind, so finding it afterwards shows that
  // the pen was put back.
  canvas->Pen()->SetColor(clRed);
  DrawFocusFrame(canvas, TRect{2, 2, 20, 12});
  EXPECT_NE(canvas->Pixel(2, 5), clWhite);
  // Right and bottom are exclusive, so for a bottom of 12 the lowest line of the frame is row 11.
  EXPECT_NE(canvas->Pixel(10, 11), clWhite);
  EXPECT_EQ(canvas->Pixel(10, 6), clWhite) << "the inside is left alone";
  EXPECT_EQ(canvas->Pixel(21, 5), clWhite);
  EXPECT_EQ(canvas->Brush()->Style(), bsSolid);
  EXPECT_EQ(canvas->Pen()->Color(), clRed);
}

// Adds the height of one text line, from which the tests work out the cell heights where the
// layout changes, and helpers that paint one cell at the bitmap's top left corner.
class CellText : public CellPainting {
 protected:
  void SetUp() override {
    CellPainting::SetUp();
    TRect measure{0, 0, 100, 0};
    // DT_CALCRECT measures without drawing, and the returned height is that of one line in the
    // current font.
    blankHeight = DrawText(canvas->Handle(), " ", 1, &measure, DT_CALCRECT | DT_LEFT | DT_EXPANDTABS | DT_NOPREFIX);
    // The expected rows below are counted with a border of one pixel. When an assertion fails here
    // the test body is not run, so a different setting is reported as such and not as wrong text.
    ASSERT_EQ(GetSystemMetrics(SM_CYBORDER), 1);
    ASSERT_GT(blankHeight, 0);
  }
  // A text two cells of `width` long, words separated by blanks.
  String TwoCellsOfText(Integer width) {
    String text;
    while (canvas->TextWidth(text) < 2 * width) text += "word ";
    return text;
  }
  // An empty text stands for the long default one, so a test that needs a cell without text has to
  // call DrawCellText itself.
  void Cell(Integer height, Integer options, TAlignment alignment = taLeftJustify, Integer dx = 0,
            const String& text = "") {
    Clear();
    DrawCellText(canvas, TRect{0, 0, kWidth, height}, dx, options, alignment,
                 text.empty() ? TwoCellsOfText(kWidth) : text, 0);
  }
  static constexpr Integer kWidth = 80;
  Integer blankHeight = 0;
};

TEST_F(CellText, WordWrapNeedsRoomForASecondLine) {
  const Integer h = blankHeight;
  // One pixel decides: at h + 5 the text stays on one line, at h + 6 it wraps, although a full
  // second line would need about 2 * h.
  Cell(h + 5, kCellWordWrap);
  EXPECT_TRUE(InkInRows(0, h));
  EXPECT_FALSE(InkInRows(h, h + 5)) << "one line";
  Cell(h + 6, kCellWordWrap);
  EXPECT_TRUE(InkInRows(h, h + 5)) << "wrapped onto a second line";
  EXPECT_FALSE(InkInRows(h + 5, h + 6)) << "the bottom row stays out of the text rectangle";
}

TEST_F(CellText, AnEllipsisKeepsTheTallCellToOneLine) {
  const Integer h = blankHeight;
  Cell(h + 6, kCellWordWrap | kCellEndEllipsis);
  EXPECT_FALSE(InkInRows(h, h + 6));
  // Row h / 2 runs through the middle of the first line, where both a cut and an ellipsis change
  // the pixels.
  const auto wrappedWithEllipsis = Row(h / 2);
  Cell(h + 6, kCellEndEllipsis);
  EXPECT_EQ(Row(h / 2), wrappedWithEllipsis);
  Cell(h + 6, 0);
  EXPECT_NE(Row(h / 2), wrappedWithEllipsis) << "without the option the line is cut, not shortened";
}

TEST_F(CellText, NoFillLeavesTheBackground) {
  Clear(clRed);
  // The fill colour differs from the red ground, so the pixel read next tells whether the cell was
  // filled.
  canvas->Brush()->SetColor(clWhite);
  DrawCellText(canvas, TRect{0, 0, kWidth, 20}, 2, kCellNoFill, taLeftJustify, "", 0);
  EXPECT_EQ(canvas->Pixel(5, 5), clRed);
  DrawCellText(canvas, TRect{0, 0, kWidth, 20}, 2, 0, taLeftJustify, "", 0);
  EXPECT_EQ(canvas->Pixel(5, 5), clWhite);
  EXPECT_EQ(canvas->Pixel(kWidth, 5), clRed) << "only the cell is filled";
}

// The first column with ink, or -1.
Integer FirstInkColumn(TCanvas* canvas, Integer width, Integer height) {
  // Goes column by column, so the first pixel found is the leftmost one, whatever its row.
  for (Integer x = 0; x < width; ++x)
    for (Integer y = 0; y < height; ++y)
      if (canvas->Pixel(x, y) != clWhite) return x;
  return -1;
}

TEST_F(CellText, TextRectanglesByAlignment) {
  auto firstInk = [&](TAlignment alignment, Integer dx, Integer left = 0) {
    Clear();
    DrawCellText(canvas, TRect{left, 0, left + 40, 20}, dx, 0, alignment, "I", 0);
    return FirstInkColumn(canvas, bitmap.Width(), 20);
  };
  // Centring halves a change of the left edge: moving the start from 0 to 2 in the 40 pixel cell
  // shifts the letter by 1. With left alignment, further down, DX 5 to 9 moves it by the full 4.
  const Integer centredFromZero = firstInk(taCenter, 3);
  EXPECT_EQ(firstInk(taCenter, 0), centredFromZero) << "DX below 4 starts at 0";
  EXPECT_EQ(firstInk(taCenter, 4), centredFromZero + 1) << "else at 2, half of which shows";
  EXPECT_EQ(firstInk(taCenter, 3, 30), centredFromZero + 30) << "moved by the cell's left";
  const Integer left = firstInk(taLeftJustify, 5);
  EXPECT_EQ(firstInk(taLeftJustify, 9), left + 4);
  const Integer right = firstInk(taRightJustify, 5);
  Clear();
  // The 40 × 20 cell less 2 pixels at the right and 1 at the bottom. Drawing the same letter
  // directly into it gives the column to expect, without knowing the letter's width.
  TRect rightRect{0, 0, 38, 19};
  DrawText(canvas->Handle(), "I", -1, &rightRect, DT_RIGHT);
  EXPECT_EQ(right, FirstInkColumn(canvas, bitmap.Width(), 20)) << "right text ends 2 pixels in";
}

TEST_F(CellText, PrefixesOnlyWithTheirOption) {
  Cell(20, 0, taLeftJustify, 0, "&W");
  const auto literal = Row(8);
  Cell(20, kCellAllowPrefix, taLeftJustify, 0, "&W");
  EXPECT_NE(Row(8), literal);
  // Compares where the ink starts: a drawn & would take up room before the W and push it to the
  // right.
  const Integer withPrefix = FirstInkColumn(canvas, bitmap.Width(), 20);
  Cell(20, 0, taLeftJustify, 0, "W");
  EXPECT_EQ(FirstInkColumn(canvas, bitmap.Width(), 20), withPrefix) << "the & is no character";
}

}  // namespace
