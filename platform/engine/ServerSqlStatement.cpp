// A statement on a server company: a query's result always read whole (a live cursor needs the
// server's tables, which the SQL path does not open), a data change in a server transaction of
// its own. A change inside the connection's transaction would commit apart from it, so it is
// refused until the connection's transactions are server transactions.
#include "platform/engine/Statement.h"

#include "platform/engine/Engine.h"
#include "platform/engine/ServerSql.h"

std::unique_ptr<CursorObject> Statement::ExecuteOnServer(ServerSql& server, bool withRows) {
  // An encrypted table's password gates the statement as it gates opening the table.
  for (const SqlTableRef& t : prepared_->tables)
    if (server.TableOfFile(t.path).encrypted) PasswordFor(t);
  if (prepared_->kind == RewrittenSql::Kind::Select) return ResultCursor(server.Query(*prepared_, values_, withRows, text_));
  if (prepared_->tables.empty()) RaiseEngineError(AE_SQL_ERROR, "The statement names no table to change.");
  if (Engine::Instance().ConnectionOf(connection_).transaction.active)
    RaiseEngineError(AE_NOT_SUPPORTED, "Inside a transaction, SQL data changes on a server company are not taken yet: "
                                       "they would commit apart from it.");
  const ServerSql::Changed changed = server.Change(*prepared_, values_, text_);
  rowsAffected_ = changed.rows;
  lastAutoinc_ = changed.lastRecno;
  return nullptr;
}
