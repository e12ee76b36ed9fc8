// Encrypting a table file, opening an encrypted one with its password, and decrypting it. The table
// file NAME.adt stays plain SQLite and keeps the structure (fields, indexes, flags) with the key's
// salt and verifier, so the structure reads before the password arrives; the rows, their indexes
// and the record counter live in the companion NAME.adx, an SQLCipher database attached under the
// raw derived key (SQLCipher then derives nothing itself). Until then the handle sees an empty
// temporary table of the same structure.
//
// Encrypting and decrypting build complete new files beside the old ones and rename them into
// place. Renaming NAME.adt is the moment the table changes form: a crash before it leaves the old
// table whole, and a companion left beside a plain table is ignored and later replaced.
#include "platform/engine/TableFile.h"

#include "platform/engine/CipherKeys.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/OneShotStatement.h"
#include "platform/engine/TablePath.h"

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

constexpr const char* kSealed = TableFile::kSealedSchema;
constexpr const char* kFresh = "fresh";

void Run(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  std::string text = message ? message : "";
  sqlite3_free(message);
  if (rc != SQLITE_OK) RaiseEngineError(AE_STORAGE, text);
}

// Table handles are opened without the right to create files, which ATTACH inherits: new files
// are made empty first (an empty file is an empty database).
void MakeEmpty(const std::string& path) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) RaiseEngineError(AE_STORAGE, "\"" + path + "\" cannot be written.");
}

// The key goes in as a bound value, never pasted into the statement, and is not copied: SQLite
// would let its copy go unwiped.
void Attach(sqlite3* db, const std::string& path, const char* schema, const std::string& key) {
  OneShotStatement s(db, std::string("ATTACH ? AS ") + schema + " KEY ?");
  sqlite3_bind_text(s, 1, path.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(s, 2, key.c_str(), -1, SQLITE_STATIC);
  s.Run(AE_STORAGE, path);
}

void Detach(sqlite3* db, const char* schema) {
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_exec(db, (std::string("DETACH ") + schema).c_str(), nullptr, nullptr, nullptr);
}

void RemoveFiles(const std::string& path) {
  std::error_code ec;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(path + suffix, ec);
}

bool IsMetadataTable(const std::string& type, const std::string& name) {
  return type == "table" && (name == "ads_table" || name == "ads_field" || name == "ads_index");
}

// Copies the metadata tables, or else the rows' objects (tables with their rows, then indexes,
// then triggers, so no trigger fires on copied rows), from one attached schema to another.
void CopyObjects(sqlite3* db, const std::string& from, const std::string& to, bool metadata) {
  struct Object {
    std::string type, name, sql;
  };
  std::vector<Object> objects;
  {
    OneShotStatement s(db, "SELECT type, name, sql FROM " + from +
                               ".sqlite_master WHERE sql IS NOT NULL ORDER BY type = 'table' DESC, type = 'index' DESC, rowid");
    while (s.Step())
      objects.push_back({reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                         reinterpret_cast<const char*>(sqlite3_column_text(s, 1)),
                         reinterpret_cast<const char*>(sqlite3_column_text(s, 2))});
  }
  bool sequence = false;
  for (const Object& o : objects) {
    if (o.name == "sqlite_sequence") {
      sequence = true;
      continue;
    }
    if (IsMetadataTable(o.type, o.name) != metadata || (o.type == "table" && o.name == "ads_cipher")) continue;
    // SQLite keeps these texts starting with the normalised "CREATE TABLE " etc.
    std::string sql = o.sql;
    for (const char* head : {"CREATE TABLE ", "CREATE UNIQUE INDEX ", "CREATE INDEX ", "CREATE TRIGGER "})
      if (sql.rfind(head, 0) == 0) {
        sql.insert(std::string(head).size(), to + ".");
        break;
      }
    Run(db, sql);
    if (o.type == "table") {
      std::string quoted = "\"" + o.name + "\"";
      Run(db, "INSERT INTO " + to + "." + quoted + " SELECT * FROM " + from + "." + quoted);
    }
  }
  if (sequence && !metadata)
    Run(db, "DELETE FROM " + to + ".sqlite_sequence; INSERT INTO " + to + ".sqlite_sequence SELECT * FROM " + from +
                ".sqlite_sequence");
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

void Rename(const std::string& from, const std::string& to) {
  std::error_code ec;
  std::filesystem::rename(from, to, ec);
  if (ec) RaiseEngineError(AE_STORAGE, "\"" + to + "\": " + ec.message());
}

}  // namespace

std::string TableFile::CompanionPathOf(const std::string& path) {
  return std::filesystem::path(path).replace_extension(path.size() > 4 && path[path.size() - 1] == 'T' ? ".ADX" : ".adx");
}

void TableFile::ReadCipher() {
  OneShotStatement s(db_);
  const bool found = s.TryPrepare("SELECT salt, verifier, iterations FROM ads_cipher") == SQLITE_OK && s.Step(AE_STORAGE, path_);
  std::int64_t rounds = 0;
  if (found) {
    salt_.assign(static_cast<const char*>(sqlite3_column_blob(s, 0)), static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
    verifier_.assign(static_cast<const char*>(sqlite3_column_blob(s, 1)),
                     static_cast<std::size_t>(sqlite3_column_bytes(s, 1)));
    rounds = sqlite3_column_int64(s, 2);
  }
  s.Finish();
  if (!found || salt_.empty() || rounds <= 0)
    RaiseEngineError(AE_NOT_ENGINE_TABLE, "\"" + path_ + "\" (no key description).");
  if (rounds > detail::kMostCipherIterations)
    RaiseDamagedFile(path_, false, "its key description asks for " + std::to_string(rounds) +
                                       " rounds of key derivation, more than " +
                                       std::to_string(detail::kMostCipherIterations));
  iterations_ = static_cast<int>(rounds);
  // The same structure, empty, and without a record counter of its own.
  std::string sql = schema_.DataTableSql();
  const std::string head = "CREATE TABLE data(recno INTEGER PRIMARY KEY AUTOINCREMENT";
  sql.replace(0, head.size(), "CREATE TEMP TABLE data(recno INTEGER PRIMARY KEY");
  Run(db_, sql);
}

std::string TableFile::KeyText(const std::string& password) const {
  if (!encrypted_) RaiseEngineError(AE_INVALID_ARGUMENT, "\"" + path_ + "\" is not encrypted.");
  std::string key = detail::DeriveCipherKey(password, salt_, iterations_);
  detail::WipedAtScopeEnd wipe(key);
  if (!detail::SameBytes(detail::CipherVerifier(key), verifier_))
    RaiseEngineError(AE_WRONG_PASSWORD, "\"" + path_ + "\".");
  return detail::RawKeyText(key);
}

void TableFile::Unlock(const std::string& password) {
  std::string key = KeyText(password);
  detail::WipedAtScopeEnd wipe(key);
  if (unlocked_) return;
  AttachSealed(key);
}

void TableFile::AttachSealed(const std::string& key) {
  const std::string companion = CompanionPath();
  if (!Exists(companion)) RaiseEngineError(AE_STORAGE, "The rows of \"" + path_ + "\" are missing.");
  ClearStatements();
  try {
    Attach(db_, SqliteFileName(companion, storageReadOnly_), kSealed, key);
    Run(db_, std::string("SELECT count(*) FROM ") + kSealed + ".sqlite_master");
    if (!readOnly_) {
      // Rows written before may keep a write-ahead log; the header that tells is encrypted.
      LeaveWriteAheadLog(db_, kSealed, companion);
      Run(db_, std::string("PRAGMA ") + kSealed + ".synchronous=EXTRA");
    }
  } catch (...) {
    // The password was verified: rows that do not read under its key are damaged.
    const int rc = sqlite3_errcode(db_) & 0xFF;
    const bool damaged = IsDamagedFileResult(rc);
    // Another program holds the rows (its commit, or its rollback of one a crash cut short).
    const bool busy = (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && !BusyForWantOfLocks(db_, rc);
    const std::string why = sqlite3_errmsg(db_);
    Detach(db_, kSealed);
    if (damaged) RaiseDamagedFile(companion, true, why);
    if (busy) RaiseEngineError(AE_TABLE_IN_USE, detail::QuotedPath(companion) + ": " + why + "." + WriteHeldBy(path_));
    throw;
  }
  dataSchema_ = kSealed;
  unlocked_ = true;
  try {
    CheckIndexesPresent();
    Run(db_, "DROP TABLE temp.data");
  } catch (...) {
    ClearStatements();
    Detach(db_, kSealed);
    dataSchema_ = "main";
    unlocked_ = false;
    throw;
  }
  detail::WipeText(keyText_);
  keyText_ = key;
  NoteWrite();
}

void TableFile::Encrypt(const std::string& password) {
  if (encrypted_) {
    KeyText(password);
    return;
  }
  if (readOnly_) RaiseEngineError(AE_READ_ONLY, "\"" + path_ + "\".");
  if (began_) RaiseEngineError(AE_TRANSACTION, "A table cannot be encrypted inside a transaction.");
  const std::string companion = CompanionPath();
  const std::string rowsBuilding = companion + ".building";
  const std::string tableBuilding = path_ + ".building";
  RemoveFiles(rowsBuilding);
  RemoveFiles(tableBuilding);
  const std::string salt = detail::RandomBytes(detail::kCipherSaltBytes);
  std::string key = detail::DeriveCipherKey(password, salt, detail::kCipherIterations);
  detail::WipedAtScopeEnd wipeKey(key);
  std::string keyText = detail::RawKeyText(key);
  detail::WipedAtScopeEnd wipeKeyText(keyText);
  const std::string verifier = detail::CipherVerifier(key);
  ClearStatements();
  try {
    MakeEmpty(rowsBuilding);
    MakeEmpty(tableBuilding);
    Attach(db_, rowsBuilding, kFresh, keyText);
    Run(db_, "BEGIN");
    CopyObjects(db_, "main", kFresh, false);
    Run(db_, "COMMIT");
    Detach(db_, kFresh);
    Attach(db_, tableBuilding, kFresh, "");
    Run(db_, "BEGIN");
    CopyObjects(db_, "main", kFresh, true);
    Run(db_, std::string("CREATE TABLE ") + kFresh +
                 ".ads_cipher(salt BLOB NOT NULL, verifier BLOB NOT NULL, iterations INTEGER NOT NULL)");
    {
      OneShotStatement s(db_, std::string("INSERT INTO ") + kFresh + ".ads_cipher VALUES(?,?,?)");
      sqlite3_bind_blob(s, 1, salt.data(), static_cast<int>(salt.size()), SQLITE_TRANSIENT);
      sqlite3_bind_blob(s, 2, verifier.data(), static_cast<int>(verifier.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int(s, 3, detail::kCipherIterations);
      s.Run();
    }
    Run(db_, std::string("UPDATE ") + kFresh + ".ads_table SET flags = flags | 1");
    Run(db_, "COMMIT");
    Detach(db_, kFresh);
    // Closing the last handle folds the write-ahead log into the old file and removes it, so no
    // log of the old file can be applied to the new one.
    CloseHandle();
    if (Exists(path_ + "-wal")) RaiseEngineError(AE_TABLE_IN_USE, "\"" + path_ + "\" is still open elsewhere.");
    RemoveFiles(companion);
    Rename(rowsBuilding, companion);
    Rename(tableBuilding, path_);
  } catch (...) {
    if (db_ != nullptr) Detach(db_, kFresh);
    RemoveFiles(rowsBuilding);
    RemoveFiles(tableBuilding);
    if (db_ == nullptr) OpenHandle();
    throw;
  }
  NoteWrite();
  OpenHandle();
  Unlock(password);
}

void TableFile::Decrypt() {
  if (!encrypted_) return;
  if (!unlocked_) RaiseEngineError(AE_PASSWORD_REQUIRED, "\"" + path_ + "\".");
  if (readOnly_) RaiseEngineError(AE_READ_ONLY, "\"" + path_ + "\".");
  if (began_) RaiseEngineError(AE_TRANSACTION, "A table cannot be decrypted inside a transaction.");
  const std::string companion = CompanionPath();
  const std::string tableBuilding = path_ + ".building";
  RemoveFiles(tableBuilding);
  ClearStatements();
  try {
    MakeEmpty(tableBuilding);
    Attach(db_, tableBuilding, kFresh, "");
    Run(db_, "BEGIN");
    CopyObjects(db_, "main", kFresh, true);
    CopyObjects(db_, kSealed, kFresh, false);
    Run(db_, std::string("UPDATE ") + kFresh + ".ads_table SET flags = flags & ~1");
    Run(db_, "COMMIT");
    Detach(db_, kFresh);
    CloseHandle();
    if (Exists(path_ + "-wal") || Exists(companion + "-wal"))
      RaiseEngineError(AE_TABLE_IN_USE, "\"" + path_ + "\" is still open elsewhere.");
    Rename(tableBuilding, path_);
  } catch (...) {
    if (db_ != nullptr) Detach(db_, kFresh);
    RemoveFiles(tableBuilding);
    if (db_ == nullptr) {
      // Still the encrypted table: open it again as this handle had it.
      std::string key = keyText_;
      detail::WipedAtScopeEnd wipe(key);
      OpenHandle();
      AttachSealed(key);
      throw;
    }
    throw;
  }
  RemoveFiles(companion);
  NoteWrite();
  OpenHandle();
}
