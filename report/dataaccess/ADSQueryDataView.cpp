/*
 * Binds the general query data view to this database layer. The constructor gives the base its
 * query and session, SessionClass names that same session class, and AssignStatement readies the
 * query for each new statement.
 */
#include "report/dataaccess/ADSQueryDataView.h"

#include <memory>

#include "report/dataaccess/ADSSession.h"
#include "report/dataaccess/DataViewClasses.h"

TdaADSQueryDataView::TdaADSQueryDataView(TComponent* AOwner)
    : TdaDataSetQueryDataView(AOwner, std::make_unique<TAdsQuery>(nullptr), std::make_unique<TdaADSSession>(nullptr)) {
  // A colon in a literal, a quoted name or an author's expression is text, not a parameter.
  DataSet()->SetParamCheck(false);
}

void TdaADSQueryDataView::Register() { TdaDataViewClassList::Instance().Add(StaticClass()); }

void TdaADSQueryDataView::Unregister() { TdaDataViewClassList::Instance().Remove(StaticClass()); }

TClass TdaADSQueryDataView::SessionClass() const { return TdaADSSession::StaticClass(); }

void TdaADSQueryDataView::AssignStatement(TObject* aDatabase, const String& aSQL) {
  auto* database = dynamic_cast<TdaADSDatabase*>(aDatabase);
  // Null or another kind of database leaves the query without a connection.
  DataSet()->SetAdsConnection(database ? database->Connection() : nullptr);
  DataSet()->SQL()->SetText(aSQL);
  // Last, because PrepareStatement expects the SQL text to be set.
  if (database) database->PrepareStatement(*DataSet());
}
