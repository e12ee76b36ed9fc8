// The crosstab calculation against a plain loop over the same in-memory pipeline that sums
// into ordered maps with the same subtotals and grand totals.
// - CrossTab/PlainLoop: 200,000 records, Year and Month across, COST_CENTRE and GLCODE down,
//   Sum and Count of AMOUNT, at 100, 1,000 and 10,000 row groups (the stride puts each cost
//   centre in one year).
// - Grid/GridLoop: one code down and one across, Sum of AMOUNT: 1,000 and 100,000 records over
//   200 x 40 codes, and 10,000 records over 2,000 x 40 (a sparse grid: most cells stay empty).
// Each crosstab checks all its figures (sums, counts, subtotals, grand totals) against the
// loop's, cell by cell. Counters: time per record, time per cell, cells, and the peak resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "report/crosstab/CrossTab.h"
#include "report/crosstab/CrossTabEngine.h"
#include "report/crosstab/Dimension.h"
#include "report/engine/tests/RowsPipeline.h"

namespace {

constexpr int kRecords = 200000;

struct Ledger {
  explicit Ledger(int groups) {
    rows.SetAutoCreateFields(false);
    rows.DefineField("YEAR", dtInteger, 4);
    rows.DefineField("MONTH", dtInteger, 4);
    rows.DefineField("COST_CENTRE", dtString, 10);
    rows.DefineField("GLCODE", dtString, 10);
    rows.DefineField("AMOUNT", dtInteger, 4);
    std::vector<std::vector<Variant>> records;
    records.reserve(kRecords);
    const int centres = std::max(groups / 10, 1);
    for (int i = 0; i < kRecords; ++i) {
      const int group = static_cast<int>((static_cast<long long>(i) * 7919) % groups);
      records.push_back({Variant(2020 + i % 5), Variant(1 + (i / 5) % 12), Variant("CC" + std::to_string(group % centres)),
                         Variant("GL" + std::to_string(group / centres)), Variant(i % 1000)});
    }
    rows.SetData({"YEAR", "MONTH", "COST_CENTRE", "GLCODE", "AMOUNT"}, std::move(records));
    rows.Open();
  }
  TppRowsPipeline rows;
};

template <class T>
T* Add(TppCrossTab* crossTab, const char* field) {
  auto* definition = new T(crossTab);
  definition->SetFieldName(field);
  definition->SetFieldAlias(field);
  definition->SetParent(crossTab);
  return definition;
}

long PeakResidentKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

using LedgerKey = std::tuple<std::string, std::string, Integer, Integer>;  // "" stands for a total
using LedgerSums = std::map<LedgerKey, std::pair<long long, long long>>;

// The figures by hand: a key per cell, subtotals and grand totals included.
LedgerSums SumLedger(TppDataPipeline& rows) {
  LedgerSums sums;
  for (rows.First(); !rows.GetEOF(); rows.Next()) {
    const Integer year = rows.GetFieldValue("YEAR").AsInteger();
    const Integer month = rows.GetFieldValue("MONTH").AsInteger();
    const std::string centre = rows.GetFieldValue("COST_CENTRE").AsString();
    const std::string code = rows.GetFieldValue("GLCODE").AsString();
    const long long amount = rows.GetFieldValue("AMOUNT").AsInteger();
    // The record's cell, its subtotals (centre, year) and grand totals: three rows by three
    // columns, less the centre's subtotal row at the year's subtotal column, which the crosstab
    // leaves empty where a row subtotal meets a column subtotal.
    const std::pair<std::string, std::string> rowKeys[] = {{centre, code}, {centre, ""}, {"", ""}};
    const std::pair<Integer, Integer> columnKeys[] = {{year, month}, {year, 0}, {0, 0}};
    for (const auto& [c, g] : rowKeys)
      for (const auto& [y, m] : columnKeys) {
        if (!c.empty() && g.empty() && y != 0 && m == 0) continue;
        auto& cell = sums[LedgerKey(c, g, y, m)];
        cell.first += amount;
        cell.second += 1;
      }
  }
  return sums;
}

// Whether every cell of the crosstab holds the loop's figure for its cost centre, code, year,
// month and value (sum or count), read from the cell's own captions, and every cell the loop
// has no figure for is empty: empty when so, else the first cell that differs.
std::string FigureDifference(const TppMatrix& m, const LedgerSums& sums, const String& sumName,
                             const String& countName) {
  if (m.CaptionColumnCount != 3 || m.CaptionRowCount != 3)
    return "the crosstab has " + std::to_string(m.CaptionColumnCount) + " caption columns and " +
           std::to_string(m.CaptionRowCount) + " caption rows, not 3 and 3";
  const Integer valueColumn = m.CaptionColumnCount - 1;
  // A column's year and month, a row's centre and code: 0 or "" where it totals.
  auto columnKey = [&m](Integer column) -> std::pair<Integer, Integer> {
    if (!m.IsTotalColumn(column)) return {m.GetValue(column, 1).AsInteger(), m.GetValue(column, 2).AsInteger()};
    if (m.GetLevel(column, 2) == 0) return {m.GetValue(column, 1).AsInteger(), 0};
    return {0, 0};
  };
  auto rowKey = [&m](Integer row) -> std::pair<std::string, std::string> {
    if (!m.IsTotalRow(row)) return {m.GetValue(0, row).AsString(), m.GetValue(1, row).AsString()};
    if (m.GetLevel(1, row) == 0) return {m.GetValue(0, row).AsString(), ""};
    return {"", ""};
  };
  auto valueOf = [&](Integer row) -> int {
    if (m.IsTotalRow(row)) return static_cast<int>(m.GetValueDefIndex(valueColumn, row));
    const String caption = m.GetValue(valueColumn, row).AsString();
    return caption == sumName ? 0 : caption == countName ? 1 : -1;
  };
  std::size_t filled = 0;
  for (Integer column = m.CaptionColumnCount; column < m.ColumnCount(); ++column) {
    const auto [year, month] = columnKey(column);
    for (Integer row = m.CaptionRowCount; row < m.RowCount(); ++row) {
      const auto [centre, code] = rowKey(row);
      const int value = valueOf(row);
      const std::string where = "the cell of " + (centre.empty() ? "*" : centre) + "/" + (code.empty() ? "*" : code) +
                                " " + std::to_string(year) + "/" + std::to_string(month) + " value " +
                                std::to_string(value);
      if (value != 0 && value != 1) return where + " names no value";
      const auto found = sums.find(LedgerKey(centre, code, year, month));
      if (found == sums.end()) {
        if (!m.GetEmpty(column, row)) return where + " is filled; the loop has nothing there";
        continue;
      }
      if (m.GetEmpty(column, row)) return where + " is empty";
      const long long mine = m.GetValue(column, row).AsInt64();
      const long long loop = value == 0 ? found->second.first : found->second.second;
      if (mine != loop) return where + " holds " + std::to_string(mine) + ", the loop " + std::to_string(loop);
      ++filled;
    }
  }
  if (filled != 2 * sums.size())
    return "the crosstab has " + std::to_string(filled) + " figures, the loop " + std::to_string(2 * sums.size());
  return {};
}

void CrossTab(benchmark::State& state) {
  Ledger ledger(static_cast<int>(state.range(0)));
  TComponent owner(nullptr);
  auto* crossTab = new TppCrossTab(&owner);
  crossTab->SetDataPipeline(&ledger.rows);
  Add<TppColumnDef>(crossTab, "YEAR");
  Add<TppColumnDef>(crossTab, "MONTH");
  Add<TppRowDef>(crossTab, "COST_CENTRE");
  Add<TppRowDef>(crossTab, "GLCODE");
  auto* sum = Add<TppValueDef>(crossTab, "AMOUNT");
  auto* count = Add<TppValueDef>(crossTab, "AMOUNT");
  count->SetCalcType(dcCount);
  Integer cells = 0;
  for (auto _ : state) {
    crossTab->Engine()->Calculate();
    cells = crossTab->Matrix()->ColumnCount() * crossTab->Matrix()->RowCount();
  }
  if (const std::string wrong = FigureDifference(*crossTab->Matrix(), SumLedger(ledger.rows), sum->GetName(), count->GetName());
      !wrong.empty())
    state.SkipWithError(wrong.c_str());
  crossTab->SetDataPipeline(nullptr);
  state.counters["cells"] = cells;
  state.counters["per_record"] = benchmark::Counter(kRecords, benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
  state.counters["per_cell"] =
      benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["peak_rss_kb"] = static_cast<double>(PeakResidentKb());
}

void PlainLoop(benchmark::State& state) {
  Ledger ledger(static_cast<int>(state.range(0)));
  size_t cells = 0;
  for (auto _ : state) {
    LedgerSums sums = SumLedger(ledger.rows);
    cells = sums.size();
    benchmark::DoNotOptimize(sums);
  }
  state.counters["cells"] = static_cast<double>(cells);
  state.counters["per_record"] = benchmark::Counter(kRecords, benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
  state.counters["peak_rss_kb"] = static_cast<double>(PeakResidentKb());
}

// A code down and a code across: records spread over rows x columns codes by a stride that
// visits them in no order.
struct Grid {
  Grid(int records, int rowCodes, int columnCodes) : records(records) {
    rows.SetAutoCreateFields(false);
    rows.DefineField("CODE", dtString, 10);
    rows.DefineField("PERIOD", dtString, 10);
    rows.DefineField("AMOUNT", dtInteger, 4);
    std::vector<std::vector<Variant>> data;
    data.reserve(static_cast<std::size_t>(records));
    char code[16], period[16];
    for (int i = 0; i < records; ++i) {
      const long long spread = static_cast<long long>(i) * 7919;
      std::snprintf(code, sizeof code, "GL%05d", static_cast<int>(spread % rowCodes));
      std::snprintf(period, sizeof period, "P%03d", static_cast<int>((spread / rowCodes + i) % columnCodes));
      data.push_back({Variant(String(code)), Variant(String(period)), Variant(i % 1000)});
    }
    rows.SetData({"CODE", "PERIOD", "AMOUNT"}, std::move(data));
    rows.Open();
  }
  int records;
  TppRowsPipeline rows;
};

using GridSums = std::map<std::pair<std::string, std::string>, long long>;  // "" stands for a total

GridSums SumGrid(TppDataPipeline& rows) {
  GridSums sums;
  for (rows.First(); !rows.GetEOF(); rows.Next()) {
    const std::string code = rows.GetFieldValue("CODE").AsString();
    const std::string period = rows.GetFieldValue("PERIOD").AsString();
    const long long amount = rows.GetFieldValue("AMOUNT").AsInteger();
    sums[{code, period}] += amount;
    sums[{code, ""}] += amount;
    sums[{"", period}] += amount;
    sums[{"", ""}] += amount;
  }
  return sums;
}

// Every filled cell of the crosstab is the loop's sum for its code and period, and every sum of
// the loop is in a cell.
bool SameSums(const TppMatrix& m, const GridSums& sums) {
  std::size_t filled = 0;
  const Integer codeColumn = m.CaptionColumnCount - 1, periodRow = m.CaptionRowCount - 1;
  for (Integer column = m.CaptionColumnCount; column < m.ColumnCount(); ++column)
    for (Integer row = m.CaptionRowCount; row < m.RowCount(); ++row) {
      if (m.GetEmpty(column, row)) continue;
      const std::string code = m.IsTotalRow(row) ? "" : m.GetValue(codeColumn, row).AsString();
      const std::string period = m.IsTotalColumn(column) ? "" : m.GetValue(column, periodRow).AsString();
      const auto found = sums.find({code, period});
      if (found == sums.end() || found->second != m.GetValue(column, row).AsInt64()) return false;
      ++filled;
    }
  return filled == sums.size();
}

void GridCounters(benchmark::State& state, const Grid& grid, double cells) {
  state.counters["cells"] = cells;
  state.counters["per_record"] = benchmark::Counter(grid.records, benchmark::Counter::kIsIterationInvariantRate |
                                                                      benchmark::Counter::kInvert);
  state.counters["peak_rss_kb"] = static_cast<double>(PeakResidentKb());
}

void GridCrossTab(benchmark::State& state) {
  Grid grid(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
  TComponent owner(nullptr);
  auto* crossTab = new TppCrossTab(&owner);
  crossTab->SetDataPipeline(&grid.rows);
  Add<TppColumnDef>(crossTab, "PERIOD");
  Add<TppRowDef>(crossTab, "CODE");
  Add<TppValueDef>(crossTab, "AMOUNT");
  Integer cells = 0;
  for (auto _ : state) {
    crossTab->Engine()->Calculate();
    cells = crossTab->Matrix()->ColumnCount() * crossTab->Matrix()->RowCount();
  }
  if (!SameSums(*crossTab->Matrix(), SumGrid(grid.rows)))
    state.SkipWithError("the crosstab's sums differ from the loop's");
  crossTab->SetDataPipeline(nullptr);
  GridCounters(state, grid, cells);
}

void GridLoop(benchmark::State& state) {
  Grid grid(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
  std::size_t cells = 0;
  for (auto _ : state) {
    GridSums sums = SumGrid(grid.rows);
    cells = sums.size();
    benchmark::DoNotOptimize(sums);
  }
  GridCounters(state, grid, static_cast<double>(cells));
}

}  // namespace

BENCHMARK(CrossTab)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainLoop)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
// Records, row codes, column codes.
BENCHMARK(GridCrossTab)->Args({1000, 200, 40})->Args({100000, 200, 40})->Args({10000, 2000, 40})->Unit(benchmark::kMillisecond);
BENCHMARK(GridLoop)->Args({1000, 200, 40})->Args({100000, 200, 40})->Args({10000, 2000, 40})->Unit(benchmark::kMillisecond);
