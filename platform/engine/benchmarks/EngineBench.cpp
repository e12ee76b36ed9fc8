// Engine speed against plain SQLite on the same library: walking an index, seeking a unique key,
// and appending rows to a table with two indexes.
#include "platform/engine/Ace.h"
#include "platform/engine/SqlFunctions.h"
#include "platform/engine/TableDefinition.h"

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// ENGINE_BENCH_ROWS sets a smaller table, for runs under an instruction counter.
int Rows() {
  static const int rows = [] {
    const char* text = std::getenv("ENGINE_BENCH_ROWS");
    int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 1000000;
  }();
  return rows;
}

struct Folder {
  std::string path;
  ADSHANDLE connection = 0;
  Folder() {
    char pattern[] = "/tmp/engine-bench-XXXXXX";
    path = mkdtemp(pattern);
    AdsConnect(path.c_str(), &connection);
  }
  ~Folder() {
    AdsDisconnect(connection);
    std::filesystem::remove_all(path);
  }
};

TableDefinition TwoIndexTable() {
  TableDefinition d;
  d.AddField("CODE", ADS_STRING, 10).AddField("AMOUNT", ADS_INTEGER).AddIndex("CODE", "CODE", true).AddIndex("AMOUNT", "AMOUNT");
  return d;
}

std::string Code(int i) {
  char buf[16];
  // 64-bit product: with int the multiplication overflows past row 271,000, and the optimiser
  // may then turn the build loop into an endless one.
  std::snprintf(buf, sizeof buf, "K%08lld", (static_cast<long long>(i) * 7919) % Rows());
  return buf;
}

// A million rows, built once through the engine's own file with a bulk transaction, in a child
// process: the build's large cache then never counts in this process's peak resident size,
// which is the walk's.
Folder& Walked() {
  static Folder folder;
  static bool built = false;
  if (!built) {
    EngineCreateTable(folder.connection, "BIG", TwoIndexTable());
    pid_t child = fork();
    if (child == 0) {
      sqlite3* db = nullptr;
      sqlite3_open((folder.path + "/BIG.adt").c_str(), &db);
      RegisterEngineFunctions(db);
      // Keys arrive in random order; a large cache keeps the one-off build from thrashing.
      sqlite3_exec(db, "PRAGMA cache_size=-400000; BEGIN", nullptr, nullptr, nullptr);
      sqlite3_stmt* s = nullptr;
      sqlite3_prepare_v2(db, "INSERT INTO data(recno, CODE, AMOUNT) VALUES(?,?,?)", -1, &s, nullptr);
      for (int i = 1; i <= Rows(); ++i) {
        std::string code = Code(i);
        sqlite3_bind_int(s, 1, i);
        sqlite3_bind_text(s, 2, code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 3, i % 1000);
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

void EngineWalkIndex(benchmark::State& state) {
  Folder& f = Walked();
  ADSHANDLE t = 0, ix = 0;
  AdsOpenTable(f.connection, "BIG", nullptr, ADS_ADT, 1, 1, 1, 0, &t);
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
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024;
  AdsCloseTable(t);
}
BENCHMARK(EngineWalkIndex)->Unit(benchmark::kMillisecond)->Iterations(1);

void SqliteWalkIndex(benchmark::State& state) {
  Folder& f = Walked();
  sqlite3* db = nullptr;
  sqlite3_open((f.path + "/BIG.adt").c_str(), &db);
  RegisterEngineFunctions(db);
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
  Folder& f = Walked();
  ADSHANDLE t = 0, ix = 0;
  AdsOpenTable(f.connection, "BIG", nullptr, ADS_ADT, 1, 1, 1, 0, &t);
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
  Folder& f = Walked();
  sqlite3* db = nullptr;
  sqlite3_open((f.path + "/BIG.adt").c_str(), &db);
  RegisterEngineFunctions(db);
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
    Folder f;
    EngineCreateTable(f.connection, "APP", TwoIndexTable());
    ADSHANDLE t = 0;
    AdsOpenTable(f.connection, "APP", nullptr, ADS_ADT, 1, 1, 1, 0, &t);
    for (int i = 0; i < 100000; ++i) {
      std::string code = Code(i);
      std::string amount = std::to_string(i % 1000);
      AdsAppendRecord(t);
      AdsSetField(t, "CODE", reinterpret_cast<const UNSIGNED8*>(code.data()), 9);
      AdsSetField(t, "AMOUNT", reinterpret_cast<const UNSIGNED8*>(amount.data()), static_cast<UNSIGNED32>(amount.size()));
      AdsWriteRecord(t);
    }
    AdsCloseTable(t);
  }
}
BENCHMARK(EngineAppend)->Unit(benchmark::kMillisecond)->Iterations(1);

void SqliteInsert(benchmark::State& state) {
  for (auto _ : state) {
    Folder f;
    EngineCreateTable(f.connection, "APP", TwoIndexTable());
    sqlite3* db = nullptr;
    sqlite3_open((f.path + "/APP.adt").c_str(), &db);
    RegisterEngineFunctions(db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO data(CODE, AMOUNT) VALUES(?,?)", -1, &s, nullptr);
    for (int i = 0; i < 100000; ++i) {
      std::string code = Code(i);
      sqlite3_bind_text(s, 1, code.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(s, 2, i % 1000);
      sqlite3_step(s);
      sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
  }
}
BENCHMARK(SqliteInsert)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
