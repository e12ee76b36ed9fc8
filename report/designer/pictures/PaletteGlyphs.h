// The pictures of the palettes, palette buttons and font controls, drawn in code and registered
// by name: line styles (88 x 10) and thicknesses (118 x 12), the colour box of a palette's colour
// buttons (two 12 x 12 images side by side, and its mask), the 16 x 16 button glyphs (the colour
// buttons' with masks; their colour bar is the rectangle (0, 12)-(16, 16)) and the 12 x 12 marks
// of TrueType and printer fonts.
#pragma once

#include <vector>

#include "platform/runtime/Types.h"

struct TppPaletteGlyphInfo {
  String Name;
  int Width;
  int Height;
};

// Every picture this file registers, with its size.
const std::vector<TppPaletteGlyphInfo>& ppPaletteGlyphs();
