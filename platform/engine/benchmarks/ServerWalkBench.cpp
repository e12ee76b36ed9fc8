// Walking a million rows of a server table through the engine, against a plain libpq cursor over
// the same ORDER BY reading the same columns: in an index's order (its raw key column, then the
// record number) and in record order. The two take turns in every round; each walk is checked
// (every row, in order). "to_libpq" is the ratio of the median wall times: how many times the
// plain cursor's time the engine's walk takes, the server's work included.
#include "platform/engine/benchmarks/BenchServer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

using detail::BenchFolder;

constexpr int kWalkRows = 1000000;
constexpr int kPlainFetch = 1000;
const char* const kFields[] = {"CODE", "NAME", "PAID", "AMOUNT", "HOURS"};

// The payroll-like table, its codes in scattered order.
struct WalkCompany {
  BenchFolder folder{"server-walk-bench"};
  ADSHANDLE connection = 0;
  detail::PlainConn plain;
  WalkCompany() {
    folder.Create("WALK", detail::EmployeeLike());
    detail::FillInChild(folder, "WALK", "INSERT INTO data(recno, CODE, NAME, PAID, AMOUNT, HOURS) VALUES(?,?,?,?,?,?)",
                        kWalkRows, 400000, [](sqlite3_stmt* s, int i) {
                          const std::string code = detail::PermutedCode(i - 1, kWalkRows);
                          const std::string name = "Employee " + std::to_string(i % 5000);
                          char paid[16];
                          std::snprintf(paid, sizeof paid, "2026-%02d-%02d", i % 12 + 1, i % 28 + 1);
                          sqlite3_bind_int(s, 1, i);
                          sqlite3_bind_text(s, 2, code.c_str(), -1, SQLITE_TRANSIENT);
                          sqlite3_bind_text(s, 3, name.c_str(), -1, SQLITE_TRANSIENT);
                          sqlite3_bind_text(s, 4, paid, -1, SQLITE_TRANSIENT);
                          sqlite3_bind_double(s, 5, (i % 100000) / 100.0);
                          sqlite3_bind_int(s, 6, i % 40);
                        });
    connection = detail::MoveToServer(folder, "walk");
    plain = detail::PlainSession("walk");
  }
  ~WalkCompany() { AdsDisconnect(connection); }
};

WalkCompany& TheWalkCompany() {
  static WalkCompany company;
  return company;
}

// Every row through the engine in the index's order (record order when none), each field read
// as a caller reads it; false unless every row came, in order.
bool EngineWalk(ADSHANDLE connection, const char* index) {
  ADSHANDLE table = 0;
  if (AdsOpenTable(connection, "WALK", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &table) != AE_SUCCESS) return false;
  ADSHANDLE walk = table;
  bool ok = index == nullptr || AdsGetIndexHandle(table, index, &walk) == AE_SUCCESS;
  ok &= AdsGotoTop(walk) == AE_SUCCESS;
  int rows = 0;
  std::string last;
  UNSIGNED32 lastRecno = 0;
  for (UNSIGNED16 eof = 0; ok && AdsAtEOF(walk, &eof) == AE_SUCCESS && !eof; ++rows) {
    for (const char* field : kFields) {
      UNSIGNED8 buffer[64];
      UNSIGNED32 len = sizeof buffer;
      ok &= AdsGetField(walk, field, buffer, &len, 0) == AE_SUCCESS;
      if (index != nullptr && field == kFields[0]) {
        const std::string code(reinterpret_cast<char*>(buffer), len);
        ok &= std::strcmp(index, "CODE") != 0 || code > last;
        last = code;
      }
    }
    UNSIGNED32 recno = 0;
    ok &= AdsGetRecordNum(walk, ADS_IGNOREFILTERS, &recno) == AE_SUCCESS;
    ok &= index != nullptr || recno > lastRecno;
    lastRecno = recno;
    ok &= AdsSkip(walk, 1) == AE_SUCCESS;
  }
  AdsCloseTable(table);
  return ok && rows == kWalkRows;
}

// The same through a plain libpq cursor over the same ORDER BY, fetched a thousand rows at a time,
// each value copied out as the engine's caller gets it.
bool PlainWalk(PGconn* conn, const char* orderBy) {
  detail::PlainRun(conn, "BEGIN");
  detail::PlainRun(conn, std::string("DECLARE walk NO SCROLL CURSOR FOR SELECT ace_recno, code, name, paid, amount, hours"
                                     " FROM walk ORDER BY ") + orderBy);
  int rows = 0;
  bool ok = true;
  std::string last;
  const std::string fetch = "FETCH " + std::to_string(kPlainFetch) + " FROM walk";
  for (;;) {
    PGresult* r = PQexec(conn, fetch.c_str());
    ok &= PQresultStatus(r) == PGRES_TUPLES_OK;
    const int n = ok ? PQntuples(r) : 0;
    for (int i = 0; i < n; ++i, ++rows)
      for (int c = 1; c <= 5; ++c) {
        char buffer[64];
        const int len = std::min<int>(PQgetlength(r, i, c), sizeof buffer);
        std::memcpy(buffer, PQgetvalue(r, i, c), static_cast<std::size_t>(len));
        if (c == 1 && std::strcmp(orderBy, "ace_key_1, ace_recno") == 0) {
          const std::string code(buffer, static_cast<std::size_t>(len));
          ok &= code > last;
          last = code;
        }
      }
    PQclear(r);
    if (n < kPlainFetch) break;
  }
  detail::PlainRun(conn, "COMMIT");
  return ok && rows == kWalkRows;
}

void Walk(benchmark::State& state, const char* index, const char* orderBy) {
  WalkCompany& company = TheWalkCompany();
  detail::SideBySide samples;
  int round = 0;
  for (auto _ : state) {
    for (int turn = 0; turn < 2; ++turn) {
      const int side = (turn + round) % 2;
      bool walked = false;
      samples.Add(side, detail::TimeOf([&] {
                    walked = side == 0 ? EngineWalk(company.connection, index) : PlainWalk(company.plain.get(), orderBy);
                  }));
      if (!walked) state.SkipWithError(side == 0 ? "The engine's walk missed rows or order." : "The plain walk failed.");
    }
    ++round;
  }
  state.counters["engine_ms"] = detail::Median(samples.wall[0]);
  state.counters["libpq_ms"] = detail::Median(samples.wall[1]);
  state.counters["engine_cpu_ms"] = detail::Median(samples.cpu[0]);
  state.counters["libpq_cpu_ms"] = detail::Median(samples.cpu[1]);
  state.counters["to_libpq"] = state.counters["engine_ms"] / state.counters["libpq_ms"];
}

void ServerIndexWalk(benchmark::State& state) { Walk(state, "CODE", "ace_key_1, ace_recno"); }
BENCHMARK(ServerIndexWalk)->Unit(benchmark::kMillisecond)->Iterations(5);

void ServerRecordOrderWalk(benchmark::State& state) { Walk(state, nullptr, "ace_recno"); }
BENCHMARK(ServerRecordOrderWalk)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
