#include "report/designer/pictures/ClassPictures.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>

#include "platform/gui/Bitmap.h"
#include "report/designer/pictures/BmpBytes.h"
#include "report/designer/base/DesignerRegistrations.h"

namespace {

// A 16 x 16 picture as 0xRRGGBB pixels, row 0 on top.
struct TPicturePixels {
  std::array<std::uint32_t, 256> p{};
  explicit TPicturePixels(std::uint32_t fill) { p.fill(fill); }
  void Set(int x, int y, std::uint32_t c) {
    if (x >= 0 && x < 16 && y >= 0 && y < 16) p[static_cast<size_t>(y * 16 + x)] = c;
  }
  void Fill(int left, int top, int right, int bottom, std::uint32_t c) {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) Set(x, y, c);
  }
  void Frame(int left, int top, int right, int bottom, std::uint32_t c) {
    for (int x = left; x < right; ++x) Set(x, top, c), Set(x, bottom - 1, c);
    for (int y = top; y < bottom; ++y) Set(left, y, c), Set(right - 1, y, c);
  }
};

// Capitals of three by five pixels, each row three bits, leftmost the highest.
const std::map<char, std::array<int, 5>>& PictureFont() {
  static const std::map<char, std::array<int, 5>> font{
      {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}}, {'C', {3, 4, 4, 4, 3}}, {'D', {6, 5, 5, 5, 6}},
      {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}}, {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}},
      {'I', {7, 2, 2, 2, 7}}, {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}}, {'M', {5, 7, 7, 5, 5}},
      {'N', {6, 5, 5, 5, 5}}, {'O', {2, 5, 5, 5, 2}}, {'P', {6, 5, 6, 4, 4}}, {'R', {6, 5, 6, 5, 5}},
      {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}}, {'V', {5, 5, 5, 5, 2}}, {'X', {5, 5, 2, 5, 5}},
      {'?', {6, 1, 2, 0, 2}}};
  return font;
}

void DrawLetters(TPicturePixels& pic, const char* text, std::uint32_t colour) {
  const int count = static_cast<int>(std::char_traits<char>::length(text));
  int x = (16 - (count * 4 - 1)) / 2;
  for (const char* c = text; *c; ++c, x += 4) {
    const auto& rows = PictureFont().at(*c);
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 3; ++col)
        if (rows[static_cast<size_t>(row)] & (4 >> col)) pic.Set(x + col, 6 + row, colour);
  }
}

constexpr std::uint32_t kPictureWhite = 0xFFFFFF, kPictureBlack = 0x000000, kPictureOlive = 0x808000;

// A class picture: a tile of the family's colour with a two-letter mark, on white (masked).
TPicturePixels DrawTile(const char* mark, std::uint32_t colour) {
  TPicturePixels pic(kPictureWhite);
  pic.Fill(1, 2, 15, 15, colour);
  pic.Frame(1, 2, 15, 15, 0x202020);
  pic.Fill(2, 3, 14, 4, 0xF0F0F0);
  DrawLetters(pic, mark, kPictureWhite);
  return pic;
}

// The mask of a tile: black where the picture is, white around it.
TPicturePixels DrawTileMask() {
  TPicturePixels mask(kPictureWhite);
  mask.Fill(1, 2, 15, 15, kPictureBlack);
  return mask;
}


struct TNamedPicture {
  String name;
  TPicturePixels pixels;
};

std::vector<TNamedPicture> DrawAllPictures() {
  std::vector<TNamedPicture> all;
  const TPicturePixels tileMask = DrawTileMask();
  // The component classes: standard ones blue, data-aware green, advanced purple.
  const struct {
    const char* cls;
    const char* mark;
    std::uint32_t colour;
  } classes[] = {
      {"TPPLABEL", "LB", 0x2050B0},       {"TPPMEMO", "ME", 0x2050B0},       {"TPPRICHTEXT", "RT", 0x2050B0},
      {"TPPSYSTEMVARIABLE", "SV", 0x2050B0}, {"TPPVARIABLE", "VA", 0x2050B0}, {"TPPIMAGE", "IM", 0x2050B0},
      {"TPPSHAPE", "SH", 0x2050B0},       {"TPPLINE", "LN", 0x2050B0},       {"TPPBARCODE", "BC", 0x2050B0},
      {"TMYCHECKBOX", "CK", 0x2050B0},    {"TPPREGION", "RG", 0x703090},     {"TPPSUBREPORT", "SR", 0x703090},
      {"TPPDBTEXT", "DT", 0x208040},      {"TPPDBMEMO", "DM", 0x208040},     {"TPPDBRICHTEXT", "DR", 0x208040},
      {"TPPDBCALC", "DC", 0x208040},      {"TPPDBIMAGE", "DI", 0x208040},    {"TPPDBBARCODE", "DB", 0x208040},
      {"TMYDBCHECKBOX", "DK", 0x208040},  {"TPPCALC", "CA", 0x2050B0},       {"PPNOBITMAP", "?", 0x808080},
  };
  for (const auto& c : classes) {
    all.push_back({c.cls, DrawTile(c.mark, c.colour)});
    all.push_back({String(c.cls) + "MASK", tileMask});
  }
  // Masked with white: the band is a bar across, the explorer's own nodes tiles of orange.
  TPicturePixels band(kPictureWhite);
  band.Fill(1, 4, 15, 12, 0xC0C0C0);
  band.Frame(1, 4, 15, 12, 0x404040);
  band.Fill(2, 5, 14, 6, 0xF8F8F8);
  all.push_back({"PPBAND", band});
  // Masked with olive: a bracket holding two bars.
  TPicturePixels group(kPictureOlive);
  group.Fill(2, 2, 4, 14, 0x000080);
  group.Fill(2, 2, 7, 4, 0x000080);
  group.Fill(2, 12, 7, 14, 0x000080);
  group.Fill(6, 5, 14, 7, 0x4080E0);
  group.Fill(6, 9, 14, 11, 0x4080E0);
  all.push_back({"PPGROUP", group});
  const struct {
    const char* name;
    const char* mark;
    std::uint32_t colour;
  } own[] = {
      {"PPGLOBAL", "GL", 0xC06010},   {"PPDECLARATIONS", "DE", 0xC06010}, {"PPEVENTS", "EV", 0xC06010},
      {"PPEVENTHANDLERS", "EH", 0xC06010}, {"PPPROGRAMS", "PR", 0xC06010}, {"PPCONTINUE", "CO", 0x703090},
      {"PPDATAPIPELINE", "DP", 0x208040}, {"PPDATAVIEW", "DV", 0x208040}, {"PPFIELD", "FD", 0x208040},
      {"PPSELECTED", "X", 0xB02020},
  };
  for (const auto& o : own) all.push_back({o.name, DrawTile(o.mark, o.colour)});
  // The code explorer's program states, masked with white: a page, empty, crossed out in red
  // (not compiled) or ticked in green (compiled).
  for (int state = 0; state < 3; ++state) {
    TPicturePixels page(kPictureWhite);
    page.Fill(3, 1, 13, 15, 0xF0F0F0);
    page.Frame(3, 1, 13, 15, 0x606060);
    for (int y = 4; y < 13; y += 2) page.Fill(5, y, 11, y + 1, 0xA0A0A0);
    if (state == 1)
      for (int d = 0; d < 7; ++d) page.Set(5 + d, 4 + d, 0xFF0000), page.Set(11 - d, 4 + d, 0xFF0000);
    if (state == 2) {
      for (int d = 0; d < 3; ++d) page.Set(4 + d, 8 + d, 0x008000), page.Set(4 + d, 9 + d, 0x008000);
      for (int d = 0; d < 6; ++d) page.Set(6 + d, 10 - d, 0x008000), page.Set(6 + d, 11 - d, 0x008000);
    }
    static const char* const names[] = {"ppEventEmpty", "ppEventNotCompiled", "ppEventCompiled"};
    all.push_back({names[state], page});
  }
  return all;
}

// The encoded pictures live as long as the program: the resource table keeps pointers into them.
std::deque<std::vector<Byte>>& EncodedPictures() {
  static std::deque<std::vector<Byte>> encoded;
  return encoded;
}

std::vector<String>& PictureNames() {
  static std::vector<String> names;
  return names;
}

}  // namespace

const std::vector<String>& ppClassPictureNames() {
  if (PictureNames().empty())
    for (const TNamedPicture& picture : DrawAllPictures()) PictureNames().push_back(picture.name);
  return PictureNames();
}

void RegisterClassPictures() {
  // Encoded once; registering the same bytes again after a finalize is harmless.
  if (EncodedPictures().empty()) {
    PictureNames().clear();
    for (const TNamedPicture& picture : DrawAllPictures()) {
      EncodedPictures().push_back(ppEncodeBmp24(16, 16, picture.pixels.p.data()));
      PictureNames().push_back(picture.name);
    }
  }
  for (size_t i = 0; i < EncodedPictures().size(); ++i)
    RegisterGraphicResource(PictureNames()[i], EncodedPictures()[i].data(), EncodedPictures()[i].size());
}
