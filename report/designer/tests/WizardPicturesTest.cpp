// The wizard's and the auto layout's pictures: each sizes the bitmap it is drawn into and fills
// it with its background first; the style pictures' band bars and title areas and the auto
// layout's short page follow their settings. Pixels are read where the drawing rules put them.
#include <gtest/gtest.h>

#include "platform/gui/tests/GuiTestSupport.h"
#include "report/designer/AutoLayoutBitmap.h"
#include "report/designer/PageCornerBitmap.h"

namespace {

TColor At(TBitmap& aBitmap, Integer x, Integer y) { return ColorToRGB(aBitmap.Canvas()->Pixel(x, y)); }

TEST(WizardPictures, EachPictureSizesTheBitmapAndFillsItsBackground) {
  EnsureGuiApplication();
  struct Case {
    TClass picture;
    Integer width, height;
    TColor background;
    Integer probe;  // (probe, probe) is left to the background: edges and drawings lie further in
  };
  std::vector<Case> cases = {
      {TppGroupsPageBitmap::StaticClass(), 239, 265, clBtnShadow, 1},
      {TppWizardFieldsBitmap::StaticClass(), 170, 60, clBtnFace, 1},
      {TppPortraitBitmap::StaticClass(), 26, 32, clSilver, 0},
      {TppLandscapeBitmap::StaticClass(), 32, 26, clSilver, 0},
      {TppAutoLayoutBitmap::StaticClass(), 210, 145, clWhite, 1},
  };
  for (Integer i = 0; i < 8; ++i) cases.push_back({ppLayoutBitmapClass(i), 225, 201, clBtnShadow, 1});
  for (Integer i = 0; i < 6; ++i) cases.push_back({ppStyleBitmapClass(i), 225, 201, clBtnShadow, 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture->ClassName());
    TBitmap bitmap;
    bitmap.SetSize(5, 5);
    bitmap.Canvas()->SetPixel(c.probe, c.probe, clRed);
    TppMetaBitmap::AssignToBitmap(c.picture, &bitmap);
    EXPECT_EQ(bitmap.Width(), c.width);
    EXPECT_EQ(bitmap.Height(), c.height);
    EXPECT_EQ(At(bitmap, c.probe, c.probe), ColorToRGB(c.background));
  }
}

TEST(WizardPictures, TheStylePicturesBandBarAndTitleAreaFollowTheStyle) {
  EnsureGuiApplication();
  struct Case {
    TClass picture;
    TColor at90, at92, at132;  // in the callout at x 150 (152 for the title area's corner)
  };
  const Case cases[] = {
      {TppBoldStyleBitmap::StaticClass(), clBlack, clBlack, clWhite},
      {TppCasualStyleBitmap::StaticClass(), clTeal, clTeal, clWhite},
      // No bar but the one-pixel line at y 92.
      {TppCompactStyleBitmap::StaticClass(), clWhite, clBlack, clWhite},
      {TppFormalStyleBitmap::StaticClass(), clWhite, clBlack, clWhite},
      // No bar; a silver title area.
      {TppSoftGrayStyleBitmap::StaticClass(), clWhite, clSilver, clSilver},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture->ClassName());
    TBitmap bitmap;
    TppMetaBitmap::AssignToBitmap(c.picture, &bitmap);
    EXPECT_EQ(At(bitmap, 150, 90), c.at90);
    EXPECT_EQ(At(bitmap, 150, 92), c.at92);
    EXPECT_EQ(At(bitmap, 152, 132), c.at132);
    // The callout's frame and shadow.
    EXPECT_EQ(At(bitmap, 9, 85), clBlack);
    EXPECT_EQ(At(bitmap, 158, 191), clBlack);
  }
}

TEST(WizardPictures, TheAutoLayoutPageIsShortWhenOnlyOneOrNoneOfLabelAndDataShows) {
  EnsureGuiApplication();
  struct Case {
    bool labels, data;
    TColor at42;  // the page's white reaches y 75, or its shadow covers y 42
  };
  const Case cases[] = {{true, true, clWhite}, {true, false, clBlack}, {false, false, clBlack}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.labels << c.data);
    TppAutoLayoutBitmap picture;
    picture.ShowLabels = c.labels;
    picture.ShowData = c.data;
    TBitmap bitmap;
    picture.DrawToBitmap(&bitmap);
    EXPECT_EQ(At(bitmap, 150, 42), c.at42);
    // Something is written at (14, 14): the label, or else the sample company name.
    bool written = false;
    for (Integer x = 14; x < 60 && !written; ++x)
      for (Integer y = 12; y < 30 && !written; ++y) written = At(bitmap, x, y) != clWhite;
    EXPECT_TRUE(written);
  }
}

}  // namespace
