#include "report/dataaccess/DataSetQueryDataView.h"

#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/engine/SqlRewriter.h"
#include "platform/runtime/CodePages.h"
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

namespace {

// The result column a layout saved before result columns kept their names still names: the one
// whose name, as the engine generated it then (in the code page, one "_" for each character it
// did not keep), is the name asked for ("my col" for my_col).
TField* FieldByEarlierResultName(TDataSet& aDataSet, const String& aName) {
  for (Integer i = 0; i < aDataSet.FieldCount(); ++i) {
    TField* field = aDataSet.Fields()->Fields(i);
    if (SameText(GeneratedResultColumnName(Utf8ToAnsi(field->FieldName())), aName)) return field;
  }
  return nullptr;
}

}  // namespace

void TdaDataSetQueryDataView::ConnectDataPipelines() {
  TppDBPipeline* pipeline = Pipeline();
  if (!pipeline) return;
  pipeline->SetDataSource(source_);
  pipeline->SetFieldFallback(FieldByEarlierResultName);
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
