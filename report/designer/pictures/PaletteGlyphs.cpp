// The palettes' and font controls' pictures, drawn pixel by pixel on white and encoded as 24-bit
// BMPs that stay alive for the resource table.
#include "report/designer/pictures/PaletteGlyphs.h"

#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>

#include "platform/gui/Bitmap.h"
#include "report/designer/pictures/BmpBytes.h"
#include "report/designer/base/DesignerRegistrations.h"

namespace palette_glyphs {

constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kGray = 0x808080, kNavy = 0x000080,
                        kMaroon = 0x800000, kYellow = 0xFFFF00;

// Pixels as 0xRRGGBB, row 0 on top.
struct TPicture {
  int W, H;
  std::vector<std::uint32_t> p;
  TPicture(int w, int h, std::uint32_t fill = kWhite) : W(w), H(h), p(static_cast<size_t>(w * h), fill) {}
  void Set(int x, int y, std::uint32_t c) {
    if (x >= 0 && x < W && y >= 0 && y < H) p[static_cast<size_t>(y * W + x)] = c;
  }
  std::uint32_t At(int x, int y) const { return p[static_cast<size_t>(y * W + x)]; }
  void Fill(int left, int top, int right, int bottom, std::uint32_t c) {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) Set(x, y, c);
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

// The mask of a picture: black where it has ink (anything not white), white elsewhere.
TPicture MaskOf(const TPicture& pic) {
  TPicture mask(pic.W, pic.H);
  for (int y = 0; y < pic.H; ++y)
    for (int x = 0; x < pic.W; ++x)
      if (pic.At(x, y) != kWhite) mask.Set(x, y, kBlack);
  return mask;
}

// A horizontal line of the given thickness across the picture, centred, drawn where the
// pattern (lengths of ink and gap, repeated) says ink.
void PatternLine(TPicture& pic, int thickness, std::initializer_list<int> pattern, int top = -1) {
  const std::vector<int> runs(pattern);
  if (top < 0) top = (pic.H - thickness) / 2;
  int x = 2, run = 0;
  while (x < pic.W - 2) {
    const int length = runs[static_cast<size_t>(run) % runs.size()];
    if (run % 2 == 0) pic.Fill(x, top, std::min(x + length, pic.W - 2), top + thickness, kBlack);
    x += length;
    ++run;
  }
}

TPicture LineStyle(std::initializer_list<int> pattern) {
  TPicture pic(88, 10);
  PatternLine(pic, 2, pattern);
  return pic;
}

// A line as thick as the points at 96 pixels per inch, at least one pixel.
TPicture LineThickness(double points) {
  TPicture pic(118, 12);
  PatternLine(pic, std::max(1, static_cast<int>(std::lround(points * 96 / 72))), {1000});
  return pic;
}

TPicture DoubleLine(int outer, int gap) {
  TPicture pic(118, 12);
  const int top = (pic.H - (2 * outer + gap)) / 2;
  PatternLine(pic, outer, {1000}, top);
  PatternLine(pic, outer, {1000}, top + outer + gap);
  return pic;
}

// Two 12 x 12 images side by side (enabled and disabled); the colour goes into (1, 1)-(11, 11).
TPicture ColorBox() {
  TPicture pic(24, 12);
  for (int image = 0; image < 2; ++image) {
    const int left = image * 12;
    const std::uint32_t frame = image == 0 ? kBlack : kGray;
    pic.Fill(left, 0, left + 12, 1, frame), pic.Fill(left, 11, left + 12, 12, frame);
    pic.Fill(left, 0, left + 1, 12, frame), pic.Fill(left + 11, 0, left + 12, 12, frame);
    pic.Fill(left + 1, 1, left + 11, 11, kGray);
  }
  return pic;
}

// The 16 x 16 glyphs of the colour buttons: a sign over the colour bar (0, 12)-(16, 16).
TPicture ColorGlyph(const std::function<void(TPicture&)>& sign) {
  TPicture pic(16, 16);
  sign(pic);
  pic.Fill(0, 12, 16, 16, kBlack);
  return pic;
}

void FontSign(TPicture& pic) {
  pic.Map(3, 0, {"....XX....", "....XX....", "...XXXX...", "...X..XX..", "..XX..XX..", "..XXXXXX..",
                 ".XX....XX.", ".XX....XX.", "XXX....XXX", "..........", ".........."},
          kBlack);
}

void LineSign(TPicture& pic) {
  for (int i = 0; i < 9; ++i) pic.Set(3 + i, 10 - i, kBlack), pic.Set(4 + i, 10 - i, kBlack);
  pic.Set(12, 1, kMaroon), pic.Set(13, 0, kMaroon), pic.Set(13, 1, kMaroon);
}

void FillSign(TPicture& pic) {
  // A tipped bucket pouring on the right.
  pic.Map(1, 1, {"...X......", "..X.X.....", ".X...X....", "X..X..X...", ".X..X..XX.", "..X...XXXX",
                 "...X.X.XX.", "....X...X.", "........X."},
          kBlack);
  pic.Fill(12, 6, 14, 10, kNavy);
}

void HighlightSign(TPicture& pic) {
  // A marker held slanting.
  for (int i = 0; i < 6; ++i) pic.Fill(6 + i, 8 - i, 8 + i, 10 - i, kBlack);
  pic.Fill(4, 9, 7, 11, kYellow);
}

TPicture LineStyleButton() {
  TPicture pic(16, 16);
  PatternLine(pic, 2, {12}, 2);
  PatternLine(pic, 2, {3, 2}, 7);
  PatternLine(pic, 2, {1, 1}, 12);
  return pic;
}

TPicture LineThicknessButton() {
  TPicture pic(16, 16);
  PatternLine(pic, 1, {12}, 2);
  PatternLine(pic, 2, {12}, 6);
  PatternLine(pic, 4, {12}, 10);
  return pic;
}

TPicture FontNameButton() {
  TPicture pic(16, 16);
  FontSign(pic);
  pic.Map(1, 12, {"XXXXXXXXXXXXXX", "X............X", "XXXXXXXXXXXXXX"}, kGray);
  return pic;
}

TPicture FontSizeButton() {
  TPicture pic(16, 16);
  pic.Map(1, 5, {"..X...", ".XXX..", ".X.X..", "XXXXX.", "X...X."}, kBlack);
  pic.Map(7, 1, {"...XX....", "..XXXX...", "..X..X...", ".XX..XX..", ".XXXXXX..", "XX....XX.", "XX....XX.",
                 "XX....XX."},
          kBlack);
  return pic;
}

// Two overlapping T's, the back one grey; white stays around them and in the pockets the
// selected variant floods: (0, 0), (7, 7) and (6, 2).
TPicture TrueTypeMark() {
  TPicture pic(12, 12);
  pic.Map(0, 1, {"XXXXXX", "X.XX.X", "..XX..", "..XX..", "..XX..", "..XX..", "..XX..", ".XXXX."}, kGray);
  pic.Map(5, 3, {"XXXXXXX", "X..XX.X", "...XX..", "...XX..", "...XX..", "...XX..", "...XX..", "..XXXX."},
          kBlack);
  return pic;
}

// A small printer: paper over the body, its tray below.
TPicture PrinterMark() {
  TPicture pic(12, 12);
  pic.Map(0, 1, {"...XXXXXX...", "...X....X...", "...X....X...", ".XXXXXXXXXX.", "X..........X",
                 "X........X.X", "X..........X", "XXXXXXXXXXXX", ".X........X.", ".XXXXXXXXXX."},
          kBlack);
  return pic;
}

struct TNamedPicture {
  String Name;
  TPicture Picture;
};

std::vector<TNamedPicture> DrawAll() {
  std::vector<TNamedPicture> all;
  auto add = [&](const char* name, TPicture pic) { all.push_back({name, std::move(pic)}); };
  auto addMasked = [&](const char* name, TPicture pic) {
    TPicture mask = MaskOf(pic);
    add(name, std::move(pic));
    add((String(name) + "MASK").c_str(), std::move(mask));
  };
  add("PPSTYLESOLID", LineStyle({1000}));
  add("PPSTYLEDOT", LineStyle({2, 2}));
  add("PPSTYLEDASH", LineStyle({10, 4}));
  add("PPSTYLEDASHDOT", LineStyle({10, 3, 2, 3}));
  add("PPSTYLEDASHDOTDOT", LineStyle({10, 3, 2, 3, 2, 3}));
  const std::pair<const char*, double> lines[] = {{"PPLINE18", 0.125}, {"PPLINE14", 0.25}, {"PPLINE12", 0.5},
                                                  {"PPLINE34", 0.75},  {"PPLINE1", 1},     {"PPLINE112", 1.5},
                                                  {"PPLINE214", 2.25}, {"PPLINE3", 3},     {"PPLINE412", 4.5},
                                                  {"PPLINE6", 6}};
  for (const auto& [name, points] : lines) add(name, LineThickness(points));
  add("PPDOUBLELINE3", DoubleLine(1, 2));
  add("PPDOUBLELINE412", DoubleLine(2, 2));
  add("PPDOUBLELINE6", DoubleLine(3, 2));
  TPicture box = ColorBox();
  TPicture boxMask(box.W, box.H, kBlack);
  add("PPPALETTECOLORBOX", std::move(box));
  add("PPPALETTECOLORBOXMASK", std::move(boxMask));
  addMasked("PPFONTCOLOR", ColorGlyph(FontSign));
  addMasked("PPLINECOLOR", ColorGlyph(LineSign));
  addMasked("PPFILLCOLOR", ColorGlyph(FillSign));
  addMasked("PPHIGHLIGHTCOLOR", ColorGlyph(HighlightSign));
  add("PPLINESTYLE", LineStyleButton());
  add("PPLINETHICKNESS", LineThicknessButton());
  add("PPFONTNAME", FontNameButton());
  add("PPFONTSIZE", FontSizeButton());
  add("PPTRUETYPEFONT", TrueTypeMark());
  add("PPPRINTERFONT", PrinterMark());
  return all;
}

struct TEncoded {
  std::vector<TppPaletteGlyphInfo> Infos;
  std::deque<std::vector<Byte>> Bytes;
};

TEncoded& Encoded() {
  static TEncoded encoded = [] {
    TEncoded e;
    for (const TNamedPicture& named : DrawAll()) {
      e.Infos.push_back({named.Name, named.Picture.W, named.Picture.H});
      e.Bytes.push_back(ppEncodeBmp24(named.Picture.W, named.Picture.H, named.Picture.p.data()));
    }
    return e;
  }();
  return encoded;
}

}  // namespace palette_glyphs

const std::vector<TppPaletteGlyphInfo>& ppPaletteGlyphs() { return palette_glyphs::Encoded().Infos; }

void RegisterPaletteGlyphs() {
  palette_glyphs::TEncoded& e = palette_glyphs::Encoded();
  for (size_t i = 0; i < e.Infos.size(); ++i) RegisterGraphicResource(e.Infos[i].Name, e.Bytes[i].data(), e.Bytes[i].size());
}
