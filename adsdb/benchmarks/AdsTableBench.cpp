// The table component against plain engine calls: a walk of a million rows reading three
// fields, and FindKey + Edit + Post cycles on a table with two indexes. Before timing, each walk's
// rows and sums are checked against the table as built and against the other walk's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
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
// the row does not hold yet and its AMOUNT index entry really moves. Round() is the last one.
int& Round() {
  static int round = 0;
  return round;
}
int NextRound() { return ++Round(); }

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

// What a walk read: the rows, the sum of the codes' numbers (a permutation of 0 .. kRows-1), the
// rows whose NAME is "NAME" and the sum of AMOUNT. Both walks read the same and compare with it.
struct WalkSums {
  long long rows = 0, codes = 0, names = 0, amounts = 0;
  bool operator==(const WalkSums&) const = default;
  std::string Text() const {
    return std::to_string(rows) + " rows, codes " + std::to_string(codes) + ", names " + std::to_string(names) +
           ", amounts " + std::to_string(amounts);
  }
};

// The first walk's sums, which the other must match.
std::optional<WalkSums>& FirstWalk() {
  static std::optional<WalkSums> sums;
  return sums;
}

// Checked outside the timed loop: the rows, codes and names are known from the build; AMOUNT is
// the row number until an edit benchmark stores other amounts, and then the other walk's.
bool CheckWalk(benchmark::State& state, const WalkSums& sums) {
  const long long rows = kRows;
  std::string wrong;
  if (sums.rows != rows || sums.codes != rows * (rows - 1) / 2 || sums.names != rows) wrong = "read ";
  else if (FirstWalk() && !(*FirstWalk() == sums)) wrong = "read other values than the first walk's " + FirstWalk()->Text() + ": ";
  else if (Round() == 0 && sums.amounts != rows * (rows + 1) / 2) wrong = "read other amounts: ";
  if (wrong.empty()) {
    FirstWalk() = sums;
    return true;
  }
  state.SkipWithError((wrong + sums.Text()).c_str());
  return false;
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
  auto walk = [&] {
    WalkSums sums;
    for (table.First(); !table.Eof(); table.Next()) {
      sums.codes += std::strtol(code->AsString().c_str() + 1, nullptr, 10);
      sums.names += name->AsString() == "NAME";
      sums.amounts += amount->AsInteger();
      ++sums.rows;
    }
    return sums;
  };
  if (!CheckWalk(state, walk())) return;
  for (auto _ : state) benchmark::DoNotOptimize(walk());
  state.counters["rows"] = kRows;
  state.counters["peak_rss_mb"] = detail::PeakRssMb();
}

void EngineWalk(benchmark::State& state) {
  BenchFolder& f = Big();
  ADSHANDLE t = f.Open("BIG");
  // A field read into a buffer too small for its text fails, and the failure path would be
  // timed instead of the read: every result is checked.
  bool failed = false;
  char text[16];
  auto read = [&](const char* field) {
    UNSIGNED32 len = sizeof text - 1;
    failed |= AdsGetField(t, field, reinterpret_cast<UNSIGNED8*>(text), &len, 0) != AE_SUCCESS;
    text[std::min<UNSIGNED32>(len, sizeof text - 1)] = 0;
    return len;
  };
  auto walk = [&] {
    WalkSums sums;
    UNSIGNED16 eof = 0;
    AdsGotoTop(t);
    AdsAtEOF(t, &eof);
    while (!eof) {
      read("CODE");
      sums.codes += std::strtol(text + 1, nullptr, 10);
      const UNSIGNED32 length = read("NAME");
      sums.names += length >= 4 && std::strncmp(text, "NAME", 4) == 0 && std::strspn(text + 4, " ") == length - 4;
      read("AMOUNT");
      sums.amounts += std::strtol(text, nullptr, 10);
      ++sums.rows;
      AdsSkip(t, 1);
      AdsAtEOF(t, &eof);
    }
    return sums;
  };
  if (CheckWalk(state, walk()) && !failed)
    for (auto _ : state) benchmark::DoNotOptimize(walk());
  if (failed) state.SkipWithError("A field read failed.");
  state.counters["rows"] = kRows;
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
