// TdaBDEQueryDataView: the query view over the session of the class library's tables. Its query
// is a TQuery on the session's database, given the query's text after the local-SQL translation.
#pragma once

#include "platform/dbtables/Query.h"
#include "report/dataaccess/DataSetQueryDataView.h"

class TdaBDEQueryDataView : public TdaDataSetQueryDataView {
  KOVAR_CLASS(TdaBDEQueryDataView, TdaDataSetQueryDataView)
  using OwnerType = TComponent;

  explicit TdaBDEQueryDataView(TComponent* AOwner);

  // Puts the class in the data view class list and takes it out again; the library's start-up
  // and its reverse call them.
  static void Register();
  static void Unregister();

  TClass SessionClass() const override;

  TQuery* DataSet() { return static_cast<TQuery*>(Query()); }

 protected:
  void AssignStatement(TObject* aDatabase, const String& aSQL) override;
};
