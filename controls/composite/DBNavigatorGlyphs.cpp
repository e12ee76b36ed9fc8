// The navigator's own glyph pictures, drawn from simple shapes into 18 x 18 bitmaps at start-up
// and registered by name ("WW_DBN_<STYLE>_ENABLED" and "_DISABLED"), and the shared image list
// made from them.
#include <array>
#include <cstdlib>
#include <memory>

#include "controls/composite/DBNavigator.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Colors.h"
#include "platform/gui/ImgList.h"

namespace {

// Draws a picture for each style but nbsCustom, enabled and disabled, as a complete bitmap file in
// static memory, and registers it by name. NavigatorGlyphs later loads the pictures back by those
// names into one masked image list. The list is built on the first call and never rebuilt, so
// registration has to come first. Both passes go through the styles in enum order, enabled before
// disabled, which fixes the image numbers.
constexpr int kNavGlyphSize = 18;
// Bitmap rows are padded to a multiple of 4 bytes: 18 pixels take 54 bytes, rounded up to 56.
constexpr int kNavGlyphRowBytes = (kNavGlyphSize * 3 + 3) / 4 * 4;
// 54 is the 14-byte file header plus the 40-byte info header, so a file is 54 + 56 * 18 = 1062
// bytes.
constexpr int kNavGlyphFileSize = 54 + kNavGlyphRowBytes * kNavGlyphSize;
// Works as a loop bound only while nbsCustom stays the last enumerator, with value 18.
constexpr int kNavGlyphStyles = 18;  // every style but nbsCustom
using NavGlyphFile = std::array<Byte, kNavGlyphFileSize>;

// One pixel high at the tip in row 8, growing by a pixel above and below per column: tip 7 ends at
// column 12, covering rows 3 to 13.
bool NavLeftTriangle(int x, int y, int tip) { return x >= tip && x <= tip + 5 && std::abs(y - 8) <= x - tip; }
bool NavRightTriangle(int x, int y, int tip) { return x <= tip && x >= tip - 5 && std::abs(y - 8) <= tip - x; }
// Compares squared distances, so no root is needed; r = 6 inks values from 16 to 36.
bool NavRing(int x, int y, int cx, int cy, int r) {
  const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
  return d <= r * r && d >= (r - 2) * (r - 2);
}

// Whether pixel (x, y) of the style's picture is ink.
bool NavGlyphInk(TwwNavButtonStyle Style, int x, int y) {
  switch (Style) {
    case nbsFirst: return (x >= 4 && x <= 5 && y >= 3 && y <= 13) || NavLeftTriangle(x, y, 7);
    case nbsPrior: return NavLeftTriangle(x, y, 6);
    case nbsNext: return NavRightTriangle(x, y, 11);
    case nbsLast: return (x >= 12 && x <= 13 && y >= 3 && y <= 13) || NavRightTriangle(x, y, 10);
    case nbsPriorPage: return NavLeftTriangle(x, y, 3) || NavLeftTriangle(x, y, 9);
    case nbsNextPage: return NavRightTriangle(x, y, 8) || NavRightTriangle(x, y, 14);
    case nbsInsert: return (x >= 8 && x <= 9 && y >= 3 && y <= 14) || (y >= 8 && y <= 9 && x >= 3 && x <= 14);
    case nbsDelete: return y >= 8 && y <= 9 && x >= 3 && x <= 14;
    case nbsEdit: return y >= 3 && y <= 13 && std::abs(x - 8) <= (y - 3) / 2;
    // The two strokes meet in column 7, where both cover rows 10 to 12.
    case nbsPost: return (x >= 3 && x <= 7 && y - x >= 3 && y - x <= 5) || (x >= 7 && x <= 14 && x + y >= 17 && x + y <= 19);
    case nbsCancel: return x >= 3 && x <= 14 && (std::abs(x - y) <= 1 || std::abs(x + y - 17) <= 1);
    case nbsRefresh: return NavRing(x, y, 8, 8, 6) && !(x > 8 && y < 5);
    // The last term cuts a notch that widens downwards: row 12 loses column 8, row 14 loses
    // columns 6 to 10.
    case nbsSaveBookmark: return x >= 5 && x <= 12 && y >= 2 && y <= 15 && !(y > 11 && std::abs(x - 8) < y - 11);
    case nbsRestoreBookmark:
      return x >= 5 && x <= 12 && y >= 2 && y <= 15 && (x == 5 || x == 12 || y == 2 || y == 15);
    // The cone narrows to columns 7 to 9 in row 8, the width of the stem below it.
    case nbsFilterDialog: return (y >= 3 && y <= 8 && std::abs(x - 8) <= 9 - y) || (x >= 7 && x <= 9 && y > 8 && y <= 14);
    case nbsRecordViewDialog:
      return x >= 2 && x <= 15 && y >= 3 && y <= 14 && (x == 2 || x == 15 || y == 3 || y == 14 || y % 3 == 0);
    case nbsLocateDialog: return NavRing(x, y, 7, 7, 5) || (x >= 10 && x <= 14 && std::abs(x - y) <= 1 && y >= 10);
    case nbsSearchDialog: return NavRing(x, y, 8, 8, 6) || (x == 8 && y == 8);
    case nbsCustom: return false;
  }
  return false;
}

// Writes the low byte first whatever the machine's byte order: 1062 in 4 bytes becomes 26 04 00 00
// in hex. Bytes must not exceed 4, the width of Value.
void PutLittleEndian(Byte* At, std::uint32_t Value, int Bytes) {
  for (int i = 0; i < Bytes; ++i) At[i] = static_cast<Byte>(Value >> (8 * i));
}

// A 24-bit picture: ink on the mask colour (the image list's transparent colour).
void DrawNavGlyph(NavGlyphFile& File, TwwNavButtonStyle Style, TColor Ink) {
  // The zeros also serve as the header fields not set below, such as no compression, and as the
  // two padding bytes of each row.
  File.fill(0);
  Byte* b = File.data();
  b[0] = 'B';
  b[1] = 'M';
  PutLittleEndian(b + 2, kNavGlyphFileSize, 4);
  PutLittleEndian(b + 10, 54, 4);
  PutLittleEndian(b + 14, 40, 4);
  PutLittleEndian(b + 18, kNavGlyphSize, 4);
  // A positive height means the rows are stored bottom up, which the row address below follows.
  PutLittleEndian(b + 22, kNavGlyphSize, 4);
  PutLittleEndian(b + 26, 1, 2);
  PutLittleEndian(b + 28, 24, 2);
  PutLittleEndian(b + 34, kNavGlyphRowBytes * kNavGlyphSize, 4);
  for (int y = 0; y < kNavGlyphSize; ++y) {
    // Picture row 0 is stored last, at offset 54 + 17 * 56 = 1006.
    Byte* row = b + 54 + (kNavGlyphSize - 1 - y) * kNavGlyphRowBytes;
    for (int x = 0; x < kNavGlyphSize; ++x) {
      const TColor c = NavGlyphInk(Style, x, y) ? Ink : TColor(clFuchsia);
      // Colours are 0x00BBGGRR; the file holds blue, green, red.
      row[3 * x] = static_cast<Byte>(c >> 16);
      row[3 * x + 1] = static_cast<Byte>(c >> 8);
      row[3 * x + 2] = static_cast<Byte>(c);
    }
  }
}

// Static storage keeps the buffers at fixed addresses after registration returns.
std::array<NavGlyphFile, 2 * kNavGlyphStyles>& NavGlyphFiles() {
  static std::array<NavGlyphFile, 2 * kNavGlyphStyles> files;
  return files;
}

String NavGlyphName(TwwNavButtonStyle Style, bool Enabled) {
  return "WW_DBN_" + UpperCase(NavButtonStyleName(Style)) + (Enabled ? "_ENABLED" : "_DISABLED");
}

void RegisterNavGlyphPictures() {
  // The pictures are drawn into buffers the resource table points at: a second start-up keeps them.
  const Byte* drawn = nullptr;
  size_t size = 0;
  // Probing the first name is enough, since the loop below registers the whole set.
  if (FindGraphicResource(NavGlyphName(static_cast<TwwNavButtonStyle>(0), true), drawn, size)) return;
  for (int s = 0; s < kNavGlyphStyles; ++s) {
    const auto style = static_cast<TwwNavButtonStyle>(s);
    for (bool enabled : {true, false}) {
      // Style 3 uses buffer 6 enabled and 7 disabled, the same numbering as the image list.
      NavGlyphFile& file = NavGlyphFiles()[static_cast<size_t>(2 * s + (enabled ? 0 : 1))];
      DrawNavGlyph(file, style, enabled ? TColor(clBlack) : TColor(clGray));
      RegisterGraphicResource(NavGlyphName(style, enabled), file.data(), file.size());
    }
  }
}

}  // namespace

TCustomImageList* NavigatorGlyphs() {
  // Made once and kept for the program's life, like the pictures it holds.
  static TImageList* const list = [] {
    // No owner is given, so no component frees the list.
    auto* images = new TImageList(nullptr);
    images->SetWidth(kNavGlyphSize);
    images->SetHeight(kNavGlyphSize);
    for (int s = 0; s < kNavGlyphStyles; ++s) {
      for (bool enabled : {true, false}) {
        TBitmap bitmap;
        bitmap.LoadFromResourceName(NavGlyphName(static_cast<TwwNavButtonStyle>(s), enabled));
        images->AddMasked(&bitmap, clFuchsia);
      }
    }
    return images;
  }();
  return list;
}

void RegisterNavigatorGlyphPictures() { RegisterNavGlyphPictures(); }
