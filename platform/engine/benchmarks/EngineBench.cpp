// Engine speed against plain SQLite on the same library and the same file: walking a million rows
// in index order and in record order reading three fields, seeking a unique key, and appending
// rows to a table with two indexes. Every timed result is checked (codes, row counts, a checksum
// of the fields read, key order); a wrong one stops the benchmark with an error instead of a
// figure.
//
// Two layouts of the walked table: "Ordered" has its codes rising with the record number, so an
// index walk reads the table's pages in file order (they stay cached); "Shuffled" has scattered
// codes, so an index walk reads a different table page for every row (cold pages).
#include "platform/engine/benchmarks/BenchTables.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using detail::BenchFolder;

// ENGINE_BENCH_ROWS sets a smaller table, for runs under a profiler or an instruction counter.
int Rows() {
  static const int rows = [] {
    const char* text = std::getenv("ENGINE_BENCH_ROWS");
    int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 1000000;
  }();
  return rows;
}

std::string OrderedCode(int i) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "K%08d", i);
  return buf;
}
std::string ShuffledCode(int i) { return detail::PermutedCode(i, Rows()); }
std::string Name(int i) {
  std::string name = "NAME ";
  name += std::to_string(i % 977);
  return name;
}
int Amount(int i) { return i % 100000; }

// One row's checksum, the same for the engine's texts and SQLite's columns.
struct Tally {
  std::uint64_t sum = 0;

  // Trailing blanks are the image's padding, not part of the value.
  static std::size_t Trimmed(const char* text, std::size_t len) {
    while (len > 0 && text[len - 1] == ' ') --len;
    return len;
  }
  void Text(const char* text, std::size_t len) {
    len = Trimmed(text, len);
    for (std::size_t k = 0; k < len; ++k) sum = sum * 1099511628211ULL + static_cast<unsigned char>(text[k]);
  }
  void Number(const char* text) { sum += static_cast<std::uint64_t>(std::strtol(text, nullptr, 10)) * 7; }
};

// A walk's rows: their number, the sum of each row's checksum (the same in any order) and, for
// index walks, whether each code is at least its predecessor.
struct RowTally {
  long rows = 0;
  std::uint64_t sum = 0;
  bool ordered = true;
  std::string last;
  void Row(const char* code, std::size_t codeLen, const char* name, std::size_t nameLen, const char* amount, bool key) {
    Tally one;
    one.Text(code, codeLen);
    one.Text(name, nameLen);
    one.Number(amount);
    sum += one.sum;
    ++rows;
    if (key) {
      codeLen = Tally::Trimmed(code, codeLen);
      if (last.compare(0, std::string::npos, code, codeLen) > 0) ordered = false;
      last.assign(code, codeLen);
    }
  }
};

// What a full walk must add up to, worked out from the generator.
std::uint64_t ExpectedRowSum(std::string (*code)(int)) {
  std::uint64_t sum = 0;
  for (int i = 1; i <= Rows(); ++i) {
    std::string c = code(i), n = Name(i), a = std::to_string(Amount(i));
    Tally one;
    one.Text(c.data(), c.size());
    one.Text(n.data(), n.size());
    one.Number(a.c_str());
    sum += one.sum;
  }
  return sum;
}

struct Walked {
  BenchFolder folder{"engine-bench"};
  std::uint64_t orderedSum = 0;
  std::uint64_t shuffledSum = 0;
};

// Both layouts, built once, each with an index on CODE.
Walked& Tables() {
  static Walked w;
  static bool built = false;
  if (!built) {
    for (const char* table : {"ORDERED", "SHUFFLED"}) {
      TableDefinition d;
      d.AddField("CODE", ADS_STRING, 10).AddField("NAME", ADS_STRING, 20).AddField("AMOUNT", ADS_INTEGER);
      d.AddIndex("CODE", "CODE", true);
      w.folder.Create(table, d);
      const bool ordered = std::strcmp(table, "ORDERED") == 0;
      detail::FillInChild(w.folder, table, "INSERT INTO data(recno, CODE, NAME, AMOUNT) VALUES(?,?,?,?)", Rows(), 400000,
                          [ordered](sqlite3_stmt* s, int i) {
                            std::string code = ordered ? OrderedCode(i) : ShuffledCode(i), name = Name(i);
                            sqlite3_bind_int(s, 1, i);
                            sqlite3_bind_text(s, 2, code.c_str(), -1, SQLITE_TRANSIENT);
                            sqlite3_bind_text(s, 3, name.c_str(), -1, SQLITE_TRANSIENT);
                            sqlite3_bind_int(s, 4, Amount(i));
                          });
    }
    w.orderedSum = ExpectedRowSum(OrderedCode);
    w.shuffledSum = ExpectedRowSum(ShuffledCode);
    built = true;
  }
  return w;
}

const char* TableOf(int layout) { return layout == 0 ? "ORDERED" : "SHUFFLED"; }
std::uint64_t SumOf(int layout) { return layout == 0 ? Tables().orderedSum : Tables().shuffledSum; }

void Check(benchmark::State& state, const RowTally& t, int layout, bool failed) {
  if (failed) state.SkipWithError("An engine call failed.");
  else if (t.rows != Rows()) state.SkipWithError("The walk did not see every row.");
  else if (t.sum != SumOf(layout)) state.SkipWithError("The fields read do not add up.");
  else if (!t.ordered) state.SkipWithError("The walk left key order.");
  state.counters["rows"] = static_cast<double>(t.rows);
}

// state.range(0): 0 ordered, 1 shuffled; state.range(1): 1 index order, 0 record order.
void EngineWalk(benchmark::State& state) {
  const int layout = static_cast<int>(state.range(0));
  const bool byIndex = state.range(1) != 0;
  BenchFolder& f = Tables().folder;
  ADSHANDLE t = f.Open(TableOf(layout)), h = t;
  bool failed = byIndex && AdsGetIndexHandle(t, "CODE", &h) != AE_SUCCESS;
  RowTally tally;
  for (auto _ : state) {
    tally = RowTally();
    UNSIGNED8 code[16], name[32], amount[16];
    UNSIGNED32 codeLen, nameLen, amountLen;
    UNSIGNED16 eof = 0;
    failed |= AdsGotoTop(h) != AE_SUCCESS;
    failed |= AdsAtEOF(h, &eof) != AE_SUCCESS;
    while (!eof && !failed) {
      codeLen = sizeof code;
      nameLen = sizeof name;
      amountLen = sizeof amount;
      failed |= AdsGetField(h, "CODE", code, &codeLen, 0) != AE_SUCCESS;
      failed |= AdsGetField(h, "NAME", name, &nameLen, 0) != AE_SUCCESS;
      failed |= AdsGetField(h, "AMOUNT", amount, &amountLen, 0) != AE_SUCCESS;
      tally.Row(reinterpret_cast<char*>(code), codeLen, reinterpret_cast<char*>(name), nameLen,
                reinterpret_cast<char*>(amount), byIndex);
      failed |= AdsSkip(h, 1) != AE_SUCCESS;
      failed |= AdsAtEOF(h, &eof) != AE_SUCCESS;
    }
  }
  Check(state, tally, layout, failed);
  state.counters["peak_rss_mb"] = detail::PeakRssMb();
  AdsCloseTable(t);
}
BENCHMARK(EngineWalk)
    ->ArgNames({"shuffled", "index"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void SqliteWalk(benchmark::State& state) {
  const int layout = static_cast<int>(state.range(0));
  const bool byIndex = state.range(1) != 0;
  BenchFolder& f = Tables().folder;
  sqlite3* db = f.OpenFile(TableOf(layout));
  sqlite3_stmt* s = nullptr;
  // The key expression of the index on CODE, as the engine stores it.
  const std::string sql = byIndex ? "SELECT CODE, NAME, AMOUNT FROM data ORDER BY ads_key('A,4/10/0', \"CODE\"), recno"
                                  : "SELECT CODE, NAME, AMOUNT FROM data ORDER BY rowid";
  bool failed = sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK;
  RowTally tally;
  for (auto _ : state) {
    tally = RowTally();
    int rc = SQLITE_DONE;
    while (!failed && (rc = sqlite3_step(s)) == SQLITE_ROW) {
      const char* code = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      const char* name = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
      const char* amount = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
      tally.Row(code, static_cast<std::size_t>(sqlite3_column_bytes(s, 0)), name,
                static_cast<std::size_t>(sqlite3_column_bytes(s, 1)), amount, byIndex);
    }
    failed |= rc != SQLITE_DONE;
    sqlite3_reset(s);
  }
  Check(state, tally, layout, failed);
  sqlite3_finalize(s);
  sqlite3_close(db);
}
BENCHMARK(SqliteWalk)
    ->ArgNames({"shuffled", "index"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Seeks a scattered sequence of codes and reads the amount of the row found.
void EngineSeek(benchmark::State& state) {
  BenchFolder& f = Tables().folder;
  ADSHANDLE t = f.Open("SHUFFLED"), ix = 0;
  bool failed = AdsGetIndexHandle(t, "CODE", &ix) != AE_SUCCESS;
  int i = 0;
  for (auto _ : state) {
    i = i % Rows() + 1;
    std::string code = ShuffledCode(i);
    UNSIGNED16 found = 0;
    failed |= AdsSeek(ix, reinterpret_cast<const UNSIGNED8*>(code.data()), 9, ADS_RAWKEY, ADS_HARDSEEK, &found) != AE_SUCCESS;
    UNSIGNED8 buffer[16];
    UNSIGNED32 len = sizeof buffer;
    failed |= AdsGetField(ix, "AMOUNT", buffer, &len, 0) != AE_SUCCESS;
    failed |= !found || std::strtol(reinterpret_cast<char*>(buffer), nullptr, 10) != Amount(i);
  }
  if (failed) state.SkipWithError("A seek failed or found the wrong row.");
  AdsCloseTable(t);
}
BENCHMARK(EngineSeek);

void SqlitePointQuery(benchmark::State& state) {
  BenchFolder& f = Tables().folder;
  sqlite3* db = f.OpenFile("SHUFFLED");
  sqlite3_stmt* s = nullptr;
  bool failed = sqlite3_prepare_v2(db, "SELECT recno, CODE, AMOUNT FROM data WHERE ads_key('A,4/10/0', \"CODE\") >= ? "
                                       "ORDER BY ads_key('A,4/10/0', \"CODE\"), recno LIMIT 1",
                                   -1, &s, nullptr) != SQLITE_OK;
  int i = 0;
  for (auto _ : state) {
    i = i % Rows() + 1;
    std::string code = ShuffledCode(i) + " ";
    sqlite3_bind_blob(s, 1, code.data(), 10, SQLITE_TRANSIENT);
    failed |= sqlite3_step(s) != SQLITE_ROW || sqlite3_column_int(s, 2) != Amount(i);
    sqlite3_reset(s);
  }
  if (failed) state.SkipWithError("A query failed or found the wrong row.");
  sqlite3_finalize(s);
  sqlite3_close(db);
}
BENCHMARK(SqlitePointQuery);

constexpr int kAppends = 100000;

UNSIGNED32 RecordCount(ADSHANDLE table) {
  UNSIGNED32 count = 0;
  return AdsGetRecordCount(table, ADS_IGNOREFILTERS, &count) == AE_SUCCESS ? count : 0;
}

void EngineAppend(benchmark::State& state) {
  for (auto _ : state) {
    BenchFolder f("engine-bench");
    f.Create("APP", detail::TwoIndexTable());
    ADSHANDLE t = f.Open("APP");
    if (!detail::EngineAppendRows(t, kAppends, Rows())) state.SkipWithError("An append failed.");
    else if (RecordCount(t) != kAppends) state.SkipWithError("The table does not hold every row appended.");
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
    if (!detail::SqliteInsertRows(db, kAppends, Rows())) state.SkipWithError("An insert failed.");
    sqlite3_close(db);
  }
}
BENCHMARK(SqliteInsert)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
