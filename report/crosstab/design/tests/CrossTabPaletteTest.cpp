// The crosstab's palette picture, compiled in and registered by the design library's start-up.
#include <gtest/gtest.h>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/crosstab/design/CrossTabDesignStartup.h"

TEST(CrossTabPalette, ItsPictureIsFoundByTheComponentsName) {
  EnsureGuiApplication();
  InitializeCrossTabDesignLibrary();
  const Byte* data = nullptr;
  size_t size = 0;
  ASSERT_TRUE(FindGraphicResource("TPPCROSSTAB", data, size));
  ASSERT_GT(size, 8u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data) + 1, 3), "PNG");
  TBitmap glyph;
  glyph.LoadFromResourceName("TppCrossTab");
  ASSERT_EQ(glyph.Width(), 16);
  ASSERT_EQ(glyph.Height(), 16);
  // Grid lines on the edges and every fifth pixel, heading cells along the top and the left.
  const TColor line = static_cast<TColor>(0x404040), heading = static_cast<TColor>(0xF0D8C0);
  struct Pixel {
    Integer x, y;
    TColor color;
  } pixels[] = {{0, 0, line},     {15, 15, line},    {5, 12, line},  {12, 10, line}, {2, 2, heading},
                {12, 3, heading}, {3, 12, heading},  {7, 7, clWhite}, {14, 14, clWhite}};
  for (const Pixel& p : pixels)
    EXPECT_EQ(glyph.Canvas()->Pixel(p.x, p.y), p.color) << p.x << "," << p.y;
  FinalizeCrossTabDesignLibrary();
}
