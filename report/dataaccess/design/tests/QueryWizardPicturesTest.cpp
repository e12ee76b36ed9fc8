// The query wizard's page pictures: each sizes the bitmap to its width and 80 and fills it
// silver; each arrow head is the exact triangle of its picture, cyan, with a grey shadow pixel
// below (or, pointing down, beside) its slope. The points are worked out from the corners.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gui/tests/GuiTestSupport.h"
#include "report/dataaccess/design/QueryWizardPictures.h"

namespace query_wizard_pictures_test {

TColor PixelAt(TBitmap& aBitmap, TPoint aPoint) { return ColorToRGB(aBitmap.Canvas()->Pixel(aPoint.X, aPoint.Y)); }

TEST(QueryWizardPictures, EachPictureHasItsSizeSilverGroundAndACyanArrowWithAGreyShadow) {
  EnsureGuiApplication();
  struct Case {
    TClass picture;
    Integer width;
    std::vector<TPoint> cyan;  // the triangle's corners and a point inside
    TPoint shadow;
  };
  const Case cases[] = {
      {TdaSelectTablesBitmap::StaticClass(), 145, {{73, 31}, {73, 49}, {82, 40}, {76, 40}}, {74, 50}},
      {TdaSelectFieldsBitmap::StaticClass(), 145, {{79, 45}, {79, 63}, {88, 54}, {82, 54}}, {80, 64}},
      {TdaGroupFieldsBitmap::StaticClass(), 160, {{89, 36}, {98, 45}, {89, 54}, {92, 45}}, {90, 55}},
      {TdaSearchCriteriaBitmap::StaticClass(), 145, {{99, 17}, {117, 17}, {108, 26}, {108, 20}}, {118, 18}},
      {TdaSortFieldsBitmap::StaticClass(), 160, {{83, 46}, {92, 55}, {83, 64}, {86, 55}}, {84, 65}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture->ClassName());
    TBitmap bitmap;
    bitmap.SetSize(3, 3);
    TppMetaBitmap::AssignToBitmap(c.picture, &bitmap);
    EXPECT_EQ(bitmap.Width(), c.width);
    EXPECT_EQ(bitmap.Height(), 80);
    EXPECT_EQ(PixelAt(bitmap, TPoint{c.width - 1, 79}), TColor(0xC0C0C0));
    for (const TPoint& p : c.cyan) EXPECT_EQ(PixelAt(bitmap, p), TColor(0xFFFF00)) << p.X << "," << p.Y;
    EXPECT_EQ(PixelAt(bitmap, c.shadow), TColor(0x808080));
  }
  // The fields picture's corner triangle is cleaned back to silver.
  TBitmap fields;
  TppMetaBitmap::AssignToBitmap(TdaSelectFieldsBitmap::StaticClass(), &fields);
  for (const TPoint p : {TPoint{6, 58}, TPoint{6, 60}, TPoint{8, 60}}) EXPECT_EQ(PixelAt(fields, p), TColor(0xC0C0C0));
}

}  // namespace query_wizard_pictures_test
