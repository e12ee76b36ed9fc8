/*
 * Turns rows of characters into glyph bytes and cursor images and registers them, the glyphs by
 * name and the cursors by number. The characters stand for pixels coloured through a shared ink
 * table. RegisterEditPictures holds the glyph bytes in function statics and does its work on the
 * first call, which needs Screen to exist.
 */
#include "controls/foundation/EditPictures.h"

#include <QtGui/QCursor>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <vector>

#include "controls/foundation/GlyphRows.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Screen.h"

namespace {

// '#' black, 'o' yellow, '-' grey, '.' white, anything else the glyph's background (white, or
// clear in a cursor).
constexpr std::initializer_list<TGlyphInk> kEditPictureInks = {
    {'#', clBlack}, {'o', clYellow}, {'-', clGray}, {'.', clWhite}};

std::vector<Byte> EditPictureGlyphBytes(std::initializer_list<const char*> rows) {
  return GlyphRowBytes(rows, kEditPictureInks, clWhite);
}

QImage EditPointerImage(std::initializer_list<const char*> rows) {
  return GlyphRowImage(rows, kEditPictureInks, clNone);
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
  // The initializer of a static runs once, so later calls register nothing again. It stands after
  // folder and arrow because the lambda reads both, and they must be built before their addresses
  // are handed over.
  static const bool registered = [] {
    RegisterGraphicResource("FEDITBMP", folder.data(), folder.size());
    RegisterGraphicResource("RXDROPDOWN", arrow.data(), arrow.size());
    const QImage hand = EditPointerImage({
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
    });
    const QImage drag = EditPointerImage({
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
    });
    // The hot spot is the fingertip: the hand's top row has its first black pixel in column 5, row
    // 0. The drag pointer's arrow has its tip in the top left corner, at 0, 0.
    Screen->SetCursors(crLibraryHand, QCursor(QPixmap::fromImage(hand), 5, 0));
    Screen->SetCursors(crLibraryDrag, QCursor(QPixmap::fromImage(drag), 0, 0));
    return true;
  }();
  (void)registered;
}
