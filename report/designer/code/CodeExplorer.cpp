/*
 * Drives a report explorer whose one tree and one list are refilled for each of three views, and
 * answers which program is selected and whether it may be edited. SetView is the hub: it saves the
 * old view's state, swaps both builders, refills the controls and restores the state kept for the
 * new view. The current view number also picks the tree caption and the checked menu item, so a
 * switch has to go through SetView. The options decide which views can be reached and what
 * IsReadOnly answers.
 */
#include "report/designer/code/CodeExplorer.h"

#include "platform/runtime/SysUtils.h"
#include "report/designer/code/CodeListBuilders.h"
#include "report/designer/toolwindows/TreeBuilders.h"
#include "report/engine/Band.h"
#include "report/engine/Component.h"
#include "report/engine/CustomReport.h"
#include "report/foundation/ResourceManager.h"
#include "report/script/CodeModule.h"
#include "report/script/EventHandler.h"

namespace {

constexpr int kTreeCaptions[] = {968, 970, 951};

}  // namespace

TraCodeExplorer::TraCodeExplorer(TWinControl* aParent, bool aTreeOnTop) : TppCustomReportExplorer(aParent, aTreeOnTop) {
  viewMenu_ = new TPopupMenu(aParent);
  variablesItem_ = AddViewItem("mniVariables", 0);
  eventsItem_ = AddViewItem("mniEvents", 1);
  moduleItem_ = AddViewItem("mniModule", 2);
  Tree()->SetPopupMenu(viewMenu_);
  treeStates_ = std::make_unique<TppTreeStates>(Tree());
  listStates_ = std::make_unique<TppListStates>(List());
  List()->UseStateImages();
  // RefreshAll writes the menu captions and SetView restores saved states, so the menu items and
  // both state keepers must exist by now.
  RefreshAll();
  SetView(0);
}

TraCodeExplorer::~TraCodeExplorer() = default;

TMenuItem* TraCodeExplorer::AddViewItem(const char* aName, Integer aTag) {
  auto* item = new TMenuItem(viewMenu_);
  item->SetName(aName);
  item->SetTag(aTag);
  item->OnClick = TNotifyEvent(this, &TraCodeExplorer::ViewItemClick);
  viewMenu_->Items()->Add(item);
  return item;
}

void TraCodeExplorer::ViewItemClick(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (item && item->Tag() != view_) SetView(static_cast<Byte>(item->Tag()));
}

// The leading :: is needed: the member GetCodeModule would otherwise hide the free function of
// that name.
TraCodeModule* TraCodeExplorer::CodeModule() { return ::GetCodeModule(dynamic_cast<TppCustomReport*>(Report())); }

void TraCodeExplorer::GetCodeModule(TObject* Sender, TraCodeModule*& aModule) {
  (void)Sender;
  aModule = CodeModule();
}

void TraCodeExplorer::SetOptions(TppRSLOptions aOptions) {
  options_ = aOptions;
  eventsItem_->SetVisible(options_.Contains(roViewEvents));
  moduleItem_->SetVisible(options_.Contains(roViewGlobals));
  // Variables is offered only while there is another view to switch to. This reads the two flags
  // just set, so it must come after them.
  variablesItem_->SetVisible(eventsItem_->Visible() || moduleItem_->Visible());
  if ((view_ == 1 && !options_.Contains(roViewEvents)) || (view_ == 2 && !options_.Contains(roViewGlobals)))
    SetView(0);
}

// roViewVariables is not asked: the Variables view is the one always left.
bool TraCodeExplorer::IsViewAllowed(Byte aView) const {
  if (aView == 1) return options_.Contains(roViewEvents);
  if (aView == 2) return options_.Contains(roViewGlobals);
  return aView == 0;
}

void TraCodeExplorer::SetView(Byte aView) {
  if (!IsViewAllowed(aView)) aView = 0;
  TraReportTreeView* tree = Tree();
  TraReportListView* list = List();
  tree->SetIndent(25);
  list->BeginUpdate();
  list->ClearItems();
  const bool hadBuilders = hasBuilders_;
  if (hadBuilders) {
    tree->BeginUpdate();
    // Saved under the old number, so view_ may change only after this. The constructor's first
    // call has no builders yet and nothing to save.
    treeStates_->SaveState(view_);
    listStates_->SaveState(view_);
    SetTreeBuilder(nullptr);
    SetListBuilder(nullptr);
  }
  // The tree is locked once more here, so a switch owes it two EndUpdate calls and the first call
  // only one; the list is locked twice on every call.
  tree->BeginUpdate();
  list->BeginUpdate();
  view_ = aView;
  // The tree picks its states object by this number when it rebuilds, so it is set before the new
  // builders go in.
  tree->SetView(aView);
  std::unique_ptr<TppTreeBuilder> treeBuilder;
  std::unique_ptr<TraVariableListBuilder> listBuilder;
  if (aView == 0) {
    list->SetAllowDragReorder(true);
    listBuilder = std::make_unique<TraVariableListBuilder>(list);
    tree->SetAutoOpen(false);
    treeBuilder = std::make_unique<TppReportBandTreeBuilder>(tree);
  } else if (aView == 1) {
    list->SetAllowDragReorder(false);
    listBuilder = std::make_unique<TraEventListBuilder>(list);
    tree->SetAutoOpen(true);
    auto objects = std::make_unique<TppReportObjectTreeBuilder>(tree);
    objects->GroupsAsNodes = true;
    treeBuilder = std::move(objects);
  } else {
    treeBuilder = std::make_unique<TraCodeModuleTreeBuilder>(tree);
    list->SetAllowDragReorder(false);
    listBuilder = std::make_unique<TraCodeModuleListBuilder>(list);
  }
  listBuilder->OnGetCodeModule = TraGetCodeModuleEvent(this, &TraCodeExplorer::GetCodeModule);
  SetTreeBuilder(std::move(treeBuilder));
  SetListBuilder(std::move(listBuilder));
  hasBuilders_ = true;
  SetCaptions();
  // The tree is built before its state comes back, and the list after the tree.
  tree->EndUpdate();
  if (hadBuilders) tree->EndUpdate();
  treeStates_->RestoreState(view_);
  list->EndUpdate();
  list->EndUpdate();
  listStates_->RestoreState(view_);
  // TreeViewChange ignores changes made while the tree rebuilds, so the list caption is worked out
  // again for the object now listed.
  SetCaptions();
  for (int i = 0; i < viewMenu_->Items()->Count(); ++i)
    viewMenu_->Items()->Items(i)->SetChecked(viewMenu_->Items()->Items(i)->Tag() == view_);
}

String TraCodeExplorer::ListCaptionText() {
  if (view_ == 2) return String();
  TObject* listed = List()->ListedObject();
  if (view_ == 0) {
    if (auto* band = dynamic_cast<TppBand*>(listed))
      return StringReplace(ppLoadStr(984), "<name>", band->GetDescription(), {});
    return ppLoadStr(907);
  }
  String name;
  // The first cast that fits decides the name, so a band gives its description and not its user
  // name.
  if (dynamic_cast<TppCustomReport*>(listed)) name = "Report";
  else if (auto* band = dynamic_cast<TppBand*>(listed)) name = band->GetDescription();
  else if (auto* component = dynamic_cast<TppCommunicator*>(listed)) name = component->UserName();
  else return ppLoadStr(901);
  return StringReplace(ppLoadStr(935), "<name>", name, {});
}

void TraCodeExplorer::SetCaptions() {
  SetTreeCaption(ppLoadStr(kTreeCaptions[view_]));
  SetListCaption(ListCaptionText());
}

void TraCodeExplorer::TreeViewChange(TObject* Sender, TTreeNode* aNode) {
  if (Tree()->Rebuilding()) return;
  TppCustomReportExplorer::TreeViewChange(Sender, aNode);
  Tree()->SetReadOnly(view_ == 2);
  SetListCaption(ListCaptionText());
}

void TraCodeExplorer::RefreshList(TObject* Sender) {
  (void)Sender;
  SetListCaption(ListCaptionText());
}

void TraCodeExplorer::RefreshAll() {
  TppCustomReportExplorer::RefreshAll();
  variablesItem_->SetCaption(ppLoadStr(907));
  eventsItem_->SetCaption(ppLoadStr(901));
  moduleItem_->SetCaption(ppLoadStr(905));
  SetCaptions();
}

TraProgram* TraCodeExplorer::GetSelectedProgram() { return List()->GetSelectedProgram(); }

Byte TraCodeExplorer::GetSelectedKind() {
  if (TListItem* item = List()->Selected()) return List()->ItemKind(item);
  // With no item selected, the programs node of the Module view still counts as a procedure, which
  // lets IsReadOnly decide by roEditGlobals.
  if (view_ == 2 && Tree()->Selected() && Tree()->NodeKind(Tree()->Selected()) == ramPrograms) return rakProcedure;
  return rakNothing;
}

TppCommunicator* TraCodeExplorer::GetTargetComponent() {
  if (view_ == 1) return dynamic_cast<TppCommunicator*>(List()->ListedObject());
  if (view_ != 0) return nullptr;
  TListItem* item = List()->Selected();
  auto* data = item ? static_cast<TObject*>(item->Data()) : nullptr;
  // An item holds either a handler, which leads to its component, or the component itself.
  if (auto* handler = dynamic_cast<TraEventHandler*>(data)) return handler->GetComponent();
  return dynamic_cast<TppComponent*>(data);
}

bool TraCodeExplorer::IsReadOnly() {
  TraProgram* program = GetSelectedProgram();
  const Byte kind = GetSelectedKind();
  const bool editEvents = options_.Contains(roEditEvents);
  // An OnCalc handler may be edited with roEditEvents or roEditVariables, any other handler with
  // roEditEvents alone.
  auto handlerRule = [&] {
    auto* handler = dynamic_cast<TraEventHandler*>(program);
    const bool onCalc = handler && handler->EventName() == "OnCalc";
    if (!onCalc || editEvents) return !editEvents;
    return !options_.Contains(roEditVariables);
  };
  if (view_ == 0) return !options_.Contains(roEditVariables);
  if (view_ == 1) return handlerRule();
  if (!program && kind == rakNothing) return true;
  if (!program && (kind == rakProcedure || kind == rakFunction)) return !options_.Contains(roEditGlobals);
  // An item without a program is an empty slot of the report's own module.
  TraCodeModule* module = CodeModule();
  // A program that this report's module holds neither as global nor as event handler can be shown
  // but not edited.
  if (program && (!module || (!module->IsGlobalProgram(program) && module->IndexOfEventHandler(program) < 0)))
    return true;
  // An empty slot has a null program, fails this cast and so follows roEditGlobals.
  if (!dynamic_cast<TraEventHandler*>(program)) return !options_.Contains(roEditGlobals);
  return handlerRule();
}

void TraCodeExplorer::AddProgramItem(const String& aCaption, Byte aKind) {
  TListItem* item = List()->Items()->Add();
  item->SetCaption(aCaption);
  item->SetImageIndex(1);
  // The kind is recorded for the last item, so this follows Add directly; selecting comes last so
  // that the kind is there to be read.
  List()->AddKind(aKind);
  List()->SetSelected(item);
}

void TraCodeExplorer::GoToProgram(TraProgram* aProgram) {
  TraCodeModule* module = CodeModule();
  // The string number of the group's caption; 0 means the program fits no group, and then the view
  // changes but nothing is selected here.
  int group = 0;
  if (module && aProgram) {
    if (aProgram == module->ConstSection() || aProgram == module->VarSection()) group = 929;
    else if (aProgram == module->CreateProgram() || aProgram == module->DestroyProgram()) group = 901;
    else if (module->IndexOfProcedure(aProgram) >= 0) group = 962;
  }
  if (view_ != 2) SetView(2);
  TTreeNode* node = nullptr;
  if (!group || !Tree()->FindNodeByName(ppLoadStr(group), node) || !node) return;
  Tree()->SetSelected(node);
  if (List()->GetSelectedProgram() == aProgram) return;
  if (TListItem* item = List()->FindItem(aProgram)) List()->SetSelected(item);
}

// Call after a program's compiled state changes: nodes and items stay, only states and pictures
// are worked out anew.
void TraCodeExplorer::RefreshProgramStates() {
  Tree()->RefreshStates();
  List()->RefreshImages();
}
