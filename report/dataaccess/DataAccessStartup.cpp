// Counted start-up and its reverse; a class some other code registered first is left to it.
#include "report/dataaccess/DataAccessStartup.h"

#include <vector>

#include "platform/components/ClassRegistry.h"
#include "platform/runtime/StartupCount.h"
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

// Constant initialisation makes the count ready before any start-up code of other static objects
// runs, so it can be used from there.
constinit TStartupCount gStarts;
// Registered by this start-up, to be taken out by the last Finalize; guarded by the count's lock.
std::vector<TClass> gRegistered;

}  // namespace

// The order counts: start-up registers the classes from first to last, and the last Finalize takes
// them out in reverse.
std::vector<TClass> DataAccessStreamedClasses() {
  return {TppDataDictionary::StaticClass(), TdaDataModule::StaticClass(), TdaCustomDataView::StaticClass(),
          TdaField::StaticClass(),          TdaCalculation::StaticClass(), TdaSQL::StaticClass(),
          TdaCriteria::StaticClass(),       TdaNumericValue::StaticClass(), TdaTable::StaticClass(),
          TdaTableJoin::StaticClass(),      TdaSQLLink::StaticClass(),    TdaLinkBroker::StaticClass(),
          TdaQueryDataView::StaticClass(),  TdaADSQueryDataView::StaticClass(), TdaBDEQueryDataView::StaticClass()};
}

// The body runs on the first call only; later calls just raise the count, so each call needs its
// own FinalizeDataAccessLibrary.
void InitializeDataAccessLibrary() {
  gStarts.Start([] {
    // Views stream their pipelines and fields, which the report engine registers.
    InitializeReportEngineLibrary();
    for (TClass cls : DataAccessStreamedClasses()) {
      // A class whose name is already registered is skipped and not noted in gRegistered, so the
      // last Finalize does not remove it.
      if (GetClass(cls->ClassName())) continue;
      RegisterClass(cls);
      gRegistered.push_back(cls);
    }
    // Each session class is listed before the query view that names it in SessionClass, so a
    // listed view does not precede its session.
    GetSessionClassList().Add(TdaADSSession::SessionTypeName(), TdaADSSession::StaticClass());
    TdaADSQueryDataView::Register();
    GetSessionClassList().Add(TdaBDESession::SessionTypeName(), TdaBDESession::StaticClass());
    TdaBDEQueryDataView::Register();
  });
}

// The last call undoes the start-up: each view leaves before its session, and the report engine,
// started first, is finalized last because the classes here build on it.
void FinalizeDataAccessLibrary() {
  gStarts.Stop([] {
    TdaADSQueryDataView::Unregister();
    GetSessionClassList().Remove(TdaADSSession::SessionTypeName());
    TdaBDEQueryDataView::Unregister();
    GetSessionClassList().Remove(TdaBDESession::SessionTypeName());
    for (auto cls = gRegistered.rbegin(); cls != gRegistered.rend(); ++cls) UnRegisterClass(*cls);
    // An emptied list lets the library be started again; old entries would otherwise be
    // unregistered a second time by the next Finalize.
    gRegistered.clear();
    FinalizeReportEngineLibrary();
  });
}
