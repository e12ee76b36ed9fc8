/*
 * Fills the lists and the tree through which a user picks a script program. Each list build starts
 * with a base class's own build, then adds or marks items, records a program kind for them in the
 * list, and ends by selecting the first item that holds a program. For variables and events an
 * item starts out with the listed object as its data, and the handler attached under its caption
 * takes that object's place. The module is asked for anew at each build through an event, and may
 * be null.
 */
#include "report/designer/code/CodeListBuilders.h"

#include <unordered_map>

#include "platform/runtime/StringList.h"
#include "report/designer/pictures/ClassImages.h"
#include "report/designer/code/CodeExplorerViews.h"
#include "report/designer/base/DesignerInterfaces.h"
#include "report/engine/Component.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/ScriptParams.h"
#include "report/script/ClassManager.h"
#include "report/script/CodeModule.h"
#include "report/script/EventHandler.h"

// Procedures and functions share one topic. With the suffix that the code module list adds,
// rakFunction becomes "GlobalPrograms_RSL_CodeModule".
String raProgramKindHelpName(Byte aKind) {
  switch (aKind) {
    case rakEventHandler: return "EventHandlers";
    case rakProcedure:
    case rakFunction: return "GlobalPrograms";
    case rakVarSection: return "GlobalVariables";
    case rakConstSection: return "GlobalConstants";
    case rakGlobalOnCreate: return "GlobalOnCreate";
    case rakGlobalOnDestroy: return "GlobalOnDestroy";
    default: return String();
  }
}

String raSignatureLine(const TraProgram* aProgram) {
  String text = aProgram ? aProgram->GetSignature() : String();
  // One trailing CR LF pair is cut and breaks further inside stay: "procedure X;" plus its break
  // goes from 14 characters to 12. The size test comes first because size() - 2 is unsigned and
  // would wrap on a shorter text.
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
  return text;
}

// ---- variables ----

TraCodeModule* TraVariableListBuilder::CodeModule() {
  // Stays null when no handler is assigned or the handler sets nothing, so callers must test the
  // result.
  TraCodeModule* module = nullptr;
  OnGetCodeModule.CallIfAssigned(this, module);
  return module;
}

TraReportListView* TraVariableListBuilder::CodeList() const { return dynamic_cast<TraReportListView*>(ListView()); }

// Gives the key AttachHandlers looks up among the item captions; the event list overrides it so
// that the same matching works on event names. A handler without a component falls back on the
// component name it holds itself.
String TraVariableListBuilder::HandlerCaption(TraProgram* aHandler) {
  auto* handler = dynamic_cast<TraEventHandler*>(aHandler);
  if (!handler) return String();
  TppCommunicator* component = handler->GetComponent();
  return component ? component->UserName() : handler->ComponentName();
}

void TraVariableListBuilder::Build() {
  TppVariableListBuilder::Build();
  if (!Items()) return;
  for (int i = 0; i < Items()->Count(); ++i) {
    TListItem* item = Items()->Item(i);
    // Image 0 marks an item without a program. It has to be set before AttachHandlers, which
    // overwrites it with the state of the handler it finds.
    item->SetImageIndex(0);
    if (TraReportListView* list = CodeList()) list->SetItemKind(item, rakEventHandler);
  }
  AttachHandlers();
  SelectFirstProgram();
}

void TraVariableListBuilder::AttachHandlers() {
  TraCodeModule* module = CodeModule();
  if (!module || !Items() || Items()->Count() == 0) return;
  // Keeps the object an item had before any handler was attached. The item's own data may already
  // be an earlier handler when a later one with the same caption is compared, so the comparison
  // must use this copy.
  struct TTarget {
    TListItem* item;
    TObject* object;
  };
  std::unordered_map<String, TTarget> byCaption;
  for (int i = 0; i < Items()->Count(); ++i) {
    TListItem* item = Items()->Item(i);
    // emplace leaves an existing entry alone, so of two items with the same caption the first one
    // receives the handlers.
    byCaption.emplace(item->Caption(), TTarget{item, static_cast<TObject*>(item->Data())});
  }
  for (int i = 0; i < module->GetEventHandlerCount(); ++i) {
    auto* handler = dynamic_cast<TraEventHandler*>(module->GetEventHandler(i));
    if (!handler) continue;
    auto it = byCaption.find(HandlerCaption(handler));
    if (it == byCaption.end()) continue;
    TppCommunicator* component = handler->GetComponent();
    // Skips a handler bound to another component: with one label listed, the "OnPrint" handler of
    // a second label matches by caption but not by object. An unbound handler passes on its
    // caption alone.
    if (component && dynamic_cast<TppCommunicator*>(it->second.object) != component) continue;
    it->second.item->SetData(handler);
    it->second.item->SetImageIndex(raProgramState(handler));
  }
}

void TraVariableListBuilder::RemoveObject(TObject* aObject) {
  TraReportListView* list = CodeList();
  // A null object must stop here, because items for empty program slots hold null data and would
  // all match it.
  if (!list || !aObject) return;
  // Runs from the end because a deletion shifts the items behind it; going forward would skip the
  // neighbour of each deleted item.
  for (int i = Items()->Count() - 1; i >= 0; --i)
    if (Items()->Item(i)->Data() == aObject) list->Delete(Items()->Item(i));
}

void TraVariableListBuilder::SelectFirstProgram() {
  // When no item holds a program, the selection is left as it was.
  for (int i = 0; Items() && i < Items()->Count(); ++i)
    if (TraReportListView::ProgramOfItem(Items()->Item(i))) {
      ListView()->SetSelected(Items()->Item(i));
      return;
    }
}

void TraVariableListBuilder::GetHelpKeyword(String& aText) {
  aText = ListView() && ListView()->Selected() ? String("TppVariable_OnCalc") : String("RSL_Explorer");
}

void TraVariableListBuilder::GetHelpFile(String& aText) {
  // Follows the same test as GetHelpKeyword: a selected variable's keyword belongs to the base
  // class's help file, the general explorer keyword to the scripting one.
  if (ListView() && ListView()->Selected()) TppVariableListBuilder::GetHelpFile(aText);
  else aText = raHelpFileName;
}

// ---- events ----

TraEventListBuilder::TraEventListBuilder(TppReportListView* aListView) : TraVariableListBuilder(aListView) {
  if (!aListView) return;
  // Build sorts the items, so an order made by dragging would be lost at the next build.
  aListView->SetAllowDragReorder(false);
}

String TraEventListBuilder::HandlerCaption(TraProgram* aHandler) {
  auto* handler = dynamic_cast<TraEventHandler*>(aHandler);
  return handler ? handler->EventName() : String();
}

void TraEventListBuilder::Build() {
  // Goes straight to TppListBuilder, past the inherited Build, which would list variables instead
  // of events.
  TppListBuilder::Build();
  TObject* object = ListedObject();
  if (!object || !Items()) return;
  TraPropList events;
  TraClassManager::GetEventList(object->ClassType(), &events);
  for (int i = 0; i < events.Count(); ++i) {
    TListItem* item = Items()->Add();
    item->SetCaption(events.Strings(i));
    // The listed object is the starting data; AttachHandlers compares each handler's component
    // with it.
    item->SetData(object);
    item->SetImageIndex(0);
    if (TraReportListView* list = CodeList()) list->AddKind(rakEventHandler);
  }
  // The order matters: handlers are attached first, then the items are sorted, so that the
  // selection falls on the first program in the sorted order.
  AttachHandlers();
  ListView()->AlphaSort();
  SelectFirstProgram();
}

void TraEventListBuilder::GetHelpKeyword(String& aText) {
  TListItem* item = ListView() ? ListView()->Selected() : nullptr;
  TObject* object = ListedObject();
  // An "OnPrint" item of a TppLabel gives "TppLabel_OnPrint".
  aText = item && object ? String(object->ClassName()) + "_" + item->Caption() : String("RSL_Explorer");
}

// ---- the code module's programs ----

TraCodeModuleListBuilder::TraCodeModuleListBuilder(TppReportListView* aListView) : TraEventListBuilder(aListView) {}

// aProgram may be null for an empty slot. The item is listed all the same, and its kind tells
// which program could be created there.
void TraCodeModuleListBuilder::AddItem(const String& aCaption, TraProgram* aProgram, Byte aKind) {
  TListItem* item = Items()->Add();
  item->SetCaption(aCaption);
  item->SetData(aProgram);
  item->SetImageIndex(raProgramState(aProgram));
  if (TraReportListView* list = CodeList()) list->AddKind(aKind);
}

void TraCodeModuleListBuilder::Build() {
  TraCodeModule* own = CodeModule();
  TStringList chain;
  if (own) own->GetReportChain(&chain);
  TppListBuilder::Build();
  TTreeNode* node = ListView() ? ListView()->TreeNode() : nullptr;
  auto* tree = node ? dynamic_cast<TraReportTreeView*>(node->TreeView()) : nullptr;
  // The kind of the tree node decides what is listed, so without a node, its tree or a module the
  // list stays as the base build left it.
  if (!node || !tree || !own || !Items()) return;
  const Byte kind = tree->NodeKind(node);
  // Event handlers are listed for this module alone, whereas the global programs below are
  // gathered from the whole chain of reports.
  if (kind == ramEventHandlers) {
    for (int i = 0; i < own->GetEventHandlerCount(); ++i) {
      TraProgram* handler = own->GetEventHandler(i);
      AddItem(raSignatureLine(handler), handler, rakEventHandler);
    }
  } else if (kind >= ramDeclarations && kind <= ramPrograms) {
    for (int c = 0; c < chain.Count(); ++c) {
      auto* module = static_cast<TraCodeModule*>(chain.Objects(c));
      const bool isOwn = module == own;
      // Programs of an enclosing module carry its chain name: an entry called "Main" gives "Main:
      // OnCreate", while this module's own slot is plain "OnCreate".
      const String prefix = isOwn ? String() : chain.Strings(c) + ": ";
      // An enclosing module's fixed slots are listed only when they hold a program.
      auto slot = [&](const char* aCaption, TraProgram* aProgram, Byte aKind) {
        if (isOwn || aProgram) AddItem(prefix + aCaption, aProgram, aKind);
      };
      if (kind == ramDeclarations) {
        slot("Constants", module->ConstSection(), rakConstSection);
        slot("Variables", module->VarSection(), rakVarSection);
      } else if (kind == ramEvents) {
        slot("OnCreate", module->CreateProgram(), rakGlobalOnCreate);
        slot("OnDestroy", module->DestroyProgram(), rakGlobalOnDestroy);
      } else {
        for (int i = 0; i < module->GetProcedureCount(); ++i) {
          TraProgram* program = module->GetProcedure(i);
          AddItem(prefix + raSignatureLine(program), program, program->IsFunctionType() ? rakFunction : rakProcedure);
        }
      }
    }
  }
  ListView()->AlphaSort();
  SelectFirstProgram();
}

void TraCodeModuleListBuilder::GetHelpKeyword(String& aText) {
  TListItem* item = ListView() ? ListView()->Selected() : nullptr;
  TraReportListView* list = CodeList();
  aText = item && list ? raProgramKindHelpName(list->ItemKind(item)) + "_RSL_CodeModule" : String("RSL_Explorer");
}

// ---- the code module's tree ----

TTreeNode* TraCodeModuleTreeBuilder::AddModuleNode(TTreeNode* aParent, int aMessage, const String& aImage, Byte aKind) {
  // A null parent makes a top-level node.
  TTreeNode* node = aParent ? Items()->AddChild(aParent, ppLoadStr(aMessage)) : Items()->Add(nullptr, ppLoadStr(aMessage));
  const Integer image = ImageIndexOf(aImage);
  node->SetImageIndex(image);
  node->SetSelectedIndex(image);
  // The kind stays with the tree, not in the node's data: the explorer reads a node's data as
  // the object it lists.
  if (auto* tree = dynamic_cast<TraReportTreeView*>(TreeView())) tree->SetNodeKind(node, aKind);
  return node;
}

void TraCodeModuleTreeBuilder::Build() {
  // Without a report the tree keeps its present nodes, since the test comes before ClearTree.
  if (!TreeView() || !TreeView()->Report()) return;
  ClearTree();
  TTreeNode* global = AddModuleNode(nullptr, 940, "Global", ramGlobal);
  AddModuleNode(global, 929, "Declarations", ramDeclarations);
  AddModuleNode(global, 901, "Events", ramEvents);
  AddModuleNode(global, 962, "Programs", ramPrograms);
  AddModuleNode(nullptr, 934, "EventHandlers", ramEventHandlers);
  global->Expand(false);
  SelectFirstNode();
}

void TraCodeModuleTreeBuilder::GetHelpKeyword(String& aText) {
  // Indexed by node kind, so the order must follow the ram values from ramGlobal to
  // ramEventHandlers; a new kind needs its entry at the same place.
  static const char* const names[] = {"Global", "GlobalDeclarations", "GlobalEvents", "GlobalPrograms", "EventHandlers"};
  TTreeNode* node = TreeView() ? TreeView()->Selected() : nullptr;
  auto* tree = dynamic_cast<TraReportTreeView*>(TreeView());
  // 255 stands for no selected node. It lies above ramEventHandlers, so the test below yields an
  // empty keyword instead of reading past the table.
  const Byte kind = node && tree ? tree->NodeKind(node) : 255;
  aText = kind <= ramEventHandlers ? String(names[kind]) + "_RSL_CodeModule" : String();
}
