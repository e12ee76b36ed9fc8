/*
 * Passes each call to the engine and hands the result code back without raising, so the caller
 * must check it, and do so before another engine call on the thread can replace the last error. A
 * statement goes through create, options, prepare, parameters, execute, row count and close, on
 * the handle that SqlCreateStatement fills in. The dictionary and folder searches run as find
 * first, find next and find close on a find handle. SqlGetStatementParams alone changes a result
 * code on its way out.
 */
#include "adsdb/AdsEngineSql.h"

namespace detail {

UNSIGNED32 SqlCreateStatement(ADSHANDLE connection, ADSHANDLE* statement) {
  return AdsCreateSQLStatement(connection, statement);
}
// The option is not a boolean: TAdsQuery passes 1 for read-only and 2 for live, and uses the same
// pair for rights, constrained updates and reading all columns.
UNSIGNED32 SqlSetTableReadOnly(ADSHANDLE statement, UNSIGNED16 readOnly) {
  return AdsStmtSetTableReadOnly(statement, readOnly);
}
UNSIGNED32 SqlSetTableType(ADSHANDLE statement, UNSIGNED16 tableType) { return AdsStmtSetTableType(statement, tableType); }
UNSIGNED32 SqlPrepare(ADSHANDLE statement, const char* sql) { return AdsPrepareSQL(statement, sql); }
UNSIGNED32 SqlExecute(ADSHANDLE statement, ADSHANDLE* cursor) { return AdsExecuteSQL(statement, cursor); }
// Takes the same arguments as SqlExecute, so a describe-only run in TAdsQuery can follow the same
// path.
UNSIGNED32 SqlDescribe(ADSHANDLE statement, ADSHANDLE* cursor) { return EngineDescribeSQL(statement, cursor); }
// Prepares and runs in one call, which leaves no step between the two for binding parameters.
UNSIGNED32 SqlExecuteDirect(ADSHANDLE statement, const char* sql, ADSHANDLE* cursor) {
  return AdsExecuteSQLDirect(statement, sql, cursor);
}
UNSIGNED32 SqlCloseStatement(ADSHANDLE statement) { return AdsCloseSQLStatement(statement); }
UNSIGNED32 SqlSetTableLockType(ADSHANDLE statement, UNSIGNED16 lockType) {
  return AdsStmtSetTableLockType(statement, lockType);
}
UNSIGNED32 SqlSetTableCharType(ADSHANDLE statement, UNSIGNED16 charType) {
  return AdsStmtSetTableCharType(statement, charType);
}
UNSIGNED32 SqlSetTableRights(ADSHANDLE statement, UNSIGNED16 rights) { return AdsStmtSetTableRights(statement, rights); }
UNSIGNED32 SqlConstrainUpdates(ADSHANDLE statement, UNSIGNED16 constrain) {
  return AdsStmtConstrainUpdates(statement, constrain);
}
UNSIGNED32 SqlReadAllColumns(ADSHANDLE statement, UNSIGNED16 readAll) { return AdsStmtReadAllColumns(statement, readAll); }
UNSIGNED32 SqlEnableEncryption(ADSHANDLE statement, const char* password) {
  return AdsStmtEnableEncryption(statement, password);
}
UNSIGNED32 SqlSetTablePassword(ADSHANDLE statement, const char* table, const char* password) {
  return AdsStmtSetTablePassword(statement, table, password);
}
UNSIGNED32 SqlGetStatementParams(const char* sql) {
  std::string names(4096, '\0');
  // On entry len is the buffer's capacity. It has 16 bits, so a buffer above 65535 bytes would not
  // fit it. The names written are dropped, as only the result code is wanted.
  UNSIGNED16 len = static_cast<UNSIGNED16>(names.size());
  UNSIGNED32 result = AdsGetSQLStmtParams(sql, names.data(), &len);
  // Only a text the engine cannot read counts; a long parameter list is not a fault.
  return result == AE_INSUFFICIENT_BUFFER ? AE_SUCCESS : result;
}
UNSIGNED32 SqlSetEmpty(ADSHANDLE statement, UNSIGNED32 parameter) { return AdsSetEmpty(statement, parameter); }
UNSIGNED32 SqlSetString(ADSHANDLE statement, UNSIGNED32 parameter, const char* text, UNSIGNED32 len) {
  return AdsSetString(statement, parameter, text, len);
}
UNSIGNED32 SqlSetLogical(ADSHANDLE statement, UNSIGNED32 parameter, UNSIGNED16 value) {
  return AdsSetLogical(statement, parameter, value);
}
UNSIGNED32 SqlSetDouble(ADSHANDLE statement, UNSIGNED32 parameter, double value) {
  return AdsSetDouble(statement, parameter, value);
}
UNSIGNED32 SqlSetJulian(ADSHANDLE statement, UNSIGNED32 parameter, SIGNED32 julian) {
  return AdsSetJulian(statement, parameter, julian);
}
UNSIGNED32 SqlSetMilliseconds(ADSHANDLE statement, UNSIGNED32 parameter, SIGNED32 milliseconds) {
  return AdsSetMilliseconds(statement, parameter, milliseconds);
}
UNSIGNED32 SqlSetTimeStampRaw(ADSHANDLE statement, UNSIGNED32 parameter, const UNSIGNED8* bytes, UNSIGNED32 len) {
  return AdsSetTimeStampRaw(statement, parameter, bytes, len);
}
// A value may go over in pieces: totalLength stays the full size while offset and len describe the
// piece. 100000 bytes could be sent as 60000 at offset 0, then 40000 at offset 60000.
UNSIGNED32 SqlSetBinary(ADSHANDLE statement, UNSIGNED32 parameter, UNSIGNED16 binaryType, UNSIGNED32 totalLength,
                        UNSIGNED32 offset, const UNSIGNED8* data, UNSIGNED32 len) {
  return AdsSetBinary(statement, parameter, binaryType, totalLength, offset, data, len);
}
UNSIGNED32 SqlGetRowsAffected(ADSHANDLE statement, UNSIGNED32* rows) {
  return AdsGetRecordCount(statement, ADS_IGNOREFILTERS, rows);
}
UNSIGNED32 SqlBeginTransaction(ADSHANDLE connection) { return AdsBeginTransaction(connection); }
UNSIGNED32 SqlCommitTransaction(ADSHANDLE connection) { return AdsCommitTransaction(connection); }
UNSIGNED32 SqlRollbackTransaction(ADSHANDLE connection) { return AdsRollbackTransaction(connection); }
// The null argument is the parent name, so the search is not narrowed to one parent's objects. len
// is the capacity of name going in and the length coming out, so set it again before each call.
UNSIGNED32 DictionaryFindFirst(ADSHANDLE connection, UNSIGNED16 objectType, char* name, UNSIGNED16* len,
                               ADSHANDLE* find) {
  return AdsDDFindFirstObject(connection, objectType, nullptr, name, len, find);
}
UNSIGNED32 DictionaryFindNext(ADSHANDLE connection, ADSHANDLE find, char* name, UNSIGNED16* len) {
  return AdsDDFindNextObject(connection, find, name, len);
}
UNSIGNED32 DictionaryFindClose(ADSHANDLE connection, ADSHANDLE find) { return AdsDDFindClose(connection, find); }
UNSIGNED32 DictionaryGetTableProperty(ADSHANDLE connection, const char* table, UNSIGNED16 property, char* value,
                                      UNSIGNED16* len) {
  return AdsDDGetTableProperty(connection, table, property, value, len);
}
UNSIGNED32 TableFindFirst(ADSHANDLE connection, const char* mask, char* name, UNSIGNED16* len, ADSHANDLE* find) {
  return AdsFindFirstTable(connection, mask, name, len, find);
}
UNSIGNED32 TableFindNext(ADSHANDLE connection, ADSHANDLE find, char* name, UNSIGNED16* len) {
  return AdsFindNextTable(connection, find, name, len);
}
// Ends a folder search only; a find handle from DictionaryFindFirst belongs to
// DictionaryFindClose, which is a different engine call.
UNSIGNED32 TableFindClose(ADSHANDLE connection, ADSHANDLE find) { return AdsFindClose(connection, find); }

}  // namespace detail
