// Filtering 100,000 rows by AMOUNT > 500 AND DEPT = "A": through the compiled blob installed as a
// cursor filter of TTable, against the same condition given to the database layer's own filter
// (TAdsTable.Filter, the engine's expression, compiled to SQL) over the same file. Each side's
// row count and checksum are checked before timing; each iteration sets the filter and walks it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "adsdb/AdsTable.h"
#include "controls/foundation/FilterCompiler.h"
#include "platform/data/Fields.h"
#include "platform/dbtables/Table.h"
#include "platform/engine/benchmarks/BenchTables.h"

namespace {

using detail::BenchFolder;

constexpr int kRows = 100000;

// 7919 shares no factor with 1000, so any 1000 consecutive rows get each amount from 0 to 999
// once; row 1 gets 919. The largest product, 100000 * 7919 = 791,900,000, still fits an int.
int Amount(int i) { return (i * 7919) % 1000; }
// Rows divisible by 4 get "A", and their amounts are multiples of 4 too. Of the 250 such amounts
// in a block of 1000 rows, 504 to 996 pass the filter: 124 rows, so 12,400 in the whole table. Row
// 4, with amount 676, is the first.
std::string Dept(int i) { return std::string(1, static_cast<char>('A' + i % 4)); }

struct Expected {
  long rows = 0, sum = 0;
};
Expected Selected() {
  Expected e;
  for (int i = 1; i <= kRows; ++i)
    if (Amount(i) > 500 && Dept(i) == "A") {
      ++e.rows;
      // The row number goes into the sum, so a filter that picks the right number of rows, but
      // other ones, is very likely to show.
      e.sum += Amount(i) + i;
    }
  return e;
}

BenchFolder& Folder() {
  static BenchFolder folder("filter-compiler-bench");
  static bool built = false;
  if (built) return folder;
  TableDefinition d;
  d.AddField("ID", ADS_INTEGER).AddField("DEPT", ADS_STRING, 4).AddField("AMOUNT", ADS_INTEGER);
  folder.Create("SALES", d);
  detail::FillInChild(folder, "SALES", "INSERT INTO data(recno, ID, DEPT, AMOUNT) VALUES(?,?,?,?)", kRows, 100000,
                      [](sqlite3_stmt* s, int i) {
                        const std::string dept = Dept(i);
                        sqlite3_bind_int(s, 1, i);
                        sqlite3_bind_int(s, 2, i);
                        sqlite3_bind_text(s, 3, dept.c_str(), -1, SQLITE_TRANSIENT);
                        sqlite3_bind_int(s, 4, Amount(i));
                      });
  built = true;
  return folder;
}

template <class Table, class SetFilter>
void FilteredWalk(benchmark::State& state, SetFilter setFilter) {
  Table table;
  table.SetDatabaseName(Folder().path);
  table.SetTableName("SALES");
  table.Open();
  TField* id = table.FieldByName("ID");
  TField* amount = table.FieldByName("AMOUNT");
  auto run = [&]() {
    // Setting the filter belongs to the timed work, so it stands inside the walk and not before
    // it.
    setFilter(table);
    Expected got;
    for (table.First(); !table.Eof(); table.Next()) {
      got.sum += amount->AsInteger() + id->AsInteger();
      ++got.rows;
    }
    return got;
  };
  const Expected expected = Selected();
  const Expected first = run();
  // The last test keeps two empty selections from passing as agreement.
  if (first.rows != expected.rows || first.sum != expected.sum || expected.rows == 0)
    state.SkipWithError("The filter selected other rows.");
  for (auto _ : state) benchmark::DoNotOptimize(run().sum);
  state.counters["rows"] = static_cast<double>(first.rows);
  state.counters["peak_rss_mb"] = detail::PeakRssMb();
}

void CompiledCursorFilter(benchmark::State& state) {
  // Declared outside the lambda, so each call is handed the handle the call before it left.
  TFilterHandle handle = 0;
  FilteredWalk<TTable>(state, [&](TTable& table) {
    if (!ApplyFilterText("AMOUNT > 500 AND DEPT = \"A\"", table, handle, false)) std::abort();
  });
}

void DatabaseLayerFilter(benchmark::State& state) {
  FilteredWalk<TAdsTable>(state, [](TAdsTable& table) {
    // From the second run on the filter is already on with this same text; switching it off first
    // makes every run go from off to on.
    table.SetFiltered(false);
    table.SetFilter("AMOUNT > 500 .AND. DEPT = 'A'");
    table.SetFiltered(true);
  });
}

}  // namespace

BENCHMARK(CompiledCursorFilter)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(DatabaseLayerFilter)->Unit(benchmark::kMillisecond)->Iterations(5);
