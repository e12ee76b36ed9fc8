// TdaDataSetQueryDataView: a query view whose rows come from one query of the class library's
// kind (a TDataSet). It owns that query, a data source over it and one dataset pipeline named
// after the query's pipeline name; the concrete view of a session says only which query and
// session it uses and how the query reaches the session's database. A field name the query's
// result lacks reaches the column the engine once named so (GeneratedResultColumnName): layouts
// saved before result columns kept their names print them still.
#pragma once

#include <memory>

#include "platform/data/DataSource.h"
#include "report/dataaccess/QueryDataView.h"

class TppDBPipeline;

class TdaDataSetQueryDataView : public TdaQueryDataView {
  KOVAR_CLASS(TdaDataSetQueryDataView, TdaQueryDataView)

  // The view owns the query and the session.
  TdaDataSetQueryDataView(TComponent* AOwner, std::unique_ptr<TDataSet> aQuery, std::unique_ptr<TdaSession> aSession);
  ~TdaDataSetQueryDataView() override;

  bool ClassIsAvailable() const override { return true; }

  TDataSource* DataSource() { return source_; }
  TppDBPipeline* Pipeline() const;

  // The query, and the pipeline when the view has none.
  void CreateDefaults() override;

 protected:
  TDataSet* Query() const { return query_.get(); }

  void ConnectDataPipelines() override;
  // Closes the query; a criterion whose value its operator cannot take raises EDataError before
  // anything runs; then hands the query's text as it stands to AssignStatement.
  void UpdateDataSetSQL() override;
  // Gives the closed query the statement on the session's database of the query (null when the
  // session has none of that name).
  virtual void AssignStatement(TObject* aDatabase, const String& aSQL) = 0;

 private:
  std::unique_ptr<TDataSet> query_;
  // Owned by the view under a fixed name, so that the pipeline's stored reference to it reads
  // back as the new view's own.
  TDataSource* source_;
};
