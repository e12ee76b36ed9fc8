// One table file: the SQLite database that holds a table's metadata, rows and indexes, with its
// prepared statements. Shared by the cursors of one connection on that file.
#pragma once

#include "platform/engine/FolderChecks.h"
#include "platform/engine/LockFile.h"
#include "platform/engine/TableSchema.h"
#include "platform/engine/TransactionHandle.h"

#include <cstdint>
#include <map>
#include <memory>
#include <sqlcipher/sqlite3.h>
#include <string>
#include <vector>

// Open modes and record locks of one file across the process.
struct TableShare {
  int opens = 0;
  bool exclusive = false;
  std::map<UNSIGNED32, const void*> recordLocks;  // record number -> owning cursor
  const void* tableLock = nullptr;                // the cursor holding the table lock
  pid_t tableLockProcess = 0;                     // who took it: a forked child inherits the note, not the lock
  pid_t exclusiveProcess = 0;  // who holds the exclusive open's write lock in the lock file, if anyone
  std::uint64_t writes = 0;                       // changes made through any handle of this process
  // While this process holds the table lock, no other program holds it or a record lock of the
  // table: taking it was refused while one was held, and a record lock asked for since backs off
  // on seeing it. Only this process's own locks can then stand in the way of a change.
  bool OtherProgramsLockedOut() const { return tableLock != nullptr && tableLockProcess == CurrentProcess(); }
  // The same holds while this process has the table open exclusively by a lock it really holds:
  // no other program can open the table, and only an open table takes the table lock or a record
  // lock. A change then asks the lock file nothing.
  bool OtherProgramsKeptOut() const {
    return OtherProgramsLockedOut() || (exclusive && exclusiveProcess != 0 && exclusiveProcess == CurrentProcess());
  }
};

class TableFile {
 public:
  static constexpr const char* kSealedSchema = "sealed";  // the rows of an encrypted table, attached
  ~TableFile();
  TableFile(const TableFile&) = delete;
  TableFile& operator=(const TableFile&) = delete;

  // Throws EngineError: AE_TABLE_NOT_FOUND, AE_ACCESS_DENIED, AE_NOT_ENGINE_TABLE, AE_STORAGE.
  // A file this process may not change (read-only storage, another user's file or folder) opens
  // read-only whatever was asked, and is read without writing anything beside it. `seen`: what
  // the name's resolution saw of the file and its folder just before, looked at again otherwise.
  static std::shared_ptr<TableFile> Open(const std::string& path, bool readOnly, const detail::Sighting* seen = nullptr);
  // Writes a new table file at path (which must not exist).
  static void Create(const std::string& path, const TableSchema& schema, const std::string& defaultIndex);
  // A table that lives in memory only (static SQL results): structure written, no rows. Its rows
  // are numbered as they are written and never appended to, so it keeps no number sequence.
  static std::shared_ptr<TableFile> CreateInMemory(const TableSchema& schema);

  const std::string& Path() const { return path_; }
  const TableSchema& Schema() const { return schema_; }
  const std::string& DefaultIndex() const { return defaultIndex_; }
  std::uint64_t TableId() const { return tableId_; }
  bool ReadOnly() const { return readOnly_; }
  // The name under which another SQLite handle attaches the file that holds the rows.
  std::string AttachName() const;
  // The handle the file is read and written through: the transaction's once the connection's
  // transaction wrote the file, until it ends; the file's own otherwise.
  sqlite3* Db() const { return joined_ != nullptr ? joined_->Db() : db_; }

  // Encrypted tables keep their structure in the table file and their rows in an encrypted
  // companion file (see TableFileCipher.cpp). Until a password opens the companion, the handle
  // sees an empty table of the same structure.
  bool Encrypted() const { return encrypted_; }
  bool Unlocked() const { return !encrypted_ || unlocked_; }
  std::string CompanionPath() const { return CompanionPathOf(path_); }
  static std::string CompanionPathOf(const std::string& path);
  // Throws AE_WRONG_PASSWORD; attaches the rows on the first right password.
  void Unlock(const std::string& password);
  // The raw key text of the companion for a password; throws AE_WRONG_PASSWORD.
  std::string KeyText(const std::string& password) const;
  // Rewrite the table in place (new files renamed over the old ones). The caller holds the table
  // exclusively, outside any transaction.
  void Encrypt(const std::string& password);
  void Decrypt();
  TableShare& Share() { return *share_; }
  // The connection took the file for a cursor or a statement: the files taken last are the ones
  // its work at hand uses, which a transaction holds first (TransactionHandle.h).
  void NoteUse() { lastUse_ = ++useCount_; }
  std::uint64_t LastUse() const { return lastUse_; }
  // The program said it writes the file in its transactions (EngineWillWriteInTransaction).
  void ExpectWrites() { writesExpected_ = true; }
  bool WritesExpected() const { return writesExpected_; }

  // A cached statement, reset and with its bindings cleared. The cache keeps the statements used
  // last: every filter text and scope makes statements of its own, and a long session sets many.
  sqlite3_stmt* Prepare(const std::string& sql);
  // The same for a statement that finds rows by record number only, or touches no rows: it runs
  // as well while the indexes are set aside (below), so it does not build them again.
  sqlite3_stmt* PrepareByRecordNumber(const std::string& sql);
  std::size_t CachedStatements() const { return statements_.size(); }
  static constexpr std::size_t kCachedStatements = 128;
  void Exec(const std::string& sql);
  // Throws the engine error for an SQLite result code.
  [[noreturn]] void Fail(int rc) const;
  // Throws AE_TABLE_DAMAGED naming the file that could not be read: the rows file of an encrypted
  // table whose rows are open, else the table file.
  [[noreturn]] void RaiseDamaged(const std::string& why) const;
  // The file the rows are read from, as RaiseDamaged names it.
  std::string RowsPath() const;

  // A record number that was never used and never will be by anyone else.
  UNSIGNED32 ReserveRecordNumber();
  // Inside a transaction: the numbers it reserved and did not hand out are given back, so the
  // sequence stands at the last one used, as at a commit and before an SQL change of the rows.
  void ReturnNumbersOfTransaction();
  // Changes whenever the engine changes the file, in this process or another one of this
  // machine: after every write of any handle, commit and rollback. Two loads from memory, so a
  // cursor may ask at every step. Programs other than the engine are not seen here.
  std::uint64_t WriteStamp() const { return share_->writes + changeCounter_.Read(); }
  // Whether WriteStamp sees other processes' changes (ChangeCounter::Trusted): false once the
  // folder's lock file was deleted or replaced, or when it could not be mapped.
  bool WriteStampTrusted() const { return changeCounter_.Trusted(); }
  // Called after every change made through this handle (and after commits and rollbacks).
  // Inside a transaction other processes see none of it before the commit, whose end raises the
  // counter with the full check (LeaveTransaction): a write there only adds to the mapped counter.
  void NoteWrite() {
    ++share_->writes;
    if (began_) changeCounter_.RaiseMapped();
    else changeCounter_.Raise();
  }

  // Transactions of the owning connection: the first write inside one joins the file to the
  // transaction's handle (TransactionHandle.h), opened at the transaction's first write.
  void SetTransaction(ConnectionTransaction* transaction) { transaction_ = transaction; }
  void BeforeWrite();
  // Called by the transaction's handle: the file is read and written through it, its rows under
  // the schema given, from its joining until the transaction ends.
  void EnterTransaction(TransactionHandle& handle, const std::string& schema);
  // Before the commit: builds the indexes set aside and gives back unused record numbers.
  void PrepareCommit();
  // After the commit or the rollback: back to the file's own handle, the write stamp raised.
  void LeaveTransaction();
  // The raw key of the encrypted rows once unlocked; else empty.
  const std::string& RowsKey() const { return keyText_; }

  // The table of the rows as SQL names it on Db() ("main.data", or the encrypted one).
  std::string DataTable() const { return dataSchema_ + ".data"; }
  bool InTransaction() const { return began_; }

  // A transaction of this handle that fills the table it found empty, while this process holds
  // the table lock, does not keep the indexes row by row: past a number of appends the indexes
  // that refuse no duplicate are dropped inside the transaction, and built again, sorted, before
  // anything else is read or changed through this handle and at the commit. Other handles see
  // only committed states, each with every index, and a rollback brings the dropped ones back.
  // Called before each append is written.
  void BeforeAppend();
  // Builds the set-aside indexes again; throws the engine error of a failed build.
  void RestoreIndexes();
  // Before a statement that may read in an index order: builds them again when it can. One that
  // cannot be built now (another statement of the handle still reading) stays aside, the
  // statement is right without it, and the commit builds it or fails.
  void RestoreIndexesForRead();
  bool IndexesSetAside() const { return !setAside_.empty(); }
  static constexpr std::uint64_t kAppendsBeforeSettingIndexesAside = 1000;

  void AddIndex(const IndexDefinition& definition);
  // Builds the SQLite index that serves an index file's tag when the file lacks it. Without it
  // the order is still right (each step sorts); mustBuild makes a failure to build an error.
  void EnsureIndex(const IndexDef& index, bool mustBuild);
  void DropIndex(const std::string& name);
  void Zap();
  void Pack();

 private:
  struct Head;
  TableFile() = default;
  // With the head an open read of the file, metadata kept from an earlier open of the same file
  // is taken instead of being read again.
  void OpenHandle(const Head* head = nullptr);
  int OpenSqliteHandle();
  bool TakeKeptMetadata(const Head& head, int schemaCookie);
  void CloseHandle();
  void ReadMetadata();
  // Throws AE_TABLE_DAMAGED when an index of the structure is missing from the file that holds
  // the rows.
  void CheckIndexesPresent();
  void ReadCipher();
  void AttachSealed(const std::string& keyText);
  void ClearStatements();
  sqlite3_int64 SequenceValue();
  void WriteSequence(sqlite3_int64 current, sqlite3_int64 value);

  static void WriteStructure(sqlite3* db, const TableSchema& schema, const std::string& defaultIndex,
                             bool numberSequence = true);

  std::string path_;
  sqlite3* db_ = nullptr;
  bool readOnly_ = false;
  bool storageReadOnly_ = false;  // the file may not be changed by this process at all
  TableSchema schema_;
  std::string defaultIndex_;
  std::uint64_t tableId_ = 0;
  struct CachedStatement {
    sqlite3_stmt* statement = nullptr;
    std::uint64_t lastUse = 0;
  };
  using StatementCache = std::map<std::string, CachedStatement>;
  static void ForgetOldestStatement(StatementCache& cache);
  StatementCache statements_;        // on the file's own handle
  StatementCache joinedStatements_;  // on the transaction's handle, finalized when it ends
  std::uint64_t statementUses_ = 0;
  std::shared_ptr<TableShare> share_;
  ChangeCounter changeCounter_;
  UNSIGNED32 reservedNext_ = 0;
  UNSIGNED32 reservedEnd_ = 0;
  UNSIGNED32 reserveBlock_ = 1;
  sqlite3_int64 reservedInTransactionEnd_ = 0;  // the sequence as the open transaction's block left it
  ConnectionTransaction* transaction_ = nullptr;
  TransactionHandle* joined_ = nullptr;
  std::string ownSchema_;  // dataSchema_ on the file's own handle while joined
  bool began_ = false;
  std::uint64_t lastUse_ = 0;
  bool writesExpected_ = false;
  static inline std::uint64_t useCount_ = 0;  // under the engine's mutex
  // The open transaction's appends, whether it found the table empty, and the indexes it dropped.
  std::uint64_t appendsInTransaction_ = 0;
  bool filledFromEmpty_ = false;
  bool indexesKeptInTransaction_ = false;  // built again once: kept row by row from then on
  std::vector<IndexDef> setAside_;
  bool encrypted_ = false;
  bool unlocked_ = false;
  std::string salt_;
  std::string verifier_;
  int iterations_ = 0;
  std::string keyText_;
  std::string dataSchema_ = "main";  // where the rows live: "main", or "sealed" when encrypted
};

// SQLite's answers for a file whose pages are not what they should be. Table files are known to be
// SQLite files before they are opened, so "not a database" means damaged too.
bool IsDamagedFileResult(int rc);
// A table file written before keeps a write-ahead log, and may keep the undo log of the earlier
// commit over several files: the schema's file goes to the rollback journal, and the log goes.
// Throws AE_TABLE_IN_USE when another program still has the file open in its log.
void LeaveWriteAheadLog(sqlite3* db, const std::string& schema, const std::string& path);
// " Held by user ann (process 4711)." for the programs of this machine that hold a write lock on
// the table file or its rows file (SQLite's locks), where that can be told; else empty.
std::string WriteHeldBy(const std::string& path);
// AE_TABLE_DAMAGED for a file that cannot be read, with SQLite's reason.
[[noreturn]] void RaiseDamagedFile(const std::string& path, bool rowsFile, const std::string& why);

// The name SQLite opens a table file by (handles opened with SQLITE_OPEN_URI): the path itself,
// or, for a file this process may not change, a URI that reads it as it stands, without locks
// and without the journal's side files that its folder cannot take.
std::string SqliteFileName(const std::string& path, bool storageReadOnly);

// Resets a statement when it goes out of scope, so no read transaction outlives a call.
class StatementScope {
 public:
  explicit StatementScope(sqlite3_stmt* statement) : statement_(statement) {}
  ~StatementScope() { sqlite3_reset(statement_); }
  StatementScope(const StatementScope&) = delete;
  StatementScope& operator=(const StatementScope&) = delete;

 private:
  sqlite3_stmt* statement_;
};

// One read transaction for the queries made while it lives, so they see one state of the file;
// nothing when the handle is inside a transaction already.
class ReadTransaction {
 public:
  explicit ReadTransaction(TableFile& file);
  ~ReadTransaction();
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;

 private:
  TableFile& file_;
  bool began_ = false;
};
