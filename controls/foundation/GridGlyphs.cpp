#include "controls/foundation/GridGlyphs.h"

#include <vector>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Colors.h"

namespace {

// '#' black, anything else white.
std::vector<Byte> GridGlyphBytes(std::initializer_list<const char*> rows) {
  const Integer width = static_cast<Integer>(std::char_traits<char>::length(*rows.begin()));
  TBitmap bitmap(width, static_cast<Integer>(rows.size()));
  Integer y = 0;
  for (const char* row : rows) {
    for (Integer x = 0; x < width; ++x) bitmap.Canvas()->SetPixel(x, y, row[x] == '#' ? clBlack : clWhite);
    ++y;
  }
  return bitmap.SaveToBytes();
}

}  // namespace

void RegisterGridGlyphs() {
  // The bytes stay for the program's life, as the picture table wants.
  static const std::vector<Byte> arrow = GridGlyphBytes({
      "#.....",
      "##....",
      "###...",
      "####..",
      "###...",
      "##....",
      "#.....",
  });
  static const std::vector<Byte> edit = GridGlyphBytes({
      "##.##",
      "..#..",
      "..#..",
      "..#..",
      "..#..",
      "..#..",
      "##.##",
  });
  static const std::vector<Byte> insert = GridGlyphBytes({
      "...#...",
      "#..#..#",
      ".#.#.#.",
      "..###..",
      ".#.#.#.",
      "#..#..#",
      "...#...",
  });
  static const bool registered = [] {
    RegisterGraphicResource("WWDBGARROW", arrow.data(), arrow.size());
    RegisterGraphicResource("WWDBEDIT", edit.data(), edit.size());
    RegisterGraphicResource("WWDBINSERT", insert.data(), insert.size());
    return true;
  }();
  (void)registered;
}
