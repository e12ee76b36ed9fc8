#include "app/journal/DataViewPreview.h"

#include <algorithm>

#include "app/base/ProgramRegistrations.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/GraphicsObjects.h"
#include "report/dataaccess/DataModule.h"
#include "report/dataaccess/DataView.h"
#include "report/designer/wizards/LayoutFactory.h"
#include "report/engine/Band.h"
#include "report/engine/Component.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/Field.h"
#include "report/engine/Report.h"
#include "report/foundation/Forms.h"
#include "report/foundation/PrinterSetup.h"

namespace {

constexpr Integer kColumnGap = 8;
constexpr Integer kRowGap = 4;
constexpr Integer kRecordGap = 12;  // between the records of a view too wide for one row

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
  RestorePlaces();
  report_->SetDataPipeline(nullptr);
}

void TDataViewPreview::SavePlaces(TdaCustomDataView* aDataView) {
  RestorePlaces();
  std::vector<TdaCustomDataView*> views;
  if (TdaDataModule* module = aDataView->DataModule()) {
    for (int i = 0; i < module->DataViewCount(); ++i)
      if (TdaCustomDataView* view = module->GetDataView(i)) views.push_back(view);
  } else {
    views.push_back(aDataView);
  }
  for (TdaCustomDataView* view : views)
    for (int i = 0; i < view->DataPipelineCount(); ++i) {
      TppDataPipeline* pipeline = view->GetDataPipeline(i);
      if (!pipeline) continue;
      PipelinePlace place;
      place.Pipeline = pipeline;
      place.Active = view->Active() && pipeline->GetActive();
      if (place.Active) place.Bookmark = pipeline->GetBookmark();
      place.CurrentRecordBookmark = pipeline->CurrentRecordBookmark();
      place.RecordIndex = pipeline->RecordIndex();
      place.TraversalCount = pipeline->TraversalCount();
      place.State = pipeline->State();
      places_.push_back(place);
    }
  // A master goes back first: its move takes its details to their first record, which their
  // own places then correct.
  auto depth = [](TppDataPipeline* aPipeline) {
    int levels = 0;
    for (TppDataPipeline* master = aPipeline->MasterDataPipeline(); master && levels <= 64;
         master = master->MasterDataPipeline())
      ++levels;
    return levels;
  };
  std::stable_sort(places_.begin(), places_.end(), [&](const PipelinePlace& a, const PipelinePlace& b) {
    return depth(a.Pipeline) < depth(b.Pipeline);
  });
}

void TDataViewPreview::RestorePlaces() {
  std::vector<PipelinePlace> places;
  places.swap(places_);
  for (PipelinePlace& place : places) {
    TppDataPipeline* pipeline = place.Pipeline;
    if (!pipeline->GetActive()) continue;
    // A view the preview opened stays open, as a print of the layout leaves it, and stands as
    // the opening left it: at its first record, moved by no report, so its details show every
    // row again (they follow their master there).
    if (!place.Active) {
      if (!pipeline->IsDetail()) {
        pipeline->CursorFirst();
        daForgetTraversal(pipeline);
      }
      continue;
    }
    // The record index first: a master's details follow its move against the index it stood on
    // (none at all when no report had moved it, so they show every row).
    pipeline->SetRecordIndex(place.RecordIndex);
    pipeline->SetTraversalCount(place.TraversalCount);
    pipeline->GotoBookmark(place.Bookmark);
    pipeline->FreeBookmark(place.Bookmark);
    pipeline->SetCurrentRecordBookmark(place.CurrentRecordBookmark);
    pipeline->RemoveStateFlags(ppdaAllStates);
    pipeline->AddStateFlags(place.State);
    pipeline->SetRecordIndex(place.RecordIndex);
    pipeline->SetTraversalCount(place.TraversalCount);
  }
}

void TDataViewPreview::SetDataView(TdaCustomDataView* aDataView) {
  TdaCustomPreviewDataDialog::SetDataView(aDataView);
  if (!aDataView) return;
  SetCaption("Preview: " + aDataView->GetDescription());
  // The report's preview window is the one the user sees: it bears the view's name, not the
  // preview's general title, and so does the job of a print from it.
  report_->PrinterSetup()->SetDocumentName(aDataView->GetDescription());
  report_->OnPreviewFormCreate = TNotifyEvent(this, &TDataViewPreview::PreviewFormCreate);
  // The preview is a look at the view: every pipeline of its module ends where it stood, so the
  // layout's own report, and a detail previewed again, read from the same places.
  SavePlaces(aDataView);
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
  std::vector<Integer> rowOf;
  Integer left = 0, row = 0;
  for (const TColumn& c : aColumns) {
    const Integer width = std::min(c.Width, pageWidth);
    if (left > 0 && left + width > pageWidth) {
      left = 0;
      ++row;
    }
    // Heading and value take the column's whole width, so a value aligned right (a number, a
    // count) ends under its heading's end, as one aligned left starts under its start.
    for (TppComponent* part : {c.Label, c.Value}) {
      part->SetSpLeft(left);
      part->SetSpWidth(width);
    }
    rowOf.push_back(row);
    left += width + kColumnGap;
  }
  const Integer rows = row + 1;
  if (rows == 1) {
    for (const TColumn& c : aColumns) {
      c.Label->SetSpTop(0);
      c.Value->SetSpTop(0);
    }
    aHeader->SetSpHeight(std::max(aHeader->GetSpHeight(), labelHeight + kRowGap));
    aDetail->SetSpHeight(std::max(aDetail->GetSpHeight(), valueHeight + kRowGap));
    return;
  }
  // Rows of headings over the page would put the last row's headings over the first row's values:
  // each record shows its own headings instead, each row of them over its row of values.
  const Integer rowHeight = labelHeight + valueHeight + kRowGap;
  for (std::size_t i = 0; i < aColumns.size(); ++i) {
    aColumns[i].Label->SetBand(aDetail);
    aColumns[i].Label->SetSpTop(rowOf[i] * rowHeight);
    aColumns[i].Value->SetSpTop(rowOf[i] * rowHeight + labelHeight);
  }
  aHeader->SetVisible(false);
  aDetail->SetSpHeight(std::max(aDetail->GetSpHeight(), rows * rowHeight + kRecordGap));
}

void TDataViewPreview::PreviewFormCreate(TObject*) {
  if (TppForm* form = report_->PreviewForm()) form->SetCaption(Caption());
}

String TDataViewPreview::EmptyReason() {
  auto* pipeline = dynamic_cast<TppDataPipeline*>(report_->DataPipeline());
  TdaCustomDataView* view = DataView();
  if (!pipeline || !view) return String();
  const String name = view->GetDescription();
  // The details that leave out a row of this view having none of their own: with one that keeps
  // every row, every row prints.
  std::vector<TppDataPipeline*> details;
  if (TdaDataModule* module = view->DataModule())
    for (int v = 0; v < module->DataViewCount(); ++v)
      if (TdaCustomDataView* other = module->GetDataView(v))
        for (int i = 0; i < other->DataPipelineCount(); ++i)
          if (TppDataPipeline* detail = other->GetDataPipeline(i); detail && detail->MasterDataPipeline() == pipeline) {
            if (!detail->SkipWhenNoRecords()) return String();
            details.push_back(detail);
          }
  if (!pipeline->GetActive()) pipeline->Open();
  pipeline->First();
  if (pipeline->GetBOF() && pipeline->GetEOF())
    return "The preview is empty: " + name + " has no rows.";
  if (details.empty()) return String();
  // A walk of the rows, each detail following its master: one row with a detail row prints.
  for (; !pipeline->GetEOF(); pipeline->Next())
    for (TppDataPipeline* detail : details)
      if (!(detail->GetBOF() && detail->GetEOF())) return String();
  String linked;
  for (TppDataPipeline* detail : details) linked += (linked.empty() ? "" : ", ") + detail->UserName();
  return "The preview is empty: no row of " + name + " has a row in its linked view " + linked +
         ", and the link leaves out a row that has none. Check the linked fields' values, or let the link keep "
         "every row.";
}

TModalResult TDataViewPreview::ShowModal() {
  if (!report_->DataPipeline()) {
    RestorePlaces();
    return mrCancel;
  }
  // A preview with no row to show says why before it opens, as the journal's empty preview does.
  String reason;
  try {
    reason = EmptyReason();
  } catch (...) {
    RestorePlaces();
    throw;
  }
  if (!reason.empty()) ShowMessage(reason);
  try {
    report_->Print();
  } catch (...) {
    RestorePlaces();
    throw;
  }
  RestorePlaces();
  return mrOk;
}

void RegisterDataViewPreview() {
  RegisterReplaceableForm(TdaCustomPreviewDataDialog::StaticClass(), TDataViewPreview::StaticClass());
}

void UnregisterDataViewPreview() { UnregisterReplaceableForm(TdaCustomPreviewDataDialog::StaticClass()); }
