// The Lotus and Quattro worksheet writers driven through their protocol into a memory stream,
// against records written out field by field.
#include <gtest/gtest.h>

#include "platform/gui/tests/GuiTestSupport.h"
#include "report/export/ExportFormats.h"
#include "report/export/ExportRoutines.h"
#include "report/export/tests/WorksheetRecords.h"

namespace {

using sheettest::AddText;
using sheettest::Hex;

// Runs one page through a fresh writer of the kind; the file's bytes.
template <class Writer>
String WriteOnePage(const std::function<void(Writer&)>& fill, Integer startRow = 0) {
  Writer writer;
  TMemoryStream stream;
  writer.Stream = &stream;
  writer.BeginDocument();
  writer.Row = startRow;
  writer.BeginPage();
  fill(writer);
  writer.EndPage();
  writer.EndDocument();
  return StreamBytes(stream);
}

const String kLotusBOF = Hex("00 00 02 00 06 04"), kQuattroBOF = Hex("00 00 02 00 20 51");
const String kEOF = Hex("01 00 00 00");

class LotusFormatsTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiApplication(); }
};

TEST_F(LotusFormatsTest, LabelsAndNumbersAreTheirRecordsBetweenBOFAndEOF) {
  const auto fill = [](TExtraFormat& w) {
    AddText(w, 1000, 2 * 16934, "Total");
    AddText(w, 10000, 16934, "1,234.50", 4);
    AddText(w, 20000, 0, "", 3);
  };
  const String numbers = Hex("0E 00 0D 00 82 01 00 04 00 00 00 00 00 00 4A 93 40") +
                         Hex("0E 00 0D 00 80 00 00 05 00 00 00 00 00 00 00 00 00");
  EXPECT_EQ(WriteOnePage<TWK1Format>(fill, 3),
            kLotusBOF + Hex("0F 00 0C 00 FF 02 00 03 00 27") + "Total" + Hex("00") + numbers + kEOF);
  EXPECT_EQ(WriteOnePage<TWQ1Format>(fill, 3),
            kQuattroBOF + Hex("0F 00 0C 00 FF 02 00 03 00 27 05") + "Total" + numbers + kEOF);
}

TEST_F(LotusFormatsTest, OnlyTextsMakeCellsAndRowsInColumnsOfTheirOwn) {
  TBitmap bitmap(2, 2, pf24bit);
  const auto fill = [&](TExtraFormat& w) {
    // A band of a check box, a picture and a bar code: no cell, no row.
    AddText(w, 1000, 0, "x")->Kind = rkCheckBox;
    w.AddImageItem(1000, 20000, 3000, 3000)->Picture()->SetGraphic(&bitmap);
    TReportImageItem* code = w.AddImageItem(1000, 40000, 3000, 3000);
    code->Picture()->SetGraphic(&bitmap);
    code->Kind = rkBarCode;
    // Two texts of one column: the second goes into the next.
    AddText(w, 10000, 100, "a");
    AddText(w, 10000, 200, "b");
  };
  const String expected = Hex("0F 00 08 00 FF 00 00 00 00 27") + "a" + Hex("00") +
                          Hex("0F 00 08 00 FF 01 00 00 00 27") + "b" + Hex("00");
  EXPECT_EQ(WriteOnePage<TWK1Format>(fill), kLotusBOF + expected + kEOF);
}

TEST_F(LotusFormatsTest, LongLabelsMemosAndNumbersThatDoNotReadAsNumbers) {
  const String long300(300, 'L');
  const auto fill = [&](TExtraFormat& w) {
    AddText(w, 1000, 0, long300);
    TReportTextItem* memo = AddText(w, 10000, 0, "one two three");
    memo->IsMemo = true;
    memo->WrappedText()->Add("one");
    memo->WrappedText()->Add("two");
    memo->WrappedText()->Add("three");
    AddText(w, 20000, 0, "n/a", 4);
    AddText(w, 20000, 20000, "12.00-", 4);
    AddText(w, 20000, 40000, "  ", 4);
  };
  // The memo's lines keep their line feeds, each CR a blank.
  const String memo = "one \ntwo \nthree \n";
  const String tail = Hex("0F 00 18 00 FF 00 00 01 00 27") + memo + Hex("00") +   //
                      Hex("0F 00 0A 00 FF 00 00 02 00 27") + "n/a" + Hex("00") +  //
                      Hex("0F 00 0D 00 FF 01 00 02 00 27") + "12.00-" + Hex("00") +
                      Hex("0E 00 0D 00 82 02 00 02 00 00 00 00 00 00 00 00 00");
  // Lotus: the 300 characters whole, length 307.
  EXPECT_EQ(WriteOnePage<TWK1Format>(fill),
            kLotusBOF + Hex("0F 00 33 01 FF 00 00 00 00 27") + long300 + Hex("00") + tail + kEOF);
  // Quattro: cut to the 255 its length byte holds.
  const String quattro = WriteOnePage<TWQ1Format>(fill);
  EXPECT_EQ(quattro.substr(0, 6 + 10 + 1 + 255),
            kQuattroBOF + Hex("0F 00 06 01 FF 00 00 00 00 27 FF") + String(255, 'L'));
  EXPECT_EQ(quattro.substr(6 + 11 + 255, 11), Hex("0F 00 18 00 FF 00 00 01 00 27 11"));
}

TEST_F(LotusFormatsTest, ADocumentPastTheLastRowStopsWithAClearError) {
  const auto fill = [](TExtraFormat& w) { AddText(w, 1000, 0, "x"); };
  EXPECT_NO_THROW(WriteOnePage<TWK1Format>(fill, 65535));
  try {
    WriteOnePage<TWQ1Format>(fill, 65536);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_NE(String(e.what()).find("65,536 rows"), String::npos) << e.what();
  }
}

TEST_F(LotusFormatsTest, LabelsAreInTheDosCodePageWithTheNearestCharacterForWhatItLacks) {
  // "Zürich – 5 €": ü is 0x81 in code page 437, which has no dash or euro sign.
  const auto fill = [](TExtraFormat& w) { AddText(w, 1000, 0, "Z\xFCrich \x96 5 \x80"); };
  const String label = "Z" + Hex("81") + "rich - 5 E";
  EXPECT_EQ(WriteOnePage<TWK1Format>(fill),
            kLotusBOF + Hex("0F 00 13 00 FF 00 00 00 00 27") + label + Hex("00") + kEOF);
  EXPECT_EQ(WriteOnePage<TWQ1Format>(fill),
            kQuattroBOF + Hex("0F 00 13 00 FF 00 00 00 00 27 0C") + label + kEOF);
}

}  // namespace
