// A connection's transaction on one SQLite handle (see TransactionHandle.h). Every table file runs
// in the rollback journal with the cache never spilled, so a writer holds only SQLite's reserved
// lock until the commit itself and readers of other programs keep reading the last commit.
#include "platform/engine/TransactionHandle.h"

#include "platform/engine/BusyWait.h"
#include "platform/engine/CommitStepVfs.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/FolderVfs.h"
#include "platform/engine/OneShotStatement.h"
#include "platform/engine/SqlFunctions.h"
#include "platform/engine/TableFile.h"
#include "platform/engine/TablePath.h"

#include <algorithm>
#include <cassert>
#include <sys/stat.h>

ConnectionTransaction::ConnectionTransaction(ConnectionTransaction&&) noexcept = default;
ConnectionTransaction& ConnectionTransaction::operator=(ConnectionTransaction&&) noexcept = default;
ConnectionTransaction::~ConnectionTransaction() = default;

namespace {

// The names of the files, for a message.
std::string Named(const std::vector<TableFile*>& files) {
  std::string names;
  for (const TableFile* file : files) names += (names.empty() ? "" : ", ") + detail::QuotedPath(file->RowsPath());
  return names;
}

// Whether two files lie in one folder (under any of its paths).
bool SameFolder(const std::string& a, const std::string& b) {
  auto folderOf = [](const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
  };
  struct stat sa {}, sb {};
  return ::stat(folderOf(a).c_str(), &sa) == 0 && ::stat(folderOf(b).c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

[[maybe_unused]] std::string JournalMode(sqlite3* db, const std::string& schema) {
  OneShotStatement s(db);
  if (s.TryPrepare("PRAGMA " + schema + ".journal_mode") != SQLITE_OK || s.StepResult() != SQLITE_ROW) return {};
  const unsigned char* mode = sqlite3_column_text(s, 0);
  return mode != nullptr ? reinterpret_cast<const char*>(mode) : "";
}

void RunOnHandle(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  const std::string text = WithSystemCause(db, rc, message ? message : sqlite3_errstr(rc));
  sqlite3_free(message);
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) RaiseEngineError(AE_TABLE_IN_USE, text);
  if (rc != SQLITE_OK) RaiseEngineError(AE_STORAGE, text);
}

}  // namespace

TransactionHandle::TransactionHandle(TableFile& first, const std::vector<TableFile*>& others) {
  // Main is a table file of the folder, so the master journal of a commit over several files lies
  // in that folder (a handle without a file as main would commit the files one by one).
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  if (OpenEngineDatabase(first.Path().c_str(), &db_, flags, commitstepvfs::VfsName()) != SQLITE_OK) {
    const std::string why = db_ ? sqlite3_errmsg(db_) : "no memory";
    sqlite3_close(db_);
    db_ = nullptr;
    RaiseEngineError(AE_STORAGE, detail::QuotedPath(first.Path()) + ": " + why + ".");
  }
  try {
    RegisterEngineFunctions(db_);
    SetEngineBusyWait(db_);
    const int slots = sqlite3_limit(db_, SQLITE_LIMIT_ATTACHED, -1);
    int attached = 0;
    auto attach = [&](TableFile& file) {
      if (&file == &first && !file.Encrypted()) {
        schemas_[&file] = "main";
        return;
      }
      if (attached >= slots) {
        left_.push_back(&file);
        return;
      }
      const std::string path = file.Encrypted() ? file.CompanionPath() : file.Path();
      const std::string schema = AttachedSchema(++attached);
      OneShotStatement s(db_, "ATTACH ? AS " + schema + " KEY ?");
      sqlite3_bind_text(s, 1, path.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 2, file.RowsKey().c_str(), -1, SQLITE_TRANSIENT);
      s.Run(AE_STORAGE, path);
      RunOnHandle(db_, "PRAGMA " + schema + ".synchronous=EXTRA");
      // The commit's rule stands on SQLite's master journal, which the write-ahead log has not.
      assert(JournalMode(db_, schema) == "delete");
      schemas_[&file] = schema;
    };
    mainPath_ = sqlite3_db_filename(db_, "main");
    attach(first);
    for (TableFile* file : others)
      if (file != &first) attach(*file);
    RunOnHandle(db_, "PRAGMA main.synchronous=EXTRA");
    // The changed pages stay in memory until the commit: a spill would take the exclusive lock
    // and keep other programs from reading while the transaction is still being written.
    RunOnHandle(db_, "PRAGMA cache_spill=OFF");
    RunOnHandle(db_, "BEGIN");
  } catch (...) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw;
  }
}

TransactionHandle::~TransactionHandle() {
  if (db_ == nullptr) return;
  if (!ended_) Rollback();
  for (TableFile* file : joined_) file->LeaveTransaction();
  sqlite3_close_v2(db_);
}

std::vector<std::string> TransactionHandle::SchemasWithFiles(sqlite3* db) {
  std::vector<std::string> schemas{"main", TableFile::kSealedSchema};
  for (int n = 1; n <= sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, -1); ++n) schemas.push_back(AttachedSchema(n));
  std::erase_if(schemas, [&](const std::string& schema) {
    const char* file = sqlite3_db_filename(db, schema.c_str());
    return file == nullptr || *file == '\0';
  });
  return schemas;
}

std::string TransactionHandle::SchemaOf(const TableFile& file) const {
  auto it = schemas_.find(&file);
  return it == schemas_.end() ? std::string() : it->second;
}

void TransactionHandle::Join(TableFile& file) {
  const std::string schema = SchemaOf(file);
  if (schema.empty()) {
    const bool left = std::find(left_.begin(), left_.end(), &file) != left_.end();
    RaiseEngineError(AE_TRANSACTION,
                     detail::QuotedPath(file.Path()) + " cannot be written in this transaction: " +
                         (left ? "more tables were open for writing at its first write than one transaction can hold (" +
                                     std::to_string(sqlite3_limit(db_, SQLITE_LIMIT_ATTACHED, -1) + 1) + ")."
                               : std::string("it was opened after the transaction's first write, and only the tables "
                                             "open then can take part.")));
  }
  assert(!ended_ && db_ != nullptr && !sqlite3_get_autocommit(db_));
  // The master journal of the commit lies in main's folder and names its journals there: a file of
  // another folder would leave that folder's half of a crash where only this folder can tell.
  if (!SameFolder(file.Path(), mainPath_))
    RaiseEngineError(AE_TRANSACTION, detail::QuotedPath(file.Path()) + " lies in another folder than " +
                                         detail::QuotedPath(mainPath_) +
                                         ", which this transaction writes: one transaction writes the tables of one "
                                         "folder. Commit it first, and write that table in a transaction of its own.");
  // A change of nothing takes the file's write lock now, waiting as long as the engine waits.
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, ("UPDATE " + schema + ".data SET recno = recno WHERE 0").c_str(), nullptr, nullptr,
                              &message);
  const std::string text = message ? message : sqlite3_errstr(rc);
  sqlite3_free(message);
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
    RaiseEngineError(AE_TABLE_IN_USE, detail::QuotedPath(file.Path()) + ": " + text + "." + WriteHeldBy(file.Path()));
  if (rc != SQLITE_OK) RaiseEngineError(AE_STORAGE, detail::QuotedPath(file.Path()) + ": " + WithSystemCause(db_, rc, text) + ".");
  joined_.push_back(&file);
  file.EnterTransaction(*this, schema);
}

void TransactionHandle::Commit() {
  assert(!ended_ && db_ != nullptr);
  assert(std::all_of(joined_.begin(), joined_.end(), [&](const TableFile* f) { return SameFolder(f->Path(), mainPath_); }));
  for (TableFile* file : joined_) {
    try {
      file->PrepareCommit();
    } catch (const EngineError& e) {
      Rollback();
      RaiseEngineError(AE_TRANSACTION, detail::QuotedPath(file->Path()) + ": " + e.Text());
    }
  }
  commitstepvfs::BeforeCommit();
  char* message = nullptr;
  int rc = SQLITE_OK;
  {
    foldervfs::CommitScope scope(mainPath_);
    CommitUnderWay underWay;
    rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, &message);
  }
  const std::string text = WithSystemCause(db_, rc, message ? message : sqlite3_errstr(rc));
  sqlite3_free(message);
  commitstepvfs::AfterCommit();
  if (rc == SQLITE_OK) {
    ended_ = true;
    return;
  }
  // SQLite has rolled back already after a failed write; a busy commit is rolled back here.
  Rollback();
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
    std::string holders;
    for (const TableFile* file : joined_)
      if (holders.empty()) holders = WriteHeldBy(file->Path());
    RaiseEngineError(AE_TABLE_IN_USE, Named(joined_) + ": " + text + "." + holders);
  }
  RaiseEngineError(AE_TRANSACTION, Named(joined_) + ": " + text + ".");
}

void TransactionHandle::Rollback() {
  foldervfs::CommitScope scope(mainPath_);
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  ended_ = true;
}

void TransactionHandle::SetStepHook(StepHook hook) { commitstepvfs::SetHook(hook); }
