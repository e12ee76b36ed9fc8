// Bitmap output: transfer sizes, and transparent drawing checked by pixels.
#include <gtest/gtest.h>

#include "platform/gui/RasterOps.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/foundation/DeviceCanvas.h"

namespace {

TEST(DeviceBitmaps, ScanLinesHeadersAndTransferSizes) {
  EXPECT_EQ(ppBytesPerScanLine(10, 24, 32), 32);
  EXPECT_EQ(ppBytesPerScanLine(1, 1, 32), 4);
  EXPECT_EQ(ppBytesPerScanLine(9, 8, 8), 9);
  struct Case {
    TPixelFormat format;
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
  EXPECT_EQ(Rows(page), (std::vector<std::string>{"rrrrrrrr", "rrrrrrrr", "rr####rr", "rr####rr",
                                                         "rr####rr", "rr####rr", "rrrrrrrr", "rrrrrrrr"}));

  // Opaque: white covers what was there.
  ppStretchDrawDIB(page.Canvas(), Rect(0, 0, 4, 4), &picture, SRCCOPY);
  EXPECT_EQ(Rows(page)[0], "....rrrr");
}

}  // namespace
