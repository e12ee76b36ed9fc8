/*
 * Lays out a tree and a list in two panels with a splitter between them and keeps the list on
 * whatever the tree has selected. A selection change or a finished tree rebuild hands the node and
 * its object to the list, and the list's title is then copied to the caption above it. The views
 * are made on demand, so the code reaches them through TreeView() and ListView() rather than
 * through the members. In-place edits from either view meet in Rename, which writes the name to
 * the object and puts the accepted name back into the editor.
 */
#include "report/designer/toolwindows/ReportExplorer.h"

#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/designer/pictures/ClassImages.h"
#include "report/designer/toolwindows/ListBuilders.h"
#include "report/designer/toolwindows/TreeBuilders.h"
#include "report/engine/Component.h"
#include "report/engine/CustomReport.h"
#include "report/foundation/ResourceManager.h"

namespace {

// A view of the class asked for, owned by the parent; a class that is no such view is refused.
template <class TView>
TView* MakeView(TClass aClass, TWinControl* aOwner) {
  // A null class is refused as well, named "nil" in the message. This test is what makes the
  // static_cast below valid.
  if (!aClass || !aClass->InheritsFrom(TView::StaticClass()))
    throw EInvalidCast(String(aClass ? aClass->ClassName() : String("nil")) + " is not a " +
                       TView::StaticClass()->ClassName());
  return static_cast<TView*>(aClass->NewInstance(aOwner));
}

}  // namespace

TppCustomReportExplorer::TppCustomReportExplorer(TWinControl* aParent, bool aTreeOnTop) : parent_(aParent) {
  imageList_ = new TppClassImageList(aParent);

  treePanel_ = new TPanel(aParent);
  treePanel_->SetParent(aParent);
  treePanel_->SetBevelOuter(bvNone);
  treePanel_->SetCaption(String());
  // Both sizes are set, but the alignment leaves only one in force: the height when the tree is on
  // top, the width of 250 when it is at the left.
  treePanel_->SetHeight(aParent->Height() / 2);
  treePanel_->SetWidth(250);
  treePanel_->SetAlign(aTreeOnTop ? alTop : alLeft);

  treeCaption_ = new TppBevel(aParent);
  treeCaption_->SetParent(treePanel_);
  treeCaption_->SetHeight(21);
  treeCaption_->SetAlign(alTop);

  splitter_ = new TSplitter(aParent);
  splitter_->SetParent(aParent);
  splitter_->SetMinSize(40);
  splitter_->SetBeveled(false);
  // Aligned first: a splitter turned to the top takes its height from its former width.
  if (aTreeOnTop) {
    splitter_->SetAlign(alTop);
    // Controls with the same alignment are stacked by position, so starting at the panel's lower
    // edge puts the splitter below it. A panel at 0 with height 150 puts the splitter at 150.
    splitter_->SetTop(treePanel_->Top() + treePanel_->Height());
    splitter_->SetHeight(2);
    splitter_->SetCursor(crVSplit);
  } else {
    splitter_->SetAlign(alLeft);
    splitter_->SetLeft(treePanel_->Left() + treePanel_->Width());
    splitter_->SetWidth(2);
    splitter_->SetCursor(crHSplit);
  }

  listPanel_ = new TPanel(aParent);
  listPanel_->SetParent(aParent);
  listPanel_->SetBevelOuter(bvNone);
  listPanel_->SetCaption(String());
  listPanel_->SetAlign(alClient);

  listCaption_ = new TppBevel(aParent);
  listCaption_->SetParent(listPanel_);
  listCaption_->SetHeight(21);
  listCaption_->SetAlign(alTop);
}

TppCustomReportExplorer::~TppCustomReportExplorer() {
  // The views belong to the parent and may outlive the builders freed here.
  treeBuilder_.reset();
  listBuilder_.reset();
}

// The views' classes are virtual, which a constructor cannot ask of its descendant: they are
// made at the first use after the base constructor, a descendant's constructor included.
void TppCustomReportExplorer::MakeViews() {
  if (!treeView_) MakeTreeView();
  if (!listView_) MakeListView();
}

void TppCustomReportExplorer::MakeTreeView() {
  // The member is set before any handler is hooked up, so a handler that calls TreeView() gets
  // this view instead of making a second one.
  treeView_ = MakeView<TppReportTreeView>(TreeViewClass(), parent_);
  treeView_->SetParent(treePanel_);
  treeView_->SetAlign(alClient);
  treeView_->OnChange = TTVChangedEvent(this, &TppCustomReportExplorer::TreeViewChange);
  treeView_->OnEditing = TTVEditingEvent(this, &TppCustomReportExplorer::TreeViewEditing);
  treeView_->OnEdited = TTVEditedEvent(this, &TppCustomReportExplorer::TreeViewEdited);
  treeView_->OnStatusMessage = TppStatusMessageEvent(this, &TppCustomReportExplorer::DoStatusMessage);
  treeView_->OnHelp = TppHelpEvent(this, &TppCustomReportExplorer::DoHelp);
  // TreeViewChange ignores selection changes during a rebuild, so this is where the list catches
  // up once the rebuild is over.
  treeView_->OnAfterRebuild = TNotifyEvent(this, &TppCustomReportExplorer::GetSelectedObject);
  treeView_->SetClassImages(imageList_);
}

void TppCustomReportExplorer::MakeListView() {
  listView_ = MakeView<TppReportListView>(ListViewClass(), parent_);
  listView_->SetParent(listPanel_);
  listView_->SetAlign(alClient);
  listView_->SetClassImages(imageList_);
  listView_->OnAfterRebuild = TNotifyEvent(this, &TppCustomReportExplorer::RefreshList);
  listView_->OnEditing = TLVEditingEvent(this, &TppCustomReportExplorer::ListViewEditing);
  listView_->OnEdited = TLVEditedEvent(this, &TppCustomReportExplorer::ListViewEdited);
  listView_->OnStatusMessage = TppStatusMessageEvent(this, &TppCustomReportExplorer::DoStatusMessage);
  listView_->OnHelp = TppHelpEvent(this, &TppCustomReportExplorer::DoHelp);
}

TppReportTreeView* TppCustomReportExplorer::TreeView() {
  MakeViews();
  return treeView_;
}

TppReportListView* TppCustomReportExplorer::ListView() {
  MakeViews();
  return listView_;
}

void TppCustomReportExplorer::SetTreeBuilder(std::unique_ptr<TppTreeBuilder> aBuilder) {
  // The explorer owns the builder and the view only points at it.
  treeBuilder_ = std::move(aBuilder);
  TreeView()->SetBuilder(treeBuilder_.get());
}

void TppCustomReportExplorer::SetListBuilder(std::unique_ptr<TppListBuilder> aBuilder) {
  // This frees the previous builder, whose destructor detaches it from the view only if the view
  // still uses it. The SetBuilder call below then attaches the new one in either case.
  listBuilder_ = std::move(aBuilder);
  ListView()->SetBuilder(listBuilder_.get());
}

void TppCustomReportExplorer::SetShowCaptions(bool value) {
  showCaptions_ = value;
  // With the tree on top, 40 leaves 19 pixels of view below a 21-pixel caption; without captions
  // 20 leaves about the same.
  splitter_->SetMinSize(value ? 40 : 20);
  treeCaption_->SetVisible(value);
  listCaption_->SetVisible(value);
}

void TppCustomReportExplorer::SetReport(TObject* aReport) {
  report_ = aReport;
  // The rows point at objects of the former report, so they go before the tree moves on to the new
  // one.
  ListView()->Items()->Clear();
  TreeView()->SetReport(aReport);
  // An object that is not a report carries no language, and the current one is kept.
  if (auto* report = dynamic_cast<TppCustomReport*>(aReport)) SetLanguage(report->LanguageIndex());
}

void TppCustomReportExplorer::SetLanguage(Integer aIndex) {
  // The same index again costs no refresh; callers that need one regardless use RefreshAll.
  if (aIndex == languageIndex_) return;
  languageIndex_ = aIndex;
  RefreshAll();
}

void TppCustomReportExplorer::RefreshAll() {
  // The captions come first because refreshing them can change the list's title, which the next
  // line reads.
  ListView()->RefreshCaptions();
  listCaption_->SetCaption(ListView()->Title());
}

void TppCustomReportExplorer::RefreshList(TObject* Sender) {
  (void)Sender;
  // Rebuilds nothing: it runs after the list has been rebuilt and only copies the new title.
  listCaption_->SetCaption(ListView()->Title());
}

void TppCustomReportExplorer::GetSelectedObject(TObject* Sender) {
  (void)Sender;
  // The node is handed over before the object, as in TreeViewChange, so whatever SetObject sets
  // off finds the matching node already in place.
  ListView()->SetTreeNode(TreeView()->Selected());
  ListView()->SetObject(TreeView()->GetSelectedObject());
}

void TppCustomReportExplorer::TreeViewChange(TObject* Sender, TTreeNode* aNode) {
  (void)Sender;
  // A rebuild can move the selection several times; the list is filled once at its end, by
  // GetSelectedObject.
  if (TreeView()->Rebuilding()) return;
  ListView()->BeginUpdate();
  ListView()->Items()->Clear();
  ListView()->SetTreeNode(aNode);
  // No node means a null object, which leaves the list with nothing to show.
  ListView()->SetObject(aNode ? static_cast<TObject*>(aNode->Data()) : nullptr);
  ListView()->EndUpdate();
  // Raised after the update is closed, so a listener finds the list already on the new node.
  OnTreeNodeChanged.CallIfAssigned(this, aNode);
}

void TppCustomReportExplorer::SaveStates(int aSlot) {
  // The state holders are made at the first save. Until then RestoreStates and ClearStates have
  // nothing to work on and do nothing.
  if (!treeStates_) treeStates_ = std::make_unique<TppTreeStates>(TreeView());
  if (!listStates_) listStates_ = std::make_unique<TppListStates>(ListView());
  treeStates_->SaveState(aSlot);
  listStates_->SaveState(aSlot);
}

void TppCustomReportExplorer::RestoreStates(int aSlot) {
  if (treeStates_) treeStates_->RestoreState(aSlot);
  if (listStates_) listStates_->RestoreState(aSlot);
}

void TppCustomReportExplorer::ClearStates() {
  if (treeStates_) treeStates_->Clear();
  if (listStates_) listStates_->Clear();
}

void TppCustomReportExplorer::DoHelp(TObject* Sender, String& aHelpFile, String& aKeyword, bool& aCallHelp) {
  // Passes on the view that asked as Sender, whereas DoStatusMessage names the explorer itself.
  OnHelp.CallIfAssigned(Sender, aHelpFile, aKeyword, aCallHelp);
}

void TppCustomReportExplorer::DoStatusMessage(TObject* Sender, const String& aMessage) {
  (void)Sender;
  OnStatusMessage.CallIfAssigned(this, aMessage);
}

void TppCustomReportExplorer::DoRenaming() { OnRenaming.CallIfAssigned(this); }

void TppCustomReportExplorer::DoRenamed() { OnRenamed.CallIfAssigned(this); }

void TppCustomReportExplorer::TreeViewEditing(TObject* Sender, TTreeNode* aNode, bool& aAllowEdit) {
  (void)Sender;
  // Only components can be renamed in place. A node without data is refused too, since
  // dynamic_cast of a null pointer gives null.
  aAllowEdit = aNode && dynamic_cast<TppComponent*>(static_cast<TObject*>(aNode->Data()));
}

void TppCustomReportExplorer::ListViewEditing(TObject* Sender, TListItem* aItem, bool& aAllowEdit) {
  (void)Sender;
  aAllowEdit = aItem && dynamic_cast<TppComponent*>(static_cast<TObject*>(aItem->Data()));
}

void TppCustomReportExplorer::TreeViewEdited(TObject* Sender, TTreeNode* aNode, String& aText) {
  (void)Sender;
  if (aNode) Rename(static_cast<TObject*>(aNode->Data()), aText);
}

void TppCustomReportExplorer::ListViewEdited(TObject* Sender, TListItem* aItem, String& aText) {
  (void)Sender;
  if (aItem) Rename(static_cast<TObject*>(aItem->Data()), aText);
}

// aText goes both ways: it brings in the typed name and takes back the one to show. An object that
// is no communicator leaves it unchanged and raises no event.
void TppCustomReportExplorer::Rename(TObject* aObject, String& aText) {
  auto* communicator = dynamic_cast<TppCommunicator*>(aObject);
  if (!communicator) return;
  // Raised before the outcome is known, so a refused name gives OnRenaming without a following
  // OnRenamed.
  DoRenaming();
  communicator->SetUserName(aText);
  // A refusal is noticed by reading the name back. "Total 1" is no valid identifier because of the
  // space and gets message 640; a well-formed name that was still not taken gets 641.
  if (communicator->UserName() != aText) {
    const int message = IsValidIdent(aText) ? 641 : 640;
    DoStatusMessage(this, StringReplace(ppLoadStr(message), "<name>", aText, {}));
    // Puts the name the object kept back into the editor, so the row does not show the refused
    // text.
    aText = communicator->UserName();
  } else {
    DoRenamed();
  }
}
