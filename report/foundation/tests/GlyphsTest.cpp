// Glyphs checked by pixels: sizes and backgrounds, the primitives' end points, and the
// differences between related icons.
#include <gtest/gtest.h>

#include "platform/gui/Colors.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/foundation/Glyphs.h"

namespace {

// Counts exact matches: the comparison adds 1 or 0, and a blended shade does not count.
int CountPixels(TBitmap& bitmap, TColor color) {
  int count = 0;
  for (Integer y = 0; y < bitmap.Height(); ++y)
    for (Integer x = 0; x < bitmap.Width(); ++x) count += bitmap.Canvas()->Pixel(x, y) == color;
  return count;
}

// Sizes the caller's bitmap, paints it white and returns the same reference, so a call can be
// chained to Canvas(). The white ground lets CountPixels see what was drawn and nothing else.
TBitmap& WhiteBitmap(TBitmap& bitmap, Integer width, Integer height) {
  bitmap.SetSize(width, height);
  bitmap.Canvas()->Brush()->SetColor(clWhite);
  bitmap.Canvas()->FillRect(Rect(0, 0, width, height));
  return bitmap;
}

// The coordinates name the first and last pixel, both included: 0 to 5 gives 6 pixels and 1 to 7
// gives 7. A frame from 1 to 4 has 4 * 4 - 2 * 2 = 12.
TEST(GlyphPrimitives, EndPointsAreDrawn) {
  EnsureGuiApplication();
  struct Case {
    const char* what;
    // The lambdas capture nothing, so they convert to plain function pointers.
    void (*draw)(TCanvas*);
    int pixels;
  } cases[] = {
      {"a point", [](TCanvas* c) { ppGlyphLine(c, 3, 4, 3, 4, clBlack); }, 1},
      {"a horizontal line", [](TCanvas* c) { ppGlyphLine(c, 0, 0, 5, 0, clBlack); }, 6},
      {"a vertical line", [](TCanvas* c) { ppGlyphLine(c, 2, 1, 2, 7, clBlack); }, 7},
      {"a one-pixel fill", [](TCanvas* c) { ppGlyphFillRect(c, 0, 0, 0, 0, clBlack); }, 1},
      {"a 3 x 2 fill", [](TCanvas* c) { ppGlyphFillRect(c, 1, 1, 3, 2, clBlack); }, 6},
      {"a 4 x 4 frame", [](TCanvas* c) { ppGlyphFrameRect(c, 1, 1, 4, 4, clBlack); }, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new bitmap for each case, so pixels of the previous drawing are not counted again.
    TBitmap bitmap;
    c.draw(WhiteBitmap(bitmap, 10, 10).Canvas());
    EXPECT_EQ(CountPixels(bitmap, clBlack), c.pixels);
  }
  TBitmap bitmap;
  TCanvas* canvas = WhiteBitmap(bitmap, 10, 10).Canvas();
  ppGlyphLine(canvas, 3, 4, 3, 4, clRed);
  EXPECT_EQ(canvas->Pixel(3, 4), clRed);

  // A flood fill takes the whole surface of the colour found, and stops at a frame.
  ppGlyphFrameRect(canvas, 0, 0, 5, 5, clBlack);
  // The frame runs from 0 to 5, leaving 4 x 4 = 16 white pixels inside. The red point at (3, 4)
  // lies among them and is not of the colour found at (2, 2), so 15 turn blue. (7, 7) is outside
  // the frame and stays white.
  ppGlyphFloodFill(canvas, 2, 2, clBlue);
  EXPECT_EQ(CountPixels(bitmap, clBlue), 16 - 1) << ::testing::PrintToString(Rows(bitmap));  // the red point stays
  EXPECT_EQ(canvas->Pixel(7, 7), clWhite);
}

TEST(Glyphs, SizesAndBackgrounds) {
  EnsureGuiApplication();
  struct Case {
    TClass glyph;
    Integer width;
    TColor background;
  } cases[] = {
      {TppPrinterIcon::StaticClass(), 16, clGreen},      {TppAutoSearchIcon::StaticClass(), 16, clGreen},
      {TppZoomIcon::StaticClass(), 16, clGreen},         {TppZoomPageWidthIcon::StaticClass(), 16, clGreen},
      {TppZoomWholePageIcon::StaticClass(), 16, clGreen}, {TppZoom100PercentIcon::StaticClass(), 16, clGreen},
      {TppFirstIcon::StaticClass(), 32, clBtnFace},      {TppTextSearchIcon::StaticClass(), 32, clBtnFace},
      {TppNextSearchOccurrenceIcon::StaticClass(), 32, clBtnFace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.glyph->Name);
    std::unique_ptr<TBitmap> bitmap = TppMetaBitmap::CreateBitmap(c.glyph);
    EXPECT_EQ(bitmap->Width(), c.width);
    EXPECT_EQ(bitmap->Height(), 16);
    // The corners are taken as background. The expected colour goes through ColorToRGB because
    // clBtnFace is a system colour, which must be resolved before it can equal a pixel.
    for (TPoint corner : {TPoint{0, 0}, TPoint{c.width - 1, 0}, TPoint{0, 15}, TPoint{c.width - 1, 15}})
      EXPECT_EQ(bitmap->Canvas()->Pixel(corner.X, corner.Y), ColorToRGB(c.background));
  }
  TppPrinterIcon icon;
  // Nothing is compared here; the check is that a null bitmap is accepted without a crash.
  icon.DrawToBitmap(nullptr);  // nothing to draw on
}

TEST(Glyphs, RelatedIconsDifferOnlyWhereThePictureSays) {
  EnsureGuiApplication();
  // A search-occurrence icon is its navigation parent with the left glyph in maroon.
  const std::pair<TClass, TClass> pairs[] = {
      {TppFirstIcon::StaticClass(), TppFirstSearchOccurrenceIcon::StaticClass()},
      {TppLastIcon::StaticClass(), TppLastSearchOccurrenceIcon::StaticClass()},
      {TppNextIcon::StaticClass(), TppNextSearchOccurrenceIcon::StaticClass()},
      {TppPriorIcon::StaticClass(), TppPriorSearchOccurrenceIcon::StaticClass()},
  };
  // Compares the two icons pixel by pixel. Black in the left half must have become maroon, while
  // the background and the whole right half have to be identical.
  for (const auto& [parent, child] : pairs) {
    SCOPED_TRACE(child->Name);
    auto a = TppMetaBitmap::CreateBitmap(parent);
    auto b = TppMetaBitmap::CreateBitmap(child);
    int maroon = 0;
    for (Integer y = 0; y < 16; ++y)
      for (Integer x = 0; x < 32; ++x) {
        const TColor pa = a->Canvas()->Pixel(x, y), pb = b->Canvas()->Pixel(x, y);
        if (x < 16 && pa == clBlack) {
          EXPECT_EQ(pb, clMaroon) << x << "," << y;
          ++maroon;
        } else {
          EXPECT_EQ(pa, pb) << x << "," << y;
        }
      }
    // Without this a parent with no black pixels on the left would pass, since the maroon branch
    // would not have run.
    EXPECT_GT(maroon, 10);
    // The disabled glyph repeats the enabled one 16 pixels further, in grey.
    for (Integer y = 0; y < 16; ++y)
      for (Integer x = 0; x < 16; ++x)
        EXPECT_EQ(a->Canvas()->Pixel(x, y) == clBlack, a->Canvas()->Pixel(x + 16, y) == clGray) << x << "," << y;
  }

  // The zoom icons share the framed page and add their own white page on it.
  auto zoom = TppMetaBitmap::CreateBitmap<TppZoomIcon>();
  auto width = TppMetaBitmap::CreateBitmap<TppZoomPageWidthIcon>();
  auto whole = TppMetaBitmap::CreateBitmap<TppZoomWholePageIcon>();
  auto full = TppMetaBitmap::CreateBitmap<TppZoom100PercentIcon>();
  // (2, 2) and (13, 13) are opposite corners of the shared page frame, so this fails if one of the
  // four icons moves or drops it.
  for (TBitmap* b : {zoom.get(), width.get(), whole.get(), full.get()}) {
    EXPECT_EQ(b->Canvas()->Pixel(2, 2), clBlack);
    EXPECT_EQ(b->Canvas()->Pixel(13, 13), clBlack);
  }
  // The plain zoom icon has no page of its own, so white appears in the other three alone. For
  // these a black pixel and the white one diagonally inside it fix where the page begins.
  EXPECT_EQ(CountPixels(*zoom, clWhite), 0);
  EXPECT_EQ(width->Canvas()->Pixel(4, 5), clBlack);
  EXPECT_EQ(width->Canvas()->Pixel(5, 6), clWhite);
  EXPECT_EQ(whole->Canvas()->Pixel(5, 4), clBlack);
  EXPECT_EQ(whole->Canvas()->Pixel(6, 5), clWhite);
  EXPECT_EQ(full->Canvas()->Pixel(7, 7), clBlack);
  EXPECT_EQ(full->Canvas()->Pixel(9, 9), clWhite);
}

TEST(WizardPictures, FieldColumnsHighlightTheFlaggedColumn) {
  EnsureGuiApplication();
  TBitmap bitmap;
  TCanvas* c = WhiteBitmap(bitmap, 40, 30).Canvas();
  // An origin other than (0, 0), and with x and y different, reveals a drawing that ignores the
  // offset or swaps the two.
  const Integer x = 2, y = 1;
  // The flags stand for the three columns from left to right; here the middle one is highlighted.
  TppMetaBitmap::DrawFieldColumns(c, x, y, false, true, false);
  EXPECT_EQ(c->Pixel(x, y + 24), clBlack);  // the frame
  EXPECT_EQ(c->Pixel(x + 30, y + 24), clBlack);
  EXPECT_EQ(c->Pixel(x + 15, y + 2), clNavy);  // the title
  // An unflagged column: grey lines 7 pixels wide, nine of them every 2 pixels.
  EXPECT_EQ(c->Pixel(x + 3, y + 5), clGray);
  // The line covers x + 3 to x + 9, which makes 7 pixels, so x + 10 is already white.
  EXPECT_EQ(c->Pixel(x + 9, y + 5), clGray);
  EXPECT_EQ(c->Pixel(x + 10, y + 5), clWhite);
  // Nine lines starting at y + 5 in steps of 2 end at y + 5 + 8 * 2 = y + 21. A tenth would fall
  // on y + 23, which must be white.
  EXPECT_EQ(c->Pixel(x + 3, y + 21), clGray);
  EXPECT_EQ(c->Pixel(x + 3, y + 23), clWhite);
  // The flagged column: black lines on a cyan background of 9 x 19 pixels.
  EXPECT_EQ(c->Pixel(x + 12, y + 5), clBlack);
  EXPECT_EQ(c->Pixel(x + 12, y + 6), clAqua);
  // Opposite corners of the background: 11 to 19 is 9 pixels across and 4 to 22 is 19 down. The
  // pixel at x + 20 is the first one outside.
  EXPECT_EQ(c->Pixel(x + 11, y + 4), clAqua);
  EXPECT_EQ(c->Pixel(x + 19, y + 22), clAqua);
  EXPECT_EQ(c->Pixel(x + 20, y + 22), clWhite);
}

TEST(WizardPictures, GridAndSortListDrawTheSamePictureEachTime) {
  EnsureGuiApplication();
  TBitmap first, second;
  // Two bitmaps prepared alike and drawn with the same arguments must match in full, so the
  // picture may not depend on anything left over from an earlier call.
  TppMetaBitmap::DrawDataGrid(WhiteBitmap(first, 50, 40).Canvas(), 0, 0, 3, 5, {false, true});
  TppMetaBitmap::DrawDataGrid(WhiteBitmap(second, 50, 40).Canvas(), 0, 0, 3, 5, {false, true});
  EXPECT_EQ(first.Image(), second.Image());
  // The corner follows from the counts passed in: 3 columns of 12 pixels plus 5 give x = 41, and 5
  // rows of 4 plus 7 give y = 27. The shadow begins one pixel further right, at 42.
  EXPECT_EQ(first.Canvas()->Pixel(12 * 3 + 5, 4 * 5 + 7), clBlack);  // the frame's corner
  EXPECT_EQ(first.Canvas()->Pixel(12 * 3 + 6, 10), clGray);          // the shadow
  EXPECT_EQ(first.Canvas()->Pixel(16, 21), clAqua);                  // the selected column

  TBitmap sorted, unsorted;
  // The two calls differ in a single flag, so the unequal images show that this flag reaches the
  // picture.
  TppMetaBitmap::DrawSortList(WhiteBitmap(sorted, 70, 52).Canvas(), 0, 0, 3, true, false);
  TppMetaBitmap::DrawSortList(WhiteBitmap(unsorted, 70, 52).Canvas(), 0, 0, 3, false, false);
  EXPECT_NE(sorted.Image(), unsorted.Image());
  EXPECT_EQ(sorted.Canvas()->Pixel(63, 47), clBlack);
  // As with the grid, the grey shadow lies one pixel to the right of the black edge at x = 63.
  EXPECT_EQ(sorted.Canvas()->Pixel(64, 20), clGray);
}

}  // namespace
