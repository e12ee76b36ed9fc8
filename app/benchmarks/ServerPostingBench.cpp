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
// And the posting's time with 1, 4 and 16 clerks at once on one server (ServerClerks): each a
// process of its own posting its own user's journal (BRAXEL's rows carry the user) of the same
// period, all started together once each has posted once; "slowest_ms" is the slowest clerk's
// wall time, "all_ms" the time until the last is done, and "_to_one" each against one clerk
// alone, measured in the same run.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/benchmarks/PostingRuns.h"
#include "app/benchmarks/ServerCompany.h"
#include "platform/gui/Application.h"

extern char** environ;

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
    using detail::Median;
    const double folderMs = Median(wall[0]), serverMs = Median(wall[1]), plainMs = Median(wall[2]);
    const double serverTotal = Median(cpu[1]) + Median(server[1]), plainTotal = Median(cpu[2]) + Median(server[2]);
    state.SetIterationTime(serverMs / 1000);
    state.counters["journal_rows"] = static_cast<double>(company.journal.rows);
    state.counters["rows_read"] = static_cast<double>(readRows);
    state.counters["folder_ms"] = folderMs;
    state.counters["server_ms"] = serverMs;
    state.counters["libpq_ms"] = plainMs;
    state.counters["folder_cpu_ms"] = Median(cpu[0]);
    state.counters["server_cpu_ms"] = Median(cpu[1]);
    state.counters["libpq_cpu_ms"] = Median(cpu[2]);
    state.counters["server_side_ms"] = Median(server[1]);
    state.counters["libpq_server_side_ms"] = Median(server[2]);
    state.counters["server_scanned_rows"] = Median(scanned[1]);
    state.counters["libpq_scanned_rows"] = Median(scanned[2]);
    state.counters["server_to_folder"] = serverMs / folderMs;
    state.counters["server_to_folder_cpu"] = (serverTotal) / Median(cpu[0]);
    state.counters["server_to_libpq"] = serverMs / plainMs;
    state.counters["server_to_libpq_cpu"] = Median(cpu[1]) / Median(cpu[2]);
    state.counters["server_to_libpq_total_cpu"] = serverTotal / plainTotal;
  }
}

// --- Clerks at once.

constexpr const char* kClerkVariable = "KOVAR_BENCH_CLERK";
constexpr int kGoFd = 3;
constexpr int kReportFd = 4;

// A clerk process: posts its user's journal once untimed, says it is ready, waits for the word,
// posts again and reports its wall and processor time and its journal.
void ServerClerk(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  EnsureQtApplication();
  const std::string value = std::getenv(kClerkVariable);
  const std::size_t bar = value.find('|');
  const std::string address = value.substr(0, bar), user = value.substr(bar + 1);
  for (auto _ : state) {
    PostOnce(address, Rules::Weekly, user);
    if (write(kReportFd, "ready\n", 6) != 6) _exit(2);
    char go = 0;
    if (read(kGoFd, &go, 1) != 1) _exit(3);
    Journal journal;
    const Timed t = TimeOf([&] { journal = PostOnce(address, Rules::Weekly, user); });
    char line[160];
    const int length = std::snprintf(line, sizeof line, "done %.3f %.3f %lld %lld %lld\n", t.wall, t.cpu, journal.rows,
                                     journal.debits, journal.credits);
    if (write(kReportFd, line, static_cast<std::size_t>(length)) != length) _exit(4);
    state.SetIterationTime(t.wall / 1000);
  }
}
[[maybe_unused]] const bool kClerkRegistered =
    std::getenv(kClerkVariable) &&
    benchmark::RegisterBenchmark("ServerClerk", ServerClerk)->Iterations(1)->UseManualTime() != nullptr;

std::string ReadLine(int fd) {
  std::string line;
  for (char c = 0; read(fd, &c, 1) == 1 && c != '\n';) line += c;
  return line;
}

struct ClerksRound {
  double slowest = 0, all = 0;
  bool right = true;
};

// `clerks` processes posting at once, each its own user's journal, checked against `reference`.
ClerksRound PostAtOnce(const std::string& address, int clerks, const Journal& reference) {
  int go[2];
  if (pipe2(go, O_CLOEXEC) != 0) BenchFolder::Fail("no pipe");
  std::vector<pid_t> pids;
  std::vector<int> reports;
  for (int i = 0; i < clerks; ++i) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) BenchFolder::Fail("no pipe");
    char user[16];
    std::snprintf(user, sizeof user, "CLERK%02d", i + 1);
    const std::string variable = std::string(kClerkVariable) + "=" + address + "|" + user;
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back(const_cast<char*>(variable.c_str()));
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, go[0], kGoFd);
    posix_spawn_file_actions_adddup2(&actions, report[1], kReportFd);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string self = "/proc/self/exe", filter = "--benchmark_filter=^ServerClerk/";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, env.data()) != 0) BenchFolder::Fail("cannot start a clerk");
    posix_spawn_file_actions_destroy(&actions);
    close(report[1]);
    pids.push_back(pid);
    reports.push_back(report[0]);
  }
  close(go[0]);
  ClerksRound round;
  for (int fd : reports) round.right = ReadLine(fd) == "ready" && round.right;
  const auto start = std::chrono::steady_clock::now();
  const std::string word(static_cast<std::size_t>(clerks), 'g');
  if (write(go[1], word.data(), word.size()) != static_cast<ssize_t>(word.size())) round.right = false;
  for (int fd : reports) {
    std::istringstream in(ReadLine(fd));
    std::string done;
    double wall = -1, cpu = -1;
    Journal j;
    in >> done >> wall >> cpu >> j.rows >> j.debits >> j.credits;
    round.slowest = std::max(round.slowest, wall);
    round.right = round.right && done == "done" && Same(j, reference) && j.Balanced();
    close(fd);
  }
  round.all = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  close(go[1]);
  for (pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    round.right = round.right && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return round;
}

void ServerClerks(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  EnsureQtApplication();
  static const std::string address = servercompany::MoveCompany(postingruns::Company(kEmployees, Rules::Weekly), "clerks");
  static const Journal reference = PostOnce(address, Rules::Weekly, "ALONE");
  const int clerks = static_cast<int>(state.range(0));
  constexpr int kClerkRounds = 3;
  for (auto _ : state) {
    std::vector<double> slowest, all, oneSlowest;
    for (int round = 0; round < kClerkRounds; ++round) {
      // One clerk alone in every round, so that the ratio meets the same machine.
      const ClerksRound one = PostAtOnce(address, 1, reference);
      const ClerksRound many = clerks == 1 ? one : PostAtOnce(address, clerks, reference);
      if (!one.right || !many.right || !reference.Balanced()) state.SkipWithError("a clerk's journal is not its own run's");
      oneSlowest.push_back(one.slowest);
      slowest.push_back(many.slowest);
      all.push_back(many.all);
    }
    using detail::Median;
    state.SetIterationTime(Median(all) / 1000);
    state.counters["journal_rows"] = static_cast<double>(reference.rows);
    state.counters["one_ms"] = Median(oneSlowest);
    state.counters["slowest_ms"] = Median(slowest);
    state.counters["all_ms"] = Median(all);
    state.counters["slowest_to_one"] = Median(slowest) / Median(oneSlowest);
    state.counters["all_to_one"] = Median(all) / Median(oneSlowest);
  }
}

}  // namespace

BENCHMARK(ServerPosting)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(ServerClerks)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
