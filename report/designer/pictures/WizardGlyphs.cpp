// The 32 x 32 pictures of the wizards in the New dialog, drawn in code on white (the dialog's
// transparent colour) and registered as named graphic resources.
#include "report/designer/pictures/WizardGlyphs.h"

#include <array>
#include <cstdint>
#include <deque>

#include "platform/gui/Bitmap.h"
#include "report/designer/pictures/BmpBytes.h"
#include "report/designer/base/DesignerRegistrations.h"

namespace {

constexpr int kSize = ppWizardGlyphSize;
constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kGray = 0x808080, kSilver = 0xC0C0C0,
                        kNavy = 0x000080, kYellow = 0xFFD800, kTeal = 0x008080;

// Pixels as 0xRRGGBB, row 0 on top.
struct TGlyphPixels {
  std::array<std::uint32_t, kSize * kSize> p{};
  TGlyphPixels() { p.fill(kWhite); }
  void Set(int x, int y, std::uint32_t c) {
    if (x >= 0 && x < kSize && y >= 0 && y < kSize) p[static_cast<size_t>(y * kSize + x)] = c;
  }
  void Fill(int left, int top, int right, int bottom, std::uint32_t c) {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) Set(x, y, c);
  }
};

// A sheet with a folded top-right corner, its right and bottom edges shadowed.
void DrawSheet(TGlyphPixels& pic, int left, int top, int right, int bottom) {
  const int fold = 6;
  pic.Fill(left + 2, bottom, right + 2, bottom + 2, kGray);
  pic.Fill(right, top + fold + 2, right + 2, bottom, kGray);
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const bool cut = x - (right - 1 - fold) > y - top;
      if (cut) continue;
      const bool edge = x == left || y == bottom - 1 || x == right - 1 || y == top || x - (right - 1 - fold) == y - top;
      pic.Set(x, y, edge ? kBlack : 0xFEFEFE);
    }
  // The fold itself: a silver triangle under the cut.
  for (int i = 1; i < fold; ++i)
    for (int x = right - 1 - fold + i; x < right - 1; ++x) pic.Set(x, top + i, x == right - 2 ? kBlack : kSilver);
  pic.Fill(right - 1 - fold, top + fold, right, top + fold + 1, kBlack);
  for (int y = top; y <= top + fold; ++y) pic.Set(right - 1 - fold, y, kBlack);
}

// A five-pointed sparkle: the wizard's mark.
void DrawSparkle(TGlyphPixels& pic, int cx, int cy) {
  for (int d = -3; d <= 3; ++d) pic.Set(cx + d, cy, kYellow), pic.Set(cx, cy + d, kYellow);
  for (int d = -1; d <= 1; ++d) pic.Set(cx + d, cy + d, kYellow), pic.Set(cx + d, cy - d, kYellow);
  pic.Set(cx, cy, 0xFFFFA0);
}

TGlyphPixels DrawNoWizard() {
  TGlyphPixels pic;
  DrawSheet(pic, 6, 3, 25, 28);
  // A question mark in grey.
  const char* rows[] = {".XXX.", "X...X", "....X", "...X.", "..X..", "..X..", ".....", "..X.."};
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 5; ++c)
      if (rows[r][c] == 'X') pic.Fill(11 + 2 * c, 8 + 2 * r, 13 + 2 * c, 10 + 2 * r, kGray);
  return pic;
}

TGlyphPixels DrawBlankReport() {
  TGlyphPixels pic;
  DrawSheet(pic, 6, 3, 25, 28);
  return pic;
}

TGlyphPixels DrawReportWizard() {
  TGlyphPixels pic;
  DrawSheet(pic, 4, 5, 23, 30);
  // Title bar, column captions and rows.
  pic.Fill(7, 9, 16, 11, kNavy);
  pic.Fill(7, 13, 20, 14, kTeal);
  for (int y = 16; y < 27; y += 3) pic.Fill(7, y, 11, y + 1, kGray), pic.Fill(13, y, 19, y + 1, kGray);
  // The wand: a black stick with a white tip, and its sparkle.
  for (int i = 0; i < 10; ++i) pic.Set(17 + i, 27 - i, kBlack), pic.Set(18 + i, 27 - i, kBlack);
  pic.Set(26, 18, kSilver);
  DrawSparkle(pic, 27, 7);
  return pic;
}

// The resource table keeps pointers into the bytes, so they live as long as the program.
std::deque<std::vector<Byte>>& Encoded() {
  static std::deque<std::vector<Byte>> encoded;
  return encoded;
}

}  // namespace

const std::vector<String>& ppWizardGlyphNames() {
  static const std::vector<String> names{"PPNOWIZARDBITMAP", "PPBLANKREPORTWIZARD", "PPREPORTWIZARD"};
  return names;
}

void RegisterWizardGlyphs() {
  if (Encoded().empty()) {
    Encoded().push_back(ppEncodeBmp24(kSize, kSize, DrawNoWizard().p.data()));
    Encoded().push_back(ppEncodeBmp24(kSize, kSize, DrawBlankReport().p.data()));
    Encoded().push_back(ppEncodeBmp24(kSize, kSize, DrawReportWizard().p.data()));
  }
  for (size_t i = 0; i < Encoded().size(); ++i)
    RegisterGraphicResource(ppWizardGlyphNames()[i], Encoded()[i].data(), Encoded()[i].size());
}
