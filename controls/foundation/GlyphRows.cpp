/*
 * Turns rows of text into pictures. GlyphRowImage paints an ARGB image straight from the
 * characters, and GlyphRowBytes calls it, copies the result pixel by pixel into a bitmap and
 * returns that bitmap's saved bytes.
 */
#include "controls/foundation/GlyphRows.h"

#include <string>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"

QImage GlyphRowImage(std::initializer_list<const char*> rows, std::initializer_list<TGlyphInk> inks,
                     TColor background) {
  // The first row sets the width, so the list must hold at least one row, and no later row may be
  // shorter because row[x] is read up to this width.
  const int width = static_cast<int>(std::char_traits<char>::length(*rows.begin()));
  QImage image(width, static_cast<int>(rows.size()), QImage::Format_ARGB32);
  const QRgb ground = background == clNone ? qRgba(0, 0, 0, 0) : ColorToPixel(background);
  int y = 0;
  for (const char* row : rows) {
    for (int x = 0; x < width; ++x) {
      QRgb pixel = ground;
      // The search does not stop at a match, so of two inks with the same mark the later one wins.
      for (const TGlyphInk& ink : inks)
        if (ink.Mark == row[x]) pixel = ColorToPixel(ink.Color);
      image.setPixel(x, y, pixel);
    }
    ++y;
  }
  return image;
}

std::vector<Byte> GlyphRowBytes(std::initializer_list<const char*> rows, std::initializer_list<TGlyphInk> inks,
                                TColor background) {
  const QImage image = GlyphRowImage(rows, inks, background);
  TBitmap bitmap(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) bitmap.Canvas()->SetPixel(x, y, PixelToColor(image.pixel(x, y)));
  return bitmap.SaveToBytes();
}
