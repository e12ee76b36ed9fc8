// Engine speed against plain SQLite on the same library: a grouped aggregate through the engine's
// SQL, appends inside one transaction, and opening a table to read its first record.
#include "platform/engine/benchmarks/BenchTables.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <time.h>
#include <vector>

namespace {

using detail::BenchFolder;

constexpr int kAggregateRows = 1000000;
// Also passed as codeRows, so it must stay a power of ten (or at least share no factor with 7919):
// otherwise PermutedCode repeats a code and the unique index on CODE is violated.
constexpr int kAppends = 100000;
constexpr int kTables = 200;

// A million journal-like rows (a department code and an amount), built once.
BenchFolder& Journal() {
  // The folder lives until static destruction at exit, so both aggregate benchmarks read one table
  // and only the first call pays for the build. Callers fetch it before their timed loop.
  static BenchFolder folder("engine-bench2");
  static bool built = false;
  if (!built) {
    TableDefinition d;
    d.AddField("DEPT", ADS_STRING, 4).AddField("AMOUNT", ADS_INTEGER).AddIndex("DEPT", "DEPT");
    folder.Create("JOURNAL", d);
    // The last figure is the child's cache in KiB, about 200 MB, and is gone when the child exits.
    detail::FillInChild(folder, "JOURNAL", "INSERT INTO data(recno, DEPT, AMOUNT) VALUES(?,?,?)", kAggregateRows,
                        200000, [](sqlite3_stmt* s, int i) {
                          std::string dept = "D";
                          // Rows 1..1000000 fall into D0 to D49, 20,000 rows each; the checks for
                          // 50 groups rest on this modulus.
                          dept += std::to_string(i % 50);
                          sqlite3_bind_int(s, 1, i);
                          sqlite3_bind_text(s, 2, dept.c_str(), -1, SQLITE_TRANSIENT);
                          // The largest product is 37,000,000, which fits an int. Row 50 gives
                          // 1850, row 300 gives 11100 % 10000 = 1100.
                          sqlite3_bind_int(s, 3, (i * 37) % 10000);
                        });
    built = true;
  }
  return folder;
}

void EngineGroupedAggregate(benchmark::State& state) {
  BenchFolder& f = Journal();
  // One statement handle serves all iterations, but the SQL text is handed over anew in each, so
  // its preparation is part of the time.
  ADSHANDLE statement = 0;
  AdsCreateSQLStatement(f.connection, &statement);
  for (auto _ : state) {
    ADSHANDLE cursor = 0;
    if (AdsExecuteSQLDirect(statement, "SELECT DEPT, COUNT(*) AS N, SUM(AMOUNT) AS TOTAL FROM JOURNAL GROUP BY DEPT",
                            &cursor) != AE_SUCCESS) {
      state.SkipWithError("The statement failed.");
      break;
    }
    long groups = 0;
    UNSIGNED16 eof = 0;
    bool failed = false;
    for (AdsAtEOF(cursor, &eof); !eof && !failed; AdsAtEOF(cursor, &eof)) {
      // The total is fetched as text for each group so that reading the results is timed too; only
      // the number of groups is checked. len carries the buffer's size into the call and so is set
      // again for each row.
      UNSIGNED8 buffer[32];
      UNSIGNED32 len = sizeof buffer;
      failed |= AdsGetField(cursor, "TOTAL", buffer, &len, 0) != AE_SUCCESS;
      ++groups;
      failed |= AdsSkip(cursor, 1) != AE_SUCCESS;
    }
    benchmark::DoNotOptimize(groups);
    // Closed before the check, so that the break below leaves no cursor open on the statement.
    AdsCloseTable(cursor);
    if (failed || groups != 50) {
      state.SkipWithError("The grouped rows are wrong.");
      break;
    }
  }
  AdsCloseSQLStatement(statement);
}
BENCHMARK(EngineGroupedAggregate)->Unit(benchmark::kMillisecond)->Iterations(3);

void SqliteGroupedAggregate(benchmark::State& state) {
  BenchFolder& f = Journal();
  sqlite3* db = f.OpenFile("JOURNAL");
  for (auto _ : state) {
    sqlite3_stmt* s = nullptr;
    // Prepared inside the loop because the engine's side also starts from SQL text in each
    // iteration.
    sqlite3_prepare_v2(db, "SELECT DEPT, COUNT(*) AS N, SUM(AMOUNT) AS TOTAL FROM data GROUP BY DEPT", -1, &s, nullptr);
    // Counts groups with a nonzero total, which makes SQLite deliver the sum. Amounts are never
    // negative and each department has some above zero (D0 has 1850 from row 50), so all 50 count.
    long groups = 0;
    while (sqlite3_step(s) == SQLITE_ROW) groups += sqlite3_column_int64(s, 2) != 0;
    sqlite3_finalize(s);
    benchmark::DoNotOptimize(groups);
    if (groups != 50) {
      state.SkipWithError("The grouped rows are wrong.");
      break;
    }
  }
  sqlite3_close(db);
}
BENCHMARK(SqliteGroupedAggregate)->Unit(benchmark::kMillisecond)->Iterations(3);

void EngineAppendInTransaction(benchmark::State& state) {
  for (auto _ : state) {
    // Everything in this body is timed, including making the folder and table and, at the closing
    // brace, removing them.
    BenchFolder f("engine-bench2");
    f.Create("APP", detail::TwoIndexTable());
    ADSHANDLE t = f.Open("APP");
    // EngineAppendRows still writes record by record; the transaction opened here makes them one
    // commit instead of 100,000.
    AdsBeginTransaction(f.connection);
    if (!detail::EngineAppendRows(t, kAppends, kAppends)) state.SkipWithError("An append failed.");
    if (AdsCommitTransaction(f.connection) != AE_SUCCESS) state.SkipWithError("The commit failed.");
    // Counted after the commit, through the handle that did the appends.
    UNSIGNED32 count = 0;
    if (AdsGetRecordCount(t, ADS_IGNOREFILTERS, &count) != AE_SUCCESS || count != kAppends)
      state.SkipWithError("The table does not hold every row appended.");
    // The handle goes before f's destructor disconnects and deletes the files.
    AdsCloseTable(t);
  }
}
BENCHMARK(EngineAppendInTransaction)->Unit(benchmark::kMillisecond)->Iterations(1);

void SqliteInsertInTransaction(benchmark::State& state) {
  for (auto _ : state) {
    BenchFolder f("engine-bench2");
    f.Create("APP", detail::TwoIndexTable());
    sqlite3* db = f.OpenFile("APP");
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; BEGIN", nullptr, nullptr, nullptr);
    if (!detail::SqliteInsertRows(db, kAppends, kAppends)) state.SkipWithError("An insert failed.");
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) state.SkipWithError("The commit failed.");
    sqlite3_close(db);
  }
}
BENCHMARK(SqliteInsertInTransaction)->Unit(benchmark::kMillisecond)->Iterations(1);

// Built by appending: "T" + std::to_string(t) draws a false -Wrestrict from g++ 12 at -O3.
std::string TableName(int t) {
  std::string name = "T";
  name += std::to_string(t);
  return name;
}

// A company folder: 200 small tables of a few rows each.
BenchFolder& Company() {
  static BenchFolder folder("engine-bench2");
  static bool built = false;
  if (!built) {
    for (int t = 0; t < kTables; ++t) {
      std::string name = TableName(t);
      folder.Create(name.c_str(), detail::TwoIndexTable());
      ADSHANDLE h = folder.Open(name.c_str());
      for (int i = 0; i < 5; ++i) {
        // With rows = 100 the five codes end in 00, 19, 38, 57 and 76, so they are distinct and
        // begin with the K that the readers check for.
        std::string code = detail::PermutedCode(i, 100);
        AdsAppendRecord(h);
        AdsSetField(h, "CODE", reinterpret_cast<const UNSIGNED8*>(code.data()), 9);
        AdsWriteRecord(h);
      }
      AdsCloseTable(h);
    }
    built = true;
  }
  return folder;
}

// Processor time of the calling thread alone: waits for the disk or for other processes are left
// out, unlike in the wall times.
double ThreadCpuMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Reorders the caller's samples, since nth_element only places the middle one. For an even number
// it takes the upper of the two middle values: of 2000 samples, index 1000.
double MedianMicroseconds(std::vector<double>& samples) {
  if (samples.empty()) return 0;
  std::nth_element(samples.begin(), samples.begin() + static_cast<long>(samples.size() / 2), samples.end());
  return samples[samples.size() / 2];
}

// Opening a table and reading its first record through the engine, against SQLite's own open,
// prepare and step of the same file's first row: the two alternate in every iteration, over 200
// tables in turn, so both meet the same machine; each read is checked. "to_sqlite" is the ratio
// of the medians of the thread's processor time per open.
[[gnu::noinline]] bool EngineOpensFirstRecord(BenchFolder& f, const std::string& name) {
  ADSHANDLE t = 0;
  if (AdsOpenTable(f.connection, name.c_str(), nullptr, ADS_ADT, 1, 1, 1, 0, &t) != AE_SUCCESS) return false;
  UNSIGNED8 buffer[16];
  UNSIGNED32 len = sizeof buffer;
  // No positioning call comes first: the read relies on a newly opened table standing on its first
  // record. Closing the table below is part of the measured time, as it is for SQLite.
  const bool read = AdsGetField(t, "CODE", buffer, &len, 0) == AE_SUCCESS && buffer[0] == 'K';
  AdsCloseTable(t);
  return read;
}

[[gnu::noinline]] bool SqliteOpensFirstRecord(BenchFolder& f, const std::string& name) {
  const std::string file = f.path + "/" + name + ".adt";
  sqlite3* db = nullptr;
  // Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database. The engine's
  // key functions are not registered here; the query orders by recno and uses no key expression.
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT recno, CODE, AMOUNT FROM data ORDER BY recno LIMIT 1", -1, &s, nullptr);
  // A failed prepare leaves s null, and stepping that gives no row, so the failure comes back as
  // false. The text belongs to the statement and must be compared before finalize.
  const bool read = sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 1)[0] == 'K';
  sqlite3_finalize(s);
  sqlite3_close(db);
  return read;
}

void OpenFirstRecord(benchmark::State& state) {
  BenchFolder& f = Company();
  std::vector<double> engine, sqlite, engineWall, sqliteWall;
  int next = 0;
  for (auto _ : state) {
    // Built before the clocks start, so the name's cost is in neither sample. 2000 iterations over
    // 200 tables open each one ten times per side.
    const std::string name = TableName(next++ % kTables);
    for (bool throughEngine : {true, false}) {
      // The wall clock starts first and is read last, so it encloses the processor time
      // measurement and the storing of that sample.
      const auto start = std::chrono::steady_clock::now();
      const double cpuStart = ThreadCpuMicroseconds();
      const bool read = throughEngine ? EngineOpensFirstRecord(f, name) : SqliteOpensFirstRecord(f, name);
      (throughEngine ? engine : sqlite).push_back(ThreadCpuMicroseconds() - cpuStart);
      (throughEngine ? engineWall : sqliteWall)
          .push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
      if (!read) state.SkipWithError("The first record was not read.");
    }
  }
  // The benchmark's own time per iteration covers both opens together; the two sides can be told
  // apart only in these counters.
  state.counters["engine_cpu_us"] = MedianMicroseconds(engine);
  state.counters["sqlite_cpu_us"] = MedianMicroseconds(sqlite);
  state.counters["engine_us"] = MedianMicroseconds(engineWall);
  state.counters["sqlite_us"] = MedianMicroseconds(sqliteWall);
  // Reads back the two counters set above, so it must follow them. 30 µs against 20 µs gives 1.5;
  // below 1 the engine used less processor time.
  state.counters["to_sqlite"] = state.counters["engine_cpu_us"] / state.counters["sqlite_cpu_us"];
}
BENCHMARK(OpenFirstRecord)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
