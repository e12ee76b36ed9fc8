// A range item filled from a dataset model over a query of 10,000 rows of ten fields and saved,
// against a loop that reads the same query and writes the same texts with libxlsxwriter
// directly (a bold, centred header, texts as strings, amounts as numbers). Both check what
// they wrote, and after their timed loops both saved files are read back and must hold the
// same cells: the header's field names, then every row's texts and amounts.
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <cstdlib>

#include "adsdb/AdsQuery.h"
#include "office/Excel.h"
#include "office/InvokeByDispId.h"
#include "platform/automation/benchmarks/BenchSupport.h"
#include "platform/automation/benchmarks/SheetReadBack.h"
#include "platform/data/Fields.h"
#include "platform/engine/benchmarks/BenchTables.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/SysUtils.h"

namespace {

constexpr int kRows = 10000;  // the checks below name the last row, 10001
constexpr int kFields = 10;
// The fields from this one on hold amounts.
constexpr int kFirstAmount = 6;

std::string FieldName(int field) { return std::string("F") + std::to_string(field); }

std::string CellText(int row, int field) {
  if (field >= kFirstAmount) return std::to_string(row * 7 + field) + ".25";
  return std::string("Text ") + std::to_string(field) + " of row " + std::to_string(row);
}

// The table, written once per process through the engine.
const detail::BenchFolder& Tables() {
  static const detail::BenchFolder folder("office-bench");
  static bool built = false;
  if (built) return folder;
  TableDefinition definition;
  for (int f = 0; f < kFields; ++f) definition.AddField(FieldName(f), ADS_STRING, 24);
  folder.Create("PAY", definition);
  const ADSHANDLE table = folder.Open("PAY");
  for (int r = 0; r < kRows; ++r) {
    if (AdsAppendRecord(table) != AE_SUCCESS) std::abort();
    for (int f = 0; f < kFields; ++f) {
      const std::string text = CellText(r, f);
      if (AdsSetField(table, FieldName(f).c_str(), reinterpret_cast<const UNSIGNED8*>(text.data()),
                      static_cast<UNSIGNED32>(text.size())) != AE_SUCCESS) {
        std::abort();
      }
    }
    if (AdsWriteRecord(table) != AE_SUCCESS) std::abort();
  }
  AdsCloseTable(table);
  built = true;
  return folder;
}

const String& Files() {
  static const BenchFolder folder;
  return folder.path;
}

void OpenQuery(TAdsQuery& query) {
  query.SetDatabaseName(Tables().path);
  query.SQL()->SetText("SELECT * FROM PAY");
  query.Open();
}

// What is wrong with a saved file's cells against the table; empty when nothing is. Amounts
// count as numbers when read back as numbers, else as their text.
std::string SheetMismatch(const String& file) {
  const auto cells = ReadBackSheetCells(file);
  if (cells.size() != static_cast<size_t>(kRows + 1) * kFields)
    return "read back " + std::to_string(cells.size()) + " cells";
  for (int row = 0; row <= kRows; ++row)
    for (int field = 0; field < kFields; ++field) {
      const std::string reference = ReadBackReference(row + 1, field + 1);
      const std::string expected = row == 0 ? FieldName(field) : CellText(row - 1, field);
      const auto found = cells.find(reference);
      const bool number = row > 0 && field >= kFirstAmount && found != cells.end() && !found->second.text;
      if (found == cells.end() || !ReadBackMatches(found->second, expected, number))
        return reference + " does not hold " + expected;
    }
  return {};
}

void CheckSheet(benchmark::State& state, const String& file) {
  if (const std::string wrong = SheetMismatch(file); !wrong.empty()) state.SkipWithError(wrong.c_str());
}

void BM_PopulateAndSave(benchmark::State& state) {
  const String file = Files() + "/populated.xlsx";
  Tables();
  for (auto _ : state) {
    TAdsQuery query;
    OpenQuery(query);
    TOpDataSetModel model(nullptr);
    model.SetDataset(&query);
    TOpExcel excel(nullptr);
    excel.Workbooks()->Add();
    excel.SetConnected(true);
    TOpExcelRange* range = excel.Workbooks()->GetItem(0)->Worksheets()->GetItem(0)->Ranges()->Add();
    range->SetOfficeModel(&model);
    range->Populate();
    if (range->Address() != "A1:J10001") std::abort();  // the header and kRows rows
    range->SetAddress("J10001");
    if (range->SimpleText() != "70002.25") std::abort();
    excel.Workbooks()->GetItem(0)->SaveAs(file);
    excel.SetConnected(false);
  }
  state.counters["peak_kB"] = PeakKilobytes();
  CheckSheet(state, file);
}
BENCHMARK(BM_PopulateAndSave)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QueryToLibxlsxwriter(benchmark::State& state) {
  const String file = Files() + "/direct.xlsx";
  Tables();
  for (auto _ : state) {
    TAdsQuery query;
    OpenQuery(query);
    lxw_workbook* wb = workbook_new(file.c_str());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* header = workbook_add_format(wb);
    format_set_bold(header);
    format_set_align(header, LXW_ALIGN_CENTER);
    const Integer count = query.FieldCount();
    for (Integer f = 0; f < count; ++f) {
      worksheet_write_string(ws, 0, static_cast<lxw_col_t>(f), query.Fields()->Fields(f)->DisplayLabel().c_str(),
                             header);
    }
    lxw_row_t row = 1;
    double sum = 0;
    for (query.First(); !query.Eof(); query.Next(), ++row) {
      for (Integer f = 0; f < count; ++f) {
        const String text = query.Fields()->Fields(f)->Text();
        if (f >= kFirstAmount) {
          const double amount = std::strtod(text.c_str(), nullptr);
          sum += amount;
          worksheet_write_number(ws, row, static_cast<lxw_col_t>(f), amount, nullptr);
        } else {
          worksheet_write_string(ws, row, static_cast<lxw_col_t>(f), text.c_str(), nullptr);
        }
      }
    }
    if (row != kRows + 1 || sum <= 0) std::abort();
    if (workbook_close(wb) != LXW_NO_ERROR) std::abort();
  }
  state.counters["peak_kB"] = PeakKilobytes();
  CheckSheet(state, file);
}
BENCHMARK(BM_QueryToLibxlsxwriter)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
