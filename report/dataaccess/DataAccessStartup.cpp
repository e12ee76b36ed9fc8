// Counted start-up and its reverse; a class some other code registered first is left to it.
#include "report/dataaccess/DataAccessStartup.h"

#include <mutex>

#include "platform/components/ClassRegistry.h"
#include "report/dataaccess/ADSQueryDataView.h"
#include "report/dataaccess/ADSSession.h"
#include "report/dataaccess/BDEQueryDataView.h"
#include "report/dataaccess/BDESession.h"
#include "report/dataaccess/Criteria.h"
#include "report/dataaccess/DataDictionary.h"
#include "report/dataaccess/DataModule.h"
#include "report/dataaccess/DataView.h"
#include "report/dataaccess/Field.h"
#include "report/dataaccess/SQL.h"
#include "report/dataaccess/Table.h"
#include "report/engine/ReportEngineStartup.h"

namespace {

struct DataAccessStartupState {
  std::mutex lock;
  int count = 0;
  std::vector<TClass> registered;  // by this start-up, to be taken out by the last Finalize
};

DataAccessStartupState& TheState() {
  static DataAccessStartupState state;
  return state;
}

}  // namespace

std::vector<TClass> DataAccessStreamedClasses() {
  return {TppDataDictionary::StaticClass(), TdaDataModule::StaticClass(), TdaCustomDataView::StaticClass(),
          TdaField::StaticClass(),          TdaCalculation::StaticClass(), TdaSQL::StaticClass(),
          TdaCriteria::StaticClass(),       TdaNumericValue::StaticClass(), TdaTable::StaticClass(),
          TdaTableJoin::StaticClass(),      TdaSQLLink::StaticClass(),    TdaLinkBroker::StaticClass(),
          TdaQueryDataView::StaticClass(),  TdaADSQueryDataView::StaticClass(), TdaBDEQueryDataView::StaticClass()};
}

void InitializeDataAccessLibrary() {
  DataAccessStartupState& state = TheState();
  std::lock_guard guard(state.lock);
  if (state.count++ > 0) return;
  // Views stream their pipelines and fields, which the report engine registers.
  InitializeReportEngineLibrary();
  for (TClass cls : DataAccessStreamedClasses()) {
    if (GetClass(cls->ClassName())) continue;
    RegisterClass(cls);
    state.registered.push_back(cls);
  }
  GetSessionClassList().Add(TdaADSSession::SessionTypeName(), TdaADSSession::StaticClass());
  TdaADSQueryDataView::Register();
  GetSessionClassList().Add(TdaBDESession::SessionTypeName(), TdaBDESession::StaticClass());
  TdaBDEQueryDataView::Register();
}

void FinalizeDataAccessLibrary() {
  DataAccessStartupState& state = TheState();
  std::lock_guard guard(state.lock);
  if (state.count == 0 || --state.count > 0) return;
  GetSessionClassList().Remove(TdaADSSession::SessionTypeName());
  GetSessionClassList().Remove(TdaBDESession::SessionTypeName());
  for (auto cls = state.registered.rbegin(); cls != state.registered.rend(); ++cls) UnRegisterClass(*cls);
  state.registered.clear();
  FinalizeReportEngineLibrary();
}
