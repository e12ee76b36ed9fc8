/*
 * Draws the panel's pictures as pixel arrays in memory, encodes them as 24-bit bitmaps and
 * registers them as graphic resources by name. AllGlyphs ties each name to its drawing function
 * and feeds both the list of names and the registration, so a new picture needs only a drawing
 * function and an entry there. The encoded bytes are made on the first registration and kept for
 * the rest of the program.
 */
#include "report/crosstab/design/CrossTabGlyphs.h"

#include <cstdint>
#include <functional>
#include <initializer_list>

#include "platform/gui/Bitmap.h"
#include "report/designer/pictures/BmpBytes.h"

namespace crosstab_glyphs {

constexpr std::uint32_t kOlive = 0x808000, kBlack = 0x000000, kWhite = 0xFFFFFF, kNavy = 0x000080,
                        kGray = 0x808080, kBlue = 0xC0D8F0, kYellow = 0xFFFF80, kRed = 0xC00000;

// A picture of 0xRRGGBB pixels, olive (the buttons' transparent colour) where nothing is drawn.
struct TGlyph {
  int w, h;
  std::vector<std::uint32_t> p;
  TGlyph(int aWidth, int aHeight, std::uint32_t aBack = kOlive)
      : w(aWidth), h(aHeight), p(static_cast<size_t>(aWidth * aHeight), aBack) {}
  // Drops pixels outside the picture, so Fill, Frame and Map may run over an edge without writing
  // outside the array.
  void Set(int x, int y, std::uint32_t c) {
    if (x >= 0 && x < w && y >= 0 && y < h) p[static_cast<size_t>(y * w + x)] = c;
  }
  // Right and bottom exclusive.
  void Fill(int left, int top, int right, int bottom, std::uint32_t c) {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) Set(x, y, c);
  }
  // The right and bottom lines are drawn one pixel inside the given edges, which are exclusive as
  // in Fill: Frame(1, 3, 15, 13) draws columns 1 and 14 and rows 3 and 12.
  void Frame(int left, int top, int right, int bottom, std::uint32_t c) {
    for (int x = left; x < right; ++x) Set(x, top, c), Set(x, bottom - 1, c);
    for (int y = top; y < bottom; ++y) Set(left, y, c), Set(right - 1, y, c);
  }
  // Rows of characters: '.' leaves the pixel, any other character sets the colour.
  void Map(int left, int top, std::initializer_list<const char*> rows, std::uint32_t c) {
    int y = top;
    for (const char* row : rows) {
      for (int x = 0; row[x]; ++x)
        if (row[x] != '.') Set(left + x, y, c);
      ++y;
    }
  }
};

// A small grid with shaded headings, lines every 5 pixels.
void Grid(TGlyph& g, int left, int top, int cells, int size) {
  // The closing line lies at left + edge, hence the + 1 on the exclusive bounds: 6 cells of 5 from
  // 14 cover pixels 14 to 44. The lines are drawn last, or the shading would cover them.
  const int edge = cells * size;
  g.Fill(left, top, left + edge + 1, top + edge + 1, kWhite);
  g.Fill(left, top, left + edge + 1, top + size, kBlue);
  g.Fill(left, top, left + size, top + edge + 1, kBlue);
  for (int i = 0; i <= cells; ++i) {
    g.Fill(left + i * size, top, left + i * size + 1, top + edge + 1, kGray);
    g.Fill(left, top + i * size, left + edge + 1, top + i * size + 1, kGray);
  }
}

// A grid, a field being dragged into it and a bulb: how the panel is used.
TGlyph Tips() {
  TGlyph g(48, 48, 0xC0C0C0);
  Grid(g, 14, 14, 6, 5);
  g.Fill(2, 2, 16, 9, kWhite);
  g.Frame(2, 2, 16, 9, kNavy);
  g.Fill(4, 5, 14, 6, kNavy);
  g.Map(16, 8, {"X...", ".X..", "..X.", "...X"}, kBlack);
  // Map paints every character but '.', so the Y pixels turn black here too; the yellow map has to
  // follow to fill the inside of the bulb.
  g.Map(36, 1, {"..XXX..", ".XYYYX.", "XYYYYYX", "XYYYYYX", ".XYYYX.", "..XXX..", "..XXX.."}, kBlack);
  g.Map(36, 1, {".......", "..YYY..", ".YYYYY.", ".YYYYY.", "..YYY.."}, kYellow);
  return g;
}

// "#,0" in small type over a page.
TGlyph DisplayFormat() {
  TGlyph g(16, 16);
  g.Fill(1, 3, 15, 13, kWhite);
  g.Frame(1, 3, 15, 13, kGray);
  g.Map(2, 5, {".X.X.....XX.", "XXXXX...X..X", ".X.X....X..X", "XXXXX.X.X..X", ".X.X..X..XX."}, kNavy);
  return g;
}

// Three bars growing (ascending) or shrinking (descending) and an arrow down.
TGlyph Sort(bool ascending) {
  TGlyph g(16, 16);
  for (int i = 0; i < 3; ++i) {
    // Ascending gives lengths 3, 6, 9 and descending 9, 6, 3; each bar is three rows high with two
    // rows between, starting at rows 2, 7 and 12.
    const int length = ascending ? 3 + 3 * i : 9 - 3 * i;
    g.Fill(1, 2 + i * 5, 1 + length, 5 + i * 5, kNavy);
  }
  g.Fill(12, 1, 13, 13, kRed);
  g.Map(10, 11, {"XXXXX", ".XXX.", "..X.."}, kRed);
  return g;
}

struct TNamedGlyph {
  const char* Name;
  std::function<TGlyph()> Draw;
};

const std::vector<TNamedGlyph>& AllGlyphs() {
  // Built once and never reordered: RegisterCrossTabDesignGlyphs pairs these entries with the
  // encoded pictures by index.
  static const std::vector<TNamedGlyph> glyphs = {
      {"PPCROSSTABTIPS", Tips},
      {"PPDISPLAYFORMAT", DisplayFormat},
      {"PPSORTASC", [] { return Sort(true); }},
      {"PPSORTDESC", [] { return Sort(false); }},
  };
  return glyphs;
}


// Holds the bitmap bytes in a static, so the addresses passed to RegisterGraphicResource do not
// end with the registering call.
std::vector<std::vector<Byte>>& Encoded() {
  static std::vector<std::vector<Byte>> encoded;
  return encoded;
}

}  // namespace crosstab_glyphs

const std::vector<String>& ppCrossTabDesignGlyphNames() {
  static const std::vector<String> names = [] {
    std::vector<String> n;
    for (const crosstab_glyphs::TNamedGlyph& glyph : crosstab_glyphs::AllGlyphs()) n.push_back(glyph.Name);
    return n;
  }();
  return names;
}

void RegisterCrossTabDesignGlyphs() {
  std::vector<std::vector<Byte>>& encoded = crosstab_glyphs::Encoded();
  const std::vector<crosstab_glyphs::TNamedGlyph>& glyphs = crosstab_glyphs::AllGlyphs();
  // Drawing and encoding happen only the first time; a later call registers the same bytes again.
  if (encoded.empty())
    for (const crosstab_glyphs::TNamedGlyph& glyph : glyphs) {
      const crosstab_glyphs::TGlyph picture = glyph.Draw();
      encoded.push_back(ppEncodeBmp24(picture.w, picture.h, picture.p.data()));
    }
  for (size_t i = 0; i < encoded.size(); ++i) RegisterGraphicResource(glyphs[i].Name, encoded[i].data(), encoded[i].size());
}
