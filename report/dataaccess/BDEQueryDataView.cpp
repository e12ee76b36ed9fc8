#include "report/dataaccess/BDEQueryDataView.h"

#include <memory>
#include <mutex>

#include "report/dataaccess/BDESession.h"
#include "report/dataaccess/DataViewClasses.h"

TdaBDEQueryDataView::TdaBDEQueryDataView(TComponent* AOwner)
    : TdaDataSetQueryDataView(AOwner, std::make_unique<TQuery>(nullptr), std::make_unique<TdaBDESession>(nullptr)) {
  Register();
}

void TdaBDEQueryDataView::Register() {
  static std::once_flag once;
  std::call_once(once, [] { TdaDataViewClassList::Instance().Add(StaticClass()); });
}

TClass TdaBDEQueryDataView::SessionClass() const { return TdaBDESession::StaticClass(); }

void TdaBDEQueryDataView::AssignStatement(TObject* aDatabase, const String& aSQL) {
  TdaBDEDataSet::PrepareQuery(*DataSet(), dynamic_cast<TdaBDEDatabase*>(aDatabase), aSQL);
}
