// TdaADSQueryDataView: the query view over the session of the database layer, the one programs
// use. Its query is a TAdsQuery on the connection the session keeps for the query's database.
#pragma once

#include "adsdb/AdsQuery.h"
#include "report/dataaccess/DataSetQueryDataView.h"

class TdaADSQueryDataView : public TdaDataSetQueryDataView {
  KOVAR_CLASS(TdaADSQueryDataView, TdaDataSetQueryDataView)
  using OwnerType = TComponent;

  explicit TdaADSQueryDataView(TComponent* AOwner);

  // Puts the class in the data view class list; the first view made calls it, so may anyone
  // earlier, and only the first call adds it.
  static void Register();

  TClass SessionClass() const override;

  TAdsQuery* DataSet() { return static_cast<TAdsQuery*>(Query()); }

 protected:
  void AssignStatement(TObject* aDatabase, const String& aSQL) override;
};
