// Statements on a connection's server session, and its transaction.
#include "platform/engine/ServerLink.h"

#include "platform/engine/EngineError.h"

#include <algorithm>
#include <utility>

std::string ServerMessage(const char* text) {
  std::string m = text ? text : "";
  while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
  std::replace(m.begin(), m.end(), '\n', ' ');
  std::replace(m.begin(), m.end(), '\t', ' ');
  return m;
}

std::string ServerMessage(const PGresult* result) {
  const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  return primary ? ServerMessage(primary) : ServerMessage(result ? PQresultErrorMessage(result) : "");
}

std::string ServerLink::Identifier(const std::string& name) const {
  char* q = PQescapeIdentifier(Conn(), name.data(), name.size());
  if (q == nullptr) RaiseEngineError(AE_STORAGE, "The name \"" + name + "\" cannot be quoted: " + ServerMessage(PQerrorMessage(Conn())));
  std::string out = q;
  PQfreemem(q);
  return out;
}

ServerResult ServerLink::Exec(const std::string& sql, const std::vector<ServerParam>& params) const {
  std::vector<const char*> values;
  std::vector<int> lengths, formats;
  values.reserve(params.size());
  for (const ServerParam& p : params) {
    values.push_back(p.value ? p.value->data() : nullptr);
    lengths.push_back(p.value ? static_cast<int>(p.value->size()) : 0);
    formats.push_back(p.binary ? 1 : 0);
  }
  ServerResult r(PQexecParams(Conn(), sql.c_str(), static_cast<int>(params.size()), nullptr, values.data(),
                              lengths.data(), formats.data(), 0));
  if (r == nullptr) RaiseEngineError(AE_STORAGE, "The " + where_ + " cannot be reached: " + ServerMessage(PQerrorMessage(Conn())));
  return r;
}

void ServerLink::Fail(const PGresult* result) const {
  const bool connected = PQstatus(Conn()) == CONNECTION_OK;
  if (!connected)
    RaiseEngineError(AE_STORAGE, "The connection to the " + where_ + " was lost: " + ServerMessage(PQerrorMessage(Conn())));
  RaiseEngineError(AE_SQL_ERROR, "The " + where_ + " answered: " + ServerMessage(result));
}

ServerResult ServerLink::Run(const std::string& sql, const std::vector<ServerParam>& params) const {
  ServerResult r = Exec(sql, params);
  const ExecStatusType status = PQresultStatus(r.get());
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) Fail(r.get());
  return r;
}

ServerResult ServerLink::Try(const std::string& sql, const std::vector<ServerParam>& params) {
  if (!inTransaction_) return Exec(sql, params);
  Run("SAVEPOINT ace_write");
  ServerResult r = Exec(sql, params);
  const ExecStatusType status = PQresultStatus(r.get());
  Run(status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK ? "RELEASE SAVEPOINT ace_write"
                                                              : "ROLLBACK TO SAVEPOINT ace_write");
  return r;
}

bool ServerLink::KeepsChangeNumbers() {
  if (!changeNumbers_)
    changeNumbers_ = PQntuples(Run("SELECT 1 FROM pg_catalog.pg_attribute WHERE attrelid = pg_catalog.to_regclass($1)"
                                   " AND attname = 'changes' AND NOT attisdropped",
                                   {{Schema() + ".ace_catalog", false}})
                                   .get()) > 0;
  return *changeNumbers_;
}

void ServerLink::Begin() {
  Run("BEGIN");
  inTransaction_ = true;
}

void ServerLink::Commit() {
  // Over whatever happens: a failed commit leaves the transaction taken back by the server.
  inTransaction_ = false;
  // Raised last, so the catalogue rows stay locked only until the commit, and in name order, so
  // two clerks' commits never wait on each other in a circle. A broken transaction raises none.
  const std::set<std::string> changed = std::exchange(changed_, {});
  if (PQtransactionStatus(Conn()) == PQTRANS_INTRANS) try {
      for (const std::string& file : changed)
        Run("UPDATE ace_catalog SET changes = changes + 1 WHERE file_name = $1", {{file, false}});
    } catch (...) {
      PQclear(PQexec(Conn(), "ROLLBACK"));
      throw;
    }
  ServerResult r = Run("COMMIT");
  // A transaction a failed statement broke answers COMMIT by rolling back.
  if (std::string(PQcmdStatus(r.get())) == "ROLLBACK")
    RaiseEngineError(AE_TRANSACTION, "The " + where_ + " took the transaction back: one of its statements failed.");
}

void ServerLink::Rollback() {
  inTransaction_ = false;
  changed_.clear();
  if (PQtransactionStatus(Conn()) != PQTRANS_IDLE) Run("ROLLBACK");
}
