/*
 * Fills the code toolbox's lists and its language tree, and picks the help topic for what is
 * selected in them. Each list builder sets up its columns in its constructor, and Build then adds
 * one item per entry, with sub-items in column order. The language tree and the language list work
 * as a pair: the list reads the tree node it is shown for and works out from it which category and
 * group to list. Items carry just enough, an object pointer or a kind beside the caption, for help
 * and dragging to find the entry again later.
 */
#include "report/designer/code/ToolBuilders.h"

#include <unordered_set>

#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/designer/code/CodeExplorerViews.h"
#include "report/designer/code/CodeListBuilders.h"
#include "report/designer/base/DesignerInterfaces.h"
#include "report/designer/toolwindows/ReportListView.h"
#include "report/designer/toolwindows/ReportTreeView.h"
#include "report/designer/code/ToolTexts.h"
#include "report/foundation/Communicator.h"
#include "report/foundation/ResourceManager.h"
#include "report/script/ClassManager.h"
#include "report/script/LangInfo.h"

namespace {

struct TToolColumn {
  int message;
  Integer width;
};

// Report style, headers shown, whole rows selected; the order is the builder's.
void SetToolColumns(TppReportListView* aListView, std::initializer_list<TToolColumn> aColumns) {
  // Builders may be made without a list view; there is then nothing to set up.
  if (!aListView) return;
  aListView->Columns()->Clear();
  for (const TToolColumn& entry : aColumns) {
    auto* column = static_cast<TListColumn*>(aListView->Columns()->Add());
    column->SetCaption(ppLoadStr(entry.message));
    column->SetWidth(entry.width);
  }
  aListView->SetShowColumnHeaders(true);
  aListView->SetViewStyle(vsReport);
  aListView->SetRowSelect(true);
  aListView->SetSortByColumn(false);
  aListView->SetSortColumn(0);
  aListView->SetSortType(stText);
}

// Changes the captions in place, so the columns keep their widths. The messages must stand in the
// order the constructor used; those beyond the last column are passed over.
void RecaptionColumns(TppReportListView* aListView, std::initializer_list<int> aMessages) {
  if (!aListView) return;
  int i = 0;
  for (int message : aMessages) {
    if (i < aListView->Columns()->Count()) aListView->Column(i)->SetCaption(ppLoadStr(message));
    ++i;
  }
}

bool HasSelection(TppReportListView* aListView) { return aListView && aListView->Selected(); }

}  // namespace

// ---- fields ----

void TraFieldListBuilder::GetHelpFile(String& aText) {
  // A selected field is explained by the report help, an empty selection by the scripting help.
  // GetHelpKeyword makes the same choice and has to stay in step with it.
  aText = HasSelection(ListView()) ? String(ppHelpFileName) : String(raHelpFileName);
}

void TraFieldListBuilder::GetHelpKeyword(String& aText) {
  if (HasSelection(ListView())) TppFieldListBuilder::GetHelpKeyword(aText);
  else aText = "Language_RSL_Toolbox";
}

// ---- properties ----

TraPropertyListBuilder::TraPropertyListBuilder(TppReportListView* aListView) : TppListBuilder(aListView) {
  // The first column shows the item's caption. The other three show the sub-items, so their order
  // here must match the order in which Build adds type, value and read-only mark.
  SetToolColumns(aListView, {{953, 100}, {978, 90}, {982, 90}, {965, 100}});
}

void TraPropertyListBuilder::RefreshCaptions() { RecaptionColumns(ListView(), {953, 978, 982, 965}); }

void TraPropertyListBuilder::Build() {
  TppListBuilder::Build();
  TObject* object = ListedObject();
  if (!object || !Items()) return;
  if (auto* communicator = dynamic_cast<TppCommunicator*>(object))
    ListView()->SetTitle(StringReplace(ppLoadStr(963), "<name>", communicator->UserName(), {}));
  TraPropList names;
  TraClassManager::GetPropList(object->ClassType(), &names);
  const Integer image = ImageIndexOf("Property");
  for (int i = 0; i < names.Count(); ++i) {
    TListItem* item = Items()->Add();
    item->SetCaption(names.Strings(i));
    // Every row holds the same object. Help and dragging take the object from here and the
    // member's name from the caption, so the caption must stay the plain member name.
    item->SetData(object);
    item->SetImageIndex(image);
    TraPropRec rec;
    // A name without a member record keeps its row, with only the first column filled.
    if (!TraClassManager::GetPropRec(object->ClassType(), names.Strings(i), rec)) continue;
    item->SubItems()->Add(raMemberTypeText(rec));
    item->SubItems()->Add(raMemberValueText(object, rec));
    item->SubItems()->Add(rec.ReadOnly ? "True" : "");
  }
  ListView()->Sort();
}

void TraPropertyListBuilder::GetHelpFile(String& aText) {
  if (HasSelection(ListView())) TppListBuilder::GetHelpFile(aText);
  else aText = raHelpFileName;
}

void TraPropertyListBuilder::GetHelpKeyword(String& aText) {
  TListItem* item = ListView() ? ListView()->Selected() : nullptr;
  auto* object = item ? static_cast<TObject*>(item->Data()) : nullptr;
  // The class is that of the listed object: the member Name of an object of class TppField gives
  // "TppField_Name". Without a selection the topic is the one for the objects tab.
  aText = object ? object->ClassName() + "_" + item->Caption() : String("Objects_RSL_Toolbox");
}

// ---- language ----

Byte TraLanguageTreeBuilder::NodeCategory(TTreeNode* aNode) {
  if (!aNode) return 0;
  while (aNode->Parent()) aNode = aNode->Parent();
  return static_cast<Byte>(aNode->Index());
}

void TraLanguageTreeBuilder::Build() {
  ClearTree();
  TTreeNodes* items = Items();
  if (!items) return;
  for (Byte category = liFunction; category <= liEnumeratedType; ++category) {
    // The root is added before the list is checked, so a category without a list still takes its
    // place and the later roots keep their positions.
    TTreeNode* root = AddLast(nullptr, GetLangInfoTypeCaption(category), nullptr);
    std::unique_ptr<TraLangInfoList> list(CreateLangInfoList(category));
    if (!list) continue;
    // Groups in the order they first appear; a set keeps the work linear in the entries.
    std::unordered_set<String> seen;
    for (int i = 0; i < list->Count(); ++i) {
      TraLangInfoRec rec;
      // Entries without a group get no node here; the list shows them under the category itself.
      // The insert reports true only for a new text, so groups A, B, A give the two nodes A and B.
      if (list->GetInfo(i, rec) && !rec.CategoryText.empty() && seen.insert(rec.CategoryText).second)
        AddLast(root, rec.CategoryText, nullptr);
    }
  }
  TreeView()->FullExpand();
  // With at least two nodes the first one has a successor, so node cannot be null. It is the first
  // group of the first category or, when that has no groups, the second category.
  if (items->Count() > 1) {
    TTreeNode* node = items->GetFirstNode()->GetNext();
    TreeView()->SetSelected(node);
    node->MakeVisible();
  }
}

void TraLanguageTreeBuilder::GetHelpFile(String& aText) { aText = raHelpFileName; }

void TraLanguageTreeBuilder::GetHelpKeyword(String& aText) {
  // Indexed by NodeCategory, so the order must follow the roots and there must be an entry for
  // each category the tree shows.
  static const char* const kKeywords[] = {"RSL_Function", "RSL_Statement", "RSL_DataType",
                                          "RSL_Operator", "RSL_Type",      "RSL_ReservedWord"};
  TTreeNode* node = TreeView() ? TreeView()->Selected() : nullptr;
  if (!node) {
    aText = String();
    return;
  }
  aText = kKeywords[NodeCategory(node)];
  // A group puts its own text in front: a group Text under the first root gives
  // "Text_RSL_Function".
  if (node->Parent()) aText = node->Text() + "_" + aText;
}

TraLanguageListBuilder::TraLanguageListBuilder(TppReportListView* aListView) : TppListBuilder(aListView) {
  SetToolColumns(aListView, {{953, 90}, {930, 300}});
}

void TraLanguageListBuilder::RefreshCaptions() { RecaptionColumns(ListView(), {953, 930}); }

void TraLanguageListBuilder::Build() {
  TppListBuilder::Build();
  TppReportListView* view = ListView();
  TTreeNode* node = view ? view->TreeNode() : nullptr;
  if (!node || !Items()) return;
  view->SetTitle(node->Text());
  const Byte category = TraLanguageTreeBuilder::NodeCategory(node);
  // A category node gives an empty group, which matches just the entries that have no group of
  // their own. A group node matches entries with its exact text, so a changed node caption would
  // empty the list.
  const String group = node->Parent() ? node->Text() : String();
  std::unique_ptr<TraLangInfoList> list(CreateLangInfoList(category));
  auto* kinds = dynamic_cast<TraReportListView*>(view);
  // A category without a list leaves the view empty but titled.
  for (int i = 0; list && i < list->Count(); ++i) {
    TraLangInfoRec rec;
    if (!list->GetInfo(i, rec) || rec.CategoryText != group) continue;
    TListItem* item = Items()->Add();
    item->SetCaption(rec.Name);
    item->SubItems()->Add(rec.Declaration);
    // One kind is added for each item, right after the item, because GetItemInfo later asks for
    // the kind by item.
    if (kinds) kinds->AddKind(category);
  }
  view->Sort();
}

bool TraLanguageListBuilder::GetItemInfo(TListItem* aItem, TraLangInfoRec& aRec) const {
  auto* kinds = dynamic_cast<TraReportListView*>(ListView());
  // The cast gives null for a missing view as well as for one that keeps no kinds, so both end
  // here.
  if (!aItem || !kinds) return false;
  return GetLangInfo(kinds->ItemKind(aItem), aItem->Caption(), aRec);
}

void TraLanguageListBuilder::GetHelpFile(String& aText) { aText = raHelpFileName; }

void TraLanguageListBuilder::GetHelpKeyword(String& aText) {
  TraLangInfoRec rec;
  // The selection may be null; GetItemInfo then returns false and the general topic is used.
  aText = GetItemInfo(ListView() ? ListView()->Selected() : nullptr, rec) ? GetLangInfoHelpKeyword(rec)
                                                                         : String("Language_RSL_Toolbox");
}
