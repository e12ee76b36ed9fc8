// One-shot statements: prepared, stepped and finalized in one place, failures reported.
#include "platform/engine/OneShotStatement.h"

#include "platform/engine/EngineError.h"
#include "platform/engine/LockFile.h"
#include "platform/engine/TablePath.h"
#include "platform/engine/TestHook.h"
#include "platform/engine/TransactionHandle.h"
#include "platform/runtime/OsError.h"

#include <cerrno>

bool BusyForWantOfLocks(sqlite3* db, int rc) {
  if ((rc & 0xFF) != SQLITE_BUSY) return false;
  const char* file = sqlite3_db_filename(db, "main");
  return file != nullptr && *file != '\0' && FileSystemRefusesLocks(file);
}

namespace {

// The system's text as a remark in brackets: the runtime's text is a sentence, but here the
// sentence goes on after the bracket and its callers end it.
std::string InBrackets(int error) {
  std::string text = detail::OsErrorText(error);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return " (" + text + ")";
}

// What a file of the handle, or its journal, kept of its last failed write. SQLite's own system
// errno is the one of its last system call, which a rollback's look at other files has replaced
// by then; lock failures (kept the same way) are left to it.
int FailedWriteErrno(sqlite3* db) {
  const auto writeError = [](int error) {
    return error == EFBIG || error == ENOSPC || error == EDQUOT || error == EIO;
  };
  for (const std::string& schema : TransactionHandle::SchemasWithFiles(db)) {
    int error = 0;
    if (sqlite3_file_control(db, schema.c_str(), SQLITE_FCNTL_LAST_ERRNO, &error) == SQLITE_OK && writeError(error))
      return error;
    sqlite3_file* journal = nullptr;
    if (sqlite3_file_control(db, schema.c_str(), SQLITE_FCNTL_JOURNAL_POINTER, &journal) == SQLITE_OK &&
        journal != nullptr && journal->pMethods != nullptr && journal->pMethods->xFileControl != nullptr &&
        journal->pMethods->xFileControl(journal, SQLITE_FCNTL_LAST_ERRNO, &error) == SQLITE_OK && writeError(error))
      return error;
  }
  return 0;
}

}  // namespace

std::string WithSystemCause(sqlite3* db, int rc, std::string message) {
  if (BusyForWantOfLocks(db, rc)) return "its file system takes no locks" + InBrackets(ENOLCK);
  const int primary = rc & 0xFF;
  if (primary != SQLITE_IOERR && primary != SQLITE_FULL && primary != SQLITE_CANTOPEN) return message;
  if (const int error = FailedWriteErrno(db)) message += InBrackets(error);
  else if (const int error = sqlite3_system_errno(db)) message += InBrackets(error);
  return message;
}

OneShotStatement::OneShotStatement(sqlite3* db, const std::string& sql, UNSIGNED32 code) : db_(db) {
  if (TryPrepare(sql) != SQLITE_OK) Fail(code, {});
}

int OneShotStatement::TryPrepare(const std::string& sql) {
  Finish();
  const int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &statement_, nullptr);
  if (rc != SQLITE_OK) Finish();
  return rc;
}

sqlite3_stmt** OneShotStatement::Slot() {
  Finish();
  return &statement_;
}

int OneShotStatement::StepResult() {
  if (AnyInjectedFailure())
    if (UNSIGNED32 injected = TakeInjectedStatementFailure(sqlite3_sql(statement_)))
      RaiseEngineError(injected, std::string("Injected failure of \"") + sqlite3_sql(statement_) + "\".");
  return sqlite3_step(statement_);
}

bool OneShotStatement::Step(UNSIGNED32 code, const std::string& context) {
  const int rc = StepResult();
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  Fail(code, context);
}

void OneShotStatement::Run(UNSIGNED32 code, const std::string& context) {
  if (StepResult() != SQLITE_DONE) Fail(code, context);
}

void OneShotStatement::Finish() {
  sqlite3_finalize(statement_);
  statement_ = nullptr;
}

void OneShotStatement::Fail(UNSIGNED32 code, const std::string& context) const {
  const std::string message = WithSystemCause(db_, sqlite3_extended_errcode(db_), sqlite3_errmsg(db_));
  RaiseEngineError(code, context.empty() ? message : detail::QuotedPath(context) + ": " + message);
}
