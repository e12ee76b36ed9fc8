// The PDF writer's images, from page items built by hand: their kinds and sizes as pdfimages
// lists them, masks, JPEG, and one object for a picture however often it occurs.
#include <gtest/gtest.h>

#include <sstream>

#include "report/export/tests/PdfItemsFixture.h"

namespace {

using pdftest::kTop;
using pdftest::Quoted;

using pdftest::ListedImage;

class PdfImagesTest : public pdftest::PdfItemsTest {
 public:
  // A picture of width x height screen pixels, red with a blue left half.
  TReportImageItem* Picture(Integer top, int width, int height, Byte kind = rkImage) {
    TReportImageItem* item = writer_.AddImageItem(top, 20000, 20000, 40000);
    item->Kind = kind;
    TBitmap picture(width, height, pf24bit);
    picture.Canvas()->Brush()->SetColor(clRed);
    picture.Canvas()->FillRect(TRect{0, 0, width, height});
    picture.Canvas()->Brush()->SetColor(clBlue);
    picture.Canvas()->FillRect(TRect{0, 0, width / 2, height});
    item->Picture()->SetGraphic(&picture);
    return item;
  }

  std::vector<ListedImage> Listed() { return pdftest::ListedImages(file_); }
};

TEST_F(PdfImagesTest, KindsOfImageByOption) {
  const struct {
    const char* name;
    TPixelFormat pixelFormat;
    TReportImageFormat imageFormat;
    bool checkBox;
    const char* type;
    const char* color;
    int bpc;
    const char* encoding;
  } cases[] = {
      {"default", pf24bit, riBitmap, false, "image", "rgb", 8, "image"},
      {"one bit", pf1bit, riBitmap, false, "image", "gray", 1, "image"},
      {"jpeg", pf24bit, riJPEG, false, "image", "rgb", 8, "jpeg"},
      {"one-bit jpeg stays flate", pf1bit, riJPEG, false, "image", "gray", 1, "image"},
      {"check box", pf24bit, riBitmap, true, "stencil", "-", 1, "image"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    out_.Clear();
    Options().PixelFormat = c.pixelFormat;
    Options().ImageFormat = c.imageFormat;
    Begin();
    if (c.checkBox) {
      TReportTextItem* box = writer_.AddTextItem(kTop, 20000, 5000, 5000);
      box->Kind = rkCheckBox;
      box->Font()->SetName("Wingdings");
      box->Font()->SetSize(12);
      box->Text = "\xFE";
    } else {
      Picture(kTop, 40, 30);
    }
    Finish("image.pdf");
    const std::vector<ListedImage> images = Listed();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].Type, c.type);
    EXPECT_EQ(images[0].Color, c.color);
    EXPECT_EQ(images[0].Bpc, c.bpc);
    EXPECT_EQ(images[0].Encoding, c.encoding);
  }
}

TEST_F(PdfImagesTest, PicturesKeepTheirNaturalSizeUnlessScaled) {
  for (bool scale : {false, true}) {
    SCOPED_TRACE(scale);
    out_.Clear();
    Options().ScaleImages = scale;
    Options().PixelsPerInch = 96;
    Begin();
    Picture(kTop, 40, 30);
    Finish("natural.pdf");
    const std::vector<ListedImage> images = Listed();
    ASSERT_EQ(images.size(), 1u);
    // The box is 40 x 20 mm: 151 x 76 pixels at 96 per inch.
    EXPECT_EQ(images[0].Width, scale ? 151 : 40);
    EXPECT_EQ(images[0].Height, scale ? 76 : 30);
  }
}

TEST_F(PdfImagesTest, APictureOnEveryPageIsOneObjectAndATransparentOneHasItsColourKey) {
  Options().ScaleImages = false;
  Begin();
  Picture(kTop, 40, 30);
  writer_.EndPage();
  writer_.BeginPage();
  Picture(kTop, 40, 30);
  TReportImageItem* transparent = Picture(kTop + 30000, 20, 10);
  transparent->Picture()->Graphic()->SetTransparent(true);
  Finish("logo.pdf");
  const std::vector<ListedImage> images = Listed();
  ASSERT_EQ(images.size(), 3u);
  EXPECT_EQ(images[0].Page, 1);
  EXPECT_EQ(images[1].Page, 2);
  EXPECT_EQ(images[0].Object, images[1].Object);
  EXPECT_NE(images[2].Object, images[0].Object);
  // The picture's transparent blue is drawn as the white ground, which becomes the key.
  EXPECT_NE(bytes_.find("/Mask [255 255 255 255 255 255]"), std::string::npos);
  EXPECT_EQ(Run("pdftotext " + Quoted(file_) + " -").find("rror"), std::string::npos);
}

// A square picture of 100 pixels kept in proportion and centred in a box of 151 x 76 pixels
// draws 76 x 76 from pixel 37: the box moves to 20,000 + 37 x 25,400 / 96 microns (84.4
// points), 57 points wide and high, its top 57 points below the page's 792. The second page
// repeats the drawing already made for the first and must move its box alike.
TEST_F(PdfImagesTest, ARepeatedPictureMovesItsBoxOnEveryPage) {
  Options().ScaleImages = false;
  Options().PixelsPerInch = 96;
  Begin();
  for (int page = 1; page <= 2; ++page) {
    if (page == 2) {
      writer_.EndPage();
      writer_.BeginPage();
    }
    TReportImageItem* item = Picture(kTop, 100, 100);
    item->Stretch = item->MaintainAspectRatio = item->Center = true;
  }
  const std::string qdf = Finish("moved.pdf");
  for (int page = 1; page <= 2; ++page) {
    SCOPED_TRACE(page);
    EXPECT_NE(pdftest::QdfPageContent(qdf, page).find("57 0 0 57 84 678 cm"), std::string::npos)
        << pdftest::QdfPageContent(qdf, page);
  }
  EXPECT_EQ(Listed().size(), 2u);
}

TEST_F(PdfImagesTest, APictureThatCannotBeDrawnLeavesItsAreaEmpty) {
  Begin();
  TReportImageItem* empty = writer_.AddImageItem(kTop, 20000, 20000, 40000);
  empty->Kind = rkImage;  // no picture at all
  Picture(kTop + 30000, 40, 30);
  const std::string content = Content(Finish("empty.pdf"));
  EXPECT_EQ(Listed().size(), 1u);
  EXPECT_EQ(std::count(content.begin(), content.end(), 'D'), 1) << content;  // one "Do"
}

}  // namespace
