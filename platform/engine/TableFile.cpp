// Table files: creation with the engine's metadata, recognition of foreign files before anything
// is written to them, journal settings, record-number reservation and error mapping.
#include "platform/engine/TableFile.h"

#include "platform/engine/CommitIntent.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/KeyBuilder.h"
#include "platform/engine/OneShotStatement.h"
#include "platform/engine/SqlFunctions.h"
#include "platform/engine/TableMetadataCache.h"
#include "platform/engine/TablePath.h"
#include "platform/runtime/OsError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFormat = 1;
constexpr int kEncryptedFlag = 1;

std::mutex shareMutex;
std::map<std::string, std::weak_ptr<TableShare>>& Shares() {
  static std::map<std::string, std::weak_ptr<TableShare>> shares;
  return shares;
}

std::string FolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

std::shared_ptr<TableShare> ShareFor(const std::string& path) {
  std::lock_guard lock(shareMutex);
  auto& weak = Shares()[path];
  auto share = weak.lock();
  if (!share) {
    share = std::make_shared<TableShare>();
    weak = share;
  }
  return share;
}

// Network file systems get the rollback journal: WAL needs shared memory that they cannot give.
bool OnNetworkFileSystem(const std::string& path) {
  struct statfs info {};
  std::string folder = std::filesystem::path(path).parent_path().string();
  if (statfs(folder.empty() ? "." : folder.c_str(), &info) != 0) return false;
  switch (static_cast<unsigned long>(info.f_type)) {
    case 0x6969UL:      // NFS
    case 0x517BUL:      // SMB
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
      return true;
  }
  return false;
}

FileStamp StampOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), st.st_size,
          st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec, st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec};
}

// Whether the file at path is still the one stamped.
bool Unchanged(const std::string& path, const FileStamp& stamp) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && StampOf(st) == stamp;
}

int SchemaCookie(sqlite3* db) {
  OneShotStatement s(db);
  return s.TryPrepare("PRAGMA schema_version") == SQLITE_OK && s.StepResult() == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
}

// A failed read or write says what the system answered ("File too large", "No space left").
std::string WithSystemCause(sqlite3* db, int rc, std::string message) {
  const int primary = rc & 0xFF;
  if (primary != SQLITE_IOERR && primary != SQLITE_FULL && primary != SQLITE_CANTOPEN) return message;
  if (const int error = sqlite3_system_errno(db)) message += " (" + detail::OsErrorText(error) + ")";
  return message;
}

void ExecOn(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  std::string text = WithSystemCause(db, rc, message ? message : "");
  sqlite3_free(message);
  // Another process's write transaction outlasted the busy wait: the table is in use, not broken.
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) RaiseEngineError(AE_TABLE_IN_USE, text);
  if (rc != SQLITE_OK) RaiseEngineError(AE_STORAGE, text);
}

std::string SegmentNames(const TableSchema& schema, const IndexDef& index) {
  std::string names;
  for (int field : index.segments) {
    if (!names.empty()) names += ";";
    names += schema.Fields()[static_cast<std::size_t>(field)].name;
  }
  return names;
}

void WriteIndex(sqlite3* db, const TableSchema& schema, const IndexDef& index, int number,
                const std::string& dataSchema = "main") {
  OneShotStatement s(db, "INSERT INTO ads_index VALUES(?,?,?,?,?,?,?)");
  std::string segments = SegmentNames(schema, index);
  sqlite3_bind_int(s, 1, number);
  sqlite3_bind_text(s, 2, index.name.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int(s, 3, index.unique);
  sqlite3_bind_int(s, 4, index.descending);
  sqlite3_bind_text(s, 5, segments.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(s, 6, index.sqlName.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(s, 7, index.keyExpr.c_str(), -1, SQLITE_TRANSIENT);
  s.Run();
  ExecOn(db, std::string("CREATE ") + (index.unique ? "UNIQUE " : "") + "INDEX " + dataSchema + "." + index.sqlName + " ON data(" +
                 index.keyExpr + ")");
}

// Whether a statement of the handle is part way through its rows: a change of the structure
// would then fail.
bool AnyStatementReading(sqlite3* db) {
  for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s != nullptr; s = sqlite3_next_stmt(db, s))
    if (sqlite3_stmt_busy(s)) return true;
  return false;
}

}  // namespace

// What an open reads of a table file before SQLite touches it.
struct TableFile::Head {
  bool regular = false;     // a regular file that could be found
  bool sqlite = false;      // readable, and an SQLite database by its header
  bool logAbsent = false;   // no write-ahead log beside it when it was read
  FileStamp stamp;
  unsigned char header[100] = {};

  explicit Head(const std::string& path) {
    // The log is looked for first: when there is none, no handle has the file open and the file
    // read after it holds every commit made until then.
    struct stat st {};
    logAbsent = ::stat((path + "-wal").c_str(), &st) != 0 && errno == ENOENT;
    // Not blocking, so a pipe under a table's name is refused rather than waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      regular = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
      return;
    }
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
      regular = true;
      stamp = StampOf(st);
      const ssize_t got = ::pread(fd, header, sizeof header, 0);
      sqlite = got >= 16 && std::memcmp(header, "SQLite format 3", 16) == 0;
    }
    ::close(fd);
  }
  // The journal mode a file keeps: write-ahead log (2) or rollback journal (1) in both version bytes.
  bool Wal() const { return header[18] == 2 && header[19] == 2; }
  bool RollbackJournal() const { return header[18] == 1 && header[19] == 1; }
  // The schema cookie of the header, when no log can hold a newer one; -1 otherwise.
  int HeaderCookie() const {
    if (!sqlite || !Wal() || !logAbsent) return -1;
    return static_cast<int>((std::uint32_t{header[40]} << 24) | (std::uint32_t{header[41]} << 16) |
                            (std::uint32_t{header[42]} << 8) | header[43]);
  }
};

bool IsDamagedFileResult(int rc) {
  rc &= 0xFF;
  return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
}

void RaiseDamagedFile(const std::string& path, bool rowsFile, const std::string& why) {
  RaiseEngineError(AE_TABLE_DAMAGED, std::string(rowsFile ? "Its rows file " : "") + detail::QuotedPath(path) +
                                         " cannot be read: " + why + ".");
}

std::string SqliteFileName(const std::string& path, bool storageReadOnly) {
  if (!storageReadOnly) return path;
  std::string uri = "file:";
  for (char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      uri += escaped;
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

TableFile::~TableFile() { CloseHandle(); }

void TableFile::Create(const std::string& path, const TableSchema& schema, const std::string& defaultIndex) {
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) RaiseEngineError(AE_TABLE_EXISTS, detail::QuotedPath(path) + ".");
  const std::string folder = std::filesystem::path(path).parent_path().string();
  if (!folder.empty() && ::access(folder.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS))
    RaiseEngineError(AE_ACCESS_DENIED, detail::QuotedPath(folder) + ".");
  // Built under a temporary name and renamed into place, so a crash never leaves half a table.
  const std::string building = path + ".building";
  std::filesystem::remove(building, ec);
  sqlite3* db = nullptr;
  int rc = OpenEngineDatabase(building.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  struct Closer {
    sqlite3*& db;
    const std::string& file;
    bool keep = false;
    ~Closer() {
      sqlite3_close(db);
      std::error_code ignored;
      if (!keep) std::filesystem::remove(file, ignored);
    }
  } closer{db, building};
  if (rc != SQLITE_OK) RaiseEngineError(AE_PATH_NOT_FOUND, "\"" + path + "\".");
  RegisterEngineFunctions(db);
  WriteStructure(db, schema, defaultIndex);
  sqlite3_close(db);
  db = nullptr;
  std::filesystem::rename(building, path, ec);
  if (ec) RaiseEngineError(AE_STORAGE, "\"" + path + "\": " + ec.message());
  closer.keep = true;
}

std::shared_ptr<TableFile> TableFile::CreateInMemory(const TableSchema& schema) {
  std::shared_ptr<TableFile> file(new TableFile);
  file->path_ = ":memory:";
  if (OpenEngineDatabase(":memory:", &file->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX) != SQLITE_OK)
    RaiseEngineError(AE_STORAGE, "No memory for a result.");
  RegisterEngineFunctions(file->db_);
  WriteStructure(file->db_, schema, "", false);
  file->ReadMetadata();
  file->share_ = std::make_shared<TableShare>();
  return file;
}

void TableFile::WriteStructure(sqlite3* db, const TableSchema& schema, const std::string& defaultIndex,
                               bool numberSequence) {
  ExecOn(db, "BEGIN");
  ExecOn(db,
         "CREATE TABLE ads_table(format INTEGER NOT NULL, table_id INTEGER NOT NULL, flags INTEGER NOT NULL,"
         " default_index TEXT, created TEXT, changed TEXT);"
         "CREATE TABLE ads_field(number INTEGER PRIMARY KEY, name TEXT NOT NULL, type INTEGER NOT NULL,"
         " length INTEGER NOT NULL, decimals INTEGER NOT NULL);"
         "CREATE TABLE ads_index(number INTEGER PRIMARY KEY, name TEXT NOT NULL, is_unique INTEGER NOT NULL,"
         " descending INTEGER NOT NULL, segments TEXT NOT NULL, sql_name TEXT NOT NULL, key_expr TEXT NOT NULL);");
  ExecOn(db, schema.DataTableSql(numberSequence));
  std::random_device random;
  std::uint64_t id = ((std::uint64_t{random()} << 32) | random()) & 0x7FFFFFFFFFFFFFFFULL;
  {
    OneShotStatement s(db, "INSERT INTO ads_table VALUES(?,?,0,?,datetime('now'),datetime('now'))");
    sqlite3_bind_int(s, 1, kFormat);
    sqlite3_bind_int64(s, 2, static_cast<sqlite3_int64>(id));
    if (!defaultIndex.empty()) sqlite3_bind_text(s, 3, defaultIndex.c_str(), -1, SQLITE_TRANSIENT);
    s.Run();
  }
  int number = 0;
  for (const FieldDef& f : schema.Fields()) {
    OneShotStatement s(db, "INSERT INTO ads_field VALUES(?,?,?,?,?)");
    sqlite3_bind_int(s, 1, ++number);
    sqlite3_bind_text(s, 2, f.name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 3, f.type);
    sqlite3_bind_int(s, 4, static_cast<int>(f.length));
    sqlite3_bind_int(s, 5, f.decimals);
    s.Run();
  }
  for (const FieldDef& f : schema.Fields())
    if (f.type == ADS_AUTOINC)
      // SQL inserts that leave the field empty get the record number, as appends do.
      ExecOn(db, "CREATE TRIGGER \"ads_autoinc_" + std::to_string(&f - schema.Fields().data()) +
                     "\" AFTER INSERT ON data WHEN new." + f.column + " IS NULL BEGIN UPDATE data SET " + f.column +
                     " = new.recno WHERE recno = new.recno; END");
  number = 0;
  for (const IndexDef& index : schema.Indexes()) WriteIndex(db, schema, index, ++number);
  ExecOn(db, "COMMIT");
}

std::shared_ptr<TableFile> TableFile::Open(const std::string& path, bool readOnly) {
  // What cannot be read at all is told apart from what is missing or not ours only when the open
  // fails, so a good open pays nothing for it.
  auto deniedOr = [&](UNSIGNED32 code) {
    if (std::string denied = detail::DeniedPart(path); !denied.empty())
      RaiseEngineError(AE_ACCESS_DENIED, detail::QuotedPath(denied) + ".");
    RaiseEngineError(code, detail::QuotedPath(path) + ".");
  };
  const Head head(path);
  if (!head.regular) deniedOr(AE_TABLE_NOT_FOUND);
  // Checked before SQLite touches the file, so a foreign file is left exactly as it was.
  if (!head.sqlite) deniedOr(AE_NOT_ENGINE_TABLE);
  std::shared_ptr<TableFile> file(new TableFile);
  file->path_ = path;
  file->storageReadOnly_ = !detail::MayWrite(path);
  file->readOnly_ = readOnly || file->storageReadOnly_;
  // Before anything of the file is read: its part of a commit over several files that never
  // finished is undone (an encrypted file's when its key comes).
  if (!file->storageReadOnly_) commitintent::UndoInterrupted(FolderOf(path), {}, path, commitintent::Committer::kLeave);
  file->OpenHandle(&head);
  file->share_ = ShareFor(path);
  file->changeCounter_ = ChangeCounter(*file);
  return file;
}

void TableFile::OpenHandle(const Head* head) {
  // Every use of the handle runs under the engine's own mutex, so SQLite's per-call locking is
  // only overhead.
  int rc = OpenEngineDatabase(SqliteFileName(path_, storageReadOnly_).c_str(), &db_,
                              (readOnly_ ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI);
  if (rc != SQLITE_OK) RaiseEngineError(AE_TABLE_NOT_FOUND, detail::QuotedPath(path_) + ": " + sqlite3_errstr(rc));
  RegisterEngineFunctions(db_);
  sqlite3_busy_timeout(db_, 5000);
  // The cookie is read before the metadata, so a change after it leaves the cookie kept behind
  // the file's; the file is stamped again after it, so the cookie is the stamped file's.
  int cookie = -1;
  if (head != nullptr) {
    cookie = head->HeaderCookie();
    if (cookie < 0) cookie = SchemaCookie(db_);
    if (cookie >= 0 && !Unchanged(path_, head->stamp)) cookie = -1;
  }
  const bool kept = cookie >= 0 && TakeKeptMetadata(*head, cookie);
  if (!kept) ReadMetadata();
  dataSchema_ = "main";
  undoSql_.clear();
  unlocked_ = false;
  keyText_.clear();
  if (!readOnly_) {
    // The journal mode stays with the file; the synchronous setting is the handle's own.
    const bool network = OnNetworkFileSystem(path_);
    if (head == nullptr || !(network ? head->RollbackJournal() : head->Wal()))
      Exec(network ? "PRAGMA journal_mode=DELETE" : "PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=NORMAL");
  }
  if (encrypted_) ReadCipher();
  // Indexes found present stay so while the schema cookie stays.
  else if (!kept) CheckIndexesPresent();
  if (cookie >= 0 && !kept) KeepMetadata(path_, head->stamp, cookie, {schema_, defaultIndex_, tableId_, encrypted_});
}

void TableFile::CheckIndexesPresent() {
  std::vector<std::string> present;
  {
    sqlite3_stmt* s = Prepare("SELECT name FROM " + dataSchema_ + ".sqlite_master WHERE type = 'index'");
    StatementScope scope(s);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) present.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    if (rc != SQLITE_DONE) Fail(rc);
  }
  for (const IndexDef& index : schema_.Indexes()) {
    const std::string bare = index.sqlName.substr(1, index.sqlName.size() - 2);
    if (std::find(present.begin(), present.end(), bare) == present.end())
      RaiseEngineError(AE_TABLE_DAMAGED,
                       "Its index \"" + index.name + "\" is missing from " + detail::QuotedPath(RowsPath()) + ".");
  }
}

std::string TableFile::AttachName() const {
  return SqliteFileName(encrypted_ ? CompanionPath() : path_, storageReadOnly_);
}

void TableFile::ClearStatements() {
  for (auto& [sql, cached] : statements_) sqlite3_finalize(cached.statement);
  statements_.clear();
}

void TableFile::CloseHandle() {
  ClearStatements();
  sqlite3_close(db_);
  db_ = nullptr;
}

bool TableFile::TakeKeptMetadata(const Head& head, int schemaCookie) {
  TableMetadata kept;
  if (!FindKeptMetadata(path_, head.stamp, schemaCookie, kept)) return false;
  schema_ = std::move(kept.schema);
  defaultIndex_ = std::move(kept.defaultIndex);
  tableId_ = kept.tableId;
  encrypted_ = kept.encrypted;
  return true;
}

void TableFile::ReadMetadata() {
  OneShotStatement s(db_);
  auto foreign = [&](const std::string& why) {
    // Only a file that was read and lacks our tables is foreign; a file that could not be read
    // says why.
    const int rc = sqlite3_errcode(db_);
    if (IsDamagedFileResult(rc)) RaiseDamagedFile(path_, false, sqlite3_errmsg(db_));
    if (rc != SQLITE_OK && rc != SQLITE_ERROR && rc != SQLITE_ROW && rc != SQLITE_DONE)
      RaiseEngineError(AE_STORAGE, detail::QuotedPath(path_) + ": " + sqlite3_errmsg(db_) + ".");
    RaiseEngineError(AE_NOT_ENGINE_TABLE, detail::QuotedPath(path_) + " (" + why + ").");
  };
  if (s.TryPrepare("SELECT format, default_index, table_id, flags FROM ads_table") != SQLITE_OK)
    foreign("no table description");
  if (s.StepResult() != SQLITE_ROW) foreign("no table description");
  if (sqlite3_column_int(s, 0) != kFormat) foreign("format " + std::to_string(sqlite3_column_int(s, 0)));
  if (const unsigned char* d = sqlite3_column_text(s, 1)) defaultIndex_ = reinterpret_cast<const char*>(d);
  tableId_ = static_cast<std::uint64_t>(sqlite3_column_int64(s, 2));
  encrypted_ = (sqlite3_column_int(s, 3) & kEncryptedFlag) != 0;
  s.Finish();
  // Reopened after encrypting or decrypting: the structure is unchanged and cursors refer to it.
  if (!schema_.Fields().empty()) return;
  if (s.TryPrepare("SELECT name, type, length, decimals FROM ads_field ORDER BY number") != SQLITE_OK)
    foreign("no field list");
  // A list that cannot be read to its end is damaged, not shorter.
  auto readToTheEnd = [&](int rc) {
    if (rc != SQLITE_DONE) RaiseDamagedFile(path_, false, sqlite3_errstr(rc));
  };
  int rc;
  while ((rc = s.StepResult()) == SQLITE_ROW) {
    FieldDef f;
    f.name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    f.type = static_cast<UNSIGNED16>(sqlite3_column_int(s, 1));
    f.length = static_cast<UNSIGNED32>(sqlite3_column_int(s, 2));
    f.decimals = static_cast<UNSIGNED16>(sqlite3_column_int(s, 3));
    schema_.AddField(std::move(f));
  }
  readToTheEnd(rc);
  if (schema_.Fields().empty()) foreign("no fields");
  if (s.TryPrepare("SELECT name, is_unique, descending, segments, sql_name, key_expr FROM ads_index ORDER BY number") !=
      SQLITE_OK)
    foreign("no index list");
  while ((rc = s.StepResult()) == SQLITE_ROW) {
    IndexDefinition d;
    d.name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    d.unique = sqlite3_column_int(s, 1) != 0;
    d.descending = sqlite3_column_int(s, 2) != 0;
    d.segments = reinterpret_cast<const char*>(sqlite3_column_text(s, 3));
    // The key's description in the stored expression says whether it orders without case.
    const std::string storedKey = reinterpret_cast<const char*>(sqlite3_column_text(s, 5));
    KeySpec spec;
    d.caseInsensitive = storedKey.rfind("ads_key('", 0) == 0 &&
                        KeySpec::Parse(storedKey.substr(9, storedKey.find('\'', 9) - 9).c_str(), spec) &&
                        spec.caseInsensitive;
    IndexDef index = schema_.MakeIndex(d, static_cast<int>(schema_.Indexes().size()) + 1);
    // The stored texts win: the index in the file is built on exactly this expression.
    index.sqlName = reinterpret_cast<const char*>(sqlite3_column_text(s, 4));
    index.keyExpr = reinterpret_cast<const char*>(sqlite3_column_text(s, 5));
    schema_.AddIndex(std::move(index));
  }
  readToTheEnd(rc);
}

sqlite3_stmt* TableFile::Prepare(const std::string& sql) {
  RestoreIndexesForRead();
  return PrepareByRecordNumber(sql);
}

sqlite3_stmt* TableFile::PrepareByRecordNumber(const std::string& sql) {
  auto it = statements_.find(sql);
  if (it != statements_.end()) {
    it->second.lastUse = ++statementUses_;
    sqlite3_reset(it->second.statement);
    sqlite3_clear_bindings(it->second.statement);
    return it->second.statement;
  }
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = sqlite3_errmsg(db_);
    sqlite3_finalize(s);
    if (IsDamagedFileResult(rc)) RaiseDamaged(message);
    RaiseEngineError(AE_STORAGE, message);
  }
  if (statements_.size() >= kCachedStatements) ForgetOldestStatement();
  statements_.emplace(sql, CachedStatement{s, ++statementUses_});
  return s;
}

void TableFile::ForgetOldestStatement() {
  // A statement still stepping belongs to a caller up the stack and stays; so, in practice, does
  // any statement a caller holds, as it was used long after the oldest one.
  auto oldest = statements_.end();
  for (auto it = statements_.begin(); it != statements_.end(); ++it)
    if (!sqlite3_stmt_busy(it->second.statement) && (oldest == statements_.end() || it->second.lastUse < oldest->second.lastUse))
      oldest = it;
  if (oldest == statements_.end()) return;
  sqlite3_finalize(oldest->second.statement);
  statements_.erase(oldest);
}

void TableFile::Exec(const std::string& sql) {
  try {
    ExecOn(db_, sql);
  } catch (const EngineError& e) {
    if (IsDamagedFileResult(sqlite3_errcode(db_))) RaiseDamaged(sqlite3_errmsg(db_));
    throw;
  }
}

std::string TableFile::RowsPath() const { return encrypted_ && unlocked_ ? CompanionPath() : path_; }

void TableFile::RaiseDamaged(const std::string& why) const { RaiseDamagedFile(RowsPath(), encrypted_ && unlocked_, why); }

void TableFile::Fail(int rc) const {
  std::string message = WithSystemCause(db_, rc, sqlite3_errmsg(db_));
  int extended = sqlite3_extended_errcode(db_);
  if (extended == SQLITE_CONSTRAINT_UNIQUE || extended == SQLITE_CONSTRAINT_PRIMARYKEY) {
    std::string index = "?";
    for (const IndexDef& d : schema_.Indexes()) {
      std::string bare = d.sqlName.substr(1, d.sqlName.size() - 2);
      if (message.find("'" + bare + "'") != std::string::npos || message.find(bare) != std::string::npos) index = d.name;
    }
    RaiseEngineError(AE_DUPLICATE_KEY, "Index \"" + index + "\".");
  }
  if (extended == SQLITE_CONSTRAINT_CHECK) {
    std::size_t colon = message.rfind(": ");
    std::string column = colon == std::string::npos ? "?" : message.substr(colon + 2);
    RaiseEngineError(AE_COLUMN_VALUE, "The value does not fit column \"" + column + "\".");
  }
  if (IsDamagedFileResult(rc)) RaiseDamaged(message);
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) RaiseEngineError(AE_TABLE_IN_USE, message);
  if (rc == SQLITE_READONLY) RaiseEngineError(AE_READ_ONLY, detail::QuotedPath(path_) + ": " + message);
  RaiseEngineError(AE_STORAGE, message);
}

void TableFile::BeforeWrite() {
  if (began_) return;
  if (transactionActive_ == nullptr || !*transactionActive_) {
    // A write of its own commits at once: a dead commit's part of the file goes back first, so
    // undoing it later cannot take this write with it.
    if (!readOnly_ && Unlocked() && path_ != ":memory:" && commitintent::AnyIntent(FolderOf(path_)))
      UndoInterruptedCommits(keyText_, commitintent::Committer::kLeave);
    return;
  }
  // The undo log may still hold the part of a commit over several files that never finished
  // (this handle was open before its committer died): that part is undone before anything is
  // written over it, a committer at work is waited for, and only then is the log emptied. Its
  // mark is read under the write lock, so no committer can mark it meanwhile.
  for (int attempt = 0;; ++attempt) {
    Exec("BEGIN IMMEDIATE");
    began_ = true;
    if (readOnly_ || !Unlocked()) return;
    try {
      const std::uint64_t mark = UndoLogMark();
      if (mark != 0 && attempt < 3 && commitintent::IntentExists(FolderOf(path_), mark)) {
        began_ = false;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        UndoInterruptedCommits(keyText_, commitintent::Committer::kWait);
        continue;
      }
      StartUndoLog();
    } catch (...) {
      began_ = false;
      undo_.logging = false;
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
    return;
  }
}

void TableFile::UndoInterruptedCommits(const std::string& key, commitintent::Committer committer) {
  if (storageReadOnly_) return;
  commitintent::UndoInterrupted(FolderOf(path_), {{path_, key}}, path_, committer);
}

void TableFile::EndTransaction(bool commit, std::uint64_t commitId) {
  if (!began_) return;
  std::string restoreFailure;
  if (commit) {
    try {
      RestoreIndexes();
    } catch (const EngineError& e) {
      restoreFailure = e.Text();
    }
    try {
      ReturnNumbersOfTransaction();
    } catch (const EngineError&) {
      // The sequence then stays further on: the numbers between are only left unused.
    }
  }
  undo_.logging = false;
  if (commit && restoreFailure.empty()) {
    try {
      if (commitId != 0) MarkUndoLog(commitId);
      else ClearUndoLog();
    } catch (const EngineError& e) {
      restoreFailure = e.Text();
    }
  }
  began_ = false;
  reservedInTransactionEnd_ = 0;
  // A rollback brings the dropped indexes back with the rest of the file.
  setAside_.clear();
  appendsInTransaction_ = 0;
  filledFromEmpty_ = false;
  indexesKeptInTransaction_ = false;
  if (commit) {
    char* message = nullptr;
    // Never committed without an index: the rows then go back instead.
    if (restoreFailure.empty() && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, &message) == SQLITE_OK) {
      NoteWrite();
      return;
    }
    std::string text = !restoreFailure.empty() ? restoreFailure : message ? message : "";
    sqlite3_free(message);
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    reservedNext_ = reservedEnd_ = 0;
    NoteWrite();
    RaiseEngineError(AE_TRANSACTION, "\"" + path_ + "\": " + text);
  }
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  // Numbers reserved inside the transaction went back with it.
  reservedNext_ = reservedEnd_ = 0;
  NoteWrite();
}

void TableFile::BeforeAppend() {
  if (!began_ || indexesKeptInTransaction_ || !setAside_.empty()) return;
  if (appendsInTransaction_++ == 0) {
    sqlite3_stmt* s = PrepareByRecordNumber("SELECT 1 FROM " + DataTable() + " LIMIT 1");
    StatementScope scope(s);
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail(rc);
    filledFromEmpty_ = rc == SQLITE_DONE;
  }
  // A short fill pays no rebuild; a long one, past this, rebuilds what it wrote once, sorted.
  if (appendsInTransaction_ < kAppendsBeforeSettingIndexesAside || !filledFromEmpty_ ||
      !share_->OtherProgramsLockedOut())
    return;
  // A statement of the handle still reading would make a drop fail: the indexes then stay kept.
  if (AnyStatementReading(db_)) {
    indexesKeptInTransaction_ = true;
    return;
  }
  // A drop that fails changes nothing; those dropped before it are built again.
  for (const IndexDef& index : schema_.Indexes()) {
    if (index.unique) continue;  // a duplicate is refused when it is written, not at the commit
    if (sqlite3_exec(db_, ("DROP INDEX " + dataSchema_ + "." + index.sqlName).c_str(), nullptr, nullptr, nullptr) !=
        SQLITE_OK) {
      indexesKeptInTransaction_ = true;
      RestoreIndexes();
      return;
    }
    setAside_.push_back(index);
  }
}

void TableFile::RestoreIndexes() {
  while (!setAside_.empty()) {
    const IndexDef& index = setAside_.back();
    Exec("CREATE INDEX " + dataSchema_ + "." + index.sqlName + " ON data(" + index.keyExpr + ")");
    setAside_.pop_back();
  }
  indexesKeptInTransaction_ = indexesKeptInTransaction_ || began_;
}

void TableFile::RestoreIndexesForRead() {
  if (setAside_.empty()) return;
  if (AnyStatementReading(db_)) return;
  try {
    RestoreIndexes();
  } catch (const EngineError&) {
    // Left aside: the statement reads right without them, and the commit builds them or fails.
  }
}

UNSIGNED32 TableFile::ReserveRecordNumber() {
  if (reservedNext_ < reservedEnd_) return reservedNext_++;
  BeforeWrite();
  // Numbers are taken from the file's sequence in growing blocks, so a burst of appends does not
  // pay a commit (or, inside the connection's transaction, a write of the sequence) per number.
  // Outside a transaction numbers left over when the file closes are never used; inside one the
  // reservation rides along with it, and its commit sets the sequence back to the last number
  // handed out, as taking them one at a time would have left it.
  const bool inTransaction = began_;
  if (!inTransaction) Exec("BEGIN IMMEDIATE");
  try {
    sqlite3_int64 seq = SequenceValue();
    sqlite3_int64 end = seq + reserveBlock_;
    if (end > 0xFFFFFFFELL) end = seq + 1;
    if (end > 0xFFFFFFFELL) RaiseEngineError(AE_STORAGE, "The table has used all record numbers.");
    WriteSequence(seq, end);
    if (!inTransaction) Exec("COMMIT");
    reservedNext_ = static_cast<UNSIGNED32>(seq + 1);
    reservedEnd_ = static_cast<UNSIGNED32>(end + 1);
    reserveBlock_ = std::min<UNSIGNED32>(reserveBlock_ * 2, 1024);
    if (inTransaction) reservedInTransactionEnd_ = end;
  } catch (...) {
    if (!inTransaction) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  return reservedNext_++;
}

sqlite3_int64 TableFile::SequenceValue() {
  sqlite3_stmt* s = PrepareByRecordNumber("SELECT seq FROM " + dataSchema_ + ".sqlite_sequence WHERE name='data'");
  StatementScope scope(s);
  const int rc = sqlite3_step(s);
  if (rc == SQLITE_ROW) return sqlite3_column_int64(s, 0);
  if (rc != SQLITE_DONE) Fail(rc);
  return 0;
}

void TableFile::WriteSequence(sqlite3_int64 current, sqlite3_int64 value) {
  sqlite3_stmt* s = PrepareByRecordNumber(current == 0 ? "INSERT OR REPLACE INTO " + dataSchema_ + ".sqlite_sequence(name, seq) VALUES('data', ?)"
                                         : "UPDATE " + dataSchema_ + ".sqlite_sequence SET seq = ? WHERE name='data'");
  StatementScope scope(s);
  sqlite3_bind_int64(s, 1, value);
  const int rc = sqlite3_step(s);
  if (rc != SQLITE_DONE) Fail(rc);
}

void TableFile::ReturnNumbersOfTransaction() {
  if (reservedInTransactionEnd_ == 0) return;
  const sqlite3_int64 end = reservedInTransactionEnd_;
  reservedInTransactionEnd_ = 0;
  const sqlite3_int64 lastHandedOut = static_cast<sqlite3_int64>(reservedNext_) - 1;
  reservedNext_ = reservedEnd_ = 0;
  // A row that SQL appended meanwhile has moved the sequence on by itself: it stays.
  const sqlite3_int64 seq = SequenceValue();
  if (seq == end && lastHandedOut < end) WriteSequence(seq, lastHandedOut);
}

void TableFile::AddIndex(const IndexDefinition& definition) {
  if (schema_.Indexes().size() >= ADS_MAX_INDEXES) RaiseEngineError(AE_INVALID_ARGUMENT, "Too many indexes.");
  if (schema_.FindIndex(definition.name) >= 0) RaiseEngineError(AE_TABLE_EXISTS, "Index \"" + definition.name + "\".");
  // After a dropped index the numbers have gaps; a new one takes the next unused number.
  int number = 1;
  {
    sqlite3_stmt* s = Prepare("SELECT coalesce(max(number), 0) + 1 FROM main.ads_index");
    StatementScope scope(s);
    if (sqlite3_step(s) == SQLITE_ROW) number = sqlite3_column_int(s, 0);
  }
  IndexDef index = schema_.MakeIndex(definition, number);
  if (!Unlocked()) RaiseEngineError(AE_PASSWORD_REQUIRED, "\"" + path_ + "\".");
  Exec("BEGIN IMMEDIATE");
  try {
    WriteIndex(db_, schema_, index, number, dataSchema_);
    Exec("COMMIT");
  } catch (const EngineError& e) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (sqlite3_extended_errcode(db_) == SQLITE_CONSTRAINT_UNIQUE || e.Text().find("UNIQUE") != std::string::npos)
      RaiseEngineError(AE_DUPLICATE_KEY, "Index \"" + definition.name + "\".");
    throw;
  }
  schema_.AddIndex(std::move(index));
  NoteWrite();
}

void TableFile::EnsureIndex(const IndexDef& index, bool mustBuild) {
  {
    sqlite3_stmt* s = Prepare("SELECT 1 FROM " + dataSchema_ + ".sqlite_master WHERE type = 'index' AND name = ?");
    StatementScope scope(s);
    const std::string bare = index.sqlName.substr(1, index.sqlName.size() - 2);
    sqlite3_bind_text(s, 1, bare.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(s) == SQLITE_ROW) return;
  }
  if (readOnly_ || !Unlocked() || began_) {
    if (!mustBuild) return;
    if (readOnly_) RaiseEngineError(AE_READ_ONLY, "\"" + path_ + "\".");
    if (!Unlocked()) RaiseEngineError(AE_PASSWORD_REQUIRED, "\"" + path_ + "\".");
    RaiseEngineError(AE_TRANSACTION, "An index cannot be built inside a transaction.");
  }
  Exec("BEGIN IMMEDIATE");
  try {
    Exec(std::string("CREATE ") + (index.unique ? "UNIQUE " : "") + "INDEX " + dataSchema_ + "." + index.sqlName +
         " ON data(" + index.keyExpr + ")");
    Exec("COMMIT");
  } catch (const EngineError& e) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (e.Text().find("UNIQUE") != std::string::npos)
      RaiseEngineError(AE_DUPLICATE_KEY, "Index \"" + index.name + "\".");
    throw;
  }
  NoteWrite();
}

void TableFile::DropIndex(const std::string& name) {
  int at = schema_.FindIndex(name);
  if (at < 0) RaiseEngineError(AE_INDEX_NOT_FOUND, "\"" + name + "\".");
  if (!Unlocked()) RaiseEngineError(AE_PASSWORD_REQUIRED, "\"" + path_ + "\".");
  const IndexDef& index = schema_.Indexes()[static_cast<std::size_t>(at)];
  Exec("BEGIN IMMEDIATE");
  try {
    sqlite3_stmt* s = Prepare("DELETE FROM main.ads_index WHERE name = ? COLLATE NOCASE");
    StatementScope scope(s);
    sqlite3_bind_text(s, 1, index.name.c_str(), -1, SQLITE_TRANSIENT);
    if (int rc = sqlite3_step(s); rc != SQLITE_DONE) Fail(rc);
    Exec("DROP INDEX " + dataSchema_ + "." + index.sqlName);
    Exec("COMMIT");
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  NoteWrite();
}

void TableFile::Zap() {
  if (!Unlocked()) RaiseEngineError(AE_PASSWORD_REQUIRED, "\"" + path_ + "\".");
  Exec("DELETE FROM data");
  NoteWrite();
}

void TableFile::Pack() {
  if (readOnly_) RaiseEngineError(AE_READ_ONLY, "\"" + path_ + "\".");
  if (!Unlocked()) RaiseEngineError(AE_PASSWORD_REQUIRED, "\"" + path_ + "\".");
  Exec("VACUUM " + dataSchema_);
}

ReadTransaction::ReadTransaction(TableFile& file) : file_(file) {
  if (!sqlite3_get_autocommit(file_.Db())) return;
  sqlite3_stmt* s = file_.Prepare("BEGIN");
  began_ = sqlite3_step(s) == SQLITE_DONE;
  sqlite3_reset(s);
}

ReadTransaction::~ReadTransaction() {
  if (!began_) return;
  sqlite3_stmt* s = file_.Prepare("COMMIT");
  if (sqlite3_step(s) != SQLITE_DONE) sqlite3_exec(file_.Db(), "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_reset(s);
}
