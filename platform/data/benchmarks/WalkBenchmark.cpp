// Walking 1,000,000 rows with Next and reading three fields per row, against a plain loop
// over the same values held in memory.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/data/tests/MemDataSet.h"
#include "platform/data/DataSource.h"

namespace {

constexpr Integer kRows = 1000000;

// Built on the first call and shared by both dataset benchmarks, so the million rows are appended
// only once and outside the timed loops. The table stays open between them; each pass begins with
// First, so the position left by an earlier pass does not matter.
TMemDataSet& Table() {
  static TMemDataSet* table = [] {
    auto* ds = new TMemDataSet;
    ds->FieldDefs()->Add("ID", ftInteger);
    ds->FieldDefs()->Add("NAME", ftString, 12);
    ds->FieldDefs()->Add("AMOUNT", ftFloat);
    ds->Open();
    ds->DisableControls();
    for (Integer i = 0; i < kRows; ++i) {
      ds->Append();
      ds->Fields()->Fields(0)->SetAsInteger(i);
      ds->Fields()->Fields(1)->SetAsString("NAME");
      ds->Fields()->Fields(2)->SetAsFloat(i * 0.5);
      ds->Post();
    }
    ds->EnableControls();
    return ds;
  }();
  return *table;
}

// Reads the three fields of every row, once per benchmark iteration.
void Walk(benchmark::State& state, TMemDataSet& ds) {
  // The fields are looked up by name once, before the timing starts, so the loop measures only
  // moving and reading.
  TField* id = ds.FieldByName("ID");
  TField* name = ds.FieldByName("NAME");
  TField* amount = ds.FieldByName("AMOUNT");
  for (auto _ : state) {
    // The IDs of one pass sum to 499,999,500,000, which does not fit in 32 bits.
    Int64 ids = 0;
    size_t chars = 0;
    double total = 0;
    for (ds.First(); !ds.Eof(); ds.Next()) {
      ids += id->AsInteger();
      chars += name->AsString().size();
      total += amount->AsFloat();
    }
    // Handing over the totals keeps the compiler from removing the reads that feed them.
    benchmark::DoNotOptimize(ids);
    benchmark::DoNotOptimize(chars);
    benchmark::DoNotOptimize(total);
  }
}

void BM_DataSetWalk(benchmark::State& state) {
  Walk(state, Table());
  // Items are rows, so the reported rates compare directly between the benchmarks.
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_DataSetWalk)->Unit(benchmark::kMillisecond);

// A control's link follows the walk, as a grid does.
class TCountingLink : public TDataLink {
 public:
  Int64 scrolls = 0;

 protected:
  void DataSetScrolled(Integer distance) override { scrolls += distance; }
};

void BM_DataSetWalkWithLink(benchmark::State& state) {
  TMemDataSet& ds = Table();
  TDataSource source;
  source.SetDataSet(&ds);
  // Declared after the source, so the link is destroyed before it, and both are gone when the
  // shared table is next used.
  TCountingLink link;
  link.SetDataSource(&source);
  Walk(state, ds);
  benchmark::DoNotOptimize(link.scrolls);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_DataSetWalkWithLink)->Unit(benchmark::kMillisecond);

struct PlainRow {
  Integer id;
  String name;
  double amount;
};

void BM_PlainLoop(benchmark::State& state) {
  std::vector<PlainRow> rows;
  rows.reserve(kRows);
  for (Integer i = 0; i < kRows; ++i) rows.push_back({i, "NAME", i * 0.5});
  for (auto _ : state) {
    Int64 ids = 0;
    size_t chars = 0;
    double total = 0;
    for (const PlainRow& row : rows) {
      ids += row.id;
      // The copy matches the new String that AsString returns for each row, so both loops pay for
      // making one.
      chars += String(row.name).size();
      total += row.amount;
    }
    benchmark::DoNotOptimize(ids);
    benchmark::DoNotOptimize(chars);
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);

}  // namespace
