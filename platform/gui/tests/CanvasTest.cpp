// Canvas drawing pixel by pixel: lines, polylines, rectangles and fills, on devices with and without
// their own raster.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include "platform/gui/tests/GuiTestSupport.h"

namespace {

using Picture = std::vector<std::string>;

TEST(CanvasLines, LineToLeavesOutTheLastPixel) {
  TBitmap b;
  b.SetSize(6, 4);
  b.Canvas()->MoveTo(0, 1);
  b.Canvas()->LineTo(5, 1);
  b.Canvas()->MoveTo(1, 3);
  b.Canvas()->LineTo(1, 0);
  EXPECT_EQ(Rows(b), (Picture{"......", "#####.", ".#....", ".#...."}));
  EXPECT_EQ(b.Canvas()->PenPos(), Point(1, 0));
}

TEST(CanvasLines, DiagonalAndPolylineDrawEachJointOnce) {
  TBitmap b;
  b.SetSize(4, 4);
  b.Canvas()->Pen()->SetMode(pmXor);
  b.Canvas()->Pen()->SetColor(clWhite);
  b.Canvas()->Polyline({{0, 0}, {3, 3}, {3, 0}});
  EXPECT_EQ(Rows(b), (Picture{"#...", ".#.#", "..##", "...#"}));
}

// A device without a raster of its own (a printer's PDF, a pixmap) gets thin lines from the
// painter; it must show the same pixels as the raster that plots them itself.
TEST(CanvasLines, ADeviceWithoutItsOwnRasterShowsTheSamePixels) {
  EnsureGuiApplication();
  auto draw = [](TCanvas& c) {
    c.MoveTo(2, 3);
    c.LineTo(40, 3);
    c.MoveTo(39, 8);
    c.LineTo(3, 8);
    c.MoveTo(5, 38);
    c.LineTo(5, 10);
    c.MoveTo(8, 10);
    c.LineTo(30, 25);
    c.Pen()->SetStyle(psDash);
    c.Pen()->SetColor(clRed);
    c.Brush()->SetColor(clBlue);
    c.MoveTo(2, 30);
    c.LineTo(44, 30);
    c.Brush()->SetStyle(bsClear);
    c.MoveTo(40, 44);
    c.LineTo(40, 12);
  };
  QImage image(48, 48, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    TCanvas c(&image);
    draw(c);
  }
  QPixmap pixmap(48, 48);
  pixmap.fill(Qt::white);
  {
    TCanvas c(&pixmap);
    draw(c);
  }
  const QImage painted = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) ASSERT_EQ(painted.pixel(x, y), image.pixel(x, y)) << x << "," << y;
}

TEST(CanvasShapes, RectangleOutlinesAndFillsRightBottomExclusive) {
  TBitmap b;
  b.SetSize(6, 5);
  b.Canvas()->Brush()->SetColor(clRed);
  b.Canvas()->Rectangle(0, 0, 5, 4);
  EXPECT_EQ(Rows(b), (Picture{"#####.", "#rrr#.", "#rrr#.", "#####.", "......"}));
}

TEST(CanvasShapes, RectangleWithoutPenIsOnePixelSmaller) {
  TBitmap b;
  b.SetSize(4, 4);
  b.Canvas()->Pen()->SetStyle(psClear);
  b.Canvas()->Brush()->SetColor(clBlue);
  b.Canvas()->Rectangle(0, 0, 4, 4);
  EXPECT_EQ(Rows(b), (Picture{"bbb.", "bbb.", "bbb.", "...."}));
}

TEST(CanvasShapes, FillAndFrameRect) {
  TBitmap b;
  b.SetSize(5, 4);
  b.Canvas()->Brush()->SetColor(clLime);
  b.Canvas()->FillRect(Rect(1, 1, 3, 3));
  b.Canvas()->Brush()->SetColor(clBlack);
  b.Canvas()->FrameRect(Rect(0, 0, 5, 4));
  EXPECT_EQ(Rows(b), (Picture{"#####", "#gg.#", "#gg.#", "#####"}));
}

TEST(CanvasShapes, InvalidRectanglesDrawNothing) {
  TBitmap b;
  b.SetSize(3, 3);
  b.Canvas()->Brush()->SetColor(clBlack);
  b.Canvas()->FillRect(Rect(2, 2, 1, 1));
  b.Canvas()->Rectangle(1, 1, 1, 1);
  b.Canvas()->FrameRect(Rect(0, 0, 0, 3));
  b.Canvas()->Ellipse(0, 0, 0, 0);
  b.Canvas()->TextRect(Rect(3, 3, 0, 0), 0, 0, "x");
  EXPECT_EQ(Rows(b), (Picture{"...", "...", "..."}));
}

TEST(CanvasShapes, FocusRectInvertsAlternatePixelsAndUndoes) {
  TBitmap b;
  b.SetSize(4, 4);
  b.Canvas()->DrawFocusRect(Rect(0, 0, 4, 4));
  EXPECT_EQ(Rows(b), (Picture{"#.#.", "...#", "#...", ".#.#"}));
  b.Canvas()->DrawFocusRect(Rect(0, 0, 4, 4));
  EXPECT_EQ(Rows(b), (Picture{"....", "....", "....", "...."}));
}

TEST(CanvasShapes, FloodFillSurfaceStopsAtOtherColours) {
  TBitmap b;
  Paint(b, {"..#..", "..#..", "###..", "....."});
  b.Canvas()->Brush()->SetColor(clRed);
  b.Canvas()->FloodFill(0, 0, clWhite, fsSurface);
  EXPECT_EQ(Rows(b), (Picture{"rr#..", "rr#..", "###..", "....."}));
  b.Canvas()->Brush()->SetColor(clBlue);
  b.Canvas()->FloodFill(4, 0, clBlack, fsBorder);
  EXPECT_EQ(Rows(b), (Picture{"rr#bb", "rr#bb", "###bb", "bbbbb"}));

  // Started below the top row, the fill also climbs upwards.
  Paint(b, {"#####", "#...#", "#...#", "#####"});
  b.Canvas()->Brush()->SetColor(clRed);
  b.Canvas()->FloodFill(2, 2, clWhite, fsSurface);
  EXPECT_EQ(Rows(b), (Picture{"#####", "#rrr#", "#rrr#", "#####"}));
}

TEST(CanvasShapes, XorPenDrawnTwiceRestores) {
  TBitmap b;
  Paint(b, {"r.#.", "....", "..b.", "...."});
  const auto before = Rows(b);
  b.Canvas()->Pen()->SetMode(pmNotXor);
  b.Canvas()->Brush()->SetStyle(bsClear);
  b.Canvas()->Rectangle(0, 0, 4, 4);
  EXPECT_NE(Rows(b), before);
  b.Canvas()->Rectangle(0, 0, 4, 4);
  EXPECT_EQ(Rows(b), before);
}

TEST(CanvasShapes, ClipRegionLimitsDrawing) {
  TBitmap b;
  b.SetSize(4, 2);
  QRegion clip(1, 0, 2, 2);
  b.Canvas()->SetClipRegion(&clip);
  b.Canvas()->Brush()->SetColor(clBlack);
  b.Canvas()->FillRect(Rect(0, 0, 4, 2));
  b.Canvas()->MoveTo(0, 1);
  b.Canvas()->Pen()->SetColor(clRed);
  b.Canvas()->LineTo(4, 1);
  EXPECT_EQ(Rows(b), (Picture{".##.", ".rr."}));
}

// Destination "r.", "#."; source "#.", "#." (black, white, black, white); brush blue.
struct RopCase {
  DWORD Rop;
  Picture Expected;
};

class RasterOperation : public ::testing::TestWithParam<RopCase> {};

TEST_P(RasterOperation, CombinesPatternSourceAndDestinationPerPixel) {
  EnsureGuiApplication();
  TBitmap dest, src;
  Paint(dest, {"r.", "#."});
  Paint(src, {"#.", "#."});
  dest.Canvas()->Brush()->SetColor(clBlue);
  dest.Canvas()->BitBlt(0, 0, 2, 2, src.Canvas(), 0, 0, GetParam().Rop);
  EXPECT_EQ(Rows(dest), GetParam().Expected) << std::hex << GetParam().Rop;
}

// Worked out per channel: red = 0000FF as TColor, i.e. pixel FF0000; white all ones.
INSTANTIATE_TEST_SUITE_P(Codes, RasterOperation,
    ::testing::Values(
        RopCase{SRCCOPY, {"#.", "#."}},
        RopCase{SRCAND, {"#.", "#."}},
        RopCase{SRCPAINT, {"r.", "#."}},
        RopCase{SRCINVERT, {"r#", "##"}},
        RopCase{SRCERASE, {"##", "##"}},
        RopCase{NOTSRCCOPY, {".#", ".#"}},
        RopCase{NOTSRCERASE, {"?#", ".#"}},  // not red is cyan
        RopCase{MERGEPAINT, {"..", ".."}},
        RopCase{MERGECOPY, {"#b", "#b"}},
        RopCase{PATPAINT, {"..", ".."}},
        RopCase{DSTINVERT, {"?#", ".#"}},
        RopCase{PATCOPY, {"bb", "bb"}},
        RopCase{PATINVERT, {"?y", "by"}},  // blue xor red is fuchsia
        RopCase{BLACKNESS, {"##", "##"}},
        RopCase{WHITENESS, {"..", ".."}}));

TEST(RasterOps, TernaryCodesFollowTheIndexByte) {
  // DSPDxax: (((D xor P) and S) xor D) — keeps D where S is black, takes P where S is white.
  EXPECT_EQ(TernaryRop(RopIndex(DSPDxax), 0x00FF00, 0xFFFFFF, 0x123456), 0x00FF00u);
  EXPECT_EQ(TernaryRop(RopIndex(DSPDxax), 0x00FF00, 0x000000, 0x123456), 0x123456u);
  EXPECT_EQ(TernaryRop(RopIndex(PSDPxax), 0x00FF00, 0xFFFFFF, 0x123456), 0x123456u);
  EXPECT_EQ(TernaryRop(RopIndex(DSna), 0, 0xF0F0F0, 0xFFFFFF), 0x0F0F0Fu);
  EXPECT_FALSE(RopUsesSource(PATINVERT));
  EXPECT_TRUE(RopUsesDest(SRCAND));
  EXPECT_FALSE(RopUsesPattern(SRCCOPY));
}

}  // namespace
