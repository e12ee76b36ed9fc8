// The bitmap button's kinds (caption, modal result, default and cancel roles, glyph) and
// the painting of its glyph and caption.
#include <gtest/gtest.h>

#include <QtWidgets/QWidget>
#include <set>

#include "platform/gui/Buttons.h"
#include "platform/gui/tests/ControlsTestSupport.h"
#include "platform/gui/tests/GuiTestSupport.h"

namespace {

struct KindCase {
  TBitBtnKind kind;
  const char* caption;
  TModalResult modalResult;
  bool isDefault;
  bool isCancel;
};

class BitBtnKindTest : public ControlsTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(BitBtnKindTest, KindSetsCaptionModalResultRolesAndGlyph) {
  const KindCase& c = GetParam();
  auto* button = Add<TBitBtn>(8, 8, 90, 30);
  // Start from the opposite roles, so that the kind must clear them too.
  button->SetDefault(!c.isDefault);
  button->SetCancel(!c.isCancel);
  button->SetKind(c.kind);
  EXPECT_EQ(button->Kind(), c.kind);
  EXPECT_EQ(button->Caption(), c.caption);
  EXPECT_EQ(button->ModalResult(), c.modalResult);
  EXPECT_EQ(button->Default(), c.isDefault);
  EXPECT_EQ(button->Cancel(), c.isCancel);
  EXPECT_EQ(button->NumGlyphs(), 2);
  ASSERT_EQ(button->Glyph()->Width(), 36);
  ASSERT_EQ(button->Glyph()->Height(), 18);

  // The normal image has ink besides the olive ground; the disabled one only greys.
  const QImage& strip = button->Glyph()->Image();
  int ink = 0, greyInk = 0, colourInDisabled = 0;
  std::set<QRgb> inks;
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 18; ++x) {
      if (PixelToColor(strip.pixel(x, y)) != clOlive) {
        ++ink;
        inks.insert(strip.pixel(x, y) | 0xFF000000u);
      }
      const TColor d = PixelToColor(strip.pixel(18 + x, y));
      if (d == ColorToRGB(clBtnShadow) || d == ColorToRGB(clBtnHighlight)) ++greyInk;
      else if (d != clOlive) ++colourInDisabled;
    }
  EXPECT_GT(ink, 12);
  EXPECT_GT(greyInk, 12);
  EXPECT_EQ(colourInDisabled, 0);
  EXPECT_EQ(PixelToColor(strip.pixel(0, 17)), clOlive);  // the transparent colour

  ShowForm();
  // The glyph sits 2 pixels in from the left of the face, centred up and down.
  button->SetMargin(2);
  const QImage shot = button->WidgetIfAllocated()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int drawn = 0, olive = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < 24; ++x) {
      if (inks.count(shot.pixel(x, y) | 0xFF000000u)) ++drawn;
      if (PixelToColor(shot.pixel(x, y)) == clOlive) ++olive;
    }
  EXPECT_GE(drawn, ink * 3 / 4);
  EXPECT_EQ(olive, 0);  // the ground is transparent
}

const KindCase kKindCases[] = {
    {bkOK, "OK", mrOk, true, false},         {bkCancel, "Cancel", mrCancel, false, true},
    {bkHelp, "&Help", mrNone, false, false}, {bkYes, "&Yes", mrYes, true, false},
    {bkNo, "&No", mrNo, false, true},        {bkClose, "&Close", mrNone, false, false},
    {bkAbort, "Abort", mrAbort, false, false}, {bkRetry, "&Retry", mrRetry, false, false},
    {bkIgnore, "&Ignore", mrIgnore, false, false}, {bkAll, "&All", mrAll, false, false},
};

INSTANTIATE_TEST_SUITE_P(Kinds, BitBtnKindTest, ::testing::ValuesIn(kKindCases));

TEST_F(ControlsTest, BitBtnKindTurnsCustomWhenItsRolesOrGlyphChange) {
  auto* button = Add<TBitBtn>(8, 8, 90, 30);
  button->SetKind(bkOK);
  button->SetModalResult(mrCancel);
  EXPECT_EQ(button->Kind(), bkCustom);
  button->SetKind(bkCancel);
  button->SetDefault(true);
  EXPECT_EQ(button->Kind(), bkCustom);
  button->SetKind(bkYes);
  TBitmap own(16, 16);
  button->SetGlyph(&own);
  EXPECT_EQ(button->Kind(), bkCustom);
  EXPECT_EQ(button->Caption(), "&Yes");  // what the kind gave stays
}

TEST_F(ControlsTest, BitBtnLaysOutGlyphStripByLayoutMarginAndSpacing) {
  auto* button = Add<TBitBtn>(8, 8, 120, 40);
  TBitmap strip;
  // Two 8 x 8 images: red up, blue disabled, on a white ground (the bottom-left pixel).
  strip.SetSize(16, 8);
  strip.Canvas()->Brush()->SetColor(clWhite);
  strip.Canvas()->FillRect(Rect(0, 0, 16, 8));
  strip.Canvas()->Brush()->SetColor(clRed);
  strip.Canvas()->FillRect(Rect(1, 0, 7, 6));
  strip.Canvas()->Brush()->SetColor(clBlue);
  strip.Canvas()->FillRect(Rect(9, 0, 15, 6));
  button->SetGlyph(&strip);
  button->SetNumGlyphs(2);
  button->SetCaption("");
  button->SetMargin(4);
  ShowForm();
  auto redColumns = [&](TColor color) {
    const QImage shot = button->WidgetIfAllocated()->grab().toImage();
    std::vector<int> columns;
    for (int x = 0; x < shot.width(); ++x)
      for (int y = 0; y < shot.height(); ++y)
        if (PixelToColor(shot.pixel(x, y)) == color) {
          columns.push_back(x);
          break;
        }
    return columns;
  };
  std::vector<int> left = redColumns(clRed);
  ASSERT_EQ(left.size(), 6u);
  button->SetLayout(blGlyphRight);
  std::vector<int> right = redColumns(clRed);
  ASSERT_EQ(right.size(), 6u);
  // Margin 4 from either edge of the face: the two placements mirror each other.
  EXPECT_EQ(left.front(), button->Width() - 1 - right.back());
  button->SetEnabled(false);
  EXPECT_EQ(redColumns(clBlue).size(), 6u);  // the strip's disabled image
  EXPECT_TRUE(redColumns(clRed).empty());
}

}  // namespace

namespace {

// A picture of every kind for people, beside the test program; the kinds' glyphs differ.
TEST_F(ControlsTest, ScreenshotOfTheBitmapButtonKindsIsSaved) {
  std::set<std::vector<QRgb>> glyphs;
  for (int k = bkOK; k <= bkAll; ++k) {
    auto* button = Add<TBitBtn>(8 + (k - 1) % 3 * 110, 8 + (k - 1) / 3 * 36, 100, 30);
    button->SetKind(static_cast<TBitBtnKind>(k));
    const QImage& strip = button->Glyph()->Image();
    glyphs.insert(std::vector<QRgb>(reinterpret_cast<const QRgb*>(strip.constBits()),
                                    reinterpret_cast<const QRgb*>(strip.constBits()) + strip.width() * strip.height()));
  }
  EXPECT_EQ(glyphs.size(), 9u);  // OK and Yes share the check mark
  ShowForm();
  const std::filesystem::path shot = BuildFolder() / "bitbtn-kinds.png";
  TestKit::SaveScreenshot(form_.get(), shot.string());
  EXPECT_TRUE(std::filesystem::exists(shot));
}

}  // namespace
