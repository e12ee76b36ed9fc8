// A live cursor on a server company: the query's table opened as AdsOpenTable opens it, its WHERE
// asked of the server with each batch of rows the cursor reads, so writes through it are the
// table's own (keys, record numbers, change numbers, locks) and it sees other clerks' commits.
#include "platform/engine/Engine.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/ServerSql.h"
#include "platform/engine/Statement.h"

#include <cstdlib>

std::vector<UNSIGNED32> ServerSql::Members(const std::string& file, const std::string& where,
                                           const std::vector<SqlValue>& values, const std::vector<UNSIGNED32>& recnos) {
  if (recnos.empty()) return {};
  const Table& table = TableNamed(file);
  std::string list = "{";
  for (UNSIGNED32 recno : recnos) list += (list.size() > 1 ? "," : "") + std::to_string(recno);
  list += "}";
  std::vector<SqlValue> bound;
  bound.reserve(values.size() + 1);
  bound.push_back(SqlValue::OfText(list));
  bound.insert(bound.end(), values.begin(), values.end());
  Result r = Run("SELECT ace_recno FROM \"" + table.name + "\" WHERE ace_recno = ANY($1::bigint[]) AND (" +
                     NumberedFrom(where, 2) + ")",
                 bound, &table);
  std::vector<UNSIGNED32> members;
  members.reserve(static_cast<std::size_t>(PQntuples(r.get())));
  for (int i = 0; i < PQntuples(r.get()); ++i)
    members.push_back(static_cast<UNSIGNED32>(std::strtoull(PQgetvalue(r.get(), i, 0), nullptr, 10)));
  return members;
}

std::unique_ptr<CursorObject> Statement::DynamicCursorOnServer(ServerSql& server) {
  Engine& e = Engine::Instance();
  const SqlTableRef& table = prepared_->tables[0];
  std::shared_ptr<TableRows> rows = e.ConnectionOf(connection_).backend->OpenRows(table.path);
  if (!rows) return nullptr;
  const TableSchema& schema = rows->Schema();
  auto object = std::make_unique<CursorObject>();
  object->kind = ADS_CURSOR;
  if (!prepared_->orderBy.empty()) {
    object->naturalOrder = IndexInOrderBy(schema);
    // The server walks only the orders its table keeps keys for.
    if (object->naturalOrder < 0) return nullptr;
  }
  for (std::size_t i = 0; i < prepared_->columns.size(); ++i) {
    const int field = schema.FindField(prepared_->columns[i]);
    if (field < 0) RaiseEngineError(AE_SQL_ERROR, "Column \"" + prepared_->columns[i] + "\" was not found.");
    object->columns.push_back(field);
    object->columnNames.push_back(prepared_->columnNames[i]);
  }
  // Refused as the folder refuses it while another program has the table exclusively.
  rows->Open(false);
  rows->Close(false);
  const bool live = readOnly == 2;
  const bool readOnlyRows = rows->ReadOnly() || e.ConnectionOf(connection_).readOnly;
  object->cursor = std::make_unique<Cursor>(rows, false, readOnlyRows);
  object->cursor->SetResultReadOnly(!live);
  object->options = live && !readOnlyRows ? 0 : ADS_READONLY;
  if (!prepared_->where.empty()) {
    std::vector<SqlValue> where;
    for (int p : prepared_->whereParameters)
      where.push_back(static_cast<std::size_t>(p) < values_.size() ? values_[static_cast<std::size_t>(p)]
                                                                    : SqlValue::Null());
    // A bad condition is an SQL error naming it now rather than at the first step.
    server.Members(table.path, prepared_->where, where, {0});
    // The server tests it with every batch it reads; a row the cursor reached another way is asked alone.
    TableRows::Condition batches{prepared_->where, where};
    object->cursor->SetMembersOf(std::move(batches), [&server, file = table.path, condition = prepared_->where,
                                                      where = std::move(where)](const std::vector<UNSIGNED32>& recnos) {
      return server.Members(file, condition, where, recnos);
    });
  }
  return object;
}
