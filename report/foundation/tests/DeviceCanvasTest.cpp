// Bitmap output: transfer sizes, and transparent drawing checked by pixels.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <map>

#include "platform/gui/DeviceCaps.h"
#include "platform/gui/RasterOps.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/foundation/DeviceCanvas.h"

namespace {

// A raster that answers the device capabilities it is given, as a printer's driver would;
// the rest as the raster itself.
class TDeviceLikeCanvas : public TCanvas {
 public:
  // The map is taken by value and moved into place, so a test can write its capabilities as a
  // braced list at the call.
  TDeviceLikeCanvas(QImage* image, std::map<Integer, Integer> caps) : TCanvas(image), caps_(std::move(caps)) {}
  // An index the map holds is answered from it, even with the value 0, because the check is for
  // presence. Other indexes go on to TCanvas, so a test names just the capabilities it wants to
  // change.
  Integer DeviceCaps(Integer index) override {
    const auto found = caps_.find(index);
    return found != caps_.end() ? found->second : TCanvas::DeviceCaps(index);
  }

 private:
  std::map<Integer, Integer> caps_;
};

std::vector<std::string> Rows(TCanvas& canvas, const QImage& image) {
  // The painter is let go before the image is read, so that no drawing is still open on it. The
  // pixels then pass through a TBitmap to reach the Rows overload for bitmaps.
  canvas.ReleasePainter();
  TBitmap copy;
  copy.SetImage(image);
  return Rows(copy);
}

// Each pixel of the rows as a square of `factor` pixels.
std::vector<std::string> Enlarged(const std::vector<std::string>& rows, std::size_t factor) {
  std::vector<std::string> out;
  for (const std::string& row : rows) {
    std::string wide;
    // Repeating characters widens a row and pushing it `factor` times heightens it: four rows of 4
    // at factor 2 become eight rows of 8.
    for (char c : row) wide += std::string(factor, c);
    for (std::size_t i = 0; i < factor; ++i) out.push_back(wide);
  }
  return out;
}

TEST(DeviceBitmaps, ScanLinesHeadersAndTransferSizes) {
  // The last argument is the alignment in bits: 10 x 24 = 240 bits round up to 256, which is 32
  // bytes. 9 x 8 = 72 bits already fit an alignment of 8 and stay 9 bytes.
  EXPECT_EQ(ppBytesPerScanLine(10, 24, 32), 32);
  EXPECT_EQ(ppBytesPerScanLine(1, 1, 32), 4);
  EXPECT_EQ(ppBytesPerScanLine(9, 8, 8), 9);
  struct Case {
    TPixelFormat format;
    // headerSize counts the colour table too: 4 bytes for each of 256 or 2 entries, none at 24
    // bits. imageSize is the aligned row times 5 rows: 10 pixels of 8 bits are 80 bits, rounded to
    // 96, so 12 bytes a row.
    int bits, headerSize, imageSize;
  } cases[] = {
      {pf32bit, 24, 40, 32 * 5},  // 32 and 16 bits travel as 24
      {pf16bit, 24, 40, 32 * 5},
      {pf24bit, 24, 40, 32 * 5},
      {pf8bit, 8, 40 + 4 * 256, 12 * 5},
      {pf1bit, 1, 40 + 8, 4 * 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    TBitmap bitmap(10, 5, c.format);
    TppBitmapInfoHeader header;
    ppInitBitmapInfoHeader(&bitmap, header);
    // biSize stays at 40 in the palette formats as well; the colour table is counted only by
    // ppGetDIBSizes below.
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biPlanes, 1);
    EXPECT_EQ(header.biBitCount, c.bits);
    Integer headerSize = 0, imageSize = 0;
    ppGetDIBSizes(&bitmap, headerSize, imageSize);
    EXPECT_EQ(headerSize, c.headerSize);
    EXPECT_EQ(imageSize, c.imageSize);
  }
}

TEST(DeviceBitmaps, WhiteIsTransparentAndTheRestStretches) {
  EnsureGuiApplication();
  // A 4 x 4 picture: white with a black 2 x 2 centre.
  TBitmap picture;
  Paint(picture, {"....", ".##.", ".##.", "...."});
  TBitmap page(8, 8, pf32bit);
  page.Canvas()->Brush()->SetColor(clRed);
  page.Canvas()->FillRect(Rect(0, 0, 8, 8));
  ppDrawTransparentBitmap(page.Canvas(), Rect(0, 0, 8, 8), &picture, SRCCOPY);
  // The black centre, pixels 1 to 2 of the picture, lands on pixels 2 to 5 of the page. The white
  // around it leaves the red fill showing.
  EXPECT_EQ(Rows(page), (std::vector<std::string>{"rrrrrrrr", "rrrrrrrr", "rr####rr", "rr####rr",
                                                         "rr####rr", "rr####rr", "rrrrrrrr", "rrrrrrrr"}));

  // Opaque: white covers what was there.
  ppStretchDrawDIB(page.Canvas(), Rect(0, 0, 4, 4), &picture, SRCCOPY);
  // The top row of the picture is all white, so it covers columns 0 to 3, and columns 4 to 7 keep
  // the red from before.
  EXPECT_EQ(Rows(page)[0], "....rrrr");
}

TEST(DeviceBitmaps, ATrueColourPictureEnlargedForAMonochromeDeviceKeepsItsWhiteTransparent) {
  EnsureGuiApplication();
  // 24 bits, white around a blue L: printed three times its size.
  const std::vector<std::string> picture{"......", ".bbb..", ".b....", "......"};
  TBitmap bitmap;
  Paint(bitmap, picture);
  bitmap.SetPixelFormat(pf24bit);
  std::vector<std::string> expected = Enlarged(picture, 3);
  // White pixels are expected as red, the colour the page is filled with before the picture is
  // drawn.
  for (std::string& row : expected)
    for (char& c : row)
      if (c == '.') c = 'r';
  // One pixel is enough: the device is there to answer capabilities, while the drawing is checked
  // in the page's own bitmap.
  QImage deviceImage(1, 1, QImage::Format_RGB32);
  // Both depths share one expected result, so the blue has to survive a device that reports a
  // single bit per pixel.
  for (Integer bits : {1, 24}) {
    SCOPED_TRACE(bits);
    TDeviceLikeCanvas device(&deviceImage, {{BITSPIXEL, bits}, {PLANES, 1}});
    TppDeviceCompatibleCanvas page(&device, 18, 12);
    page.Canvas()->Brush()->SetColor(clRed);
    page.Canvas()->FillRect(Rect(0, 0, 18, 12));
    page.TransparentStretchDraw(Rect(0, 0, 18, 12), &bitmap);
    EXPECT_EQ(Rows(page.Bitmap()), expected);
  }
}

TEST(DeviceBitmaps, ADeviceThatCannotStretchGetsThePictureOpaqueThroughTheRasterOperation) {
  EnsureGuiApplication();
  TBitmap picture;
  Paint(picture, {"....", ".##.", ".##.", "...."});
  struct Case {
    DWORD rop;
    std::vector<std::string> rows;
  } cases[] = {
      {SRCCOPY, Enlarged({"....", ".##.", ".##.", "...."}, 2)},
      // AND with white keeps the red; black stays black.
      {SRCAND, Enlarged({"rrrr", "r##r", "r##r", "rrrr"}, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rop);
    // A fresh red image for each case, because the result of SRCAND depends on what lies
    // underneath.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    // These flags offer plain block transfers and none of the stretching ones, such as
    // RC_STRETCHBLT or RC_STRETCHDIB.
    TDeviceLikeCanvas device(&image, {{RASTERCAPS, RC_BITBLT | RC_DI_BITMAP | RC_DIBTODEV}});
    ppDrawTransparentBitmap(&device, Rect(0, 0, 8, 8), &picture, c.rop);
    EXPECT_EQ(Rows(device, image), c.rows);
  }
}

}  // namespace
