// TppDataExplorer: the data tree window's pair of views: the report's pipelines over the
// fields of the selected one, in a read-only, multi-selecting list that remembers the order in
// which the user picked its items, so that a drop lays the fields out in that order.
//
// `TppDataExplorer` (`report/designer/toolwindows/DataExplorer.h`) keeps the list items in the order the user
// selected them: the list view's `OnChanging` tells it the state before a change, `OnChange` after
// it, and a newly selected item goes to the end of the order. The order names items of the list, so
// it is emptied whenever the items go (a rebuild, another tree node, another report), and only
// items the list still holds are read. `TppDataTreeWindow` (`report/designer/toolwindows/DataTreeWindow.h`)
// hands the fields in that order, with its fonts and choices, to `ppCreateAutoLayout`
// (`report/designer/toolwindows/AutoLayout.h`), which creates the components through the installed layout
// factory and places them with a `TppAutoLayoutTabular` or `TppAutoLayoutVertical` that lives for
// the one drop; the components belong to the report, the layout's lists only name them. The
// window's Layout tab (`TppAutoLayoutManager`, `report/designer/toolwindows/AutoLayoutManager.h`) is made the
// first time the Data tab is left; its controls belong to the window, and every change redraws the
// preview and copies the values back into the window, which keeps them (and saves them) whether or
// not the tab was ever shown.
#pragma once

#include <vector>

#include "report/designer/toolwindows/ReportExplorer.h"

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
