// A query on a server answered as a folder's: its rows in an in-memory result table whose
// columns are typed as the folder's query types them. A column that reads a field takes the
// field's type (the server says which table column a result column reads); COUNT is an
// integer, AVG a double, SUM, MIN and MAX of a field that field's type (a SUM with room to
// grow); any other column the type its values need.
#include "platform/engine/ServerSql.h"

#include "platform/engine/EngineError.h"
#include "platform/engine/ServerValues.h"
#include "platform/engine/Statement.h"
#include "platform/engine/TableFile.h"
#include "platform/runtime/CodePages.h"

#include <algorithm>
#include <charconv>

namespace sql_results {

using Cell = ServerCell;

// The server's type numbers of the values an expression gives.
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701, kNumeric = 1700;

// Carries over just what types a value. The stored column name, offset and blob slot are not
// filled in, so the result cannot describe a record's layout.
FieldDef AsFieldDef(const FieldDefinition& d) {
  FieldDef f;
  f.name = d.name;
  f.type = d.type;
  f.length = d.length;
  f.decimals = d.decimals;
  return f;
}

// A value of a column no field types, as SQLite would hold the same expression's value.
SqlValue ValueOf(const PGresult* r, int row, int column) {
  // Asked first because libpq gives a null as an empty string, which the cases below would turn
  // into 0 or empty text.
  if (PQgetisnull(r, row, column)) return SqlValue::Null();
  const char* text = PQgetvalue(r, row, column);
  const std::size_t size = static_cast<std::size_t>(PQgetlength(r, row, column));
  switch (PQftype(r, column)) {
    case kBool: return SqlValue::OfInteger(text[0] == 't' ? 1 : 0);
    case kInt2:
    case kInt4:
    case kInt8: {
      sqlite3_int64 v = 0;
      std::from_chars(text, text + size, v);
      return SqlValue::OfInteger(v);
    }
    case kFloat4:
    case kFloat8:
    // A numeric goes through a double, so digits past what a double holds, about 15 to 17, are
    // rounded.
    case kNumeric: {
      double v = 0;
      std::from_chars(text, text + size, v);
      return SqlValue::OfReal(v);
    }
    case kBytea: {
      std::size_t n = 0;
      // The server sends bytea as escaped text. libpq allocates the decoded bytes, so they are
      // copied by their count, since they may contain zeros, and then released with PQfreemem.
      unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &n);
      if (bytes == nullptr) RaiseEngineError(AE_STORAGE, "Out of memory.");
      std::string out(reinterpret_cast<char*>(bytes), n);
      PQfreemem(bytes);
      return SqlValue::OfBlob(std::move(out));
    }
  }
  // Types without a case above, dates for instance, keep the server's own text.
  return SqlValue::OfText(std::string(text, size));
}

Cell CellOf(const SqlValue& v) {
  Cell c;
  switch (v.kind) {
    case SqlValue::Kind::Null: break;
    case SqlValue::Kind::Integer: c.type = SQLITE_INTEGER; c.integer = v.integer; break;
    case SqlValue::Kind::Real: c.type = SQLITE_FLOAT; c.real = v.real; break;
    case SqlValue::Kind::Text: c.type = SQLITE_TEXT; c.bytes = v.bytes; break;
    case SqlValue::Kind::Blob: c.type = SQLITE_BLOB; c.bytes = v.bytes; break;
  }
  return c;
}

// Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy the bytes, which it must: the
// caller's cell is gone before the statement is stepped.
void Bind(sqlite3_stmt* s, int p, const Cell& c) {
  switch (c.type) {
    case SQLITE_NULL: sqlite3_bind_null(s, p); return;
    case SQLITE_INTEGER: sqlite3_bind_int64(s, p, c.integer); return;
    case SQLITE_FLOAT: sqlite3_bind_double(s, p, c.real); return;
    case SQLITE_TEXT: sqlite3_bind_text(s, p, c.bytes.data(), static_cast<int>(c.bytes.size()), SQLITE_TRANSIENT); return;
    default:
      // Binds a blob of length zero, which stays distinct from NULL.
      if (c.bytes.empty()) sqlite3_bind_zeroblob(s, p, 0);
      else sqlite3_bind_blob(s, p, c.bytes.data(), static_cast<int>(c.bytes.size()), SQLITE_TRANSIENT);
  }
}

// The field an aggregate's argument names, when it is one column of the statement's tables.
const FieldDef* FieldOfArgument(const RewrittenSql& query, std::string argument) {
  // Without spaces "o . total" becomes "o.total". That matches column total by its ending
  // ".total", the dot keeping subtotal from matching; the first table with a match wins.
  argument.erase(std::remove(argument.begin(), argument.end(), ' '), argument.end());
  for (const SqlTableRef& t : query.tables)
    for (const FieldDef& f : t.schema->Fields())
      if (argument == f.column ||
          (argument.size() > f.column.size() + 1 && argument.compare(argument.size() - f.column.size() - 1,
                                                                     std::string::npos, "." + f.column) == 0))
        return &f;
  return nullptr;
}

// A result only repeats numbers already given out, so an autoincrement field becomes a plain
// integer.
void TypeAs(FieldDefinition& d, const FieldDef& f) {
  d.type = f.type == ADS_AUTOINC ? ADS_INTEGER : f.type;
  d.length = f.length;
  d.decimals = f.decimals;
}

}  // namespace sql_results

// With withRows false the statement is prepared and described but not executed, and the table
// returned has the columns and no rows. Typing takes three steps: the field read, then the
// aggregate, then the values.
std::shared_ptr<TableFile> ServerSql::Query(const RewrittenSql& query, const std::vector<SqlValue>& values,
                                            bool withRows, const std::string& text) {
  statement_ = text;
  using namespace sql_results;
  using namespace query_results;
  Result r;
  if (withRows) {
    r = Run(query.sql, values);
  } else {
    // The empty name is the session's unnamed statement, replaced by the next one prepared so. No
    // parameter types are given, so the server infers them.
    Result prepared(PQprepare(conn_, "", query.sql.c_str(), 0, nullptr));
    if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) RaiseFailure(prepared.get(), nullptr);
    r = Result(PQdescribePrepared(conn_, ""));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) RaiseFailure(r.get(), nullptr);
  }
  const std::size_t columns = static_cast<std::size_t>(PQnfields(r.get()));
  std::vector<FieldDefinition> fields(columns);
  std::vector<bool> typed(columns, false);
  // The aggregate list is matched to columns by position, so it is used only when the counts
  // agree; otherwise such columns are typed from their values.
  const bool itemsKnown = query.aggregate.size() == columns;
  for (std::size_t c = 0; c < columns; ++c) {
    const int column = static_cast<int>(c);
    FieldDefinition& f = fields[c];
    const bool named = query.named.size() == columns && query.named[c];
    const std::string given = query.resultNames.size() == columns ? query.resultNames[c] : PQfname(r.get(), column);
    f.name = FieldName(named ? given : Utf8ToAnsi(given), c, named);
    // PQftable gives 0 for an expression, which no table's oid equals, so computed columns leave
    // this loop untyped.
    for (const auto& [file, table] : tables_)
      if (table->oid == PQftable(r.get(), column)) {
        auto field = table->fieldOfColumn.find(PQftablecol(r.get(), column));
        if (field != table->fieldOfColumn.end()) {
          TypeAs(f, table->schema.Fields()[static_cast<std::size_t>(field->second)]);
          typed[c] = true;
        }
      }
    if (typed[c] || !itemsKnown || query.aggregate[c].empty()) continue;
    const std::string& fn = query.aggregate[c];
    if (fn == "COUNT" || fn == "AVG") {
      f.type = fn == "COUNT" ? ADS_INTEGER : ADS_DOUBLE;
      typed[c] = true;
    } else if (const FieldDef* argument = FieldOfArgument(query, query.inner[c])) {
      TypeAs(f, *argument);
      typed[c] = true;
      if (fn == "SUM") {
        // A sum can need more digits than its field: length 8 becomes 20, while 25 stays.
        if (f.type == ADS_NUMERIC) f.length = std::max<UNSIGNED32>(f.length, 20);
        // Sums of integers can outgrow the integer type, so they are held as doubles.
        if (f.type == ADS_SHORTINT || f.type == ADS_INTEGER) f.type = ADS_DOUBLE;
        // For any other field type the sum is typed from its values after all.
        if (f.type != ADS_NUMERIC && f.type != ADS_DOUBLE && f.type != ADS_CURDOUBLE) typed[c] = false;
      }
    }
  }
  MakeFieldNamesUnique(fields);
  const int rowCount = withRows ? PQntuples(r.get()) : 0;
  // Untyped values are gathered for all rows first, because a column's type must be known before
  // the table is created. Typed columns keep an unused default value here.
  std::vector<std::vector<SqlValue>> untyped(static_cast<std::size_t>(rowCount));
  for (int row = 0; row < rowCount; ++row) {
    untyped[static_cast<std::size_t>(row)].resize(columns);
    for (std::size_t c = 0; c < columns; ++c)
      if (!typed[c]) untyped[static_cast<std::size_t>(row)][c] = ValueOf(r.get(), row, static_cast<int>(c));
  }
  InferFieldTypesFromValues(fields, typed, untyped);

  std::shared_ptr<TableFile> file =
      TableFile::CreateInMemory(TableSchema::FromDefinition(ResultDefinition(fields, query), true));
  // Needs the new schema to hold one field per result column in the same order, since values are
  // bound by position after recno.
  std::string insert = "INSERT INTO data(recno";
  for (const FieldDef& f : file->Schema().Fields()) insert += ", " + f.column;
  insert += ") VALUES(?";
  for (std::size_t c = 0; c < columns; ++c) insert += ",?";
  file->Exec("BEGIN");
  sqlite3_stmt* add = file->Prepare(insert + ")");
  std::vector<FieldDef> defs;
  for (const FieldDefinition& f : fields) defs.push_back(AsFieldDef(f));
  for (int row = 0; row < rowCount; ++row) {
    // SQLite refuses new bindings on a statement that has been stepped and not reset.
    sqlite3_reset(add);
    // Record numbers follow the server's row order from 1, and column c goes to parameter c + 2,
    // after the record number.
    sqlite3_bind_int64(add, 1, row + 1);
    for (std::size_t c = 0; c < columns; ++c) {
      const Cell cell = typed[c] ? CellFromServer(defs[c], r.get(), row, static_cast<int>(c))
                                 : CellOf(untyped[static_cast<std::size_t>(row)][c]);
      Bind(add, static_cast<int>(c) + 2, cell);
    }
    if (const int step = sqlite3_step(add); step != SQLITE_DONE) {
      // The failed insert is reset before the rollback; step keeps the error code for Fail.
      sqlite3_reset(add);
      file->Exec("ROLLBACK");
      file->Fail(step);
    }
  }
  // Ends the last insert before the commit and drops the values SQLite copied for it.
  sqlite3_reset(add);
  sqlite3_clear_bindings(add);
  file->Exec("COMMIT");
  return file;
}
