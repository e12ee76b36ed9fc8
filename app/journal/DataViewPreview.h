// The preview a data view's Preview tool opens in the program: the rows of the view's first
// pipeline as a plain report, one column per field under its alias, shown in the program's
// report preview (the form the journals preview in). Registered by the program's start-up as the
// form of the data preview dialog; showing it shows that preview instead of a window of its own.
#pragma once

#include <memory>
#include <vector>

#include "report/dataaccess/DataViewDialogs.h"
#include "report/engine/DataPipeline.h"

class TFont;
class TppBand;
class TppComponent;
class TppReport;

class TDataViewPreview : public TdaCustomPreviewDataDialog {
  KOVAR_CLASS(TDataViewPreview, TdaCustomPreviewDataDialog)
  using OwnerType = TComponent;

  explicit TDataViewPreview(TComponent* aOwner);
  ~TDataViewPreview() override;

  // Lays out the report over the view's first pipeline.
  void SetDataView(TdaCustomDataView* aDataView) override;

  // The report's preview, modally; mrOk after it closes, mrCancel when the view has no pipeline.
  TModalResult ShowModal() override;

  TppReport* Report() const { return report_; }

 private:
  struct TColumn {
    TppComponent* Label;
    TppComponent* Value;
    Integer Width;  // screen pixels: the wider of the two
  };
  // Left to right across the page; a column that would pass the right edge starts a new row.
  // One row: the headings in the page header over their values. More: each record shows its
  // headings, each row of them over its row of values, so that no value stands under another's.
  void PlaceColumns(const std::vector<TColumn>& aColumns, TppBand* aHeader, TppBand* aDetail);

  // Why the preview will show no row: the view has none, or every row is left out by linked
  // views that skip a master row with no rows of their own; empty when some row prints. Walks
  // the view's rows; RestorePlaces puts them back.
  String EmptyReason();

  // Names the report's preview window after the view.
  void PreviewFormCreate(TObject* Sender);

  // Where a pipeline of the view's module stood before the preview readied and traversed it.
  struct PipelinePlace {
    TppDataPipeline* Pipeline = nullptr;
    bool Active = false;
    TppBookmark Bookmark;
    TppBookmark CurrentRecordBookmark;
    Integer RecordIndex = 0;
    Integer TraversalCount = 0;
    TppDataPipelineState State = 0;
  };
  void SavePlaces(TdaCustomDataView* aDataView);
  // Every pipeline that was open back where it stood, masters before their details; one the
  // preview opened at its first record, moved by no report.
  void RestorePlaces();

  TppReport* report_ = nullptr;  // owned as a component
  std::unique_ptr<TFont> font_;
  std::vector<PipelinePlace> places_;
};
