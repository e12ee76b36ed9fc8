// Reading every field of 100,000 rows: through TTable, through the database layer's TAdsTable
// over the same file, and through the engine's own calls (AdsSkip and AdsGetField per field),
// the strongest baseline, interleaved in one run. Each walk's row count and checksum are checked.
// Goal: the database layer's walk within 1.15 times the engine's. Release build, machine at load
// 24-31: TAdsTable 1.09-1.12, TTable 1.09-1.15 (before asking each end only where it ends the
// fetch and taking the record number from the bookmark: 1.17-1.21 and 1.13-1.17). By
// instructions (callgrind, 15 walks of each) 1.11 and 1.10: the rest is the framework's scroll
// events and the field reads through the record buffer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "adsdb/AdsTable.h"
#include "platform/data/Fields.h"
#include "platform/dbtables/Table.h"
#include "platform/engine/benchmarks/BenchTables.h"
#include "platform/runtime/ProcessUsage.h"

namespace {

using detail::BenchFolder;

constexpr int kRows = 100000;

std::string Code(int i) { return detail::PermutedCode(i, kRows); }
std::string Name(int i) {
  std::string name = std::to_string(i % 997);
  name.insert(name.begin(), 'N');
  return name;
}

// What a row adds to the checksum, from its three values.
long RowSum(const std::string& code, const std::string& name, long amount) {
  return static_cast<long>(code.size() + name.size()) + code.back() + name.back() + amount;
}

long ExpectedSum() {
  static const long expected = [] {
    long sum = 0;
    for (int i = 1; i <= kRows; ++i) sum += RowSum(Code(i), Name(i), i);
    return sum;
  }();
  return expected;
}

BenchFolder& Folder() {
  static BenchFolder folder("dbtables-bench");
  static bool built = false;
  if (built) return folder;
  TableDefinition d;
  d.AddField("CODE", ADS_STRING, 10).AddField("NAME", ADS_STRING, 10).AddField("AMOUNT", ADS_INTEGER);
  folder.Create("WALK", d);
  detail::FillInChild(folder, "WALK", "INSERT INTO data(recno, CODE, NAME, AMOUNT) VALUES(?,?,?,?)", kRows, 100000,
                      [](sqlite3_stmt* s, int i) {
                        std::string code = Code(i), name = Name(i);
                        sqlite3_bind_int(s, 1, i);
                        sqlite3_bind_text(s, 2, code.c_str(), -1, SQLITE_TRANSIENT);
                        sqlite3_bind_text(s, 3, name.c_str(), -1, SQLITE_TRANSIENT);
                        sqlite3_bind_int(s, 4, i);
                      });
  built = true;
  return folder;
}

// A dataset over the walk table, open, with its three fields; Sum walks it once.
template <class Table>
struct DataSetSide {
  Table table;
  TField* code = nullptr;
  TField* name = nullptr;
  TField* amount = nullptr;

  DataSetSide() {
    table.SetDatabaseName(Folder().path);
    table.SetTableName("WALK");
    table.Open();
    code = table.FieldByName("CODE");
    name = table.FieldByName("NAME");
    amount = table.FieldByName("AMOUNT");
  }

  [[gnu::noinline]] long Sum(long& rows) {
    long sum = 0;
    rows = 0;
    for (table.First(); !table.Eof(); table.Next()) {
      sum += RowSum(code->AsString(), name->AsString(), amount->AsInteger());
      ++rows;
    }
    return sum;
  }
};

// The same walk through the engine's own calls: a skip, an end test and three field reads a row.
struct EngineSide {
  ADSHANDLE t = Folder().Open("WALK");
  bool failed = false;

  ~EngineSide() { AdsCloseTable(t); }

  std::string Text(const char* field) {
    char buffer[16];
    UNSIGNED32 len = sizeof buffer;
    failed |= AdsGetField(t, field, reinterpret_cast<UNSIGNED8*>(buffer), &len, 0) != AE_SUCCESS;
    while (len > 0 && (buffer[len - 1] == ' ' || buffer[len - 1] == '\0')) --len;
    return std::string(buffer, len);
  }

  [[gnu::noinline]] long Sum(long& rows) {
    long sum = 0;
    rows = 0;
    UNSIGNED16 eof = 0;
    AdsGotoTop(t);
    AdsAtEOF(t, &eof);
    while (!eof) {
      sum += RowSum(Text("CODE"), Text("NAME"), std::atol(Text("AMOUNT").c_str()));
      ++rows;
      AdsSkip(t, 1);
      AdsAtEOF(t, &eof);
    }
    return failed ? -1 : sum;
  }
};

// Walks a side once, checks its rows and checksum, and answers the processor seconds it took.
template <class Side>
double TimedWalk(benchmark::State& state, Side& side) {
  long rows = 0;
  const double start = ThreadCpuSeconds();
  const long sum = side.Sum(rows);
  const double seconds = ThreadCpuSeconds() - start;
  if (sum != ExpectedSum() || rows != kRows) state.SkipWithError("The walk read other values.");
  return seconds;
}

// The middle of a list of figures.
double Median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// Each iteration walks the class library's table, the database layer's table and the engine in
// turn, so load on a shared machine falls on all three alike. The ratios are the medians of each
// iteration's processor time against the engine's walk in the same iteration (1.0: the dataset
// costs nothing over the engine's own calls); a burst of load on one walk then moves the
// figure no more than one iteration's worth.
void DataSetWalks(benchmark::State& state) {
  DataSetSide<TTable> table;
  DataSetSide<TAdsTable> adsTable;
  EngineSide engine;
  std::vector<double> tableRatios, adsRatios, engineMs;
  int turn = 0;
  for (auto _ : state) {
    double seconds[3] = {};
    // Each side leads in turn, so none always walks right after another warmed the caches.
    for (int k = 0; k < 3; ++k) {
      const int side = (turn + k) % 3;
      if (side == 0) seconds[side] = TimedWalk(state, table);
      else if (side == 1) seconds[side] = TimedWalk(state, adsTable);
      else seconds[side] = TimedWalk(state, engine);
    }
    ++turn;
    tableRatios.push_back(seconds[0] / seconds[2]);
    adsRatios.push_back(seconds[1] / seconds[2]);
    engineMs.push_back(seconds[2] * 1000);
  }
  state.counters["engine_ms"] = Median(engineMs);
  state.counters["table_ratio"] = Median(tableRatios);
  state.counters["ads_table_ratio"] = Median(adsRatios);
  state.counters["rows"] = kRows;
  state.counters["peak_rss_mb"] = detail::PeakRssMb();
}

}  // namespace

BENCHMARK(DataSetWalks)->Unit(benchmark::kMillisecond)->Iterations(30);
