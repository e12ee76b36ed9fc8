// A payroll company on the benchmarks' private database server, and what the server figures
// measure beside the engine: a company folder moved to a schema, plain libpq tables of the same
// columns and indexes for the baselines to write, and the server's own processor time (its
// processes' counters, those of the backends that ended included), which a client's clock
// never sees.
#pragma once

#include "app/base/PayrollPasswords.h"
#include "platform/engine/benchmarks/BenchServer.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace servercompany {

using detail::BenchFolder;
using detail::PlainConn;

// The company folder moved to a schema of the benchmark database (replacing what it held);
// answers the address a payroll session opens, its password in the server's password file.
inline std::string MoveCompany(const std::string& folder, const std::string& schema) {
  PrivateServer& server = detail::BenchServer();
  MoveOptions options;
  options.serverPassword = PrivateServer::kPassword;
  options.tablePassword = kPayrollTablePassword;
  options.replace = true;
  try {
    CopyFolderToServer(folder, server.Address("bench", schema), options);
  } catch (const EngineError& e) {
    BenchFolder::Fail("cannot move " + folder + " to the server: " + e.Text());
  }
  detail::PlainRun(detail::PlainSession(schema).get(), "VACUUM ANALYZE");
  return server.PasswordFileAddress("bench", schema);
}

// The first column of a query's rows on a plain session, joined by ",".
inline std::string Answer(PGconn* conn, const std::string& sql) {
  PGresult* r = PQexec(conn, sql.c_str());
  if (PQresultStatus(r) != PGRES_TUPLES_OK) {
    const std::string message = PQerrorMessage(conn);
    PQclear(r);
    BenchFolder::Fail(sql + ": " + message);
  }
  std::string answer;
  for (int i = 0; i < PQntuples(r); ++i) answer.append(i ? "," : "").append(PQgetvalue(r, i, 0));
  PQclear(r);
  return answer;
}

inline std::vector<std::string> Split(const std::string& text, char by) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, by);)
    if (!part.empty()) parts.push_back(part);
  return parts;
}

// A plain table `target` of the company table's field columns (the engine's own columns of
// record numbers and keys left out), an identity key, and a B-tree on the columns of each of the
// table's indexes: what a program of its own on the server would keep.
inline void MakePlainTable(PGconn* conn, const std::string& companySchema, const std::string& table,
                           const std::string& target) {
  const std::string columns = Answer(conn, "SELECT string_agg(quote_ident(column_name) || ' ' || format_type(atttypid, atttypmod), ', ' "
                                           "ORDER BY position) FROM " + companySchema + ".ace_fields f JOIN pg_attribute a "
                                           "ON a.attrelid = '" + companySchema + "." + table + "'::regclass AND "
                                           "a.attname = f.column_name WHERE lower(f.file_name) = '" + table + ".adt'");
  detail::PlainRun(conn, "CREATE TABLE " + target + " (id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, " + columns + ")");
  for (const std::string& segments : Split(Answer(conn, "SELECT lower(replace(segments, '+', ';')) FROM " + companySchema +
                                                          ".ace_indexes WHERE lower(file_name) IN ('" + table + ".adt', '" +
                                                          table + ".adi')"),
                                           ',')) {
    std::string list;
    for (const std::string& column : Split(segments, ';')) list += (list.empty() ? "\"" : ", \"") + column + "\"";
    detail::PlainRun(conn, "CREATE INDEX ON " + target + " (" + list + ")");
  }
}

// The processor time of the server's processes in milliseconds: the postmaster's own and that of
// its children it has reaped (ended sessions), and every live child's. Read after the sessions
// of a run have ended and been reaped (SettledServerCpuMs).
inline double ServerCpuMs() {
  std::ifstream pidFile(detail::BenchServer().SocketFolder() + "/data/postmaster.pid");
  long postmaster = 0;
  pidFile >> postmaster;
  const double tick = 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  double ms = 0;
  DIR* proc = opendir("/proc");
  while (dirent* entry = proc ? readdir(proc) : nullptr) {
    const long pid = std::strtol(entry->d_name, nullptr, 10);
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    // After the name: state, ppid, then utime and stime are fields 14 and 15, cutime and cstime
    // 16 and 17 of the line.
    std::istringstream fields(line.substr(close + 2));
    std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
    if (f.size() < 15) continue;
    const long ppid = std::stol(f[1]);
    if (pid != postmaster && ppid != postmaster) continue;
    ms += tick * static_cast<double>(std::stoll(f[11]) + std::stoll(f[12]));
    if (pid == postmaster) ms += tick * static_cast<double>(std::stoll(f[13]) + std::stoll(f[14]));
  }
  if (proc) closedir(proc);
  return ms;
}

// The server's client sessions now (the benchmark's own plain session excluded).
inline int ServerSessions(PGconn* conn) {
  return std::atoi(Answer(conn, "SELECT count(*) FROM pg_stat_activity WHERE backend_type = 'client backend' AND "
                                "pid <> pg_backend_pid()").c_str());
}

// The server's processor time once the sessions a run opened have ended and their processes
// have been reaped: no more than `sessions` client sessions, then a pause for the reaping.
inline double SettledServerCpuMs(PGconn* conn, int sessions) {
  for (int i = 0; i < 200 && ServerSessions(conn) > sessions; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return ServerCpuMs();
}

// The figures both server benchmarks give of their three sides (0 the folder, 1 the server, 2
// plain libpq): medians of wall, client and server processor milliseconds, and their ratios.
inline void SideCounters(benchmark::State& state, const std::vector<double> (&wall)[3],
                         const std::vector<double> (&cpu)[3], const std::vector<double> (&server)[3]) {
  using detail::Median;
  const double folderMs = Median(wall[0]), serverMs = Median(wall[1]), plainMs = Median(wall[2]);
  const double serverTotal = Median(cpu[1]) + Median(server[1]), plainTotal = Median(cpu[2]) + Median(server[2]);
  state.SetIterationTime(serverMs / 1000);
  state.counters["folder_ms"] = folderMs;
  state.counters["server_ms"] = serverMs;
  state.counters["libpq_ms"] = plainMs;
  state.counters["folder_cpu_ms"] = Median(cpu[0]);
  state.counters["server_cpu_ms"] = Median(cpu[1]);
  state.counters["libpq_cpu_ms"] = Median(cpu[2]);
  state.counters["server_side_ms"] = Median(server[1]);
  state.counters["libpq_server_side_ms"] = Median(server[2]);
  state.counters["server_to_folder"] = serverMs / folderMs;
  state.counters["server_to_folder_cpu"] = serverTotal / Median(cpu[0]);
  state.counters["server_to_libpq"] = serverMs / plainMs;
  state.counters["server_to_libpq_cpu"] = Median(cpu[1]) / Median(cpu[2]);
  state.counters["server_to_libpq_total_cpu"] = serverTotal / plainTotal;
}

}  // namespace servercompany
