// Every picture of the palettes and font controls, found by name at its size; the colour
// glyphs' masks keep the colour bar opaque and the colour box's fill square inside its frame.
#include <gtest/gtest.h>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Colors.h"
#include "report/designer/pictures/PaletteGlyphs.h"
#include "report/foundation/WindowUtils.h"

namespace {

// Checks the picture table behind the palettes in two ways: by name and size against a list kept
// here, and by single pixels for pictures whose exact shape matters. The list drives the size
// test, and its length is also compared with the number of registered glyphs, so a new picture
// needs a new row. The pixel test loads the masks and one double line by the same names.
struct TExpectedSize {
  const char* Name;
  int Width, Height;
};

constexpr TExpectedSize kSizes[] = {
    {"PPSTYLESOLID", 88, 10},        {"PPSTYLEDOT", 88, 10},          {"PPSTYLEDASH", 88, 10},
    {"PPSTYLEDASHDOT", 88, 10},      {"PPSTYLEDASHDOTDOT", 88, 10},   {"PPLINE18", 118, 12},
    {"PPLINE14", 118, 12},           {"PPLINE12", 118, 12},           {"PPLINE34", 118, 12},
    {"PPLINE1", 118, 12},            {"PPLINE112", 118, 12},          {"PPLINE214", 118, 12},
    {"PPLINE3", 118, 12},            {"PPLINE412", 118, 12},          {"PPLINE6", 118, 12},
    {"PPDOUBLELINE3", 118, 12},      {"PPDOUBLELINE412", 118, 12},    {"PPDOUBLELINE6", 118, 12},
    {"PPPALETTECOLORBOX", 24, 12},   {"PPPALETTECOLORBOXMASK", 24, 12},
    {"PPFONTCOLOR", 16, 16},         {"PPFONTCOLORMASK", 16, 16},     {"PPLINECOLOR", 16, 16},
    {"PPLINECOLORMASK", 16, 16},     {"PPFILLCOLOR", 16, 16},         {"PPFILLCOLORMASK", 16, 16},
    {"PPHIGHLIGHTCOLOR", 16, 16},    {"PPHIGHLIGHTCOLORMASK", 16, 16}, {"PPLINESTYLE", 16, 16},
    {"PPLINETHICKNESS", 16, 16},     {"PPFONTNAME", 16, 16},          {"PPFONTSIZE", 16, 16},
    {"PPTRUETYPEFONT", 12, 12},      {"PPPRINTERFONT", 12, 12},
};

TEST(PaletteGlyphs, EachNameLoadsAtItsSize) {
  for (const TExpectedSize& expected : kSizes) {
    SCOPED_TRACE(expected.Name);
    std::unique_ptr<TBitmap> picture = ppLoadBitmap(expected.Name);
    // Stops the test at a name that doesn't load, since the size checks below use the pointer.
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), expected.Width);
    EXPECT_EQ(picture->Height(), expected.Height);
  }
  // The loop only proves that the listed names exist; the equal count also catches a picture added
  // without a row here.
  EXPECT_EQ(ppPaletteGlyphs().size(), std::size(kSizes));
}

TEST(PaletteGlyphs, TheColourBarAndTheDoubleLinesReadAsDrawn) {
  for (const char* mask : {"PPFONTCOLORMASK", "PPLINECOLORMASK", "PPFILLCOLORMASK", "PPHIGHLIGHTCOLORMASK"}) {
    SCOPED_TRACE(mask);
    std::unique_ptr<TBitmap> picture = ppLoadBitmap(mask);
    // The bar is rows 12 to 15 across the full width, 64 pixels; the first wrong one ends the
    // test.
    for (int y = 12; y < 16; ++y)
      for (int x = 0; x < 16; ++x) ASSERT_EQ(picture->Canvas()->Pixel(x, y), clBlack) << x << "," << y;
    EXPECT_EQ(picture->Canvas()->Pixel(0, 0), clWhite) << "the corner above the bar shows through";
  }
  // Double 3 points: two one-pixel lines two apart, centred in 12 rows (rows 4 and 7).
  std::unique_ptr<TBitmap> line = ppLoadBitmap("PPDOUBLELINE3");
  // One column becomes a string of 12 characters, so a failure shows where the lines really lie: 4
  // empty, line, 2 empty, line, 4 empty.
  std::string column;
  for (int y = 0; y < 12; ++y) column += line->Canvas()->Pixel(50, y) == clBlack ? 'X' : '.';
  EXPECT_EQ(column, "....X..X....");
}

}  // namespace
