// The undo log of a transaction's part in a table file. While the owning connection's transaction
// is open, triggers of this handle copy into `ads_undo` (beside the rows, so encrypted with them)
// the old row of every update or delete of a row that was there before the transaction; the
// transaction's own appends are the rows numbered past the last number in use when it began
// (numbers are never given twice), which the log notes once. A transaction that wrote one file
// clears the log before it commits. One that wrote several commits each file with its log,
// marked with the commit's id, and the log stays until the next transaction of the file begins:
// while the commit's intent record stands (CommitIntent.h), the log puts the file back as it was
// before the transaction.
#include "platform/engine/TableFile.h"

#include "platform/engine/CommitIntent.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/OneShotStatement.h"
#include "platform/engine/SqlFunctions.h"

#include <algorithm>
#include <sys/stat.h>

namespace {

constexpr const char* kUndoTable = "ads_undo";
// The log's own columns; the rest are the columns of the rows, under their own names.
constexpr const char* kOwnColumns = "ads_seq INTEGER PRIMARY KEY, ads_op INTEGER NOT NULL, ads_new INTEGER";
constexpr int kEncryptedFlagBit = 1;  // of ads_table.flags
enum UndoOp { kMark = 0, kDeleted = 2, kUpdated = 3, kAppendedAfter = 4 };

std::string Quoted(const std::string& name) {
  std::string q = "\"";
  for (char c : name) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

// The quoted columns of a table of the schema; none when it does not exist.
std::vector<std::string> Columns(sqlite3* db, const std::string& schema, const std::string& table) {
  std::vector<std::string> columns;
  OneShotStatement s(db, "PRAGMA " + schema + ".table_info(" + table + ")");
  while (s.Step()) columns.push_back(Quoted(reinterpret_cast<const char*>(sqlite3_column_text(s, 1))));
  return columns;
}

std::string Joined(const std::vector<std::string>& items, const std::string& prefix = {}) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + prefix + item;
  return text;
}

void Run(sqlite3* db, const std::string& sql, const std::string& path) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  const std::string text = message ? message : sqlite3_errstr(rc);
  sqlite3_free(message);
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) RaiseEngineError(AE_TABLE_IN_USE, "\"" + path + "\": " + text);
  if (rc != SQLITE_OK) RaiseEngineError(AE_STORAGE, "\"" + path + "\": " + text);
}

// The id the file's undo log is marked with; 0 when it has none.
std::uint64_t MarkOf(sqlite3* db, const std::string& schema) {
  OneShotStatement s(db);
  if (s.TryPrepare("SELECT recno FROM " + schema + "." + kUndoTable + " WHERE ads_op = 0") != SQLITE_OK) return 0;
  return s.StepResult() == SQLITE_ROW ? static_cast<std::uint64_t>(sqlite3_column_int64(s, 0)) : 0;
}

}  // namespace

// Whether a change of the row numbered as given is to be logged.
void TableFile::UndoLogOn(sqlite3_context* context, int, sqlite3_value** values) {
  const UndoState& state = *static_cast<const UndoState*>(sqlite3_user_data(context));
  sqlite3_result_int(context, state.logging && sqlite3_value_int64(values[0]) <= state.appendedAfter ? 1 : 0);
}

namespace {

// Puts the rows back from the log and empties it: the transaction's appends go first, then the
// rows it changed or deleted come back, last change first. Inside a transaction.
void ApplyUndoLog(sqlite3* db, const std::string& schema, const std::string& path) {
  const std::string data = schema + ".data", log = schema + "." + kUndoTable;
  const std::vector<std::string> columns = Columns(db, schema, "data");
  sqlite3_int64 appendedAfter = 0;
  {
    OneShotStatement s(db, "SELECT recno FROM " + log + " WHERE ads_op = 4");
    if (!s.Step(AE_STORAGE, path)) RaiseDamagedFile(path, false, "Its undo log lacks its start.");
    appendedAfter = sqlite3_column_int64(s, 0);
  }
  {
    OneShotStatement s(db, "DELETE FROM " + data + " WHERE recno > ?");
    sqlite3_bind_int64(s, 1, appendedAfter);
    s.Run(AE_STORAGE, path);
  }
  struct Entry {
    sqlite3_int64 seq, recno, newRecno;
    int op;
  };
  std::vector<Entry> entries;
  {
    OneShotStatement s(db, "SELECT ads_seq, ads_op, recno, ads_new FROM " + log +
                               " WHERE ads_op IN (2, 3) AND recno <= ? ORDER BY ads_seq DESC");
    sqlite3_bind_int64(s, 1, appendedAfter);
    while (s.Step(AE_STORAGE, path))
      entries.push_back({sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 2), sqlite3_column_int64(s, 3), sqlite3_column_int(s, 1)});
  }
  OneShotStatement remove(db, "DELETE FROM " + data + " WHERE recno = ?");
  OneShotStatement restore(db, "INSERT INTO " + data + "(" + Joined(columns) + ") SELECT " + Joined(columns) + " FROM " +
                                   log + " WHERE ads_seq = ?");
  for (const Entry& e : entries) {
    if (e.op == kUpdated) {
      sqlite3_bind_int64(remove, 1, e.newRecno);
      remove.Run(AE_STORAGE, path);
      sqlite3_reset(remove);
    }
    sqlite3_bind_int64(restore, 1, e.seq);
    restore.Run(AE_STORAGE, path);
    sqlite3_reset(restore);
  }
  remove.Finish();
  restore.Finish();
  Run(db, "DELETE FROM " + log, path);
}

}  // namespace

void TableFile::StartUndoLog() {
  const std::string log = dataSchema_ + "." + kUndoTable;
  if (undoSql_.empty()) {
    // The log's columns follow the rows' columns: a log of another shape is replaced.
    const std::vector<std::string> columns = Columns(db_, dataSchema_, "data");
    std::vector<std::string> expected{"\"ads_seq\"", "\"ads_op\"", "\"ads_new\""};
    expected.insert(expected.end(), columns.begin(), columns.end());
    const std::vector<std::string> found = Columns(db_, dataSchema_, kUndoTable);
    if (!found.empty() && found != expected) Exec("DROP TABLE " + log);
    if (sqlite3_create_function_v2(db_, "ads_undo_on", 1, SQLITE_UTF8, &undo_, UndoLogOn, nullptr, nullptr, nullptr) !=
        SQLITE_OK)
      Fail(sqlite3_errcode(db_));
    // Temporary triggers may watch the table of another schema; the log they write into is found
    // by its name alone, in the schema that holds the rows (the structure file of an encrypted
    // table has none).
    const std::string on = " ON " + dataSchema_ + ".data WHEN ads_undo_on(old.recno) BEGIN INSERT INTO " + kUndoTable;
    undoSql_ = "CREATE TABLE IF NOT EXISTS " + log + "(" + kOwnColumns + ", " + Joined(columns) + ");"
               "CREATE TEMP TRIGGER IF NOT EXISTS ads_undo_delete AFTER DELETE" + on + "(ads_op, " + Joined(columns) +
               ") VALUES (2, " + Joined(columns, "old.") + "); END;"
               "CREATE TEMP TRIGGER IF NOT EXISTS ads_undo_update AFTER UPDATE" + on + "(ads_op, ads_new, " +
               Joined(columns) + ") VALUES (3, new.recno, " + Joined(columns, "old.") + "); END;"
               "DELETE FROM " + log;
  }
  // Made again in each transaction: a rollback takes back what the transaction made.
  Exec(undoSql_);
  // Numbers this handle reserved before the transaction and has not used yet go to its appends.
  undo_.appendedAfter = SequenceValue();
  if (reservedNext_ < reservedEnd_) undo_.appendedAfter = std::min<sqlite3_int64>(undo_.appendedAfter, reservedNext_ - 1);
  sqlite3_stmt* s = PrepareByRecordNumber("INSERT INTO " + log + "(ads_op, recno) VALUES (4, ?)");
  StatementScope scope(s);
  sqlite3_bind_int64(s, 1, undo_.appendedAfter);
  if (const int rc = sqlite3_step(s); rc != SQLITE_DONE) Fail(rc);
  undo_.logging = true;
}

std::uint64_t TableFile::UndoLogMark() { return MarkOf(db_, dataSchema_); }

void TableFile::MarkUndoLog(std::uint64_t commitId) {
  sqlite3_stmt* s = PrepareByRecordNumber("INSERT INTO " + dataSchema_ + "." + kUndoTable + "(ads_op, recno) VALUES (0, ?)");
  StatementScope scope(s);
  sqlite3_bind_int64(s, 1, static_cast<sqlite3_int64>(commitId));
  if (const int rc = sqlite3_step(s); rc != SQLITE_DONE) Fail(rc);
}

void TableFile::ClearUndoLog() {
  if (!undoSql_.empty()) Exec("DELETE FROM " + dataSchema_ + "." + kUndoTable);
}

bool TableFile::UndoCommittedPart(const std::string& path, const std::string& key, std::uint64_t commitId) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return true;
  sqlite3* db = nullptr;
  struct Closer {
    sqlite3*& db;
    ~Closer() { sqlite3_close_v2(db); }
  } closer{db};
  if (OpenEngineDatabase(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX) != SQLITE_OK)
    RaiseEngineError(AE_STORAGE, "\"" + path + "\": " + sqlite3_errmsg(db));
  RegisterEngineFunctions(db);
  sqlite3_busy_timeout(db, 5000);
  std::string schema = "main";
  {
    OneShotStatement s(db);
    if (s.TryPrepare("SELECT flags FROM ads_table") != SQLITE_OK || s.StepResult() != SQLITE_ROW) return true;
    if ((sqlite3_column_int(s, 0) & kEncryptedFlagBit) != 0) {
      if (key.empty()) return false;
      s.Finish();
      const std::string companion = CompanionPathOf(path);
      OneShotStatement attach(db, "ATTACH ? AS sealed KEY ?");
      sqlite3_bind_text(attach, 1, companion.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(attach, 2, key.c_str(), -1, SQLITE_TRANSIENT);
      attach.Run(AE_STORAGE, companion);
      schema = "sealed";
    }
  }
  if (MarkOf(db, schema) != commitId) return true;
  Run(db, "BEGIN IMMEDIATE", path);
  try {
    if (MarkOf(db, schema) == commitId) ApplyUndoLog(db, schema, path);
    Run(db, "COMMIT", path);
  } catch (...) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  return true;
}
