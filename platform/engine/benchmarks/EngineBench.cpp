// Engine speed against plain SQLite on the same library: walking an index, seeking a unique key,
// and appending rows to a table with two indexes.
#include "platform/engine/benchmarks/BenchTables.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

using detail::BenchFolder;

// ENGINE_BENCH_ROWS sets a smaller table, for runs under an instruction counter.
int Rows() {
  static const int rows = [] {
    const char* text = std::getenv("ENGINE_BENCH_ROWS");
    int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 1000000;
  }();
  return rows;
}

std::string Code(int i) { return detail::PermutedCode(i, Rows()); }

// A million rows, built once.
BenchFolder& Walked() {
  static BenchFolder folder("engine-bench");
  static bool built = false;
  if (!built) {
    folder.Create("BIG", detail::TwoIndexTable());
    detail::FillInChild(folder, "BIG", "INSERT INTO data(recno, CODE, AMOUNT) VALUES(?,?,?)", Rows(), 400000,
                        [](sqlite3_stmt* s, int i) {
                          std::string code = Code(i);
                          sqlite3_bind_int(s, 1, i);
                          sqlite3_bind_text(s, 2, code.c_str(), -1, SQLITE_TRANSIENT);
                          sqlite3_bind_int(s, 3, i % 1000);
                        });
    built = true;
  }
  return folder;
}

void EngineWalkIndex(benchmark::State& state) {
  BenchFolder& f = Walked();
  ADSHANDLE t = f.Open("BIG"), ix = 0;
  AdsGetIndexHandle(t, "CODE", &ix);
  for (auto _ : state) {
    long n = 0;
    UNSIGNED16 eof = 0;
    AdsGotoTop(ix);
    for (AdsAtEOF(ix, &eof); !eof; AdsAtEOF(ix, &eof)) {
      UNSIGNED8 buffer[16];
      UNSIGNED32 len = sizeof buffer;
      AdsGetField(ix, "AMOUNT", buffer, &len, 0);
      ++n;
      AdsSkip(ix, 1);
    }
    benchmark::DoNotOptimize(n);
  }
  state.counters["peak_rss_mb"] = detail::PeakRssMb();
  AdsCloseTable(t);
}
BENCHMARK(EngineWalkIndex)->Unit(benchmark::kMillisecond)->Iterations(1);

void SqliteWalkIndex(benchmark::State& state) {
  BenchFolder& f = Walked();
  sqlite3* db = f.OpenFile("BIG");
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT recno, CODE, AMOUNT FROM data ORDER BY ads_key('A,4/10/0', \"CODE\"), recno", -1, &s, nullptr);
  for (auto _ : state) {
    long n = 0;
    while (sqlite3_step(s) == SQLITE_ROW) n += sqlite3_column_int(s, 2);
    sqlite3_reset(s);
    benchmark::DoNotOptimize(n);
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
}
BENCHMARK(SqliteWalkIndex)->Unit(benchmark::kMillisecond)->Iterations(1);

void EngineSeek(benchmark::State& state) {
  BenchFolder& f = Walked();
  ADSHANDLE t = f.Open("BIG"), ix = 0;
  AdsGetIndexHandle(t, "CODE", &ix);
  int i = 0;
  for (auto _ : state) {
    std::string code = Code(++i);
    UNSIGNED16 found = 0;
    AdsSeek(ix, reinterpret_cast<const UNSIGNED8*>(code.data()), 9, ADS_RAWKEY, ADS_HARDSEEK, &found);
    UNSIGNED8 buffer[16];
    UNSIGNED32 len = sizeof buffer;
    AdsGetField(ix, "AMOUNT", buffer, &len, 0);
  }
  AdsCloseTable(t);
}
BENCHMARK(EngineSeek);

void SqlitePointQuery(benchmark::State& state) {
  BenchFolder& f = Walked();
  sqlite3* db = f.OpenFile("BIG");
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT recno, CODE, AMOUNT FROM data WHERE ads_key('A,4/10/0', \"CODE\") >= ? "
                     "ORDER BY ads_key('A,4/10/0', \"CODE\"), recno LIMIT 1", -1, &s, nullptr);
  int i = 0;
  for (auto _ : state) {
    std::string code = Code(++i) + " ";
    sqlite3_bind_blob(s, 1, code.data(), 10, SQLITE_TRANSIENT);
    if (sqlite3_step(s) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_int(s, 2));
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
}
BENCHMARK(SqlitePointQuery);

void EngineAppend(benchmark::State& state) {
  for (auto _ : state) {
    BenchFolder f("engine-bench");
    f.Create("APP", detail::TwoIndexTable());
    ADSHANDLE t = f.Open("APP");
    detail::EngineAppendRows(t, 100000, Rows());
    AdsCloseTable(t);
  }
}
BENCHMARK(EngineAppend)->Unit(benchmark::kMillisecond)->Iterations(1);

void SqliteInsert(benchmark::State& state) {
  for (auto _ : state) {
    BenchFolder f("engine-bench");
    f.Create("APP", detail::TwoIndexTable());
    sqlite3* db = f.OpenFile("APP");
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    detail::SqliteInsertRows(db, 100000, Rows());
    sqlite3_close(db);
  }
}
BENCHMARK(SqliteInsert)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
