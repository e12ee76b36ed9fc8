// 20,000 cells written as the payroll writes them (one range item moved by Address, its font
// attributes, then its text) and saved, against the same cells written directly with
// libxlsxwriter. Both check what they wrote.
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <cstdlib>

#include "office/Excel.h"
#include "platform/automation/CellAddress.h"
#include "platform/automation/benchmarks/BenchSupport.h"
#include "platform/runtime/SysUtils.h"

namespace {

constexpr int kRows = 2000;
constexpr int kColumns = 10;

const String& Folder() {
  static const BenchFolder folder;
  return folder.path;
}

// A header row in bold, then amounts with two decimals and a text in every fourth column.
String CellText(int row, int column) {
  if (row == 1) return "Heading " + IntToStr(column);
  if (column % 4 == 0) return "Account " + IntToStr(row * kColumns + column);
  return IntToStr(row * 3 + column) + ".50";
}

void BM_RangeItemProtocolAndSave(benchmark::State& state) {
  const String file = Folder() + "/protocol.xlsx";
  for (auto _ : state) {
    TOpExcel excel(nullptr);
    excel.Workbooks()->Add();
    excel.SetConnected(true);
    TOpExcelRange* range = excel.Workbooks()->GetItem(0)->Worksheets()->GetItem(0)->Ranges()->Add();
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 1; c <= kColumns; ++c) {
        range->SetAddress(FormatAddress(CellBlock{r, c, r, c}, false, false));
        range->SetFontAttributes(r == 1 ? TOpXlRangeFontAttributes{xlfaBold} : TOpXlRangeFontAttributes{});
        range->SetSimpleText(CellText(r, c));
      }
    }
    if (range->SimpleText() != "6010.5") std::abort();
    excel.Workbooks()->GetItem(0)->SaveAs(file);
    excel.SetConnected(false);
  }
  state.counters["peak_kB"] = PeakKilobytes();
}
BENCHMARK(BM_RangeItemProtocolAndSave)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LibxlsxwriterDirect(benchmark::State& state) {
  const String file = Folder() + "/direct.xlsx";
  for (auto _ : state) {
    lxw_workbook* wb = workbook_new(file.c_str());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 1; c <= kColumns; ++c) {
        const String text = CellText(r, c);
        if (r == 1) worksheet_write_string(ws, r - 1, c - 1, text.c_str(), bold);
        else if (c % 4 == 0) worksheet_write_string(ws, r - 1, c - 1, text.c_str(), nullptr);
        else worksheet_write_number(ws, r - 1, c - 1, std::stod(text), nullptr);
      }
    }
    if (workbook_close(wb) != LXW_NO_ERROR) std::abort();
  }
}
BENCHMARK(BM_LibxlsxwriterDirect)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
