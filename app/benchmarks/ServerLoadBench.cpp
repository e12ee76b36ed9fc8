// The read-file form's load of a pay-history file (ReadFileRuns.h; 5,000 employees, 30 pay codes
// each: 60,000 headers, 60,000 year-to-date rows and 1.5M items) on a company moved to a private
// database server, in one run three ways taking turns (which goes first rotating between rounds),
// each on a fresh copy of the sample company: the form's load on the folder through the embedded
// engine, the form's load on the server through the engine, and a plain libpq program that parses
// the file as plainly as can be and inserts the same P_HTRX, P_DTRXAW, YTDEMPL and EMPLOYEE rows
// into tables of the same columns and indexes on the server, in one transaction, one prepared
// INSERT per table. Every round is checked (row counts and the sum of the item amounts against
// the file's).
//
// Counters (medians over the rounds; wall and CPU in ms): "server_to_folder" and "server_to_libpq"
// are the form's wall time on the server against the folder's and against the plain program's;
// "_cpu" ratios take the client's processor time, "_total_cpu" ratios the client's and the
// server's processes' together (the server's read from /proc).
//
// Measured (release build, fsync off, the benchmark and its server pinned to one core, the
// machine shared at load average 18-38 on 8 cores): at 500 employees (162,500 rows) the form's
// load took 106.0 s on the server, 8.7 s on the folder and 18.1 s as plain libpq:
// server_to_folder 12.1, server_to_libpq 5.9 (goal 2) in wall time; the client's processor time
// 27.1 s against libpq's 4.0 s, the server's processes' 76.2 s against 9.6 s, both together
// 7.6×. It grows with the rows: at 100 employees the server spent 490 µs of processor time per
// row, at 500 469 µs. (Before the session planned each run, the load at 500 had not ended after
// 5.7 minutes: the server's kept plans of the seek on P_DTRXAW and of the read of one row by
// record number scanned the whole table, made while its statistics showed a few rows; see
// platform/engine/tests/ServerGrowthTest.cpp.) 5,000 employees, ten times the rows, was not run
// here: at 469 µs a row the server alone would spend some twelve minutes in each of its rounds.
// Where the server's time goes (pg_stat_statements at 100 employees): the engine sends five
// statements per row where plain libpq sends one (a seek of the item by its key before it is
// written, its append, its read back by record number, the header's and the year-to-date row's
// reads and the header's update, a record lock's check), and planning each run costs the server
// two to four times what running it does (56 µs against 15 µs for the seek). Kept plans bought
// nothing: the server finds its kept plans of the seeks dearer than those it makes for each
// run's values and plans each run anyway. What to cut first is the statements per row: the
// item's seek and its read back.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/benchmarks/ReadFileRuns.h"
#include "app/benchmarks/ServerCompany.h"
#include "platform/gui/Application.h"

namespace {

using detail::BenchFolder;
using detail::PlainConn;
using detail::Timed;
using detail::TimeOf;
using readfilebench::Expected;
using readfilebench::PlainRows;
using servercompany::Answer;

constexpr int kRounds = 3;
const char* const kTables[] = {"p_htrx", "p_dtrxaw", "ytdempl", "employee"};

// The rows into the plain tables: a prepared INSERT per table on its first row, the values
// sent as text, as a plain program would.
class LibpqRows : public PlainRows {
 public:
  explicit LibpqRows(PGconn* conn) : conn_(conn) { detail::PlainRun(conn_, "BEGIN"); }
  void Commit() { detail::PlainRun(conn_, "COMMIT"); }
  void Employee(const std::string& employee) override { Insert("employee", {{"EMP_NO", employee}}); }
  void Header(const Fields& fields) override { Insert("p_htrx", fields); }
  void YearToDate(const Fields& fields) override { Insert("ytdempl", fields); }
  void Item(const Fields& fields) override { Insert("p_dtrxaw", fields); }

 private:
  void Insert(const char* table, const Fields& fields) {
    if (prepared_.insert(table).second) {
      std::string sql = std::string("INSERT INTO plainload.") + table + " (", values;
      for (std::size_t i = 0; i < fields.size(); ++i) {
        sql.append(i ? ", " : "").append(fields[i].first);
        values.append(i ? ", $" : "$").append(std::to_string(i + 1));
      }
      PGresult* r = PQprepare(conn_, table, (sql + ") VALUES (" + values + ")").c_str(), static_cast<int>(fields.size()), nullptr);
      if (PQresultStatus(r) != PGRES_COMMAND_OK) BenchFolder::Fail(PQerrorMessage(conn_));
      PQclear(r);
    }
    params_.clear();
    for (const auto& field : fields) params_.push_back(field.second.c_str());
    PGresult* r = PQexecPrepared(conn_, table, static_cast<int>(params_.size()), params_.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) BenchFolder::Fail(PQerrorMessage(conn_));
    PQclear(r);
  }
  PGconn* conn_;
  std::set<std::string> prepared_;
  std::vector<const char*> params_;
};

// What a schema's tables hold of 2005, as a plain query counts and sums them.
Expected FoundOn(PGconn* conn, const std::string& schema) {
  Expected found;
  const std::string of2005 = " WHERE period LIKE '2005%'";
  found.headers = std::atoll(Answer(conn, "SELECT count(*) FROM " + schema + ".p_htrx" + of2005).c_str());
  found.items = std::atoll(Answer(conn, "SELECT count(*) FROM " + schema + ".p_dtrxaw" + of2005).c_str());
  found.yearToDate = std::atoll(Answer(conn, "SELECT count(*) FROM " + schema + ".ytdempl" + of2005).c_str());
  found.itemCents = std::atoll(
      Answer(conn, "SELECT coalesce(sum(round(amount * 100)), 0) FROM " + schema + ".p_dtrxaw" + of2005).c_str());
  return found;
}

struct Measured {
  Timed client;
  double server = 0;
};

void ServerLoad(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  EnsureQtApplication();
  const int employees = static_cast<int>(state.range(0));
  const std::string& file = readfilebench::TheFolders().File(employees);
  const Expected expected = readfilebench::ExpectedOf(employees);
  for (auto _ : state) {
    // By side: the folder, the server, the plain program.
    std::vector<double> wall[3], cpu[3], server[3];
    for (int round = 0; round < kRounds; ++round) {
      for (int turn = 0; turn < 3; ++turn) {
        const int which = (round + turn) % 3;
        // A fresh company for each side, made before the clock starts.
        const std::string folder = readfilebench::TheFolders().FreshCopy("loaded");
        std::string address;
        if (which > 0) address = servercompany::MoveCompany(folder, "loadserver");
        PlainConn watch = detail::PlainSession("loadserver");
        if (which == 2) {
          detail::PlainRun(watch.get(), "DROP SCHEMA IF EXISTS plainload CASCADE");
          detail::PlainRun(watch.get(), "CREATE SCHEMA plainload");
          for (const char* table : kTables)
            servercompany::MakePlainTable(watch.get(), "loadserver", table, std::string("plainload.") + table);
        }
        String shown;
        const double before = servercompany::SettledServerCpuMs(watch.get(), 0);
        Measured m;
        m.client = TimeOf([&] {
          if (which < 2) {
            readfilebench::LoadThroughTheForm(which == 0 ? folder : address, file, &shown);
            return;
          }
          PlainConn conn = detail::PlainSession("plainload");
          LibpqRows rows(conn.get());
          readfilebench::ParsePlainly(file, rows);
          rows.Commit();
        });
        m.server = servercompany::SettledServerCpuMs(watch.get(), 0) - before;
        wall[which].push_back(m.client.wall);
        cpu[which].push_back(m.client.cpu);
        server[which].push_back(m.server);
        if (which == 0) readfilebench::Check(state, readfilebench::Found(folder), expected);
        if (which == 1) readfilebench::Check(state, FoundOn(watch.get(), "loadserver"), expected);
        if (which == 2) readfilebench::Check(state, FoundOn(watch.get(), "plainload"), expected);
        if (which < 2 && shown != String("Records : ") + std::to_string(30LL * employees))
          state.SkipWithError(("the form showed: " + shown).c_str());
      }
    }
    servercompany::SideCounters(state, wall, cpu, server);
    state.counters["rows"] = static_cast<double>(expected.headers + expected.items + expected.yearToDate + employees);
  }
}

}  // namespace

BENCHMARK(ServerLoad)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
