// A data change on a server as the engine's own writes make it: new rows take their record
// numbers from the table's sequence (never one given before); every row an INSERT or UPDATE
// writes gets its index keys made again by KeyBuilder on the client from the row as stored, so
// index orders and unique keys stay those of a folder (a key a unique index holds already refuses
// the whole change); the table's change number is raised as a table's write raises it. Outside the
// connection's transaction the change is a server transaction of its own; inside it, it is taken
// back alone when refused (a savepoint), and committed or taken back with the transaction. An
// INSERT's rows are made apart first, in a temporary table of the same columns, where they get
// their keys before they join the table. An UPDATE or DELETE that reaches a row another clerk
// holds locked (a session advisory lock, ServerTable.cpp) is refused whole naming the holder, as
// on a folder; the locks are read once per statement, and a DELETE asks for the numbers of its
// rows only when there are some.
#include "platform/engine/ServerSql.h"

#include "platform/engine/EngineError.h"
#include "platform/engine/KeyBuilder.h"
#include "platform/engine/ServerValues.h"
#include "platform/runtime/Strings.h"

#include <map>
#include <string>

namespace sql_changes {

// Every field of the table read back as the table file stores it, after the record number.
std::string StoredColumns(const ServerSql::Table& table) {
  std::string list = "ace_recno";
  for (const FieldDef& f : table.schema.Fields()) list += ", " + ServerReadExpression(f, f.column);
  return list;
}

}  // namespace sql_changes

void ServerSql::RekeyRows(const Table& table, const PGresult* rows, const std::string& keyTable) {
  if (table.keyColumns.empty()) return;
  std::string sql = "UPDATE " + keyTable + " SET ";
  for (std::size_t i = 0; i < table.keyColumns.size(); ++i)
    sql += (i ? ", " : "") + table.keyColumns[i] + " = $" + std::to_string(i + 2);
  sql += " WHERE ace_recno = $1";
  Result prepared(PQprepare(conn_, "", sql.c_str(), 0, nullptr));
  if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) RaiseFailure(prepared.get(), &table);
  const TableSchema& schema = table.schema;
  std::vector<ServerCell> cells(schema.Fields().size());
  std::vector<std::string> params(table.keyColumns.size() + 1);
  std::vector<const char*> values(params.size());
  std::vector<int> lengths(params.size()), formats(params.size(), 1);
  formats[0] = 0;
  for (int row = 0; row < PQntuples(rows); ++row) {
    for (std::size_t i = 0; i < cells.size(); ++i)
      cells[i] = CellFromServer(schema.Fields()[i], rows, row, static_cast<int>(i) + 1);
    const RowData image = ServerImageOf(schema, 0, cells);
    params[0] = PQgetvalue(rows, row, 0);
    for (std::size_t i = 0; i < schema.Indexes().size(); ++i)
      params[i + 1] = KeyBuilder::RowKey(schema, schema.Indexes()[i], reinterpret_cast<const unsigned char*>(image.image.data()));
    for (std::size_t i = 0; i < params.size(); ++i) {
      values[i] = params[i].data();
      lengths[i] = static_cast<int>(params[i].size());
    }
    Result done(PQexecPrepared(conn_, "", static_cast<int>(params.size()), values.data(), lengths.data(), formats.data(), 0));
    if (PQresultStatus(done.get()) != PGRES_COMMAND_OK) RaiseFailure(done.get(), &table);
  }
}

ServerSql::Changed ServerSql::Change(const RewrittenSql& change, const std::vector<SqlValue>& values,
                                     const std::string& text) {
  statement_ = text;
  using namespace sql_changes;
  if (change.tables.empty()) RaiseEngineError(AE_SQL_ERROR, "The statement names no table to change.");
  const Table& table = TableNamed(change.tables[0].path);
  std::string sql = change.sql;
  while (!sql.empty() && (sql.back() == ';' || sql.back() == ' ')) sql.pop_back();
  const std::string verb = UpperCase(sql.substr(0, 6));
  const std::string name = "\"" + table.name + "\"";
  // Inside the connection's transaction the change is a part of it, taken back alone if refused.
  const bool inTransaction = link_.InTransaction();
  Run(inTransaction ? "SAVEPOINT ace_sql" : "BEGIN");
  try {
    Changed done;
    if (verb == "INSERT") {
      Run("DROP TABLE IF EXISTS pg_temp.ace_staged");
      Run("CREATE TEMP TABLE ace_staged (LIKE " + name + " INCLUDING DEFAULTS) ON COMMIT DROP");
      std::string loose;
      for (const std::string& key : table.keyColumns) loose += (loose.empty() ? "" : ", ") + ("ALTER " + key + " DROP NOT NULL");
      if (!loose.empty()) Run("ALTER TABLE pg_temp.ace_staged " + loose);
      Run(sql, values, &table);
      Result staged = Run("SELECT " + StoredColumns(table) + " FROM pg_temp.ace_staged ORDER BY ace_recno");
      RekeyRows(table, staged.get(), "pg_temp.ace_staged");
      Run("INSERT INTO " + name + " SELECT * FROM pg_temp.ace_staged", {}, &table);
      done.rows = static_cast<UNSIGNED32>(PQntuples(staged.get()));
      if (done.rows > 0) done.lastRecno = static_cast<UNSIGNED32>(std::stoul(PQgetvalue(staged.get(), static_cast<int>(done.rows) - 1, 0)));
    } else if (verb == "UPDATE") {
      const std::map<UNSIGNED32, std::string> locked = RecordsLockedByOthers(table);
      Result changed = Run(sql + " RETURNING " + StoredColumns(table), values, &table);
      RefuseLockedRows(changed.get(), locked);
      RekeyRows(table, changed.get(), name);
      done.rows = static_cast<UNSIGNED32>(PQntuples(changed.get()));
    } else {
      const std::map<UNSIGNED32, std::string> locked = RecordsLockedByOthers(table);
      Result deleted = Run(locked.empty() ? sql : sql + " RETURNING ace_recno", values, &table);
      RefuseLockedRows(deleted.get(), locked);
      done.rows = static_cast<UNSIGNED32>(std::stoul("0" + std::string(PQcmdTuples(deleted.get()))));
    }
    if (done.rows > 0 && link_.KeepsChangeNumbers()) {
      if (inTransaction) link_.Changed(table.file);  // raised at the commit, with the tables' writes
      else Run("UPDATE ace_catalog SET changes = changes + 1 WHERE file_name = $1", {SqlValue::OfText(table.file)});
    }
    Run(inTransaction ? "RELEASE SAVEPOINT ace_sql" : "COMMIT");
    if (done.rows > 0 && changed_) changed_(table.file);
    return done;
  } catch (...) {
    if (inTransaction) {
      Result(PQexec(conn_, "ROLLBACK TO SAVEPOINT ace_sql"));
      Result(PQexec(conn_, "RELEASE SAVEPOINT ace_sql"));
    } else {
      Result(PQexec(conn_, "ROLLBACK"));
    }
    throw;
  }
}

std::map<UNSIGNED32, std::string> ServerSql::RecordsLockedByOthers(const Table& table) {
  // A record lock is the advisory lock of (oid << 32 | record number), which the server lists as
  // classid the oid, objid the record number, objsubid 1.
  Result r = Run(
      "SELECT l.objid, l.pid, a.usename, a.application_name FROM pg_catalog.pg_locks l"
      " LEFT JOIN pg_catalog.pg_stat_activity a ON a.pid = l.pid"
      " WHERE l.locktype = 'advisory' AND l.objsubid = 1 AND l.classid = $1::oid AND l.granted"
      " AND l.pid <> pg_catalog.pg_backend_pid()"
      " AND l.database = (SELECT oid FROM pg_catalog.pg_database WHERE datname = pg_catalog.current_database())",
      {SqlValue::OfInteger(table.oid)});
  std::map<UNSIGNED32, std::string> locked;
  for (int row = 0; row < PQntuples(r.get()); ++row) {
    const std::string pid = PQgetvalue(r.get(), row, 1);
    locked[static_cast<UNSIGNED32>(std::stoul(PQgetvalue(r.get(), row, 0)))] =
        PQgetisnull(r.get(), row, 2) ? " Held by server process " + pid + "."
                                     : " Held by user " + std::string(PQgetvalue(r.get(), row, 2)) +
                                           " (server process " + pid + ", application " + PQgetvalue(r.get(), row, 3) +
                                           ").";
  }
  return locked;
}

void ServerSql::RefuseLockedRows(const PGresult* rows, const std::map<UNSIGNED32, std::string>& locked) {
  if (locked.empty()) return;
  for (int row = 0; row < PQntuples(rows); ++row) {
    const auto recno = static_cast<UNSIGNED32>(std::stoul(PQgetvalue(rows, row, 0)));
    const auto it = locked.find(recno);
    if (it != locked.end())
      RaiseEngineError(AE_RECORD_LOCKED,
                       "Record " + std::to_string(recno) + " is locked by another program." + it->second);
  }
}
