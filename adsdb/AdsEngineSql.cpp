#include "adsdb/AdsEngineSql.h"

#include "platform/engine/EngineError.h"

namespace detail {

namespace {

UNSIGNED32 NotYetInEngine(const char* function) {
  return RecordEngineError(AE_NOT_SUPPORTED, std::string(function) + " is not supported by this engine.");
}

}  // namespace

UNSIGNED32 SqlCreateStatement(ADSHANDLE, ADSHANDLE*) { return NotYetInEngine("AdsCreateSQLStatement"); }
UNSIGNED32 SqlSetTableReadOnly(ADSHANDLE, UNSIGNED16) { return NotYetInEngine("AdsStmtSetTableReadOnly"); }
UNSIGNED32 SqlSetTableType(ADSHANDLE, UNSIGNED16) { return NotYetInEngine("AdsStmtSetTableType"); }
UNSIGNED32 SqlPrepare(ADSHANDLE, const char*) { return NotYetInEngine("AdsPrepareSQL"); }
UNSIGNED32 SqlExecute(ADSHANDLE, ADSHANDLE*) { return NotYetInEngine("AdsExecuteSQL"); }
UNSIGNED32 SqlExecuteDirect(ADSHANDLE, const char*, ADSHANDLE*) { return NotYetInEngine("AdsExecuteSQLDirect"); }
UNSIGNED32 SqlCloseStatement(ADSHANDLE) { return NotYetInEngine("AdsCloseSQLStatement"); }
UNSIGNED32 SqlSetTableLockType(ADSHANDLE, UNSIGNED16) { return NotYetInEngine("AdsStmtSetTableLockType"); }
UNSIGNED32 SqlSetTableCharType(ADSHANDLE, UNSIGNED16) { return NotYetInEngine("AdsStmtSetTableCharType"); }
UNSIGNED32 SqlSetTableRights(ADSHANDLE, UNSIGNED16) { return NotYetInEngine("AdsStmtSetTableRights"); }
UNSIGNED32 SqlConstrainUpdates(ADSHANDLE, UNSIGNED16) { return NotYetInEngine("AdsStmtConstrainUpdates"); }
UNSIGNED32 SqlReadAllColumns(ADSHANDLE, UNSIGNED16) { return NotYetInEngine("AdsStmtReadAllColumns"); }
UNSIGNED32 SqlEnableEncryption(ADSHANDLE, const char*) { return NotYetInEngine("AdsStmtEnableEncryption"); }
UNSIGNED32 SqlSetTablePassword(ADSHANDLE, const char*, const char*) { return NotYetInEngine("AdsStmtSetTablePassword"); }
// Until the engine parses statements every text is taken; the engine reports bad ones on use.
UNSIGNED32 SqlGetStatementParams(const char*) { return AE_SUCCESS; }
UNSIGNED32 SqlSetEmpty(ADSHANDLE, UNSIGNED32) { return NotYetInEngine("AdsSetEmpty"); }
UNSIGNED32 SqlSetString(ADSHANDLE, UNSIGNED32, const char*, UNSIGNED32) { return NotYetInEngine("AdsSetString"); }
UNSIGNED32 SqlSetLogical(ADSHANDLE, UNSIGNED32, UNSIGNED16) { return NotYetInEngine("AdsSetLogical"); }
UNSIGNED32 SqlSetDouble(ADSHANDLE, UNSIGNED32, double) { return NotYetInEngine("AdsSetDouble"); }
UNSIGNED32 SqlSetJulian(ADSHANDLE, UNSIGNED32, SIGNED32) { return NotYetInEngine("AdsSetJulian"); }
UNSIGNED32 SqlSetMilliseconds(ADSHANDLE, UNSIGNED32, SIGNED32) { return NotYetInEngine("AdsSetMilliseconds"); }
UNSIGNED32 SqlSetTimeStampRaw(ADSHANDLE, UNSIGNED32, const UNSIGNED8*, UNSIGNED32) {
  return NotYetInEngine("AdsSetTimeStampRaw");
}
UNSIGNED32 SqlSetBinary(ADSHANDLE, UNSIGNED32, UNSIGNED16, UNSIGNED32, UNSIGNED32, const UNSIGNED8*, UNSIGNED32) {
  return NotYetInEngine("AdsSetBinary");
}
UNSIGNED32 SqlGetRowsAffected(ADSHANDLE, UNSIGNED32*) { return NotYetInEngine("AdsGetRecordCount"); }
UNSIGNED32 SqlBeginTransaction(ADSHANDLE) { return NotYetInEngine("AdsBeginTransaction"); }
UNSIGNED32 SqlCommitTransaction(ADSHANDLE) { return NotYetInEngine("AdsCommitTransaction"); }
UNSIGNED32 SqlRollbackTransaction(ADSHANDLE) { return NotYetInEngine("AdsRollbackTransaction"); }
UNSIGNED32 DictionaryFindFirst(ADSHANDLE, UNSIGNED16, char*, UNSIGNED16*, ADSHANDLE*) {
  return NotYetInEngine("AdsDDFindFirstObject");
}
UNSIGNED32 DictionaryFindNext(ADSHANDLE, ADSHANDLE, char*, UNSIGNED16*) { return NotYetInEngine("AdsDDFindNextObject"); }
UNSIGNED32 DictionaryFindClose(ADSHANDLE, ADSHANDLE) { return NotYetInEngine("AdsDDFindClose"); }
UNSIGNED32 DictionaryGetTableProperty(ADSHANDLE, const char*, UNSIGNED16, char*, UNSIGNED16*) {
  return NotYetInEngine("AdsDDGetTableProperty");
}
UNSIGNED32 TableFindFirst(ADSHANDLE, const char*, char*, UNSIGNED16*, ADSHANDLE*) {
  return NotYetInEngine("AdsFindFirstTable");
}
UNSIGNED32 TableFindNext(ADSHANDLE, ADSHANDLE, char*, UNSIGNED16*) { return NotYetInEngine("AdsFindNextTable"); }
UNSIGNED32 TableFindClose(ADSHANDLE, ADSHANDLE) { return NotYetInEngine("AdsFindClose"); }

}  // namespace detail
