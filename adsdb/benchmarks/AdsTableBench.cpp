// The table component against plain engine calls: a walk of a million rows reading three
// fields, and FindKey + Edit + Post cycles on a table with two indexes.
#include <benchmark/benchmark.h>

#include <string>

#include "adsdb/AdsTable.h"
#include "platform/data/Fields.h"
#include "platform/engine/benchmarks/BenchTables.h"

namespace {

using detail::BenchFolder;

constexpr int kRows = 1000000;
constexpr int kCycles = 100000;

std::string Code(int i) { return detail::PermutedCode(i, kRows); }

// Counted across both edit benchmarks and all their repetitions, so every cycle stores an amount
// the row does not hold yet and its AMOUNT index entry really moves.
int NextRound() {
  static int round = 0;
  return ++round;
}

// A million rows with two indexes, built once per process. Each AMOUNT is the row's number, close
// to what the edit cycles store, so the first timed round does not pay for reshaping its index.
BenchFolder& Big() {
  static BenchFolder folder("adsdb-bench");
  static bool built = false;
  if (built) return folder;
  folder.Create("BIG", detail::TwoIndexTable().AddField("NAME", ADS_STRING, 10));
  detail::FillInChild(folder, "BIG", "INSERT INTO data(recno, CODE, NAME, AMOUNT) VALUES(?,?,?,?)", kRows, 400000,
                      [](sqlite3_stmt* s, int i) {
                        std::string code = Code(i);
                        sqlite3_bind_int(s, 1, i);
                        sqlite3_bind_text(s, 2, code.c_str(), -1, SQLITE_TRANSIENT);
                        sqlite3_bind_text(s, 3, "NAME", -1, SQLITE_STATIC);
                        sqlite3_bind_int(s, 4, i);
                      });
  built = true;
  return folder;
}

void TableWalk(benchmark::State& state) {
  BenchFolder& f = Big();
  TAdsTable table;
  table.SetDatabaseName(f.path);
  table.SetTableName("BIG");
  table.Open();
  TField* code = table.FieldByName("CODE");
  TField* name = table.FieldByName("NAME");
  TField* amount = table.FieldByName("AMOUNT");
  for (auto _ : state) {
    long rows = 0, sum = 0;
    for (table.First(); !table.Eof(); table.Next()) {
      sum += static_cast<long>(code->AsString().size() + name->AsString().size()) + amount->AsInteger();
      ++rows;
    }
    benchmark::DoNotOptimize(sum);
    state.counters["rows"] = static_cast<double>(rows);
  }
  state.counters["peak_rss_mb"] = detail::PeakRssMb();
}

void EngineWalk(benchmark::State& state) {
  BenchFolder& f = Big();
  ADSHANDLE t = f.Open("BIG");
  // A field read into a buffer too small for its text fails, and the failure path would be
  // timed instead of the read: every result is checked.
  bool failed = false;
  auto read = [&](const char* field) {
    UNSIGNED8 text[16];
    UNSIGNED32 len = sizeof text;
    failed |= AdsGetField(t, field, text, &len, 0) != AE_SUCCESS;
    return static_cast<long>(len) + text[0];
  };
  for (auto _ : state) {
    long rows = 0, sum = 0;
    UNSIGNED16 eof = 0;
    AdsGotoTop(t);
    AdsAtEOF(t, &eof);
    while (!eof) {
      sum += read("CODE") + read("NAME") + read("AMOUNT");
      ++rows;
      AdsSkip(t, 1);
      AdsAtEOF(t, &eof);
    }
    benchmark::DoNotOptimize(sum);
    state.counters["rows"] = static_cast<double>(rows);
  }
  if (failed) state.SkipWithError("A field read failed.");
  state.counters["peak_rss_mb"] = detail::PeakRssMb();
  AdsCloseTable(t);
}

void TableFindEditPost(benchmark::State& state) {
  BenchFolder& f = Big();
  TAdsTable table;
  table.SetDatabaseName(f.path);
  table.SetTableName("BIG");
  table.SetIndexFieldNames("CODE");
  table.Open();
  TField* amount = table.FieldByName("AMOUNT");
  for (auto _ : state) {
    const int round = NextRound();
    for (int i = 1; i <= kCycles; ++i) {
      if (!table.FindKey({Variant(Code(i))})) state.SkipWithError("key not found");
      table.Edit();
      amount->SetAsInteger(i + round);
      table.Post();
    }
  }
  state.counters["peak_rss_mb"] = detail::PeakRssMb();
}

void EngineFindEditPost(benchmark::State& state) {
  BenchFolder& f = Big();
  ADSHANDLE t = f.Open("BIG"), ix = 0;
  AdsGetIndexHandle(t, "CODE", &ix);
  for (auto _ : state) {
    const int round = NextRound();
    for (int i = 1; i <= kCycles; ++i) {
      std::string code = Code(i);
      code.resize(10, ' ');
      AdsInitRawKey(ix);
      AdsSetField(ix, "CODE", reinterpret_cast<const UNSIGNED8*>(code.data()), 10);
      UNSIGNED8 key[ADS_MAX_KEY_LENGTH];
      UNSIGNED16 keyLength = sizeof key;
      AdsBuildRawKey(ix, key, &keyLength);
      UNSIGNED16 found = 0;
      AdsSeek(ix, key, keyLength, ADS_RAWKEY, ADS_HARDSEEK, &found);
      if (!found) state.SkipWithError("key not found");
      UNSIGNED32 record = 0;
      AdsGetRecordNum(t, ADS_IGNOREFILTERS, &record);
      SIGNED32 value = i + round;
      if (AdsLockRecord(t, record) != AE_SUCCESS ||
          AdsSetFieldRaw(t, "AMOUNT", reinterpret_cast<const UNSIGNED8*>(&value), sizeof value) != AE_SUCCESS ||
          AdsWriteRecord(t) != AE_SUCCESS)
        state.SkipWithError("The edit failed.");
      AdsUnlockRecord(t, record);
    }
  }
  state.counters["peak_rss_mb"] = detail::PeakRssMb();
  AdsCloseTable(t);
}

}  // namespace

BENCHMARK(TableWalk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(EngineWalk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(TableFindEditPost)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(EngineFindEditPost)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
