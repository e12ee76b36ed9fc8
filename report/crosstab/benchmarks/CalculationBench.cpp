// The crosstab calculation against a plain loop over the same in-memory pipeline that sums
// into ordered maps with the same subtotals and grand totals.
// - CrossTab/PlainLoop: 200,000 records, Year and Month across, COST_CENTRE and GLCODE down,
//   Sum and Count of AMOUNT, at 100, 1,000 and 10,000 row groups (the stride puts each cost
//   centre in one year).
// - Grid/GridLoop: one code down and one across, Sum of AMOUNT: 1,000 and 100,000 records over
//   200 x 40 codes, and 10,000 records over 2,000 x 40 (a sparse grid: most cells stay empty).
// Each crosstab checks all its figures (sums, counts, subtotals, grand totals) against the
// loop's. Counters: time per record, time per cell, cells, and the peak resident memory.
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

// Whether the crosstab's filled cells, sums and counts together, are as a multiset the loop's
// sums and counts of every cell, subtotal and grand total (a figure in the wrong cell or a cell
// missing or made up changes it): empty when they are, else what differs.
std::string FigureDifference(const TppMatrix& m, const LedgerSums& sums) {
  std::vector<long long> mine, loop;
  for (Integer column = m.CaptionColumnCount; column < m.ColumnCount(); ++column)
    for (Integer row = m.CaptionRowCount; row < m.RowCount(); ++row)
      if (!m.GetEmpty(column, row)) mine.push_back(m.GetValue(column, row).AsInt64());
  for (const auto& [key, cell] : sums) {
    loop.push_back(cell.first);
    loop.push_back(cell.second);
  }
  std::sort(mine.begin(), mine.end());
  std::sort(loop.begin(), loop.end());
  if (mine == loop) return {};
  const auto [a, b] = std::mismatch(mine.begin(), mine.end(), loop.begin(), loop.end());
  return "the crosstab has " + std::to_string(mine.size()) + " figures, the loop " + std::to_string(loop.size()) +
         "; first difference " + (a == mine.end() ? std::string("-") : std::to_string(*a)) + " against " +
         (b == loop.end() ? std::string("-") : std::to_string(*b));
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
  Add<TppValueDef>(crossTab, "AMOUNT");
  Add<TppValueDef>(crossTab, "AMOUNT")->SetCalcType(dcCount);
  Integer cells = 0;
  for (auto _ : state) {
    crossTab->Engine()->Calculate();
    cells = crossTab->Matrix()->ColumnCount() * crossTab->Matrix()->RowCount();
  }
  if (const std::string wrong = FigureDifference(*crossTab->Matrix(), SumLedger(ledger.rows)); !wrong.empty())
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
