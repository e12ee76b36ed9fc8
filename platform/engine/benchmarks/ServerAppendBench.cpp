// A clerk appending 5,000 rows in one transaction on the server: through the engine, against a
// plain libpq program inserting the same rows (with the same key columns) through one prepared
// INSERT in one transaction; the two take turns, each round on an emptied table, and each round
// is checked (every row there, keys as the engine makes them). "to_libpq" is the ratio of the
// median wall times.
//
// And a reader's longest wait meanwhile: another clerk (a process of its own, as clerks are)
// appends 5,000 rows to a table in one transaction while this one seeks codes in the same table
// and reads and skips rows; "reader_max_ms" is the reader's longest single call then,
// "idle_max_ms" the longest with no writer right after, over as many calls ("_p99_ms" the 99th
// percentiles). The server's snapshots let the reader through: no call waits for the writer's
// transaction, whose rows it sees once committed.
#include "platform/engine/benchmarks/BenchServer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using detail::BenchFolder;
using detail::EmployeeLike;

constexpr int kAppends = 5000;
constexpr int kReaderRows = 5000;
constexpr std::size_t kMinReaderCalls = 100;

// The row i of a round: its field texts, as both sides write them.
struct RowTexts {
  std::string code, name, paid, amount, hours;
};
RowTexts RowOf(int round, int i) {
  char code[16], paid[16], amount[24];
  std::snprintf(code, sizeof code, "R%02d%06d", round % 100, i);
  std::snprintf(paid, sizeof paid, "2026-%02d-%02d", i % 12 + 1, i % 28 + 1);
  std::snprintf(amount, sizeof amount, "%d.%02d", i % 5000, i % 100);
  return {code, "Employee " + std::to_string(i % 700), paid, amount, std::to_string(i % 40)};
}

// An index key of a character field as the engine makes it: the text padded to the field.
std::string PaddedKey(const std::string& text, std::size_t length) { return text + std::string(length - text.size(), ' '); }

struct AppendCompany {
  BenchFolder folder{"server-append-bench"};
  ADSHANDLE connection = 0;
  detail::PlainConn plain;
  AppendCompany() {
    folder.Create("EMP", EmployeeLike());
    folder.Create("READ", EmployeeLike());
    detail::FillInChild(folder, "READ", "INSERT INTO data(recno, CODE, NAME, PAID, AMOUNT, HOURS) VALUES(?,?,?,?,?,?)",
                        kReaderRows, 10000, [](sqlite3_stmt* s, int i) {
                          const RowTexts row = RowOf(0, i);
                          sqlite3_bind_int(s, 1, i);
                          sqlite3_bind_text(s, 2, row.code.c_str(), -1, SQLITE_TRANSIENT);
                          sqlite3_bind_text(s, 3, row.name.c_str(), -1, SQLITE_TRANSIENT);
                          sqlite3_bind_text(s, 4, row.paid.c_str(), -1, SQLITE_TRANSIENT);
                          sqlite3_bind_double(s, 5, std::stod(row.amount));
                          sqlite3_bind_int(s, 6, i % 40);
                        });
    connection = detail::MoveToServer(folder, "appends");
    plain = detail::PlainSession("appends");
  }
  ~AppendCompany() { AdsDisconnect(connection); }
  std::string Answer(const std::string& sql) const {
    PGresult* r = PQexec(plain.get(), sql.c_str());
    std::string answer = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    return answer;
  }
  // The table holds so many rows, with the keys the engine makes.
  bool Holds(const char* table, int rows) const {
    return Answer(std::string("SELECT count(*) FROM ") + table) == std::to_string(rows) &&
           Answer(std::string("SELECT count(*) FROM ") + table +
                  " WHERE ace_key_1 <> convert_to(rpad(code, 10), 'UTF8')"
                  " OR ace_key_2 <> convert_to(rpad(name, 24), 'UTF8')") == "0";
  }
};

AppendCompany& TheAppendCompany() {
  static AppendCompany company;
  return company;
}

bool SetText(ADSHANDLE t, const char* field, const std::string& text) {
  return AdsSetField(t, field, reinterpret_cast<const UNSIGNED8*>(text.data()), static_cast<UNSIGNED32>(text.size())) ==
         AE_SUCCESS;
}

// The round's rows appended to the table through the engine in one transaction.
bool EngineAppends(ADSHANDLE connection, const char* table, int round) {
  ADSHANDLE t = 0;
  if (AdsOpenTable(connection, table, nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &t) != AE_SUCCESS) return false;
  bool ok = AdsBeginTransaction(connection) == AE_SUCCESS;
  for (int i = 0; ok && i < kAppends; ++i) {
    const RowTexts row = RowOf(round, i);
    ok &= AdsAppendRecord(t) == AE_SUCCESS;
    ok &= SetText(t, "CODE", row.code) && SetText(t, "NAME", row.name) && SetText(t, "PAID", row.paid) &&
          SetText(t, "AMOUNT", row.amount) && SetText(t, "HOURS", row.hours);
    ok &= AdsWriteRecord(t) == AE_SUCCESS;
  }
  ok = ok ? AdsCommitTransaction(connection) == AE_SUCCESS : (AdsRollbackTransaction(connection), false);
  AdsCloseTable(t);
  return ok;
}

// The same rows through one prepared INSERT in one transaction, the keys sent as the engine's.
bool PlainInserts(PGconn* conn, int round) {
  detail::PlainRun(conn, "BEGIN");  // first: a simple query drops the unnamed statement
  PGresult* prepared = PQprepare(conn, "", "INSERT INTO emp (code, name, paid, amount, hours, ace_key_1, ace_key_2)"
                                           " VALUES ($1, $2, $3, $4, $5, $6, $7)", 0, nullptr);
  bool ok = PQresultStatus(prepared) == PGRES_COMMAND_OK;
  PQclear(prepared);
  for (int i = 0; ok && i < kAppends; ++i) {
    const RowTexts row = RowOf(round, i);
    const std::string key1 = PaddedKey(row.code, 10), key2 = PaddedKey(row.name, 24);
    const char* values[] = {row.code.c_str(), row.name.c_str(), row.paid.c_str(), row.amount.c_str(),
                            row.hours.c_str(), key1.data(), key2.data()};
    const int lengths[] = {0, 0, 0, 0, 0, static_cast<int>(key1.size()), static_cast<int>(key2.size())};
    const int formats[] = {0, 0, 0, 0, 0, 1, 1};
    PGresult* r = PQexecPrepared(conn, "", 7, values, lengths, formats, 0);
    ok &= PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
  }
  detail::PlainRun(conn, ok ? "COMMIT" : "ROLLBACK");
  return ok;
}

void ServerAppendsInTransaction(benchmark::State& state) {
  AppendCompany& company = TheAppendCompany();
  detail::SideBySide samples;
  int round = 0;
  for (auto _ : state) {
    for (int turn = 0; turn < 2; ++turn) {
      const int side = (turn + round) % 2;
      detail::PlainRun(company.plain.get(), "TRUNCATE emp");
      bool done = false;
      samples.Add(side, detail::TimeOf([&] {
                    done = side == 0 ? EngineAppends(company.connection, "EMP", round)
                                     : PlainInserts(company.plain.get(), round);
                  }));
      if (!done || !company.Holds("emp", kAppends))
        state.SkipWithError(side == 0 ? "The engine's appends are not all there." : "The plain inserts failed.");
    }
    ++round;
  }
  state.counters["engine_ms"] = detail::Median(samples.wall[0]);
  state.counters["libpq_ms"] = detail::Median(samples.wall[1]);
  state.counters["engine_cpu_ms"] = detail::Median(samples.cpu[0]);
  state.counters["libpq_cpu_ms"] = detail::Median(samples.cpu[1]);
  state.counters["to_libpq"] = state.counters["engine_ms"] / state.counters["libpq_ms"];
}
BENCHMARK(ServerAppendsInTransaction)->Unit(benchmark::kMillisecond)->Iterations(5);

// The reader's calls: seek a code, read its fields, skip to the next row, until `stop` says so or
// `most` calls were made; each call's time in milliseconds, none when a call failed.
template <class Stop>
std::vector<double> TimeReaderCalls(ADSHANDLE connection, std::size_t most, Stop&& stop) {
  std::vector<double> calls;
  ADSHANDLE t = 0, codes = 0;
  if (AdsOpenTable(connection, "READ", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &t) != AE_SUCCESS ||
      AdsGetIndexHandle(t, "CODE", &codes) != AE_SUCCESS)
    return calls;
  while (calls.size() < most && !stop()) {
    const std::string code = RowOf(0, 1 + static_cast<int>(calls.size() * 7919 % kReaderRows)).code;
    UNSIGNED8 buffer[64];
    UNSIGNED32 len = sizeof buffer;
    UNSIGNED16 found = 0;
    bool ok = true;
    const detail::Timed call = detail::TimeOf([&] {
      ok &= AdsSeek(codes, reinterpret_cast<const UNSIGNED8*>(code.data()), static_cast<UNSIGNED16>(code.size()),
                    ADS_STRINGKEY, ADS_HARDSEEK, &found) == AE_SUCCESS && found;
      ok &= AdsGetField(codes, "NAME", buffer, &len, 0) == AE_SUCCESS;
      ok &= AdsSkip(codes, 1) == AE_SUCCESS;
    });
    if (!ok) {
      calls.clear();
      break;
    }
    calls.push_back(call.wall);
  }
  AdsCloseTable(t);
  return calls;
}

double Percentile(std::vector<double> samples, double share) {
  std::sort(samples.begin(), samples.end());
  return samples[static_cast<std::size_t>(share * static_cast<double>(samples.size() - 1))];
}

// Another clerk's appends, in a process of its own with its own connection; exits 0 when committed.
pid_t StartWriterClerk(int round) {
  const pid_t child = fork();
  if (child != 0) return child;
  ADSHANDLE connection = 0;
  PrivateServer& server = detail::BenchServer();
  const bool connected = AdsConnect60(server.Address("bench", "appends").c_str(), ADS_REMOTE_SERVER, nullptr,
                                      PrivateServer::kPassword, 0, &connection) == AE_SUCCESS;
  _exit(connected && EngineAppends(connection, "READ", round) ? 0 : 1);
}

void ServerReaderWhileAnotherAppends(benchmark::State& state) {
  AppendCompany& company = TheAppendCompany();
  std::vector<double> busy, idle;
  int round = 50;
  for (auto _ : state) {
    const pid_t writer = StartWriterClerk(round++);
    int status = 0;
    bool writerDone = false;
    const std::vector<double> during = TimeReaderCalls(company.connection, SIZE_MAX, [&] {
      writerDone = writerDone || waitpid(writer, &status, WNOHANG) == writer;
      return writerDone;
    });
    if (!writerDone) waitpid(writer, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !company.Holds("read", kReaderRows + kAppends))
      state.SkipWithError("The other clerk's appends did not all commit.");
    detail::PlainRun(company.plain.get(), "DELETE FROM read WHERE ace_recno > " + std::to_string(kReaderRows));
    const std::vector<double> alone = TimeReaderCalls(company.connection, during.size(), [] { return false; });
    if (during.size() < kMinReaderCalls || alone.size() != during.size()) {
      state.SkipWithError("A reader's call failed, or the reader hardly ran.");
      break;
    }
    busy.insert(busy.end(), during.begin(), during.end());
    idle.insert(idle.end(), alone.begin(), alone.end());
  }
  if (busy.empty()) return;
  state.counters["reader_calls"] = static_cast<double>(busy.size());
  state.counters["reader_max_ms"] = *std::max_element(busy.begin(), busy.end());
  state.counters["idle_max_ms"] = *std::max_element(idle.begin(), idle.end());
  state.counters["reader_p99_ms"] = Percentile(busy, 0.99);
  state.counters["idle_p99_ms"] = Percentile(idle, 0.99);
}
BENCHMARK(ServerReaderWhileAnotherAppends)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
