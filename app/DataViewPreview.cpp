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
#include "report/foundation/PrinterSetup.h"

namespace {

constexpr Integer kColumnGap = 8;
constexpr Integer kRowGap = 4;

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
  std::vector<TColumn> columns;
  Integer total = 0;
  for (Integer i = 0; i < pipeline->GetFieldCount(); ++i) {
    TppField* field = pipeline->GetField(i);
    if (!field) continue;
    TppComponent* label = factory->CreateLabel(report_, header, font_.get(), field);
    TppComponent* value = factory->CreateField(report_, detail, font_.get(), field);
    const Integer width = std::max(label->spWidth(), value->spWidth());
    total += (columns.empty() ? 0 : kColumnGap) + width;
    columns.push_back({label, value, width});
  }
  // Columns that run past an upright page turn it on its side; those that still do not fit
  // go on to a further row, so every field shows on the page.
  if (total > detail->GetSpWidth()) report_->PrinterSetup()->SetOrientation(poLandscape);
  PlaceColumns(columns, header, detail);
}

void TDataViewPreview::PlaceColumns(const std::vector<TColumn>& aColumns, TppBand* aHeader, TppBand* aDetail) {
  const Integer pageWidth = aDetail->GetSpWidth();
  Integer labelHeight = 0, valueHeight = 0;
  for (const TColumn& c : aColumns) {
    labelHeight = std::max(labelHeight, c.Label->spHeight());
    valueHeight = std::max(valueHeight, c.Value->spHeight());
  }
  Integer left = 0, row = 0;
  for (const TColumn& c : aColumns) {
    const Integer width = std::min(c.Width, pageWidth);
    if (left > 0 && left + width > pageWidth) {
      left = 0;
      ++row;
    }
    for (TppComponent* part : {c.Label, c.Value}) {
      part->SetSpLeft(left);
      if (part->spWidth() > width) part->SetSpWidth(width);
    }
    c.Label->SetSpTop(row * (labelHeight + kRowGap));
    c.Value->SetSpTop(row * (valueHeight + kRowGap));
    left += width + kColumnGap;
  }
  const Integer rows = row + 1;
  aHeader->SetSpHeight(std::max(aHeader->GetSpHeight(), rows * (labelHeight + kRowGap)));
  aDetail->SetSpHeight(std::max(aDetail->GetSpHeight(), rows * (valueHeight + kRowGap)));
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
