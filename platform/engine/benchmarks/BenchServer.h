// A company on a private database server for the server benchmarks: the server started in a
// temporary folder of its own (PrivateServer), a schema moved there from a folder built straight
// through SQLite, a plain libpq session beside the engine's connection for the side-by-side
// figures, and the timing both sides share.
#pragma once

#include "platform/engine/CompanyMove.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/benchmarks/BenchTables.h"
#include "platform/engine/tests/PrivateServer.h"

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace detail {

// The program's one server, made at its first use.
inline PrivateServer& BenchServer() {
  static PrivateServer server;
  static bool made = false;
  if (!made) {
    server.Sql("postgres", "CREATE DATABASE bench");
    made = true;
  }
  return server;
}

struct PlainConnFinish {
  void operator()(PGconn* c) const { PQfinish(c); }
};
using PlainConn = std::unique_ptr<PGconn, PlainConnFinish>;

// A plain libpq session on the benchmark database, its search path the schema.
inline PlainConn PlainSession(const std::string& schema) {
  PrivateServer& server = BenchServer();
  const char* keys[] = {"host", "dbname", "user", "password", nullptr};
  const char* values[] = {server.SocketFolder().c_str(), "bench", PrivateServer::kUser, PrivateServer::kPassword,
                          nullptr};
  PlainConn conn(PQconnectdbParams(keys, values, 0));
  if (PQstatus(conn.get()) != CONNECTION_OK) BenchFolder::Fail(PQerrorMessage(conn.get()));
  PGresult* r = PQexec(conn.get(), ("SET search_path TO " + schema).c_str());
  const bool set = PQresultStatus(r) == PGRES_COMMAND_OK;
  PQclear(r);
  if (!set) BenchFolder::Fail("cannot reach schema " + schema);
  return conn;
}

// A statement of the plain session that must succeed.
inline void PlainRun(PGconn* conn, const std::string& sql) {
  PGresult* r = PQexec(conn, sql.c_str());
  const ExecStatusType status = PQresultStatus(r);
  PQclear(r);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) BenchFolder::Fail(sql + ": " + PQerrorMessage(conn));
}

// The folder's tables as a company of the server: moved to the schema, then an engine connection
// on it. The folder stays for the embedded side of a comparison.
inline ADSHANDLE MoveToServer(const BenchFolder& folder, const std::string& schema) {
  PrivateServer& server = BenchServer();
  MoveOptions options;
  options.serverPassword = PrivateServer::kPassword;
  try {
    CopyFolderToServer(folder.path, server.Address("bench", schema), options);
  } catch (const EngineError& e) {
    BenchFolder::Fail("cannot move the company to the server: " + e.Text());
  }
  PlainRun(PlainSession(schema).get(), "VACUUM ANALYZE");
  ADSHANDLE connection = 0;
  if (AdsConnect60(server.Address("bench", schema).c_str(), ADS_REMOTE_SERVER, nullptr, PrivateServer::kPassword, 0,
                   &connection) != AE_SUCCESS)
    BenchFolder::Fail("cannot connect to schema " + schema);
  return connection;
}

// The server benchmarks' payroll-like table: a unique code, a name, a date, an amount and hours,
// indexed by code and by name.
inline TableDefinition EmployeeLike() {
  TableDefinition d;
  d.AddField("CODE", ADS_STRING, 10)
      .AddField("NAME", ADS_STRING, 24)
      .AddField("PAID", ADS_DATE)
      .AddField("AMOUNT", ADS_NUMERIC, 12, 2)
      .AddField("HOURS", ADS_INTEGER)
      .AddIndex("CODE", "CODE", true)
      .AddIndex("NAME", "NAME");
  return d;
}

// Wall and this process's processor time of one measured run, in milliseconds.
struct Timed {
  double wall = 0;
  double cpu = 0;
};

inline double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

template <class Work>
Timed TimeOf(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  const double cpu = ProcessCpuMs();
  work();
  return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
          ProcessCpuMs() - cpu};
}

inline double Median(std::vector<double> samples) {
  if (samples.empty()) return 0;
  std::nth_element(samples.begin(), samples.begin() + static_cast<long>(samples.size() / 2), samples.end());
  return samples[samples.size() / 2];
}

// The samples of two ways of doing the same work, taken in turns (which goes first alternating
// between rounds) so that both meet the same machine.
struct SideBySide {
  std::vector<double> wall[2], cpu[2];
  void Add(int side, const Timed& t) {
    wall[side].push_back(t.wall);
    cpu[side].push_back(t.cpu);
  }
};

}  // namespace detail
