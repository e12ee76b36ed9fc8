/*
 * Runs the toolbox's tree and list and swaps their builders when the mode changes. SetMode saves
 * the old mode's state, empties the list, installs the new pair of builders and then restores the
 * new mode's state. The order matters, since a state can only be saved while its items exist and
 * only be restored once they are built again. Mouse handlers on the list start and end the
 * dragging of an item.
 */
#include "report/designer/code/ToolExplorer.h"

#include "report/designer/pictures/ClassImages.h"
#include "report/designer/code/ToolBuilders.h"
#include "report/foundation/ResourceManager.h"

namespace {

// Indexed by mode_, so the order is that of the modes.
constexpr int kExplorerCaptions[] = {916, 918, 917};

}  // namespace

TraToolExplorer::TraToolExplorer(TWinControl* aParent, bool aTreeOnTop) : TppCustomReportExplorer(aParent, aTreeOnTop) {
  TraReportListView* list = List();
  list->SetReadOnly(true);
  list->SetAllowDragReorder(false);
  list->OnMouseDown = TMouseEvent(this, &TraToolExplorer::ListMouseDown);
  list->OnMouseUp = TMouseEvent(this, &TraToolExplorer::ListMouseUp);
  TreeView()->SetReadOnly(true);
  treeStates_ = std::make_unique<TppTreeStates>(TreeView());
  listStates_ = std::make_unique<TppListStates>(list);
}

TraToolExplorer::~TraToolExplorer() {
  // The views belong to the parent and outlive this object.
  List()->OnMouseDown = nullptr;
  List()->OnMouseUp = nullptr;
}

void TraToolExplorer::ListMouseDown(TObject*, TMouseButton Button, TShiftState, Integer, Integer) {
  if (Button == mbLeft && List()->Selected()) List()->BeginDrag(false, 5);
}

void TraToolExplorer::ListMouseUp(TObject*, TMouseButton, TShiftState, Integer, Integer) {
  if (List()->Dragging()) List()->EndDrag(true);
}

void TraToolExplorer::SetMode(Byte aMode) {
  TppReportTreeView* tree = TreeView();
  TraReportListView* list = List();
  const bool hadBuilders = hasBuilders_;
  // Saved before the list is cleared: its selection is part of the state.
  if (hadBuilders) {
    // Here mode_ still names the mode being left. The first call has no builders yet and so
    // nothing to save.
    treeStates_->SaveState(mode_);
    listStates_->SaveState(mode_);
  }
  list->BeginUpdate();
  list->ClearItems();
  if (hadBuilders) {
    // This update is opened only when old builders are removed, and it is closed further down
    // under the same condition.
    tree->BeginUpdate();
    SetTreeBuilder(nullptr);
    SetListBuilder(nullptr);
  }
  tree->BeginUpdate();
  list->BeginUpdate();
  // A mode above 2 falls back to 0, so 3 shows the data mode and mode_ stays a valid index for the
  // captions.
  mode_ = aMode > 2 ? 0 : aMode;
  std::unique_ptr<TppTreeBuilder> treeBuilder;
  std::unique_ptr<TppListBuilder> listBuilder;
  // Language entries are not report classes, so that mode goes without class images.
  tree->SetClassImages(mode_ == 2 ? nullptr : ClassImages());
  list->SetClassImages(mode_ == 2 ? nullptr : ClassImages());
  if (mode_ == 0) {
    treeBuilder = std::make_unique<TppDataTreeBuilder>(tree);
    listBuilder = std::make_unique<TraFieldListBuilder>(list);
  } else if (mode_ == 1) {
    auto objects = std::make_unique<TppReportObjectTreeBuilder>(tree);
    objects->GroupsAsNodes = true;
    treeBuilder = std::move(objects);
    listBuilder = std::make_unique<TraPropertyListBuilder>(list);
  } else {
    treeBuilder = std::make_unique<TraLanguageTreeBuilder>(tree);
    listBuilder = std::make_unique<TraLanguageListBuilder>(list);
  }
  SetTreeBuilder(std::move(treeBuilder));
  SetListBuilder(std::move(listBuilder));
  hasBuilders_ = true;
  SetTreeCaption(ppLoadStr(kExplorerCaptions[mode_]));
  // The tree is built before its state comes back, and the list after the tree.
  tree->EndUpdate();
  // Tests hadBuilders because hasBuilders_ is already true by now; using that would close one
  // update too many on the first call.
  if (hadBuilders) tree->EndUpdate();
  treeStates_->RestoreState(mode_);
  list->EndUpdate();
  list->EndUpdate();
  listStates_->RestoreState(mode_);
}

void TraToolExplorer::RefreshAll() {
  TppCustomReportExplorer::RefreshAll();
  SetTreeCaption(ppLoadStr(kExplorerCaptions[mode_]));
}
