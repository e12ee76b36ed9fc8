// The engine calls for SQL statements, transactions and dictionary searches, gathered in one
// place.
#pragma once

#include "platform/engine/Ace.h"

namespace detail {

UNSIGNED32 SqlCreateStatement(ADSHANDLE connection, ADSHANDLE* statement);
UNSIGNED32 SqlSetTableReadOnly(ADSHANDLE statement, UNSIGNED16 readOnly);
UNSIGNED32 SqlSetTableType(ADSHANDLE statement, UNSIGNED16 tableType);
UNSIGNED32 SqlPrepare(ADSHANDLE statement, const char* sql);
UNSIGNED32 SqlExecute(ADSHANDLE statement, ADSHANDLE* cursor);
// The cursor of a query with its columns and no row read; 0 for a statement without rows.
UNSIGNED32 SqlDescribe(ADSHANDLE statement, ADSHANDLE* cursor);
UNSIGNED32 SqlExecuteDirect(ADSHANDLE statement, const char* sql, ADSHANDLE* cursor);
UNSIGNED32 SqlCloseStatement(ADSHANDLE statement);
// Statement options (engine codes as the statement calls take them).
UNSIGNED32 SqlSetTableLockType(ADSHANDLE statement, UNSIGNED16 lockType);
UNSIGNED32 SqlSetTableCharType(ADSHANDLE statement, UNSIGNED16 charType);
UNSIGNED32 SqlSetTableRights(ADSHANDLE statement, UNSIGNED16 rights);
UNSIGNED32 SqlConstrainUpdates(ADSHANDLE statement, UNSIGNED16 constrain);
UNSIGNED32 SqlReadAllColumns(ADSHANDLE statement, UNSIGNED16 readAll);
UNSIGNED32 SqlEnableEncryption(ADSHANDLE statement, const char* password);
UNSIGNED32 SqlSetTablePassword(ADSHANDLE statement, const char* table, const char* password);
// Checks an SQL text's parameters.
UNSIGNED32 SqlGetStatementParams(const char* sql);
// Parameters, by 1-based position.
UNSIGNED32 SqlSetEmpty(ADSHANDLE statement, UNSIGNED32 parameter);
UNSIGNED32 SqlSetString(ADSHANDLE statement, UNSIGNED32 parameter, const char* text, UNSIGNED32 len);
UNSIGNED32 SqlSetLogical(ADSHANDLE statement, UNSIGNED32 parameter, UNSIGNED16 value);
UNSIGNED32 SqlSetDouble(ADSHANDLE statement, UNSIGNED32 parameter, double value);
UNSIGNED32 SqlSetJulian(ADSHANDLE statement, UNSIGNED32 parameter, SIGNED32 julian);
UNSIGNED32 SqlSetMilliseconds(ADSHANDLE statement, UNSIGNED32 parameter, SIGNED32 milliseconds);
// A date and time: Julian day then milliseconds, 32 bits each.
UNSIGNED32 SqlSetTimeStampRaw(ADSHANDLE statement, UNSIGNED32 parameter, const UNSIGNED8* bytes, UNSIGNED32 len);
UNSIGNED32 SqlSetBinary(ADSHANDLE statement, UNSIGNED32 parameter, UNSIGNED16 binaryType, UNSIGNED32 totalLength,
                        UNSIGNED32 offset, const UNSIGNED8* data, UNSIGNED32 len);
// Rows affected by the statement's last run; 5117 when it made a cursor.
UNSIGNED32 SqlGetRowsAffected(ADSHANDLE statement, UNSIGNED32* rows);
UNSIGNED32 SqlBeginTransaction(ADSHANDLE connection);
UNSIGNED32 SqlCommitTransaction(ADSHANDLE connection);
UNSIGNED32 SqlRollbackTransaction(ADSHANDLE connection);
// Dictionary objects of a type (10: tables); 5137 ends the search.
UNSIGNED32 DictionaryFindFirst(ADSHANDLE connection, UNSIGNED16 objectType, char* name, UNSIGNED16* len,
                               ADSHANDLE* find);
UNSIGNED32 DictionaryFindNext(ADSHANDLE connection, ADSHANDLE find, char* name, UNSIGNED16* len);
UNSIGNED32 DictionaryFindClose(ADSHANDLE connection, ADSHANDLE find);
// A table's dictionary property (213: its default index); 5138 when not set.
UNSIGNED32 DictionaryGetTableProperty(ADSHANDLE connection, const char* table, UNSIGNED16 property, char* value,
                                      UNSIGNED16* len);
// Tables of a folder matching a mask; 5059 ends the search.
UNSIGNED32 TableFindFirst(ADSHANDLE connection, const char* mask, char* name, UNSIGNED16* len, ADSHANDLE* find);
UNSIGNED32 TableFindNext(ADSHANDLE connection, ADSHANDLE find, char* name, UNSIGNED16* len);
UNSIGNED32 TableFindClose(ADSHANDLE connection, ADSHANDLE find);

}  // namespace detail
