#include "report/engine/DataView.h"

#include "platform/components/Reader.h"
#include "platform/gui/Bitmap.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DataPipeline.h"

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
