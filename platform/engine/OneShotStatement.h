// A statement prepared for one use: it owns its SQLite statement and finalizes it on every way
// out, and a step that fails is reported as an engine error carrying SQLite's message. The
// engine's repeated statements live in TableFile's cache instead.
#pragma once

#include "platform/engine/Ace.h"

#include <sqlcipher/sqlite3.h>
#include <string>

// SQLite's message of a failed read or write with what the system answered ("File too large",
// "No space left on device") when it answered anything. A busy answer on a file system that takes
// no locks says that instead of "database is locked".
std::string WithSystemCause(sqlite3* db, int rc, std::string message);
// Whether a busy answer of `db` is its file system taking no locks rather than another holder.
bool BusyForWantOfLocks(sqlite3* db, int rc);

class OneShotStatement {
 public:
  // Prepares sql on db; a text that does not prepare throws `code` with SQLite's message.
  OneShotStatement(sqlite3* db, const std::string& sql, UNSIGNED32 code = AE_STORAGE);
  // Nothing prepared yet: TryPrepare, or a preparer of its own writing to Slot(), follows.
  explicit OneShotStatement(sqlite3* db) : db_(db) {}
  ~OneShotStatement() { sqlite3_finalize(statement_); }
  OneShotStatement(const OneShotStatement&) = delete;
  OneShotStatement& operator=(const OneShotStatement&) = delete;

  // For statements whose failure to prepare the caller answers itself: SQLite's result code.
  int TryPrepare(const std::string& sql);
  // Where a preparer of its own (such as PrepareUserSql) puts the statement, which this then owns.
  sqlite3_stmt** Slot();

  operator sqlite3_stmt*() const { return statement_; }
  bool Prepared() const { return statement_ != nullptr; }

  // One step: true for a row, false when done; any other result throws `code` with SQLite's
  // message, after `context` (a file, say) when one is given.
  bool Step(UNSIGNED32 code = AE_STORAGE, const std::string& context = {});
  // Runs a statement that gives no rows: anything but its end throws as Step does.
  void Run(UNSIGNED32 code = AE_STORAGE, const std::string& context = {});
  // One step answering SQLite's result, for callers that map failures to codes of their own.
  int StepResult();
  // Finalizes now, where the handle must be free of statements before this goes out of scope.
  void Finish();

 private:
  [[noreturn]] void Fail(UNSIGNED32 code, const std::string& context) const;

  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};
