// The toolbar pictures, drawn pixel by pixel and encoded as 24-bit BMPs that stay alive for the
// resource table.
#include "report/designer/pictures/ToolbarGlyphs.h"

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "platform/gui/Bitmap.h"
#include "report/designer/pictures/BmpBytes.h"
#include "report/designer/base/DesignerRegistrations.h"

namespace toolbar_glyphs {

// Paints each toolbar picture into a 16 x 16 grid of 0xRRGGBB pixels and registers it as a bitmap
// resource under a fixed name. A small canvas type offers clipped drawing steps, and one function
// per picture, or per family of pictures, returns a finished canvas by value. A static table pairs
// each name with its function. Registration walks that table, encodes the results into a static
// store on the first call, and hands out pointers into that store. Table and store share one
// index, so their order must stay the same.
constexpr std::uint32_t kOlive = 0x808000, kBlack = 0x000000, kWhite = 0xFFFFFF, kGray = 0x808080,
                        kNavy = 0x000080, kBlue = 0x0000FF, kYellow = 0xFFFF00, kSilver = 0xC0C0C0,
                        kRed = 0xC00000, kTeal = 0x008080;

struct TGlyph {
  std::array<std::uint32_t, 256> p{};
  // Pixels that no step touches stay olive, the transparent colour. It is taken from the
  // lower-left pixel, so a picture must leave (0, 15) unpainted.
  TGlyph() { p.fill(kOlive); }
  void Set(int x, int y, std::uint32_t c) {
    // Every drawing step ends here, so shapes may run over the edge and are simply cut off.
    // Without the test, a negative coordinate would index outside the 256 pixels or land in a
    // neighbouring row.
    if (x >= 0 && x < 16 && y >= 0 && y < 16) p[static_cast<size_t>(y * 16 + x)] = c;
  }
  // Right and bottom exclusive.
  void Fill(int left, int top, int right, int bottom, std::uint32_t c) {
    // An empty or reversed range paints nothing. Fill(1, 1, 2, 15) is a line one pixel wide
    // through rows 1 to 14.
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) Set(x, y, c);
  }
  // Takes the same exclusive right and bottom as Fill, hence the - 1 on the far edges. A Frame and
  // a Fill with equal arguments therefore cover the same rectangle, which Box relies on.
  void Frame(int left, int top, int right, int bottom, std::uint32_t c) {
    for (int x = left; x < right; ++x) Set(x, top, c), Set(x, bottom - 1, c);
    for (int y = top; y < bottom; ++y) Set(left, y, c), Set(right - 1, y, c);
  }
  // A block with a dark frame.
  void Box(int left, int top, int right, int bottom, std::uint32_t c) {
    Fill(left, top, right, bottom, c);
    Frame(left, top, right, bottom, kBlack);
  }
  // Rows of characters: '.' leaves the pixel, any other character sets the colour.
  void Map(int left, int top, std::initializer_list<const char*> rows, std::uint32_t c) {
    // Each string is one pixel row and ends at its terminator, so rows may differ in length. A
    // space would be painted too; only '.' skips.
    int y = top;
    for (const char* row : rows) {
      for (int x = 0; row[x]; ++x)
        if (row[x] != '.') Set(left + x, y, c);
      ++y;
    }
  }
  // A solid arrow head with its tip at (x, y), pointing by (dx, dy) (one of them 0), 4 deep.
  void Arrow(int x, int y, int dx, int dy, std::uint32_t c) {
    // Step d lies d pixels behind the tip and is 2d + 1 wide, giving widths 1, 3, 5 and 7.
    // Arrow(5, 8, 1, 0) sets (5, 8) first and ends with column 2, rows 5 to 11.
    for (int d = 0; d < 4; ++d)
      for (int s = -d; s <= d; ++s) Set(x - dx * d + dy * s, y - dy * d + dx * s, c);
  }
  // A shaft from (x, y) for the length, along (dx, dy).
  void Shaft(int x, int y, int dx, int dy, int length, std::uint32_t c) {
    // The start pixel counts towards the length: from x = 5 with length 6 the line covers columns
    // 5 to 10.
    for (int i = 0; i < length; ++i) Set(x + dx * i, y + dy * i, c);
  }
};

// Two blocks aligned on a line: vertical lines at x for the edge cases, horizontal at y.
TGlyph AlignVertical(int mode) {  // 0 left, 1 middle, 2 right
  TGlyph g;
  const int widths[] = {10, 6};
  for (int i = 0; i < 2; ++i) {
    const int w = widths[i], top = 2 + i * 7;
    // For widths 10 and 6 the left edges are 3 and 3, 3 and 5, or 3 and 7, so the blocks share
    // their left edge, their centre, or their exclusive right edge 13.
    const int left = mode == 0 ? 3 : mode == 1 ? 8 - w / 2 : 13 - w;
    g.Box(left, top, left + w, top + 5, kNavy);
  }
  if (mode == 0) g.Fill(1, 1, 2, 15, kBlack);
  // The middle line is only drawn where the blocks leave room: above them, in the gap at rows 7
  // and 8, and below them.
  if (mode == 1) g.Fill(7, 1, 9, 2, kBlack), g.Fill(7, 7, 9, 9, kBlack), g.Fill(7, 14, 9, 15, kBlack);
  if (mode == 2) g.Fill(14, 1, 15, 15, kBlack);
  return g;
}

// The same layout as AlignVertical with x and y exchanged, so a change to one measure belongs in
// both.
TGlyph AlignHorizontal(int mode) {  // 0 top, 1 centre, 2 bottom
  TGlyph g;
  const int heights[] = {10, 6};
  for (int i = 0; i < 2; ++i) {
    const int h = heights[i], left = 2 + i * 7;
    const int top = mode == 0 ? 3 : mode == 1 ? 8 - h / 2 : 13 - h;
    g.Box(left, top, left + 5, top + h, kNavy);
  }
  if (mode == 0) g.Fill(1, 1, 15, 2, kBlack);
  if (mode == 1) g.Fill(1, 7, 2, 9, kBlack), g.Fill(7, 7, 9, 9, kBlack), g.Fill(14, 7, 15, 9, kBlack);
  if (mode == 2) g.Fill(1, 14, 15, 15, kBlack);
  return g;
}

TGlyph Space(bool horizontally) {
  TGlyph g;
  for (int i = 0; i < 3; ++i) {
    // Blocks 4 pixels deep start at 1, 6 and 11, which leaves an even gap of one pixel between
    // them.
    const int a = 1 + i * 5;
    if (horizontally) g.Box(a, 3, a + 4, 13, kTeal);
    else g.Box(3, a, 13, a + 4, kTeal);
  }
  return g;
}

// A block centred in a band, arrows pointing at it from both sides.
TGlyph CenterInBand(bool horizontally) {
  TGlyph g;
  if (horizontally) {
    g.Frame(0, 2, 16, 14, kGray);
    g.Box(6, 5, 10, 11, kNavy);
    // The tip at column 5 touches the block, which starts at column 6. The head reaches back to
    // column 2, so only column 1 of the shaft shows on its own.
    g.Shaft(1, 8, 1, 0, 3, kBlack), g.Arrow(5, 8, 1, 0, kBlack);
    g.Shaft(14, 8, -1, 0, 3, kBlack), g.Arrow(10, 8, -1, 0, kBlack);
  } else {
    // The band ends at row 14 here, one pixel short of the bottom of the grid.
    g.Frame(2, 0, 14, 15, kGray);
    g.Box(5, 6, 11, 10, kNavy);
    g.Shaft(8, 1, 0, 1, 2, kBlack), g.Arrow(8, 5, 0, 1, kBlack);
    g.Shaft(8, 13, 0, -1, 2, kBlack), g.Arrow(8, 10, 0, -1, kBlack);
  }
  return g;
}

// Two blocks of unequal size and an arrow saying which way they go.
TGlyph SizeTo(bool width, bool grow) {
  TGlyph g;
  if (width) {
    g.Box(2, 1, 14, 5, kNavy);
    g.Box(2, 6, 8, 10, kNavy);
    // The shaft starts at the tail and runs into the head: columns 3 to 10, then the head from
    // column 11 to its tip at 14.
    if (grow) g.Shaft(3, 12, 1, 0, 8, kBlack), g.Arrow(14, 12, 1, 0, kBlack);
    else g.Shaft(13, 12, -1, 0, 6, kBlack), g.Arrow(7, 12, -1, 0, kBlack);
  } else {
    g.Box(1, 1, 5, 14, kNavy);
    g.Box(6, 1, 10, 8, kNavy);
    if (grow) g.Shaft(12, 2, 0, 1, 8, kBlack), g.Arrow(12, 13, 0, 1, kBlack);
    else g.Shaft(12, 13, 0, -1, 6, kBlack), g.Arrow(12, 7, 0, -1, kBlack);
  }
  return g;
}

TGlyph Nudge(int dx, int dy) {
  TGlyph g;
  g.Box(5, 5, 11, 11, kNavy);
  // The axis that does not move gets 8, the other a tip near the edge. Exactly one of dx and dy
  // must be non-zero, as the arrow is chosen by dx alone.
  const int tipX = dx > 0 ? 15 : dx < 0 ? 0 : 8, tipY = dy > 0 ? 14 : dy < 0 ? 0 : 8;
  // Two heads one pixel apart give a tip two pixels wide at columns 7 and 8. That centres it on
  // the block, which spans columns 5 to 10; a single head has an odd width and could not be
  // centred.
  if (dx == 0) g.Arrow(tipX, tipY, 0, dy, kBlack), g.Arrow(tipX - 1, tipY, 0, dy, kBlack);
  else g.Arrow(tipX, tipY, dx, 0, kBlack), g.Arrow(tipX, tipY - 1, dx, 0, kBlack);
  return g;
}

// A sheet with a folded corner.
void Page(TGlyph& g, int left, int top, int right, int bottom) {
  g.Box(left, top, right, bottom, kWhite);
  // Wipes the corner of the finished box, frame included, back to the background; the fold's lines
  // must come after this. For a right edge of 13 and a top of 1 the corner is columns 9 to 12,
  // rows 1 to 4.
  g.Fill(right - 4, top, right, top + 4, kOlive);
  g.Shaft(right - 4, top, 0, 1, 4, kBlack);
  g.Shaft(right - 4, top + 3, 1, 0, 4, kBlack);
  for (int i = 0; i < 4; ++i) g.Set(right - 4 + i, top + i, kBlack);
}

TGlyph New() {
  TGlyph g;
  Page(g, 3, 1, 13, 15);
  return g;
}

TGlyph Open() {
  TGlyph g;
  g.Box(1, 4, 12, 14, kYellow);
  g.Fill(2, 3, 6, 4, kBlack);
  // The open flap.
  g.Shaft(4, 7, 1, 0, 11, kBlack);
  // Integer division slants the sides: over seven rows the right side moves from column 14 to 11,
  // the left from 4 to 2.
  for (int i = 0; i < 7; ++i) g.Set(14 - i / 2, 7 + i, kBlack), g.Set(4 - i / 3, 7 + i, kBlack);
  // The widest part of this head spans rows -1 to 5; Set drops the pixel at row -1.
  g.Arrow(13, 2, 1, 0, kBlack);
  return g;
}

TGlyph Save() {
  TGlyph g;
  g.Box(1, 1, 15, 15, kNavy);
  g.Fill(4, 2, 12, 7, kWhite);
  // Painted after the box, so it also covers the black frame at row 14.
  g.Fill(4, 10, 12, 15, kSilver);
  g.Fill(9, 11, 11, 14, kNavy);
  return g;
}

TGlyph PageSetup() {
  TGlyph g;
  g.Box(2, 1, 14, 15, kWhite);
  g.Frame(4, 3, 12, 13, kGray);
  // Columns 5 to 10 exactly fill the inside of the grey frame.
  for (int y = 5; y < 12; y += 2) g.Shaft(5, y, 1, 0, 6, kNavy);
  return g;
}

TGlyph PrintPreview() {
  TGlyph g;
  Page(g, 1, 1, 11, 15);
  // The lens goes over the finished page, and its fill hides the page's right edge behind it.
  g.Frame(6, 6, 12, 12, kBlack);
  g.Fill(7, 7, 11, 11, kSilver);
  for (int i = 0; i < 3; ++i) g.Set(12 + i, 12 + i, kBlack), g.Set(12 + i, 11 + i, kBlack);
  return g;
}

TGlyph Cut() {
  TGlyph g;
  g.Map(3, 1, {"X.....X", "X.....X", ".X...X.", ".X...X.", "..X.X..", "...X...", "..X.X.."}, kBlack);
  g.Frame(1, 9, 6, 14, kNavy);
  g.Frame(8, 9, 13, 14, kNavy);
  return g;
}

TGlyph Copy() {
  TGlyph g;
  g.Box(1, 1, 9, 11, kWhite);
  // The second sheet must come last to hide the corner of the first where they overlap.
  g.Box(6, 5, 14, 15, kWhite);
  for (int y = 7; y < 14; y += 2) g.Shaft(8, y, 1, 0, 4, kNavy);
  return g;
}

TGlyph Paste() {
  TGlyph g;
  g.Box(1, 2, 11, 15, 0x808040);
  g.Box(4, 1, 8, 4, kSilver);
  // Drawn after the board and its clip so that the sheet lies on top.
  g.Box(7, 6, 15, 15, kWhite);
  for (int y = 8; y < 14; y += 2) g.Shaft(9, y, 1, 0, 4, kNavy);
  return g;
}

TGlyph Letter(std::initializer_list<const char*> rows, bool underline) {
  TGlyph g;
  // Nine rows end at row 10, which leaves room for the underline at row 13.
  g.Map(4, 2, rows, kBlack);
  if (underline) g.Fill(3, 13, 13, 14, kBlack);
  return g;
}

// Text lines: 0 left, 1 centre, 2 right, 3 both edges.
TGlyph TextAlign(int mode) {
  TGlyph g;
  const int lengths[] = {12, 8, 12, 8, 12, 8};
  for (int i = 0; i < 6; ++i) {
    const int length = mode == 3 ? 12 : lengths[i];
    // A short line of 8 starts at 2, 4 or 6 for left, centre or right, while a line of 12 starts
    // at 2 in each mode. Only the short lines tell the modes apart.
    const int left = mode == 0 || mode == 3 ? 2 : mode == 1 ? 8 - length / 2 : 14 - length;
    g.Shaft(left, 2 + i * 2, 1, 0, length, kBlack);
  }
  return g;
}

TGlyph Stack(bool frontFirst) {
  TGlyph g;
  g.Box(1, 1, 10, 10, frontFirst ? kSilver : kBlue);
  g.Box(6, 6, 15, 15, frontFirst ? kBlue : kSilver);
  // The blocks overlap in columns and rows 6 to 9, and whichever is painted last shows there.
  // Painting the upper-left block again puts it in front.
  if (!frontFirst) g.Box(1, 1, 10, 10, kBlue);
  return g;
}

TGlyph SelectObject() {
  TGlyph g;
  // Map paints the 'W' cells black as well, since it skips only '.'. The loop below then turns the
  // inside white, so it has to run second.
  g.Map(4, 1,
        {"X.......", "XX......", "XWX.....", "XWWX....", "XWWWX...", "XWWWWX..", "XWWWWWX.", "XWWWWWWX",
         "XWWWXXXX", "XWXWX...", "XX.XWX..", "X..XWX..", "....XWX.", "....XX.."},
        kBlack);
  // Must match the 'W' cells of the outline above, and have the 14 rows that the loop reads.
  const char* inside[] = {"........", "........", ".W......", ".WW.....", ".WWW....", ".WWWW...", ".WWWWW..",
                          ".WWWWWW.", ".WWW....", ".W.W....", "....W...", "....W...", ".....W..", "........"};
  for (int row = 0; row < 14; ++row)
    for (int col = 0; inside[row][col]; ++col)
      if (inside[row][col] == 'W') g.Set(4 + col, 1 + row, kWhite);
  return g;
}

// The whole report: a page with the selection pointer on it.
TGlyph SelectReport() {
  TGlyph g;
  Page(g, 1, 1, 11, 15);
  for (int y = 5; y < 13; y += 2) g.Shaft(3, y, 1, 0, 6, kGray);
  // Outline first and white inside second, as in SelectObject, here with two Map calls.
  g.Map(8, 6, {"X.....", "XX....", "XWX...", "XWWX..", "XWWWX.", "XWWWWX", "XWXXXX", "XX....", "X....."}, kBlack);
  g.Map(8, 6, {"......", "......", ".W....", ".WW...", ".WWW..", ".WWWW.", ".W....", "......", "......"}, kWhite);
  return g;
}

// Holds the function rather than a picture, so building the table or listing names draws nothing.
struct TNamedGlyph {
  const char* Name;
  std::function<TGlyph()> Draw;
};

// Built once, on first use, and never changed afterwards. Its order is the order of both the names
// and the encoded pictures.
const std::vector<TNamedGlyph>& AllGlyphs() {
  static const std::vector<TNamedGlyph> all{
      {"PPALIGNLEFTEDGES", [] { return AlignVertical(0); }},
      {"PPALIGNVERTICALCENTERS", [] { return AlignVertical(1); }},
      {"PPALIGNRIGHTEDGES", [] { return AlignVertical(2); }},
      {"PPALIGNTOPEDGES", [] { return AlignHorizontal(0); }},
      {"PPALIGNHORIZONTALCENTERS", [] { return AlignHorizontal(1); }},
      {"PPALIGNBOTTOMEDGES", [] { return AlignHorizontal(2); }},
      {"PPSPACEHORIZONTALLY", [] { return Space(true); }},
      {"PPSPACEVERTICALLY", [] { return Space(false); }},
      {"PPCENTERHORIZONTALLY", [] { return CenterInBand(true); }},
      {"PPCENTERVERTICALLY", [] { return CenterInBand(false); }},
      {"PPSHRINKWIDTH", [] { return SizeTo(true, false); }},
      {"PPGROWWIDTH", [] { return SizeTo(true, true); }},
      {"PPSHRINKHEIGHT", [] { return SizeTo(false, false); }},
      {"PPGROWHEIGHT", [] { return SizeTo(false, true); }},
      {"PPNUDGEUP", [] { return Nudge(0, -1); }},
      {"PPNUDGEDOWN", [] { return Nudge(0, 1); }},
      {"PPNUDGELEFT", [] { return Nudge(-1, 0); }},
      {"PPNUDGERIGHT", [] { return Nudge(1, 0); }},
      {"PPNEW", New},
      {"PPOPEN", Open},
      {"PPSAVE", Save},
      {"PPPAGESETUP", PageSetup},
      {"PPPRINTPREVIEW", PrintPreview},
      {"PPCUT", Cut},
      {"PPCOPY", Copy},
      {"PPPASTE", Paste},
      {"PPBOLD",
       [] {
         return Letter({"XXXXXX..", "XXX.XXX.", "XXX.XXX.", "XXXXXX..", "XXX.XXX.", "XXX..XXX", "XXX..XXX",
                        "XXX.XXX.", "XXXXXX.."},
                       false);
       }},
      {"PPITALIC",
       [] { return Letter({"...XXXX", "....XX.", "....XX.", "...XX..", "...XX..", "..XX...", "..XX...", ".XX....", "XXXX..."}, false); }},
      {"PPUNDERLINE",
       [] { return Letter({"XX...XX", "XX...XX", "XX...XX", "XX...XX", "XX...XX", "XX...XX", "XX...XX", ".XXXXX.", "..XXX.."}, true); }},
      {"PPALIGNLEFT", [] { return TextAlign(0); }},
      {"PPALIGNCENTER", [] { return TextAlign(1); }},
      {"PPALIGNRIGHT", [] { return TextAlign(2); }},
      {"PPFULLJUSTIFY", [] { return TextAlign(3); }},
      {"PPBRINGTOFRONT", [] { return Stack(true); }},
      {"PPSENDTOBACK", [] { return Stack(false); }},
      {"PPSELECTOBJECT", SelectObject},
      {"PPSELECTREPORT", SelectReport},
  };
  return all;
}


// Keeps the bytes until the program ends. Once they are registered, the entries must not be
// cleared or altered, because the resource table points into them.
std::vector<std::vector<Byte>>& Encoded() {
  static std::vector<std::vector<Byte>> encoded;
  return encoded;
}

}  // namespace toolbar_glyphs

// Copies the names out of the table on the first call, so a picture added there is listed without
// a change here. It can be called before registration.
const std::vector<String>& ppToolbarGlyphNames() {
  static const std::vector<String> names = [] {
    std::vector<String> n;
    for (const toolbar_glyphs::TNamedGlyph& glyph : toolbar_glyphs::AllGlyphs()) n.push_back(glyph.Name);
    return n;
  }();
  return names;
}

// May be called again: the pictures are drawn and encoded only while the store is empty, and later
// calls register the same bytes anew.
void RegisterToolbarGlyphs() {
  std::vector<std::vector<Byte>>& encoded = toolbar_glyphs::Encoded();
  const std::vector<toolbar_glyphs::TNamedGlyph>& glyphs = toolbar_glyphs::AllGlyphs();
  if (encoded.empty())
    for (const toolbar_glyphs::TNamedGlyph& glyph : glyphs) {
      const toolbar_glyphs::TGlyph picture = glyph.Draw();
      encoded.push_back(ppEncodeBmp24(16, 16, picture.p.data()));
    }
  // Runs after the store is complete, and pairs entry i with name i, which holds because the loop
  // above filled the store in table order.
  for (size_t i = 0; i < encoded.size(); ++i) RegisterGraphicResource(glyphs[i].Name, encoded[i].data(), encoded[i].size());
}
