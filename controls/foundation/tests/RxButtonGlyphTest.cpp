// The speed button's glyph object: glyph counts from the strip, the made disabled and grey
// glyphs checked on their pixels, the shared lists and their slots, the caption shortened,
// glyph and caption laid out, and the drop-down mark.
#include <gtest/gtest.h>

#include <memory>

#include "controls/foundation/RxButtonGlyph.h"
#include "platform/gui/Application.h"
#include "platform/gui/Colors.h"
#include "platform/gui/ImgList.h"

namespace {

// A strip of Count square glyphs of Side pixels on fuchsia, each with a black square figure
// from (4, 4) to (8, 8) of its cell.
std::unique_ptr<TBitmap> Strip(Integer Side, Integer Count) {
  auto strip = std::make_unique<TBitmap>(Side * Count, Side);
  strip->Canvas()->Brush()->SetColor(clFuchsia);
  strip->Canvas()->FillRect(Rect(0, 0, Side * Count, Side));
  strip->Canvas()->Brush()->SetColor(clBlack);
  for (Integer i = 0; i < Count; ++i) strip->Canvas()->FillRect(Rect(i * Side + 4, 4, i * Side + 8, 8));
  return strip;
}

TColor Rgb(TColor Color) { return ColorToRGB(Color); }

class RxButtonGlyphTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureQtApplication(); }
  void TearDown() override { EXPECT_EQ(SharedGlyphCache(), nullptr) << "every glyph object freed the cache"; }
};

TEST_F(RxButtonGlyphTest, TheGlyphCountFollowsAStripOfWholeSquaresBelowSix) {
  struct Case {
    Integer Width, Height, Given, Expected;
  };
  for (const Case c : {Case{64, 16, 1, 4}, Case{112, 16, 1, 1}, Case{16, 16, 3, 1}, Case{40, 16, 2, 2}}) {
    SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height));
    TRxButtonGlyph glyph;
    glyph.SetNumGlyphs(c.Given);
    TBitmap strip(c.Width, c.Height);
    glyph.SetGlyph(&strip);
    EXPECT_EQ(glyph.NumGlyphs(), c.Expected);
  }
  // An empty strip has no glyph to show.
  TRxButtonGlyph empty;
  TBitmap target(4, 4);
  EXPECT_EQ(empty.CreateButtonGlyph(rbsUp), -1);
  EXPECT_EQ(empty.DrawButtonGlyph(target.Canvas(), 0, 0, rbsDisabled), (TSize{0, 0}));
}

// Drawn over red, the disabled glyph of a one-glyph strip shows the figure in the shadow colour
// and its copy one pixel right and down in the highlight colour; the face is transparent.
TEST_F(RxButtonGlyphTest, AOneGlyphStripDisabledShowsTheEmbossedFigure) {
  TRxButtonGlyph glyph;
  glyph.SetGlyph(Strip(16, 1).get());
  TBitmap target(16, 16);
  target.Canvas()->Brush()->SetColor(clRed);
  target.Canvas()->FillRect(Rect(0, 0, 16, 16));
  EXPECT_EQ(glyph.DrawButtonGlyph(target.Canvas(), 0, 0, rbsDisabled), (TSize{16, 16}));
  for (Integer y = 0; y < 16; ++y)
    for (Integer x = 0; x < 16; ++x) {
      const bool figure = x >= 4 && x < 8 && y >= 4 && y < 8;
      const bool copy = x >= 5 && x < 9 && y >= 5 && y < 9;
      const TColor expected = figure ? Rgb(clBtnShadow) : copy ? Rgb(clBtnHighlight) : Rgb(clRed);
      ASSERT_EQ(target.Canvas()->Pixel(x, y), expected) << x << "," << y;
    }
}

// The grey inactive glyph: a colour becomes its weighted grey, the face colour and the
// transparent colour stay (the latter drawn as transparent).
TEST_F(RxButtonGlyphTest, TheInactiveGlyphIsGreyBesideTheFaceAndTransparentColours) {
  TRxButtonGlyph glyph;
  EXPECT_EQ(glyph.MapToGray(RGB(200, 100, 50)), RGB(124, 124, 124));
  EXPECT_EQ(glyph.MapToGray(clBtnFace), clBtnFace);
  EXPECT_EQ(glyph.MapToGray(clFuchsia), clFuchsia);

  auto strip = Strip(16, 1);
  strip->Canvas()->SetPixel(1, 1, RGB(200, 100, 50));
  strip->Canvas()->SetPixel(2, 1, clBtnFace);
  glyph.SetGlyph(strip.get());
  TBitmap target(16, 16);
  target.Canvas()->Brush()->SetColor(clRed);
  target.Canvas()->FillRect(Rect(0, 0, 16, 16));
  glyph.DrawButtonGlyph(target.Canvas(), 0, 0, rbsInactive);
  EXPECT_EQ(target.Canvas()->Pixel(1, 1), RGB(124, 124, 124));
  EXPECT_EQ(target.Canvas()->Pixel(2, 1), Rgb(clBtnFace));
  EXPECT_EQ(target.Canvas()->Pixel(0, 0), Rgb(clRed)) << "fuchsia is transparent";
  EXPECT_EQ(target.Canvas()->Pixel(5, 5), Rgb(clBlack));
}

// Glyphs of one size share a list; a freed slot goes to the next glyph; the last glyph object
// going frees the list and then the cache.
TEST_F(RxButtonGlyphTest, GlyphsOfOneSizeShareAListWhoseFreedSlotsAreReused) {
  auto first = std::make_unique<TRxButtonGlyph>(), second = std::make_unique<TRxButtonGlyph>();
  first->SetGlyph(Strip(16, 1).get());
  second->SetGlyph(Strip(16, 2).get());
  EXPECT_EQ(first->CreateButtonGlyph(rbsUp), 0);
  EXPECT_EQ(second->CreateButtonGlyph(rbsUp), 1);
  ASSERT_NE(first->GlyphList(), nullptr);
  EXPECT_EQ(first->GlyphList(), second->GlyphList());
  EXPECT_EQ(second->CreateButtonGlyph(rbsDown), 1) << "two glyphs: down is the up glyph";
  EXPECT_EQ(second->CreateButtonGlyph(rbsDisabled), 2);
  TGlyphList* list = first->GlyphList();
  EXPECT_EQ(list->UsedCount(), 3);

  first->Invalidate();
  EXPECT_EQ(list->UsedCount(), 2);
  TRxButtonGlyph third;
  third.SetGlyph(Strip(16, 1).get());
  EXPECT_EQ(third.CreateButtonGlyph(rbsUp), 0) << "the freed slot";
  EXPECT_EQ(list->Count(), 3) << "no image added for it";

  TRxButtonGlyph other;
  other.SetGlyph(Strip(24, 1).get());
  other.CreateButtonGlyph(rbsUp);
  EXPECT_NE(other.GlyphList(), list);

  first.reset();
  second.reset();
  third.Invalidate();
  EXPECT_NE(SharedGlyphCache(), nullptr) << "the 24-pixel list remains";
}

TEST_F(RxButtonGlyphTest, ACaptionTooWideIsItsStartFollowedByDots) {
  TBitmap canvasHolder(10, 10);
  TCanvas* canvas = canvasHolder.Canvas();
  const String caption = "A caption far too wide";
  const Integer room = canvas->TextWidth("A caption") + 1;
  const String shortened = ShortenToWidth(caption, canvas, room);
  ASSERT_GT(shortened.size(), 3u);
  EXPECT_TRUE(shortened.ends_with("..."));
  EXPECT_TRUE(caption.starts_with(shortened.substr(0, shortened.size() - 3)));
  EXPECT_LE(canvas->TextWidth(shortened), room);
  EXPECT_GT(canvas->TextWidth(caption.substr(0, shortened.size() - 2) + "..."), room) << "the longest that fits";
  EXPECT_EQ(ShortenToWidth("Fits", canvas, 100), "Fits");
  EXPECT_EQ(ShortenToWidth("Wide", canvas, 0), "...") << "nothing left to cut";
}

// Margin and spacing -1 share the free height in three: with a 16-pixel glyph over a 13-pixel
// caption on a 60 x 60 face, 10 each; the glyph is centred across.
TEST_F(RxButtonGlyphTest, MarginAndSpacingUnsetShareTheFreeRoomEqually) {
  TRxButtonGlyph glyph;
  glyph.SetGlyph(Strip(16, 1).get());
  TBitmap face(60, 60);
  TCanvas* canvas = face.Canvas();
  canvas->Font()->SetName("Tahoma");
  canvas->Font()->SetHeight(-11);
  ASSERT_EQ(canvas->TextHeight("Go"), 13) << "the caption's height this case is worked out for";
  TRect text;
  TPoint at{0, 0};
  String caption = "Go";
  glyph.CalcButtonLayout(canvas, Rect(0, 0, 60, 60), nullptr, -1, 0, text, at, false, -1, -1, blGlyphTop, caption);
  EXPECT_EQ(at.X, 22);
  EXPECT_EQ(at.Y, 10);
  EXPECT_EQ(text.Top, 36);
  // The same from a face that does not start at the corner.
  glyph.CalcButtonLayout(canvas, Rect(5, 7, 65, 67), nullptr, -1, 0, text, at, false, -1, -1, blGlyphTop, caption);
  EXPECT_EQ(at.X, 27);
  EXPECT_EQ(at.Y, 17);
  EXPECT_EQ(text.Top, 43);
}

// The mark's rows of 7, 5, 3 and 1 pixels, in the button text colour, or disabled in the
// highlight colour one pixel down and right under the shadow colour.
TEST_F(RxButtonGlyphTest, TheDropDownMarkIsATriangleOfSixteenPixels) {
  const char* const enabled[] = {"#######.", ".#####..", "..###...", "...#....", "........"};
  const char* const disabled[] = {"SSSSSSS.", ".SSSSSHH", "..SSSHH.", "...SHH..", "....H..."};
  for (const bool isDisabled : {false, true}) {
    SCOPED_TRACE(isDisabled ? "disabled" : "enabled");
    TBitmap target(8, 5);
    target.Canvas()->Brush()->SetColor(clRed);
    target.Canvas()->FillRect(Rect(0, 0, 8, 5));
    DrawPopupMark(target.Canvas(), 0, 1, isDisabled ? rbsDisabled : rbsUp);
    for (Integer y = 0; y < 5; ++y)
      for (Integer x = 0; x < 8; ++x) {
        const char c = (isDisabled ? disabled : enabled)[y][x];
        const TColor expected = c == '#'   ? Rgb(clBtnText)
                                : c == 'S' ? Rgb(clBtnShadow)
                                : c == 'H' ? Rgb(clBtnHighlight)
                                           : Rgb(clRed);
        EXPECT_EQ(target.Canvas()->Pixel(x, y), expected) << x << "," << y;
      }
  }
}

// Draw with an image list: the image itself when up, embossed when disabled, grey when
// inactive; the mark beside the glyph of a top layout, after the caption of a left one.
TEST_F(RxButtonGlyphTest, DrawTakesTheImageListsGlyphAndPlacesTheMark) {
  TImageList images(nullptr);
  images.SetWidth(16);
  images.SetHeight(16);
  images.AddMasked(Strip(16, 1).get(), clFuchsia);
  auto colour = Strip(16, 1);
  colour->Canvas()->Brush()->SetColor(RGB(200, 100, 50));
  colour->Canvas()->FillRect(Rect(4, 4, 8, 8));
  images.AddMasked(colour.get(), clFuchsia);
  const auto face = [] {
    auto bitmap = std::make_unique<TBitmap>(40, 40);
    bitmap->Canvas()->Brush()->SetColor(clRed);
    bitmap->Canvas()->FillRect(Rect(0, 0, 40, 40));
    return bitmap;
  };
  struct Case {
    TRxButtonState State;
    Integer Index;
    TColor Figure, Copy;
  };
  for (const Case c : {Case{rbsUp, 0, Rgb(clBlack), Rgb(clRed)}, Case{rbsDisabled, 0, Rgb(clBtnShadow), Rgb(clBtnHighlight)},
                       Case{rbsInactive, 1, RGB(124, 124, 124), Rgb(clRed)}}) {
    SCOPED_TRACE(std::to_string(c.State));
    TRxButtonGlyph glyph;
    auto target = face();
    glyph.Draw(target->Canvas(), Rect(0, 0, 40, 40), "", blGlyphTop, 2, -1, c.State, true, 0, &images, c.Index);
    // The glyph sits 2 down, centred across with the mark's 6 pixels: x = 20 - 22 / 2 = 9.
    EXPECT_EQ(target->Canvas()->Pixel(9 + 4, 2 + 4), c.Figure);
    EXPECT_EQ(target->Canvas()->Pixel(9 + 8, 2 + 8), c.Copy);
    EXPECT_EQ(target->Canvas()->Pixel(9, 2), Rgb(clRed)) << "transparent around the figure";
    // The mark's top row starts one pixel right of the glyph, above its middle.
    const TColor mark = c.State == rbsDisabled ? Rgb(clBtnShadow) : Rgb(clBtnText);
    EXPECT_EQ(target->Canvas()->Pixel(9 + 16 + 1, 2 + 8 - 1), mark);
    EXPECT_EQ(target->Canvas()->Pixel(9 + 16 + 7, 2 + 8 - 1), mark);
  }
  TRxButtonGlyph glyph;
  auto target = face();
  const TRect text = glyph.Draw(target->Canvas(), Rect(0, 0, 40, 40), "A", blGlyphLeft, 0, 0, rbsUp, true, 0);
  ASSERT_FALSE(text.IsEmpty());
  EXPECT_EQ(target->Canvas()->Pixel(text.Right + 3, (text.Top + text.Bottom) / 2 - 1), Rgb(clBtnText));
}

}  // namespace
