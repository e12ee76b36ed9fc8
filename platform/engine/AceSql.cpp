// Call interface: SQL statements, their settings and parameters, transactions and table lists.
#include "platform/engine/Engine.h"
#include "platform/engine/EngineText.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/NumberText.h"
#include "platform/runtime/Strings.h"

#include <algorithm>
#include <filesystem>
#include <fnmatch.h>
#include <memory>
#include <optional>
#include <set>

namespace {

// Runs SQL statements, fills their parameters, carries transactions from start to end and lists
// tables by pattern. A statement is entered both in the engine and in its connection's list, and
// closing it removes it from both. A statement that yields rows gives a cursor object, which
// ExecuteInto hands to the engine and moves to the top before the caller sees a handle. The typed
// setters share SetValue, which serves statement parameters and cursor fields alike. Commit and
// rollback both go through EndTransaction, which also puts the connection's cursors in order
// afterwards.
Statement& StatementFor(ADSHANDLE handle) {
  Statement* s = StatementOf(handle);
  if (s == nullptr) RaiseEngineError(AE_INVALID_HANDLE, "Handle " + std::to_string(handle) + " is not a statement.");
  return *s;
}

// The exported function passes its own __func__, since in here that would name Setting. The handle
// is resolved within EngineCall, so a bad one is reported even for a setting that does nothing.
UNSIGNED32 Setting(const char* function, ADSHANDLE statement, std::function<void(Statement&)> apply) {
  return EngineCall(function, [&] { apply(StatementFor(statement)); });
}

// Runs the statement, or only describes it, and turns the result into a cursor handle. A statement
// without rows gives no object: the handle stays 0, and the cursor argument may then be null.
void ExecuteInto(Statement& s, ADSHANDLE* cursor, bool describeOnly = false) {
  if (cursor) *cursor = 0;
  std::unique_ptr<CursorObject> object = describeOnly ? s.Describe() : s.Execute();
  if (!object) return;
  // Required only now, because whether there are rows to return is not known earlier. If this
  // raises, the unique pointer still owns the object and frees it.
  RequireOut(cursor);
  Engine& e = Engine::Instance();
  // Taken before the object moves into the engine, which leaves the unique pointer empty.
  Cursor* c = object->cursor.get();
  ADSHANDLE h = e.AddCursor(s.Connection(), std::move(object));
  // The engine owns the cursor by now, but the caller has no handle yet. If moving to the top
  // fails, the cursor is closed here, as the caller would have no means to close it.
  try {
    CursorTarget t = e.CursorOnly(h);
    c->GotoTop(t.order);
  } catch (...) {
    e.CloseCursor(h);
    throw;
  }
  *cursor = h;
}

// A typed setter: the statement's parameter, or the cursor's field through its text form.
UNSIGNED32 SetValue(const char* function, ADSHANDLE handle, const AdsFieldRef& field, const SqlValue& value,
                    const std::string& text) {
  return EngineCall(function, [&] {
    // Statements are tried first; any other handle has to resolve to a cursor.
    if (Statement* s = StatementOf(handle)) {
      s->SetParameter(field, value);
      return;
    }
    CursorTarget t = Engine::Target(handle);
    int i = t.object->FieldIndex(field);
    // For a field, value only decides whether it is emptied. Everything else is set from the text
    // form, so each setter has to supply a text that matches its value.
    if (value.kind == SqlValue::Kind::Null) t.cursor->SetFieldEmpty(i);
    else t.cursor->SetFieldText(i, text);
  });
}

}  // namespace

UNSIGNED32 AdsCreateSQLStatement(ADSHANDLE connection, ADSHANDLE* statement) {
  return EngineCall(__func__, [&] {
    RequireOut(statement);
    *statement = 0;
    Engine& e = Engine::Instance();
    // Looks the connection up before a handle is made, so a bad connection leaves no statement
    // behind in the engine.
    e.ConnectionOf(connection);
    ADSHANDLE h = e.NewHandle();
    e.statements[h] = std::make_unique<Statement>(connection);
    e.ConnectionOf(connection).statements.push_back(h);
    *statement = h;
  });
}

UNSIGNED32 AdsPrepareSQL(ADSHANDLE statement, const char* sql) {
  return EngineCall(__func__, [&] { StatementFor(statement).Prepare(sql ? sql : ""); });
}

UNSIGNED32 AdsExecuteSQL(ADSHANDLE statement, ADSHANDLE* cursor) {
  return EngineCall(__func__, [&] { ExecuteInto(StatementFor(statement), cursor); });
}

// Takes the same path as AdsExecuteSQL, but calls Describe in place of Execute.
UNSIGNED32 EngineDescribeSQL(ADSHANDLE statement, ADSHANDLE* cursor) {
  return EngineCall(__func__, [&] { ExecuteInto(StatementFor(statement), cursor, true); });
}

UNSIGNED32 AdsExecuteSQLDirect(ADSHANDLE statement, const char* sql, ADSHANDLE* cursor) {
  return EngineCall(__func__, [&] {
    Statement& s = StatementFor(statement);
    s.Prepare(sql ? sql : "");
    ExecuteInto(s, cursor);
  });
}

UNSIGNED32 AdsCloseSQLStatement(ADSHANDLE statement) {
  return EngineCall(__func__, [&] {
    Engine& e = Engine::Instance();
    auto it = e.statements.find(statement);
    if (it == e.statements.end()) RaiseEngineError(AE_INVALID_HANDLE);
    auto conn = e.connections.find(it->second->Connection());
    // The connection's list is updated before the statement is erased, because the connection is
    // found through the statement. A connection that is no longer in the map is passed over.
    if (conn != e.connections.end()) std::erase(conn->second.statements, statement);
    e.statements.erase(it);
  });
}

// Works on the SQL text alone and needs no statement. The names are joined with semicolons, and a
// null text is treated as empty.
UNSIGNED32 AdsGetSQLStmtParams(const char* sql, char* names, UNSIGNED16* len) {
  return EngineCall(__func__, [&] {
    std::string list;
    for (const std::string& n : SqlParameterNames(sql ? sql : "")) list += (list.empty() ? "" : ";") + n;
    PutText(list, names, len);
  });
}

// Accepted without effect: the argument is ignored and only the handle is checked. The lock type,
// character type, rights and read-all-columns settings behave the same way.
UNSIGNED32 AdsStmtSetTableType(ADSHANDLE statement, UNSIGNED16) {
  return Setting(__func__, statement, [](Statement&) {});
}
UNSIGNED32 AdsStmtSetTableReadOnly(ADSHANDLE statement, UNSIGNED16 readOnly) {
  return Setting(__func__, statement, [&](Statement& s) { s.readOnly = readOnly; });
}
UNSIGNED32 AdsStmtSetTableLockType(ADSHANDLE statement, UNSIGNED16) {
  return Setting(__func__, statement, [](Statement&) {});
}
UNSIGNED32 AdsStmtSetTableCharType(ADSHANDLE statement, UNSIGNED16) {
  return Setting(__func__, statement, [](Statement&) {});
}
UNSIGNED32 AdsStmtSetTableRights(ADSHANDLE statement, UNSIGNED16) {
  return Setting(__func__, statement, [](Statement&) {});
}
UNSIGNED32 AdsStmtReadAllColumns(ADSHANDLE statement, UNSIGNED16) {
  return Setting(__func__, statement, [](Statement&) {});
}
UNSIGNED32 AdsStmtConstrainUpdates(ADSHANDLE statement, UNSIGNED16 constrain) {
  return Setting(__func__, statement, [&](Statement& s) { s.constrainUpdates = constrain; });
}
UNSIGNED32 AdsStmtSetTablePassword(ADSHANDLE statement, const char* table, const char* password) {
  return Setting(__func__, statement, [&](Statement& s) {
    std::string name = table ? table : "";
    // Passwords are stored under the table name in upper case without its extension, so
    // "Orders.adt" and "ORDERS" share one entry. Only the part from the last dot is cut: "a.b.adt"
    // becomes "A.B".
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name = name.substr(0, dot);
    s.tablePasswords[UpperCase(name)] = password ? password : "";
  });
}
UNSIGNED32 AdsStmtEnableEncryption(ADSHANDLE statement, const char* password) {
  return Setting(__func__, statement, [&](Statement& s) { s.defaultPassword = password ? password : ""; });
}

UNSIGNED32 AdsSetString(ADSHANDLE handle, AdsFieldRef field, const char* text, UNSIGNED32 len) {
  std::string value = text ? std::string(text, len) : std::string();
  // The text ends at the first zero byte even when len reaches further. If there is none, find
  // answers npos and substr keeps the whole text.
  value = value.substr(0, value.find('\0'));
  // A parameter gets the text as UTF-8, while a cursor field gets the ANSI bytes as they came.
  return SetValue(__func__, handle, field, SqlValue::OfText(AnsiToUtf8(value)), value);
}

UNSIGNED32 AdsSetDouble(ADSHANDLE handle, AdsFieldRef field, double value) {
  return SetValue(__func__, handle, field, SqlValue::OfReal(value), FloatToCText(value, 17));
}

UNSIGNED32 AdsSetLogical(ADSHANDLE handle, AdsFieldRef field, UNSIGNED16 value) {
  // Any value but 0 counts as true. A parameter receives the integer 1 or 0, a field the text "T"
  // or "F".
  return SetValue(__func__, handle, field, SqlValue::OfInteger(value ? 1 : 0), value ? "T" : "F");
}

UNSIGNED32 AdsSetJulian(ADSHANDLE handle, AdsFieldRef field, SIGNED32 julian) {
  // Day 0 stands for no date: a parameter becomes Null and a field is emptied.
  if (julian == 0) return SetValue(__func__, handle, field, SqlValue::Null(), "");
  return SetValue(__func__, handle, field, SqlValue::OfText(detail::IsoDate(julian)), detail::IsoDate(julian));
}

UNSIGNED32 AdsSetMilliseconds(ADSHANDLE handle, AdsFieldRef field, SIGNED32 milliseconds) {
  // There is no empty case as there is for dates: 0 is passed on as a time of day.
  return SetValue(__func__, handle, field, SqlValue::OfText(detail::IsoTime(milliseconds)), detail::IsoTime(milliseconds));
}

UNSIGNED32 AdsSetBinary(ADSHANDLE handle, AdsFieldRef field, UNSIGNED16, UNSIGNED32, UNSIGNED32 offset,
                        const UNSIGNED8* buffer, UNSIGNED32 len) {
  // The refusal is raised inside EngineCall, so it is reported in the same way as other errors.
  if (offset != 0)
    return EngineCall(__func__, [] { RaiseEngineError(AE_NOT_SUPPORTED, "Binary values are set from offset 0 only."); });
  std::string bytes(reinterpret_cast<const char*>(buffer ? buffer : reinterpret_cast<const UNSIGNED8*>("")), len);
  // A length of 0 makes a parameter Null and empties a field; it does not store a blob of no
  // bytes.
  return SetValue(__func__, handle, field, len ? SqlValue::OfBlob(bytes) : SqlValue::Null(), bytes);
}

// ---- transactions ----

UNSIGNED32 AdsBeginTransaction(ADSHANDLE connection) {
  return EngineCall(__func__, [&] {
    ConnectionObject& c = Engine::Instance().ConnectionOf(connection);
    if (c.transaction.active) RaiseEngineError(AE_TRANSACTION, "A transaction is already active.");
    // The flag is set only after the backend has begun, so a failed start leaves no transaction
    // marked active.
    c.backend->Transaction(StorageBackend::Step::Begin);
    c.transaction.active = true;
  });
}

// To be called before a write to the cursor's table, so that a table which cannot join the
// transaction is refused before a row is changed.
UNSIGNED32 EngineWillWriteInTransaction(ADSHANDLE cursor) {
  return EngineCall(__func__, [&] {
    Engine& e = Engine::Instance();
    CursorTarget t = e.CursorOnly(cursor);
    if (t.cursor->Rows() != nullptr) return;  // a server's transaction takes in every table
    TableFile& file = t.cursor->File();
    const ConnectionObject& c = e.ConnectionOf(t.object->connection);
    // As long as the transaction has no handle, there is nothing to conflict with. Once it has
    // one, an empty schema name means that this file is not part of it.
    if (c.transaction.handle && c.transaction.handle->SchemaOf(file).empty())
      RaiseEngineError(AE_TRANSACTION, detail::QuotedPath(file.Path()) +
                                           " cannot take part in the transaction: it has written other tables already.");
    file.ExpectWrites();
  });
}

namespace {

// Finishes every file the transaction wrote: all of them commit in SQLite's one commit over the
// transaction's handle (TransactionHandle.h), or none does.
void EndTransaction(ADSHANDLE connection, bool commit) {
  ConnectionObject& c = Engine::Instance().ConnectionOf(connection);
  if (!c.transaction.active) RaiseEngineError(AE_TRANSACTION, "No transaction is active.");
  // The transaction is over whatever happens below: a failed commit leaves it rolled back.
  c.transaction.active = false;
  // Moved out of the connection, so the connection no longer holds it whatever is raised further
  // down.
  std::unique_ptr<TransactionHandle> handle = std::move(c.transaction.handle);
  // The failure goes on as it was raised: it names the files and the cause.
  std::optional<EngineError> failure;
  try {
    c.backend->Transaction(commit ? StorageBackend::Step::Commit : StorageBackend::Step::Rollback);
  } catch (const EngineError& e) {
    // Kept for the end and not thrown here, because the handle, the cursors and the file list
    // below must be dealt with after a failure too.
    failure = e;
  }
  if (handle && commit) {
    try {
      handle->Commit();
    } catch (const EngineError& e) {
      failure = e;
    }
  }
  // Let go before the cursors read their rows again. After a rollback this happens without Commit
  // having been called on it.
  handle.reset();
  // A row left unwritten (its write failed) belongs to the transaction taken back: written later,
  // at the table's close, it would land alone. Each cursor's row is read again: the one it holds
  // may be what was taken back.
  if (!commit || failure)
    for (ADSHANDLE h : c.cursors)
      if (auto it = Engine::Instance().cursors.find(h); it != Engine::Instance().cursors.end()) {
        // Caught for each cursor on its own, so that one unreadable row does not keep the
        // remaining cursors from reading theirs again.
        try {
          it->second->cursor->ReadAgain();
        } catch (const EngineError&) {
          // The next read says why the row cannot be read.
        }
      }
  // A use count of 1 means that the connection's own list holds the last reference, so no one else
  // uses the file and it can be dropped. This runs before the failure is raised, and so on either
  // outcome.
  std::erase_if(c.files, [](const auto& entry) { return entry.second.use_count() == 1; });
  if (failure) throw *failure;
}

}  // namespace

UNSIGNED32 AdsCommitTransaction(ADSHANDLE connection) {
  return EngineCall(__func__, [&] { EndTransaction(connection, true); });
}

UNSIGNED32 AdsRollbackTransaction(ADSHANDLE connection) {
  return EngineCall(__func__, [&] { EndTransaction(connection, false); });
}

UNSIGNED32 AdsInTransaction(ADSHANDLE connection, UNSIGNED16* active) {
  return EngineCall(__func__, [&] {
    RequireOut(active);
    *active = Engine::Instance().ConnectionOf(connection).transaction.active ? 1 : 0;
  });
}

// ---- table lists ----

UNSIGNED32 AdsFindFirstTable(ADSHANDLE connection, const char* mask, char* name, UNSIGNED16* len, ADSHANDLE* find) {
  return EngineCall(__func__, [&] {
    RequireOut(find);
    *find = 0;
    Engine& e = Engine::Instance();
    std::string pattern = mask && *mask ? mask : "*.adt";
    // Backslashes become slashes first, so that one search finds the end of the folder part, which
    // is then cut off: "data\cust*.adt" leaves "cust*.adt". Without a mask the pattern is "*.adt".
    std::replace(pattern.begin(), pattern.end(), '\\', '/');
    std::size_t slash = pattern.rfind('/');
    if (slash != std::string::npos) pattern = pattern.substr(slash + 1);
    auto list = std::make_unique<FindList>();
    list->connection = connection;
    list->names = e.ConnectionOf(connection).backend->TableNames(pattern);
    // Raised before a handle is made, so an empty list leaves find at 0 and nothing to close.
    if (list->names.empty()) RaiseEngineError(AE_NO_TABLE_FOUND, "\"" + pattern + "\".");
    PutText(list->names[0], name, len);
    // The first name has just been given out, so AdsFindNextTable goes on from the second.
    list->next = 1;
    ADSHANDLE h = e.NewHandle();
    e.finds[h] = std::move(list);
    *find = h;
  });
}

UNSIGNED32 AdsFindNextTable(ADSHANDLE, ADSHANDLE find, char* name, UNSIGNED16* len) {
  return EngineCall(__func__, [&] {
    auto& finds = Engine::Instance().finds;
    auto it = finds.find(find);
    if (it == finds.end()) RaiseEngineError(AE_INVALID_HANDLE);
    FindList& list = *it->second;
    // The end of the list is reported as AE_NO_TABLE_FOUND. The list itself stays until
    // AdsFindClose removes it.
    if (list.next >= list.names.size()) RaiseEngineError(AE_NO_TABLE_FOUND);
    PutText(list.names[list.next], name, len);
    // Moved on only after PutText has returned, so a name that could not be delivered is offered
    // again by the next call.
    ++list.next;
  });
}

UNSIGNED32 AdsFindClose(ADSHANDLE, ADSHANDLE find) {
  return EngineCall(__func__, [&] {
    // The erase answers how many entries it removed; 0 means that the handle is unknown or was
    // closed before.
    if (Engine::Instance().finds.erase(find) == 0) RaiseEngineError(AE_INVALID_HANDLE);
  });
}
