#include "report/dataaccess/ADSQueryDataView.h"

#include <memory>
#include <mutex>

#include "report/dataaccess/ADSSession.h"
#include "report/dataaccess/DataViewClasses.h"

TdaADSQueryDataView::TdaADSQueryDataView(TComponent* AOwner)
    : TdaDataSetQueryDataView(AOwner, std::make_unique<TAdsQuery>(nullptr), std::make_unique<TdaADSSession>(nullptr)) {
  Register();
  // A colon in a literal, a quoted name or an author's expression is text, not a parameter.
  DataSet()->SetParamCheck(false);
}

void TdaADSQueryDataView::Register() {
  static std::once_flag once;
  std::call_once(once, [] { TdaDataViewClassList::Instance().Add(StaticClass()); });
}

TClass TdaADSQueryDataView::SessionClass() const { return TdaADSSession::StaticClass(); }

void TdaADSQueryDataView::AssignStatement(TObject* aDatabase, const String& aSQL) {
  auto* database = dynamic_cast<TdaADSDatabase*>(aDatabase);
  DataSet()->SetAdsConnection(database ? database->Connection() : nullptr);
  DataSet()->SQL()->SetText(aSQL);
  if (database) database->PrepareStatement(*DataSet());
}
