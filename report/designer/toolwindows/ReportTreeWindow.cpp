/*
 * Hosts two trees, each in a captioned panel with its own builder, and passes selections between
 * them and the designer. Calls from the designer end in a tree's selection or a node change; a
 * user's choice arrives in TreeChange and goes out as an event. The flag sync_ is shared by both
 * directions: while it is false, SelectObject, SelectReport and TreeChange do nothing, so a
 * selection cannot echo. A builder needs its tree when it is made and when it goes.
 * SaveAndClearTrees has to run before RestoreTrees, which reads the slots it filled.
 */
#include "report/designer/toolwindows/ReportTreeWindow.h"

#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/designer/pictures/ClassImages.h"
#include "report/designer/toolwindows/ReportListView.h"
#include "report/designer/toolwindows/TreeBuilders.h"
#include "report/engine/ChildReport.h"
#include "report/engine/Component.h"
#include "report/engine/CustomReport.h"
#include "report/engine/SubReport.h"
#include "report/foundation/IniStorage.h"
#include "report/foundation/ResourceManager.h"

namespace {

const char* const kOutlineSection = "ReportOutline";
const char* const kTitleBarKey = "TitleBarVisible";
// Used both as the panel's height and as the splitter's top, so that the splitter starts right
// below the panel.
constexpr Integer kOutlineHeight = 100;

// Objects a node may rename: components, and child reports through their subreports.
bool CanRename(TObject* aObject) {
  // A dynamic_cast of null gives null, so a missing node or one without an object cannot be
  // renamed.
  return dynamic_cast<TppComponent*>(aObject) || dynamic_cast<TppChildReport*>(aObject);
}

// The cast is unchecked: a node's data must be null or a TObject.
TObject* NodeObject(TTreeNode* aNode) { return aNode ? static_cast<TObject*>(aNode->Data()) : nullptr; }

// The window's own selecting is not the user's: the designer is not told of it.
class TSyncOff {
 public:
  // The old value is put back rather than true, so guards can nest. If a handler called from
  // TreeChange adds a node, the inner guard finds false and leaves false, and the outer one still
  // covers the rest of the handler.
  explicit TSyncOff(bool& aSync) : sync_(aSync), was_(aSync) { sync_ = false; }
  ~TSyncOff() { sync_ = was_; }
  TSyncOff(const TSyncOff&) = delete;
  TSyncOff& operator=(const TSyncOff&) = delete;

 private:
  bool& sync_;
  bool was_;
};

}  // namespace

TppReportTreeWindow::TppReportTreeWindow(TComponent* AOwner)
    : TppToolWindow(AOwner), treeStates_(std::make_unique<TppTreeStates>()) {
  BuildPanel(outlinePanel_, outlineCaption_, outlineTree_, 390);
  outlinePanel_->SetAlign(alTop);
  outlinePanel_->SetWidth(250);
  outlinePanel_->SetVisible(false);
  outlineTree_->SetAutoOpen(true);
  // The builder attaches itself to the tree in its constructor, so the tree must exist by now.
  outlineBuilder_ = std::make_unique<TppReportOutlineTreeBuilder>(outlineTree_);

  // Made after the report outline panel, so that it lines up below it.
  splitter_ = new TSplitter(this);
  splitter_->SetParent(this);
  splitter_->SetAlign(alTop);
  splitter_->SetHeight(2);
  splitter_->SetCursor(crVSplit);
  splitter_->SetBeveled(false);
  splitter_->SetMinSize(40);
  splitter_->SetVisible(false);

  BuildPanel(objectPanel_, objectCaption_, objectTree_, 631);
  objectPanel_->SetAlign(alClient);
  // Without AutoOpen the object builder makes no "Report" root, and the bands stand at the top
  // level.
  objectTree_->SetAutoOpen(false);
  objectImages_ = new TppClassImageList(this);
  // The images come before the builder, which looks up a picture for each node and gets -1 without
  // a list.
  objectTree_->SetClassImages(objectImages_);
  objectBuilder_ = std::make_unique<TppReportObjectTreeBuilder>(objectTree_);
  objectBuilder_->UseDescriptions = true;

  popupMenu_ = new TPopupMenu(this);
  popupMenu_->OnPopup = TNotifyEvent(this, &TppReportTreeWindow::PopupShowing);
  // The check marks start in step with the panels: report outline hidden, object outline shown.
  reportOutlineItem_ = AddItem("mniReportOutline", ppLoadStr(390), false, &TppReportTreeWindow::ReportOutlineClick);
  objectOutlineItem_ = AddItem("mniObjectOutline", ppLoadStr(631), true, &TppReportTreeWindow::ObjectOutlineClick);
  AddItem("mniLine1", "-", false, nullptr);
  showTitleItem_ = AddItem("mniShowTitle", ppLoadStr(632), true, &TppReportTreeWindow::ShowTitleClick);
  AddItem("mniLine2", "-", false, nullptr);
  renameItem_ = AddItem("mniRename", ppLoadStr(542), false, &TppReportTreeWindow::RenameClick);
  outlineTree_->SetPopupMenu(popupMenu_);
  objectTree_->SetPopupMenu(popupMenu_);

  OnRecreating = TNotifyEvent(this, &TppReportTreeWindow::SaveAndClearTrees);
  OnRecreated = TNotifyEvent(this, &TppReportTreeWindow::RestoreTrees);

  SetCaption(ppLoadStr(391));
  SetBounds(3, 107, 180, 305);
}

TppReportTreeWindow::~TppReportTreeWindow() {
  // The trees are the window's and go after this body: nothing they report reaches it now.
  for (TppReportTreeView* tree : {outlineTree_, objectTree_}) {
    tree->OnChange = nullptr;
    tree->OnEditing = nullptr;
    tree->OnEdited = nullptr;
    tree->OnHelp = nullptr;
  }
  OnRecreating = nullptr;
  OnRecreated = nullptr;
  // A builder's destructor detaches it from its tree, so both go while the trees still exist.
  outlineBuilder_.reset();
  objectBuilder_.reset();
}

// The window owns the panel, caption and tree, while their parents set the layout: the caption
// takes the top of the panel and the tree the rest. Both trees share the same handlers, so a
// handler that must tell them apart compares Sender.
void TppReportTreeWindow::BuildPanel(TPanel*& aPanel, TppBevel*& aCaption, TppReportTreeView*& aTree,
                                     Integer aMessage) {
  aPanel = new TPanel(this);
  aPanel->SetParent(this);
  aPanel->SetBevelOuter(bvNone);
  aPanel->SetCaption(String());
  aCaption = new TppBevel(this);
  aCaption->SetParent(aPanel);
  aCaption->SetAlign(alTop);
  aCaption->SetHeight(21);
  aCaption->SetCaption(ppLoadStr(aMessage));
  aTree = new TppReportTreeView(this);
  aTree->SetParent(aPanel);
  aTree->SetAlign(alClient);
  aTree->OnChange = TTVChangedEvent(this, &TppReportTreeWindow::TreeChange);
  aTree->OnEditing = TTVEditingEvent(this, &TppReportTreeWindow::TreeEditing);
  aTree->OnEdited = TTVEditedEvent(this, &TppReportTreeWindow::TreeEdited);
  aTree->OnHelp = TppHelpEvent(this, &TppReportTreeWindow::HelpRequested);
}

// Needs popupMenu_ to exist. A null aClick leaves the item without a handler, as for the separator
// lines.
TMenuItem* TppReportTreeWindow::AddItem(const char* aName, const String& aCaption, bool aChecked,
                                        void (TppReportTreeWindow::*aClick)(TObject*)) {
  auto* item = new TMenuItem(this);
  item->SetName(aName);
  item->SetCaption(aCaption);
  item->SetChecked(aChecked);
  if (aClick) item->OnClick = TNotifyEvent(this, aClick);
  popupMenu_->Items()->Add(item);
  return item;
}

void TppReportTreeWindow::SetReport(TppCustomReport* aReport) {
  if (IsDestroying()) return;
  report_ = aReport;
  objectTree_->SetReport(aReport);
  // An outline that already has a report is kept when another one is set, because it is built from
  // the main report and lists the subreports too; only its selection moves. One node means a main
  // report alone, which hides the outline, while a main report with two subreports gives 3 nodes
  // and shows it.
  if (!aReport || !outlineTree_->Report()) {
    outlineTree_->SetReport(aReport);
    ShowTrees(outlineTree_->Items()->Count() != 1, true);
  }
  SelectReport(aReport);
}

void TppReportTreeWindow::SelectObject(TObject* aComponent) {
  // The sync_ test stops the designer's answer to OnObjectSelected from selecting again.
  if (objectTree_->GetSelectedObject() == aComponent || !sync_) return;
  TSyncOff off(sync_);
  // An object without a node leaves this null, and null is then set as the selection.
  TTreeNode* node = nullptr;
  objectTree_->FindNode(aComponent, node);
  objectTree_->SetSelected(node);
}

void TppReportTreeWindow::SelectReport(TppCustomReport* aReport) {
  if (outlineTree_->GetSelectedObject() == aReport || !sync_) return;
  TSyncOff off(sync_);
  auto find = [&]() -> TTreeNode* {
    for (TTreeNode* node = outlineTree_->Items()->GetFirstNode(); node; node = node->GetNext())
      if (NodeObject(node) == aReport) return node;
    return nullptr;
  };
  TTreeNode* node = find();
  // The search runs again after the rebuild because the old nodes are gone. The guard above also
  // covers the rebuild, in which the builder selects the first node.
  if (!node) {
    outlineTree_->Rebuild();
    node = find();
  }
  outlineTree_->SetSelected(node);
}

TObject* TppReportTreeWindow::GetSelectedObject() const { return objectTree_->GetSelectedObject(); }

TObject* TppReportTreeWindow::GetSelectedReport() const { return outlineTree_->GetSelectedObject(); }

void TppReportTreeWindow::AddReportNode(TObject* aChildReport) {
  {
    TSyncOff off(sync_);
    outlineTree_->AddObject(aChildReport);
  }
  // Two nodes are the main report and one subreport, the point at which the outline becomes
  // useful. Going from 2 to 3 leaves the layout as the user set it.
  if (outlineTree_->Items()->Count() == 2) ShowTrees(true, true);
}

void TppReportTreeWindow::RemoveReportNode(TObject* aChildReport) {
  {
    TSyncOff off(sync_);
    outlineTree_->RemoveObject(aChildReport);
  }
  if (outlineTree_->Items()->Count() == 1) ShowTrees(false, true);
}

void TppReportTreeWindow::AddObjectNode(TObject* aObject) {
  TTreeNode* node = nullptr;
  // The object builder's AddNode does not look for an existing node, and a band brings its
  // components along, so a second call would give an object two nodes.
  if (objectTree_->FindNode(aObject, node)) return;
  TSyncOff off(sync_);
  objectTree_->AddObject(aObject);
}

void TppReportTreeWindow::RemoveObjectNode(TObject* aObject) {
  TSyncOff off(sync_);
  objectTree_->RemoveObject(aObject);
}

void TppReportTreeWindow::ObjectRenamed(TObject* aObject) {
  if (!Showing()) return;
  TTreeNode* node = nullptr;
  if (auto* subReport = dynamic_cast<TppSubReport*>(aObject)) {
    // The outline registers the child report, not the subreport, so the node is looked up through
    // Report().
    if (outlineTree_->FindNode(subReport->Report(), node)) node->SetText(subReport->GetCaption());
  } else if (auto* report = dynamic_cast<TppCustomReport*>(aObject); report && outlineTree_->FindNode(report, node)) {
    String caption;
    report->GetDescription(caption);
    node->SetText(caption);
  }
  objectTree_->ObjectChanged(aObject);
}

void TppReportTreeWindow::Refresh() {
  // Kept as an object, since the rebuild replaces the nodes.
  TObject* selected = outlineTree_->GetSelectedObject();
  {
    TSyncOff off(sync_);
    outlineTree_->BeginUpdate();
    outlineTree_->EndUpdate();
    outlineTree_->SelectObject(selected);
  }
  objectTree_->Rebuild();
}

// With only the report outline wanted, its panel takes the whole client area. Both flags false end
// in the second branch with outlineOnly false, which shows the object outline.
void TppReportTreeWindow::ShowTrees(bool aReportOutline, bool aObjectOutline) {
  const bool both = aReportOutline && aObjectOutline;
  const bool outlineOnly = aReportOutline && !aObjectOutline;
  // Holds the layout back until alignment, position and visibility are all set.
  DisableAlign();
  if (both) {
    outlinePanel_->SetAlign(alTop);
    outlinePanel_->SetHeight(kOutlineHeight);
    outlinePanel_->SetTop(0);
    outlinePanel_->SetVisible(true);
    splitter_->SetTop(kOutlineHeight);
    splitter_->SetVisible(true);
    objectPanel_->SetVisible(true);
  } else {
    splitter_->SetVisible(false);
    outlinePanel_->SetAlign(outlineOnly ? alClient : alTop);
    outlinePanel_->SetVisible(outlineOnly);
    objectPanel_->SetVisible(!outlineOnly);
  }
  EnableAlign();
  // Read from the panels rather than the arguments, so the marks are right when neither outline
  // was asked for.
  reportOutlineItem_->SetChecked(outlinePanel_->Visible());
  objectOutlineItem_->SetChecked(objectPanel_->Visible());
}

void TppReportTreeWindow::SetTitleBarVisible(bool aVisible) {
  titleBarVisible_ = aVisible;
  outlineCaption_->SetVisible(aVisible);
  objectCaption_->SetVisible(aVisible);
  showTitleItem_->SetChecked(aVisible);
  // The caption is 21 high, so a panel needs a larger minimum while it shows.
  splitter_->SetMinSize(aVisible ? 40 : 20);
}

void TppReportTreeWindow::SetLanguageIndex(Integer aLanguageIndex) {
  TppToolWindow::SetLanguageIndex(aLanguageIndex);
  SetCaption(ppLoadStr(391));
  outlineCaption_->SetCaption(ppLoadStr(390));
  objectCaption_->SetCaption(ppLoadStr(631));
  reportOutlineItem_->SetCaption(ppLoadStr(390));
  objectOutlineItem_->SetCaption(ppLoadStr(631));
  showTitleItem_->SetCaption(ppLoadStr(632));
  renameItem_->SetCaption(ppLoadStr(542));
  // The captions above are loaded again by number; the rebuild reads the node texts anew.
  Refresh();
}

void TppReportTreeWindow::LoadSettings(TppIniStorage* aStorage) {
  if (!aStorage) return;
  SetTitleBarVisible(aStorage->ReadBool(kOutlineSection, kTitleBarKey, true));
}

void TppReportTreeWindow::SaveSettings(TppIniStorage* aStorage) {
  if (!aStorage) return;
  aStorage->WriteBool(kOutlineSection, kTitleBarKey, titleBarVisible_);
}

void TppReportTreeWindow::SaveAndClearTrees(TObject* Sender) {
  (void)Sender;
  // The states object works on one tree at a time, so the tree is set before each save. Slot 0 is
  // the object tree and slot 1 the report outline, as RestoreTrees expects.
  treeStates_->SetTreeView(objectTree_);
  treeStates_->SaveState(0);
  treeStates_->SetTreeView(outlineTree_);
  treeStates_->SaveState(1);
  TSyncOff off(sync_);
  objectTree_->Items()->Clear();
  outlineTree_->Items()->Clear();
}

void TppReportTreeWindow::RestoreTrees(TObject* Sender) {
  (void)Sender;
  {
    TSyncOff off(sync_);
    // Both trees are filled first, because the saved open flags and selection need nodes to apply
    // to.
    objectTree_->Rebuild();
    outlineTree_->Rebuild();
    treeStates_->SetTreeView(objectTree_);
    treeStates_->RestoreState(0);
    treeStates_->SetTreeView(outlineTree_);
    treeStates_->RestoreState(1);
  }
  // The guard only puts back what it found; this turns reporting on even if it was off before.
  sync_ = true;
}

void TppReportTreeWindow::TreeChange(TObject* Sender, TTreeNode* aNode) {
  (void)aNode;
  auto* tree = static_cast<TppReportTreeView*>(Sender);
  if (!sync_ || tree->Rebuilding() || IsDestroying()) return;
  // Held off while the handler runs, so the designer can call SelectObject or SelectReport without
  // effect.
  TSyncOff off(sync_);
  if (tree == objectTree_) OnObjectSelected.CallIfAssigned(this);
  else OnReportSelected.CallIfAssigned(this);
}

void TppReportTreeWindow::TreeEditing(TObject* Sender, TTreeNode* aNode, bool& aAllowEdit) {
  (void)Sender;
  aAllowEdit = CanRename(NodeObject(aNode));
}

void TppReportTreeWindow::TreeEdited(TObject* Sender, TTreeNode* aNode, String& aText) {
  (void)Sender;
  TObject* object = NodeObject(aNode);
  // A child report is renamed through its parent, the subreport.
  if (auto* child = dynamic_cast<TppChildReport*>(object)) object = child->Parent();
  auto* component = dynamic_cast<TppComponent*>(object);
  if (!component) return;
  component->SetUserName(aText);
  // The component has the last word on its name, so the result is compared with what was typed.
  // "2nd" is no identifier and, if refused, gives message 640; a valid name that was not taken
  // over gives 641.
  if (component->UserName() == aText) return;
  const int message = IsValidIdent(aText) ? 641 : 640;
  OnStatusMessage.CallIfAssigned(this, StringReplace(ppLoadStr(message), "<name>", aText, {}));
  // aText is passed by reference, so the node gets the component's actual name.
  aText = component->UserName();
}

void TppReportTreeWindow::HelpRequested(TObject* Sender, String& aHelpFile, String& aKeyword, bool& aCallHelp) {
  // DoContentEvent takes the call flag before the keyword, the reverse of this handler's order.
  DoContentEvent(Sender, aHelpFile, aCallHelp, aKeyword);
}

TppReportTreeView* TppReportTreeWindow::FocusedTree() const {
  if (objectTree_->Focused()) return objectTree_;
  if (outlineTree_->Focused()) return outlineTree_;
  return nullptr;
}

void TppReportTreeWindow::PopupShowing(TObject* Sender) {
  (void)Sender;
  TppReportTreeView* tree = FocusedTree();
  // Without a focused tree there is no node to rename, and the item is hidden.
  renameItem_->SetVisible(tree && CanRename(tree->GetSelectedObject()));
}

void TppReportTreeWindow::ReportOutlineClick(TObject* Sender) {
  (void)Sender;
  ShowTrees(!outlinePanel_->Visible(), objectPanel_->Visible());
}

void TppReportTreeWindow::ObjectOutlineClick(TObject* Sender) {
  (void)Sender;
  // Switching off the only visible outline passes false twice, and ShowTrees then keeps the object
  // outline.
  ShowTrees(outlinePanel_->Visible(), !objectPanel_->Visible());
}

void TppReportTreeWindow::ShowTitleClick(TObject* Sender) {
  (void)Sender;
  SetTitleBarVisible(!titleBarVisible_);
}

void TppReportTreeWindow::RenameClick(TObject* Sender) {
  (void)Sender;
  // Only starts the edit; the name is set in TreeEdited.
  if (TppReportTreeView* tree = FocusedTree(); tree && tree->Selected()) tree->EditNode(tree->Selected());
}
