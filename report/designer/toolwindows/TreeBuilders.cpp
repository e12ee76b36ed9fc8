/*
 * Turns report objects and data pipelines into tree nodes, with a common base and one derived
 * builder for each kind of tree. Build empties the tree and walks the report, while AddNode and
 * RemoveNode follow single changes. Nodes that stand for an object are registered through
 * AddToLists, and parents and neighbours are then found with NodeOf, so a parent has to be
 * registered before its children. The object outline also moves a new node next to its neighbours,
 * because groups and bands are not added in display order. Without a view there are no items, and
 * the builders then add nothing.
 */
#include "report/designer/toolwindows/TreeBuilders.h"

#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/designer/pictures/ClassImages.h"
#include "report/designer/base/DesignerInterfaces.h"
#include "report/designer/toolwindows/ReportTreeView.h"
#include "report/engine/BandClasses.h"
#include "report/engine/ChildReport.h"
#include "report/engine/Component.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/DataPipelineList.h"
#include "report/engine/Field.h"
#include "report/engine/Group.h"
#include "report/engine/Region.h"
#include "report/engine/Report.h"
#include "report/engine/ReportModule.h"
#include "report/engine/SubReport.h"

// ---- the generic builder ----

TppTreeBuilder::TppTreeBuilder(TppReportTreeView* aTreeView) : nodes_(std::make_unique<TStringList>()) {
  // The view does the attaching, as it also has to detach the builder it had before.
  if (aTreeView) aTreeView->SetBuilder(this);
}

TppTreeBuilder::~TppTreeBuilder() {
  // A builder that has already been replaced must not detach its successor.
  if (treeView_ && treeView_->Builder() == this) treeView_->SetBuilder(nullptr);
}

TTreeNodes* TppTreeBuilder::Items() const { return treeView_ ? treeView_->Items() : nullptr; }

TObject* TppTreeBuilder::GetReport() const { return treeView_ ? treeView_->Report() : nullptr; }

Integer TppTreeBuilder::ImageIndexOf(const String& aClassName) const {
  TppClassImageList* images = treeView_ ? treeView_->ClassImages() : nullptr;
  // -1 stands for no picture when the view has no image list.
  return images ? images->ImageIndexOf(aClassName) : -1;
}

void TppTreeBuilder::SetPicture(TTreeNode* aNode, const String& aClassName) const {
  const Integer index = ImageIndexOf(aClassName);
  aNode->SetImageIndex(index);
  // Both indexes are the same, so the picture stays when the node is selected.
  aNode->SetSelectedIndex(index);
}

void TppTreeBuilder::SetPictureOfClass(TTreeNode* aNode, TObject* aObject) const {
  const void* images = treeView_ ? treeView_->ClassImages() : nullptr;
  // The remembered indexes belong to one image list, so another list makes them void.
  if (images != picturesFrom_) {
    pictureOfClass_.clear();
    picturesFrom_ = images;
  }
  // Looks the class up by its reference, which spares the search by name: 200 components of one
  // class need one ImageIndexOf call. An index of -1 is remembered as well.
  const TClass type = aObject->ClassType();
  for (const auto& [known, index] : pictureOfClass_)
    if (known == type) {
      aNode->SetImageIndex(index);
      aNode->SetSelectedIndex(index);
      return;
    }
  const Integer index = ImageIndexOf(aObject->ClassName());
  pictureOfClass_.emplace_back(type, index);
  aNode->SetImageIndex(index);
  aNode->SetSelectedIndex(index);
}

// Keeps three records in step: objects_ and nodes_ share the same index, which RemoveNode relies
// on, and nodeOf_ gives the quick way from object to node. The text in nodes_ is the one the node
// had when it was registered.
void TppTreeBuilder::AddToLists(TObject* aObject, TTreeNode* aNode) {
  objects_.push_back(aObject);
  nodes_->AddObject(aNode->Text(), aNode);
  nodeOf_[aObject] = aNode;
}

void TppTreeBuilder::ClearTree() {
  // The records go before the nodes, so no lookup can return a deleted node while the tree is
  // cleared.
  objects_.clear();
  nodes_->Clear();
  nodeOf_.clear();
  pictureOfClass_.clear();
  if (Items()) Items()->Clear();
}

TTreeNode* TppTreeBuilder::NodeOf(TObject* aObject) const {
  // find adds no entry for an unknown object, as the index operator would.
  auto it = nodeOf_.find(aObject);
  return it == nodeOf_.end() ? nullptr : it->second;
}

bool TppTreeBuilder::FindNode(TObject* aObject, TTreeNode*& aNode) const {
  aNode = aObject ? NodeOf(aObject) : nullptr;
  return aNode != nullptr;
}

bool TppTreeBuilder::FindNodeByName(const String& aName, TTreeNode*& aNode) const {
  aNode = nullptr;
  // Registered texts are searched first, in the order they were added and without regard to case;
  // the first match wins. The walk over the live nodes below also finds texts set later and nodes
  // that were never registered, such as the heading above a child report.
  for (int i = 0; i < nodes_->Count(); ++i)
    if (SameText(nodes_->Strings(i), aName)) {
      aNode = static_cast<TTreeNode*>(nodes_->Objects(i));
      return true;
    }
  if (!Items()) return false;
  for (TTreeNode* node = Items()->GetFirstNode(); node; node = node->GetNext())
    if (SameText(node->Text(), aName)) {
      aNode = node;
      return true;
    }
  return false;
}

TComponent* TppTreeBuilder::GetNodeComponent(TTreeNode* aNode) {
  // Null for no node, for a node without an object and for an object that is no TComponent.
  return aNode ? dynamic_cast<TComponent*>(static_cast<TObject*>(aNode->Data())) : nullptr;
}

void TppTreeBuilder::SelectFirstNode() {
  TTreeNode* first = Items() ? Items()->GetFirstNode() : nullptr;
  if (!first) return;
  treeView_->SetSelected(first);
  first->MakeVisible();
}

void TppTreeBuilder::GetHelpFile(String& aText) { aText = ppHelpFileName; }

void TppTreeBuilder::GetHelpKeyword(String& aText) {
  TComponent* component = treeView_ ? GetNodeComponent(treeView_->Selected()) : nullptr;
  // For a selected TppSubReport this gives "TppSubReport_Object;".
  aText = component ? component->ClassName() + "_Object;" : String();
}

TTreeNode* TppTreeBuilder::ParentNodeOf(TObject* aObject) const {
  auto* component = dynamic_cast<TComponent*>(aObject);
  // Parents without a node are skipped. In an object outline without a root the report has none,
  // so a band gets null here and lands at the top level.
  for (TComponent* parent = component ? component->GetParentComponent() : nullptr; parent;
       parent = parent->GetParentComponent())
    if (TTreeNode* node = NodeOf(parent)) return node;
  return nullptr;
}

TTreeNode* TppTreeBuilder::AddLast(TTreeNode* aParent, const String& aText, TObject* aObject) const {
  // A null parent makes a top-level node. Callers check Items() first.
  return aParent ? Items()->AddChildObject(aParent, aText, aObject) : Items()->AddObject(nullptr, aText, aObject);
}

void TppTreeBuilder::AddNode(TObject* aObject) {
  if (!Items() || !aObject) return;
  auto* communicator = dynamic_cast<TppCommunicator*>(aObject);
  auto* component = dynamic_cast<TComponent*>(aObject);
  // A communicator shows its user name, another component its Name, and anything else an empty
  // text.
  const String text = communicator ? communicator->UserName() : component ? component->Name() : String();
  TTreeNode* node = AddLast(ParentNodeOf(aObject), text, aObject);
  SetPicture(node, aObject->ClassName());
  AddToLists(aObject, node);
}

void TppTreeBuilder::RemoveNode(TObject* aObject) {
  TTreeNode* node = NodeOf(aObject);
  if (!node) return;
  // Runs backwards, since each removal shifts the later children. The children go through the view
  // rather than with their parent's node, which would leave their entries in the lists.
  for (int i = node->Count() - 1; i >= 0; --i)
    if (auto* child = GetNodeComponent(node->Item(i))) treeView_->RemoveObject(child);
  nodeOf_.erase(aObject);
  for (size_t i = objects_.size(); i-- > 0;)
    if (objects_[i] == aObject) {
      objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(i));
      // The same index serves both lists; erasing from only one would pair later objects with the
      // wrong nodes.
      nodes_->Delete(static_cast<int>(i));
      break;
    }
  // Deleted last, when the lists no longer point to it.
  node->Delete();
}

// ---- the object outline ----

String TppReportObjectTreeBuilder::GetNodeText(TObject* aObject) const {
  // Descriptions win over GroupsAsNodes. Without them a group band is just "Header" or "Footer"
  // when groups have nodes, because the group's node above it names the group.
  if (auto* band = dynamic_cast<TppBand*>(aObject)) {
    if (UseDescriptions) return band->Caption();
    if (GroupsAsNodes && dynamic_cast<TppGroupHeaderBand*>(band)) return "Header";
    if (GroupsAsNodes && dynamic_cast<TppGroupFooterBand*>(band)) return "Footer";
    return band->UserName();
  }
  if (auto* group = dynamic_cast<TppGroup*>(aObject))
    return UseDescriptions ? group->GetDescription() : "Groups[" + IntToStr(group->GroupNo()) + "]";
  if (auto* communicator = dynamic_cast<TppCommunicator*>(aObject)) return communicator->UserName();
  return String();
}

void TppReportObjectTreeBuilder::Build() {
  // Comes before the checks, so a view without a report ends up empty.
  ClearTree();
  building_ = true;
  // Resets building_ on each way out, including the early return and an exception; AddComponent
  // would otherwise go on skipping its sibling search.
  struct TBuilding {
    bool& flag;
    ~TBuilding() { flag = false; }
  } building{building_};
  auto* report = dynamic_cast<TppCustomReport*>(GetReport());
  if (!report || !Items()) return;
  TTreeNode* root = nullptr;
  if (TreeView()->AutoOpen()) {
    if (auto* child = dynamic_cast<TppChildReport*>(report)) {
      // A child report gets a heading with its subreport's name above the "Report" node. The
      // heading has no object and is not registered.
      auto* subReport = dynamic_cast<TppSubReport*>(child->Parent());
      TTreeNode* top = Items()->Add(nullptr, subReport ? subReport->UserName() : String());
      SetPicture(top, "Continue");
      root = Items()->AddChildObject(top, "Report", report);
    } else {
      root = Items()->AddObject(nullptr, "Report", report);
    }
    SetPicture(root, report->ClassName());
    AddToLists(report, root);
  }
  // Groups come first, since the bands find their places by the groups' nodes. For the bands
  // Header, group header, Detail, group footer and Footer the tree starts with the group; Header
  // moves before it, Detail and Footer stay behind it, and the result is Header, group, Detail,
  // Footer.
  if (GroupsAsNodes)
    for (int i = 0; i < report->GetGroupCount(); ++i) AddGroup(root, report->GetGroup(i));
  for (int i = 0; i < report->BandCount(); ++i) {
    TppBand* band = report->GetBand(i);
    if (GroupsAsNodes && dynamic_cast<TppGroupBand*>(band)) continue;
    AddBand(root, band);
  }
  SelectFirstNode();
}

void TppReportObjectTreeBuilder::AddNode(TObject* aObject) {
  if (!Items()) return;
  // The nearest parent that has a node; a component without one is not added.
  TTreeNode* parent = ParentNodeOf(aObject);
  if (auto* group = dynamic_cast<TppGroup*>(aObject)) AddGroup(parent, group);
  else if (auto* band = dynamic_cast<TppBand*>(aObject)) AddBand(parent, band);
  else if (auto* component = dynamic_cast<TppComponent*>(aObject)) AddComponent(parent, component);
}

void TppReportObjectTreeBuilder::AddGroup(TTreeNode* aParent, TppGroup* aGroup) {
  TppCustomReport* report = aGroup ? aGroup->Report() : nullptr;
  if (!report) return;
  TTreeNode* node = AddLast(aParent, GetNodeText(aGroup), aGroup);
  AddToLists(aGroup, node);
  SetPicture(node, "TppGroup");
  const int index = report->IndexOfGroup(aGroup);
  // The node was appended last. If group 1 of 3 is added later, it moves before group 2's node; if
  // that has none, it goes right behind group 0's. During a build the later groups have no nodes
  // yet and the order is already right.
  if (index < report->GetGroupCount() - 1 && node->Index() != index) {
    if (TTreeNode* next = NodeOf(report->GetGroup(index + 1))) {
      node->MoveTo(next, naInsert);
    } else if (index > 0) {
      TTreeNode* previous = NodeOf(report->GetGroup(index - 1));
      if (TTreeNode* after = previous ? previous->GetNextSibling() : nullptr; after && after != node)
        node->MoveTo(after, naInsert);
    }
  }
  // With GroupsAsNodes, AddBand leaves a group band where it was appended, so the header must be
  // added before the footer.
  if (aGroup->HeaderBand()) AddBand(node, aGroup->HeaderBand());
  if (aGroup->FooterBand()) AddBand(node, aGroup->FooterBand());
  node->Expand(false);
}

TTreeNode* TppReportObjectTreeBuilder::BandNodeFrom(int aIndex) const {
  TppCustomReport* report = dynamic_cast<TppCustomReport*>(GetReport());
  if (!report) return nullptr;
  // Bands without a node are passed over, so the result is the nearest following neighbour that is
  // already in the tree, or null.
  for (int i = aIndex; i < report->BandCount(); ++i) {
    TppBand* band = report->GetBand(i);
    if (TTreeNode* node = NodeOf(band)) {
      // Inside a group's node the group's node is the neighbour.
      if (GroupsAsNodes)
        if (auto* groupBand = dynamic_cast<TppGroupBand*>(band))
          if (TTreeNode* groupNode = NodeOf(groupBand->Group())) return groupNode;
      return node;
    }
    // The group's node can stand before its bands have theirs.
    if (GroupsAsNodes)
      if (auto* groupBand = dynamic_cast<TppGroupBand*>(band))
        if (TTreeNode* groupNode = NodeOf(groupBand->Group())) return groupNode;
  }
  return nullptr;
}

TTreeNode* TppReportObjectTreeBuilder::PreviousBandNode(TppBand* aBand) const {
  TppCustomReport* report = aBand->Report();
  const int index = report->IndexOfBand(aBand);
  // Covers the first band and one the report does not know.
  if (index <= 0) return nullptr;
  // The band before the detail is a group header, which sits inside its group's node, so the last
  // group stands in for it. AddBand only tests whether there is a result.
  if (GroupsAsNodes && report->GetGroupCount() > 0 && dynamic_cast<TppDetailBand*>(aBand))
    return NodeOf(report->GetGroup(report->GetGroupCount() - 1));
  return NodeOf(report->GetBand(index - 1));
}

TTreeNode* TppReportObjectTreeBuilder::NextBandNode(TppBand* aBand) const {
  TppCustomReport* report = aBand->Report();
  const int index = report->IndexOfBand(aBand);
  if (index >= report->BandCount() - 2) return nullptr;
  if (GroupsAsNodes && report->GetGroupCount() > 0) {
    // The bands after the detail start with group footers, which sit inside the groups' nodes. The
    // next neighbour is therefore the first of column footer, footer and summary that the report
    // has, or null while that band has no node.
    if (dynamic_cast<TppDetailBand*>(aBand)) {
      for (TppBand* band : {report->FindBand(ppBandKindNo::ColumnFooter), report->FindBand(ppBandKindNo::Footer),
                             report->FindBand(ppBandKindNo::Summary)})
        if (band) return NodeOf(band);
      return nullptr;
    }
    // The column header, or the header when there is none, stands directly before the groups, so
    // its neighbour is group 0's node.
    const bool header = dynamic_cast<TppHeaderBand*>(aBand) && !report->FindBand(ppBandKindNo::ColumnHeader);
    if (header || dynamic_cast<TppColumnHeaderBand*>(aBand)) return NodeOf(report->GetGroup(0));
  }
  return BandNodeFrom(index + 1);
}

void TppReportObjectTreeBuilder::AddBand(TTreeNode* aParent, TppBand* aBand) {
  if (!aBand || !aBand->Report()) return;
  TTreeNode* node = AddLast(aParent, GetNodeText(aBand), aBand);
  AddToLists(aBand, node);
  SetPicture(node, "TppBand");
  if (!(GroupsAsNodes && dynamic_cast<TppGroupBand*>(aBand))) {
    // A band without a predecessor goes to the front of its level. Others go before their next
    // neighbour, or stay last when it has no node yet.
    if (!PreviousBandNode(aBand)) {
      TTreeNode* first = aParent ? aParent->GetFirstChild() : Items()->GetFirstNode();
      if (first && first != node) node->MoveTo(first, naInsert);
    } else if (TTreeNode* next = NextBandNode(aBand); next && next != node) {
      node->MoveTo(next, naInsert);
    }
  }
  // Components inside a region are left out here, because AddComponent adds them under the
  // region's node; otherwise they would appear twice.
  for (int i = 0; i < aBand->GetObjectCount(); ++i)
    if (TppComponent* component = aBand->GetObject(i); !component->Region()) AddComponent(node, component);
  node->Expand(false);
}

void TppReportObjectTreeBuilder::AddComponent(TTreeNode* aParent, TppComponent* aComponent) {
  // A component always stands under a band or region, so without a parent node it is not added.
  if (!aParent || !aComponent) return;
  // While building, components come in band order and no later sibling has a node yet; the
  // sibling search walks the band, so skipping it keeps a build linear.
  TppComponent* sibling = building_ ? nullptr : aComponent->GetNextSibling();
  // A component added between two others goes before the later one's node, so the tree keeps the
  // band's order. With no such node it is appended.
  TTreeNode* next = sibling ? NodeOf(sibling) : nullptr;
  // A component is no band or group: its text is its user name (GetNodeText's casts cost more
  // than the rest of the node).
  const String text = aComponent->UserName();
  TTreeNode* node = next ? Items()->InsertObject(next, text, aComponent) : Items()->AddChildObject(aParent, text, aComponent);
  AddToLists(aComponent, node);
  SetPictureOfClass(node, aComponent);
  if (auto* region = dynamic_cast<TppCustomRegion*>(aComponent)) {
    // Recurses, so a region within a region gets its own level.
    for (int i = 0; i < region->GetObjectCount(); ++i) AddComponent(node, region->GetObject(i));
    node->Expand(false);
  }
}

// ---- the report outline ----

void TppReportOutlineTreeBuilder::Build() {
  ClearTree();
  auto* report = dynamic_cast<TppCustomReport*>(GetReport());
  if (!report || !Items()) return;
  // Starts from the main report even when the view holds a child report, so the whole outline
  // shows.
  if (TppCustomReport* main = report->MainReport()) {
    String caption;
    main->GetDescription(caption);
    TTreeNode* node = Items()->AddObject(nullptr, caption, main);
    SetPicture(node, main->ClassName());
    AddToLists(main, node);
    std::vector<TppSubReport*> subReports;
    // A subreport is skipped if the report it lies in has no node, so outer subreports must come
    // before inner ones in this list.
    main->GetAllSubReports(subReports);
    for (TppSubReport* subReport : subReports)
      if (subReport->Report()) AddChildReport(subReport->GetCaption(), subReport->Report());
  }
  TreeView()->FullExpand();
  SelectFirstNode();
}

void TppReportOutlineTreeBuilder::AddChildReport(const String& aText, TppChildReport* aChildReport) {
  // A null child report, or one whose parent report is not in the tree, adds nothing.
  TTreeNode* parent = aChildReport ? NodeOf(aChildReport->ParentReport()) : nullptr;
  if (!parent) return;
  TTreeNode* node = Items()->AddChildObject(parent, aText, aChildReport);
  SetPicture(node, aChildReport->ClassName());
  node->Expand(false);
  AddToLists(aChildReport, node);
  TreeView()->FullExpand();
}

void TppReportOutlineTreeBuilder::AddNode(TObject* aObject) {
  auto* child = dynamic_cast<TppChildReport*>(aObject);
  if (!child || !Items()) return;
  auto* subReport = dynamic_cast<TppSubReport*>(child->Parent());
  const String caption = subReport ? subReport->GetCaption() : String();
  // A child report that already has a node only gets the new caption, not a second node.
  if (TTreeNode* node = NodeOf(child)) node->SetText(caption);
  else AddChildReport(caption, child);
}

void TppReportOutlineTreeBuilder::GetHelpKeyword(String& aText) {
  // A child report shows the help of the subreport rather than of its own class.
  TObject* selected = TreeView() ? TreeView()->GetSelectedObject() : nullptr;
  if (dynamic_cast<TppReport*>(selected)) aText = selected->ClassName() + "_Object;";
  else if (dynamic_cast<TppChildReport*>(selected)) aText = "TppSubReport_Object";
  else aText = String();
}

// ---- the data tree ----

namespace {

// The data module of a pipeline: the report module among its owners and parents.
TppReportModule* PipelineDataModule(TppDataPipeline* aPipeline) {
  // Tries the owner first and then the parent, looking at up to three objects each: the start, its
  // parent and its grandparent. A null start is passed over.
  for (TComponent* c : {aPipeline->Owner(), aPipeline->GetParentComponent()})
    for (int depth = 0; c && depth < 3; ++depth, c = c->GetParentComponent())
      if (auto* module = dynamic_cast<TppReportModule*>(c)) return module;
  return nullptr;
}

}  // namespace

// The base constructor attaches the view first, so the pipeline list can be made for the report
// the view already has. Without a view it starts with null.
TppDataTreeBuilder::TppDataTreeBuilder(TppReportTreeView* aTreeView)
    : TppTreeBuilder(aTreeView),
      pipelines_(std::make_unique<TppDataPipelineList>(dynamic_cast<TComponent*>(GetReport()))) {}

TppDataTreeBuilder::~TppDataTreeBuilder() = default;

void TppDataTreeBuilder::Build() {
  ClearTree();
  if (!Items()) return;
  auto* report = dynamic_cast<TComponent*>(GetReport());
  // A list that already stands for this report is refreshed, so that pipelines added or removed
  // since are seen.
  if (pipelines_->Component() == report) pipelines_->Refresh();
  else pipelines_->SetComponent(report);
  for (int i = 0; i < pipelines_->Count(); ++i)
    if (TppDataPipeline* pipeline = pipelines_->GetPipeline(i)) AddPipelineNode(pipeline);
  SelectFirstNode();
}

void TppDataTreeBuilder::AddPipelineNode(TppDataPipeline* aPipeline) {
  // A pipeline that already has a node is not added again.
  if (!aPipeline || NodeOf(aPipeline) || !Items()) return;
  TTreeNode* parent = nullptr;
  if (TppReportModule* module = PipelineDataModule(aPipeline)) {
    parent = NodeOf(module);
    // The first pipeline of a data module makes the module's node, and later ones share it.
    if (!parent) {
      parent = Items()->AddObject(nullptr, module->Name(), module);
      SetPicture(parent, "TdaDataView");
      AddToLists(module, parent);
    }
  } else if (TppDataPipeline* master = aPipeline->MasterDataPipeline()) {
    // Null while the master has no node yet; the pipeline then waits at the top level until the
    // loop below moves it.
    parent = NodeOf(master);
  }
  TTreeNode* node = AddLast(parent, aPipeline->UserName(), aPipeline);
  SetPicture(node, "TppDataPipeline");
  AddToLists(aPipeline, node);
  if (ShowFields)
    for (Integer i = 0; i < aPipeline->GetFieldCount(); ++i) {
      TppField* field = aPipeline->GetField(i);
      TTreeNode* fieldNode = Items()->AddChildObject(node, field->FieldAlias(), field);
      SetPicture(fieldNode, "TppField");
      AddToLists(field, fieldNode);
    }
  // Collects details that were added before their master. If Orders comes before its master
  // Customers, it first stands at the top level and moves under Customers as soon as that is
  // added. The cast passes over the fields and modules in the same list.
  for (int i = 0; i < ObjectCount(); ++i)
    if (auto* detail = dynamic_cast<TppDataPipeline*>(Objects(i)); detail && detail->MasterDataPipeline() == aPipeline)
      NodeOf(detail)->MoveTo(node, naAddChild);
  if (parent) parent->Expand(false);
}

void TppDataTreeBuilder::GetHelpKeyword(String& aText) {
  TObject* selected = TreeView() ? TreeView()->GetSelectedObject() : nullptr;
  if (!selected) {
    aText = String();
    return;
  }
  const String name = selected->ClassName();
  // Pos counts from 1 and gives 0 when nothing is found. A class with "Child" in its name shows
  // the help of its parent class.
  if (Pos("Child", name) > 0 && selected->ClassParent()) aText = selected->ClassParent()->ClassName();
  else aText = name + "_Object;";
}
