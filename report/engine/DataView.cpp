#include "report/engine/DataView.h"

#include "platform/components/Reader.h"
#include "platform/gui/Bitmap.h"
#include <vector>

#include "report/engine/Band.h"
#include "report/engine/Component.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DataPipeline.h"

namespace {

// Whether a component of the report reads a pipeline: a report without a pipeline of its own
// then prints its bands once around that data, as the crosstab wizard builds it.
bool ComponentsReadData(TppCustomReport* aReport) {
  std::vector<TppCommunicator*> pipelines;
  for (int i = 0; i < aReport->BandCount() && pipelines.empty(); ++i)
    if (TppBand* band = aReport->GetBand(i))
      for (int j = 0; j < band->GetObjectCount() && pipelines.empty(); ++j) band->GetObject(j)->GetDataPipelines(pipelines);
  return !pipelines.empty();
}

}  // namespace

TdaDataView::TdaDataView(TComponent* AOwner) : TppRelative(AOwner) {}

TdaDataView::~TdaDataView() {
  Destroying();
  SetMasterDataView(nullptr);
  if (report_) report_->RemoveNotify(this);
  report_ = nullptr;
}

String TdaDataView::GetDescription() const {
  if (GetDataPipelineCount() == 1)
    if (TppDataPipeline* pipeline = GetDataPipeline(0)) return pipeline->UserName();
  return GetClassDescription();
}

void TdaDataView::SetReport(TppCustomReport* value) {
  if (report_) report_->RemoveNotify(this);
  report_ = value;
  if (report_) report_->AddNotify(this);
  const bool reading = ComponentState().Contains(csLoading) || ComponentState().Contains(csReading);
  if (reading || !report_ || report_->ComponentState().Contains(csLoading)) return;
  if ((report_->Flags() & ppcfTemplateLoading) || report_->DataPipeline()) return;
  // The report keeps the data it was given; the user may still choose the view's in Report > Data.
  if (ComponentsReadData(report_)) return;
  AssignReportPipeline();
}

void TdaDataView::SetMasterDataView(TdaDataView* value) {
  if (master_) master_->RemoveNotify(this);
  master_ = value;
  if (master_) master_->AddNotify(this);
}

void TdaDataView::AssignReportPipeline() {
  if (report_ && GetDataPipelineCount() > 0) report_->SetDataPipeline(GetDataPipeline(0));
}

void TdaDataView::SetReportModified() {
  if (report_) report_->SetModified(true);
}

void TdaDataView::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  if (aOperation != ppopRemove) return;
  if (aCommunicator == report_) report_ = nullptr;
  if (aCommunicator == master_) master_ = nullptr;
}

void TdaDataView::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  // Older layouts named the view's report: read and dropped.
  Filer->DefineProperty("Report", [](TReader& reader) { reader.ReadIdent(); }, nullptr, false);
}

std::unique_ptr<TBitmap> TdaDataView::ClassGlyph(TClass) { return nullptr; }
