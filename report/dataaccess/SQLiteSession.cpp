// The SQLite session: database names to files, table lists from the schema, and field
// descriptions from a prepared statement's columns, which SQLite gives without running it.
#include "report/dataaccess/SQLiteSession.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <string_view>

#include "platform/runtime/CodePages.h"
#include "report/engine/Field.h"
#include "report/foundation/ReportErrors.h"

namespace {

// ---- names of database files ----

struct DatabaseFiles {
  // Guards both maps. They are changed together under it, so both hold the same keys.
  std::mutex lock;
  std::map<String, String> fileByUpperName;  // key: the upper-cased name
  std::map<String, String> nameByUpperName;  // the name as it was given
};

// Built on the first call, which C++ makes thread-safe, so other static initializers may call it
// at any time.
DatabaseFiles& Files() {
  static DatabaseFiles files;
  return files;
}

// Writes aFileName only when it returns true. The name is copied under the lock, so the caller
// holds nothing that a later RemoveDatabase could take away.
bool FindFile(const String& aDatabaseName, String& aFileName) {
  DatabaseFiles& files = Files();
  std::lock_guard guard(files.lock);
  auto found = files.fileByUpperName.find(UpperCase(aDatabaseName));
  if (found == files.fileByUpperName.end()) return false;
  aFileName = found->second;
  return true;
}

// ---- column types ----

struct TypeRule {
  std::string_view Part;  // found anywhere in the declared type, upper-cased
  TppDataType DataType;
};

// First match wins, so the longer names come before the words they contain (DATETIME before
// DATE and TIME, BIGINT before INT). Otherwise SQLite's own affinity words.
constexpr std::array kTypeRules{
    TypeRule{"BOOL", dtBoolean},      TypeRule{"DATETIME", dtDateTime}, TypeRule{"TIMESTAMP", dtDateTime},
    TypeRule{"DATE", dtDate},         TypeRule{"TIME", dtTime},         TypeRule{"BIGINT", dtLargeInt},
    TypeRule{"INT", dtInteger},       TypeRule{"CURRENCY", dtCurrency}, TypeRule{"MONEY", dtCurrency},
    TypeRule{"MEMO", dtMemo},         TypeRule{"CLOB", dtMemo},         TypeRule{"CHAR", dtString},
    TypeRule{"TEXT", dtString},       TypeRule{"GRAPHIC", dtGraphic},   TypeRule{"IMAGE", dtGraphic},
    TypeRule{"BLOB", dtBLOB},         TypeRule{"REAL", dtDouble},       TypeRule{"FLOA", dtDouble},
    TypeRule{"DOUB", dtDouble},       TypeRule{"NUMERIC", dtDouble},    TypeRule{"DECIMAL", dtDouble},
};

// Without a declared type (an expression column) the type is known only from values, and
// describing a statement reads none.
TppDataType DataTypeOf(const String& aDeclaredType) {
  const String upper = UpperCase(aDeclaredType);
  if (upper.empty()) return dtNotKnown;
  // "VARCHAR(40)" passes the rules down to CHAR and becomes dtString. A type with none of the
  // words, such as "UUID", falls through to dtNotKnown.
  for (const TypeRule& rule : kTypeRules)
    if (upper.find(rule.Part) != String::npos) return rule.DataType;
  return dtNotKnown;
}

// The length a value of the type is shown with when the declaration gives none.
Integer DefaultLength(TppDataType aType) {
  // Lengths are in characters: a date as yyyy-mm-dd takes 10, a time as hh:nn:ss takes 8, and both
  // with one character between them take 19. Memos, binary types and unknown types get 0.
  switch (aType) {
    case dtBoolean: return 5;
    case dtDate: return 10;
    case dtTime: return 8;
    case dtDateTime: return 19;
    case dtInteger: return 11;
    case dtLargeInt: return 20;
    case dtCurrency:
    case dtDouble: return 20;
    case dtString: return 255;
    default: return 0;
  }
}

// "VARCHAR(40)" gives 40; "DECIMAL(10,2)" gives 10.
Integer DeclaredLength(const String& aDeclaredType, TppDataType aType) {
  const std::size_t open = aDeclaredType.find('(');
  if (open == String::npos) return DefaultLength(aType);
  Integer length = 0;
  // Reads only the digits directly after the parenthesis: for "(40)" length goes 0, 4, 40, and
  // "(10,2)" stops at the comma.
  for (std::size_t i = open + 1; i < aDeclaredType.size() && aDeclaredType[i] >= '0' && aDeclaredType[i] <= '9'; ++i) {
    length = length * 10 + (aDeclaredType[i] - '0');
    // Checked after each digit, so length never passes 10000009 and cannot overflow. The value
    // reached is still returned.
    if (length > 1000000) break;
  }
  // "VARCHAR(0)", or a parenthesis followed by no digit, leaves 0 and takes the default of the
  // type.
  return length > 0 ? length : DefaultLength(aType);
}

// SQLite returns null for the declared type and the table of an expression column; here that
// becomes an empty string.
String Ansi(const char* aUtf8) { return aUtf8 ? Utf8ToAnsi(aUtf8) : String(); }

// Describes each result column of a prepared statement into a field.
void DescribeColumns(sqlite3_stmt* aStatement, const std::function<TppField&()>& aNewField) {
  for (int i = 0; i < sqlite3_column_count(aStatement); ++i) {
    // The reference must stay good for the whole pass. Both callers keep the field behind a
    // unique_ptr, so a growing vector moves the pointer and not the field.
    TppField& field = aNewField();
    const String declared = Ansi(sqlite3_column_decltype(aStatement, i));
    const TppDataType dataType = DataTypeOf(declared);
    // This is the AS name when the statement gives one, while the table name below is that of the
    // real table, not its alias.
    field.SetFieldName(Ansi(sqlite3_column_name(aStatement, i)));
    field.SetTableName(Ansi(sqlite3_column_table_name(aStatement, i)));
    field.SetDataType(dataType);
    field.SetFieldLength(DeclaredLength(declared, dataType));
    field.SetDisplayWidth(field.FieldLength());
  }
}

}  // namespace

// ---- TdaSQLiteDatabase ---------------------------------------------------------------------

TdaSQLiteDatabase::TdaSQLiteDatabase(TComponent* AOwner, const String& aDatabaseName, const String& aFileName)
    : TppCommunicator(AOwner), databaseName_(aDatabaseName), fileName_(aFileName) {
  // Without the create flag a missing file is an error and no empty one is made. SQLite reads the
  // content later, so a file that is no database can open here and fail at the first prepare.
  const int result = sqlite3_open_v2(AnsiToUtf8(aFileName).c_str(), &handle_, SQLITE_OPEN_READONLY, nullptr);
  if (result == SQLITE_OK) return;
  // The message belongs to the handle, so it is copied before the close. SQLite may hand back a
  // handle even on failure, and the destructor does not run after a throwing constructor, so it is
  // closed here.
  const String reason = handle_ ? Ansi(sqlite3_errmsg(handle_)) : String("out of memory");
  sqlite3_close_v2(handle_);
  handle_ = nullptr;
  throw EDataError("TdaSQLiteDatabase: unable to open database " + aDatabaseName + " (" + aFileName + "): " + reason);
}

TdaSQLiteDatabase::~TdaSQLiteDatabase() {
  // Datasets heard of the removal first and finalized their statements.
  sqlite3_close_v2(handle_);
}

// ---- TdaSQLiteDataSet ----------------------------------------------------------------------

TdaSQLiteDataSet::TdaSQLiteDataSet(TComponent* AOwner) : TdaDataSet(AOwner) {}

// Called here because a base destructor could no longer reach this class's Close.
TdaSQLiteDataSet::~TdaSQLiteDataSet() { Close(); }

TdaSQLiteDatabase& TdaSQLiteDataSet::RequireDatabase() const {
  // The cast also gives null for a null pointer, so an unbound dataset and one bound to another
  // kind of database raise the same error.
  auto* database = dynamic_cast<TdaSQLiteDatabase*>(Database());
  if (!database) throw EDataError("TdaSQLiteDataSet: no database for " + DataName());
  return *database;
}

// The caller owns the returned statement and must finalize it. On each error path it is finalized
// here before the throw.
sqlite3_stmt* TdaSQLiteDataSet::Prepare(const String& aSQL) const {
  sqlite3* handle = RequireDatabase().Handle();
  // Must outlive the check for more text below, because tail points into this buffer.
  const String utf8 = AnsiToUtf8(aSQL);
  sqlite3_stmt* statement = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(handle, utf8.c_str(), static_cast<int>(utf8.size()), &statement, &tail) != SQLITE_OK) {
    sqlite3_finalize(statement);
    throw EDataError(Ansi(sqlite3_errmsg(handle)));
  }
  // Empty text, or text with nothing but comments, prepares without an error and gives a null
  // statement.
  if (!statement) throw EDataError("no SQL statement");
  // A second statement after the first would never be described, nor run by a query.
  const bool moreText = tail && std::any_of(tail, utf8.c_str() + utf8.size(), [](char c) {
    // "SELECT 1; " passes, "SELECT 1; SELECT 2" does not. A comment after the semicolon also
    // counts as more text.
    return c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != ';';
  });
  // Both tests are needed: BEGIN counts as read-only but has no columns, and INSERT with RETURNING
  // has columns but writes.
  const bool readOnly = sqlite3_stmt_readonly(statement) != 0 && sqlite3_column_count(statement) > 0;
  if (moreText || !readOnly) {
    sqlite3_finalize(statement);
    throw EDataError(moreText ? "only one SQL statement is allowed" : "the SQL statement selects no data");
  }
  return statement;
}

void TdaSQLiteDataSet::Open() {
  if (DataName().empty()) throw EDataError("TdaSQLiteDataSet: no table named");
  // SetActive calls this only while closed, so no earlier statement is overwritten. When Prepare
  // throws, statement_ stays null.
  statement_ = Prepare("SELECT * FROM " + daQuotedTableName(DataName()));
}

void TdaSQLiteDataSet::Close() {
  // Finalizing null does nothing, so closing twice, as the destructor may do, is harmless.
  sqlite3_finalize(statement_);
  statement_ = nullptr;
}

void TdaSQLiteDataSet::BuildFieldList() {
  // Cleared before opening, so when the table cannot be opened the list is left empty and not
  // stale.
  ClearFieldList();
  const bool wasActive = Active();
  // Does nothing on an open dataset, whose statement is then reused. Only a dataset that was
  // closed is closed again at the end.
  SetActive(true);
  DescribeColumns(statement_, [this]() -> TppField& { return *AddField(); });
  if (!wasActive) SetActive(false);
}

void TdaSQLiteDataSet::GetFieldsForSQL(std::vector<std::unique_ptr<TppField>>& aList, TStrings& aSQL) {
  String text;
  for (int i = 0; i < aSQL.Count(); ++i) {
    // The line break keeps words of neighbouring lines apart and ends a "--" comment where its
    // line ends.
    if (i) text += '\n';
    text += aSQL[i];
  }
  // Finalizes the statement on return and also when describing a column throws.
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(Prepare(text), &sqlite3_finalize);
  // Fields are gathered here first, so an error midway adds nothing to aList, whose earlier
  // entries are kept in any case.
  std::vector<std::unique_ptr<TppField>> fields;
  DescribeColumns(statement.get(), [&fields]() -> TppField& {
    fields.push_back(std::make_unique<TppField>(nullptr));
    return *fields.back();
  });
  for (auto& field : fields) aList.push_back(std::move(field));
}

// ---- TdaSQLiteSession ----------------------------------------------------------------------

TdaSQLiteSession::TdaSQLiteSession(TComponent* AOwner) : TdaEngineSession(AOwner) {}

void TdaSQLiteSession::Register() { GetSessionClassList().Add(SessionTypeName(), StaticClass()); }

void TdaSQLiteSession::UnRegister() { GetSessionClassList().Remove(SessionTypeName()); }

void TdaSQLiteSession::AddDatabase(const String& aDatabaseName, const String& aFileName) {
  DatabaseFiles& files = Files();
  std::lock_guard guard(files.lock);
  // Affects only later opens: a session that already has the database open under this name keeps
  // the old file.
  files.fileByUpperName[UpperCase(aDatabaseName)] = aFileName;
  files.nameByUpperName[UpperCase(aDatabaseName)] = aDatabaseName;
}

void TdaSQLiteSession::RemoveDatabase(const String& aDatabaseName) {
  DatabaseFiles& files = Files();
  std::lock_guard guard(files.lock);
  files.fileByUpperName.erase(UpperCase(aDatabaseName));
  files.nameByUpperName.erase(UpperCase(aDatabaseName));
}

// A session opens each name once: "Sales" and then "SALES" give the same object. An open database
// is found before the file names are asked, so it stays reachable after RemoveDatabase.
TObject* TdaSQLiteSession::GetDatabaseForName(const String& aDatabaseName) {
  if (TdaSQLiteDatabase* database = FindDatabase<TdaSQLiteDatabase>(aDatabaseName)) return database;
  String fileName;
  if (!FindFile(aDatabaseName, fileName)) throw EDataError("TdaSQLiteSession: unknown database " + aDatabaseName);
  return new TdaSQLiteDatabase(this, aDatabaseName, fileName);  // owned by the session
}

void TdaSQLiteSession::GetDatabaseNames(TStrings& aList) {
  DatabaseFiles& files = Files();
  std::lock_guard guard(files.lock);
  aList.Clear();
  // The order is that of the upper-cased keys, while the names appear in the spelling last given.
  for (const auto& entry : files.nameByUpperName) aList.Add(entry.second);
}

TppDatabaseType TdaSQLiteSession::GetDatabaseType(const String& aDatabaseName) {
  (void)aDatabaseName;
  return dtOther;
}

void TdaSQLiteSession::GetTableNames(const String& aDatabaseName, TStrings& aList) {
  // The static cast holds because GetDatabaseForName above returns a TdaSQLiteDatabase or throws;
  // an override must keep to that.
  sqlite3* handle = static_cast<TdaSQLiteDatabase*>(GetDatabaseForName(aDatabaseName))->Handle();
  sqlite3_stmt* raw = nullptr;
  // The escaped underscore is a literal one: sqlite_sequence is left out, but a table named
  // sqliteX stays. Unescaped, it would match any character.
  const char* sql =
      "SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
      "ORDER BY name";
  if (sqlite3_prepare_v2(handle, sql, -1, &raw, nullptr) != SQLITE_OK) {
    sqlite3_finalize(raw);
    throw EDataError("TdaSQLiteSession.GetTableNames: " + Ansi(sqlite3_errmsg(handle)));
  }
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, &sqlite3_finalize);
  // Names are collected aside, so an error while stepping leaves aList as it was.
  TStringList names;
  int result;
  while ((result = sqlite3_step(statement.get())) == SQLITE_ROW)
    names.Add(Ansi(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0))));
  // The loop ends on any result but a row, so the normal end must be told from a failure here, or
  // a partial list would pass as complete.
  if (result != SQLITE_DONE) throw EDataError("TdaSQLiteSession.GetTableNames: " + Ansi(sqlite3_errmsg(handle)));
  aList.Clear();
  aList.AddStrings(&names);
}

TppDatabaseTypes TdaSQLiteSession::GetValidDatabaseTypes() { return ppDatabaseTypeBit(dtOther); }

