// Reading every field of 100,000 rows: through TTable, through the database layer's TAdsTable
// over the same file, and through the engine's own calls (AdsSkip and AdsGetField per field),
// the strongest baseline. Each side's row count and checksum are checked before timing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "adsdb/AdsTable.h"
#include "platform/data/Fields.h"
#include "platform/dbtables/Table.h"
#include "platform/engine/benchmarks/BenchTables.h"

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
  long sum = 0;
  for (int i = 1; i <= kRows; ++i) sum += RowSum(Code(i), Name(i), i);
  return sum;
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

template <class Table>
void DataSetWalk(benchmark::State& state) {
  Table table;
  table.SetDatabaseName(Folder().path);
  table.SetTableName("WALK");
  table.Open();
  TField* code = table.FieldByName("CODE");
  TField* name = table.FieldByName("NAME");
  TField* amount = table.FieldByName("AMOUNT");
  auto walk = [&](long& rows) {
    long sum = 0;
    rows = 0;
    for (table.First(); !table.Eof(); table.Next()) {
      sum += RowSum(code->AsString(), name->AsString(), amount->AsInteger());
      ++rows;
    }
    return sum;
  };
  long rows = 0;
  if (walk(rows) != ExpectedSum() || rows != kRows) state.SkipWithError("The walk read other values.");
  for (auto _ : state) benchmark::DoNotOptimize(walk(rows));
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["peak_rss_mb"] = detail::PeakRssMb();
}

void TableWalk(benchmark::State& state) { DataSetWalk<TTable>(state); }
void AdsTableWalk(benchmark::State& state) { DataSetWalk<TAdsTable>(state); }

void EngineWalk(benchmark::State& state) {
  ADSHANDLE t = Folder().Open("WALK");
  bool failed = false;
  auto text = [&](const char* field) {
    char buffer[16];
    UNSIGNED32 len = sizeof buffer;
    failed |= AdsGetField(t, field, reinterpret_cast<UNSIGNED8*>(buffer), &len, 0) != AE_SUCCESS;
    while (len > 0 && (buffer[len - 1] == ' ' || buffer[len - 1] == '\0')) --len;
    return std::string(buffer, len);
  };
  auto walk = [&](long& rows) {
    long sum = 0;
    rows = 0;
    UNSIGNED16 eof = 0;
    AdsGotoTop(t);
    AdsAtEOF(t, &eof);
    while (!eof) {
      sum += RowSum(text("CODE"), text("NAME"), std::atol(text("AMOUNT").c_str()));
      ++rows;
      AdsSkip(t, 1);
      AdsAtEOF(t, &eof);
    }
    return sum;
  };
  long rows = 0;
  if (walk(rows) != ExpectedSum() || rows != kRows || failed) state.SkipWithError("The walk read other values.");
  for (auto _ : state) benchmark::DoNotOptimize(walk(rows));
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["peak_rss_mb"] = detail::PeakRssMb();
  AdsCloseTable(t);
}

}  // namespace

BENCHMARK(TableWalk)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(AdsTableWalk)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(EngineWalk)->Unit(benchmark::kMillisecond)->Iterations(5);
