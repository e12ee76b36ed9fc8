// Pictures written as text rows: the bytes a picture reader other than ours decodes to the
// inks and background asked for, and the see-through background of a pointer image.
#include <gtest/gtest.h>

#include <QtGui/QImage>

#include "controls/foundation/GlyphRows.h"
#include "platform/gui/Application.h"

namespace {

TEST(GlyphRowsTest, EachCharacterIsItsInkAndAnyOtherTheBackground) {
  EnsureQtApplication();
  const auto rows = {"#o?", ".#o"};
  const std::vector<Byte> bytes = GlyphRowBytes(rows, {{'#', clBlack}, {'o', clYellow}}, clOlive);
  const QImage decoded = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()));
  ASSERT_FALSE(decoded.isNull());
  ASSERT_EQ(decoded.size(), QSize(3, 2));
  const QRgb expected[2][3] = {{qRgb(0, 0, 0), qRgb(255, 255, 0), qRgb(128, 128, 0)},
                               {qRgb(128, 128, 0), qRgb(0, 0, 0), qRgb(255, 255, 0)}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(decoded.pixel(x, y) | 0xFF000000u, expected[y][x]) << x << ',' << y;

  const QImage pointer = GlyphRowImage(rows, {{'#', clBlack}}, clNone);
  EXPECT_EQ(qAlpha(pointer.pixel(0, 0)), 255);
  EXPECT_EQ(qAlpha(pointer.pixel(1, 0)), 0) << "without an ink the pointer is see-through";
}

}  // namespace
