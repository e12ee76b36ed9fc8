// The one SQLite handle through which a connection's transaction writes its table files: a table
// file of their folder as main and the connection's writable files attached, so that SQLite's own
// commit over several databases (a master journal beside main) makes them all or none, and its
// locks keep readers from seeing a half.
#pragma once

#include <sqlcipher/sqlite3.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class TableFile;
class TransactionHandle;

// A connection's transaction as its table files see it.
struct ConnectionTransaction {
  bool active = false;
  // The connection's pooled files: those that may be written are attached at the first write.
  const std::map<std::string, std::shared_ptr<TableFile>>* files = nullptr;
  std::unique_ptr<TransactionHandle> handle;  // from the first write until the end
  ConnectionTransaction() = default;
  ConnectionTransaction(ConnectionTransaction&&) noexcept;
  ConnectionTransaction& operator=(ConnectionTransaction&&) noexcept;
  ~ConnectionTransaction();
};

class TransactionHandle {
 public:
  // Opens the handle for `first`, about to be written, with as many of `others` attached as
  // SQLite takes. Throws EngineError.
  TransactionHandle(TableFile& first, const std::vector<TableFile*>& others);
  // Rolls back what was not committed; every joined file leaves the transaction.
  ~TransactionHandle();
  TransactionHandle(const TransactionHandle&) = delete;
  TransactionHandle& operator=(const TransactionHandle&) = delete;

  sqlite3* Db() const { return db_; }
  // The name of the n-th file attached to a handle, from 1 up to SQLite's limit.
  static std::string AttachedSchema(int n) { return "t" + std::to_string(n); }
  // The schemas of an engine handle that have a file: main, an encrypted table's rows, and those
  // a transaction attached.
  static std::vector<std::string> SchemasWithFiles(sqlite3* db);
  // The schema of the file's rows on this handle; empty when the file is not attached.
  std::string SchemaOf(const TableFile& file) const;
  // The file takes part from now on: its write lock is taken (after the engine's busy wait).
  // Throws AE_TRANSACTION when the file is not attached, AE_TABLE_IN_USE when it is busy.
  void Join(TableFile& file);
  // Builds what the joined files set aside, then commits all of them at once. Throws the engine
  // error of a failure; nothing is committed then.
  void Commit();

  // For tests: called at each step of a commit: 0 before it, then at each flush or removal of a
  // file SQLite makes while committing (through a file system layer of the tests' own, installed
  // while a hook is set), then once the commit is over.
  using StepHook = void (*)(int step);
  static void SetStepHook(StepHook hook);

 private:
  void Rollback();
  sqlite3* db_ = nullptr;
  std::string mainPath_;  // main's file as SQLite names it
  std::map<const TableFile*, std::string> schemas_;
  std::vector<TableFile*> joined_;
  std::vector<TableFile*> left_;  // open for writing when the handle opened, but beyond SQLite's limit
  bool ended_ = false;
};
