// The posting run of a generated company (1,000 employees, PostingRuns.h) on a company moved to a
// private database server, in one run three ways taking turns (which goes first rotating between
// rounds): on the company's folder through the embedded engine, on the server through the
// engine, and as a plain libpq program doing the same reads and writes on the server. The plain
// program connects, then in one transaction reads through prepared statements every row the
// posting reads (the period's rows of the pay tables, every row of the tables it looks codes up
// in: those whose scans the server's statistics counted during a posting), empties its journal
// table and inserts the posting's journal rows, each once with its final values, into a table of
// GLCOST's columns and indexes. Every round is checked: both engine journals balanced and equal,
// the plain program's rows read as counted and its journal the posting's.
//
// Counters (medians over the rounds; wall and CPU in ms): "server_to_folder" and "server_to_libpq"
// are the engine's wall time on the server against the folder's and against the plain
// program's; "_cpu" ratios take the client's processor time, "_total_cpu" ratios the client's and
// the server's processes' together (the server's read from /proc).
//
// Measured (release build, fsync off on the private server as in the tests, the machine shared by
// six developers building and testing: load average 27-37 on 8 cores, so every figure swings by
// half between runs; ratios are of one run). The posting of 1,000 employees, 30 journal rows
// from 37,240 rows read: before a live cursor's WHERE went with its batches, 1,573-2,603 ms on
// the server against 620-1,118 ms on the folder and 195-456 ms as plain libpq (server_to_libpq
// 5.7-8.8, total CPU 5.4-7.9); since, 1,250 ms against 719 ms and 316 ms in the quietest run
// (server_to_folder 1.74, server_to_libpq 3.95 against the goal of 2; client CPU 283 ms against
// 22 ms, the server's processes' 790 ms against 260 ms, both together 3.80), 2,168-3,438 ms in
// busier ones (server_to_libpq 6.8-7.2, total CPU 4.9-5.1). The engine's statements fell from
// 7,004 to 3,990 a posting (the plain program's: 50), the server's rows scanned from 346,468 to
// 280,459 (37,258). What remains is mostly no server's work: the client's CPU is about the
// folder's (the posting itself: 283-520 ms against 353-378; the folder alone is 2-6 times plain
// libpq), and every statement is a round trip that waits for a core on a loaded machine: per
// employee a seek in GLBODY, a seek in COSTCTR and the COSTCTR row's change number asked again
// as the data set goes back to it (3,051 of them). Of the rows scanned, 173,808 are the 51-row table catalogue read
// once per statement for its change number, and 54,156 GLBODY (48 rows) read whole per seek: the
// server plans a seek in a one-page table as a scan. The grouping of P_DTRXAW's 31,008 rows is
// the largest statement (138 ms against the plain read's 51). Planning each statement's run
// (plan_cache_mode=force_custom_plan, the session's setting) costs some 10-20% of the server's
// time here: the same run with cached plans gave server_to_libpq 3.7-3.8 where this gave 4.5-5.1.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/benchmarks/PostingRuns.h"
#include "app/benchmarks/ServerCompany.h"
#include "platform/gui/Application.h"

namespace {

using detail::BenchFolder;
using detail::PlainConn;
using detail::Timed;
using detail::TimeOf;
using postingruns::Journal;
using postingruns::PostOnce;
using postingruns::Rules;
using servercompany::Answer;

constexpr int kEmployees = 1000;
constexpr int kRounds = 5;
const char* const kPeriod = "200608";

// The server's counts of each table's scans and of the rows they fetched, by table.
struct Scans {
  std::map<std::string, long long> scans, rows;
  static Scans Now(PGconn* conn, const std::string& schema) {
    Scans now;
    PGresult* r = PQexec(conn, ("SELECT relname, seq_scan + coalesce(idx_scan, 0), seq_tup_read + coalesce(idx_tup_fetch, 0) "
                                "FROM pg_stat_user_tables WHERE schemaname = '" + schema + "'").c_str());
    for (int i = 0; i < PQntuples(r); ++i) {
      now.scans[PQgetvalue(r, i, 0)] = std::atoll(PQgetvalue(r, i, 1));
      now.rows[PQgetvalue(r, i, 0)] = std::atoll(PQgetvalue(r, i, 2));
    }
    PQclear(r);
    return now;
  }
  long long RowsSince(const Scans& before) const {
    long long total = 0;
    for (const auto& [table, count] : rows) total += count - (before.rows.count(table) ? before.rows.at(table) : 0);
    return total;
  }
};

// One statement of the plain program's reads: a table's field columns, of the period where the
// table has one.
struct PlainRead {
  std::string table, sql;
  bool byPeriod = false;
  long long rows = 0;  // what it must answer
};

// The posting's company on the server with what the plain program needs: its reads, its
// journal rows and a journal table of its own.
struct PostingCompany {
  std::string folder, address;
  PlainConn watch;  // the benchmark's own session: statistics, checks, the server's sessions
  std::vector<PlainRead> reads;
  std::vector<std::string> journalColumns;
  std::vector<std::vector<std::string>> journalRows;
  Journal journal;

  PostingCompany() : folder(postingruns::Company(kEmployees)) {
    address = servercompany::MoveCompany(folder, "posting");
    watch = detail::PlainSession("posting");
    // A first posting on the server, untimed: the tables it scans are those the plain program
    // reads, and its journal is the one it writes.
    const Scans before = Scans::Now(watch.get(), "posting");
    journal = PostOnce(address);
    servercompany::SettledServerCpuMs(watch.get(), 0);
    PlainRun(watch.get(), "SELECT pg_stat_clear_snapshot()");
    const Scans after = Scans::Now(watch.get(), "posting");
    for (const auto& [table, count] : after.scans) {
      if (count == (before.scans.count(table) ? before.scans.at(table) : 0) || table == "glcost" ||
          table.rfind("ace_", 0) == 0)
        continue;
      PlainRead read{table, "SELECT " + FieldColumns(table) + " FROM " + table};
      for (const char* column : {"period", "period_to_transfer"})
        if (Answer(watch.get(), "SELECT count(*) FROM information_schema.columns WHERE table_schema = 'posting' AND "
                                "table_name = '" + table + "' AND column_name = '" + column + "'") == "1") {
          read.sql += std::string(" WHERE ") + column + " = $1";
          read.byPeriod = true;
          break;
        }
      read.rows = std::atoll(Answer(watch.get(), "SELECT count(*) FROM (" + Bound(read) + ") r").c_str());
      reads.push_back(read);
    }
    journalColumns = servercompany::Split(FieldColumns("glcost"), ',');
    PGresult* r = PQexec(watch.get(), ("SELECT " + FieldColumns("glcost") + " FROM glcost").c_str());
    for (int i = 0; i < PQntuples(r); ++i) {
      std::vector<std::string> row;
      for (int c = 0; c < PQnfields(r); ++c) row.push_back(PQgetisnull(r, i, c) ? "\x01" : PQgetvalue(r, i, c));
      journalRows.push_back(row);
    }
    PQclear(r);
    PlainRun(watch.get(), "DROP SCHEMA IF EXISTS plainpost CASCADE");
    PlainRun(watch.get(), "CREATE SCHEMA plainpost");
    servercompany::MakePlainTable(watch.get(), "posting", "glcost", "plainpost.glcost");
  }

  std::string FieldColumns(const std::string& table) const {
    return Answer(watch.get(), "SELECT string_agg(quote_ident(column_name), ', ' ORDER BY position) FROM ace_fields WHERE "
                               "lower(file_name) = '" + table + ".adt'");
  }
  std::string Bound(const PlainRead& read) const {
    std::string sql = read.sql;
    const std::size_t at = sql.find("$1");
    return at == std::string::npos ? sql : sql.replace(at, 2, std::string("'") + kPeriod + "'");
  }
  void PlainRun(PGconn* conn, const std::string& sql) const { detail::PlainRun(conn, sql); }
};

PostingCompany& ThePostingCompany() {
  static PostingCompany company;
  return company;
}

PGresult* Prepared(PGconn* conn, const char* name, int count, const char* const* values) {
  PGresult* r = PQexecPrepared(conn, name, count, values, nullptr, nullptr, 0);
  const ExecStatusType status = PQresultStatus(r);
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) BenchFolder::Fail(PQerrorMessage(conn));
  return r;
}

// The plain program: one session, one transaction, prepared statements. Answers the rows read
// and the characters of their fields (every field is looked at, as the posting's are).
long long PlainPosting(const PostingCompany& company, long long& characters) {
  PlainConn conn = detail::PlainSession("posting");
  PGconn* c = conn.get();
  detail::PlainRun(c, "BEGIN");
  long long rows = 0;
  for (std::size_t i = 0; i < company.reads.size(); ++i) {
    const std::string name = "read" + std::to_string(i);
    PQclear(PQprepare(c, name.c_str(), company.reads[i].sql.c_str(), company.reads[i].byPeriod ? 1 : 0, nullptr));
    const char* period[] = {kPeriod};
    PGresult* r = Prepared(c, name.c_str(), company.reads[i].byPeriod ? 1 : 0, period);
    rows += PQntuples(r);
    for (int row = 0; row < PQntuples(r); ++row)
      for (int f = 0; f < PQnfields(r); ++f) characters += PQgetlength(r, row, f);
    PQclear(r);
  }
  PQclear(PQprepare(c, "empty", "DELETE FROM plainpost.glcost", 0, nullptr));
  PQclear(Prepared(c, "empty", 0, nullptr));
  const std::vector<std::string>& columns = company.journalColumns;
  std::string insert = "INSERT INTO plainpost.glcost (", values;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    insert += (i ? "," : "") + columns[i];
    values += (i ? ",$" : "$") + std::to_string(i + 1);
  }
  PQclear(PQprepare(c, "insert", (insert + ") VALUES (" + values + ")").c_str(), static_cast<int>(columns.size()), nullptr));
  std::vector<const char*> params(columns.size());
  for (const std::vector<std::string>& row : company.journalRows) {
    for (std::size_t i = 0; i < row.size(); ++i) params[i] = row[i] == "\x01" ? nullptr : row[i].c_str();
    PQclear(Prepared(c, "insert", static_cast<int>(params.size()), params.data()));
  }
  detail::PlainRun(c, "COMMIT");
  return rows;
}

// The plain journal as PostOnce answers a posting's: its rows, and AMOUNT on each side in 1/10000.
Journal PlainJournal(PGconn* conn) {
  Journal j;
  PGresult* r = PQexec(conn, "SELECT count(*), coalesce(sum(CASE WHEN debit_credit = 'D' THEN round(amount * 10000) END), 0), "
                             "coalesce(sum(CASE WHEN debit_credit <> 'D' THEN round(amount * 10000) END), 0) FROM plainpost.glcost");
  if (PQresultStatus(r) == PGRES_TUPLES_OK) {
    j.rows = std::atoll(PQgetvalue(r, 0, 0));
    j.debits = std::atoll(PQgetvalue(r, 0, 1));
    j.credits = std::atoll(PQgetvalue(r, 0, 2));
  }
  PQclear(r);
  return j;
}

bool Same(const Journal& a, const Journal& b) { return a.rows == b.rows && a.debits == b.debits && a.credits == b.credits; }

// A run's wall and client time, with the server's processor time it cost.
struct Measured {
  Timed client;
  double server = 0;
};

template <class Work>
Measured MeasuredOn(PGconn* watch, Work&& work) {
  const double before = servercompany::SettledServerCpuMs(watch, 0);
  Measured m;
  m.client = TimeOf(work);
  m.server = servercompany::SettledServerCpuMs(watch, 0) - before;
  return m;
}

void ServerPosting(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  EnsureQtApplication();
  PostingCompany& company = ThePostingCompany();
  long long readRows = 0;
  for (const PlainRead& read : company.reads) readRows += read.rows;
  PGconn* watch = company.watch.get();
  for (auto _ : state) {
    // By side: the folder, the server, the plain program.
    std::vector<double> wall[3], cpu[3], server[3], scanned[3];
    for (int round = 0; round < kRounds; ++round) {
      for (int turn = 0; turn < 3; ++turn) {
        const int which = (round + turn) % 3;
        Journal journal;
        long long rows = 0, characters = 0;
        const Scans before = Scans::Now(watch, "posting");
        const Measured m = MeasuredOn(watch, [&] {
          if (which == 0) journal = PostOnce(company.folder);
          if (which == 1) journal = PostOnce(company.address);
          if (which == 2) rows = PlainPosting(company, characters);
        });
        detail::PlainRun(watch, "SELECT pg_stat_clear_snapshot()");
        scanned[which].push_back(static_cast<double>(Scans::Now(watch, "posting").RowsSince(before)));
        wall[which].push_back(m.client.wall);
        cpu[which].push_back(m.client.cpu);
        server[which].push_back(m.server);
        if (which < 2 && (!journal.Balanced() || !Same(journal, company.journal)))
          state.SkipWithError("a posting's journal is not the first one's");
        if (which == 2 && (rows != readRows || characters == 0 || !Same(PlainJournal(watch), company.journal)))
          state.SkipWithError("the plain program read or wrote other rows");
      }
    }
    servercompany::SideCounters(state, wall, cpu, server);
    state.counters["journal_rows"] = static_cast<double>(company.journal.rows);
    state.counters["rows_read"] = static_cast<double>(readRows);
    state.counters["server_scanned_rows"] = detail::Median(scanned[1]);
    state.counters["libpq_scanned_rows"] = detail::Median(scanned[2]);
  }
}

}  // namespace

BENCHMARK(ServerPosting)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
