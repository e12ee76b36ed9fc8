// The pictures of a data view window's tools, 16 x 16 drawn in code on white (the buttons'
// transparent colour) and registered as named graphic resources under the tools' glyph names.
// None uses a colour the data page draws its links in.
#include <vector>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "report/dataaccess/design/DataDesignRegistrations.h"
#include "report/foundation/Glyphs.h"

namespace {

struct ToolGlyph {
  const char* name;
  void (*draw)(TCanvas& c);
};

// A small table: a blue heading row over white rows ruled in grey.
void ToolTable(TCanvas& c, Integer x, Integer y, Integer w, Integer h) {
  ppGlyphFillRect(&c, x, y, x + w, y + 3, clBlue);
  ppGlyphFrameRect(&c, x, y, x + w, y + h, clBlack);
  for (Integer row = y + 5; row < y + h - 1; row += 3) ppGlyphLine(&c, x + 2, row, x + w - 2, row, clGray);
}

void DrawPreviewTool(TCanvas& c) {
  // A page with lines of text under a magnifying glass.
  ppGlyphFrameRect(&c, 2, 1, 12, 15, clBlack);
  for (Integer row = 4; row < 13; row += 2) ppGlyphLine(&c, 4, row, 10, row, clGray);
  ppGlyphEllipse(&c, 7, 6, 14, 13, clBlue);
  ppGlyphLine(&c, 13, 12, 16, 15, clBlue);
  ppGlyphLine(&c, 12, 12, 15, 15, clBlue);
}

void DrawTablesTool(TCanvas& c) {
  ToolTable(c, 1, 1, 9, 8);
  ToolTable(c, 6, 7, 9, 8);
}

void DrawFieldsTool(TCanvas& c) {
  // A list of fields, each with a teal key.
  for (Integer row = 2; row < 15; row += 4) {
    ppGlyphFillRect(&c, 2, row, 5, row + 2, clTeal);
    ppGlyphFillRect(&c, 7, row, 14, row + 2, clBlack);
  }
}

void DrawCalcsTool(TCanvas& c) {
  // A sum sign.
  ppGlyphLine(&c, 3, 2, 13, 2, clBlack);
  ppGlyphLine(&c, 3, 2, 8, 8, clBlack);
  ppGlyphLine(&c, 8, 8, 3, 14, clBlack);
  ppGlyphLine(&c, 3, 14, 13, 14, clBlack);
  ppGlyphLine(&c, 4, 2, 9, 8, clBlack);
  ppGlyphLine(&c, 13, 12, 13, 15, clBlack);
}

void DrawGroupTool(TCanvas& c) {
  // Two groups of rows under their headings.
  for (Integer top : {1, 9}) {
    ppGlyphFillRect(&c, 1, top, 10, top + 2, clOlive);
    ppGlyphLine(&c, 4, top + 4, 15, top + 4, clGray);
    ppGlyphLine(&c, 4, top + 6, 15, top + 6, clGray);
  }
}

void DrawSearchTool(TCanvas& c) {
  // A funnel.
  for (Integer row = 2; row < 8; ++row) ppGlyphLine(&c, row - 1, row, 17 - row, row, clBlue);
  ppGlyphFillRect(&c, 6, 8, 10, 15, clBlue);
}

void DrawSortTool(TCanvas& c) {
  // A down arrow beside rows growing in length.
  ppGlyphLine(&c, 3, 1, 3, 14, clBlack);
  for (Integer d = 0; d < 3; ++d) ppGlyphLine(&c, 3 - d, 14 - d, 3 + d, 14 - d, clBlack);
  for (Integer row = 0; row < 4; ++row) ppGlyphFillRect(&c, 7, 2 + 4 * row, 9 + 2 * row, 4 + 4 * row, clBlue);
}

void DrawLinkTool(TCanvas& c) {
  // Two tables joined by a line.
  ToolTable(c, 0, 1, 7, 7);
  ToolTable(c, 9, 8, 7, 7);
  ppGlyphLine(&c, 7, 6, 11, 6, clBlue);
  ppGlyphLine(&c, 11, 6, 11, 8, clBlue);
}

void DrawTextTool(TCanvas& c) {
  // "SQL" in small block letters: S, Q and L.
  ppGlyphLine(&c, 1, 5, 4, 5, clBlack);
  ppGlyphLine(&c, 1, 5, 1, 8, clBlack);
  ppGlyphLine(&c, 1, 8, 4, 8, clBlack);
  ppGlyphLine(&c, 4, 8, 4, 11, clBlack);
  ppGlyphLine(&c, 1, 11, 5, 11, clBlack);
  ppGlyphFrameRect(&c, 6, 5, 10, 12, clBlack);
  ppGlyphLine(&c, 8, 10, 11, 13, clBlack);
  ppGlyphLine(&c, 12, 5, 12, 12, clBlack);
  ppGlyphLine(&c, 12, 11, 16, 11, clBlack);
}

const ToolGlyph kToolGlyphs[] = {
    {"DAPREVIEW", &DrawPreviewTool}, {"DATABLES", &DrawTablesTool}, {"DAFIELDS", &DrawFieldsTool},
    {"DACALCS", &DrawCalcsTool},     {"DAGROUP", &DrawGroupTool},   {"DASEARCH", &DrawSearchTool},
    {"DASORT", &DrawSortTool},       {"DALINK", &DrawLinkTool},     {"DATEXTONLY", &DrawTextTool},
};

std::vector<Byte> EncodeToolGlyph(const ToolGlyph& aGlyph) {
  TBitmap bitmap(16, 16, pf24bit);
  TCanvas& canvas = *bitmap.Canvas();
  canvas.Brush()->SetColor(clWhite);
  canvas.FillRect(Rect(0, 0, 16, 16));
  aGlyph.draw(canvas);
  // The bottom-left pixel names the transparent colour: it stays white.
  canvas.SetPixel(0, 15, clWhite);
  return bitmap.SaveToBytes();
}

}  // namespace

void RegisterDataViewToolGlyphs() {
  // The resource table keeps pointers to the bytes: they live as long as the program.
  static const std::vector<std::vector<Byte>> encoded = [] {
    std::vector<std::vector<Byte>> all;
    for (const ToolGlyph& glyph : kToolGlyphs) all.push_back(EncodeToolGlyph(glyph));
    return all;
  }();
  for (std::size_t i = 0; i < encoded.size(); ++i)
    RegisterGraphicResource(kToolGlyphs[i].name, encoded[i].data(), encoded[i].size());
}
