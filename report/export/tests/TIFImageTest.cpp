// The TIFF writer's files read by libtiff's own tools: tiffinfo for the directories, the
// decoded strips (-d) and the colour maps (-c), tiffdump for the raw tag order and offsets.
// PackBits rows are checked against bytes worked out by hand, then decoded by libtiff.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "platform/runtime/tests/FileCheck.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/export/ExportRoutines.h"
#include "report/export/TIFImage.h"
#include "report/foundation/tests/ReportFixture.h"

namespace {

using Bytes = std::vector<Byte>;

// The tools come with scripts/packages.txt (libtiff-tools).
bool HaveLibtiffTools() { return RunCommand("command -v tiffdump && command -v tiffinfo").find("tiffinfo") != String::npos; }

// Writes the pages as one TIFF file and answers its name.
String WriteTiff(const TFixtureFolder& folder, const String& name, std::vector<TBitmap*> pages, Integer ppi = 96,
                 bool grayScale = false) {
  const String file = folder.File(name);
  TFileStream stream(file, fmCreate);
  TTIFImage tiff(stream);
  tiff.PixelsPerInch = ppi;
  tiff.GrayScale = grayScale;
  for (TBitmap* page : pages) tiff.AddPage(*page);
  tiff.WriteDirectories();
  return file;
}

// A bitmap of the format whose rows hold the given bytes (palette indices or packed bits).
// The palette, when given, is set first: the pixels keep their colours across a palette change.
std::unique_ptr<TBitmap> BitmapOfRows(TPixelFormat format, Integer width, const std::vector<Bytes>& rows,
                                      const std::vector<std::uint32_t>& palette = {}) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(format);
  bitmap->SetSize(width, static_cast<Integer>(rows.size()));
  if (!palette.empty()) bitmap->SetPalette(palette);
  for (std::size_t y = 0; y < rows.size(); ++y)
    std::copy(rows[y].begin(), rows[y].end(), static_cast<Byte*>(bitmap->ScanLine(static_cast<Integer>(y))));
  return bitmap;
}

// The decoded bytes of each directory's strip as `tiffinfo -d` prints them.
std::vector<Bytes> DecodedStrips(const String& file) {
  std::istringstream out(RunCommand("tiffinfo -d '" + file + "' 2>&1"));
  std::vector<Bytes> strips;
  String line;
  bool inStrip = false;
  while (std::getline(out, line)) {
    if (line.rfind("Strip 0:", 0) == 0) {
      strips.emplace_back();
      inStrip = true;
      continue;
    }
    if (line.rfind("===", 0) == 0 || line.rfind("TIFF Directory", 0) == 0) inStrip = false;
    if (!inStrip) continue;
    std::istringstream hex(line);
    unsigned value;
    while (hex >> std::hex >> value) strips.back().push_back(static_cast<Byte>(value));
  }
  return strips;
}

TEST(TIFImage, PackBitsRowsAreCodedAsWorkedOutByHandAndDecodeToTheirInput) {
  EnsureGuiApplication();
  Bytes distinct130(130);
  for (int i = 0; i < 130; ++i) distinct130[i] = static_cast<Byte>(i + 1);
  Bytes literal128 = {0x7F};
  literal128.insert(literal128.end(), distinct130.begin(), distinct130.begin() + 128);
  literal128.insert(literal128.end(), {0x00, 129, 0x00, 130});
  const struct {
    const char* name;
    Bytes row, coded;
  } cases[] = {
      {"200 equal bytes: a run of 128 then one of 72", Bytes(200, 0x5A), {0x81, 0x5A, 0xB9, 0x5A}},
      {"A B B C", {'A', 'B', 'B', 'C'}, {0x00, 'A', 0xFF, 'B', 0x00, 'C'}},
      {"130 distinct bytes: a full literal, then two single ones", distinct130, literal128},
      {"one byte", {0x07}, {0x00, 0x07}},
      {"a literal then a run", {1, 2, 3, 9, 9, 9}, {0x02, 1, 2, 3, 0xFE, 9}},
      {"zeros from the start", {0, 0, 0, 4}, {0xFE, 0, 0x00, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TTIFImage::PackBitsRow(c.row.data(), static_cast<Integer>(c.row.size())), c.coded);
  }
  ASSERT_TRUE(HaveLibtiffTools());
  // Each row as a one-row 8-bit page of its own width, all in one file: libtiff decodes them.
  TFixtureFolder folder("tif-packbits");
  std::vector<std::unique_ptr<TBitmap>> pages;
  std::vector<TBitmap*> pointers;
  for (const auto& c : cases) {
    pages.push_back(BitmapOfRows(pf8bit, static_cast<Integer>(c.row.size()), {c.row}));
    pointers.push_back(pages.back().get());
  }
  const String file = WriteTiff(folder, "packbits.tif", pointers);
  const std::vector<Bytes> strips = DecodedStrips(file);
  ASSERT_EQ(strips.size(), std::size(cases));
  for (std::size_t i = 0; i < strips.size(); ++i) EXPECT_EQ(strips[i], cases[i].row) << cases[i].name;
}

TEST(TIFImage, PagesOfEachFormatReadBackWithTheirDirectoriesSortedAndChained) {
  EnsureGuiApplication();
  ASSERT_TRUE(HaveLibtiffTools());
  TFixtureFolder folder("tif-pages");
  // 1 bit, 16 x 2: the rows' bits as given (0 black, 1 white).
  auto bilevel = BitmapOfRows(pf1bit, 16, {{0xF0, 0x0F}, {0xAA, 0x55}});
  // 8 bits, 3 x 2, palette indices; its palette has a colour of its own at 1.
  std::vector<std::uint32_t> colours = TBitmap(1, 1, pf8bit).Palette();
  colours[1] = 0xFF123456;
  auto palette8 = BitmapOfRows(pf8bit, 3, {{1, 1, 1}, {0, 1, 255}}, colours);
  // 4 bits, 795 wide: 398 bytes a row.
  TBitmap palette4;
  palette4.SetPixelFormat(pf4bit);
  palette4.SetSize(795, 2);
  ClearBitmap(palette4);
  // 24 bits, 2 x 1: red and blue.
  TBitmap rgb(2, 1, pf24bit);
  rgb.Canvas()->SetPixel(0, 0, clRed);
  rgb.Canvas()->SetPixel(1, 0, clBlue);
  // A 32-bit page goes through 24 bits: the same bytes as the RGB page.
  TBitmap deep(2, 1, pf32bit);
  deep.Canvas()->SetPixel(0, 0, clRed);
  deep.Canvas()->SetPixel(1, 0, clBlue);
  const String file = WriteTiff(folder, "pages.tif", {bilevel.get(), palette8.get(), &palette4, &rgb, &deep}, 300);

  const String info = RunCommand("tiffinfo -c '" + file + "' 2>&1");
  EXPECT_EQ(info.find("arning"), String::npos) << info;  // no warning at all, sorted tags included
  std::vector<String> directories;
  for (std::size_t at = info.find("=== TIFF directory"); at != String::npos;) {
    const std::size_t next = info.find("=== TIFF directory", at + 1);
    directories.push_back(info.substr(at, next == String::npos ? String::npos : next - at));
    at = next;
  }
  ASSERT_EQ(directories.size(), 5u) << info;
  const struct {
    const char* size;
    const char* bits;
    const char* photometric;
    const char* compression;
  } expected[] = {
      {"Image Width: 16 Image Length: 2", "Bits/Sample: 1", "min-is-black", "None"},
      {"Image Width: 3 Image Length: 2", "Bits/Sample: 8", "palette color", "PackBits"},
      {"Image Width: 795 Image Length: 2", "Bits/Sample: 4", "palette color", "PackBits"},
      {"Image Width: 2 Image Length: 1", "Bits/Sample: 8", "RGB color", "None"},
      {"Image Width: 2 Image Length: 1", "Bits/Sample: 8", "RGB color", "None"},
  };
  for (std::size_t d = 0; d < 5; ++d) {
    SCOPED_TRACE(directories[d]);
    EXPECT_NE(directories[d].find(expected[d].size), String::npos);
    EXPECT_NE(directories[d].find("Compression Scheme: " + String(expected[d].compression)), String::npos);
    EXPECT_NE(directories[d].find("Photometric Interpretation: " + String(expected[d].photometric)), String::npos);
    EXPECT_NE(directories[d].find("Resolution: 300, 300 pixels/inch"), String::npos);
    if (d > 0) {
      EXPECT_NE(directories[d].find(expected[d].bits), String::npos);
    }
  }
  EXPECT_NE(directories[3].find("Samples/Pixel: 3"), String::npos);
  EXPECT_NE(directories[4].find("Samples/Pixel: 3"), String::npos);
  // The colour map: the palette x 256, red, green and blue in three runs (tiffinfo shows the
  // 16-bit values per index).
  for (const Integer index : {0, 1, 255}) {
    const std::uint32_t colour = palette8->Palette()[index];
    char entry[40];
    std::snprintf(entry, sizeof entry, "%5d: %5u %5u %5u", index, (colour >> 16 & 0xFF) * 256,
                  (colour >> 8 & 0xFF) * 256, (colour & 0xFF) * 256);
    EXPECT_NE(directories[1].find(entry), String::npos) << entry;
  }
  EXPECT_NE(directories[1].find("    1:  4608 13312 22016"), String::npos);

  const std::vector<Bytes> strips = DecodedStrips(file);
  ASSERT_EQ(strips.size(), 5u);
  EXPECT_EQ(strips[0], (Bytes{0xF0, 0x0F, 0xAA, 0x55}));
  EXPECT_EQ(strips[1], (Bytes{1, 1, 1, 0, 1, 255}));
  EXPECT_EQ(strips[2].size(), 2u * 398);
  EXPECT_EQ(strips[3], (Bytes{255, 0, 0, 0, 0, 255}));
  EXPECT_EQ(strips[4], strips[3]);

  // Raw tags ascending in every directory; the header's offset names the first directory.
  const String dump = RunCommand("tiffdump '" + file + "' 2>&1");
  std::istringstream lines(dump);
  String line;
  int previous = 0, count = 0;
  long firstOffset = -1;
  while (std::getline(lines, line)) {
    if (line.rfind("Directory ", 0) == 0) {
      if (firstOffset < 0) firstOffset = std::stol(line.substr(line.find("offset ") + 7));
      previous = 0;
      ++count;
      continue;
    }
    const std::size_t open = line.find(" ("), close = line.find(") ");
    if (open == String::npos || close == String::npos || count == 0) continue;
    const int tag = std::stoi(line.substr(open + 2, close - open - 2));
    EXPECT_GT(tag, previous) << line;
    previous = tag;
  }
  EXPECT_EQ(count, 5) << dump;
  const String bytes = ReadFixtureFile(file);
  ASSERT_GE(bytes.size(), 8u);
  EXPECT_EQ(bytes.substr(0, 4), String("II*\0", 4));
  long atByte4 = 0;
  for (int i = 7; i >= 4; --i) atByte4 = atByte4 * 256 + static_cast<Byte>(bytes[i]);
  EXPECT_EQ(atByte4, firstOffset);
}

TEST(TIFImage, GrayScaleTurnsTrueColourPagesIntoGrayBytes) {
  EnsureGuiApplication();
  ASSERT_TRUE(HaveLibtiffTools());
  TFixtureFolder folder("tif-gray");
  TBitmap page(3, 1, pf24bit);
  page.Canvas()->SetPixel(0, 0, clWhite);
  page.Canvas()->SetPixel(1, 0, static_cast<TColor>(RGB(200, 100, 50)));
  page.Canvas()->SetPixel(2, 0, clBlack);
  const String file = WriteTiff(folder, "gray.tif", {&page}, 96, true);
  const String info = RunCommand("tiffinfo '" + file + "' 2>&1");
  EXPECT_NE(info.find("Photometric Interpretation: min-is-black"), String::npos) << info;
  EXPECT_NE(info.find("Bits/Sample: 8"), String::npos) << info;
  EXPECT_EQ(info.find("arning"), String::npos) << info;
  // trunc(0.299 x 200 + 0.587 x 100 + 0.114 x 50) = trunc(124.2).
  EXPECT_EQ(DecodedStrips(file), (std::vector<Bytes>{{255, 124, 0}}));
}

}  // namespace
