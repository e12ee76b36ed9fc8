#include "report/dataaccess/DataSetQueryDataView.h"

#include "platform/data/DataSet.h"
#include "platform/runtime/SysUtils.h"
#include "report/dataaccess/SQL.h"
#include "report/dataaccess/Session.h"
#include "report/engine/DBPipeline.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ReportUtils.h"

TdaDataSetQueryDataView::TdaDataSetQueryDataView(TComponent* AOwner, std::unique_ptr<TDataSet> aQuery,
                                                 std::unique_ptr<TdaSession> aSession)
    : TdaQueryDataView(AOwner), query_(std::move(aQuery)), source_(new TDataSource(this)) {
  source_->SetName("dsQuery");
  AttachSession(std::move(aSession));
  source_->SetDataSet(query_.get());
}

TdaDataSetQueryDataView::~TdaDataSetQueryDataView() {
  // The pipelines go before the data source they read.
  FreeChildren();
  delete source_;
  query_->Close();
}

TppDBPipeline* TdaDataSetQueryDataView::Pipeline() const { return dynamic_cast<TppDBPipeline*>(GetDataPipeline(0)); }

void TdaDataSetQueryDataView::CreateDefaults() {
  inherited::CreateDefaults();
  if (GetDataPipelineCount() > 0) return;
  auto* pipeline = new TppDBPipeline(this);
  pipeline->SetAutoCreateFields(false);
  const String name = SQL() ? SQL()->DataPipelineName() : String();
  if (IsValidIdent(name) && !FindComponent(name)) pipeline->SetName(name);
  AddDataPipeline(pipeline);
  if (!name.empty()) pipeline->SetUserName(name);
  ConnectDataPipelines();
}

void TdaDataSetQueryDataView::ConnectDataPipelines() {
  if (TppDBPipeline* pipeline = Pipeline()) pipeline->SetDataSource(source_);
}

void TdaDataSetQueryDataView::UpdateDataSetSQL() {
  query_->Close();
  TdaSQL* sql = SQL();
  if (!sql) return;
  const String problem = sql->CriteriaProblem();
  if (!problem.empty()) throw EDataError(problem);
  TStringList lines;
  sql->GetDataSetSQL(lines);
  AssignStatement(Session() ? Session()->GetDatabaseForName(sql->DatabaseName()) : nullptr, lines.Text());
}
