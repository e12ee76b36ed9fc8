// The posting's time with 1, 4 and 16 clerks at once on one server: each clerk a process of its
// own (this program started again) posting its own user's journal of BRAXEL's first week of
// 2006-08 on the generated company of 1,000 employees (PostingRuns.h), moved once to the
// benchmarks' private server. Every clerk's user serves every employee (EMPSERV rows of its own,
// copies of the administrator's: the posting reads only the employees its user serves), and
// BRAXEL's journal rows carry their user, so each clerk's journal is that of a run alone, which
// every round checks. A clerk posts once untimed (its first opens), says it is ready, waits for
// the word, then posts again and reports its wall time and journal.
//
// Counters (medians over the rounds, in ms): "slowest_ms" the slowest clerk's wall time, "all_ms"
// from the word until the last clerk is done, "one_ms" one clerk alone, measured in each round
// beside the others; "slowest_to_one" and "all_to_one" against it. Run it on several cores: on
// one core the clerks only take turns.
//
// Measured (release build, fsync off, on 5 of the machine's 8 cores, the machine shared with
// other builds and benchmarks at load average 16 rising to 38 during the run): a clerk alone
// posts its 24 journal rows in 2.9 s; 4 clerks at once take 4.5 s the slowest (1.95×), 16
// clerks 20.9 s (6.2×); every clerk's journal was its run alone's. 16 clerks and their 16
// server sessions on 5 shared cores take turns for the processor; what part is clerks waiting
// on each other (each commit raises GLCOST's one change number row) is not measured apart yet.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/base/PayrollPasswords.h"
#include "app/benchmarks/PostingRuns.h"
#include "app/benchmarks/ServerCompany.h"
#include "app/tests/PipeLines.h"
#include "platform/engine/Ace.h"
#include "platform/gui/Application.h"

extern char** environ;

namespace {

using detail::BenchFolder;
using detail::Timed;
using detail::TimeOf;
using postingruns::Journal;
using postingruns::PostOnce;
using postingruns::Rules;

constexpr int kEmployees = 1000;
constexpr int kMostClerks = 16;
constexpr int kRounds = 3;
constexpr const char* kClerkVariable = "KOVAR_BENCH_CLERK";
constexpr int kGoFd = 3;
constexpr int kReportFd = 4;

std::string User(int clerk) {
  char text[16];
  std::snprintf(text, sizeof text, "CLERK%02d", clerk);
  return text;
}

bool Same(const Journal& a, const Journal& b) {
  return a.rows == b.rows && a.debits == b.debits && a.credits == b.credits;
}

// A clerk process: its user's run once untimed, "ready", the word, the timed run, "done" with
// its wall time and journal.
void ServerClerk(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  EnsureQtApplication();
  const std::string value = std::getenv(kClerkVariable);
  const std::size_t bar = value.find('|');
  const std::string address = value.substr(0, bar), user = value.substr(bar + 1);
  for (auto _ : state) {
    PostOnce(address, Rules::Weekly, user);
    const std::string ready = "ready\n";
    if (write(kReportFd, ready.data(), ready.size()) != static_cast<ssize_t>(ready.size())) _exit(2);
    char go = 0;
    if (read(kGoFd, &go, 1) != 1) _exit(3);
    Journal journal;
    const Timed t = TimeOf([&] { journal = PostOnce(address, Rules::Weekly, user); });
    char line[160];
    const int length = std::snprintf(line, sizeof line, "done %.3f %lld %lld %lld\n", t.wall, journal.rows,
                                     journal.debits, journal.credits);
    if (write(kReportFd, line, static_cast<std::size_t>(length)) != length) _exit(4);
    state.SetIterationTime(t.wall / 1000);
  }
}
[[maybe_unused]] const bool kClerkRegistered =
    std::getenv(kClerkVariable) &&
    benchmark::RegisterBenchmark("ServerClerk", ServerClerk)->Iterations(1)->UseManualTime() != nullptr;

// The generated company on the server, each clerk's user serving every employee the
// administrator serves; answers its address.
std::string ClerksCompany() {
  const std::string address =
      servercompany::MoveCompany(postingruns::Company(kEmployees, Rules::Weekly), "clerks");
  ADSHANDLE connection = 0, statement = 0;
  if (AdsConnect60(address.c_str(), ADS_REMOTE_SERVER, nullptr, nullptr, 0, &connection) != AE_SUCCESS ||
      AdsCreateSQLStatement(connection, &statement) != AE_SUCCESS ||
      AdsStmtEnableEncryption(statement, kPayrollTablePassword) != AE_SUCCESS)
    BenchFolder::Fail("cannot connect to the clerks' company");
  for (int clerk = 1; clerk <= kMostClerks; ++clerk) {
    const std::string sql = "INSERT INTO EMPSERV (EMP_NO, USERID) SELECT EMP_NO, '" + User(clerk) +
                            "' FROM EMPSERV WHERE USERID = 'MASTER'";
    if (AdsExecuteSQLDirect(statement, sql.c_str(), nullptr) != AE_SUCCESS) {
      UNSIGNED32 code = 0;
      char text[600] = {};
      UNSIGNED16 length = sizeof text;
      AdsGetLastError(&code, text, &length);
      BenchFolder::Fail("cannot serve " + User(clerk) + ": " + text);
    }
  }
  AdsCloseSQLStatement(statement);
  AdsDisconnect(connection);
  detail::PlainRun(detail::PlainSession("clerks").get(), "VACUUM ANALYZE");
  return address;
}

struct ClerksRound {
  double slowest = 0, all = 0;
  bool right = true;
};

// `clerks` processes posting at once, each its own user's journal, checked against `alone`.
ClerksRound PostAtOnce(const std::string& address, int clerks, const Journal& alone) {
  int go[2];
  if (pipe2(go, O_CLOEXEC) != 0) BenchFolder::Fail("no pipe");
  std::vector<pid_t> pids;
  std::vector<int> reports;
  for (int clerk = 1; clerk <= clerks; ++clerk) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) BenchFolder::Fail("no pipe");
    const std::string variable = std::string(kClerkVariable) + "=" + address + "|" + User(clerk);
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
    if (posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, env.data()) != 0)
      BenchFolder::Fail("cannot start a clerk");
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
    double wall = -1;
    Journal j;
    in >> done >> wall >> j.rows >> j.debits >> j.credits;
    round.slowest = std::max(round.slowest, wall);
    round.right = round.right && done == "done" && Same(j, alone);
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
  static const std::string address = ClerksCompany();
  // A run alone of a clerk's user, in this process: what every clerk's journal must be.
  static const Journal alone = PostOnce(address, Rules::Weekly, User(1));
  const int clerks = static_cast<int>(state.range(0));
  if (!alone.Balanced()) state.SkipWithError("a clerk's run alone gave no balanced journal");
  for (auto _ : state) {
    std::vector<double> slowest, all, one;
    for (int round = 0; round < kRounds; ++round) {
      // One clerk alone in every round, so that the ratio meets the same machine.
      const ClerksRound single = PostAtOnce(address, 1, alone);
      const ClerksRound many = clerks == 1 ? single : PostAtOnce(address, clerks, alone);
      if (!single.right || !many.right) state.SkipWithError("a clerk's journal is not its run alone's");
      one.push_back(single.slowest);
      slowest.push_back(many.slowest);
      all.push_back(many.all);
    }
    using detail::Median;
    state.SetIterationTime(Median(all) / 1000);
    state.counters["journal_rows"] = static_cast<double>(alone.rows);
    state.counters["one_ms"] = Median(one);
    state.counters["slowest_ms"] = Median(slowest);
    state.counters["all_ms"] = Median(all);
    state.counters["slowest_to_one"] = Median(slowest) / Median(one);
    state.counters["all_to_one"] = Median(all) / Median(one);
  }
}

}  // namespace

BENCHMARK(ServerClerks)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
