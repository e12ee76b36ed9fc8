// Tables for the engine's and the database layer's benchmarks: a temporary folder with a
// connection, removed afterwards; key codes in scattered order; big tables filled straight
// through SQLite; and the append loops that the engine and plain SQLite are timed on.
#pragma once

#include "platform/engine/Ace.h"
#include "platform/engine/SqlFunctions.h"
#include "platform/engine/TableDefinition.h"

#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace detail {

class BenchFolder {
 public:
  // prefix names the folder under /tmp, so a run that is killed shows whose folder it left.
  explicit BenchFolder(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data())) Fail("cannot make a temporary folder");
    path = pattern;
    if (AdsConnect(path.c_str(), &connection) != AE_SUCCESS) Fail("cannot connect to " + path);
  }
  ~BenchFolder() {
    AdsDisconnect(connection);
    std::filesystem::remove_all(path);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

  std::string TableFile(const char* table) const { return path + "/" + table + ".adt"; }

  void Create(const char* table, const TableDefinition& definition) const {
    if (EngineCreateTable(connection, table, definition) != AE_SUCCESS) Fail(std::string("cannot create ") + table);
  }

  // A table opened through the engine, shared and without locking, in record order.
  ADSHANDLE Open(const char* table) const {
    ADSHANDLE handle = 0;
    if (AdsOpenTable(connection, table, nullptr, ADS_ADT, 1, 1, 1, 0, &handle) != AE_SUCCESS)
      Fail(std::string("cannot open ") + table);
    return handle;
  }

  // A table's file opened by SQLite itself, with the engine's key functions.
  sqlite3* OpenFile(const char* table) const {
    sqlite3* db = nullptr;
    if (sqlite3_open(TableFile(table).c_str(), &db) != SQLITE_OK) Fail(std::string("cannot open ") + table);
    RegisterEngineFunctions(db);
    return db;
  }

  // Figures from a half-built table would mislead: the run stops, and static destructors still
  // remove the folders.
  [[noreturn]] static void Fail(const std::string& what) {
    std::fprintf(stderr, "benchmark setup: %s\n", what.c_str());
    std::exit(1);
  }

  std::string path;
  ADSHANDLE connection = 0;
};

// "K" and eight digits: i times a prime modulo rows, so keys arrive in scattered order and, for
// rows a power of ten, no two of 0..rows-1 share one. 64-bit: i * 7919 overflows an int past
// 271,000, and the optimiser may then make the build loop an endless one.
inline std::string PermutedCode(long long i, long long rows) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "K%08lld", i * 7919 % rows);
  return buf;
}

// A unique code and an amount, each with its own index.
inline TableDefinition TwoIndexTable() {
  TableDefinition d;
  d.AddField("CODE", ADS_STRING, 10).AddField("AMOUNT", ADS_INTEGER).AddIndex("CODE", "CODE", true).AddIndex("AMOUNT", "AMOUNT");
  return d;
}

// Rows 1..rows written into the table's file in one transaction, each bound by bind(statement, i),
// in a child process: the build's large cache then never counts in this process's peak resident
// size, which is the measured work's.
inline void FillInChild(const BenchFolder& folder, const char* table, const char* insertSql, int rows, int cacheKb,
                        const std::function<void(sqlite3_stmt*, int)>& bind) {
  pid_t child = fork();
  if (child < 0) BenchFolder::Fail("cannot start the build process");
  if (child == 0) {
    sqlite3* db = folder.OpenFile(table);
    // Keys arrive in scattered order; a large cache keeps the one-off build from thrashing.
    std::string begin = "PRAGMA cache_size=-" + std::to_string(cacheKb) + "; BEGIN";
    sqlite3_exec(db, begin.c_str(), nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, insertSql, -1, &s, nullptr);
    for (int i = 1; rc == SQLITE_OK && i <= rows; ++i) {
      bind(s, i);
      if (sqlite3_step(s) != SQLITE_DONE) rc = SQLITE_ERROR;
      sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    _exit(rc == SQLITE_OK ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) BenchFolder::Fail(std::string("cannot fill ") + table);
}

// Appends rows 0..rows-1 to a TwoIndexTable through the engine, one write each; false when any
// call failed.
inline bool EngineAppendRows(ADSHANDLE table, int rows, int codeRows) {
  bool ok = true;
  for (int i = 0; i < rows; ++i) {
    std::string code = PermutedCode(i, codeRows);
    std::string amount = std::to_string(i % 1000);
    ok &= AdsAppendRecord(table) == AE_SUCCESS;
    ok &= AdsSetField(table, "CODE", reinterpret_cast<const UNSIGNED8*>(code.data()), 9) == AE_SUCCESS;
    ok &= AdsSetField(table, "AMOUNT", reinterpret_cast<const UNSIGNED8*>(amount.data()),
                      static_cast<UNSIGNED32>(amount.size())) == AE_SUCCESS;
    ok &= AdsWriteRecord(table) == AE_SUCCESS;
  }
  return ok;
}

// The same rows through one prepared SQLite insert; false when any step failed.
inline bool SqliteInsertRows(sqlite3* db, int rows, int codeRows) {
  sqlite3_stmt* s = nullptr;
  bool ok = sqlite3_prepare_v2(db, "INSERT INTO data(CODE, AMOUNT) VALUES(?,?)", -1, &s, nullptr) == SQLITE_OK;
  for (int i = 0; ok && i < rows; ++i) {
    std::string code = PermutedCode(i, codeRows);
    sqlite3_bind_text(s, 1, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 2, i % 1000);
    ok &= sqlite3_step(s) == SQLITE_DONE;
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  return ok;
}

// This process's peak resident size so far.
inline double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024;
}

}  // namespace detail
