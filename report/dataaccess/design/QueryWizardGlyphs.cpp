// The query wizard's small pictures, drawn in code on white and registered as named graphic
// resources: the New dialog's wizard picture "DAQUERYWIZARD", the finish page's "DAFINISH",
// and the arrows of the list buttons and the sort direction buttons.
#include <vector>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "report/dataaccess/design/DataDesignRegistrations.h"
#include "report/foundation/Glyphs.h"

namespace {

struct Glyph {
  const char* name;
  Integer width, height;
  void (*draw)(TCanvas& c);
};

// A filled triangle pointing right (dx 1) or left (dx -1) with its tip at (x, y).
void Horizontal(TCanvas& c, Integer x, Integer y, Integer dx) {
  for (Integer d = 0; d < 4; ++d) ppGlyphLine(&c, x - dx * d, y - d, x - dx * d, y + d, clBlack);
}

// A filled triangle pointing up (dy -1) or down (dy 1) with its tip at (x, y).
void Vertical(TCanvas& c, Integer x, Integer y, Integer dy, TColor aColor) {
  for (Integer d = 0; d < 5; ++d) ppGlyphLine(&c, x - d, y - dy * d, x + d, y - dy * d, aColor);
}

void Wizard(TCanvas& c) {
  TppMetaBitmap::DrawFieldColumns(&c, 0, 3, true, false, true);
  ppGlyphFillRect(&c, 18, 14, 31, 30, clSilver);
  TppMetaBitmap::DrawFunnel(&c, 0, 0);
}

void Finish(TCanvas& c) {
  TppMetaBitmap::DrawDataGrid(&c, 20, 10, 5, 9, {true, true, true, true, true});
  // A check mark.
  for (Integer w = 0; w < 3; ++w) {
    ppGlyphLine(&c, 90, 40 + w, 100, 50 + w, clGreen);
    ppGlyphLine(&c, 100, 50 + w, 125, 25 + w, clGreen);
  }
}

const Glyph kGlyphs[] = {
    {"DAQUERYWIZARD", 32, 32, &Wizard},
    {"DAFINISH", 160, 80, &Finish},
    {"DASELECTONE", 9, 9, [](TCanvas& c) { Horizontal(c, 6, 4, 1); }},
    {"DATASELECTONE", 9, 9, [](TCanvas& c) { Horizontal(c, 2, 4, -1); }},
    {"DASELECTALL", 13, 9, [](TCanvas& c) { Horizontal(c, 5, 4, 1), Horizontal(c, 10, 4, 1); }},
    {"DATASELECTALL", 13, 9, [](TCanvas& c) { Horizontal(c, 2, 4, -1), Horizontal(c, 7, 4, -1); }},
    {"DAMOVEUP", 11, 7, [](TCanvas& c) { Vertical(c, 5, 1, -1, clBlack); }},
    {"DAMOVEDOWN", 11, 7, [](TCanvas& c) { Vertical(c, 5, 5, 1, clBlack); }},
    {"DASORTASC", 16, 16, [](TCanvas& c) { Vertical(c, 7, 4, -1, clNavy), ppGlyphFillRect(&c, 6, 9, 8, 13, clNavy); }},
    {"DASORTDESC", 16, 16, [](TCanvas& c) { Vertical(c, 7, 11, 1, clNavy), ppGlyphFillRect(&c, 6, 2, 8, 6, clNavy); }},
};

std::vector<Byte> Encode(const Glyph& aGlyph) {
  TBitmap bitmap(aGlyph.width, aGlyph.height, pf24bit);
  TCanvas& canvas = *bitmap.Canvas();
  canvas.Brush()->SetColor(aGlyph.width > 40 ? clSilver : clWhite);
  canvas.FillRect(Rect(0, 0, aGlyph.width, aGlyph.height));
  aGlyph.draw(canvas);
  return bitmap.SaveToBytes();
}

}  // namespace

void RegisterQueryWizardGlyphs() {
  // The resource table keeps pointers to the bytes: they live as long as the program.
  static const std::vector<std::vector<Byte>> encoded = [] {
    std::vector<std::vector<Byte>> all;
    for (const Glyph& glyph : kGlyphs) all.push_back(Encode(glyph));
    return all;
  }();
  for (std::size_t i = 0; i < encoded.size(); ++i)
    RegisterGraphicResource(kGlyphs[i].name, encoded[i].data(), encoded[i].size());
}
