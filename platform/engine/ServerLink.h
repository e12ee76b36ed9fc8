// A connection's session on its company's schema, as its tables use it: statements with their
// parameters, failures turned into the engine's errors naming where they happened, and the
// connection's transaction.
#pragma once

#include "platform/engine/ServerSession.h"
#include "platform/engine/SqlValue.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct ServerResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using ServerResult = std::unique_ptr<PGresult, ServerResultDeleter>;

// A statement's parameter: text, or raw bytes when binary; none is NULL.
struct ServerParam {
  std::optional<std::string> value;
  bool binary = false;
};

class ServerLink {
 public:
  ServerLink(ServerSession session, std::string where) : session_(std::move(session)), where_(std::move(where)) {}
  PGconn* Conn() const { return session_.conn.get(); }
  const std::string& Schema() const { return session_.schema; }
  // "schema "x" of database "y" on server "z"", for messages.
  const std::string& Where() const { return where_; }
  // Quoted as the server needs it.
  std::string Identifier(const std::string& name) const;

  // A statement that must succeed: a failure is the server's message, naming where it happened.
  ServerResult Run(const std::string& sql, const std::vector<ServerParam>& params = {}) const;
  // The same for a statement run again and again (a walk's batches): prepared by the session at
  // its first run and kept, the latest few, so it is planned once; its rows in binary form.
  ServerResult RunPrepared(const std::string& sql, const std::vector<ServerParam>& params) const;
  // A write whose failure the caller reads (PQresultStatus, SQLSTATE); inside the connection's
  // transaction a failure takes back this statement alone, so the transaction goes on as on a
  // folder, where a refused write leaves the transaction's other writes. Prepared as RunPrepared's
  // statements are; inside a transaction sent with its savepoint and the savepoint's release in
  // one exchange with the server.
  ServerResult Try(const std::string& sql, const std::vector<ServerParam>& params);
  [[noreturn]] void Fail(const PGresult* result) const;

  bool InTransaction() const { return inTransaction_; }
  // Which of the connection's transactions is open (a new number for each), for what a table
  // keeps only while one is.
  std::uint64_t TransactionNumber() const { return transactions_; }
  // Whether the schema's catalogue keeps each table's change number (ace_catalog.changes); a
  // company moved before it did keeps none, and its tables give no write stamp.
  bool KeepsChangeNumbers();
  // The table file's change number is raised when the transaction commits.
  void Changed(const std::string& file) { changed_.insert(file); }
  void Begin();
  void Commit();
  void Rollback();

 private:
  ServerResult Exec(const std::string& sql, const std::vector<ServerParam>& params) const;
  // The name the session prepared the statement under, prepared now if it has none.
  const std::string& Prepared(const std::string& sql) const;
  // A prepared statement run, its failure returned.
  ServerResult ExecPrepared(const std::string& sql, const std::vector<ServerParam>& params, int resultFormat) const;
  ServerResult TryTogetherWithSavepoint(const std::string& sql, const std::vector<ServerParam>& params);

  ServerSession session_;
  std::string where_;
  bool inTransaction_ = false;
  std::uint64_t transactions_ = 0;
  std::set<std::string> changed_;  // in name order, the order every clerk raises them in
  std::optional<bool> changeNumbers_;
  // Statement texts the session has prepared, with their names, and the texts oldest first.
  mutable std::map<std::string, std::string> prepared_;
  mutable std::deque<std::string> preparedOrder_;
  mutable std::uint64_t preparedCount_ = 0;
};

// A value bound to an engine statement's parameter as the server takes it.
ServerParam ServerParamOf(const SqlValue& value);
// A condition with its parameters written :w1, :w2 ... numbered $first, $first+1 ... instead.
std::string NumberedFrom(const std::string& condition, int first);

// libpq's message on one line, without its trailing line break.
std::string ServerMessage(const char* text);
// The server's own sentence for a failed statement, without the statement quoted back.
std::string ServerMessage(const PGresult* result);
