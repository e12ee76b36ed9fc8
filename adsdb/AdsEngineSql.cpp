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
UNSIGNED32 SqlBeginTransaction(ADSHANDLE) { return NotYetInEngine("AdsBeginTransaction"); }
UNSIGNED32 SqlCommitTransaction(ADSHANDLE) { return NotYetInEngine("AdsCommitTransaction"); }
UNSIGNED32 SqlRollbackTransaction(ADSHANDLE) { return NotYetInEngine("AdsRollbackTransaction"); }
UNSIGNED32 DictionaryFindFirst(ADSHANDLE, UNSIGNED16, char*, UNSIGNED16*, ADSHANDLE*) {
  return NotYetInEngine("AdsDDFindFirstObject");
}
UNSIGNED32 DictionaryFindNext(ADSHANDLE, ADSHANDLE, char*, UNSIGNED16*) { return NotYetInEngine("AdsDDFindNextObject"); }
UNSIGNED32 DictionaryFindClose(ADSHANDLE, ADSHANDLE) { return NotYetInEngine("AdsDDFindClose"); }
UNSIGNED32 TableFindFirst(ADSHANDLE, const char*, char*, UNSIGNED16*, ADSHANDLE*) {
  return NotYetInEngine("AdsFindFirstTable");
}
UNSIGNED32 TableFindNext(ADSHANDLE, ADSHANDLE, char*, UNSIGNED16*) { return NotYetInEngine("AdsFindNextTable"); }
UNSIGNED32 TableFindClose(ADSHANDLE, ADSHANDLE) { return NotYetInEngine("AdsFindClose"); }

}  // namespace detail
