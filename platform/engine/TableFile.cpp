// Table files: creation with the engine's metadata, recognition of foreign files before anything
// is written to them, journal settings, record-number reservation and error mapping.
#include "platform/engine/TableFile.h"

#include "platform/engine/BusyWait.h"
#include "platform/engine/CipherKeys.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/FolderChecks.h"
#include "platform/engine/FolderVfs.h"
#include "platform/engine/JournalGuard.h"
#include "platform/engine/KeyBuilder.h"
#include "platform/engine/LockHolders.h"
#include "platform/engine/OneShotStatement.h"
#include "platform/engine/SqlFunctions.h"
#include "platform/engine/TableMetadataCache.h"
#include "platform/engine/TablePath.h"
#include "platform/runtime/OsError.h"

#include <algorithm>
#include <optional>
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
  const std::string folder = detail::ParentFolder(path);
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


void ExecOn(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  std::string text = WithSystemCause(db, rc, message ? message : "");
  sqlite3_free(message);
  // Another process's write transaction outlasted the busy wait: the table is in use, not broken.
  if (BusyForWantOfLocks(db, rc)) RaiseEngineError(AE_NOT_SUPPORTED, detail::QuotedPath(sqlite3_db_filename(db, "main")) + ": " + text + ".");
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
    const std::string path = sqlite3_db_filename(db, "main");
    RaiseEngineError(AE_TABLE_IN_USE, detail::QuotedPath(path) + ": " + text + "." + WriteHeldBy(path));
  }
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

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '"';
}

// The engine's statements name the rows "data", which on a file's own handle is its rows. On the
// transaction's handle, where several files' rows are attached, each is named by its schema.
std::string QualifiedRows(const std::string& sql, const std::string& schema) {
  std::string out;
  out.reserve(sql.size() + 16);
  for (std::size_t i = 0; i < sql.size();) {
    if (sql.compare(i, 4, "data") == 0 && (i == 0 || !IsNameCharacter(sql[i - 1])) &&
        (i + 4 == sql.size() || !IsNameCharacter(sql[i + 4]))) {
      // Only a table place: after FROM, INTO, UPDATE (OR FAIL) or JOIN.
      std::size_t end = out.find_last_not_of(' ');
      std::size_t start = end == std::string::npos ? 0 : out.find_last_of(" (", end);
      start = start == std::string::npos ? 0 : start + 1;
      const std::string before = end == std::string::npos ? std::string() : out.substr(start, end + 1 - start);
      if (before == "FROM" || before == "INTO" || before == "UPDATE" || before == "FAIL" || before == "JOIN") {
        out += schema + ".data";
        i += 4;
        continue;
      }
    }
    out += sql[i++];
  }
  return out;
}

// Converts a file written before, through a handle of its own, before the file is opened.
void ConvertFromWriteAheadLog(const std::string& path) {
  sqlite3* db = nullptr;
  struct Closer {
    sqlite3*& db;
    ~Closer() { sqlite3_close_v2(db); }
  } closer{db};
  if (OpenEngineDatabase(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX) != SQLITE_OK)
    RaiseEngineError(AE_STORAGE, detail::QuotedPath(path) + ": " + sqlite3_errmsg(db) + ".");
  SetEngineBusyWait(db);
  LeaveWriteAheadLog(db, "main", path);
}

}  // namespace

std::string WriteHeldBy(const std::string& path) {
  std::vector<LockQuery> queries;
  for (const std::string& file : {path, TableFile::CompanionPathOf(path)}) queries.push_back({file, -1, true});
  std::string holders = LockHolders(queries);
  if (holders.empty()) holders = HoldersSeenWaitingFor({path, TableFile::CompanionPathOf(path)});
  return holders.empty() ? std::string() : " Held by " + holders + ".";
}

void LeaveWriteAheadLog(sqlite3* db, const std::string& schema, const std::string& path) {
  std::string mode;
  {
    OneShotStatement s(db);
    if (s.TryPrepare("PRAGMA " + schema + ".journal_mode=DELETE") == SQLITE_OK && s.StepResult() == SQLITE_ROW)
      if (const unsigned char* text = sqlite3_column_text(s, 0)) mode = reinterpret_cast<const char*>(text);
  }
  if (mode != "delete")
    RaiseEngineError(AE_TABLE_IN_USE, detail::QuotedPath(path) +
                                          " is open in a program that still writes it through its write-ahead log (an "
                                          "earlier version). Close the table there first.");
  bool undoLog = false;
  {
    OneShotStatement s(db);
    undoLog = s.TryPrepare("SELECT 1 FROM " + schema + ".sqlite_master WHERE type = 'table' AND name = 'ads_undo'") ==
                  SQLITE_OK &&
              s.StepResult() == SQLITE_ROW;
  }
  if (undoLog) ExecOn(db, "DROP TABLE " + schema + ".ads_undo");
}

// What an open reads of a table file before SQLite touches it.
struct TableFile::Head {
  bool regular = false;     // a regular file that could be found
  bool sqlite = false;      // readable, and an SQLite database by its header
  bool journalAbsent = false;  // no journal or write-ahead log beside it when it was read
  FileStamp stamp;
  unsigned char header[100] = {};

  // `seen`: the file's stat an open took just before, when it found a regular file.
  Head(const std::string& path, const struct stat* seen) {
    // The header is read after the journal was looked for: when there was none, no commit was
    // under way, and the header is a committed one. The stamp may come first: the file is
    // stamped again after the header was read.
    struct stat st {};
    journalAbsent = ::lstat((path + "-journal").c_str(), &st) != 0 && errno == ENOENT &&
                    ::lstat((path + "-wal").c_str(), &st) != 0 && errno == ENOENT;
    // Only a regular file is opened, so a pipe under a table's name is refused rather than
    // waited on.
    if (seen != nullptr) st = *seen;
    else if (::stat(path.c_str(), &st) != 0) return;
    if (!S_ISREG(st.st_mode)) return;
    regular = true;
    stamp = StampOf(st);
  }
  // The header as SQLite's open of the handle read it (it reads no page and rolls nothing back),
  // or read again through the handle's own file: a descriptor of our own, closed, would drop every
  // lock the process holds on the file.
  void ReadHeader(sqlite3* db) {
    static_assert(sizeof header == foldervfs::kOpeningHeaderBytes);
    sqlite = false;
    std::memset(header, 0, sizeof header);
    if (!foldervfs::OpeningHeader(db, header)) {
      sqlite3_file* file = nullptr;
      if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || file == nullptr ||
          file->pMethods == nullptr)
        return;
      // A file shorter than the header reads as far as it goes, the rest as zeros.
      const int rc = file->pMethods->xRead(file, header, sizeof header, 0);
      if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return;
    }
    sqlite = std::memcmp(header, "SQLite format 3", 16) == 0;
  }
  // The journal mode a file keeps: write-ahead log (2) or rollback journal (1) in both version bytes.
  bool Wal() const { return header[18] == 2 && header[19] == 2; }
  bool RollbackJournal() const { return header[18] == 1 && header[19] == 1; }
  // The schema cookie of the header, when no journal can make it half; -1 otherwise.
  int HeaderCookie() const {
    if (!sqlite || !RollbackJournal() || !journalAbsent) return -1;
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

TableFile::~TableFile() {
  CloseHandle();
  detail::WipeText(keyText_);
}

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

std::shared_ptr<TableFile> TableFile::Open(const std::string& path, bool readOnly, const detail::Sighting* seen) {
  // What cannot be read at all is told apart from what is missing or not ours only when the open
  // fails, so a good open pays nothing for it.
  auto deniedOr = [&](UNSIGNED32 code) {
    if (std::string denied = detail::DeniedPart(path); !denied.empty())
      RaiseEngineError(AE_ACCESS_DENIED, detail::QuotedPath(denied) + ".");
    RaiseEngineError(code, detail::QuotedPath(path) + ".");
  };
  const bool sighted = seen != nullptr && seen->path == path;
  std::optional<Head> head(std::in_place, path, sighted ? &seen->file : nullptr);
  if (!head->regular) deniedOr(AE_TABLE_NOT_FOUND);
  std::shared_ptr<TableFile> file(new TableFile);
  file->path_ = path;
  // Before SQLite reads anything: what the earlier commit over several files may have left (its
  // own journals go through the engine's file system layer). Whether the file itself may be
  // written, its open for writing tells; an open for reading asks.
  file->storageReadOnly_ =
      !detail::FolderWritableAndClear(FolderOf(path), sighted ? &seen->folder : nullptr) ||
      (readOnly && ::access(path.c_str(), W_OK) != 0);
  file->readOnly_ = readOnly || file->storageReadOnly_;
  // Checked before any statement reads the file, so a foreign file is left exactly as it was.
  auto openAndReadHeader = [&] {
    int rc = file->OpenSqliteHandle();
    if (rc == SQLITE_OK && !file->readOnly_ && sqlite3_db_readonly(file->db_, "main") == 1) {
      // Not ours to change: read as it stands, without the side files a write would make.
      file->CloseHandle();
      file->storageReadOnly_ = file->readOnly_ = true;
      rc = file->OpenSqliteHandle();
    }
    if (rc != SQLITE_OK) {
      file->CloseHandle();
      if (std::string denied = detail::DeniedPart(path); !denied.empty())
        RaiseEngineError(AE_ACCESS_DENIED, detail::QuotedPath(denied) + ".");
      RaiseEngineError(AE_TABLE_NOT_FOUND, detail::QuotedPath(path) + ": " + sqlite3_errstr(rc));
    }
    head->ReadHeader(file->db_);
    if (head->sqlite) return;
    file->CloseHandle();
    deniedOr(AE_NOT_ENGINE_TABLE);
  };
  openAndReadHeader();
  if (head->Wal() && !file->storageReadOnly_) {
    file->CloseHandle();
    ConvertFromWriteAheadLog(path);
    head.emplace(path, nullptr);
    openAndReadHeader();
  }
  file->OpenHandle(&*head);
  file->share_ = ShareFor(path);
  file->changeCounter_ = ChangeCounter(*file);
  return file;
}

int TableFile::OpenSqliteHandle() {
  // Every use of the handle runs under the engine's own mutex, so SQLite's per-call locking is
  // only overhead.
  return OpenEngineDatabase(SqliteFileName(path_, storageReadOnly_).c_str(), &db_,
                            (readOnly_ ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI);
}

void TableFile::OpenHandle(const Head* head) {
  if (db_ == nullptr)
    if (const int rc = OpenSqliteHandle(); rc != SQLITE_OK)
      RaiseEngineError(AE_TABLE_NOT_FOUND, detail::QuotedPath(path_) + ": " + sqlite3_errstr(rc));
  RegisterEngineFunctions(db_);
  SetEngineBusyWait(db_);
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
  unlocked_ = false;
  detail::WipeText(keyText_);
  if (!readOnly_) {
    // The rollback journal, the file's own setting when it is not a write-ahead log. A single
    // file's commit is its journal's removal, made durable only by a flush of the folder.
    Exec("PRAGMA synchronous=EXTRA");
    Exec("PRAGMA cache_spill=OFF");
  }
  if (!kept && !readOnly_ && !encrypted_) LeaveWriteAheadLog(db_, "main", path_);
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
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
      if (const unsigned char* name = sqlite3_column_text(s, 0)) present.emplace_back(reinterpret_cast<const char*>(name));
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

void TableFile::BeforeWrite() {
  // A failed write (a full disk, an I/O error) may have made SQLite take the whole transaction
  // back: a later write would land outside it, commit at once and outlive the rollback.
  if (began_ && joined_ != nullptr && sqlite3_get_autocommit(Db()))
    RaiseEngineError(AE_TRANSACTION, detail::QuotedPath(RowsPath()) +
                                         ": its changes in this transaction were taken back after a failed write; "
                                         "nothing more can be written until the transaction ends.");
  if (began_ || transaction_ == nullptr || !transaction_->active || readOnly_ || path_ == ":memory:") return;
  if (!Unlocked()) RaiseEngineError(AE_PASSWORD_REQUIRED, detail::QuotedPath(path_) + ".");
  if (!transaction_->handle) {
    // Every file of the connection that may be written is attached now: SQLite attaches none
    // once the transaction is open.
    std::vector<TableFile*> others;
    if (transaction_->files != nullptr)
      for (const auto& [key, file] : *transaction_->files)
        if (file.get() != this && !file->readOnly_ && file->Unlocked() && file->path_ != ":memory:")
          others.push_back(file.get());
    // Beyond SQLite's limit of attached files, those the program said it writes take part first,
    // then those the connection used last.
    std::stable_sort(others.begin(), others.end(), [](const TableFile* a, const TableFile* b) {
      if (a->WritesExpected() != b->WritesExpected()) return a->WritesExpected();
      return a->LastUse() > b->LastUse();
    });
    transaction_->handle = std::make_unique<TransactionHandle>(*this, others);
  }
  transaction_->handle->Join(*this);
}

void TableFile::EnterTransaction(TransactionHandle& handle, const std::string& schema) {
  joined_ = &handle;
  ownSchema_ = dataSchema_;
  dataSchema_ = schema;
  began_ = true;
}

void TableFile::PrepareCommit() {
  RestoreIndexes();
  try {
    ReturnNumbersOfTransaction();
  } catch (const EngineError&) {
    // The sequence then stays further on: the numbers between are only left unused.
  }
}

void TableFile::LeaveTransaction() {
  if (joined_ == nullptr) return;
  for (auto& [sql, cached] : joinedStatements_) sqlite3_finalize(cached.statement);
  joinedStatements_.clear();
  joined_ = nullptr;
  dataSchema_ = ownSchema_;
  began_ = false;
  reservedInTransactionEnd_ = 0;
  // A rollback brings the dropped indexes back with the rest of the file; numbers reserved inside
  // the transaction went back with it or were given back before the commit.
  setAside_.clear();
  appendsInTransaction_ = 0;
  filledFromEmpty_ = false;
  indexesKeptInTransaction_ = false;
  reservedNext_ = reservedEnd_ = 0;
  NoteWrite();
}

void TableFile::CloseHandle() {
  for (auto& [sql, cached] : joinedStatements_) sqlite3_finalize(cached.statement);
  joinedStatements_.clear();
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
    if (BusyForWantOfLocks(db_, rc))
      RaiseEngineError(AE_NOT_SUPPORTED, detail::QuotedPath(path_) + ": " + WithSystemCause(db_, rc, "") + ".");
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
      RaiseEngineError(AE_TABLE_IN_USE, detail::QuotedPath(path_) + ": " + sqlite3_errmsg(db_) + "." + WriteHeldBy(path_));
    if (rc != SQLITE_OK && rc != SQLITE_ERROR && rc != SQLITE_ROW && rc != SQLITE_DONE)
      RaiseEngineError(AE_STORAGE, detail::QuotedPath(path_) + ": " + WithSystemCause(db_, rc, sqlite3_errmsg(db_)) + ".");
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
  // What the file records is checked before use: a table file may be made by hand.
  auto damaged = [&](const std::string& what, const std::string& why) {
    RaiseDamagedFile(path_, false, what + " " + why);
  };
  auto text = [&](int column, const std::string& what, const char* value) {
    const unsigned char* t = sqlite3_column_text(s, column);
    if (t == nullptr) damaged(what, std::string("has no ") + value);
    return std::string(reinterpret_cast<const char*>(t));
  };
  int rc;
  while ((rc = s.StepResult()) == SQLITE_ROW) {
    const std::string what = "field " + std::to_string(schema_.Fields().size() + 1);
    FieldDef f;
    f.name = text(0, what, "name");
    const std::int64_t type = sqlite3_column_int64(s, 1), length = sqlite3_column_int64(s, 2),
                       decimals = sqlite3_column_int64(s, 3);
    if (std::string why = StoredFieldFault(type, length, decimals); !why.empty())
      damaged(what + " \"" + f.name + "\"", why.rfind("is ", 0) == 0 ? why : "has " + why);
    f.type = static_cast<UNSIGNED16>(type);
    f.length = static_cast<UNSIGNED32>(length);
    f.decimals = static_cast<UNSIGNED16>(decimals);
    schema_.AddField(std::move(f));
    if (schema_.RecordLength() > ADS_MAX_RECORD_LENGTH)
      damaged("its records", "are longer than " + std::to_string(ADS_MAX_RECORD_LENGTH) + " bytes");
  }
  readToTheEnd(rc);
  if (schema_.Fields().empty()) foreign("no fields");
  if (s.TryPrepare("SELECT name, is_unique, descending, segments, sql_name, key_expr FROM ads_index ORDER BY number") !=
      SQLITE_OK)
    foreign("no index list");
  while ((rc = s.StepResult()) == SQLITE_ROW) {
    if (schema_.Indexes().size() >= ADS_MAX_INDEXES) damaged("its index list", "is longer than the engine makes");
    std::string what = "index " + std::to_string(schema_.Indexes().size() + 1);
    IndexDefinition d;
    d.name = text(0, what, "name");
    what += " \"" + d.name + "\"";
    d.unique = sqlite3_column_int(s, 1) != 0;
    d.descending = sqlite3_column_int(s, 2) != 0;
    d.segments = text(3, what, "segments");
    const std::string sqlName = text(4, what, "SQLite name");
    // The key's description in the stored expression says whether it orders without case.
    const std::string storedKey = text(5, what, "key");
    if (std::string why = StoredIndexFault(sqlName, storedKey); !why.empty()) damaged(what, why);
    KeySpec spec;
    d.caseInsensitive = KeySpec::Parse(storedKey.substr(9, storedKey.find('\'', 9) - 9).c_str(), spec) &&
                        spec.caseInsensitive;
    std::optional<IndexDef> index;
    try {
      index = schema_.MakeIndex(d, static_cast<int>(schema_.Indexes().size()) + 1);
    } catch (const EngineError& e) {
      damaged(what, std::string("does not fit its fields: ") + e.what());
    }
    // The stored texts win: the index in the file is built on exactly this expression.
    index->sqlName = sqlName;
    index->keyExpr = storedKey;
    schema_.AddIndex(std::move(*index));
  }
  readToTheEnd(rc);
}

sqlite3_stmt* TableFile::Prepare(const std::string& sql) {
  RestoreIndexesForRead();
  return PrepareByRecordNumber(sql);
}

sqlite3_stmt* TableFile::PrepareByRecordNumber(const std::string& sql) {
  StatementCache& cache = joined_ != nullptr ? joinedStatements_ : statements_;
  auto it = cache.find(sql);
  if (it != cache.end()) {
    it->second.lastUse = ++statementUses_;
    sqlite3_reset(it->second.statement);
    sqlite3_clear_bindings(it->second.statement);
    return it->second.statement;
  }
  sqlite3_stmt* s = nullptr;
  const std::string text = joined_ != nullptr ? QualifiedRows(sql, dataSchema_) : sql;
  int rc = sqlite3_prepare_v2(Db(), text.c_str(), -1, &s, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = WithSystemCause(Db(), rc, sqlite3_errmsg(Db()));
    sqlite3_finalize(s);
    if (IsDamagedFileResult(rc)) RaiseDamaged(message);
    RaiseEngineError(AE_STORAGE, message);
  }
  if (cache.size() >= kCachedStatements) ForgetOldestStatement(cache);
  cache.emplace(sql, CachedStatement{s, ++statementUses_});
  return s;
}

void TableFile::ForgetOldestStatement(StatementCache& cache) {
  // A statement still stepping belongs to a caller up the stack and stays; so, in practice, does
  // any statement a caller holds, as it was used long after the oldest one.
  auto oldest = cache.end();
  for (auto it = cache.begin(); it != cache.end(); ++it)
    if (!sqlite3_stmt_busy(it->second.statement) && (oldest == cache.end() || it->second.lastUse < oldest->second.lastUse))
      oldest = it;
  if (oldest == cache.end()) return;
  sqlite3_finalize(oldest->second.statement);
  cache.erase(oldest);
}

void TableFile::Exec(const std::string& sql) {
  try {
    ExecOn(Db(), sql);
  } catch (const EngineError& e) {
    if (IsDamagedFileResult(sqlite3_errcode(Db()))) RaiseDamaged(sqlite3_errmsg(Db()));
    throw;
  }
}

std::string TableFile::RowsPath() const { return encrypted_ && unlocked_ ? CompanionPath() : path_; }

void TableFile::RaiseDamaged(const std::string& why) const { RaiseDamagedFile(RowsPath(), encrypted_ && unlocked_, why); }

void TableFile::Fail(int rc) const {
  std::string message = WithSystemCause(Db(), rc, sqlite3_errmsg(Db()));
  int extended = sqlite3_extended_errcode(Db());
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
  if (BusyForWantOfLocks(db_, rc)) RaiseEngineError(AE_NOT_SUPPORTED, detail::QuotedPath(path_) + ": " + message + ".");
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
    RaiseEngineError(AE_TABLE_IN_USE, detail::QuotedPath(path_) + ": " + message + "." + WriteHeldBy(path_));
  if (rc == SQLITE_READONLY) RaiseEngineError(AE_READ_ONLY, detail::QuotedPath(path_) + ": " + message);
  RaiseEngineError(AE_STORAGE, detail::QuotedPath(RowsPath()) + ": " + message + ".");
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
  if (AnyStatementReading(Db())) {
    indexesKeptInTransaction_ = true;
    return;
  }
  // A drop that fails changes nothing; those dropped before it are built again.
  for (const IndexDef& index : schema_.Indexes()) {
    if (index.unique) continue;  // a duplicate is refused when it is written, not at the commit
    if (sqlite3_exec(Db(), ("DROP INDEX " + dataSchema_ + "." + index.sqlName).c_str(), nullptr, nullptr, nullptr) !=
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
  if (AnyStatementReading(Db())) return;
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
  if (began_) RaiseEngineError(AE_TRANSACTION, "An index cannot be made inside a transaction.");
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
  if (began_) RaiseEngineError(AE_TRANSACTION, "An index cannot be dropped inside a transaction.");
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
  Exec("DELETE FROM " + DataTable());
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

