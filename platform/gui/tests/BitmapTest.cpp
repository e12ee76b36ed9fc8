// Bitmaps: row layout and palettes, scan lines drawn on the canvas, loading and saving every format,
// bad data and resources.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/Streams.h"

namespace {

// Bitmaps are checked against files assembled byte by byte, against their own scan lines and
// against what their canvas reads back. Le32 and Headers build the expected start of a file
// without using the bitmap class, and a test appends palette and rows before comparing with
// SaveToBytes. Paint and Rows turn letters into pixels and back: '#' is black, '.' white, and r, g
// and b are colours.
std::vector<Byte> Le32(std::uint32_t v) {
  return {static_cast<Byte>(v), static_cast<Byte>(v >> 8), static_cast<Byte>(v >> 16), static_cast<Byte>(v >> 24)};
}

// A hand-assembled file header and info header for a w×h bitmap of the given depth.
std::vector<Byte> Headers(std::uint32_t w, std::uint32_t h, std::uint16_t bits, std::uint32_t paletteBytes,
                          std::uint32_t imageBytes) {
  // Only the 14-byte file header and the 40-byte info header are made here; the caller appends
  // exactly the palette and image bytes it announced.
  std::vector<Byte> out{'B', 'M'};
  auto add = [&](const std::vector<Byte>& b) { out.insert(out.end(), b.begin(), b.end()); };
  add(Le32(14 + 40 + paletteBytes + imageBytes));
  add(Le32(0));
  // Where the pixels start: 54 without a palette, 62 with the 8-byte monochrome one.
  add(Le32(14 + 40 + paletteBytes));
  add(Le32(40));
  add(Le32(w));
  add(Le32(h));
  // One plane, then the depth, each as two bytes with the low one first. The depth's high byte is
  // fixed at 0.
  out.insert(out.end(), {1, 0, static_cast<Byte>(bits), 0});
  add(Le32(0));
  add(Le32(imageBytes));
  // Two resolutions and two palette counts; a count of 0 means the full palette for the depth.
  for (int i = 0; i < 4; ++i) add(Le32(0));
  return out;
}

TEST(BitmapFiles, TwentyFourBitRowsAreBottomUpBgrPaddedToFourBytes) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  Paint(b, {"r.", "#b"});
  std::vector<Byte> expected = Headers(2, 2, 24, 0, 16);
  // Bottom row first: black, blue; then red, white; each 6 bytes + 2 padding.
  const Byte rows[] = {0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0};
  expected.insert(expected.end(), std::begin(rows), std::end(rows));
  EXPECT_EQ(b.SaveToBytes(), expected);
}

TEST(BitmapFiles, MonochromeHasATwoColourPaletteAndMsbFirstBits) {
  TBitmap b;
  b.SetMonochrome(true);
  Paint(b, {"#..#....##", ".........."});
  // Ten pixels need 2 bytes, padded to 4, so two rows take 8; the palette is two entries of 4
  // bytes.
  std::vector<Byte> expected = Headers(10, 2, 1, 8, 8);
  const Byte palette[] = {0, 0, 0, 0, 255, 255, 255, 0};
  expected.insert(expected.end(), std::begin(palette), std::end(palette));
  // A set bit is white. The bottom row comes first, ten ones: FF C0. The top row "#..#....##"
  // reads 01101111 00, which is 6F 00.
  const Byte rows[] = {0xFF, 0xC0, 0, 0, 0x6F, 0x00, 0, 0};
  expected.insert(expected.end(), std::begin(rows), std::end(rows));
  EXPECT_EQ(b.SaveToBytes(), expected);
  auto* row = static_cast<Byte*>(b.ScanLine(0));
  EXPECT_EQ(row[0], 0x6F);
  EXPECT_EQ(row[1], 0x00);
}

TEST(BitmapFiles, ScanLineWritesShowOnTheCanvas) {
  TBitmap b(3, 2, pf24bit);
  // At 3 bytes a pixel, bytes 3 to 5 of the row are the pixel at x = 1.
  auto* row = static_cast<Byte*>(b.ScanLine(1));
  row[3] = 0;    // blue
  row[4] = 0;    // green
  row[5] = 255;  // red
  EXPECT_EQ(b.Canvas()->Pixel(1, 1), clRed);
  b.Canvas()->SetPixel(0, 0, clBlue);
  EXPECT_EQ(static_cast<Byte*>(b.ScanLine(0))[0], 255);
}

TEST(BitmapFiles, LoadsWhatItSavesInEveryFormat) {
  for (TPixelFormat f : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit}) {
    TBitmap b;
    b.SetPixelFormat(f);
    Paint(b, {"r.#", "gb."});
    // Two colours cannot hold the coloured picture, so this format gets a black and white one.
    if (f == pf1bit) Paint(b, {"#.#", "..#"});
    TMemoryStream stream;
    b.SaveToStream(stream);
    // Saving leaves the stream at its end, and loading reads from the current position.
    stream.SetPosition(0);
    TBitmap c;
    c.LoadFromStream(stream);
    EXPECT_EQ(c.PixelFormat(), f);
    EXPECT_EQ(Rows(c), Rows(b)) << f;
  }
}

TEST(BitmapFiles, BadDataRaisesAndNamesTheFile) {
  TBitmap b;
  const Byte junk[] = {'B', 'M', 1, 2, 3};
  EXPECT_THROW(b.LoadFromBytes(junk, sizeof junk), EInvalidGraphic);
  // A row would take 180000 bytes and the image 10.8 billion, more than 32 bits can count, and no
  // pixel data follows.
  std::vector<Byte> huge = Headers(60000, 60000, 24, 0, 0);
  EXPECT_THROW(b.LoadFromBytes(huge.data(), huge.size()), EInvalidGraphic);
  const String name = ::testing::TempDir() + "broken.bmp";
  {
    // The block closes the file before it is opened again by name.
    TFileStream f(name, fmCreate);
    f.WriteBuffer(junk, sizeof junk);
  }
  try {
    b.LoadFromFile(name);
    FAIL();
  } catch (const EInvalidGraphic& e) {
    EXPECT_NE(e.Message().find("broken.bmp"), String::npos) << e.Message();
  }
}

TEST(BitmapFiles, TransparentColourAndResources) {
  TBitmap b;
  Paint(b, {"..", "r."});
  // With no colour set, the bottom-left pixel decides; it is the only red one here.
  EXPECT_EQ(b.TransparentColor(), clRed);
  b.SetTransparentColor(clWhite);
  EXPECT_EQ(b.TransparentMode(), tmFixed);
  // Static, so the registered bytes stay valid after the test returns.
  static const std::vector<Byte> bytes = b.SaveToBytes();
  RegisterGraphicResource("TESTGLYPH", bytes.data(), bytes.size());
  TBitmap c;
  c.LoadFromResourceName("TestGlyph");
  EXPECT_EQ(Rows(c), Rows(b));
  EXPECT_THROW(c.LoadFromResourceName("NOSUCH"), EResNotFound);
}

TEST(BitmapFiles, TransparentDrawLeavesTheKeyColourAlone) {
  EnsureGuiApplication();
  TBitmap glyph, dest;
  Paint(glyph, {"r.", ".r"});
  glyph.SetTransparent(true);
  glyph.SetTransparentColor(clWhite);
  Paint(dest, {"bbb", "bbb"});
  // The glyph covers columns 1 and 2. In the top row its red lands on column 1 and its white
  // leaves column 2 blue, giving "brb".
  dest.Canvas()->Draw(1, 0, &glyph);
  EXPECT_EQ(Rows(dest), (std::vector<std::string>{"brb", "bbr"}));
}

// A bitmap made empty and sized afterwards draws what it is given, whether its canvas was
// taken before or after the size, and again after it grows.
TEST(BitmapFiles, ABitmapSizedAfterCreationDrawsThePixelsItIsGiven) {
  struct Order {
    const char* name;
    bool canvasFirst;
    TPixelFormat format;
  };
  for (const Order& o : {Order{"canvas after the size", false, pfDevice}, Order{"canvas before the size", true, pfDevice},
                         Order{"24-bit, canvas before the size", true, pf24bit}}) {
    TBitmap b;
    b.SetPixelFormat(o.format);
    TCanvas* canvas = o.canvasFirst ? b.Canvas() : nullptr;
    b.SetWidth(20);
    b.SetHeight(10);
    if (!canvas) canvas = b.Canvas();
    canvas->Brush()->SetColor(clWhite);
    canvas->FillRect(Rect(0, 0, 20, 10));
    canvas->Brush()->SetColor(clRed);
    canvas->FillRect(Rect(5, 2, 15, 8));
    EXPECT_EQ(b.Canvas()->Pixel(10, 5), clRed) << o.name;
    EXPECT_EQ(b.Canvas()->Pixel(1, 1), clWhite) << o.name;
    // What it holds is what it draws elsewhere.
    TBitmap target(20, 10);
    target.Canvas()->Draw(0, 0, &b);
    EXPECT_EQ(target.Canvas()->Pixel(10, 5), clRed) << o.name;
    EXPECT_EQ(target.Canvas()->Pixel(1, 1), clWhite) << o.name;
    // Grown, the kept canvas draws on the new surface.
    b.SetSize(40, 10);
    // The old pointer is used on purpose: column 35 did not exist while the bitmap was 20 wide.
    canvas->Brush()->SetColor(clBlue);
    canvas->FillRect(Rect(30, 0, 40, 10));
    EXPECT_EQ(b.Canvas()->Pixel(35, 5), clBlue) << o.name;
  }
}

}  // namespace
