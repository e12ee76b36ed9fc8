#include "report/dataaccess/BDEQueryDataView.h"

#include <memory>
#include <mutex>

#include "platform/runtime/SysUtils.h"
#include "report/dataaccess/BDESession.h"
#include "report/dataaccess/DataViewClasses.h"
#include "report/dataaccess/SQL.h"
#include "report/engine/DBPipeline.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ReportUtils.h"

TdaBDEQueryDataView::TdaBDEQueryDataView(TComponent* AOwner)
    : TdaQueryDataView(AOwner), source_(new TDataSource(this)) {
  source_->SetName("dsQuery");
  Register();
  AttachSession(std::make_unique<TdaBDESession>(nullptr));
  source_->SetDataSet(&query_);
}

TdaBDEQueryDataView::~TdaBDEQueryDataView() {
  // The pipelines go before the data source they read.
  FreeChildren();
  delete source_;
  query_.Close();
}

void TdaBDEQueryDataView::Register() {
  static std::once_flag once;
  std::call_once(once, [] { TdaDataViewClassList::Instance().Add(StaticClass()); });
}

TClass TdaBDEQueryDataView::SessionClass() const { return TdaBDESession::StaticClass(); }

TppDBPipeline* TdaBDEQueryDataView::Pipeline() const { return dynamic_cast<TppDBPipeline*>(GetDataPipeline(0)); }

void TdaBDEQueryDataView::CreateDefaults() {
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

void TdaBDEQueryDataView::ConnectDataPipelines() {
  if (TppDBPipeline* pipeline = Pipeline()) pipeline->SetDataSource(source_);
}

void TdaBDEQueryDataView::UpdateDataSetSQL() {
  query_.Close();
  TdaSQL* sql = SQL();
  if (!sql) return;
  for (int i = 0; i < sql->CriteriaCount(); ++i) {
    const String problem = sql->CriteriaValueProblem(sql->Criteria(i));
    if (!problem.empty())
      throw EDataError("TdaSQL.ValidateCriteria: " + sql->CriteriaDisplayText(sql->Criteria(i)) + ": " + problem);
  }
  TStringList lines;
  sql->GetDataSetSQL(lines);
  auto* database = Session() ? dynamic_cast<TdaBDEDatabase*>(Session()->GetDatabaseForName(sql->DatabaseName())) : nullptr;
  TdaBDEDataSet::PrepareQuery(query_, database, lines.Text());
}
