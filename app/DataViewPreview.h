// The preview a data view's Preview tool opens in the program: the rows of the view's first
// pipeline as a plain report, one column per field under its alias, in the report preview's
// viewer. Registered by the program's start-up as the form of the data preview dialog.
#pragma once

#include <memory>

#include "report/dataaccess/DataViewDialogs.h"

class TButton;
class TFont;
class TppReport;
class TppViewer;

class TDataViewPreview : public TdaCustomPreviewDataDialog {
  KOVAR_CLASS(TDataViewPreview, TdaCustomPreviewDataDialog)
  using OwnerType = TComponent;

  explicit TDataViewPreview(TComponent* aOwner);
  ~TDataViewPreview() override;

  // Lays out the report over the view's first pipeline.
  void SetDataView(TdaCustomDataView* aDataView) override;

  TppReport* Report() const { return report_; }
  TppViewer* Viewer() const { return viewer_; }
  TButton* btnClose = nullptr;

 protected:
  // Generates the pages when the form shows.
  void DoShow() override;

 private:
  TppReport* report_ = nullptr;  // owned as a component
  TppViewer* viewer_ = nullptr;  // owned as a component
  std::unique_ptr<TFont> font_;
};

void RegisterDataViewPreview();
void UnregisterDataViewPreview();
