/*
 * Draws the record indicator's glyphs as text rows, converts them to bitmap bytes and registers
 * those under their resource names. Everything hangs on function-local statics, initialised in
 * order on the first call, so the byte vectors are complete before the registration takes pointers
 * into them.
 */
#include "controls/foundation/GridGlyphs.h"

#include <vector>

#include "controls/foundation/GlyphRows.h"
#include "platform/gui/Bitmap.h"

namespace {

// '#' black, anything else white.
std::vector<Byte> GridGlyphBytes(std::initializer_list<const char*> rows) {
  return GlyphRowBytes(rows, {{'#', clBlack}}, clWhite);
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
  // The flag's value means nothing; being static, its initialiser runs a single time, even if
  // several threads make the first call together.
  static const bool registered = [] {
    RegisterGraphicResource("WWDBGARROW", arrow.data(), arrow.size());
    RegisterGraphicResource("WWDBEDIT", edit.data(), edit.size());
    RegisterGraphicResource("WWDBINSERT", insert.data(), insert.size());
    return true;
  }();
  (void)registered;
}
