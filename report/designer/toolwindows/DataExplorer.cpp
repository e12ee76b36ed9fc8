/*
 * Shows data pipelines in a tree and fields in a list, and keeps the order in which list items
 * were selected. The list's events bring that order up to date: the state before a change is noted
 * first and compared with the state after it. GetSelectedFields then turns the order into fields.
 * The order holds plain pointers to list items, so it is emptied before the list's content is
 * replaced.
 */
#include "report/designer/toolwindows/DataExplorer.h"

#include <algorithm>
#include <memory>

#include "report/designer/toolwindows/ListBuilders.h"
#include "report/designer/toolwindows/TreeBuilders.h"
#include "report/engine/Field.h"

TppDataExplorer::TppDataExplorer(TWinControl* aParent, bool aTreeOnTop) : TppCustomReportExplorer(aParent, aTreeOnTop) {
  SetShowCaptions(false);
  ListCaption()->SetVisible(true);
  TreeView()->SetAutoOpen(true);
  TreePanel()->SetHeight(71);
  SetTreeBuilder(std::make_unique<TppDataTreeBuilder>(TreeView()));
  TppReportListView* list = ListView();
  list->SetReadOnly(true);
  list->SetMultiSelect(true);
  list->SetHeight(300);
  SetListBuilder(std::make_unique<TppFieldListBuilder>(list));
  list->OnChanging = TLVChangingEvent(this, &TppDataExplorer::ListItemChanging);
  list->OnChange = TLVChangeEvent(this, &TppDataExplorer::ListItemChanged);
  list->OnBeforeRebuild = TNotifyEvent(this, &TppDataExplorer::ListRebuilding);
}

TppDataExplorer::~TppDataExplorer() {
  // The list belongs to the parent and may outlive this explorer.
  TppReportListView* list = ListView();
  list->OnChanging = nullptr;
  list->OnChange = nullptr;
  list->OnBeforeRebuild = nullptr;
}

void TppDataExplorer::ListItemChanging(TObject* Sender, TListItem* aItem, TItemChange aChange, bool& aAllowChange) {
  (void)Sender, (void)aAllowChange;
  // Only state changes matter here. The value is compared in ListItemChanged to tell a real
  // selection change from other state changes.
  if (aChange == ctState) wasSelected_ = aItem->Selected();
}

void TppDataExplorer::ListItemChanged(TObject* Sender, TListItem* aItem, TItemChange aChange) {
  (void)Sender;
  if (aChange != ctState || aItem->Selected() == wasSelected_) return;
  // Removing the item first prevents duplicates and moves a reselected item to the end: picking B,
  // then A, then dropping and repicking B gives A, B.
  std::erase(selectionOrder_, aItem);
  if (aItem->Selected()) selectionOrder_.push_back(aItem);
  wasSelected_ = aItem->Selected();
}

void TppDataExplorer::GetSelectedFields(std::vector<TppField*>& aList) {
  aList.clear();
  TListItems* items = ListView()->Items();
  for (TListItem* item : selectionOrder_) {
    // Only items the list still holds are read.
    if (items->IndexOf(item) < 0 || !item->Selected()) continue;
    // Items whose data is null or not a field are skipped.
    if (auto* field = dynamic_cast<TppField*>(static_cast<TObject*>(item->Data()))) aList.push_back(field);
  }
}

void TppDataExplorer::TreeViewChange(TObject* Sender, TTreeNode* aNode) {
  // Cleared before the base class reacts, as that may replace the items the order points to.
  selectionOrder_.clear();
  TppCustomReportExplorer::TreeViewChange(Sender, aNode);
}

void TppDataExplorer::SetReport(TObject* aReport) {
  selectionOrder_.clear();
  TppCustomReportExplorer::SetReport(aReport);
}

void TppDataExplorer::ListRebuilding(TObject* Sender) {
  (void)Sender;
  selectionOrder_.clear();
}
