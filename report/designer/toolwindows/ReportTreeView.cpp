/*
 * Shows a report as a tree filled by an attached builder, and holds the designer's shared help
 * call and the saved tree states. SetReport, SetAutoOpen, Refresh and the EndUpdate closing the
 * outermost batch lead to Rebuild, where the builder makes the nodes. Node lookup, adding and
 * removing also go through the builder, so without one nothing is found or changed. A node's Data
 * pointer gives the selected object. Tree states record nodes by position, not by object, so they
 * fit a tree rebuilt in the same order.
 */
#include "report/designer/toolwindows/ReportTreeView.h"

#include <algorithm>

#include "report/designer/pictures/ClassImages.h"
#include "report/designer/toolwindows/TreeBuilders.h"
#include "report/engine/ChildReport.h"
#include "report/foundation/Communicator.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/ReportUtils.h"

TppReportTreeView::TppReportTreeView(TComponent* aOwner) : TTreeView(aOwner) {
  SetHideSelection(false);
  OnKeyDown = TKeyEvent(this, &TppReportTreeView::KeyDown);
}

TppReportTreeView::~TppReportTreeView() {
  // Set before detaching, so that a Rebuild called meanwhile does nothing.
  destroying_ = true;
  SetBuilder(nullptr);
}

void TppReportTreeView::DoAfterRebuild() { OnAfterRebuild.CallIfAssigned(this); }

void TppReportTreeView::DoBeforeRebuild() { OnBeforeRebuild.CallIfAssigned(this); }

void TppReportTreeView::DoStatusMessage(const String& aMessage) { OnStatusMessage.CallIfAssigned(this, aMessage); }

TObject* TppReportTreeView::GetSelectedObject() {
  TTreeNode* node = Selected();
  return node ? static_cast<TObject*>(node->Data()) : nullptr;
}

void TppReportTreeView::SetReport(TObject* aReport) {
  report_ = aReport;
  Rebuild();
}

// The old builder lets go of the view before the new one takes it. No Rebuild is called here, so
// the caller decides when the nodes are made.
void TppReportTreeView::SetBuilder(TppTreeBuilder* aBuilder) {
  if (builder_ == aBuilder) return;
  if (builder_) builder_->SetTreeView(nullptr);
  builder_ = aBuilder;
  if (builder_) builder_->SetTreeView(this);
}

void TppReportTreeView::SetAutoOpen(bool value) {
  autoOpen_ = value;
  Rebuild();
}

void TppReportTreeView::SetClassImages(TppClassImageList* aImages) {
  imageList_ = aImages;
  SetImages(aImages);
}

void TppReportTreeView::KeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
  (void)Sender, (void)Shift;
  if (Key == VK_F1 && builder_) ShowHelp();
}

void TppReportTreeView::EndUpdate() {
  if (updateCount_ == 0) return;
  if (--updateCount_ == 0) Rebuild();
}

void TppReportTreeView::Rebuild() {
  if (destroying_ || updateCount_ > 0) return;
  DoBeforeRebuild();
  rebuilding_ = true;
  Items()->BeginUpdate();
  // Whatever the builder does, updates resume and the after-rebuild event runs.
  struct TResume {
    TppReportTreeView* view;
    ~TResume() {
      view->Items()->EndUpdate();
      // The flag stays true through Build, the automatic opening and EndUpdate, and is cleared
      // just before the after-rebuild event.
      view->rebuilding_ = false;
      view->DoAfterRebuild();
    }
  } resume{this};
  if (builder_) builder_->Build();
  TTreeNode* first = Items()->GetFirstNode();
  // Opens the first node unless it is open already. For a child report the node at index 1 is
  // opened with it.
  if (autoOpen_ && first && !first->Expanded()) {
    first->Expand(false);
    if (dynamic_cast<TppChildReport*>(report_) && Items()->Count() > 1) Items()->Item(1)->Expand(false);
  }
}

void TppReportTreeView::Refresh() { Rebuild(); }

void TppReportTreeView::AddObject(TObject* aObject) {
  if (builder_) builder_->AddNode(aObject);
}

void TppReportTreeView::RemoveObject(TObject* aObject) {
  if (builder_) builder_->RemoveNode(aObject);
}

void TppReportTreeView::ObjectChanged(TObject* aObject) {
  TTreeNode* node = nullptr;
  if (!FindNode(aObject, node)) return;
  // A text that differs from the user name is replaced in place. Otherwise the node is removed and
  // added again, and the selected object is looked up afresh, since its old node may be gone.
  if (auto* communicator = dynamic_cast<TppCommunicator*>(aObject);
      communicator && node->Text() != communicator->UserName()) {
    node->SetText(communicator->UserName());
    return;
  }
  TObject* selected = GetSelectedObject();
  RemoveObject(aObject);
  AddObject(aObject);
  SelectObject(selected);
}

void TppReportTreeView::SelectObject(TObject* aObject) {
  TTreeNode* node = nullptr;
  if (FindNode(aObject, node)) SetSelected(node);
}

// The output is cleared first, so it is null when there is no builder.
bool TppReportTreeView::FindNode(TObject* aObject, TTreeNode*& aNode) const {
  aNode = nullptr;
  return builder_ && builder_->FindNode(aObject, aNode);
}

bool TppReportTreeView::FindNodeByName(const String& aName, TTreeNode*& aNode) const {
  aNode = nullptr;
  return builder_ && builder_->FindNodeByName(aName, aNode);
}

void TppReportTreeView::ShowHelp() {
  if (!builder_) return;
  String keyword, file;
  builder_->GetHelpKeyword(keyword);
  builder_->GetHelpFile(file);
  ppShowDesignerHelp(this, OnHelp, file, keyword);
}

void TppReportTreeView::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TTreeView::MouseDown(Button, Shift, X, Y);
  if (allowDrag_ && GetNodeAt(X, Y)) BeginDrag(false);
}

// The strings are copies, so changes made by the handler stay within this call.
void ppShowDesignerHelp(TObject* aSender, const TppHelpEvent& aHandler, String aHelpFile, String aKeyword) {
  const String root = ppGetIDERootDir();
  // The folder is added before the handler runs, so it sees the full path: root C:\App and file
  // a.hlp give C:\App\Help\a.hlp. A path the handler puts in is used unchanged.
  if (!root.empty() && !aHelpFile.empty()) aHelpFile = root + "\\Help\\" + aHelpFile;
  bool callHelp = true;
  aHandler.CallIfAssigned(aSender, aHelpFile, aKeyword, callHelp);
  // The handler can stop the call by clearing the flag or emptying the file name.
  if (callHelp && !aHelpFile.empty()) ppShowHelp('A', aHelpFile, &aKeyword);
}

// ---- tree states ----

void TppTreeStates::SaveState(int aSlot) {
  if (!treeView_ || aSlot < 0 || aSlot >= SlotCount) return;
  TSlot& slot = slots_[static_cast<size_t>(aSlot)];
  slot.valid = true;
  // The flags are collected anew at each save, one per node in walking order, and nodes from
  // NodeCount on are not recorded.
  slot.open.clear();
  int index = 0;
  for (TTreeNode* node = treeView_->Items()->GetFirstNode(); node && index < NodeCount; node = node->GetNext(), ++index) {
    slot.open.push_back(node->Expanded() ? 1 : 0);
    if (node->Selected()) slot.selected = index;
  }
}

bool TppTreeStates::RestoreState(int aSlot) {
  if (!treeView_ || aSlot < 0 || aSlot >= SlotCount) return false;
  const TSlot& slot = slots_[static_cast<size_t>(aSlot)];
  // False tells the caller that nothing was restored.
  if (!slot.valid || slot.selected < 0) return false;
  TTreeNodes* items = treeView_->Items();
  items->BeginUpdate();
  int index = 0;
  TTreeNode* selected = nullptr;
  for (TTreeNode* node = items->GetFirstNode(); node; node = node->GetNext(), ++index) {
    // Nodes past the saved flags keep their present state.
    if (index < static_cast<int>(slot.open.size())) node->SetExpanded(slot.open[static_cast<size_t>(index)] != 0);
    if (index == slot.selected) selected = node;
    // Ends the walk once the flags are used up and the selected position is reached: with 5 flags
    // and position 2 it stops at index 5.
    if (index >= static_cast<int>(slot.open.size()) && index >= slot.selected) break;
  }
  if (selected) treeView_->SetSelected(selected);
  items->EndUpdate();
  // Scrolls after EndUpdate, when the tree is updating again.
  if (TTreeNode* node = treeView_->Selected()) node->MakeVisible();
  return true;
}

// Only the valid marks are dropped; the old flags remain until the next save but are no longer
// read.
void TppTreeStates::Clear() {
  for (TSlot& slot : slots_) slot.valid = false;
}
