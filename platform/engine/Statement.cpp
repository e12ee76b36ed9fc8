// Statement execution: data changes and DDL on the statement's own in-memory handle with the
// table files attached; single-table plain queries as dynamic cursors on the table; every other
// query materialised into an in-memory table that a read-only cursor walks.
#include "platform/engine/Statement.h"

#include "platform/engine/BusyWait.h"
#include "platform/engine/CipherKeys.h"
#include "platform/engine/Dictionary.h"
#include "platform/engine/Engine.h"
#include "platform/engine/LockFile.h"
#include "platform/engine/OneShotStatement.h"
#include "platform/engine/ServerSql.h"
#include "platform/engine/SqlFunctions.h"
#include "platform/engine/TablePath.h"
#include "platform/engine/TestHook.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Strings.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

using namespace query_results;

namespace {

using K = SqlToken::Kind;

// Result column types from the declared types the engine writes for its columns.
bool FieldFromDecltype(const char* declared, FieldDefinition& f) {
  if (declared == nullptr) return false;
  std::string d = UpperCase(declared);
  unsigned n = 0, dec = 0;
  std::size_t open = d.find('(');
  std::string base = d.substr(0, open);
  if (open != std::string::npos) std::sscanf(d.c_str() + open, "(%u,%u)", &n, &dec);
  static const std::pair<const char*, UNSIGNED16> types[] = {
      {"CHAR", ADS_STRING},      {"NUMERIC", ADS_NUMERIC}, {"DATE", ADS_DATE},         {"LOGICAL", ADS_LOGICAL},
      {"MEMOTEXT", ADS_MEMO},    {"LONGTEXT", ADS_VARCHAR}, {"BINARYBLOB", ADS_BINARY}, {"IMAGEBLOB", ADS_IMAGE},
      {"DOUBLE", ADS_DOUBLE},    {"INTEGER", ADS_INTEGER}, {"SHORTINT", ADS_SHORTINT}, {"TIME", ADS_TIME},
      {"TIMESTAMP", ADS_TIMESTAMP}, {"AUTOINC", ADS_INTEGER}, {"RAWBLOB", ADS_RAW},  {"CURDOUBLE", ADS_CURDOUBLE}};
  for (const auto& [name, type] : types)
    if (base == name) {
      f.type = type;
      f.length = n;
      f.decimals = static_cast<UNSIGNED16>(dec);
      return true;
    }
  return false;
}

}  // namespace

namespace query_results {

// A column the statement names (a column under its own name, or an alias) keeps that name, as a
// live cursor does, whatever letters, blanks or quotes it holds; only control characters go. The
// text of an expression without a name becomes a name of letters, digits, "_", "%", "$", "#".
std::string FieldName(std::string name, std::size_t column, bool named) {
  if (named) {
    for (char& c : name)
      if (const unsigned char u = static_cast<unsigned char>(c); u < 32 || u == 127) c = '_';
  } else {
    name = GeneratedResultColumnName(std::move(name));
  }
  if (name.empty() || name.size() > ADS_MAX_FIELD_NAME) name = "EXPR_" + std::to_string(column + 1);
  return name;
}

}  // namespace query_results

namespace {

SqlValue ValueOfColumn(sqlite3_stmt* s, int column) {
  switch (sqlite3_column_type(s, column)) {
    case SQLITE_INTEGER: return SqlValue::OfInteger(sqlite3_column_int64(s, column));
    case SQLITE_FLOAT: return SqlValue::OfReal(sqlite3_column_double(s, column));
    case SQLITE_TEXT:
      return SqlValue::OfText(std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, column)),
                                          static_cast<std::size_t>(sqlite3_column_bytes(s, column))));
    case SQLITE_BLOB:
      return SqlValue::OfBlob(std::string(static_cast<const char*>(sqlite3_column_blob(s, column)),
                                          static_cast<std::size_t>(sqlite3_column_bytes(s, column))));
  }
  return SqlValue::Null();
}

}  // namespace

Statement::~Statement() {
  sqlite3_close(db_);
  for (std::string& key : attachedKeys_) detail::WipeText(key);
}

void Statement::Prepare(const std::string& sql) {
  Engine& e = Engine::Instance();
  if (ServerSql* server = e.ConnectionOf(connection_).backend->Sql()) {
    auto rewritten = std::make_unique<RewrittenSql>(server->Rewrite(sql));
    text_ = sql;
    prepared_ = std::move(rewritten);
    files_.clear();
    values_.assign(prepared_->parameters.size(), SqlValue::Null());
    rowsAffected_.reset();
    return;
  }
  const std::string folder = e.ConnectionOf(connection_).Folder();
  std::vector<std::shared_ptr<TableFile>> files;
  const Dictionary* dictionary = e.ConnectionOf(connection_).dictionary.get();
  auto resolver = [&](SqlTableRef& ref) {
    // A dictionary's own table names come first; file names still work beside them.
    const DictionaryTable* named = dictionary != nullptr ? dictionary->FindTable(ref.name) : nullptr;
    const std::string file = named != nullptr ? named->file : detail::StatementTableName(ref.name);
    auto path = detail::ResolveExisting(detail::TableFileName(folder, file));
    if (!path) RaiseEngineError(AE_SQL_ERROR, "Table \"" + ref.name + "\" was not found.");
    ref.path = std::filesystem::weakly_canonical(*path).string();
    files.push_back(e.PooledFile(connection_, ref.path, false));
    ref.schema = &files.back()->Schema();
  };
  auto rewritten = std::make_unique<RewrittenSql>(RewriteSql(sql, resolver));
  text_ = sql;
  prepared_ = std::move(rewritten);
  files_ = std::move(files);
  values_.assign(prepared_->parameters.size(), SqlValue::Null());
  rowsAffected_.reset();
}

void Statement::SetParameter(const AdsFieldRef& parameter, SqlValue value) {
  if (!prepared_) RaiseEngineError(AE_SQL_ERROR, "The statement has not been prepared.");
  if (parameter.name == nullptr) {
    if (parameter.number < 1 || parameter.number > values_.size())
      RaiseEngineError(AE_COLUMN_NOT_FOUND, "Parameter \"" + std::to_string(parameter.number) + "\" does not exist.");
    values_[parameter.number - 1] = std::move(value);
    return;
  }
  std::string name = parameter.name;
  if (!name.empty() && name[0] == ':') name = name.substr(1);
  bool found = false;
  for (std::size_t i = 0; i < values_.size(); ++i)
    if (SameText(prepared_->parameters[i], name)) {
      values_[i] = value;
      found = true;
    }
  if (!found) RaiseEngineError(AE_COLUMN_NOT_FOUND, "Parameter \"" + name + "\" does not exist.");
}

namespace {

// SQLite's message with the position in the statement's own text of the token it names.
[[noreturn]] void RaiseSqlError(const std::string& message, const std::string& statement) {
  std::string where;
  std::size_t near = message.find("near \"");
  if (near != std::string::npos) {
    std::string token = message.substr(near + 6, message.find('"', near + 6) - near - 6);
    std::size_t at = UpperCase(statement).find(UpperCase(token));
    if (at != std::string::npos) where = " (position " + std::to_string(at + 1) + ")";
  }
  RaiseEngineError(AE_SQL_ERROR, message + where + ".");
}

}  // namespace

void Statement::RaiseSqlFailureOf(sqlite3* db) const {
  if (IsDamagedFileResult(sqlite3_errcode(db))) RaiseDamaged(sqlite3_errmsg(db));
  // Another program's commit outlasted the engine's busy wait: in use, as a cursor is told.
  if (const int rc = sqlite3_errcode(db) & 0xFF; rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
    std::string names, holders;
    if (prepared_)
      for (const SqlTableRef& t : prepared_->tables) {
        names += (names.empty() ? "\"" : ", \"") + t.name + "\"";
        if (holders.empty() && !t.path.empty()) holders = WriteHeldBy(t.path);
      }
    RaiseEngineError(AE_TABLE_IN_USE, (names.empty() ? std::string() : names + ": ") + sqlite3_errmsg(db) + "." + holders);
  }
  RaiseSqlError(sqlite3_errmsg(db), text_);
}

// SQLite does not say which of a statement's files it could not read: each attached one is
// checked, and those that fail are named (all of them when none can be told apart).
void Statement::RaiseDamaged(const std::string& why) const {
  Engine& e = Engine::Instance();
  std::vector<std::pair<std::string, bool>> files, damaged;  // the file read, and whether it is a rows file
  for (const SqlTableRef& t : prepared_->tables) {
    std::shared_ptr<TableFile> file = e.PooledFile(connection_, t.path, false);
    files.emplace_back(file->Encrypted() ? file->CompanionPath() : file->Path(), file->Encrypted());
  }
  for (std::size_t i = 0; i < attached_.size() && i < files.size(); ++i) {
    OneShotStatement s(db_);
    const bool whole = s.TryPrepare("PRAGMA t" + std::to_string(i + 1) + ".quick_check(1)") == SQLITE_OK &&
                       s.StepResult() == SQLITE_ROW &&
                       std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) == "ok";
    if (!whole) damaged.push_back(files[i]);
  }
  if (damaged.size() == 1) RaiseDamagedFile(damaged[0].first, damaged[0].second, why);
  std::string names;
  for (const auto& [path, rows] : damaged.empty() ? files : damaged)
    names += (names.empty() ? "" : ", ") + detail::QuotedPath(path);
  RaiseEngineError(AE_TABLE_DAMAGED, "One of " + names + " cannot be read: " + why + ".");
}

void Statement::Attach() {
  if (db_ == nullptr) {
    // URIs, so that files this process may not change attach read-only as they stand.
    if (OpenEngineDatabase(":memory:", &db_,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI) != SQLITE_OK)
      RaiseEngineError(AE_STORAGE, "No memory for a statement.");
    RegisterEngineFunctions(db_);
    SetEngineBusyWait(db_);
    sqlite3_exec(db_, "PRAGMA case_sensitive_like=ON", nullptr, nullptr, nullptr);
  }
  // Encrypted tables are attached as their encrypted companions under the derived key.
  Engine& e = Engine::Instance();
  std::vector<std::string> wanted, keys, shown;
  struct WipedKeys {
    std::vector<std::string>& keys;
    ~WipedKeys() {
      for (std::string& key : keys) detail::WipeText(key);
    }
  } wipeKeys{keys};
  for (const SqlTableRef& t : prepared_->tables) {
    std::shared_ptr<TableFile> file = e.PooledFile(connection_, t.path, false);
    wanted.push_back(file->AttachName());
    shown.push_back(file->Encrypted() ? file->CompanionPath() : file->Path());
    keys.push_back(file->Encrypted() ? file->KeyText(PasswordFor(t)) : std::string());
  }
  if (wanted == attached_ && keys == attachedKeys_) return;
  for (std::size_t i = 0; i < attached_.size(); ++i)
    sqlite3_exec(db_, ("DETACH t" + std::to_string(i + 1)).c_str(), nullptr, nullptr, nullptr);
  attached_.clear();
  for (std::string& key : attachedKeys_) detail::WipeText(key);
  attachedKeys_.clear();
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    OneShotStatement s(db_);
    int rc = s.TryPrepare("ATTACH ? AS t" + std::to_string(i + 1) + " KEY ?");
    if (rc == SQLITE_OK) {
      sqlite3_bind_text(s, 1, wanted[i].c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 2, keys[i].c_str(), -1, SQLITE_STATIC);
      rc = s.StepResult();
    }
    if (rc != SQLITE_DONE) {
      const bool damaged = IsDamagedFileResult(sqlite3_errcode(db_));
      const std::string why = sqlite3_errmsg(db_);
      s.Finish();
      for (std::size_t j = 0; j < i; ++j)
        sqlite3_exec(db_, ("DETACH t" + std::to_string(j + 1)).c_str(), nullptr, nullptr, nullptr);
      if (damaged) RaiseDamagedFile(shown[i], !keys[i].empty(), why);
      RaiseSqlFailure();
    }
    // A change made here outside a transaction commits on this handle: its journal's removal
    // flushes the folder as a table's own commit does, so an acknowledged change outlasts a power cut.
    sqlite3_exec(db_, ("PRAGMA t" + std::to_string(i + 1) + ".synchronous=EXTRA").c_str(), nullptr, nullptr, nullptr);
  }
  attached_ = wanted;
  attachedKeys_ = keys;
}

std::string Statement::PasswordFor(const SqlTableRef& table) const {
  std::string base = std::filesystem::path(table.path).stem().string();
  auto own = tablePasswords.find(UpperCase(base));
  if (own == tablePasswords.end()) {
    std::string written = table.name;
    std::size_t dot = written.rfind('.');
    own = tablePasswords.find(UpperCase(dot == std::string::npos ? written : written.substr(0, dot)));
  }
  if (own != tablePasswords.end() && !own->second.empty()) return own->second;
  if (!defaultPassword.empty()) return defaultPassword;
  std::string held = Engine::Instance().DictionaryPassword(connection_, table.path);
  if (!held.empty()) return held;
  RaiseEngineError(AE_PASSWORD_REQUIRED, "Table \"" + table.name + "\" is encrypted and needs its password.");
}

void Statement::BindAll(sqlite3_stmt* s) const {
  for (std::size_t i = 0; i < values_.size(); ++i) values_[i].Bind(s, static_cast<int>(i + 1));
}

std::unique_ptr<CursorObject> Statement::Execute() {
  if (!prepared_) RaiseEngineError(AE_SQL_ERROR, "The statement has not been prepared.");
  rowsAffected_.reset();
  if (prepared_->kind != RewrittenSql::Kind::Select) Engine::Instance().RequireWritable(connection_);
  if (ServerSql* server = Engine::Instance().ConnectionOf(connection_).backend->Sql()) return ExecuteOnServer(*server, true);
  switch (prepared_->kind) {
    case RewrittenSql::Kind::Select: return prepared_->dynamic ? DynamicCursor() : StaticCursor();
    case RewrittenSql::Kind::Modify: Modify(); return nullptr;
    default: RunDdl(); return nullptr;
  }
}

namespace {

// Refuses a change to a row that a cursor of another connection or another program holds locked.
// Called from temporary triggers on the changed table, so the whole statement is undone.
void RecordFree(sqlite3_context* context, int, sqlite3_value** values) {
  auto* statement = static_cast<Statement*>(sqlite3_user_data(context));
  const auto table = static_cast<std::size_t>(sqlite3_value_int(values[0]));
  const auto recno = static_cast<UNSIGNED32>(sqlite3_value_int64(values[1]));
  if (statement->RecordLockedByOthers(table, recno))
    sqlite3_result_error(context, ("ads record locked " + std::to_string(recno)).c_str(), -1);
}

// A value a column's check or the conversion of assigned values refused, named by its column.
void RefuseColumnValue(int extended, const std::string& message) {
  std::string column;
  if (extended == SQLITE_CONSTRAINT_CHECK) {
    std::size_t colon = message.rfind(": ");
    column = colon == std::string::npos ? message : message.substr(colon + 2);
  } else if (message.rfind("ads column value ", 0) == 0) {
    column = message.substr(17);
  } else {
    return;
  }
  RaiseEngineError(AE_COLUMN_VALUE, "The value does not fit column \"" + column + "\".");
}

}  // namespace

bool Statement::RecordLockedByOthers(std::size_t table, UNSIGNED32 recno) const {
  Engine& e = Engine::Instance();
  std::shared_ptr<TableFile> file = e.PooledFile(connection_, prepared_->tables[table].path, false);
  auto it = file->Share().recordLocks.find(recno);
  if (it != file->Share().recordLocks.end()) {
    for (ADSHANDLE h : e.ConnectionOf(connection_).cursors) {
      auto c = e.cursors.find(h);
      if (c != e.cursors.end() && c->second->cursor.get() == it->second) return false;
    }
    lockHolder_ = " Held by another connection of this program.";
    return true;
  }
  if (file->Share().OtherProgramsKeptOut() || !RecordLockedElsewhere(*file, recno)) return false;
  lockHolder_ = RecordLockHeldBy(*file, recno);
  return true;
}

bool Statement::RowLocksMayStandInTheWay(std::size_t table) const {
  const TableShare& share = Engine::Instance().PooledFile(connection_, prepared_->tables[table].path, false)->Share();
  return !share.OtherProgramsKeptOut() || !share.recordLocks.empty();
}

void Statement::Modify() {
  Engine& e = Engine::Instance();
  for (const SqlTableRef& t : prepared_->tables)
    if (e.PooledFile(connection_, t.path, false)->Share().exclusive)
      RaiseEngineError(AE_TABLE_IN_USE, "\"" + t.name + "\" is open exclusively.");
  // The changed table comes first.
  if (!prepared_->tables.empty() && e.PooledFile(connection_, prepared_->tables[0].path, false)->ReadOnly())
    RaiseEngineError(AE_READ_ONLY, detail::QuotedPath(prepared_->tables[0].path) + ".");
  const std::string verb = UpperCase(prepared_->sql.substr(0, 6));
  bool changesRows = verb == "UPDATE" || verb == "DELETE";
  if (changesRows && prepared_->tables.empty()) RefuseChangeOfNoTable();
  if (e.ConnectionOf(connection_).transaction.active) {
    ModifyInTransaction(changesRows);
    return;
  }
  Attach();
  // Without a lock to meet, each changed row need not be checked, and a DELETE of every row
  // empties the table at once instead of row by row.
  if (changesRows && !RowLocksMayStandInTheWay(0)) changesRows = false;
  if (changesRows) WatchLocks(db_, "t1.data", 0);
  struct Unwatch {
    sqlite3* db;
    bool on;
    ~Unwatch() {
      if (on) sqlite3_exec(db, "DROP TRIGGER IF EXISTS temp.ads_lock_u; DROP TRIGGER IF EXISTS temp.ads_lock_d", nullptr,
                           nullptr, nullptr);
    }
  } unwatch{db_, changesRows};
  OneShotStatement s(db_);
  if (PrepareUserSql(db_, prepared_->sql, s.Slot()) != SQLITE_OK) RaiseSqlFailure();
  BindAll(s);
  const int rc = s.StepResult();
  s.Finish();
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
    int extended = sqlite3_extended_errcode(db_);
    std::string message = sqlite3_errmsg(db_);
    if (message.rfind("ads record locked ", 0) == 0)
      RaiseEngineError(AE_RECORD_LOCKED, "Record " + message.substr(18) + " is locked by another user." + lockHolder_);
    if (extended == SQLITE_CONSTRAINT_UNIQUE) RaiseEngineError(AE_DUPLICATE_KEY, sqlite3_errmsg(db_));
    RefuseColumnValue(extended, message);
    RaiseSqlFailure();
  }
  rowsAffected_ = static_cast<UNSIGNED32>(sqlite3_changes(db_));
  lastAutoinc_ = static_cast<UNSIGNED32>(sqlite3_last_insert_rowid(db_));
  if (!prepared_->tables.empty()) e.PooledFile(connection_, prepared_->tables[0].path, false)->NoteWrite();
}

// An UPDATE or DELETE that names no table ("delete", "update x", "delete form t"): SQLite's own
// complaint says where it went wrong, when it has one.
void Statement::RefuseChangeOfNoTable() {
  Attach();
  OneShotStatement s(db_);
  if (PrepareUserSql(db_, prepared_->sql, s.Slot()) != SQLITE_OK) RaiseSqlFailure();
  RaiseEngineError(AE_SQL_ERROR, "The statement names no table to change.");
}

bool Statement::DeletesEveryRow() const {
  const std::string sql = UpperCase(prepared_->sql);
  return sql.rfind("DELETE", 0) == 0 && sql.find("WHERE") == std::string::npos && sql.find("LIMIT") == std::string::npos;
}

void Statement::WatchLocks(sqlite3* db, const std::string& table, std::size_t number) {
  sqlite3_create_function_v2(db, "ads_record_free", 2, SQLITE_UTF8, this, RecordFree, nullptr, nullptr, nullptr);
  const std::string n = std::to_string(number);
  std::string sql = "CREATE TEMP TRIGGER IF NOT EXISTS ads_lock_u BEFORE UPDATE ON " + table +
                    " BEGIN SELECT ads_record_free(" + n + ", old.recno); END;"
                    "CREATE TEMP TRIGGER IF NOT EXISTS ads_lock_d BEFORE DELETE ON " + table +
                    " BEGIN SELECT ads_record_free(" + n + ", old.recno); END";
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
    RaiseEngineError(AE_STORAGE, sqlite3_errmsg(db));
}

// Inside a transaction the change runs on the connection's own handle of the table file, so it
// commits or rolls back with the transaction and the connection's cursors see it at once.
void Statement::ModifyInTransaction(bool changesRows) {
  if (prepared_->tables.size() != 1)
    RaiseEngineError(AE_TRANSACTION, "Inside a transaction an SQL data change may name one table only.");
  const SqlTableRef& t = prepared_->tables[0];
  std::shared_ptr<TableFile> file = Engine::Instance().PooledFile(connection_, t.path, false);
  if (file->Encrypted()) file->Unlock(PasswordFor(t));
  file->BeforeWrite();
  // A DELETE of every row needs no index, and leaves none to build at the commit.
  if (!DeletesEveryRow()) file->RestoreIndexesForRead();
  // An INSERT's own record numbers then follow on from those the cursors used.
  file->ReturnNumbersOfTransaction();
  std::string sql = prepared_->sql;
  for (std::size_t at = sql.find("t1.data"); at != std::string::npos; at = sql.find("t1.data", at + 1))
    sql.replace(at, 7, file->DataTable());
  sqlite3* db = file->Db();
  if (changesRows && !RowLocksMayStandInTheWay(0)) changesRows = false;
  if (changesRows) WatchLocks(db, file->DataTable(), 0);
  // SQLite takes back by itself only a statement a constraint stops; one that a function stops
  // part way (another clerk's record lock, a value refused) would leave the rows it changed
  // before in the transaction, so the statement is a savepoint of its own.
  if (sqlite3_exec(db, "SAVEPOINT ads_sql", nullptr, nullptr, nullptr) != SQLITE_OK)
    RaiseEngineError(AE_STORAGE, sqlite3_errmsg(db));
  const auto finish = [&](bool keep) {
    if (changesRows)
      sqlite3_exec(db, "DROP TRIGGER IF EXISTS temp.ads_lock_u; DROP TRIGGER IF EXISTS temp.ads_lock_d", nullptr,
                   nullptr, nullptr);
    sqlite3_exec(db, keep ? "RELEASE ads_sql" : "ROLLBACK TO ads_sql; RELEASE ads_sql", nullptr, nullptr, nullptr);
  };
  OneShotStatement s(db);
  int rc = SQLITE_ERROR;
  try {
    rc = PrepareUserSql(db, sql, s.Slot());
  } catch (const EngineError&) {
    finish(false);
    throw;
  }
  if (rc == SQLITE_OK) {
    BindAll(s);
    rc = s.StepResult();
  }
  s.Finish();
  const std::string message = sqlite3_errmsg(db);
  const int extended = sqlite3_extended_errcode(db);
  finish(rc == SQLITE_DONE || rc == SQLITE_ROW);
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
    if (message.rfind("ads record locked ", 0) == 0)
      RaiseEngineError(AE_RECORD_LOCKED, "Record " + message.substr(18) + " is locked by another user." + lockHolder_);
    if (extended == SQLITE_CONSTRAINT_UNIQUE) RaiseEngineError(AE_DUPLICATE_KEY, message);
    RefuseColumnValue(extended, message);
    RaiseEngineError(AE_SQL_ERROR, message + ".");
  }
  file->NoteWrite();
  rowsAffected_ = static_cast<UNSIGNED32>(sqlite3_changes(db));
  lastAutoinc_ = static_cast<UNSIGNED32>(sqlite3_last_insert_rowid(db));
}

std::unique_ptr<CursorObject> Statement::DynamicCursor() {
  Engine& e = Engine::Instance();
  const SqlTableRef& table = prepared_->tables[0];
  std::shared_ptr<TableFile> file = e.PooledFile(connection_, table.path, false);
  if (file->Share().exclusive) RaiseEngineError(AE_TABLE_IN_USE, "\"" + table.name + "\" is open exclusively.");
  const TableSchema& schema = file->Schema();
  std::vector<SqlValue> where;
  for (int p : prepared_->whereParameters)
    where.push_back(static_cast<std::size_t>(p) < values_.size() ? values_[static_cast<std::size_t>(p)] : SqlValue::Null());
  CheckWhereOfDynamicCursor(*file);
  auto object = std::make_unique<CursorObject>();
  object->kind = ADS_CURSOR;
  object->cursor = std::make_unique<Cursor>(file, false);
  if (file->Encrypted()) object->cursor->GivePassword(PasswordFor(table));
  object->cursor->SetMembership(prepared_->where, std::move(where));
  for (std::size_t i = 0; i < prepared_->columns.size(); ++i) {
    object->columns.push_back(schema.FindField(prepared_->columns[i]));
    object->columnNames.push_back(prepared_->columnNames[i]);
  }
  bool live = readOnly == 2;
  object->cursor->SetResultReadOnly(!live);
  object->options = live && !file->ReadOnly() ? 0 : ADS_READONLY;
  if (!prepared_->orderBy.empty()) {
    object->naturalOrder = IndexInOrderBy(schema);
    if (object->naturalOrder < 0) {
      IndexDefinition d;
      d.name = "ORDER_BY";
      for (const std::string& name : prepared_->orderBy) d.segments += (d.segments.empty() ? "" : ";") + name;
      auto def = std::make_shared<IndexDef>(schema.MakeIndex(d, 0));
      object->sortOrder = std::make_unique<IndexOrder>(schema, std::move(def));
    }
  }
  return object;
}

// The table file whose uncommitted writes of this connection's transaction the query must see,
// when its tables have any; null when the committed state is all there is to read.
std::shared_ptr<TableFile> Statement::WrittenFileOfTransaction() {
  Engine& e = Engine::Instance();
  if (!e.ConnectionOf(connection_).transaction.active) return nullptr;
  std::shared_ptr<TableFile> written;
  for (const SqlTableRef& t : prepared_->tables) {
    std::shared_ptr<TableFile> file = e.PooledFile(connection_, t.path, false);
    if (file->InTransaction() && !written) written = file;
  }
  if (!written) return nullptr;
  // The rows of the transaction live on that file's own handle, which cannot attach other files
  // while its transaction is open: a query mixing it with other tables would read stale rows.
  for (const SqlTableRef& t : prepared_->tables)
    if (e.PooledFile(connection_, t.path, false) != written)
      RaiseEngineError(AE_TRANSACTION, "Inside a transaction a query over \"" + t.name +
                                           "\" and a table this connection changed may name that table only.");
  for (const SqlTableRef& t : prepared_->tables)
    if (written->Encrypted()) written->Unlock(PasswordFor(t));
  return written;
}

namespace {

// The result columns as far as their declarations (or the aggregate around a column) tell;
// `typed` says which columns that settles.
std::vector<FieldDefinition> DeclaredResultFields(sqlite3_stmt* s, sqlite3* db, const RewrittenSql& query,
                                                  const std::string& fromTail, std::vector<bool>& typed) {
  const int columns = sqlite3_column_count(s);
  std::vector<FieldDefinition> fields(static_cast<std::size_t>(columns));
  typed.assign(fields.size(), false);
  const bool itemsKnown = query.aggregate.size() == fields.size();
  for (std::size_t c = 0; c < fields.size(); ++c) {
    FieldDefinition& f = fields[c];
    const int column = static_cast<int>(c);
    const char* name = sqlite3_column_name(s, column);
    // A name the statement gives is one of its identifiers, which stay in the engine's code page;
    // an expression's text holds its literals in UTF-8.
    const bool named = query.named.size() == fields.size() && query.named[c];
    const std::string given = name ? name : "";
    f.name = FieldName(named ? given : Utf8ToAnsi(given), c, named);
    typed[c] = FieldFromDecltype(sqlite3_column_decltype(s, column), f);
    if (typed[c] || !itemsKnown) continue;
    const std::string& fn = query.aggregate[c];
    if (fn == "COUNT") {
      f.type = ADS_INTEGER;
      typed[c] = true;
    } else if (fn == "AVG") {
      f.type = ADS_DOUBLE;
      typed[c] = true;
    } else if (!fn.empty() && !query.inner[c].empty()) {
      // SUM, MIN and MAX keep their argument column's type; sums get room to grow.
      OneShotStatement probe(db);
      if (probe.TryPrepare("SELECT " + query.inner[c] + fromTail) == SQLITE_OK)
        typed[c] = FieldFromDecltype(sqlite3_column_decltype(probe, 0), f);
      if (typed[c] && fn == "SUM") {
        if (f.type == ADS_NUMERIC) f.length = std::max<UNSIGNED32>(f.length, 20);
        if (f.type == ADS_SHORTINT || f.type == ADS_INTEGER) f.type = ADS_DOUBLE;
        if (f.type != ADS_NUMERIC && f.type != ADS_DOUBLE && f.type != ADS_CURDOUBLE) typed[c] = false;
      }
    }
  }
  return fields;
}

}  // namespace

namespace query_results {

void MakeFieldNamesUnique(std::vector<FieldDefinition>& fields) {
  std::vector<std::string> names;
  for (const FieldDefinition& f : fields) names.push_back(f.name);
  MakeResultNamesUnique(names);
  for (std::size_t i = 0; i < fields.size(); ++i) fields[i].name = names[i];
}

// Columns without a declared type take the type their values need.
void InferFieldTypesFromValues(std::vector<FieldDefinition>& fields, const std::vector<bool>& typed,
                               const std::vector<std::vector<SqlValue>>& rows) {
  for (std::size_t c = 0; c < fields.size(); ++c) {
    if (typed[c]) continue;
    bool real = false, text = false, blob = false, big = false;
    UNSIGNED32 longest = 1;
    for (const auto& row : rows) {
      const SqlValue& v = row[c];
      if (v.kind == SqlValue::Kind::Real) real = true;
      if (v.kind == SqlValue::Kind::Integer && (v.integer > 2147483647 || v.integer < -2147483647)) big = true;
      if (v.kind == SqlValue::Kind::Text) {
        text = true;
        longest = std::max<UNSIGNED32>(longest, static_cast<UNSIGNED32>(Utf8ToAnsi(v.bytes).size()));
      }
      if (v.kind == SqlValue::Kind::Blob) blob = true;
    }
    FieldDefinition& f = fields[c];
    if (blob) f.type = ADS_BINARY;
    else if (text) {
      f.type = ADS_STRING;
      f.length = std::min<UNSIGNED32>(longest, 65530);
    } else if (real || big) f.type = ADS_DOUBLE;
    else f.type = ADS_INTEGER;
  }
}

// The result table's fields and, for a query of one table, that table's indexes whose fields
// all come along unchanged.
TableDefinition ResultDefinition(const std::vector<FieldDefinition>& fields, const RewrittenSql& query) {
  TableDefinition definition;
  for (const FieldDefinition& f : fields) definition.AddField(f.name, f.type, f.length, f.decimals);
  if (query.tables.size() != 1) return definition;
  const TableSchema& base = *query.tables[0].schema;
  for (const IndexDef& ix : base.Indexes()) {
    std::string segments;
    bool all = true;
    for (int field : ix.segments) {
      const FieldDef& bf = base.Fields()[static_cast<std::size_t>(field)];
      auto it = std::find_if(fields.begin(), fields.end(), [&](const FieldDefinition& f) {
        return SameText(f.name, bf.name) && f.type == bf.type && f.length == bf.length;
      });
      if (it == fields.end()) all = false;
      segments += (segments.empty() ? "" : ";") + bf.name;
    }
    if (all) definition.AddIndex(ix.name, segments, false, ix.descending);
  }
  return definition;
}

}  // namespace query_results

namespace {

// Binds a column of the row `from` stands on. Text and bytes are bound in place, not copied: the
// row is written before `from` steps again.
void BindColumn(sqlite3_stmt* to, int parameter, sqlite3_stmt* from, int column) {
  switch (sqlite3_column_type(from, column)) {
    case SQLITE_INTEGER: sqlite3_bind_int64(to, parameter, sqlite3_column_int64(from, column)); break;
    case SQLITE_FLOAT: sqlite3_bind_double(to, parameter, sqlite3_column_double(from, column)); break;
    case SQLITE_TEXT:
      sqlite3_bind_text(to, parameter, reinterpret_cast<const char*>(sqlite3_column_text(from, column)),
                        sqlite3_column_bytes(from, column), SQLITE_STATIC);
      break;
    case SQLITE_BLOB:
      // An empty value has no bytes to point at, and a null pointer would bind a null.
      if (const int size = sqlite3_column_bytes(from, column); size > 0)
        sqlite3_bind_blob(to, parameter, sqlite3_column_blob(from, column), size, SQLITE_STATIC);
      else
        sqlite3_bind_zeroblob(to, parameter, 0);
      break;
    default: sqlite3_bind_null(to, parameter);
  }
}

// Inserts rows into an in-memory result file inside one transaction, numbering them from 1.
class ResultWriter {
 public:
  ResultWriter(TableFile& file, std::size_t columns) : file_(file) {
    std::string insert = "INSERT INTO data(recno";
    for (const FieldDef& f : file.Schema().Fields()) insert += ", " + f.column;
    insert += ") VALUES(?";
    for (std::size_t i = 0; i < columns; ++i) insert += ",?";
    insert += ")";
    file_.Exec("BEGIN");
    add_ = file_.Prepare(insert);
  }
  // `bindValues(add, firstParameter)` binds the row's values.
  template <typename Bind>
  void Add(const Bind& bindValues) {
    sqlite3_reset(add_);
    sqlite3_bind_int64(add_, 1, ++recno_);
    bindValues(add_, 2);
    const int step = sqlite3_step(add_);
    if (step != SQLITE_DONE) {
      Abandon();
      file_.Fail(step);
    }
  }
  void Abandon() {
    sqlite3_reset(add_);
    sqlite3_clear_bindings(add_);
    file_.Exec("ROLLBACK");
  }
  void Commit() {
    sqlite3_reset(add_);
    sqlite3_clear_bindings(add_);
    file_.Exec("COMMIT");
  }

 private:
  TableFile& file_;
  sqlite3_stmt* add_ = nullptr;
  sqlite3_int64 recno_ = 0;
};

}  // namespace

std::unique_ptr<CursorObject> Statement::Describe() {
  if (!prepared_) RaiseEngineError(AE_SQL_ERROR, "The statement has not been prepared.");
  rowsAffected_.reset();
  if (prepared_->kind != RewrittenSql::Kind::Select) return nullptr;
  if (ServerSql* server = Engine::Instance().ConnectionOf(connection_).backend->Sql()) return ExecuteOnServer(*server, false);
  if (!prepared_->dynamic) return StaticCursor(false);
  // A live cursor would show the table's own fields, or those listed under their result names.
  std::shared_ptr<TableFile> file = Engine::Instance().PooledFile(connection_, prepared_->tables[0].path, false);
  CheckWhereOfDynamicCursor(*file);
  const TableSchema& schema = file->Schema();
  TableDefinition definition;
  auto add = [&definition](const FieldDef& f, const std::string& name) {
    definition.AddField(name, f.type, f.length, f.decimals);
  };
  if (prepared_->columns.empty())
    for (const FieldDef& f : schema.Fields()) add(f, f.name);
  for (std::size_t i = 0; i < prepared_->columns.size(); ++i) {
    const int field = schema.FindField(prepared_->columns[i]);
    if (field < 0) RaiseEngineError(AE_SQL_ERROR, "Column \"" + prepared_->columns[i] + "\" was not found.");
    add(schema.Fields()[static_cast<std::size_t>(field)], prepared_->columnNames[i]);
  }
  return ResultCursor(TableFile::CreateInMemory(TableSchema::FromDefinition(definition, true)));
}

int Statement::IndexInOrderBy(const TableSchema& schema) const {
  std::vector<int> fields;
  for (const std::string& name : prepared_->orderBy) {
    const int f = schema.FindField(name);
    if (f < 0) RaiseEngineError(AE_SQL_ERROR, "Column \"" + name + "\" was not found.");
    fields.push_back(f);
  }
  for (std::size_t i = 0; i < schema.Indexes().size(); ++i) {
    const IndexDef& ix = schema.Indexes()[i];
    if (!ix.descending && ix.segments.size() >= fields.size() &&
        std::equal(fields.begin(), fields.end(), ix.segments.begin()))
      return static_cast<int>(i);
  }
  return -1;
}

std::unique_ptr<CursorObject> Statement::ResultCursor(std::shared_ptr<TableFile> file) {
  auto object = std::make_unique<CursorObject>();
  object->kind = ADS_CURSOR;
  object->options = ADS_READONLY;
  object->cursor = std::make_unique<Cursor>(std::move(file), false);
  object->cursor->SetResultReadOnly(true);
  return object;
}

void Statement::CheckWhereOfDynamicCursor(TableFile& file) const {
  if (prepared_->where.empty()) return;
  // Checked once here, so a bad column is an SQL error naming it rather than a storage error later.
  OneShotStatement s(file.Db());
  if (PrepareUserSql(file.Db(), "SELECT 1 FROM " + (file.InTransaction() ? file.DataTable() : std::string("data")) + " WHERE " + prepared_->where, s.Slot()) != SQLITE_OK)
    RaiseSqlError(sqlite3_errmsg(file.Db()), text_);
}

std::unique_ptr<CursorObject> Statement::StaticCursor(bool withRows) {
  // Inside a transaction that wrote the statement's table, the query runs on the connection's
  // own handle of that file, so it sees the rows written and not yet committed.
  std::shared_ptr<TableFile> written = WrittenFileOfTransaction();
  std::string sql = prepared_->sql, fromTail = prepared_->fromTail;
  if (written) {
    for (std::size_t n = prepared_->tables.size(); n >= 1; --n) {
      const std::string alias = "t" + std::to_string(n) + ".data";
      for (std::string* text : {&sql, &fromTail})
        for (std::size_t at = text->find(alias); at != std::string::npos; at = text->find(alias, at + 1))
          text->replace(at, alias.size(), written->DataTable());
    }
  } else {
    Attach();
  }
  // A query read once into its result is right without the indexes a fill set aside: at most one
  // scan and one sort, less than building them.
  sqlite3* db = written ? written->Db() : db_;
  auto failure = [&] {
    if (written && IsDamagedFileResult(sqlite3_errcode(db))) written->RaiseDamaged(sqlite3_errmsg(db));
    RaiseSqlFailureOf(db);
  };
  OneShotStatement s(db);
  if (PrepareUserSql(db, sql, s.Slot()) != SQLITE_OK) failure();
  BindAll(s);

  std::vector<bool> typed;
  std::vector<FieldDefinition> fields = DeclaredResultFields(s, db, *prepared_, fromTail, typed);
  MakeFieldNamesUnique(fields);
  // Where every column's type is known the rows go straight into the result as they are read;
  // otherwise they are held until their values have given the types.
  const bool allTyped = std::all_of(typed.begin(), typed.end(), [](bool t) { return t; });
  std::vector<std::vector<SqlValue>> rows;
  int rc = SQLITE_DONE;
  while (withRows && !allTyped && (rc = s.StepResult()) == SQLITE_ROW) {
    NoteRowsFetched(1);
    rows.emplace_back();
    rows.back().reserve(fields.size());
    for (std::size_t c = 0; c < fields.size(); ++c) rows.back().push_back(ValueOfColumn(s, static_cast<int>(c)));
  }
  if (rc != SQLITE_DONE) failure();
  InferFieldTypesFromValues(fields, typed, rows);

  std::shared_ptr<TableFile> file =
      TableFile::CreateInMemory(TableSchema::FromDefinition(ResultDefinition(fields, *prepared_), true));
  ResultWriter result(*file, fields.size());
  if (allTyped) {
    while (withRows && (rc = s.StepResult()) == SQLITE_ROW) {
      NoteRowsFetched(1);
      result.Add([&](sqlite3_stmt* add, int first) {
        for (std::size_t c = 0; c < fields.size(); ++c) BindColumn(add, first + static_cast<int>(c), s, static_cast<int>(c));
      });
    }
    if (rc != SQLITE_DONE) {
      result.Abandon();
      failure();
    }
  } else {
    for (const auto& row : rows)
      result.Add([&](sqlite3_stmt* add, int first) {
        for (std::size_t c = 0; c < row.size(); ++c) row[c].Bind(add, first + static_cast<int>(c));
      });
  }
  result.Commit();
  // The rows are in the result now: the pages this statement's handle read stay cached only for
  // a run again. Freed, they serve the next statement's reads instead of fresh memory.
  s.Finish();
  if (!written) sqlite3_db_release_memory(db_);
  return ResultCursor(std::move(file));
}

void Statement::RunDdl() {
  Engine& e = Engine::Instance();
  const std::vector<SqlToken>& t = prepared_->tokens;
  const std::string folder = e.ConnectionOf(connection_).Folder();
  std::size_t i = 1;
  auto fail = [&](const std::string& why) {
    std::size_t at = i < t.size() ? t[i].position : text_.size();
    RaiseEngineError(AE_SQL_ERROR, why + " at position " + std::to_string(at + 1) + ".");
  };
  auto word = [&](const char* w) { return i < t.size() && t[i].kind == K::Word && SameText(t[i].text, w); };
  auto sym = [&](const char* s) { return i < t.size() && t[i].kind == K::Symbol && t[i].text == s; };
  auto name = [&]() {
    if (i >= t.size() || (t[i].kind != K::Word && t[i].kind != K::Quoted)) fail("A name is expected");
    std::string n = t[i].text;
    if (t[i].kind == K::Quoted) n = n.substr(1, n.size() - 2);
    ++i;
    if (sym(".") && i + 1 < t.size() && t[i + 1].kind == K::Word) {
      n += "." + t[i + 1].text;
      i += 2;
    }
    return n;
  };
  auto number = [&]() {
    if (i >= t.size() || t[i].kind != K::Number) fail("A number is expected");
    return static_cast<UNSIGNED32>(std::stoul(t[i++].text));
  };
  auto tablePath = [&](const std::string& table) { return ResolvePath(detail::TableFileName(folder, table)); };
  switch (prepared_->kind) {
    case RewrittenSql::Kind::CreateTable: {
      ++i;  // TABLE
      std::string table = name();
      if (!sym("(")) fail("\"(\" is expected");
      ++i;
      TableDefinition d;
      static const std::pair<const char*, UNSIGNED16> types[] = {
          {"CHAR", ADS_STRING},      {"CHARACTER", ADS_STRING}, {"NUMERIC", ADS_NUMERIC},   {"DECIMAL", ADS_NUMERIC},
          {"DATE", ADS_DATE},        {"LOGICAL", ADS_LOGICAL},  {"MEMO", ADS_MEMO},         {"BLOB", ADS_BINARY},
          {"BINARY", ADS_BINARY},    {"IMAGE", ADS_IMAGE},      {"DOUBLE", ADS_DOUBLE},     {"INTEGER", ADS_INTEGER},
          {"INT", ADS_INTEGER},      {"SHORTINT", ADS_SHORTINT}, {"SHORT", ADS_SHORTINT},   {"TIME", ADS_TIME},
          {"TIMESTAMP", ADS_TIMESTAMP}, {"AUTOINC", ADS_AUTOINC}, {"RAW", ADS_RAW},         {"CURDOUBLE", ADS_CURDOUBLE},
          {"MONEY", ADS_CURDOUBLE}};
      for (;;) {
        std::string field = name();
        if (i >= t.size() || t[i].kind != K::Word) fail("A field type is expected");
        UNSIGNED16 type = 0;
        for (const auto& [n, ty] : types)
          if (SameText(t[i].text, n)) type = ty;
        if (type == 0) fail("Unknown field type \"" + t[i].text + "\"");
        ++i;
        UNSIGNED32 length = 0;
        UNSIGNED16 decimals = 0;
        if (sym("(")) {
          ++i;
          length = number();
          if (sym(",")) {
            ++i;
            decimals = static_cast<UNSIGNED16>(number());
          }
          if (!sym(")")) fail("\")\" is expected");
          ++i;
        }
        d.AddField(field, type, length, decimals);
        if (sym(",")) {
          ++i;
          continue;
        }
        if (sym(")")) break;
        fail("\",\" or \")\" is expected");
      }
      std::string path = tablePath(table);
      std::error_code ec;
      if (std::filesystem::exists(path, ec)) RaiseEngineError(AE_TABLE_EXISTS, "\"" + table + "\".");
      TableFile::Create(path, TableSchema::FromDefinition(d), "");
      return;
    }
    case RewrittenSql::Kind::CreateIndex: {
      IndexDefinition d;
      if (word("UNIQUE")) {
        d.unique = true;
        ++i;
      }
      ++i;  // INDEX
      d.name = name();
      if (!word("ON")) fail("\"ON\" is expected");
      ++i;
      std::string table = name();
      if (!sym("(")) fail("\"(\" is expected");
      for (++i; i < t.size() && !sym(")"); ++i)
        if (t[i].kind == K::Word || t[i].kind == K::Quoted)
          d.segments += (d.segments.empty() ? "" : ";") + (t[i].kind == K::Quoted ? t[i].text.substr(1, t[i].text.size() - 2) : t[i].text);
      if (!sym(")")) fail("\")\" is expected");
      ++i;
      if (word("DESCENDING") || word("DESC")) d.descending = true;
      auto path = detail::ResolveExisting(detail::TableFileName(folder, table));
      if (!path) RaiseEngineError(AE_SQL_ERROR, "Table \"" + table + "\" was not found.");
      std::string canonical = std::filesystem::weakly_canonical(*path).string();
      auto file = TableFile::Open(canonical, false);
      if (file->Share().opens > 0) RaiseEngineError(AE_TABLE_IN_USE, "\"" + table + "\".");
      file->AddIndex(d);
      // Pooled handles of this connection hold the old structure.
      std::erase_if(e.ConnectionOf(connection_).files, [](const auto& f) { return f.second.use_count() == 1; });
      return;
    }
    case RewrittenSql::Kind::DropTable: {
      ++i;
      std::string table = name();
      auto path = detail::ResolveExisting(detail::TableFileName(folder, table));
      if (!path) RaiseEngineError(AE_SQL_ERROR, "Table \"" + table + "\" was not found.");
      std::string canonical = std::filesystem::weakly_canonical(*path).string();
      std::string companion;
      {
        auto file = TableFile::Open(canonical, false);
        if (file->Share().opens > 0) RaiseEngineError(AE_TABLE_IN_USE, "\"" + table + "\".");
        if (file->Encrypted()) companion = file->CompanionPath();
      }
      std::erase_if(e.ConnectionOf(connection_).files, [](const auto& f) { return f.second.use_count() == 1; });
      std::error_code ec;
      for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(canonical + suffix, ec);
        if (!companion.empty()) std::filesystem::remove(companion + suffix, ec);
      }
      return;
    }
    default: {
      // DROP INDEX table.index
      ++i;
      std::string both = name();
      std::size_t dot = both.rfind('.');
      if (dot == std::string::npos) fail("The index is named as table.index");
      std::string table = both.substr(0, dot), index = both.substr(dot + 1);
      auto path = detail::ResolveExisting(detail::TableFileName(folder, table));
      if (!path) RaiseEngineError(AE_SQL_ERROR, "Table \"" + table + "\" was not found.");
      std::string canonical = std::filesystem::weakly_canonical(*path).string();
      auto file = TableFile::Open(canonical, false);
      if (file->Share().opens > 0) RaiseEngineError(AE_TABLE_IN_USE, "\"" + table + "\".");
      if (file->Encrypted()) {
        SqlTableRef ref;
        ref.name = table;
        ref.path = canonical;
        file->Unlock(PasswordFor(ref));
      }
      file->DropIndex(index);
      std::erase_if(e.ConnectionOf(connection_).files, [](const auto& f) { return f.second.use_count() == 1; });
      return;
    }
  }
}
