// An SQL statement handle: its settings, the prepared (rewritten) text and the parameter values
// bound by position. Executing it answers a cursor for row-returning statements.
#pragma once

#include "platform/engine/Ace.h"
#include "platform/engine/SqlRewriter.h"
#include "platform/engine/SqlValue.h"

#include <map>
#include <memory>
#include <optional>
#include <sqlcipher/sqlite3.h>
#include <string>
#include <vector>

struct CursorObject;
class ServerSql;
class TableFile;

// How a query's result table is made, on a folder and on a server alike.
namespace query_results {
// A result column's name: one the statement names keeps it (only control characters go); an
// expression's text becomes letters, digits, "_", "%", "$", "#".
std::string FieldName(std::string name, std::size_t column, bool named);
void MakeFieldNamesUnique(std::vector<FieldDefinition>& fields);
// Columns not typed yet take the type their values need.
void InferFieldTypesFromValues(std::vector<FieldDefinition>& fields, const std::vector<bool>& typed,
                               const std::vector<std::vector<SqlValue>>& rows);
// The result table's fields and, for a query of one table, that table's indexes whose fields
// all come along unchanged.
TableDefinition ResultDefinition(const std::vector<FieldDefinition>& fields, const RewrittenSql& query);
}  // namespace query_results

class Statement {
 public:
  explicit Statement(ADSHANDLE connection) : connection_(connection) {}
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  ADSHANDLE Connection() const { return connection_; }
  UNSIGNED16 readOnly = 1;  // 2: a live (writable) cursor is wanted
  UNSIGNED16 constrainUpdates = 2;
  std::string defaultPassword;
  std::map<std::string, std::string> tablePasswords;  // upper-case base name -> password

  void Prepare(const std::string& sql);
  // Sets the parameter by 1-based position or by name (every occurrence of that name).
  void SetParameter(const AdsFieldRef& parameter, SqlValue value);
  // Runs the prepared text; a row-returning statement answers its new cursor object.
  std::unique_ptr<CursorObject> Execute();
  // The cursor a query would answer, with its columns typed as running it would type them
  // (without rows to learn from), and no row read; null for a statement that returns no rows,
  // which is not run either.
  std::unique_ptr<CursorObject> Describe();
  // Rows changed by the last data change; none after a query or before any run.
  std::optional<UNSIGNED32> RowsAffected() const { return rowsAffected_; }
  UNSIGNED32 LastAutoinc() const { return lastAutoinc_; }
  // A record of table (0-based in the statement) held locked by a cursor of another connection
  // or by another program.
  bool RecordLockedByOthers(std::size_t table, UNSIGNED32 recno) const;
  // Whether a change of rows of table (0-based) must check each row's lock.
  bool RowLocksMayStandInTheWay(std::size_t table) const;

 private:
  void Attach();
  // The password for an encrypted table of the statement: its own, the statement's default, or
  // the one the connection's dictionary holds; throws AE_PASSWORD_REQUIRED naming the table.
  std::string PasswordFor(const SqlTableRef& table) const;
  std::unique_ptr<CursorObject> DynamicCursor();
  // On a server company: a query's rows (none when describing) as a read-only result, or a data
  // change (ServerSqlStatement.cpp).
  std::unique_ptr<CursorObject> ExecuteOnServer(ServerSql& server, bool withRows);
  // The server's live cursor for a query a folder would answer with one; null when its ORDER BY
  // needs an order the server's table has no index for.
  std::unique_ptr<CursorObject> DynamicCursorOnServer(ServerSql& server);
  // The index whose leading segments are the ORDER BY's columns, ascending; -1 when none is.
  int IndexInOrderBy(const TableSchema& schema) const;
  // A read-only cursor over a query's result table, as filled (a described query: empty).
  static std::unique_ptr<CursorObject> ResultCursor(std::shared_ptr<TableFile> file);
  // Refuses a live cursor's condition naming a column its table lacks.
  void CheckWhereOfDynamicCursor(TableFile& file) const;
  // Without rows, only the result's structure is made: no row is read.
  std::unique_ptr<CursorObject> StaticCursor(bool withRows = true);
  std::shared_ptr<TableFile> WrittenFileOfTransaction();
  void RunDdl();
  void Modify();
  void ModifyInTransaction(bool changesRows);
  [[noreturn]] void RefuseChangeOfNoTable();
  // A DELETE with neither WHERE nor LIMIT.
  bool DeletesEveryRow() const;
  void WatchLocks(sqlite3* db, const std::string& table, std::size_t number);
  [[noreturn]] void RaiseSqlFailure() const { RaiseSqlFailureOf(db_); }
  // The SQL error of the handle's last failure, or the damaged table it could not read.
  [[noreturn]] void RaiseSqlFailureOf(sqlite3* db) const;
  [[noreturn]] void RaiseDamaged(const std::string& why) const;
  void BindAll(sqlite3_stmt* s) const;

  ADSHANDLE connection_;
  std::string text_;
  std::unique_ptr<RewrittenSql> prepared_;
  std::vector<SqlValue> values_;
  std::optional<UNSIGNED32> rowsAffected_;
  UNSIGNED32 lastAutoinc_ = 0;
  sqlite3* db_ = nullptr;  // in memory, the statement's table files attached
  std::vector<std::string> attached_;
  std::vector<std::string> attachedKeys_;
  std::vector<std::shared_ptr<TableFile>> files_;  // keeps the referenced structures alive
  mutable std::string lockHolder_;  // who holds the record a change last met locked, for its message
};
