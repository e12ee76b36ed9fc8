// The drag outline on a white picture: a ring inverted with the halftone checkerboard, of which
// a move inverts only what changed, so that drawing, moving and erasing leave exactly the new
// ring (or nothing) behind. Expected pixels are worked from the pattern by hand: over white,
// PATINVERT turns the pattern's white pixels black, which in rows of 0x55 and 0xAA are those
// with x + y odd.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Colors.h"
#include "report/designer/docks/DragOutline.h"

namespace {

bool InRing(Integer x, Integer y, const TRect& r, TPoint thick) {
  if (x < r.Left || x >= r.Right || y < r.Top || y >= r.Bottom) return false;
  return x < r.Left + thick.X || x >= r.Right - thick.X || y < r.Top + thick.Y || y >= r.Bottom - thick.Y;
}

// The pixels that differ from the expectation: the ring's checkerboard over white.
int Wrong(TBitmap& picture, const TRect* ring, TPoint thick) {
  int wrong = 0;
  for (Integer y = 0; y < picture.Height(); ++y)
    for (Integer x = 0; x < picture.Width(); ++x) {
      const bool black = ring && InRing(x, y, *ring, thick) && (x + y) % 2 == 1;
      if (ColorToRGB(picture.Canvas()->Pixel(x, y)) != (black ? clBlack : clWhite)) ++wrong;
    }
  return wrong;
}

TEST(DragOutlineTest, TheHalftoneBrushIsACheckerboard) {
  const auto brush = ppHalftoneBrush();
  EXPECT_TRUE(brush->Monochrome());
  ASSERT_EQ(brush->Width(), 8);
  ASSERT_EQ(brush->Height(), 8);
  for (Integer y = 0; y < 8; ++y)
    for (Integer x = 0; x < 8; ++x)
      EXPECT_EQ(ColorToRGB(brush->Canvas()->Pixel(x, y)), (x + y) % 2 ? clWhite : clBlack) << x << "," << y;
}

TEST(DragOutlineTest, OnlyTheChangeIsInvertedSoTheLastRingIsWhatShows) {
  TBitmap picture(60, 50, pf32bit);
  picture.Canvas()->Brush()->SetColor(clWhite);
  picture.Canvas()->FillRect(Rect(0, 0, 60, 50));
  const auto brush = ppHalftoneBrush();
  const TRect docked = Rect(5, 5, 40, 20), floating = Rect(10, 8, 50, 45);
  const TPoint one{1, 1}, frame{4, 3};

  ppDrawDragRect(picture.Canvas(), &docked, one, nullptr, one, brush.get());
  EXPECT_EQ(Wrong(picture, &docked, one), 0);
  // Overlapping rings of other thicknesses: the overlap is inverted twice or not at all.
  ppDrawDragRect(picture.Canvas(), &floating, frame, &docked, one, brush.get());
  EXPECT_EQ(Wrong(picture, &floating, frame), 0);
  ppDrawDragRect(picture.Canvas(), &floating, frame, &floating, frame, brush.get());
  EXPECT_EQ(Wrong(picture, &floating, frame), 0) << "an unchanged ring is not touched";
  ppDrawDragRect(picture.Canvas(), nullptr, frame, &floating, frame, brush.get());
  EXPECT_EQ(Wrong(picture, nullptr, frame), 0);
  EXPECT_FALSE(picture.Canvas()->HasClip());
  EXPECT_EQ(picture.Canvas()->Brush()->Bitmap(), nullptr);
}

}  // namespace
