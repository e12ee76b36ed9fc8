// A statement on a server company: a live cursor where a folder would give one, else a query's
// result read whole; a data change in a server transaction of its own or, inside the
// connection's transaction, a part of that one.
#include "platform/engine/Statement.h"

#include "platform/engine/Engine.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/ServerSql.h"

std::unique_ptr<CursorObject> Statement::ExecuteOnServer(ServerSql& server, bool withRows) {
  // An encrypted table's password gates the statement as it gates opening the table.
  for (const SqlTableRef& t : prepared_->tables)
    if (server.TableOfFile(t.path).encrypted) PasswordFor(t);
  if (prepared_->kind == RewrittenSql::Kind::Select && prepared_->dynamic && withRows)
    if (auto live = DynamicCursorOnServer(server)) return live;
  if (prepared_->kind == RewrittenSql::Kind::Select) return ResultCursor(server.Query(*prepared_, values_, withRows, text_));
  if (prepared_->tables.empty()) RaiseEngineError(AE_SQL_ERROR, "The statement names no table to change.");
  const ServerSql::Changed changed = server.Change(*prepared_, values_, text_);
  rowsAffected_ = changed.rows;
  lastAutoinc_ = changed.lastRecno;
  return nullptr;
}
