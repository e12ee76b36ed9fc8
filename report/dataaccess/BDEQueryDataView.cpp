/*
 * Hands a TQuery and a TdaBDESession to the base view, which owns both, and sends each statement
 * through TdaBDEDataSet::PrepareQuery, so views and datasets prepare their queries in the same
 * way.
 */
#include "report/dataaccess/BDEQueryDataView.h"

#include <memory>

#include "report/dataaccess/BDESession.h"
#include "report/dataaccess/DataViewClasses.h"

TdaBDEQueryDataView::TdaBDEQueryDataView(TComponent* AOwner)
    : TdaDataSetQueryDataView(AOwner, std::make_unique<TQuery>(nullptr), std::make_unique<TdaBDESession>(nullptr)) {}

void TdaBDEQueryDataView::Register() { TdaDataViewClassList::Instance().Add(StaticClass()); }

void TdaBDEQueryDataView::Unregister() { TdaDataViewClassList::Instance().Remove(StaticClass()); }

TClass TdaBDEQueryDataView::SessionClass() const { return TdaBDESession::StaticClass(); }

void TdaBDEQueryDataView::AssignStatement(TObject* aDatabase, const String& aSQL) {
  // A null or foreign database object casts to null, and PrepareQuery then sets an empty database
  // name instead of throwing.
  TdaBDEDataSet::PrepareQuery(*DataSet(), dynamic_cast<TdaBDEDatabase*>(aDatabase), aSQL);
}
