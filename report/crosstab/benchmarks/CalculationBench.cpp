// The crosstab calculation against a plain loop over the same in-memory pipeline that sums
// into ordered maps with the same subtotals and grand totals: 200,000 records, Year and Month
// across, COST_CENTRE and GLCODE down, Sum and Count of AMOUNT, at 100, 1,000 and 10,000 row
// groups. Counters: time per record, time per cell, cells, and the peak resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "report/crosstab/CrossTab.h"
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
  crossTab->SetDataPipeline(nullptr);
  state.counters["cells"] = cells;
  state.counters["per_record"] = benchmark::Counter(kRecords, benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
  state.counters["per_cell"] =
      benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["peak_rss_kb"] = static_cast<double>(PeakResidentKb());
}

// The same figures by hand: a key per cell, subtotals and grand totals included.
void PlainLoop(benchmark::State& state) {
  Ledger ledger(static_cast<int>(state.range(0)));
  using Key = std::tuple<std::string, std::string, Integer, Integer>;  // "" stands for a total
  size_t cells = 0;
  for (auto _ : state) {
    std::map<Key, std::pair<long long, long long>> sums;
    TppDataPipeline& rows = ledger.rows;
    for (rows.First(); !rows.GetEOF(); rows.Next()) {
      const Integer year = rows.GetFieldValue("YEAR").AsInteger();
      const Integer month = rows.GetFieldValue("MONTH").AsInteger();
      const std::string centre = rows.GetFieldValue("COST_CENTRE").AsString();
      const std::string code = rows.GetFieldValue("GLCODE").AsString();
      const long long amount = rows.GetFieldValue("AMOUNT").AsInteger();
      // The record's cell, its subtotals (centre, year) and grand totals: three rows by three columns.
      const std::pair<std::string, std::string> rowKeys[] = {{centre, code}, {centre, ""}, {"", ""}};
      const std::pair<Integer, Integer> columnKeys[] = {{year, month}, {year, 0}, {0, 0}};
      for (const auto& [c, g] : rowKeys)
        for (const auto& [y, m] : columnKeys) {
          auto& cell = sums[Key(c, g, y, m)];
          cell.first += amount;
          cell.second += 1;
        }
    }
    cells = sums.size();
    benchmark::DoNotOptimize(sums);
  }
  state.counters["cells"] = static_cast<double>(cells);
  state.counters["per_record"] = benchmark::Counter(kRecords, benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
  state.counters["peak_rss_kb"] = static_cast<double>(PeakResidentKb());
}

}  // namespace

BENCHMARK(CrossTab)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainLoop)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
