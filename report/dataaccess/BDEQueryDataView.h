// TdaBDEQueryDataView: the query view over the session of the class library's tables. It owns a
// TQuery that runs the query's text after the local-SQL translation, a data source over it, and
// one dataset pipeline named after the query's pipeline name.
#pragma once

#include "platform/data/DataSource.h"
#include "platform/dbtables/Query.h"
#include "report/dataaccess/QueryDataView.h"

class TppDBPipeline;

class TdaBDEQueryDataView : public TdaQueryDataView {
  KOVAR_CLASS(TdaBDEQueryDataView, TdaQueryDataView)
  using OwnerType = TComponent;

  explicit TdaBDEQueryDataView(TComponent* AOwner);
  ~TdaBDEQueryDataView() override;

  // Puts the class in the data view class list; only the first call adds it.
  static void Register();

  TClass SessionClass() const override;
  bool ClassIsAvailable() const override { return true; }

  TQuery* DataSet() { return &query_; }
  TDataSource* DataSource() { return source_; }
  TppDBPipeline* Pipeline() const;

  void CreateDefaults() override;

 protected:
  void ConnectDataPipelines() override;
  // Closes the dataset and gives it the query's text, translated, on the database the session
  // keeps for the query's database name; a criterion its operator cannot take raises EDataError
  // before anything runs.
  void UpdateDataSetSQL() override;

 private:
  TQuery query_{nullptr};
  // Owned by the view under a fixed name, so the pipeline's stored reference reads back as the
  // new view's own.
  TDataSource* source_;
};
