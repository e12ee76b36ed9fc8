#include "controls/foundation/EditPictures.h"

#include <QtGui/QCursor>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <string>
#include <vector>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Screen.h"

namespace {

// '#' black, 'o' yellow, '-' grey, anything else the glyph's background (white, or clear in
// a cursor).
QRgb PixelOf(char c, bool cursor) {
  switch (c) {
    case '#': return qRgba(0, 0, 0, 255);
    case 'o': return qRgba(255, 255, 0, 255);
    case '-': return qRgba(128, 128, 128, 255);
    case '.': return qRgba(255, 255, 255, 255);
    default: return cursor ? qRgba(0, 0, 0, 0) : qRgba(255, 255, 255, 255);
  }
}

QImage ImageOf(std::initializer_list<const char*> rows, bool cursor) {
  const int width = static_cast<int>(std::char_traits<char>::length(*rows.begin()));
  QImage image(width, static_cast<int>(rows.size()), QImage::Format_ARGB32);
  int y = 0;
  for (const char* row : rows) {
    for (int x = 0; x < width; ++x) image.setPixel(x, y, PixelOf(row[x], cursor));
    ++y;
  }
  return image;
}

std::vector<Byte> EditPictureGlyphBytes(std::initializer_list<const char*> rows) {
  const QImage image = ImageOf(rows, false);
  TBitmap bitmap(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) bitmap.Canvas()->SetPixel(x, y, PixelToColor(image.pixel(x, y)));
  return bitmap.SaveToBytes();
}

}  // namespace

void RegisterEditPictures() {
  // The bytes stay for the program's life, as the picture table wants.
  static const std::vector<Byte> folder = EditPictureGlyphBytes({
      "               ",
      " ####          ",
      "#oooo#         ",
      "#oooooo####### ",
      "#ooooooooooooo#",
      "#ooooooooooooo#",
      "#ooooooooooooo#",
      "#ooooooooooooo#",
      "#ooooooooooooo#",
      "#ooooooooooooo#",
      "#ooooooooooooo#",
      "###############",
  });
  static const std::vector<Byte> arrow = EditPictureGlyphBytes({
      "#######",
      " ##### ",
      "  ###  ",
      "   #   ",
  });
  static const bool registered = [] {
    RegisterGraphicResource("FEDITBMP", folder.data(), folder.size());
    RegisterGraphicResource("RXDROPDOWN", arrow.data(), arrow.size());
    const QImage hand = ImageOf({
        "     ##         ",
        "    #..#        ",
        "    #..#        ",
        "    #..#        ",
        "    #..###      ",
        "    #..#..###   ",
        " ## #..#..#..## ",
        "#..##.........# ",
        "#...#.........# ",
        " #............# ",
        "  #...........# ",
        "  #..........#  ",
        "   #.........#  ",
        "    #.......#   ",
        "    #########   ",
        "                ",
    }, true);
    const QImage drag = ImageOf({
        "#               ",
        "##              ",
        "#.#             ",
        "#..#            ",
        "#...#           ",
        "#....#          ",
        "#.....#         ",
        "#..####         ",
        "#.#  ---------  ",
        "##   -.......-  ",
        "#    -.......-  ",
        "     -.......-  ",
        "     -.......-  ",
        "     ---------  ",
        "                ",
        "                ",
    }, true);
    Screen->SetCursors(crLibraryHand, QCursor(QPixmap::fromImage(hand), 5, 0));
    Screen->SetCursors(crLibraryDrag, QCursor(QPixmap::fromImage(drag), 0, 0));
    return true;
  }();
  (void)registered;
}
