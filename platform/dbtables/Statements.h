// Statements, answer tables, batch moves and table deletion at the cursor level, as the
// class library's callers make them on a database: a statement is allocated in a language,
// given properties, prepared, executed into a cursor and freed. SQL runs on the engine's
// statements; a query-by-example text is refused at prepare with
// DBIResults::QueryByExampleNotSupported. Answer tables and batch moves are built under a
// name of their own and put in place only when whole, so a failure leaves nothing half-written
// under the name asked for.
#pragma once

#include <cstdint>

#include "platform/dbtables/EngineErrors.h"
#include "platform/runtime/Types.h"

class TDatabase;

enum TStatementLanguage : UNSIGNED16 { qrylangQBE = 1, qrylangSQL = 2 };
// Statement properties callers set; they are kept and have no effect on the engine.
namespace StatementProperties {
constexpr UNSIGNED32 BlanksAsZero = 0x60023;
constexpr UNSIGNED32 AuxiliaryTables = 0x60026;
}  // namespace StatementProperties

using TStatementHandle = std::uint32_t;

// The database must be connected.
DBIResult AllocStatement(TDatabase& database, TStatementLanguage language, TStatementHandle& statement);
DBIResult SetStatementProperty(TStatementHandle statement, UNSIGNED32 property, UNSIGNED32 value);
// The value a property was given (InvalidParameter when it was never set).
DBIResult GetStatementProperty(TStatementHandle statement, UNSIGNED32 property, UNSIGNED32& value);
DBIResult PrepareStatement(TStatementHandle statement, const String& text);
// The cursor the statement made (0 for a statement without rows); the caller closes it.
DBIResult ExecuteStatement(TStatementHandle statement, ADSHANDLE& cursor);
DBIResult FreeStatement(TStatementHandle statement);

// For tests: the next PrepareStatement answers code (and prepares nothing); the one after runs.
void FailNextPrepareForTest(DBIResult code);

// Makes the cursor's rows (from its first) a table of the database under name; an existing
// table of that name is replaced when overwrite is set, else the call fails.
DBIResult MakeCursorPermanent(TDatabase& database, ADSHANDLE cursor, const String& name, bool overwrite);

// The batch move modes; only copying into a new table is supported.
constexpr UNSIGNED16 BatchMoveCopy = 4;
// Copies every row of the cursor into a new table (replacing one of that name); the first
// problem aborts the move. The driver type is accepted for the callers' sake: every table is
// the engine's.
DBIResult BatchMove(TDatabase& database, ADSHANDLE cursor, const String& name, const String& driverType,
                    UNSIGNED16 mode);

// Deletes a table of the database: NoSuchTable when there is none.
DBIResult DeleteTable(TDatabase& database, const String& name);
