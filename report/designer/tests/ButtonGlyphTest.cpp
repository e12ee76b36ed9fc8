// Toolbar button glyphs: the image count a strip implies, each state's image and the generated
// disabled looks checked pixel by pixel, the shared glyph lists and their cache, and where glyph,
// caption and drop-down arrow go on a face (positions worked out by hand from the layout rules).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Form.h"
#include "platform/gui/Shapes.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/TextDrawing.h"
#include "platform/runtime/Exceptions.h"
#include "report/designer/pictures/ButtonGlyph.h"

namespace {

constexpr TColor kBack = clFuchsia;  // the strips' transparent colour (their lower-left pixel)

// A strip of 16 x 16 images on fuchsia, image i holding a 6 x 6 square at (5, 5) in Colours[i].
std::unique_ptr<TBitmap> Strip(const std::vector<TColor>& colours) {
  const int n = static_cast<int>(colours.size());
  auto strip = std::make_unique<TBitmap>(16 * n, 16);
  TCanvas* c = strip->Canvas();
  c->Brush()->SetColor(kBack);
  c->FillRect(Rect(0, 0, 16 * n, 16));
  for (int i = 0; i < n; ++i) {
    c->Brush()->SetColor(colours[static_cast<size_t>(i)]);
    c->FillRect(Rect(16 * i + 5, 5, 16 * i + 11, 11));
  }
  return strip;
}

// What the glyph draws for a state at (0, 0) over lime, as colours.
std::vector<std::vector<TColor>> Drawn(TppButtonGlyph& glyph, TppButtonState97 state, int size = 17) {
  TBitmap target(size, size);
  target.Canvas()->Brush()->SetColor(clLime);
  target.Canvas()->FillRect(Rect(0, 0, size, size));
  glyph.DrawStateImage(target.Canvas(), TPoint{0, 0}, state);
  std::vector<std::vector<TColor>> pixels(static_cast<size_t>(size), std::vector<TColor>(static_cast<size_t>(size)));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) pixels[static_cast<size_t>(y)][static_cast<size_t>(x)] = target.Canvas()->Pixel(x, y);
  return pixels;
}

// Lime everywhere but the square (5..10, 5..10) in Colour.
std::vector<std::vector<TColor>> Square(TColor colour, int size = 17) {
  std::vector<std::vector<TColor>> pixels(static_cast<size_t>(size), std::vector<TColor>(static_cast<size_t>(size), clLime));
  for (int y = 5; y <= 10; ++y)
    for (int x = 5; x <= 10; ++x) pixels[static_cast<size_t>(y)][static_cast<size_t>(x)] = colour;
  return pixels;
}

class ButtonGlyphTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureQtApplication(); }
  void TearDown() override { EXPECT_EQ(ppGlyphCache(), nullptr) << "every glyph gone, the cache goes"; }
};

TEST_F(ButtonGlyphTest, TheStripsShapeGivesTheImageCount) {
  struct Case {
    int Width;
    int Expected;
  };
  // Whole squares below six set the count; six or more give 1; a strip of no whole squares
  // keeps the count it had (3, from the 48-pixel strip before it).
  const std::vector<Case> cases{{64, 4}, {80, 5}, {96, 1}, {48, 3}, {20, 3}, {16, 1}};
  TppButtonGlyph glyph;
  for (const Case& c : cases) {
    TBitmap strip(c.Width, 16);
    glyph.SetGlyph(&strip);
    EXPECT_EQ(glyph.NumGlyphs(), c.Expected) << c.Width;
  }
  // A picture loaded into the strip itself tells the owner and drops the built images, but
  // keeps the count.
  struct Changes : TObject {
    int Count = 0;
    void Changed(TObject*) { ++Count; }
  } changes;
  glyph.OnChange = TNotifyEvent(&changes, &Changes::Changed);
  glyph.BuildStateImage(ppbsUp);
  TBitmap wide(64, 16);
  glyph.Glyph()->Assign(&wide);
  EXPECT_EQ(glyph.NumGlyphs(), 1);
  EXPECT_GE(changes.Count, 1);
  EXPECT_EQ(glyph.GlyphList(1), nullptr);
}

TEST_F(ButtonGlyphTest, EachStateShowsItsImageAndMissingStatesShowTheFirst) {
  TppButtonGlyph glyph;
  const auto strip = Strip({clRed, clGray, clBlue, clGreen});
  glyph.SetGlyph(strip.get());
  ASSERT_EQ(glyph.NumGlyphs(), 4);
  EXPECT_EQ(glyph.TransparentColor(), kBack | 0x02000000);
  EXPECT_EQ(Drawn(glyph, ppbsUp), Square(clRed));
  EXPECT_EQ(Drawn(glyph, ppbsDown), Square(clBlue));
  EXPECT_EQ(Drawn(glyph, ppbsExclusive), Square(clGreen));
  EXPECT_EQ(Drawn(glyph, ppbsMouseIn), Square(clRed)) << "no fifth image: the up one";

  // With one image every state but disabled is the up image, built once.
  const auto single = Strip({clRed});
  glyph.SetGlyph(single.get());
  ASSERT_EQ(glyph.NumGlyphs(), 1);
  const auto up = glyph.BuildStateImage(ppbsUp);
  for (TppButtonState97 state : {ppbsDown, ppbsExclusive, ppbsMouseIn}) {
    const auto image = glyph.BuildStateImage(state);
    EXPECT_EQ(image.List, 1);
    EXPECT_EQ(image.Index, up.Index);
  }
  EXPECT_EQ(glyph.GlyphList(1)->UsedCount(), 1);
}

TEST_F(ButtonGlyphTest, AMaskDecidesWhatShowsInsteadOfTheCorner) {
  TppButtonGlyph glyph;
  // A red strip whose mask hides all but the square: the strip's own corner colour plays no part.
  TBitmap strip(16, 16);
  strip.Canvas()->Brush()->SetColor(clRed);
  strip.Canvas()->FillRect(Rect(0, 0, 16, 16));
  TBitmap mask(16, 16);
  mask.Canvas()->Brush()->SetColor(clWhite);
  mask.Canvas()->FillRect(Rect(0, 0, 16, 16));
  mask.Canvas()->Brush()->SetColor(clBlack);
  mask.Canvas()->FillRect(Rect(5, 5, 11, 11));
  glyph.SetGlyph(&strip);
  glyph.SetGlyphMask(&mask);
  EXPECT_EQ(Drawn(glyph, ppbsUp), Square(clRed));
}

// The disabled look made from the first image: the ink in the shadow colour over a highlight
// copy one pixel down and right, the face colour transparent. Ink is, in the new style,
// whatever is not white, silver or the transparent colour; in the old style black only.
TEST_F(ButtonGlyphTest, DisabledLooksAreEmbossedFromTheInk) {
  struct Case {
    bool OldStyle;
    std::vector<TColor> Squares;  // the left square's colour, and a silver-or-red one on its right
    bool RightIsInk;
  };
  const std::vector<Case> cases{{false, {clBlack, clRed}, true},
                                {false, {clBlack, clSilver}, false},
                                {true, {clBlack, clRed}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.OldStyle);
    TppButtonGlyph glyph;
    glyph.OldDisabledStyle = c.OldStyle;
    TBitmap strip(16, 16);
    TCanvas* canvas = strip.Canvas();
    canvas->Brush()->SetColor(kBack);
    canvas->FillRect(Rect(0, 0, 16, 16));
    canvas->Brush()->SetColor(c.Squares[0]);
    canvas->FillRect(Rect(2, 5, 5, 8));  // ink at x 2..4, y 5..7
    canvas->Brush()->SetColor(c.Squares[1]);
    canvas->FillRect(Rect(10, 5, 13, 8));  // x 10..12, y 5..7
    glyph.SetGlyph(&strip);
    const auto image = glyph.BuildStateImage(ppbsDisabled);
    EXPECT_EQ(image.List, 0);
    EXPECT_EQ(glyph.GlyphList(0)->Width(), 17);
    EXPECT_EQ(glyph.GlyphList(0)->Height(), 17);

    std::vector<std::vector<TColor>> expected(17, std::vector<TColor>(17, clLime));
    const auto emboss = [&](int left, int top) {
      for (int y = top; y < top + 3; ++y)
        for (int x = left; x < left + 3; ++x) expected[static_cast<size_t>(y + 1)][static_cast<size_t>(x + 1)] = clWhite;
      for (int y = top; y < top + 3; ++y)
        for (int x = left; x < left + 3; ++x) expected[static_cast<size_t>(y)][static_cast<size_t>(x)] = clGray;
    };
    emboss(2, 5);
    if (c.RightIsInk) emboss(10, 5);
    EXPECT_EQ(Drawn(glyph, ppbsDisabled), expected);
  }
}

// A strip of two or more images brings its own disabled image (the second), drawn one pixel
// larger each way with the extra row and column transparent.
TEST_F(ButtonGlyphTest, TheStripsOwnDisabledImageKeepsItsColours) {
  TppButtonGlyph glyph;
  const auto strip = Strip({clRed, clNavy});
  glyph.SetGlyph(strip.get());
  const auto image = glyph.BuildStateImage(ppbsDisabled);
  EXPECT_EQ(image.List, 0);
  EXPECT_EQ(Drawn(glyph, ppbsDisabled), Square(clNavy));
}

// Its white turns into the highlight and its grey (0x808080) into the shadow, whatever the
// system makes them; other colours stay.
TEST_F(ButtonGlyphTest, TheStripsOwnDisabledImageTakesTheSystemsHighlightAndShadow) {
  SetSysColorForTest(COLOR_BTNHIGHLIGHT, ColorToRGB(clYellow));
  SetSysColorForTest(COLOR_BTNSHADOW, ColorToRGB(clPurple));
  {
    TppButtonGlyph glyph;
    const auto strip = Strip({clRed, clNavy});
    strip->Canvas()->Brush()->SetColor(clWhite);
    strip->Canvas()->FillRect(Rect(16 + 1, 1, 16 + 3, 3));
    strip->Canvas()->Brush()->SetColor(static_cast<TColor>(0x808080));
    strip->Canvas()->FillRect(Rect(16 + 12, 12, 16 + 14, 14));
    glyph.SetGlyph(strip.get());
    auto expected = Square(clNavy);
    for (int y = 1; y <= 2; ++y)
      for (int x = 1; x <= 2; ++x) expected[static_cast<size_t>(y)][static_cast<size_t>(x)] = clYellow;
    for (int y = 12; y <= 13; ++y)
      for (int x = 12; x <= 13; ++x) expected[static_cast<size_t>(y)][static_cast<size_t>(x)] = clPurple;
    EXPECT_EQ(Drawn(glyph, ppbsDisabled), expected) << "the 17th row and column stay transparent";
  }
  ResetSysColorsForTest();
}

TEST_F(ButtonGlyphTest, AStateImageIsBuiltOnceAcrossPaints) {
  TppButtonGlyph glyph;
  const auto strip = Strip({clRed, clNavy, clBlue});
  glyph.SetGlyph(strip.get());
  Drawn(glyph, ppbsDown);
  TppGlyphList* list = glyph.GlyphList(1);
  ASSERT_NE(list, nullptr);
  const Integer images = list->Count(), used = list->UsedCount();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Drawn(glyph, ppbsDown), Square(clBlue));
  EXPECT_EQ(list->Count(), images);
  EXPECT_EQ(list->UsedCount(), used);
}

TEST_F(ButtonGlyphTest, AReplacedImageTellsTheListsWatchers) {
  TppGlyphList list(16, 16);
  const auto red = Strip({clRed}), blue = Strip({clBlue});
  const Integer slot = list.AddMaskedIntoSlot(red.get(), clDefault);
  int changes = 0;
  TChangeLink link;
  link.OnChange = [&] { ++changes; };
  list.RegisterChanges(&link);
  list.ReplaceMasked(slot, blue.get(), clDefault);
  EXPECT_GE(changes, 1);
  EXPECT_EQ(list.Count(), 1) << "the temporary image is gone";
  list.UnRegisterChanges(&link);
}

TEST_F(ButtonGlyphTest, GlyphsOfOneSizeShareListsAndReuseFreedSlots) {
  auto first = std::make_unique<TppButtonGlyph>();
  auto second = std::make_unique<TppButtonGlyph>();
  const auto red = Strip({clRed}), blue = Strip({clBlue});
  first->SetGlyph(red.get());
  second->SetGlyph(blue.get());
  EXPECT_EQ(first->BuildStateImage(ppbsUp).Index, 0);
  EXPECT_EQ(second->BuildStateImage(ppbsUp).Index, 1);
  first->BuildStateImage(ppbsDisabled);
  second->BuildStateImage(ppbsDisabled);
  EXPECT_EQ(first->GlyphList(1), second->GlyphList(1));
  EXPECT_EQ(first->GlyphList(0), second->GlyphList(0));
  ASSERT_NE(ppGlyphCache(), nullptr);
  EXPECT_EQ(ppGlyphCache()->Count(), 2) << "16 x 16 and 17 x 17";

  // A new picture frees the first glyph's slots; the next image takes slot 0 again.
  TppGlyphList* normal = second->GlyphList(1);
  const auto green = Strip({clGreen});
  first->SetGlyph(green.get());
  EXPECT_EQ(normal->UsedCount(), 1);
  EXPECT_EQ(first->BuildStateImage(ppbsUp).Index, 0);
  EXPECT_EQ(normal->Count(), 2) << "no image was added for the reused slot";
  EXPECT_EQ(Drawn(*first, ppbsUp), Square(clGreen));
  EXPECT_EQ(Drawn(*second, ppbsUp), Square(clBlue));

  first.reset();
  ASSERT_NE(ppGlyphCache(), nullptr);
  second.reset();
}

TEST_F(ButtonGlyphTest, ReplacingWithASmallerImageIsRefusedAndLeavesTheList) {
  TppGlyphList list(16, 16);
  TBitmap image(16, 16);
  const Integer slot = list.AddMaskedIntoSlot(&image, clDefault);
  TBitmap small(8, 16);
  try {
    list.ReplaceMasked(slot, &small, clDefault);
    FAIL() << "no error";
  } catch (const EInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "Invalid image size");
  }
  EXPECT_THROW(list.AddMaskedIntoSlot(&small, clRed), EInvalidOperation);
  EXPECT_EQ(list.Count(), 2) << "the slot grown for the refused image stays free";
  EXPECT_EQ(list.UsedCount(), 1);
  EXPECT_EQ(list.AllocIndex(), 1);
}

// --- Face layout --------------------------------------------------------------------------

class ButtonFaceTest : public ButtonGlyphTest {
 protected:
  void SetUp() override {
    ButtonGlyphTest::SetUp();
    glyph_ = std::make_unique<TppButtonGlyph>();
    strip_ = Strip({clRed});
    glyph_->SetGlyph(strip_.get());
    canvas_ = std::make_unique<TBitmap>(120, 60);
    canvas_->Canvas()->Font()->SetName("MS Sans Serif");
    canvas_->Canvas()->Font()->SetSize(8);
  }
  void TearDown() override {
    glyph_.reset();
    ButtonGlyphTest::TearDown();
  }
  // The caption's size as the platform measures a single line.
  TSize Measure(const String& text) {
    TRect r = Rect(0, 0, 120, 0);
    DrawText(canvas_->Canvas(), text, -1, &r, DT_CALCRECT);
    return TSize{r.Width(), r.Height()};
  }
  TppButtonFaceLayout Layout(TRect client, const String& caption, TButtonLayout layout, Integer margin,
                             Integer spacing, bool arrow, bool drawGlyph = true, TPoint offset = TPoint{0, 0}) {
    return glyph_->ComputeLayout(canvas_->Canvas(), client, offset, caption, layout, margin, spacing, false,
                                 !caption.empty(), drawGlyph, arrow);
  }

  std::unique_ptr<TppButtonGlyph> glyph_;
  std::unique_ptr<TBitmap> strip_;
  std::unique_ptr<TBitmap> canvas_;
};

TEST_F(ButtonFaceTest, AGlyphOnlyFlatButtonCentresItsGlyph) {
  // 23 x 22 with a one-pixel border: inner 21 x 20. No caption, so spacing 0 and
  // margin (21 - 16 + 1) div 2 = 3; across, (20 - 16 + 1) div 2 = 2.
  const auto face = Layout(Rect(1, 1, 22, 21), "", blGlyphLeft, -1, -1, false);
  EXPECT_EQ(face.Glyph.X, 1 + 3);
  EXPECT_EQ(face.Glyph.Y, 1 + 2);
  // Pressed, everything moves by one.
  const auto pressed = Layout(Rect(1, 1, 22, 21), "", blGlyphLeft, -1, -1, false, true, TPoint{1, 1});
  EXPECT_EQ(pressed.Glyph.X, 5);
  EXPECT_EQ(pressed.Glyph.Y, 4);
}

TEST_F(ButtonFaceTest, GlyphCaptionAndArrowFollowTheLayout) {
  const TSize t = Measure("Print");
  ASSERT_GT(t.cx, 0);
  const TRect client = Rect(0, 0, 100, 40);
  struct Case {
    const char* Name;
    TButtonLayout Layout;
    Integer Margin, Spacing;
    bool Arrow;
    TPoint Glyph, Arrow_;
    TRect Text;
  };
  // Glyph left, margin 2, spacing 4, arrow: glyph (2, (40-16+1) div 2 = 12), text from
  // 2 + 16 + 4 = 22, the arrow after the text, (16 - 3) div 2 = 6 below the glyph's top.
  const Integer textTop = (40 - t.cy + 1) / 2;
  // Glyph right, margin centred: room left is 100 - (16 + 4 + Tw); margin half of it (+1).
  const Integer rightMargin = (100 - (16 + 4 + t.cx) + 1) / 2;
  // Glyph top, both automatic: margin = spacing = (40 - 16 - Th) div 3.
  const Integer topMargin = (40 - 16 - t.cy) / 3;
  const std::vector<Case> cases{
      {"left", blGlyphLeft, 2, 4, true, {2, 12}, {22 + t.cx, 18}, Bounds(22, textTop, t.cx, t.cy)},
      {"right", blGlyphRight, -1, 4, false, {100 - rightMargin - 16, 12}, {100 - rightMargin, 0},
       Bounds(100 - rightMargin - 16 - 4 - t.cx, textTop, t.cx, t.cy)},
      {"top", blGlyphTop, -1, -1, false, {(100 - 16 + 1) / 2, topMargin}, {(100 - 16 + 1) / 2 + 16, 0},
       Bounds((100 - t.cx + 1) / 2, topMargin + 16 + topMargin, t.cx, t.cy)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto face = Layout(client, "Print", c.Layout, c.Margin, c.Spacing, c.Arrow);
    EXPECT_EQ(face.Glyph.X, c.Glyph.X);
    EXPECT_EQ(face.Glyph.Y, c.Glyph.Y);
    EXPECT_EQ(face.Text.Left, c.Text.Left);
    EXPECT_EQ(face.Text.Top, c.Text.Top);
    EXPECT_EQ(face.Text.Width(), c.Text.Width());
    EXPECT_EQ(face.Text.Height(), c.Text.Height());
    EXPECT_EQ(face.Arrow.X, c.Arrow_.X);
    if (c.Arrow) {
      EXPECT_EQ(face.Arrow.Y, c.Arrow_.Y);
    }
  }
}

TEST_F(ButtonFaceTest, ACaptionOnlyButtonAskedForGlyphTopIsLaidOutAsGlyphLeft) {
  const TRect client = Rect(0, 0, 100, 40);
  const auto top = Layout(client, "Print", blGlyphTop, -1, -1, true, false);
  const auto left = Layout(client, "Print", blGlyphLeft, -1, -1, true, false);
  EXPECT_EQ(top.Text.Left, left.Text.Left);
  EXPECT_EQ(top.Text.Top, left.Text.Top);
  EXPECT_EQ(top.Arrow.X, left.Arrow.X);
  // Centred across like a glyph-left face: the text sits (40 - Th + 1) div 2 down.
  EXPECT_EQ(top.Text.Top, (40 - Measure("Print").cy + 1) / 2);
}

// A disabled caption is its shadow-coloured text over a highlight copy one pixel down and right,
// centred on one line; the picture is built with the platform's text drawing in those colours.
TEST_F(ButtonFaceTest, ADisabledCaptionIsEmbossed) {
  const auto picture = [this](const std::function<void(TCanvas*)>& draw) {
    TCanvas* c = canvas_->Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(Rect(0, 0, 120, 60));
    c->Font()->SetColor(clBlack);
    draw(c);
    return canvas_->Image().convertToFormat(QImage::Format_RGB32);
  };
  const QImage drawn = picture([this](TCanvas* c) {
    glyph_->DrawCaptionText(c, "Hill", ppbsDisabled, false, Rect(10, 10, 110, 50));
  });
  const QImage expected = picture([](TCanvas* c) {
    c->Brush()->SetStyle(bsClear);
    TRect highlight = Rect(11, 11, 111, 51), shadow = Rect(10, 10, 110, 50);
    c->Font()->SetColor(clWhite);
    DrawText(c, "Hill", -1, &highlight, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    c->Font()->SetColor(clGray);
    DrawText(c, "Hill", -1, &shadow, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  });
  EXPECT_TRUE(drawn == expected);
  EXPECT_FALSE(drawn == picture([](TCanvas*) {})) << "something was drawn";
  // Enabled, the text is the font's colour and nothing white.
  const QImage enabled = picture([this](TCanvas* c) {
    glyph_->DrawCaptionText(c, "Hill", ppbsUp, false, Rect(10, 10, 110, 50));
  });
  bool white = false;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 120; ++x) white = white || (enabled.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
  EXPECT_FALSE(white);
}

// A real control paints a disabled face: glyph, caption and arrow in their places.
TEST_F(ButtonFaceTest, ADisabledFacePaintsItsArrowEmbossed) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 100, 60);
  auto* box = new TPaintBox(&form);
  box->SetParent(&form);
  box->SetBounds(0, 0, 40, 22);
  struct Painter : TObject {
    TppButtonGlyph* Glyph = nullptr;
    TPaintBox* Box = nullptr;
    void Paint(TObject*) {
      TRect text;
      Box->Canvas()->Brush()->SetColor(clBtnFace);
      Box->Canvas()->FillRect(Rect(0, 0, 40, 22));
      Glyph->DrawButtonFace(Box->Canvas(), Rect(0, 0, 40, 22), text, ppbsDisabled, true, -1, 2, blGlyphLeft, false,
                            "", false, true, TPoint{0, 0});
    }
  } painter;
  painter.Glyph = glyph_.get();
  painter.Box = box;
  box->OnPaint = TNotifyEvent(&painter, &Painter::Paint);
  form.Show();
  box->Repaint();
  TestKit::ProcessMessages();
  const QImage shown = form.BackingImage()->copy(0, 0, 40, 22);
  const auto at = [&](int x, int y) { return PixelToColor(shown.pixel(x, y)); };
  // Glyph at (2, (22 - 16 + 1) div 2 = 3); the arrow right after it at x 18, y 3 + 6 = 9: a
  // triangle of rows 5, 3 and 1 pixels from x + 4, in shadow, its highlight copy one lower right.
  EXPECT_EQ(at(2 + 5, 3 + 5), clGray) << "the disabled glyph's ink";
  for (int x = 22; x <= 26; ++x) EXPECT_EQ(at(x, 9), clGray) << x;
  for (int x = 23; x <= 25; ++x) EXPECT_EQ(at(x, 10), clGray) << x;
  EXPECT_EQ(at(24, 11), clGray);
  EXPECT_EQ(at(27, 10), clWhite) << "highlight below right";
  EXPECT_EQ(at(21, 9), ColorToRGB(clBtnFace));
  EXPECT_EQ(at(25, 12), clWhite);
}

}  // namespace
