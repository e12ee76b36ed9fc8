#include "app/DataViewPreview.h"

#include <algorithm>

#include "platform/gui/GraphicsObjects.h"
#include "report/dataaccess/DataModule.h"
#include "report/dataaccess/DataView.h"
#include "report/designer/wizards/LayoutFactory.h"
#include "report/engine/Band.h"
#include "report/engine/Component.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/Field.h"
#include "report/engine/Report.h"

namespace {

constexpr Integer kColumnGap = 8;

}  // namespace

TDataViewPreview::TDataViewPreview(TComponent* aOwner)
    : TdaCustomPreviewDataDialog(aOwner), font_(std::make_unique<TFont>()) {
  SetCaption("Preview");
  font_->SetName("Arial");
  font_->SetSize(9);
  report_ = new TppReport(this);
  report_->SetDeviceType("Screen");
}

// The pipeline is the view's: the report lets go of it before the form goes.
TDataViewPreview::~TDataViewPreview() {
  report_->SetDataPipeline(nullptr);
}

void TDataViewPreview::SetDataView(TdaCustomDataView* aDataView) {
  TdaCustomPreviewDataDialog::SetDataView(aDataView);
  if (!aDataView) return;
  SetCaption("Preview: " + aDataView->GetDescription());
  // The views get ready as for a print of their own report: a view out of step with its query
  // takes it (and with it its pipeline's fields), and a detail's master opens with it.
  if (TdaDataModule* module = aDataView->DataModule()) {
    for (int i = 0; i < module->DataViewCount(); ++i)
      if (TdaCustomDataView* view = module->GetDataView(i)) view->BeforeReportPrint();
  } else {
    aDataView->BeforeReportPrint();
  }
  if (aDataView->DataPipelineCount() == 0) return;
  TppDataPipeline* pipeline = aDataView->GetDataPipeline(0);
  const TppLayoutFactory* factory = ppLayoutFactory();
  if (!pipeline || !factory) return;
  report_->SetDataPipeline(pipeline);
  report_->CreateDefaultBands();
  TppBand* header = report_->FindBand(ppBandKindNo::Header);
  TppBand* detail = report_->FindBand(ppBandKindNo::Detail);
  Integer left = 0;
  for (Integer i = 0; i < pipeline->GetFieldCount(); ++i) {
    TppField* field = pipeline->GetField(i);
    if (!field) continue;
    TppComponent* label = factory->CreateLabel(report_, header, font_.get(), field);
    TppComponent* value = factory->CreateField(report_, detail, font_.get(), field);
    const Integer width = std::max(label->spWidth(), value->spWidth());
    label->SetSpLeft(left);
    value->SetSpLeft(left);
    left += width + kColumnGap;
  }
}

TModalResult TDataViewPreview::ShowModal() {
  if (!report_->DataPipeline()) return mrCancel;
  report_->Print();
  return mrOk;
}

void RegisterDataViewPreview() {
  RegisterReplaceableForm(TdaCustomPreviewDataDialog::StaticClass(), TDataViewPreview::StaticClass());
}

void UnregisterDataViewPreview() { UnregisterReplaceableForm(TdaCustomPreviewDataDialog::StaticClass()); }
