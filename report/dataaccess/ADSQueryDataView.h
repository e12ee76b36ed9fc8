// TdaADSQueryDataView: the query view over the session of the database layer, the one programs
// use. Its query is a TAdsQuery on the connection the session keeps for the query's database.
//
// TdaADSQueryDataView (over TdaDataSetQueryDataView) is the concrete view: a TAdsQuery with
// parameter parsing off (a colon in a literal stays text), a data source it owns under the fixed
// name "dsQuery" (so the stored pipeline's reference finds the read view's own), and one
// TppDBPipeline named after the query's pipeline name. Its rebuild refuses a criterion its operator
// cannot take with EDataError before anything runs, then hands the text of GetDataSetSQL to the
// dataset on the connection of the session's database. The view opens its pipeline before the
// report engine does, so it prepares the pipeline's traversal itself: a detail finds its master's
// ranges, and a master learns which details may skip its rows. TdaDataViewClassList
// (DataViewClasses.h) is the locked list of view classes users may make; the concrete view puts
// itself there on first use and at the library's start-up.
#pragma once

#include "adsdb/AdsQuery.h"
#include "report/dataaccess/DataSetQueryDataView.h"

class TdaADSQueryDataView : public TdaDataSetQueryDataView {
  KOVAR_CLASS(TdaADSQueryDataView, TdaDataSetQueryDataView)
  using OwnerType = TComponent;

  explicit TdaADSQueryDataView(TComponent* AOwner);

  // Puts the class in the data view class list and takes it out again; the library's start-up
  // and its reverse call them.
  static void Register();
  static void Unregister();

  TClass SessionClass() const override;

  TAdsQuery* DataSet() { return static_cast<TAdsQuery*>(Query()); }

 protected:
  void AssignStatement(TObject* aDatabase, const String& aSQL) override;
};
