// The classic frames: edges, frame controls and captions, checked pixel by pixel.
#include <gtest/gtest.h>

#include "platform/gui/Bitmap.h"
#include "platform/gui/EdgeDrawing.h"
#include "platform/gui/tests/GuiTestSupport.h"

namespace {

// Draws frames, buttons and captions on small bitmaps and compares single pixels with the system
// colours. Every read goes through one helper, which releases the canvas's painter first, so
// drawing and reading can alternate on the same bitmap.
TColor At(TBitmap& b, Integer x, Integer y) {
  b.Canvas()->ReleasePainter();
  return b.Canvas()->Pixel(x, y);
}

TEST(EdgeDrawingTest, SunkenAndRaisedEdgesUseTheClassicColoursAndAdjustTheRect) {
  EnsureGuiApplication();
  TBitmap b;
  b.SetSize(8, 8);
  TRect r = Rect(0, 0, 8, 8);
  // Each edge is two lines thick, an outer and an inner one, so BF_ADJUST moves every side in by
  // 2: 0,0,8,8 becomes 2,2,6,6.
  ASSERT_TRUE(DrawEdge(b.Canvas(), &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST));
  EXPECT_EQ(r.Left, 2);
  EXPECT_EQ(r.Top, 2);
  EXPECT_EQ(r.Right, 6);
  EXPECT_EQ(r.Bottom, 6);
  EXPECT_EQ(At(b, 3, 0), ColorToRGB(clBtnShadow));     // outer top
  EXPECT_EQ(At(b, 3, 7), ColorToRGB(clBtnHighlight));  // outer bottom
  EXPECT_EQ(At(b, 3, 1), ColorToRGB(cl3DDkShadow));    // inner top
  EXPECT_EQ(At(b, 7, 3), ColorToRGB(clBtnHighlight));  // outer right
  EXPECT_EQ(At(b, 6, 3), ColorToRGB(cl3DLight));       // inner right
  EXPECT_EQ(At(b, 4, 4), clWhite);                     // the middle is left alone

  TRect raised = Rect(0, 0, 8, 8);
  // Drawn over the sunken edge on the same bitmap. BF_MIDDLE fills the inside too, which is why
  // the middle pixel is no longer white.
  DrawEdge(b.Canvas(), &raised, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  EXPECT_EQ(raised.Left, 0);  // no BF_ADJUST
  EXPECT_EQ(At(b, 3, 0), ColorToRGB(cl3DLight));
  EXPECT_EQ(At(b, 3, 7), ColorToRGB(cl3DDkShadow));
  EXPECT_EQ(At(b, 3, 1), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(At(b, 3, 6), ColorToRGB(clBtnShadow));
  EXPECT_EQ(At(b, 4, 4), ColorToRGB(clBtnFace));
  EXPECT_FALSE(DrawEdge(nullptr, &raised, EDGE_RAISED, BF_RECT));
}

TEST(EdgeDrawingTest, FrameControlsAndCaptions) {
  EnsureGuiApplication();
  TBitmap b;
  b.SetSize(16, 16);
  TRect r = Rect(0, 0, 16, 16);
  ASSERT_TRUE(DrawFrameControl(b.Canvas(), &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED | DFCS_ADJUSTRECT));
  EXPECT_EQ(r.Left, 2);
  EXPECT_EQ(At(b, 5, 0), ColorToRGB(clBtnShadow));  // pushed: sunken
  EXPECT_EQ(At(b, 8, 8), ColorToRGB(clBtnFace));
  TRect check = Rect(0, 0, 16, 16);
  // Clears away the push button, so that any text-coloured pixel found below belongs to the check
  // mark.
  b.Canvas()->Brush()->SetColor(clWhite);
  b.Canvas()->FillRect(check);
  DrawFrameControl(b.Canvas(), &check, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
  // Searches an area instead of one pixel, so the exact shape of the mark does not matter.
  bool ink = false;
  for (Integer y = 4; y < 12; ++y)
    for (Integer x = 3; x < 12; ++x) ink = ink || At(b, x, y) == ColorToRGB(clBtnText);
  EXPECT_TRUE(ink);
  // A kind that is not known is reported as false.
  EXPECT_FALSE(DrawFrameControl(b.Canvas(), &check, 99, 0));

  TBitmap bar;
  bar.SetSize(60, 18);
  ASSERT_TRUE(DrawCaption(bar.Canvas(), Rect(0, 0, 60, 18), "Title", DC_ACTIVE | DC_TEXT));
  // Near the right end, beyond the short title, so the background is read and not a letter.
  EXPECT_EQ(At(bar, 58, 2), ColorToRGB(clActiveCaption));
  DrawCaption(bar.Canvas(), Rect(0, 0, 60, 18), "", 0);
  EXPECT_EQ(At(bar, 58, 2), ColorToRGB(clInactiveCaption));
}

}  // namespace
