// The payroll's cell protocol end to end: a workbook written cell by cell through one range
// item and saved, then read back by independent programs; and a workbook made by another
// writer read back cell by cell.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "office/tests/ExcelFixture.h"
#include "platform/automation/DispatchCallSlot.h"
#include "platform/automation/Range.h"
#include "platform/runtime/FormatSettings.h"

namespace {

class CellProtocol : public ExcelTest {
 protected:
  // One cell as the payroll writes it: Address, then the formats, the text last.
  struct Cell {
    const char* address;
    const char* text;
    TOpXlRangeFontAttributes font;
    const char* numberFormat;
    TOpXlCellHorizAlign align;
  };
  static void Write(TOpExcelRange& range, const Cell& cell) {
    range.SetAddress(cell.address);
    range.SetFontAttributes(cell.font);
    if (cell.numberFormat) {
      DispatchCall(range.GetRangeInterface().Get(), kDispNumberFormat, DISPATCH_PROPERTYPUT, varEmpty,
                   {Variant(String(cell.numberFormat))});
    }
    range.SetHorizontalAlignment(cell.align);
    range.SetSimpleText(cell.text);
  }
};

const char* const kReadBack = R"(import sys, openpyxl
wb = openpyxl.load_workbook(open(sys.argv[1], 'rb'))
ws = wb.worksheets[0]
print('sheets=' + '|'.join(wb.sheetnames))
print('A1.bold=' + str(ws['A1'].font.b))
print('A1.h=' + str(ws['A1'].alignment.horizontal))
print('E2.format=' + ws['E2'].number_format)
print('E3.format=' + ws['E3'].number_format)
print('D2.type=' + ws['D2'].data_type)
print('D2.value=' + repr(ws['D2'].value))
print('E4.value=' + str(ws['E4'].value))
print('breaks=' + ','.join(str(b.id) for b in ws.row_breaks.brk))
print('widthE=%.6f' % ws.column_dimensions['E'].width)
)";

}  // namespace

TEST_F(CellProtocol, TheExportsCellsReachTheFileAsIndependentReadersSeeThem) {
  FormatSettingsScope settings;
  FormatSettings().ShortDateFormat = "dd/MM/yyyy";
  FormatSettings().DateSeparator = '/';
  TempFolder folder;
  const std::filesystem::path file = folder.Path() / "GLREPORT.XLS";

  TOpExcelWorkbook* book = excel->Workbooks()->Add();
  for (int i = 0; i < 3; ++i) book->Worksheets()->Add();
  excel->SetConnected(true);
  excel->SetVisible(true);
  TOpExcelRange* range = Sheet(0)->Ranges()->Add();
  range->SetName("CustomerRange");
  const Cell cells[] = {
      {"A1", "Journal", {xlfaBold}, nullptr, xlchaCenter},
      {"C2", "31/08/2006", {}, nullptr, xlchaLeft},
      {"D2", "'0012", {}, nullptr, xlchaLeft},
      {"E2", "1234.50", {}, "#,##0.00", xlchaRight},
      {"E3", "-150.00", {}, nullptr, xlchaRight},
      {"E4", "=SUM(E$2:E$3)", {xlfaBold}, nullptr, xlchaRight},
  };
  for (const Cell& cell : cells) Write(*excel->GetRangeByName("customerrange"), cell);
  const ComPtr<IDispatch> last = range->GetRangeInterface();
  DispatchCall(last.Get(), kDispPageBreak, DISPATCH_PROPERTYPUT, varEmpty, {Variant(1)});
  Variant columns;
  DispatchCall(last.Get(), kDispColumns, DISPATCH_PROPERTYGET, varDispatch, {}, &columns);
  DispatchCall(VarToDispatch(columns).Get(), kDispAutoFit, DISPATCH_METHOD, varEmpty, {});
  Sheet(0)->Activate();
  Sheet(0)->SetName(u"Journal 1");
  book->SaveAs(file.string());
  excel->SetConnected(false);
  ASSERT_TRUE(std::filesystem::exists(file));

  // gnumeric, recalculating: the values as the cells hold them.
  const auto rows = FirstSheetRecalculated(file);
  ASSERT_EQ(rows.size(), 4u);
  ASSERT_EQ(rows[1].size(), 5u);
  EXPECT_EQ(rows[0][0], "Journal");
  EXPECT_EQ(rows[1][2], "2006/08/31");
  EXPECT_EQ(rows[1][3], "0012");
  EXPECT_EQ(rows[1][4], "1234.5");
  EXPECT_EQ(rows[2][4], "-150");
  EXPECT_EQ(rows[3][4], "1084.5");

  // openpyxl: the formats, the text kept a text, the page break and the fitted column.
  const auto read = RunPython(kReadBack, file);
  EXPECT_EQ(read.at("sheets"), "Journal 1|Sheet2|Sheet3|Sheet4");
  EXPECT_EQ(read.at("A1.bold"), "True");
  EXPECT_EQ(read.at("A1.h"), "center");
  EXPECT_EQ(read.at("E2.format"), "#,##0.00");
  EXPECT_EQ(read.at("E3.format"), "General");
  EXPECT_EQ(read.at("D2.type"), "s");
  EXPECT_EQ(read.at("D2.value"), "'0012'");
  EXPECT_EQ(read.at("E4.value"), "=SUM(E$2:E$3)");
  EXPECT_EQ(read.at("breaks"), "3");
  // Fitted to "1084.5" alone: five digits of 7 pixels, a point and 5 of padding make under 7
  // characters, below both the standard 8.43 and the nearly 8 that "1,234.50" above it needs.
  const double width = std::stod(read.at("widthE"));
  EXPECT_GT(width, 6.0);
  EXPECT_LT(width, 7.5);
  for (const auto& [key, value] : read) EXPECT_NE(key[0], '!') << key;
}

TEST_F(CellProtocol, AnImportReadsAnotherWritersWorkbookCellByCell) {
  FormatSettingsScope settings;
  FormatSettings().ShortDateFormat = "dd/MM/yyyy";
  FormatSettings().DateSeparator = '/';
  const char* dir = std::getenv("KOVAR_SOURCE_DIR");
  const std::filesystem::path fixture = std::filesystem::path(dir ? dir : ".") / "office/tests/fixtures/imported.xlsx";
  excel->Workbooks()->Add()->SetFilename(fixture.string());
  excel->SetConnected(true);
  EXPECT_FALSE(excel->Visible());
  TOpExcelRange* range = Sheet(0)->Ranges()->Add();
  // The fixture's values (see its maker) as a person sees them: General numbers in up to 15
  // significant digits without separators, texts as they stand, dates in the short date.
  const struct {
    const char* address;
    const char* text;
  } expected[] = {
      {"A1", "Account"},    {"B1", "  spaced text "}, {"A2", "1234567.89012346"}, {"B2", "0.3"},
      {"C2", "-150"},       {"D2", "1,234.50"},       {"E2", "31/08/2006"},       {"F2", "0012"},
      {"G2", ""},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.address);
    range->SetAddress(e.address);
    EXPECT_EQ(range->SimpleText(), e.text);
  }
}
