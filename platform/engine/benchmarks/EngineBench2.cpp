// Engine speed against plain SQLite on the same library: a grouped aggregate through the engine's
// SQL, appends inside one transaction, and opening a table to read its first record.
#include "platform/engine/Ace.h"
#include "platform/engine/SqlFunctions.h"
#include "platform/engine/TableDefinition.h"

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <time.h>
#include <vector>

namespace {

constexpr int kAggregateRows = 1000000;
constexpr int kAppends = 100000;
constexpr int kTables = 200;

struct BenchFolder {
  std::string path;
  ADSHANDLE connection = 0;
  BenchFolder() {
    char pattern[] = "/tmp/engine-bench2-XXXXXX";
    path = mkdtemp(pattern);
    AdsConnect(path.c_str(), &connection);
  }
  ~BenchFolder() {
    AdsDisconnect(connection);
    std::filesystem::remove_all(path);
  }
};

TableDefinition TwoIndexTable() {
  TableDefinition d;
  d.AddField("CODE", ADS_STRING, 10).AddField("AMOUNT", ADS_INTEGER).AddIndex("CODE", "CODE", true).AddIndex("AMOUNT", "AMOUNT");
  return d;
}

std::string Code(int i, int rows) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "K%08lld", (static_cast<long long>(i) * 7919) % rows);
  return buf;
}

// A million journal-like rows (a department code and an amount), built in a child process so the
// build's cache never counts in this process.
BenchFolder& Journal() {
  static BenchFolder folder;
  static bool built = false;
  if (!built) {
    TableDefinition d;
    d.AddField("DEPT", ADS_STRING, 4).AddField("AMOUNT", ADS_INTEGER).AddIndex("DEPT", "DEPT");
    EngineCreateTable(folder.connection, "JOURNAL", d);
    pid_t child = fork();
    if (child == 0) {
      sqlite3* db = nullptr;
      sqlite3_open((folder.path + "/JOURNAL.adt").c_str(), &db);
      RegisterEngineFunctions(db);
      sqlite3_exec(db, "PRAGMA cache_size=-200000; BEGIN", nullptr, nullptr, nullptr);
      sqlite3_stmt* s = nullptr;
      sqlite3_prepare_v2(db, "INSERT INTO data(recno, DEPT, AMOUNT) VALUES(?,?,?)", -1, &s, nullptr);
      for (int i = 1; i <= kAggregateRows; ++i) {
        std::string dept = "D" + std::to_string(i % 50);
        sqlite3_bind_int(s, 1, i);
        sqlite3_bind_text(s, 2, dept.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 3, (i * 37) % 10000);
        sqlite3_step(s);
        sqlite3_reset(s);
      }
      sqlite3_finalize(s);
      int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      sqlite3_close(db);
      _exit(rc == SQLITE_OK ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    built = true;
  }
  return folder;
}

void EngineGroupedAggregate(benchmark::State& state) {
  BenchFolder& f = Journal();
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
    for (AdsAtEOF(cursor, &eof); !eof; AdsAtEOF(cursor, &eof)) {
      UNSIGNED8 buffer[32];
      UNSIGNED32 len = sizeof buffer;
      AdsGetField(cursor, "TOTAL", buffer, &len, 0);
      ++groups;
      AdsSkip(cursor, 1);
    }
    benchmark::DoNotOptimize(groups);
    AdsCloseTable(cursor);
  }
  AdsCloseSQLStatement(statement);
}
BENCHMARK(EngineGroupedAggregate)->Unit(benchmark::kMillisecond)->Iterations(3);

void SqliteGroupedAggregate(benchmark::State& state) {
  BenchFolder& f = Journal();
  sqlite3* db = nullptr;
  sqlite3_open((f.path + "/JOURNAL.adt").c_str(), &db);
  RegisterEngineFunctions(db);
  for (auto _ : state) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT DEPT, COUNT(*) AS N, SUM(AMOUNT) AS TOTAL FROM data GROUP BY DEPT", -1, &s, nullptr);
    long groups = 0;
    while (sqlite3_step(s) == SQLITE_ROW) groups += sqlite3_column_int64(s, 2) != 0;
    sqlite3_finalize(s);
    benchmark::DoNotOptimize(groups);
  }
  sqlite3_close(db);
}
BENCHMARK(SqliteGroupedAggregate)->Unit(benchmark::kMillisecond)->Iterations(3);

void EngineAppendInTransaction(benchmark::State& state) {
  for (auto _ : state) {
    BenchFolder f;
    EngineCreateTable(f.connection, "APP", TwoIndexTable());
    ADSHANDLE t = 0;
    AdsOpenTable(f.connection, "APP", nullptr, ADS_ADT, 1, 1, 1, 0, &t);
    AdsBeginTransaction(f.connection);
    for (int i = 0; i < kAppends; ++i) {
      std::string code = Code(i, kAppends);
      std::string amount = std::to_string(i % 1000);
      AdsAppendRecord(t);
      AdsSetField(t, "CODE", reinterpret_cast<const UNSIGNED8*>(code.data()), 9);
      AdsSetField(t, "AMOUNT", reinterpret_cast<const UNSIGNED8*>(amount.data()), static_cast<UNSIGNED32>(amount.size()));
      AdsWriteRecord(t);
    }
    if (AdsCommitTransaction(f.connection) != AE_SUCCESS) state.SkipWithError("The commit failed.");
    AdsCloseTable(t);
  }
}
BENCHMARK(EngineAppendInTransaction)->Unit(benchmark::kMillisecond)->Iterations(1);

void SqliteInsertInTransaction(benchmark::State& state) {
  for (auto _ : state) {
    BenchFolder f;
    EngineCreateTable(f.connection, "APP", TwoIndexTable());
    sqlite3* db = nullptr;
    sqlite3_open((f.path + "/APP.adt").c_str(), &db);
    RegisterEngineFunctions(db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO data(CODE, AMOUNT) VALUES(?,?)", -1, &s, nullptr);
    for (int i = 0; i < kAppends; ++i) {
      std::string code = Code(i, kAppends);
      sqlite3_bind_text(s, 1, code.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(s, 2, i % 1000);
      sqlite3_step(s);
      sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
}
BENCHMARK(SqliteInsertInTransaction)->Unit(benchmark::kMillisecond)->Iterations(1);

// A company folder: 200 small tables of a few rows each.
BenchFolder& Company() {
  static BenchFolder folder;
  static bool built = false;
  if (!built) {
    for (int t = 0; t < kTables; ++t) {
      std::string name = "T" + std::to_string(t);
      EngineCreateTable(folder.connection, name.c_str(), TwoIndexTable());
      ADSHANDLE h = 0;
      AdsOpenTable(folder.connection, name.c_str(), nullptr, ADS_ADT, 1, 1, 1, 0, &h);
      for (int i = 0; i < 5; ++i) {
        std::string code = Code(i, 100);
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

double ThreadCpuMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

double MedianMicroseconds(std::vector<double>& samples) {
  if (samples.empty()) return 0;
  std::nth_element(samples.begin(), samples.begin() + static_cast<long>(samples.size() / 2), samples.end());
  return samples[samples.size() / 2];
}

void EngineOpenFirstRecord(benchmark::State& state) {
  BenchFolder& f = Company();
  std::vector<double> samples, cpuSamples;
  int next = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    double cpuStart = ThreadCpuMicroseconds();
    std::string name = "T" + std::to_string(next++ % kTables);
    ADSHANDLE t = 0;
    if (AdsOpenTable(f.connection, name.c_str(), nullptr, ADS_ADT, 1, 1, 1, 0, &t) != AE_SUCCESS) {
      state.SkipWithError("The open failed.");
      break;
    }
    UNSIGNED8 buffer[16];
    UNSIGNED32 len = sizeof buffer;
    AdsGetField(t, "CODE", buffer, &len, 0);
    AdsCloseTable(t);
    cpuSamples.push_back(ThreadCpuMicroseconds() - cpuStart);
    samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["median_us"] = MedianMicroseconds(samples);
  state.counters["median_cpu_us"] = MedianMicroseconds(cpuSamples);
}
BENCHMARK(EngineOpenFirstRecord)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void SqliteOpenFirstRecord(benchmark::State& state) {
  BenchFolder& f = Company();
  std::vector<double> samples, cpuSamples;
  int next = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    double cpuStart = ThreadCpuMicroseconds();
    std::string file = f.path + "/T" + std::to_string(next++ % kTables) + ".adt";
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT recno, CODE, AMOUNT FROM data ORDER BY recno LIMIT 1", -1, &s, nullptr);
    if (sqlite3_step(s) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(s, 1));
    sqlite3_finalize(s);
    sqlite3_close(db);
    cpuSamples.push_back(ThreadCpuMicroseconds() - cpuStart);
    samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["median_us"] = MedianMicroseconds(samples);
  state.counters["median_cpu_us"] = MedianMicroseconds(cpuSamples);
}
BENCHMARK(SqliteOpenFirstRecord)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
