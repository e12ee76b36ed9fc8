// Pictures: round trips, corrupt data, the class-name block of a stream, unknown classes and recorded
// drawings replayed.
#include <gtest/gtest.h>

#include "platform/gui/Graphics.h"
#include "platform/gui/tests/GuiTestSupport.h"

namespace {

TEST(JpegImage, RoundTripKeepsSizeAndApproximateColour) {
  TBitmap source;
  source.SetSize(16, 8);
  source.Canvas()->Brush()->SetColor(RGB(200, 40, 40));
  source.Canvas()->FillRect(Rect(0, 0, 16, 8));
  TJPEGImage jpeg;
  jpeg.Assign(&source);
  TMemoryStream stream;
  jpeg.SaveToStream(stream);
  stream.SetPosition(0);
  TJPEGImage back;
  back.LoadFromStream(stream);
  EXPECT_EQ(back.Width(), 16);
  EXPECT_EQ(back.Height(), 8);
  const TColor c = PixelToColor(back.Bitmap().Image().pixel(8, 4));
  EXPECT_NEAR(GetRValue(c), 200, 6);
  EXPECT_NEAR(GetGValue(c), 40, 6);
  EXPECT_NEAR(GetBValue(c), 40, 6);
  jpeg.SetGrayscale(true);
  TJPEGImage gray;
  const auto& data = jpeg.Data();
  gray.LoadFromBytes(data.data(), data.size());
  EXPECT_TRUE(gray.Grayscale());
}

TEST(JpegImage, CorruptDataRaisesAClearError) {
  TJPEGImage jpeg;
  const Byte junk[] = {0xFF, 0xD8, 0xFF, 0x00, 1, 2, 3};
  try {
    jpeg.LoadFromBytes(junk, sizeof junk);
    FAIL();
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message().rfind("JPEG error #", 0), 0u) << e.Message();
  }
}

TEST(PictureData, ClassNameThenTheGraphicsSizedBlock) {
  TPicture picture;
  picture.Bitmap()->SetSize(1, 1);
  TMemoryStream stream;
  picture.WriteData(stream);
  const Byte* bytes = stream.Memory();
  ASSERT_EQ(bytes[0], 7);
  EXPECT_EQ(String(reinterpret_cast<const char*>(bytes + 1), 7), "TBitmap");
  const Integer size = bytes[8] | (bytes[9] << 8) | (bytes[10] << 16) | (bytes[11] << 24);
  EXPECT_EQ(size, 14 + 40 + 4);  // one 24-bit-less 32-bit pixel
  EXPECT_EQ(bytes[12], 'B');
  EXPECT_EQ(stream.Size(), 12 + size);
  stream.SetPosition(0);
  TPicture back;
  back.ReadData(stream);
  ASSERT_NE(dynamic_cast<TBitmap*>(back.Graphic()), nullptr);
  EXPECT_EQ(back.Width(), 1);
}

TEST(PictureData, UnknownClassOrExtensionIsRefused) {
  TMemoryStream stream;
  const Byte data[] = {4, 'T', 'F', 'o', 'o'};
  stream.WriteBuffer(data, sizeof data);
  stream.SetPosition(0);
  TPicture picture;
  EXPECT_THROW(picture.ReadData(stream), EInvalidGraphic);
  EXPECT_THROW(picture.LoadFromFile("picture.xyz"), EInvalidGraphic);
  EXPECT_EQ(TPicture::ClassForExtension("JPG"), TJPEGImage::StaticClass());
}

TEST(Metafiles, RecordedDrawingReplaysScaled) {
  EnsureGuiApplication();
  TMetafile metafile;
  metafile.SetWidth(10);
  metafile.SetHeight(10);
  {
    TMetafileCanvas canvas(&metafile, nullptr);
    canvas.Brush()->SetColor(clRed);
    canvas.Pen()->SetStyle(psClear);
    canvas.FillRect(Rect(0, 0, 5, 10));
  }
  ASSERT_FALSE(metafile.Empty());
  TBitmap target;
  target.SetSize(20, 20);
  target.Canvas()->StretchDraw(Rect(0, 0, 20, 20), &metafile);
  EXPECT_EQ(target.Canvas()->Pixel(4, 10), clRed);
  EXPECT_EQ(target.Canvas()->Pixel(9, 10), clRed);
  EXPECT_EQ(target.Canvas()->Pixel(15, 10), clWhite);
  TMemoryStream stream;
  metafile.SaveToStream(stream);
  stream.SetPosition(0);
  TMetafile back;
  back.LoadFromStream(stream);
  EXPECT_EQ(back.Width(), 10);
}

}  // namespace
