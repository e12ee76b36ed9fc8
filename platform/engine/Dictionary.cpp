/*
 * Keeps a data dictionary in an SQLite database with one row per user and one per table. Create
 * builds the database around a random master key and a first user. Connect derives a key from the
 * password, unseals the master key with it and has LoadTables read the table list into memory. The
 * lookups search that list and run no SQL, while AddTable writes its row first and then extends
 * the list. AddUser and AddTable need the master key that Connect leaves in the object.
 */
#include "platform/engine/Dictionary.h"

#include "platform/engine/CipherKeys.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/OneShotStatement.h"
#include "platform/engine/SqlFunctions.h"
#include "platform/runtime/Strings.h"

#include <filesystem>
#include <sqlcipher/sqlite3.h>

namespace {

constexpr int kDictionaryFormat = 1;

// SQLite returns a null pointer both for NULL and for a zero-length blob, so both come back as an
// empty string.
std::string ColumnBytes(sqlite3_stmt* s, int column) {
  const void* data = sqlite3_column_blob(s, column);
  return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(sqlite3_column_bytes(s, column)))
              : std::string();
}

std::string ColumnText(sqlite3_stmt* s, int column) {
  const unsigned char* text = sqlite3_column_text(s, column);
  return text ? reinterpret_cast<const char*>(text) : "";
}

// Binds texts and blobs in order ('b' marks a blob in kinds) and runs the statement.
void RunBound(sqlite3* db, const char* sql, const std::vector<std::string>& values, const std::string& kinds) {
  OneShotStatement s(db, sql);
  // SQLite numbers parameters from 1: with kinds "tbtb", values[1] is bound as a blob to parameter
  // 2. kinds needs a letter for each value.
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int at = static_cast<int>(i + 1);
    // An empty string is bound as a zero-length blob, not as NULL, because data() is never null.
    // Texts are bound up to their first zero byte.
    if (kinds[i] == 'b') sqlite3_bind_blob(s, at, values[i].data(), static_cast<int>(values[i].size()), SQLITE_TRANSIENT);
    else sqlite3_bind_text(s, at, values[i].c_str(), -1, SQLITE_TRANSIENT);
  }
  const int rc = s.StepResult();
  // The name columns are primary keys with NOCASE, so adding "ANNA" after "Anna" ends here.
  if (rc == SQLITE_CONSTRAINT) RaiseEngineError(AE_TABLE_EXISTS, "The name is already in the dictionary.");
  if (rc != SQLITE_DONE) RaiseEngineError(AE_STORAGE, sqlite3_errmsg(db));
}

// Seals the one master key under a key derived from this user's password and a fresh salt. The
// iteration count is stored with the row, and Connect uses that stored count, so changing the
// constant leaves existing users able to log in.
void StoreUser(sqlite3* db, const std::string& user, const std::string& password, const std::string& masterKey) {
  if (Trim(user).empty()) RaiseEngineError(AE_INVALID_ARGUMENT, "A user needs a name.");
  const std::string salt = detail::RandomBytes(detail::kCipherSaltBytes);
  const std::string key = detail::DeriveCipherKey(password, salt, detail::kCipherIterations);
  RunBound(db, "INSERT INTO ads_user VALUES(?, ?, ?, ?)",
           {Trim(user), salt, std::to_string(detail::kCipherIterations), detail::SealBytes(key, masterKey)}, "tbtb");
}

}  // namespace

// Closing a null handle does nothing, so an object whose open never happened can be destroyed too.
Dictionary::~Dictionary() { sqlite3_close(db_); }

void Dictionary::Exec(const std::string& sql) {
  char* message = nullptr;
  int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
  std::string text = message ? message : "";
  sqlite3_free(message);
  if (rc != SQLITE_OK) RaiseEngineError(AE_STORAGE, "\"" + path_ + "\": " + text);
}

void Dictionary::Create(const std::string& path, const std::string& user, const std::string& password) {
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) RaiseEngineError(AE_TABLE_EXISTS, "\"" + path + "\".");
  // Built under a temporary name and renamed into place, so a crash never leaves half a dictionary.
  const std::string building = path + ".building";
  // A file left by an interrupted build would make the CREATE TABLE statements fail.
  std::filesystem::remove(building, ec);
  std::unique_ptr<Dictionary> d(new Dictionary);
  d->path_ = building;
  if (OpenEngineDatabase(building.c_str(), &d->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) != SQLITE_OK)
    RaiseEngineError(AE_PATH_NOT_FOUND, "\"" + path + "\".");
  try {
    d->Exec("BEGIN");
    d->Exec("CREATE TABLE ads_dictionary(format INTEGER NOT NULL, created TEXT);"
            "CREATE TABLE ads_user(name TEXT PRIMARY KEY COLLATE NOCASE, salt BLOB NOT NULL,"
            " iterations INTEGER NOT NULL, sealed_key BLOB NOT NULL);"
            "CREATE TABLE ads_dd_table(name TEXT PRIMARY KEY COLLATE NOCASE, file TEXT NOT NULL,"
            " default_index TEXT, sealed_password BLOB);");
    d->Exec("INSERT INTO ads_dictionary VALUES(" + std::to_string(kDictionaryFormat) + ", datetime('now'))");
    // The master key is passed on without being kept: from here on it exists only sealed in the
    // first user's row.
    StoreUser(d->db_, user, password, detail::RandomBytes(detail::kCipherKeyBytes));
    d->Exec("COMMIT");
  } catch (...) {
    // Closes the database before its file is deleted, since Windows refuses to remove an open
    // SQLite file; the rename below needs the same order.
    d.reset();
    std::filesystem::remove(building, ec);
    throw;
  }
  d.reset();
  std::filesystem::rename(building, path, ec);
  if (ec) RaiseEngineError(AE_STORAGE, "\"" + path + "\": " + ec.message());
}

std::unique_ptr<Dictionary> Dictionary::Connect(const std::string& path, const std::string& user,
                                                const std::string& password) {
  std::unique_ptr<Dictionary> d(new Dictionary);
  d->path_ = path;
  d->folder_ = std::filesystem::path(path).parent_path().string();
  if (OpenEngineDatabase(path.c_str(), &d->db_, SQLITE_OPEN_READWRITE) != SQLITE_OK)
    RaiseEngineError(AE_PATH_NOT_FOUND, "\"" + path + "\".");
  sqlite3_busy_timeout(d->db_, 5000);
  OneShotStatement s(d->db_);
  // SQLite does not check a file's content when opening it, so a foreign file can show itself only
  // at this first query.
  if (s.TryPrepare("SELECT salt, iterations, sealed_key FROM ads_user WHERE name = ?") != SQLITE_OK)
    RaiseEngineError(AE_NOT_ENGINE_TABLE, "\"" + path + "\" is not a data dictionary.");
  // Trimmed as StoreUser trims it; the comparison ignores case through the column's collation.
  sqlite3_bind_text(s, 1, Trim(user).c_str(), -1, SQLITE_TRANSIENT);
  const bool known = s.Step(AE_STORAGE, path);
  std::string salt = known ? ColumnBytes(s, 0) : std::string();
  const std::int64_t iterations = known ? sqlite3_column_int64(s, 1) : 0;
  std::string sealed = known ? ColumnBytes(s, 2) : std::string();
  s.Finish();
  // Tested while still 64 bits wide, before the cast to int below could cut a huge count down to a
  // small one.
  if (iterations > detail::kMostCipherIterations)
    RaiseEngineError(AE_TABLE_DAMAGED, "\"" + path + "\" cannot be read: the key description of user \"" + user +
                                           "\" asks for " + std::to_string(iterations) +
                                           " rounds of key derivation, more than " +
                                           std::to_string(detail::kMostCipherIterations) + ".");
  // The same answer for an unknown user and a wrong password.
  if (!known || iterations <= 0 ||
      !detail::OpenSealed(detail::DeriveCipherKey(password, salt, static_cast<int>(iterations)), sealed, d->masterKey_))
    RaiseEngineError(AE_LOGIN_FAILED, "User \"" + user + "\".");
  // Needs masterKey_, which OpenSealed has just filled.
  d->LoadTables();
  return d;
}

void Dictionary::LoadTables() {
  tables_.clear();
  OneShotStatement s(db_, "SELECT name, file, default_index, sealed_password FROM ads_dd_table ORDER BY rowid");
  while (s.Step(AE_STORAGE, path_)) {
    DictionaryTable t{ColumnText(s, 0), ColumnText(s, 1), ColumnText(s, 2), std::string()};
    std::string sealed = ColumnBytes(s, 3);
    // An empty blob marks a plain table. One password that does not unseal makes the whole Connect
    // fail.
    if (!sealed.empty() && !detail::OpenSealed(masterKey_, sealed, t.password))
      RaiseEngineError(AE_STORAGE, "The password of table \"" + t.name + "\" in \"" + path_ + "\" is damaged.");
    tables_.push_back(std::move(t));
  }
}

// The pointer leads into tables_, so a later AddTable, which may move the vector's elements, can
// invalidate it.
const DictionaryTable* Dictionary::FindTable(const std::string& name) const {
  for (const DictionaryTable& t : tables_)
    if (AnsiSameText(t.name, Trim(name))) return &t;
  return nullptr;
}

// The comparison is exact, so path must already be canonical. Each entry is resolved against the
// folder first: without symbolic links, "/data/x" with file "../a.adt" becomes "/data/a.adt".
const DictionaryTable* Dictionary::FindFile(const std::string& path) const {
  std::error_code ec;
  for (const DictionaryTable& t : tables_)
    if (std::filesystem::weakly_canonical(std::filesystem::path(folder_) / t.file, ec).string() == path) return &t;
  return nullptr;
}

void Dictionary::AddUser(const std::string& user, const std::string& password) {
  StoreUser(db_, user, password, masterKey_);
}

void Dictionary::AddTable(const DictionaryTable& table) {
  if (Trim(table.name).empty()) RaiseEngineError(AE_INVALID_ARGUMENT, "A dictionary table needs a name.");
  RunBound(db_, "INSERT INTO ads_dd_table VALUES(?, ?, ?, ?)",
           {Trim(table.name), table.file, table.defaultIndex,
            table.password.empty() ? std::string() : detail::SealBytes(masterKey_, table.password)},
           "tttb");
  // Reached only when the insert succeeded, as RunBound throws otherwise, so the list never gains
  // a table the database refused.
  tables_.push_back(table);
  tables_.back().name = Trim(table.name);
}
