// The journal-shaped report exported to a Lotus and a Quattro worksheet through the print
// flow, both converted to CSV by the office suite in one call (text cells quoted, numbers not):
// every text in its row and column, the amounts as numbers.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "platform/runtime/tests/FileCheck.h"
#include "report/engine/tests/JournalShapedReport.h"
#include "report/export/ExportDevices.h"
#include "report/export/ExportFormats.h"
#include "report/export/tests/WorksheetRecords.h"
#include "report/export/tests/OfficeConversion.h"
#include "report/foundation/PrintFlow.h"
#include "report/foundation/tests/ReportFixture.h"

namespace {

class LotusJournalExportTest : public JournalShapedFixture {
 protected:
  static constexpr int kRows = 80;

  void SetUp() override {
    JournalShapedFixture::SetUp();
    RegisterJournalClasses();
    RegisterExportDevices();
    Build(kRows);
  }
  void TearDown() override {
    ppSetProducerPrintFlow(nullptr);
    JournalShapedFixture::TearDown();
  }

  void Export(const String& deviceType, const String& file) {
    ppInstallPrintFlow();
    report->SetShowPrintDialog(false);
    report->SetShowCancelDialog(false);
    report->SetDeviceType(deviceType);
    report->SetTextFileName(file);
    report->Print();
    ppSetProducerPrintFlow(nullptr);
    report->Reset();
  }

  // The CSV's rows, each cell as written (a text cell in its quotes).
  static std::vector<std::vector<String>> Rows(const std::filesystem::path& csv) {
    std::ifstream in(csv);
    std::vector<std::vector<String>> rows;
    for (String line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::vector<String> cells(1);
      for (char c : line)
        if (c == ',') cells.emplace_back();
        else cells.back() += c;
      rows.push_back(cells);
    }
    return rows;
  }

  static int ColumnOf(Integer left) { return (journal::kMargin + left) / 16934; }

  // Accented letters 437 holds, and a dash and a euro sign it lacks.
  static constexpr const char* kLabel = "Z\xFCrich \x96 5 \x80 \xE9t\xE9";

  static void TearDownTestSuite() {
    suiteFolder_.reset();
    problem_.clear();
  }

  // The suite's worksheets, the journal's and a short one of labels in each format, written
  // once into a folder the suite's tests share and converted to CSV by one call to the office
  // suite. Answers what went wrong, or an empty text.
  std::string Converted() {
    if (suiteFolder_) return problem_;
    suiteFolder_ = std::make_unique<TFixtureFolder>("export-lotus-suite");
    Export("LotusFile", SuiteFile("journal-lotus.wk1"));
    Export("QuattroFile", SuiteFile("journal-quattro.wq1"));
    // Five rows, since the office suite takes a shorter Quattro file for text.
    const auto write = [&](TExtraFormat& writer, const String& file) {
      TFileStream stream(SuiteFile(file), fmCreate);
      writer.Stream = &stream;
      writer.BeginDocument();
      writer.BeginPage();
      for (int row = 0; row < 5; ++row) sheettest::AddText(writer, 1000 + row * 6000, 0, kLabel);
      writer.EndPage();
      writer.EndDocument();
    };
    TWK1Format lotus;
    TWQ1Format quattro;
    write(lotus, "labels-lotus.wk1");
    write(quattro, "labels-quattro.wq1");
    problem_ = officetest::ConvertFiles({SuiteFile("journal-lotus.wk1"), SuiteFile("journal-quattro.wq1"),
                                         SuiteFile("labels-lotus.wk1"), SuiteFile("labels-quattro.wq1")},
                                        "csv", SuiteFolder(), "Text - txt - csv (StarCalc):44,34,76,1,,0,true");
    return problem_;
  }
  static String SuiteFile(const std::string& name) { return suiteFolder_->File(name); }
  static std::filesystem::path SuiteFolder() { return std::filesystem::path(SuiteFile("x")).parent_path(); }

  TFixtureFolder folder_{"export-lotus-journal"};
  static inline std::unique_ptr<TFixtureFolder> suiteFolder_;
  static inline std::string problem_;
};

TEST_F(LotusJournalExportTest, BothWorksheetsReadBackWithEveryTextAndAmountInItsCell) {
  ASSERT_EQ(Converted(), "");
  EXPECT_NE(RunCommand("file -b '" + SuiteFile("journal-lotus.wk1") + "'").find("Lotus 1-2-3"), String::npos);
  const std::filesystem::path folder = SuiteFolder();

  for (const char* stem : {"journal-lotus", "journal-quattro"}) {
    SCOPED_TRACE(stem);
    const auto rows = Rows(folder / (std::string(stem) + ".csv"));
    const auto at = [&](std::size_t row, int column) {
      return row < rows.size() && static_cast<std::size_t>(column) < rows[row].size()
                 ? rows[row][static_cast<std::size_t>(column)]
                 : String("(none)");
    };
    const auto quoted = [](const String& text) { return "\"" + text + "\""; };
    std::size_t row = 0;
    int line = 1;
    while (line <= kRows) {
      EXPECT_EQ(at(row, 0), quoted(TJournalForm::kCompanyName)) << row;
      EXPECT_EQ(at(row, ColumnOf(220000)), quoted("Date :"));
      ++row;
      for (const journal::Caption& c : journal::kHeaderLabels) {
        if (c.top != 14000) continue;
        EXPECT_EQ(at(row, ColumnOf(c.left)), quoted(c.caption)) << row;
      }
      ++row;
      for (int n = 0; n < journal::kRowsPerPage && line <= kRows; ++n, ++line, ++row) {
        EXPECT_EQ(at(row, ColumnOf(0)), quoted(CostCentre(line))) << row;
        EXPECT_EQ(at(row, ColumnOf(30000)), quoted(GlCode(line)));
        EXPECT_EQ(at(row, ColumnOf(70000)), quoted(Description(line)));
        EXPECT_EQ(at(row, ColumnOf(135000)), quoted(Side(line)));
        // The amount, a number, in its side's column; the other side's empty amount is 0.
        const bool debit = Side(line) == "D";
        EXPECT_EQ(at(row, ColumnOf(debit ? 150000 : 190000)), AmountText(line)) << row;
        EXPECT_EQ(at(row, ColumnOf(debit ? 190000 : 150000)), "0.00") << row;
      }
      EXPECT_EQ(at(row, 0), quoted("General ledger journal")) << row;
      ++row;
    }
    EXPECT_EQ(rows.size(), row);
  }
}

TEST_F(LotusJournalExportTest, LabelsReadBackInTheCharactersWritten) {
  ASSERT_EQ(Converted(), "");
  const std::filesystem::path folder = SuiteFolder();
  const String expected = "\"Z\u00FCrich - 5 E \u00E9t\u00E9\"";  // UTF-8, quoted as a text cell
  for (const char* stem : {"labels-lotus", "labels-quattro"}) {
    SCOPED_TRACE(stem);
    const auto rows = Rows(folder / (std::string(stem) + ".csv"));
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[4].at(0), expected);
  }
  // The other spreadsheet program reads Lotus files (it takes no Quattro file of this version).
  if (RunCommand("command -v ssconvert").empty()) GTEST_SKIP() << "ssconvert is not installed (gnumeric)";
  const String csv = folder_.File("labels-lotus.gnumeric.csv");
  RunCommand("ssconvert '" + SuiteFile("labels-lotus.wk1") + "' '" + csv + "' 2>&1");
  const auto rows = Rows(csv);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].at(0), expected);
}

}  // namespace
