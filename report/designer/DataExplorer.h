// TppDataExplorer: the data tree window's pair of views: the report's pipelines over the
// fields of the selected one, in a read-only, multi-selecting list that remembers the order in
// which the user picked its items, so that a drop lays the fields out in that order.
#pragma once

#include <vector>

#include "report/designer/ReportExplorer.h"

class TppField;

class TppDataExplorer : public TppCustomReportExplorer {
  KOVAR_CLASS(TppDataExplorer, TppCustomReportExplorer)

  TppDataExplorer(TWinControl* aParent, bool aTreeOnTop);
  ~TppDataExplorer() override;

  // Bound to the list: the selected state before a change, then the order kept after it.
  void ListItemChanging(TObject* Sender, TListItem* aItem, TItemChange aChange, bool& aAllowChange);
  void ListItemChanged(TObject* Sender, TListItem* aItem, TItemChange aChange);
  // The fields of the selected items, in the order they were picked.
  void GetSelectedFields(std::vector<TppField*>& aList);
  void TreeViewChange(TObject* Sender, TTreeNode* aNode) override;
  void SetReport(TObject* aReport) override;

 private:
  // The items go with a rebuild of the list: so does their order.
  void ListRebuilding(TObject* Sender);

  std::vector<TListItem*> selectionOrder_;  // items of the list, not owned
  bool wasSelected_ = false;
};
