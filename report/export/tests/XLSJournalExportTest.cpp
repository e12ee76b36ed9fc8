// The journal-shaped report with a logo exported to a worksheet through the print flow, read
// back by the office suite (converted to .xlsx) and openpyxl: every text in its row and
// column, amounts as numbers equal to the table's, formats, fonts, alignment and the logos'
// anchors.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "platform/runtime/tests/FileCheck.h"
#include "report/engine/Image.h"
#include "report/engine/tests/JournalShapedReport.h"
#include "report/export/ExportDevices.h"
#include "report/export/tests/OfficeConversion.h"
#include "report/foundation/PrintFlow.h"
#include "report/foundation/tests/ReportFixture.h"

namespace {

// Prints "row:col=value|number format|bold|colour|horizontal|wrap" per cell (1-based as
// openpyxl counts, the value's repr), and "anchor=from col,from row,to col,to row" per picture
// of the sheet's drawing (0-based, as the drawing stores them).
const char* const kReadWorkbook = R"(
import re, sys, zipfile, openpyxl
path = sys.argv[1]
sheet = openpyxl.load_workbook(path).worksheets[0]
for row in sheet.iter_rows():
    for cell in row:
        if cell.value is None:
            continue
        colour = cell.font.color.rgb if cell.font.color is not None else None
        print(f"{cell.row}:{cell.column}={cell.value!r}|{cell.number_format}|{bool(cell.font.b)}|{colour}|"
              f"{cell.alignment.horizontal}|{bool(cell.alignment.wrap_text)}")
with zipfile.ZipFile(path) as z:
    for name in sorted(n for n in z.namelist() if n.startswith('xl/drawings/drawing')):
        xml = z.read(name).decode()
        for anchor in re.findall(r'<xdr:twoCellAnchor.*?</xdr:twoCellAnchor>', xml, re.S):
            cells = [re.search(f'<xdr:{p}>(\\d+)</xdr:{p}>', part).group(1)
                     for part in re.findall(r'<xdr:(?:from|to)>.*?</xdr:(?:from|to)>', anchor, re.S)
                     for p in ('col', 'row')]
            print("anchor=" + ",".join(cells))
)";

class XLSJournalExportTest : public JournalShapedFixture {
 protected:
  static constexpr Integer kRows = 250, kColumnWidth = 16934, kRowHeight = 4498;
  // The logo in the header, level with the company's name.
  static constexpr Integer kLogoLeft = 100000, kLogoTop = 1000, kLogoWidth = 10000, kLogoHeight = 8000;

  void SetUp() override {
    JournalShapedFixture::SetUp();
    RegisterJournalClasses();
    RegisterExportDevices();
    Build(kRows);
    auto* logo = new TppImage(form.get());
    logo->SetName("imgLogo");
    logo->SetBand(dynamic_cast<TppBand*>(form->FindComponent("ppHeaderBand1")));
    logo->SetmmLeft(kLogoLeft);
    logo->SetmmTop(kLogoTop);
    logo->SetmmWidth(kLogoWidth);
    logo->SetmmHeight(kLogoHeight);
    TBitmap picture(30, 20, pf24bit);
    picture.Canvas()->Brush()->SetColor(clNavy);
    picture.Canvas()->FillRect(TRect{0, 0, 30, 20});
    logo->Picture()->SetGraphic(&picture);
    // A colour that is not one of the palette's defaults.
    dynamic_cast<TppLabel*>(form->FindComponent("lblCompany"))->Font()->SetColor(static_cast<TColor>(RGB(255, 128, 0)));
  }
  void TearDown() override {
    ppSetProducerPrintFlow(nullptr);
    JournalShapedFixture::TearDown();
  }

  static int ColumnOf(Integer left) { return (journal::kMargin + left) / kColumnWidth; }

  TFixtureFolder folder_{"export-xls-journal"};
};

TEST_F(XLSJournalExportTest, EveryTextAmountAndLogoIsWhereTheSheetPutsIt) {
  const String file = folder_.File("journal.xls");
  ppInstallPrintFlow();
  report->SetShowPrintDialog(false);
  report->SetShowCancelDialog(false);
  report->SetDeviceType("ExcelFile");
  report->SetTextFileName(file);
  report->Print();
  ppSetProducerPrintFlow(nullptr);

  EXPECT_NE(RunCommand("file -b '" + file + "'").find("Microsoft Excel Worksheet"), String::npos);
  const std::filesystem::path folder = std::filesystem::path(file).parent_path();
  ASSERT_EQ(officetest::ConvertFiles({file}, "xlsx", folder), "");
  const auto script = folder / "read.py";
  std::ofstream(script) << kReadWorkbook;
  const String out = RunCommand("/usr/bin/python3 '" + script.string() + "' '" + (folder / "journal.xlsx").string() +
                                "' 2>&1");
  std::map<String, String> cells;
  std::vector<String> anchors;
  for (std::size_t start = 0; start < out.size();) {
    std::size_t end = out.find('\n', start);
    if (end == String::npos) end = out.size();
    const String line = out.substr(start, end - start);
    start = end + 1;
    const std::size_t eq = line.find('=');
    ASSERT_NE(eq, String::npos) << line;
    if (line.rfind("anchor=", 0) == 0) anchors.push_back(line.substr(eq + 1));
    else cells[line.substr(0, eq)] = line.substr(eq + 1);
  }
  const auto at = [&](int row, int column) {  // 0-based, as the writer counts
    const auto found = cells.find(std::to_string(row + 1) + ":" + std::to_string(column + 1));
    return found == cells.end() ? String("(none)") : found->second;
  };
  const String label = "|General|False|FF000000|left|False";
  const String title = "|General|True|FF000000|left|False";
  // An amount's format shows as many digits as the printed amount: "0.00", "00.00", ...
  const auto amountFormat = [](String text) {
    for (char& c : text)
      if (c >= '0' && c <= '9') c = '0';
    return "|" + text + "|False|FF000000|right|False";
  };

  // The table's amounts as the database layer reads them, in line order.
  std::vector<double> amounts;
  for (query->First(); !query->Eof(); query->Next()) amounts.push_back(query->FieldByName("AMOUNT")->AsFloat());
  ASSERT_EQ(amounts.size(), static_cast<std::size_t>(kRows));

  // Each page: the company's row with the logo beside it, the rows under the logo, the titles, the lines, the footer.
  const int perPage = journal::kRowsPerPage;
  const Integer logoTop = journal::kMargin + kLogoTop;
  const int logoRows = (logoTop + kLogoHeight) / kRowHeight - logoTop / kRowHeight;
  std::size_t cellCount = 0;
  int row = 0, line = 1;
  std::vector<String> expectedAnchors;
  while (line <= kRows) {
    expectedAnchors.push_back(std::to_string(ColumnOf(kLogoLeft)) + "," + std::to_string(row) + "," +
                              std::to_string(ColumnOf(kLogoLeft + kLogoWidth)) + "," + std::to_string(row + logoRows));
    EXPECT_EQ(at(row, 0), "'" + String(TJournalForm::kCompanyName) + "'|General|True|FFFF8000|left|False") << row;
    EXPECT_EQ(at(row, ColumnOf(220000)), "'Date :'" + title);
    row += logoRows + 1;
    for (const journal::Caption& c : journal::kHeaderLabels) {
      if (c.top != 14000) continue;  // the titles' row
      EXPECT_EQ(at(row, ColumnOf(c.left)), "'" + String(c.caption) + "'" + title) << row;
    }
    cellCount += 8;
    ++row;
    for (int n = 0; n < perPage && line <= kRows; ++n, ++line, ++row) {
      EXPECT_EQ(at(row, ColumnOf(0)), "'" + CostCentre(line) + "'" + label) << row;
      EXPECT_EQ(at(row, ColumnOf(30000)), "'" + GlCode(line) + "'" + label);
      EXPECT_EQ(at(row, ColumnOf(70000)), "'" + Description(line) + "'" + label);
      EXPECT_EQ(at(row, ColumnOf(135000)), "'" + Side(line) + "'" + label);
      const bool debit = Side(line) == "D";
      const String shown = at(row, ColumnOf(debit ? 150000 : 190000));
      // The report shows the amount rounded half up to cents.
      const long long cents = (std::llround(amounts[static_cast<std::size_t>(line - 1)] * 1000) + 5) / 10;
      EXPECT_EQ(std::llround(std::atof(shown.c_str()) * 100), cents) << row << " " << shown;
      EXPECT_EQ(shown.substr(shown.find('|')), amountFormat(AmountText(line))) << row;
      EXPECT_EQ(at(row, ColumnOf(debit ? 190000 : 150000)), "(none)") << row;  // the empty amount
      cellCount += 5;
    }
    EXPECT_EQ(at(row, 0), "'General ledger journal'" + title) << row;
    ++cellCount;
    ++row;
  }
  EXPECT_EQ(cells.size(), cellCount);
  EXPECT_EQ(anchors, expectedAnchors);
}

}  // namespace
