// The engine calls for SQL statements, transactions and dictionary searches, gathered in one
// place: the engine's statement half is arriving separately, and until it does these answer
// AE_NOT_SUPPORTED (with the engine's last error set), so callers take their error paths.
#pragma once

#include "platform/engine/Ace.h"

namespace detail {

UNSIGNED32 SqlCreateStatement(ADSHANDLE connection, ADSHANDLE* statement);
UNSIGNED32 SqlSetTableReadOnly(ADSHANDLE statement, UNSIGNED16 readOnly);
UNSIGNED32 SqlSetTableType(ADSHANDLE statement, UNSIGNED16 tableType);
UNSIGNED32 SqlPrepare(ADSHANDLE statement, const char* sql);
UNSIGNED32 SqlExecute(ADSHANDLE statement, ADSHANDLE* cursor);
UNSIGNED32 SqlExecuteDirect(ADSHANDLE statement, const char* sql, ADSHANDLE* cursor);
UNSIGNED32 SqlCloseStatement(ADSHANDLE statement);
UNSIGNED32 SqlBeginTransaction(ADSHANDLE connection);
UNSIGNED32 SqlCommitTransaction(ADSHANDLE connection);
UNSIGNED32 SqlRollbackTransaction(ADSHANDLE connection);
// Dictionary objects of a type (10: tables); 5137 ends the search.
UNSIGNED32 DictionaryFindFirst(ADSHANDLE connection, UNSIGNED16 objectType, char* name, UNSIGNED16* len,
                               ADSHANDLE* find);
UNSIGNED32 DictionaryFindNext(ADSHANDLE connection, ADSHANDLE find, char* name, UNSIGNED16* len);
UNSIGNED32 DictionaryFindClose(ADSHANDLE connection, ADSHANDLE find);
// Tables of a folder matching a mask; 5059 ends the search.
UNSIGNED32 TableFindFirst(ADSHANDLE connection, const char* mask, char* name, UNSIGNED16* len, ADSHANDLE* find);
UNSIGNED32 TableFindNext(ADSHANDLE connection, ADSHANDLE find, char* name, UNSIGNED16* len);
UNSIGNED32 TableFindClose(ADSHANDLE connection, ADSHANDLE find);

}  // namespace detail
