// SQL on a server: the company's tables as its catalogue describes them, checked against the
// server's own description before a statement uses them, and the statement rewritten over them.
#include "platform/engine/ServerSql.h"

#include "platform/engine/EngineError.h"
#include "platform/engine/ServerValues.h"
#include "platform/engine/TableDefinition.h"
#include "platform/engine/TablePath.h"
#include "platform/runtime/NumberText.h"
#include "platform/runtime/Strings.h"

#include <algorithm>
#include <cctype>

namespace sql_catalog {

// Reads and checks the catalogue's description of a table, rewrites statements over the tables so
// described, and runs statements for the whole class. Rewrite resolves each table through
// TableNamed, which keeps what ReadTable built, so a table's catalogue rows are read and checked
// once per ServerSql object. The reads go through Run, whose failures RaiseFailure turns into
// engine errors. Rewritten statements point at the kept schemas, so they may be used only while
// this object lives.
std::string QuotedName(const std::string& text) { return "\"" + text + "\""; }

// A name the server reads as it stands, without quotes and without folding its case.
bool PlainName(const std::string& name) {
  // 63 bytes is the server's usual limit for an identifier; a longer one would be cut and no
  // longer match the catalogue's.
  if (name.empty() || name.size() > 63 || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// How the server describes a column of the type ServerType gives a field.
std::string DescribedType(const FieldDef& f) {
  std::string type = ServerColumnType(f);
  // Keeps the text from the bracket on: varchar(20) becomes character varying(20), the spelling
  // format_type gives.
  if (type.rfind("varchar(", 0) == 0) return "character varying" + type.substr(7);
  // The prefix takes in timestamp as well as time; the server spells out the missing zone for
  // both.
  if (type.rfind("time", 0) == 0) return type + " without time zone";
  return type;
}

std::string ServerMessage(const PGresult* result, PGconn* conn) {
  // With no result, or one without a primary message, the connection's own error text is used
  // instead.
  const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  std::string m = primary ? primary : PQerrorMessage(conn);
  while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
  std::replace(m.begin(), m.end(), '\n', ' ');
  return m;
}

}  // namespace sql_catalog

using namespace sql_catalog;

ServerSql::Result ServerSql::Run(const std::string& sql, const std::vector<SqlValue>& values, const Table* table) {
  std::vector<std::string> texts(values.size());
  std::vector<const char*> pointers(values.size());
  // Zero-filled, so each parameter is text unless its format is set to 1 below.
  std::vector<int> lengths(values.size()), formats(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const SqlValue& v = values[i];
    switch (v.kind) {
      // The pointer stays null, which libpq sends as NULL; an empty text gets a real pointer and
      // so stays distinct from it.
      case SqlValue::Kind::Null: continue;
      case SqlValue::Kind::Integer: texts[i] = std::to_string(v.integer); break;
      case SqlValue::Kind::Real: texts[i] = FloatToCText(v.real, 17); break;
      // Marked binary, then copied as text is, so that zero bytes survive by the length given.
      case SqlValue::Kind::Blob: formats[i] = 1; [[fallthrough]];
      case SqlValue::Kind::Text: texts[i] = v.bytes; break;
    }
    // The pointer stays good until the call because texts was sized beforehand and never grows.
    pointers[i] = texts[i].data();
    lengths[i] = static_cast<int>(texts[i].size());
  }
  // No parameter types are given, so the server infers them from the statement. Results come back
  // as text, which is why callers parse numbers and compare booleans with 't'.
  Result r(PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr, pointers.data(), lengths.data(),
                        formats.data(), 0));
  // Rows, even none, answer TUPLES_OK and a statement without rows COMMAND_OK. A null result reads
  // as a fatal error and is raised too.
  const ExecStatusType status = PQresultStatus(r.get());
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) RaiseFailure(r.get(), table);
  return r;
}

void ServerSql::RaiseFailure(const PGresult* result, const Table* table) {
  const std::string why = ServerMessage(result, conn_);
  // Tested before the SQLSTATE, since a lost connection may leave no result to take one from.
  if (PQstatus(conn_) != CONNECTION_OK)
    RaiseEngineError(AE_STORAGE, "The connection to the " + where_ + " was lost: " + why);
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  const std::string code = state ? state : "";
  // 23505 is a unique violation. The index can be named only when the caller passed the table.
  if (code == "23505" && table != nullptr) {
    const char* constraint = PQresultErrorField(result, PG_DIAG_CONSTRAINT_NAME);
    const std::string named = constraint ? constraint : "";
    // The server reports the constraint's name, which is searched for each key column's name
    // without its quotes. Position i is the same index in keyColumns and in Indexes(), as
    // ReadTable fills both in catalogue order.
    for (std::size_t i = 0; i < table->keyColumns.size(); ++i)
      if (named.find(table->keyColumns[i].substr(1, table->keyColumns[i].size() - 2)) != std::string::npos)
        RaiseEngineError(AE_DUPLICATE_KEY, "The change gives index \"" + table->schema.Indexes()[i].name +
                                               "\" of table \"" + table->file + "\" a key it holds already.");
    RaiseEngineError(AE_DUPLICATE_KEY, "The change gives table \"" + (table ? table->file : "") + "\" a key it holds already.");
  }
  // Values a column cannot hold: too long, out of range, not of its type.
  if (code == "22001" || code == "22003" || code == "22P02" || code == "22007" || code == "22008" || code == "42804")
    RaiseEngineError(AE_COLUMN_VALUE, "The server refused a value: " + why + ".");
  // The server names what it read in the rewritten text: the statement as written is pointed at.
  const std::size_t quote = why.find('"');
  // Takes the first quoted name: from column "salry" does not exist it takes salry. Without a
  // quote it stays empty, the loop has no tokens, and the general error at the end is raised.
  const std::string named = quote == std::string::npos ? "" : why.substr(quote + 1, why.find('"', quote + 1) - quote - 1);
  for (const SqlToken& t : named.empty() ? std::vector<SqlToken>{} : TokenizeSql(statement_)) {
    // A quoted token loses its quotes so that it compares with the server's bare name.
    const std::string written = t.kind == SqlToken::Kind::Quoted ? t.text.substr(1, t.text.size() - 2) : t.text;
    if (t.kind == SqlToken::Kind::Space || !SameText(written, named)) continue;
    const std::string at = " (position " + std::to_string(t.position + 1) + ")";
    // 42703 is an undefined column. The first matching token ends the search, as raising throws.
    if (code == "42703") RaiseEngineError(AE_SQL_ERROR, "Column \"" + written + "\" was not found" + at + ".");
    RaiseEngineError(AE_SQL_ERROR, "The " + where_ + " answered: " + why + at + ".");
  }
  RaiseEngineError(AE_SQL_ERROR, "The " + where_ + " answered: " + why + ".");
}

// Finds a table by the name a statement uses or by its file name. A name without a dot gets .adt,
// so employee is kept and looked up as EMPLOYEE.ADT.
const ServerSql::Table& ServerSql::TableNamed(const std::string& written) {
  std::string file = detail::StatementTableName(written);
  if (file.find('.') == std::string::npos) file += ".adt";
  auto kept = tables_.find(UpperCase(file));
  if (kept != tables_.end()) return *kept->second;
  Result listed;
  try {
    // upper is named with pg_catalog because the company's schema has an upper of its own, which
    // the search path would find first.
    listed = Run("SELECT file_name, table_name, encrypted FROM ace_catalog WHERE pg_catalog.upper(file_name) = $1",
                 {SqlValue::OfText(UpperCase(file))});
  } catch (const EngineError& e) {
    RaiseEngineError(AE_TABLE_DAMAGED, "The table list of the " + where_ + " has the wrong shape: " + e.what());
  }
  if (PQntuples(listed.get()) != 1) RaiseEngineError(AE_SQL_ERROR, "Table \"" + written + "\" was not found.");
  // The catalogue's spelling of the file goes on to the later lookups, which compare it exactly;
  // the written name serves messages only.
  auto table = std::make_unique<Table>(ReadTable(PQgetvalue(listed.get(), 0, 0), PQgetvalue(listed.get(), 0, 1), written));
  table->encrypted = PQgetvalue(listed.get(), 0, 2)[0] == 't';
  // Kept only after every check has passed, so a refused table is read afresh the next time it is
  // named.
  return *tables_.emplace(UpperCase(file), std::move(table)).first->second;
}

ServerSql::Table ServerSql::ReadTable(const std::string& file, const std::string& name, const std::string& written) {
  Table table;
  table.file = file;
  table.name = name;
  auto refuseName = [&](const std::string& what) {
    RaiseEngineError(AE_SQL_ERROR, "Table \"" + written + "\" has " + what +
                                       " on the server, a name that would need quoting; SQL on it is refused.");
  };
  // Checked before anything else, as the name is later placed in the text of statements, not bound
  // as a parameter.
  if (!PlainName(name)) refuseName("the name " + QuotedName(name));
  const std::string shape = "Table \"" + written + "\" (" + QuotedName(name) + " of the " + where_ + ") has the wrong shape: ";
  // Only an ordinary table (relkind r) of the company's schema counts; a view of that name is
  // refused as no such table.
  Result oid = Run("SELECT c.oid FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
                   " WHERE n.nspname = $1 AND c.relname = $2 AND c.relkind = 'r'",
                   {SqlValue::OfText(schema_), SqlValue::OfText(name)});
  if (PQntuples(oid.get()) != 1) RaiseEngineError(AE_TABLE_DAMAGED, shape + "the server has no such table.");
  // The oid also identifies the table's record locks, which RecordsLockedByOthers looks up by it.
  table.oid = static_cast<unsigned>(std::stoul(PQgetvalue(oid.get(), 0, 0)));
  // Positive numbers leave out the server's system columns; dropped columns stay listed in
  // pg_attribute and are skipped.
  Result columns = Run("SELECT attname, attnum, pg_catalog.format_type(atttypid, atttypmod) FROM pg_catalog.pg_attribute"
                       " WHERE attrelid = $1 AND attnum > 0 AND NOT attisdropped",
                       {SqlValue::OfInteger(table.oid)});
  // Gives the server's number of a column, and throws when the column is missing or its type
  // differs from the one expected.
  auto column = [&](const std::string& columnName, const std::string& type) {
    for (int row = 0; row < PQntuples(columns.get()); ++row)
      if (columnName == PQgetvalue(columns.get(), row, 0)) {
        if (type != PQgetvalue(columns.get(), row, 2))
          RaiseEngineError(AE_TABLE_DAMAGED, shape + "column " + QuotedName(columnName) + " is " +
                                                 PQgetvalue(columns.get(), row, 2) + ", not " + type + ".");
        return std::stoi(PQgetvalue(columns.get(), row, 1));
      }
    RaiseEngineError(AE_TABLE_DAMAGED, shape + "column " + QuotedName(columnName) + " is missing.");
  };
  // Called for its check alone: the record number is not a field, so it gets no place in
  // fieldOfColumn.
  column("ace_recno", "bigint");
  TableDefinition definition;
  std::vector<std::string> columnNames;
  // The order by position lines up columnNames[i] with field i, which the last loop relies on.
  Result fields = Run("SELECT name, type, length, decimals, column_name FROM ace_fields WHERE file_name = $1 ORDER BY position",
                      {SqlValue::OfText(file)});
  for (int k = 0; k < PQntuples(fields.get()); ++k) {
    definition.AddField(PQgetvalue(fields.get(), k, 0), static_cast<UNSIGNED16>(std::stoi(PQgetvalue(fields.get(), k, 1))),
                        static_cast<UNSIGNED32>(std::stoul(PQgetvalue(fields.get(), k, 2))),
                        static_cast<UNSIGNED16>(std::stoi(PQgetvalue(fields.get(), k, 3))));
    columnNames.push_back(PQgetvalue(fields.get(), k, 4));
    if (!PlainName(columnNames.back())) refuseName("a field " + QuotedName(columnNames.back()));
  }
  Result indexes = Run("SELECT name, segments, is_unique, descending, case_insensitive, key_column FROM ace_indexes"
                       " WHERE file_name = $1 ORDER BY position",
                       {SqlValue::OfText(file)});
  for (int k = 0; k < PQntuples(indexes.get()); ++k) {
    definition.AddIndex(PQgetvalue(indexes.get(), k, 0), PQgetvalue(indexes.get(), k, 1),
                        PQgetvalue(indexes.get(), k, 2)[0] == 't', PQgetvalue(indexes.get(), k, 3)[0] == 't',
                        PQgetvalue(indexes.get(), k, 4)[0] == 't');
    const std::string key = PQgetvalue(indexes.get(), k, 5);
    if (!PlainName(key)) refuseName("an index key column " + QuotedName(key));
    // Index keys are raw bytes made by KeyBuilder, so their column must be bytea.
    column(key, "bytea");
    table.keyColumns.push_back(QuotedName(key));
  }
  try {
    // A definition the engine refuses is reported as damage to this table, with its server name
    // and place.
    table.schema = TableSchema::FromDefinition(definition);
  } catch (const EngineError& e) {
    RaiseEngineError(AE_TABLE_DAMAGED, shape + e.what());
  }
  for (std::size_t i = 0; i < table.schema.Fields().size(); ++i) {
    // Done once the schema exists, as the expected type comes from its FieldDef. Server numbers
    // need not follow field numbers: with ace_recno as column 1, the first field may be column 2,
    // giving 2 -> 0.
    table.fieldOfColumn[column(columnNames[i], DescribedType(table.schema.Fields()[i]))] = static_cast<int>(i);
    table.schema.SetColumn(i, QuotedName(columnNames[i]));
  }
  return table;
}

RewrittenSql ServerSql::Rewrite(const std::string& sql) {
  bool insert = false;
  // Only the first token that is not space decides the kind of statement.
  for (const SqlToken& t : TokenizeSql(sql))
    if (t.kind != SqlToken::Kind::Space) {
      if (SameText(t.text, "CREATE") || SameText(t.text, "DROP"))
        RaiseEngineError(AE_NOT_SUPPORTED, "Tables and indexes of the " + where_ +
                                               " are made and dropped by moving the company, not by SQL.");
      insert = SameText(t.text, "INSERT");
      break;
    }
  // Run on the text before any table is looked up; the second call needs the resolved tables to
  // judge qualifiers.
  RefuseReachingPastTheCompany(sql);
  bool first = true;
  RewrittenSql out = RewriteSql(
      sql,
      [&](SqlTableRef& ref) {
        const Table& table = TableNamed(ref.name);
        // The path stays the real file even when the SQL name is the staging table, so Change
        // finds the table to join the rows to.
        ref.path = table.file;
        ref.schema = &table.schema;
        // An INSERT's rows are made apart first, where their keys are added (ServerSqlChanges.cpp).
        ref.sqlName = insert && first ? "pg_temp.ace_staged" : QuotedName(table.name);
        first = false;
      },
      SqlDialect::Server);
  RefuseReachingPastTheCompany(sql, &out.tables);
  return out;
}
