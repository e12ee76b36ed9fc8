// Canvas drawing pixel by pixel: lines, polylines, rectangles and fills, on devices with and without
// their own raster.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtGui/QRegion>
#include <random>

#include "platform/gui/tests/GuiTestSupport.h"

namespace {

using Picture = std::vector<std::string>;

// The end point is left out whatever the direction: going right to x = 5 stops at 4, and going up
// to y = 0 stops at row 1.
TEST(CanvasLines, LineToLeavesOutTheLastPixel) {
  TBitmap b;
  b.SetSize(6, 4);
  b.Canvas()->MoveTo(0, 1);
  b.Canvas()->LineTo(5, 1);
  b.Canvas()->MoveTo(1, 3);
  b.Canvas()->LineTo(1, 0);
  EXPECT_EQ(Rows(b), (Picture{"......", "#####.", ".#....", ".#...."}));
  // The pen still moves to the undrawn end, so a line continued from there draws that pixel.
  EXPECT_EQ(b.Canvas()->PenPos(), Point(1, 0));
}

// With a white xor pen on white, a pixel drawn once turns black and one drawn twice turns white
// again. The joint at 3,3 must therefore be black, while the last point, 3,0, stays white.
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
  // Lines run in both directions along each axis, with one slanted. The two dashed ones differ in
  // their brush, blue and then clear, so both brush states are compared on both devices.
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
    // The canvas ends with this block, so painting on the pixmap is finished before its pixels are
    // read.
    TCanvas c(&pixmap);
    draw(c);
  }
  const QImage painted = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
  // The assertion stops at the first differing pixel instead of reporting up to 2304 of them.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) ASSERT_EQ(painted.pixel(x, y), image.pixel(x, y)) << x << "," << y;
}

// Right 5 and bottom 4 are the first column and row left alone: the outline runs through columns 0
// to 4 and rows 0 to 3, around 3 by 2 red pixels.
TEST(CanvasShapes, RectangleOutlinesAndFillsRightBottomExclusive) {
  TBitmap b;
  b.SetSize(6, 5);
  b.Canvas()->Brush()->SetColor(clRed);
  b.Canvas()->Rectangle(0, 0, 5, 4);
  EXPECT_EQ(Rows(b), (Picture{"#####.", "#rrr#.", "#rrr#.", "#####.", "......"}));
}

// A clear pen leaves the right and bottom outline unpainted, while the left and top are filled: 4
// by 4 gives 3 by 3.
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
  // The frame takes the brush's colour, not the pen's, and is one pixel thick inside the
  // rectangle.
  b.Canvas()->FrameRect(Rect(0, 0, 5, 4));
  EXPECT_EQ(Rows(b), (Picture{"#####", "#gg.#", "#gg.#", "#####"}));
}

// Covers reversed corners, empty rectangles and one with a height but no width. The brush is
// black, so a stray pixel would show on the white ground.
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

// Border pixels whose x + y is even are inverted; 1,1 is even too but lies inside and stays white.
// Inverting is its own undoing, so the same rectangle drawn again clears the mark.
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
  // fsSurface spreads over pixels of the given colour, so the black wall stops it.
  b.Canvas()->FloodFill(0, 0, clWhite, fsSurface);
  EXPECT_EQ(Rows(b), (Picture{"rr#..", "rr#..", "###..", "....."}));
  b.Canvas()->Brush()->SetColor(clBlue);
  // fsBorder spreads over everything except the given colour. The red corner survives only because
  // black encloses it.
  b.Canvas()->FloodFill(4, 0, clBlack, fsBorder);
  EXPECT_EQ(Rows(b), (Picture{"rr#bb", "rr#bb", "###bb", "bbbbb"}));

  // Started below the top row, the fill also climbs upwards.
  Paint(b, {"#####", "#...#", "#...#", "#####"});
  b.Canvas()->Brush()->SetColor(clRed);
  b.Canvas()->FloodFill(2, 2, clWhite, fsSurface);
  EXPECT_EQ(Rows(b), (Picture{"#####", "#rrr#", "#rrr#", "#####"}));
}

// The default black pen in this mode inverts what it crosses, so a second pass brings the picture
// back. The clear brush keeps the inside out of it.
TEST(CanvasShapes, XorPenDrawnTwiceRestores) {
  TBitmap b;
  Paint(b, {"r.#.", "....", "..b.", "...."});
  const auto before = Rows(b);
  b.Canvas()->Pen()->SetMode(pmNotXor);
  b.Canvas()->Brush()->SetStyle(bsClear);
  b.Canvas()->Rectangle(0, 0, 4, 4);
  // Without this check, a pen that drew nothing would pass as well.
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
  // The line starts and ends outside the clip, and only its pixels in columns 1 and 2 appear.
  b.Canvas()->MoveTo(0, 1);
  b.Canvas()->Pen()->SetColor(clRed);
  b.Canvas()->LineTo(4, 1);
  EXPECT_EQ(Rows(b), (Picture{".##.", ".rr."}));
}

// Destination "r.", "#."; source "#.", "#." (black, white, black, white); brush blue.
struct RopCase {
  DWORD Rop;
  // '?' marks a colour without a letter, cyan or fuchsia in the cases below.
  Picture Expected;
};

// The left column has a black source over red and black, the right a white source over white. For
// SRCPAINT, black leaves red and black as they were and white gives white: "r.", "#.".
class RasterOperation : public ::testing::TestWithParam<RopCase> {};

TEST_P(RasterOperation, CombinesPatternSourceAndDestinationPerPixel) {
  EnsureGuiApplication();
  TBitmap dest, src;
  Paint(dest, {"r.", "#."});
  Paint(src, {"#.", "#."});
  // The brush is the pattern operand, used by codes such as PATCOPY and MERGECOPY.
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

// The arguments after the index are pattern, source and destination, in that order.
TEST(RasterOps, TernaryCodesFollowTheIndexByte) {
  // DSPDxax: (((D xor P) and S) xor D) — keeps D where S is black, takes P where S is white.
  EXPECT_EQ(TernaryRop(RopIndex(DSPDxax), 0x00FF00, 0xFFFFFF, 0x123456), 0x00FF00u);
  EXPECT_EQ(TernaryRop(RopIndex(DSPDxax), 0x00FF00, 0x000000, 0x123456), 0x123456u);
  // The roles are swapped here: a white source lets the destination through.
  EXPECT_EQ(TernaryRop(RopIndex(PSDPxax), 0x00FF00, 0xFFFFFF, 0x123456), 0x123456u);
  // Destination and not source: FFFFFF without F0F0F0 leaves 0F0F0F. The pattern plays no part, so
  // 0 is passed.
  EXPECT_EQ(TernaryRop(RopIndex(DSna), 0, 0xF0F0F0, 0xFFFFFF), 0x0F0F0Fu);
  EXPECT_FALSE(RopUsesSource(PATINVERT));
  EXPECT_TRUE(RopUsesDest(SRCAND));
  EXPECT_FALSE(RopUsesPattern(SRCCOPY));
}

// Every code against its definition: result bit = bit (p<<2 | s<<1 | d) of the index byte, per
// bit of the three 24-bit colours, the top byte opaque.
std::uint32_t ByIndexByte(std::uint8_t index, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  std::uint32_t out = 0;
  for (int bit = 0; bit < 24; ++bit) {
    // The three bits choose one bit of the index. For SRCCOPY's index CC, bits 2, 3, 6 and 7 are
    // set, just those where s is 1: p = 1, s = 1, d = 0 gives code 6 and a set bit.
    const unsigned code = (((p >> bit) & 1u) << 2) | (((s >> bit) & 1u) << 1) | ((d >> bit) & 1u);
    out |= ((index >> code) & 1u) << bit;
  }
  return 0xFF000000u | out;
}

// The generator is passed by reference, so successive images differ. With a fixed seed the order
// of the calls decides every pixel, and a failure can be repeated.
QImage NoisyImage(std::mt19937& random, int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, 0xFF000000u | (random() & 0xFFFFFFu));
  return image;
}

TEST(RasterOps, EveryCodeOverEveryPlacementFollowsItsIndexByte) {
  std::mt19937 random(7);
  // The source is just big enough for the largest placement: 30 + 10 columns and 16 + 4 rows.
  const QImage source = NoisyImage(random, 40, 20), tile = NoisyImage(random, 8, 8), before = NoisyImage(random, 30, 16);
  // A hole in the clip that no code may touch.
  const QRegion clip = QRegion(0, 0, 30, 16) - QRegion(5, 3, 7, 6);
  struct Placement {
    TRect Dest;
    // The source pixel that belongs to the top-left corner of Dest, even when that corner lies
    // outside the image.
    TPoint Origin;
  };
  // Inside, the whole image, past its right and bottom edges, before its left and top edges.
  const Placement placements[] = {{{2, 1, 5, 3}, {0, 0}}, {{0, 0, 30, 16}, {10, 4}}, {{25, 10, 40, 30}, {3, 5}},
                                  {{-3, -2, 9, 7}, {0, 0}}};
  for (int index = 0; index < 256; ++index) {
    for (const bool tiled : {false, true}) {
      TRopPattern pattern;
      pattern.Solid = 0xFF3C5A96u;
      if (tiled) pattern.Tile = &tile;
      for (const Placement& place : placements) {
        QImage got = before.copy();
        // An operation code carries its index in bits 16 to 23. The low word is left 0, so the
        // result has to follow from the index alone.
        ApplyRop(got, place.Dest, &source, place.Origin, pattern, static_cast<DWORD>(index) << 16, &clip);
        QImage expected = before.copy();
        for (int y = 0; y < expected.height(); ++y)
          for (int x = 0; x < expected.width(); ++x) {
            // A cut-off edge must not shift the source: with Dest.Left at -3, column 0 takes
            // source column 3.
            const int sx = x - place.Dest.Left + place.Origin.X, sy = y - place.Dest.Top + place.Origin.Y;
            // Right and bottom are exclusive. Pixels skipped here must keep what they held before
            // the call.
            if (x < place.Dest.Left || x >= place.Dest.Right || y < place.Dest.Top || y >= place.Dest.Bottom ||
                !clip.contains(QPoint(x, y)) || !source.rect().contains(sx, sy))
              continue;
            // The tile is anchored at the image's corner, not at Dest: column 25 takes tile column
            // 1 wherever the rectangle starts.
            const std::uint32_t p = tiled ? tile.pixel(x % 8, y % 8) : pattern.Solid;
            expected.setPixel(x, y, ByIndexByte(static_cast<std::uint8_t>(index), p, source.pixel(sx, sy),
                                                before.pixel(x, y)));
          }
        ASSERT_EQ(got, expected) << "index " << std::hex << index << (tiled ? " tiled" : " solid") << " at "
                                 << std::dec << place.Dest.Left << "," << place.Dest.Top;
      }
    }
  }
}

TEST(RasterOps, CanvasCopiesReadTheSourceBitmapWhereItIs) {
  EnsureGuiApplication();
  std::mt19937 random(11);
  TBitmap source(20, 10), target(16, 12);
  // These stay untouched as the reference; the expected pixels are worked out from them and not
  // from the bitmaps.
  const QImage sourcePixels = NoisyImage(random, 20, 10), targetPixels = NoisyImage(random, 16, 12);
  *source.Canvas()->Image() = sourcePixels;
  struct Case {
    DWORD Rop;
    TRect From;  // copied to (3, 2) at the same size
    bool Clipped;
  };
  // A copy, a merge with the brush, an inversion, clipped or not; and one reaching past the
  // source's right edge, which reads black there.
  const Case cases[] = {{SRCCOPY, {5, 1, 15, 7}, false}, {SRCCOPY, {5, 1, 15, 7}, true},
                        {MERGECOPY, {0, 0, 12, 9}, true}, {SRCINVERT, {8, 4, 20, 10}, false},
                        {SRCCOPY, {14, 2, 24, 8}, false}};
  const QRegion clip = QRegion(0, 0, 16, 12) - QRegion(4, 4, 3, 3);
  // Each case starts from a fresh copy of the target's pixels, so no result carries over into the
  // next.
  for (const Case& c : cases) {
    *target.Canvas()->Image() = targetPixels.copy();
    TCanvas* canvas = target.Canvas();
    // TColor keeps red in its low byte: 00806040 is red 40, green 60, blue 80, hence the pattern
    // pixel FF406080 below.
    canvas->Brush()->SetColor(static_cast<TColor>(0x00806040));
    canvas->SetClipRegion(c.Clipped ? &clip : nullptr);
    canvas->SetCopyMode(c.Rop);
    canvas->CopyRect(Bounds(3, 2, c.From.Width(), c.From.Height()), source.Canvas(), c.From);
    // The clip belongs to the canvas and would otherwise stay set after the copy.
    canvas->SetClipRegion(nullptr);
    const QImage& got = *canvas->Image();
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) {
        // In the last case the source starts at column 14, so target column 9 asks for column 20,
        // the first one past the edge.
        const int sx = x - 3 + c.From.Left, sy = y - 2 + c.From.Top;
        const bool inside = x >= 3 && x < 3 + c.From.Width() && y >= 2 && y < 2 + c.From.Height() &&
                            (!c.Clipped || clip.contains(QPoint(x, y)));
        // Here a pixel missing from the source counts as opaque black and is still combined,
        // unlike in the ApplyRop test, which leaves such pixels out.
        const std::uint32_t s = sourcePixels.rect().contains(sx, sy) ? sourcePixels.pixel(sx, sy) : 0xFF000000u;
        const std::uint32_t want =
            inside ? ByIndexByte(RopIndex(c.Rop), 0xFF406080u, s, targetPixels.pixel(x, y)) : targetPixels.pixel(x, y);
        // Pixels outside the rectangle or in the clip's hole are compared too, with their old
        // values.
        ASSERT_EQ(got.pixel(x, y), want) << std::hex << c.Rop << std::dec << " at " << x << "," << y;
      }
  }
}

}  // namespace
