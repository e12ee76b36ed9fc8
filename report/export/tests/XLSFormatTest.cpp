// The worksheet writer driven through its protocol into a memory stream: the whole file of an
// empty report, cell, row and picture records, and the registrations, all against bytes
// worked out by hand from the record layouts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/WriteFailureHook.h"
#include "report/export/ExportFormats.h"
#include "report/export/ExportRoutines.h"
#include "report/export/tests/WorksheetRecords.h"

namespace {

using sheettest::Hex;
using sheettest::Records;
using sheettest::RecordsWithId;
using sheettest::Repeat;

class XLSFormatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    writer_.Stream = &stream_;
  }
  void TearDown() override {
    if (writer_.Buffer()) writer_.AbandonDocument();
  }

  TXLSFormatOptions& Options() { return *writer_.GlobalOptions()->XLS(); }

  TReportTextItem* Text(Integer top, Integer left, const String& text, Byte alignment = 0) {
    return sheettest::AddText(writer_, top, left, text, 0, alignment);
  }

  String End() {
    writer_.EndDocument();
    return StreamBytes(stream_);
  }

  // The cell records of a file: those between DIMENSIONS and WINDOW1.
  static std::vector<sheettest::SheetRecord> Cells(const String& file) {
    std::vector<sheettest::SheetRecord> cells;
    bool inside = false;
    for (auto& record : Records(file)) {
      if (record.Id == 0x003D) break;
      if (inside) cells.push_back(record);
      if (record.Id == 0x0200) inside = true;
    }
    return cells;
  }

  TMemoryStream stream_;
  TXLSFormat writer_;
};

String FormatRecord(const String& text) {
  return Hex("1E 04") + WordToBytes(static_cast<Integer>(text.size()) + 3) + Hex("00 00") +
         static_cast<char>(text.size()) + text;
}

// The 34 built-in number formats as the worksheet lists them.
const char* const kBuiltInFormats[] = {
    R"(General)",
    R"(0)",
    R"(0.00)",
    R"(#,##0)",
    R"(#,##0.00)",
    R"(#,##0_);\(#,##0\))",
    R"(#,##0_);[Red]\(#,##0\))",
    R"(#,##0.00_);\(#,##0.00\))",
    R"(#,##0.00_);[Red]\(#,##0.00\))",
    R"("$"#,##0_);\("$"#,##0\))",
    R"("$"#,##0_);[Red]\("$"#,##0\))",
    R"("$"#,##0.00_);\("$"#,##0.00\))",
    R"("$"#,##0.00_);[Red]\("$"#,##0.00\))",
    R"(0%)",
    R"(0.00%)",
    R"(0.00E+00)",
    R"(#\ ?/?)",
    R"(#\ ??/??)",
    R"(m/d/yyyy)",
    R"(d\-mmm\-yy)",
    R"(d\-mmm)",
    R"(mmm\-yy)",
    R"(h:mm\ AM/PM)",
    R"(h:mm:ss\ AM/PM)",
    R"(h:mm)",
    R"(h:mm:ss)",
    R"(m/d/yyyy\ h:mm)",
    R"(##0.0E+0)",
    R"(mm:ss)",
    R"(@)",
    R"(_("$"* #,##0_);_("$"* \(#,##0\);_("$"* "-"_);_(@_))",
    R"(_(* #,##0_);_(* \(#,##0\);_(* "-"_);_(@_))",
    R"(_("$"* #,##0.00_);_("$"* \(#,##0.00\);_("$"* "-"??_);_(@_))",
    R"(_(* #,##0.00_);_(* \(#,##0.00\);_(* "-"??_);_(@_))",
};

TEST_F(XLSFormatTest, AReportWithoutItemsIsTheWholeFixedWorksheet) {
  writer_.BeginDocument();
  writer_.BeginPage();
  writer_.EndPage();

  String expected = Hex("09 04 06 00 00 00 10 00 EC 15") + Hex("5C 00 70 00 00") + String(111, ' ');
  expected += Hex(
      "42 00 02 00 E4 04  0D 00 02 00 01 00  0C 00 02 00 64 00  0F 00 02 00 01 00  11 00 02 00 00 00"
      "10 00 08 00 FC A9 F1 D2 4D 62 50 3F  5F 00 02 00 01 00  0E 00 02 00 01 00  22 00 02 00 00 00"
      "2A 00 02 00 00 00  2B 00 02 00 00 00  82 00 02 00 01 00  80 00 08 00 00 00 00 00 00 00 00 00"
      "25 02 04 00 00 00 FF 00  8C 00 04 00 01 00 01 00  8D 00 02 00 00 00  81 00 02 00 C1 04");
  // The 16 default colours (indices 8 to 23), ahead of the fonts that refer to them.
  expected += Hex(
      "92 00 42 00 10 00  00 00 00 00  FF FF FF 00  FF 00 00 00  00 FF 00 00  00 00 FF 00  FF FF 00 00"
      "FF 00 FF 00  00 FF FF 00  80 00 00 00  00 80 00 00  00 00 80 00  80 80 00 00  80 00 80 00"
      "00 80 80 00  C0 C0 C0 00  80 80 80 00");
  // Arial 10 (200 twentieths), black (colour 8): regular, bold, bold italic, + underline, + strike-out.
  for (const char* style : {"00", "01", "03", "07", "0F"})
    expected += Hex("31 02 0C 00 C8 00") + Hex(style) + Hex("00 08 00 05") + "Arial";
  expected += Hex(
      "14 00 00 00  15 00 00 00  83 00 02 00 00 00  84 00 02 00 00 00"
      "26 00 08 00 00 00 00 00 00 00 E8 3F  27 00 08 00 00 00 00 00 00 00 E8 3F"
      "28 00 08 00 00 00 00 00 00 00 F0 3F  29 00 08 00 00 00 00 00 00 00 F0 3F"
      "A1 00 22 00 00 00 01 00 01 00 01 00 01 00 04 00 20 20 20 20"
      "00 00 00 00 00 00 E0 3F 00 00 00 00 00 00 E0 3F 20 20"
      "40 00 02 00 00 00  56 00 02 00 1B 00");
  for (const char* format : kBuiltInFormats) expected += FormatRecord(format);
  expected += Hex("19 00 02 00 00 00");
  const String xfHead = Hex("43 04 0C 00");
  expected += xfHead + Hex("00 00 F5 FF 20 00 00 CE 00 00 00 00");
  expected += Repeat(xfHead + Hex("01 00 F5 FF 20 F4 00 CE 00 00 00 00"), 2);
  expected += Repeat(xfHead + Hex("02 00 F5 FF 20 F4 00 CE 00 00 00 00"), 2);
  expected += Repeat(xfHead + Hex("00 00 F5 FF 20 F4 00 CE 00 00 00 00"), 10);
  expected += xfHead + Hex("00 00 01 00 20 00 00 CE 00 00 00 00");
  for (const char* format : {"21", "1F", "20", "1E"})
    expected += xfHead + Hex("01") + Hex(format) + Hex("F5 FF 20 F8 00 CE 00 00 00 00");
  expected += Hex(
      "93 02 04 00 10 90 03 FF  93 02 04 00 11 90 06 FF  93 02 04 00 12 90 04 FF"
      "93 02 04 00 13 90 07 FF  93 02 04 00 00 90 00 FF  93 02 04 00 14 90 05 FF");
  expected += Hex("55 00 02 00 08 00") + Hex("00 02 0A 00 00 00 00 00 00 00 00 00 00 00");
  expected += Hex(
      "3D 00 0A 00 F0 00 4B 00 0C 21 8B 1A 00 00  3E 02 0A 00 B6 00 00 00 00 00 00 00 00 00"
      "1D 00 0F 00 03 00 00 00 00 00 00 01 00 00 00 00 00 00 00");
  expected += Hex("AB 00 22 00 20 00") + String(32, '\xFF') + Hex("0A 00 00 00");

  const String file = End();
  EXPECT_EQ(file, expected);
  EXPECT_EQ(writer_.Buffer(), nullptr);  // the document's state is gone
}

TEST_F(XLSFormatTest, ARowOfALabelAndANumberWithRowSizing) {
  Options().RowSizing = true;
  writer_.BeginDocument();
  writer_.BeginPage();
  Text(1000, 0, "Name")->Height = 25400;  // an inch: 1440 twips
  Text(1500, 16934, "1,234.50", 2);
  writer_.EndPage();
  const String file = End();

  const auto cells = Cells(file);
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0].Body, Hex("00 00 00 00 01 00 A0 05 00 00 00 00 40 01 EF 00"));  // ROW
  EXPECT_EQ(cells[0].Id, 0x0208);
  EXPECT_EQ(cells[1].Id, 0x0204);  // LABEL in cell format 20
  EXPECT_EQ(cells[1].Body, Hex("00 00 00 00 14 00 04 00") + "Name");
  EXPECT_EQ(cells[2].Id, 0x0203);  // NUMBER 1234.5 in cell format 21
  EXPECT_EQ(cells[2].Body, Hex("00 00 01 00 15 00 00 00 00 00 00 4A 93 40"));

  // The new number format follows the built-in ones; the two cell formats follow the fixed.
  const auto formats = RecordsWithId(file, 0x041E);
  ASSERT_EQ(formats.size(), 35u);
  EXPECT_EQ(formats[34].Body, Hex("00 00 08") + "0,000.00");
  const auto xfs = RecordsWithId(file, 0x0443);
  ASSERT_EQ(xfs.size(), 22u);
  EXPECT_EQ(xfs[20].Body, Hex("00 00 00 00 01 00 00 00 00 00 00 00"));  // font 0, General, left
  EXPECT_EQ(xfs[21].Body, Hex("00 22 00 00 03 00 00 00 00 00 00 00"));  // font 0, format 34, right
  // Rows 0 to 1, columns 0 to 2.
  EXPECT_EQ(RecordsWithId(file, 0x0200)[0].Body, Hex("00 00 01 00 00 00 02 00 00 00"));
}

TEST_F(XLSFormatTest, ASmallPictureIsOneObjectItsHeaderAndItsRowsBottomFirst) {
  writer_.BeginDocument();
  writer_.BeginPage();
  TBitmap bitmap(3, 2, pf24bit);
  Paint(bitmap, {"rgb", ".#y"});
  // Half a column in, from row 0 to half of row 2: 512 of a column's 1024, 128 of a row's 256.
  TReportImageItem* item = writer_.AddImageItem(0, 16934 + 8467, 4498 * 2 + 2249, 16934);
  item->Picture()->SetGraphic(&bitmap);
  writer_.EndPage();
  const String file = End();

  const auto cells = Cells(file);
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0].Id, 0x005D);
  EXPECT_EQ(cells[0].Body, Hex("01 00 00 00 08 00 01 00 15 06"
                               "01 00 00 02 00 00 00 00 02 00 00 02 02 00 80 00"
                               "00 00 00 00 00 00 00 00 00 FF 01 00 00 00 09 00 00 00 00 00 00 00 00 00 01 00"));
  EXPECT_EQ(cells[1].Id, 0x007F);  // bitmap, 24 + 12 bytes, a 3 x 2 core header of 24 bits
  EXPECT_EQ(cells[1].Body, Hex("09 00 01 00 24 00 00 00 0C 00 00 00 03 00 02 00 01 00 18 00"));
  EXPECT_EQ(cells[2].Id, 0x003C);  // white, black, yellow; then red, green, blue: BGR, padded to 12
  EXPECT_EQ(cells[2].Body, Hex("FF FF FF 00 00 00 00 FF FF 00 00 00  00 00 FF 00 FF 00 FF 00 00 00 00 00"));
  EXPECT_EQ(writer_.PictureCount, 1);
  // The picture spans two rows below its own and the band one more.
  EXPECT_EQ(writer_.Row, 3);
}

TEST_F(XLSFormatTest, APictureSpanningRowsAdvancesTheRowAfterItsBandsCells) {
  writer_.BeginDocument();
  writer_.Row = 5;
  writer_.BeginPage();
  TBitmap bitmap(2, 2, pf24bit);
  writer_.AddImageItem(4000, 0, 10000, 16934)->Picture()->SetGraphic(&bitmap);
  // Beside it in the same band: a smaller picture and a text, both in the band's row.
  writer_.AddImageItem(4000, 40000, 2000, 16934)->Picture()->SetGraphic(&bitmap);
  Text(4000, 70000, "beside");
  writer_.EndPage();
  EXPECT_EQ(writer_.Row, 5 + 3 + 1);
  const String file = End();
  const auto objects = RecordsWithId(file, 0x005D);
  ASSERT_EQ(objects.size(), 2u);
  // Top row 5 at 4000/4498 of a row (227/256), bottom row 5 + 14000 div 4498 - 0 = 8 at 506/4498 (28/256).
  EXPECT_EQ(objects[0].Body.substr(10, 16), Hex("00 00 00 00 05 00 E3 00 01 00 00 00 08 00 1C 00"));
  // Left 40000: column 2 at 6132/16934 (370/1024); bottom row 5 + 1 at 1502/4498 (85/256).
  EXPECT_EQ(objects[1].Body.substr(10, 16), Hex("02 00 72 01 05 00 E3 00 03 00 72 01 06 00 55 00"));
  const auto labels = RecordsWithId(file, 0x0204);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].Body.substr(0, 4), Hex("05 00 04 00"));  // row 5, column 70000 div 16934
}

TEST_F(XLSFormatTest, BandsWithoutCellsOrPicturesAddNoRow) {
  writer_.BeginDocument();
  writer_.BeginPage();
  writer_.AddLineItem(1000, 0, 500, 20000)->Position = lpTopEdge;
  writer_.AddShapeItem(1200, 30000, 3000, 3000);
  Text(20000, 0, "after");
  writer_.EndPage();
  const auto labels = RecordsWithId(End(), 0x0204);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].Body.substr(0, 4), Hex("00 00 00 00"));  // row 0, column 0
}

TEST_F(XLSFormatTest, ThePaletteKeepsSixteenColoursAndGivesNewOnesFreeSlotsThenTheNearest) {
  writer_.BeginDocument();
  TFont font;
  // Fifteen colours not in the palette take the slots 23 down to 9 (8, black, is the fonts').
  for (int i = 0; i < 15; ++i) {
    font.SetColor(static_cast<TColor>(RGB(10 + i, 20, 30)));
    font.SetSize(8 + i);
    const Byte index = writer_.FontIndex(font);
    EXPECT_EQ(index, 6 + i);
    EXPECT_EQ(writer_.ColorIndex(font.Color()), 23 - i) << i;
  }
  // Then a colour matches the nearest entry, the lower index on a tie; a colour in the
  // palette is found again.
  const struct {
    TColor Color;
    Byte Index;
  } cases[] = {{static_cast<TColor>(RGB(0, 0, 0)), 8},
               {static_cast<TColor>(RGB(5, 5, 5)), 8},
               {static_cast<TColor>(RGB(250, 250, 250)), 9},  // the slot of white, now (24, 20, 30)
               {static_cast<TColor>(RGB(12, 20, 30)), 21},
               {static_cast<TColor>(RGB(0, 5, 20)), 8}};  // as near to black as to (10, 20, 30)
  for (const auto& c : cases) EXPECT_EQ(writer_.ColorIndex(c.Color), c.Index) << std::hex << c.Color;

  const auto palettes = RecordsWithId(End(), 0x0092);
  ASSERT_EQ(palettes.size(), 1u);
  ASSERT_EQ(palettes[0].Body.size(), 2u + 16 * 4);
  EXPECT_EQ(palettes[0].Body.substr(0, 10), Hex("10 00 00 00 00 00 18 14 1E 00"));
  EXPECT_EQ(palettes[0].Body.substr(62, 4), Hex("0A 14 1E 00"));
}

TEST_F(XLSFormatTest, FontsAndNumberFormatsPastAByteFallBackToTheFirst) {
  writer_.BeginDocument();
  TFont font;
  font.SetColor(clBlack);
  // Five built-in fonts take 0, 1, 2, 3 and 5; 250 more take 6 to 255.
  for (int i = 0; i < 250; ++i) {
    font.SetSize(11 + i);
    ASSERT_EQ(writer_.FontIndex(font), 6 + i);
  }
  font.SetSize(400);
  EXPECT_EQ(writer_.FontIndex(font), 0);
  font.SetSize(11);
  EXPECT_EQ(writer_.FontIndex(font), 6);
  // 34 built-in formats, 222 more up to 255.
  for (int i = 0; i < 222; ++i) ASSERT_EQ(writer_.FormatIndex("00." + String(static_cast<std::size_t>(i + 1), '0')), 34 + i);
  EXPECT_EQ(writer_.FormatIndex("#"), 0);
  const String file = End();
  EXPECT_EQ(RecordsWithId(file, 0x0231).size(), 255u);
  EXPECT_EQ(RecordsWithId(file, 0x041E).size(), 256u);
}

TEST_F(XLSFormatTest, ADocumentPastTheLastRowStopsWithAClearError) {
  writer_.BeginDocument();
  writer_.Row = 65534;  // the last row a word can number with room for the extent
  writer_.BeginPage();
  Text(1000, 0, "last");
  writer_.EndPage();
  EXPECT_EQ(writer_.Row, 65535);
  writer_.BeginPage();
  Text(1000, 0, "one too many");
  try {
    writer_.EndPage();
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_NE(String(e.what()).find("65,535 rows"), String::npos) << e.what();
  }
  writer_.AbandonDocument();
  EXPECT_EQ(writer_.Buffer(), nullptr);
  EXPECT_EQ(writer_.Stream, nullptr);
}

TEST_F(XLSFormatTest, RichTextBecomesOneLineInTheRichTextCellFormat) {
  class TFixedRichEdit : public TExtraCustomRichEdit {
   public:
    TFixedRichEdit() : TExtraCustomRichEdit(nullptr) {}
    String GetText() override { return "First\r\nSecond\rThird$\xB6" + String(300, 'x'); }
    String GetRTF() override { return String(); }
  };
  writer_.BeginDocument();
  writer_.BeginPage();
  writer_.AddRichTextItem(1000, 0, 4000, 40000)->SetRichEdit(std::make_unique<TFixedRichEdit>());
  writer_.AddRichTextItem(9000, 0, 4000, 40000);  // without its rich text: an empty label
  writer_.EndPage();
  const auto labels = RecordsWithId(End(), 0x0204);
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[1].Body, Hex("01 00 00 00 0F 00 00 00"));
  // Cut to 255 first: "First Second" (CR LF a blank), the lone CR and the marker removed.
  const String text = "First SecondThird" + String(255 - 21, 'x');
  EXPECT_EQ(labels[0].Body, Hex("00 00 00 00 0F 00") + WordToBytes(static_cast<Integer>(text.size())) + text);
}

TEST_F(XLSFormatTest, AFailedWriteReachesTheCallerAndAPictureWithoutPixelsIsLeftOut) {
  char name[] = "/tmp/xls-failed-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  {
    TFileStream file(name, fmCreate);
    writer_.Stream = &file;
    writer_.BeginDocument();
    writer_.BeginPage();
    writer_.AddImageItem(1000, 0, 4000, 4000);  // no picture at all
    Text(1000, 20000, "kept");
    writer_.EndPage();
    EXPECT_EQ(writer_.PictureCount, 0);
    FailNextFileWrite(ENOSPC);
    EXPECT_THROW(writer_.EndDocument(), Exception);
    ClearFileWriteFailure();
    EXPECT_EQ(writer_.Buffer(), nullptr);  // the document is gone all the same
    writer_.AbandonDocument();
  }
  std::remove(name);
  writer_.Stream = &stream_;
  writer_.BeginDocument();
  writer_.BeginPage();
  writer_.AddImageItem(1000, 0, 4000, 4000);
  writer_.EndPage();
  const String file = End();
  EXPECT_TRUE(RecordsWithId(file, 0x005D).empty());
  EXPECT_EQ(RecordsWithId(file, 0x0200)[0].Body, Hex("00 00 01 00 00 00 00 00 00 00"));  // one row, no cells
}

}  // namespace
