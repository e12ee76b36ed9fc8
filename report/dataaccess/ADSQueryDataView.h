// TdaADSQueryDataView: the query view over the session of the database layer, the one programs
// use. It owns a TAdsQuery that runs the query's text, a data source over it, and one dataset
// pipeline named after the query's pipeline name.
#pragma once

#include "adsdb/AdsQuery.h"
#include "platform/data/DataSource.h"
#include "report/dataaccess/QueryDataView.h"

class TppDBPipeline;

class TdaADSQueryDataView : public TdaQueryDataView {
  KOVAR_CLASS(TdaADSQueryDataView, TdaQueryDataView)
  using OwnerType = TComponent;

  explicit TdaADSQueryDataView(TComponent* AOwner);
  ~TdaADSQueryDataView() override;

  // Puts the class in the data view class list; the first view made calls it, so may anyone
  // earlier, and only the first call adds it.
  static void Register();

  TClass SessionClass() const override;
  bool ClassIsAvailable() const override { return true; }

  TAdsQuery* DataSet() { return &query_; }
  TDataSource* DataSource() { return source_; }
  TppDBPipeline* Pipeline() const;

  // The query, and the pipeline when the view has none.
  void CreateDefaults() override;

 protected:
  void ConnectDataPipelines() override;
  // Closes the dataset and gives it the query's text as it stands, on the connection the
  // session keeps for the query's database; a criterion whose value its operator cannot take
  // raises EDataError before anything runs.
  void UpdateDataSetSQL() override;

 private:
  TAdsQuery query_{nullptr};
  // Owned by the view under a fixed name, so that the pipeline's stored reference to it reads
  // back as the new view's own.
  TDataSource* source_;
};
