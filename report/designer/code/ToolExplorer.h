// TraToolExplorer: the code toolbox's tree above its list, in three modes (0 Data: pipelines
// and their fields; 1 Objects: report objects and their scripting members; 2 Language:
// categories and elements). Each mode keeps its own opened nodes and selected item. A press
// on a selected list item that moves 5 pixels drags it (the code editor asks CreateDragText
// for the text).
#pragma once

#include <memory>

#include "report/designer/code/CodeExplorerViews.h"
#include "report/designer/toolwindows/ReportExplorer.h"

class TraToolExplorer : public TppCustomReportExplorer {
  KOVAR_CLASS(TraToolExplorer, TppCustomReportExplorer)

  TraToolExplorer(TWinControl* aParent, bool aTreeOnTop);
  ~TraToolExplorer() override;

  TClass ListViewClass() const override { return TraReportListView::StaticClass(); }
  void RefreshAll() override;

  void SetMode(Byte aMode);
  Byte Mode() const { return mode_; }
  TraReportListView* List() { return static_cast<TraReportListView*>(ListView()); }

 private:
  void ListMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void ListMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);

  Byte mode_ = 0;
  bool hasBuilders_ = false;
  std::unique_ptr<TppTreeStates> treeStates_;
  std::unique_ptr<TppListStates> listStates_;
};
