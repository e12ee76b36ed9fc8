/*
 * Lets scripts read, call and change outline tree nodes by member name. A name is first listed by
 * GetPropList, then described by GetPropRec and, for a call, GetParams; after that CallMethod,
 * GetPropValue or SetPropValue does the work on the live node. Names are compared with SameText,
 * and whatever is not handled here goes to the inherited description. The two name tables are
 * shared by these steps, so they must agree with the branches below.
 */
#include "report/foundation/OutlineTreeRtti.h"

#include "platform/runtime/Strings.h"
#include "report/foundation/OutlineDrawCommand.h"
#include "report/foundation/ReportFoundationRegistrations.h"
#include "report/foundation/ScriptParams.h"

namespace {

// The walks without parameters, each giving a node or none.
struct TreeWalk {
  const char* Name;
  TppTreeNode* (*Walk)(TppTreeNode* aNode);
};

// One entry here is enough to list, describe and call a walk. The lambdas capture nothing, which
// is what lets them convert to the plain function pointer in Walk.
const TreeWalk kTreeWalks[] = {
    {"Add", [](TppTreeNode* n) { return n->Add(); }},
    {"GetFirstChild", [](TppTreeNode* n) { return n->GetFirstChild(); }},
    {"GetLastChild", [](TppTreeNode* n) { return n->GetLastChild(); }},
    {"GetLastChildDescendent", [](TppTreeNode* n) { return n->GetLastChildDescendent(); }},
    {"GetNext", [](TppTreeNode* n) { return n->GetNext(); }},
    {"GetNextSibling", [](TppTreeNode* n) { return n->GetNextSibling(); }},
    {"GetPrevious", [](TppTreeNode* n) { return n->GetPrevious(); }},
    {"GetPreviousSibling", [](TppTreeNode* n) { return n->GetPreviousSibling(); }},
};

// Also serves as the test whether a name is a walk at all, null meaning no.
const TreeWalk* FindWalk(const String& name) {
  for (const TreeWalk& walk : kTreeWalks)
    if (SameText(name, walk.Name)) return &walk;
  return nullptr;
}

// A name added here is listed and described at once, but GetPropValue needs its own branch to read
// it.
const char* const kCounts[] = {"AbsoluteChildNodeCount", "ChildNodeCount", "Level"};

bool IsCount(const String& name) {
  for (const char* count : kCounts)
    if (SameText(name, count)) return true;
  return false;
}

// The result is the last parameter, so its index equals the number of arguments before it.
// CallMethod writes to that index: 0 for a walk, 1 for ChildNodes, 2 for CloneNode.
void AddNodeResult(TraParamList& aParams) {
  aParams.AddParam("Result", daClass, TppTreeNode::StaticClass(), String(), false, false);
}

}  // namespace

TClass TraTppTreeNodeRTTI::RefClass() const { return TppTreeNode::StaticClass(); }

void TraTppTreeNodeRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  if (!list) return;
  // The IndexOf test keeps a name that the inherited list already holds from appearing twice.
  for (const char* name : kCounts)
    if (list->IndexOf(name) < 0) list->AddProp(name);
  for (const char* name : {"ChildNodes", "ParentNode", "Assign", "CloneNode"})
    if (list->IndexOf(name) < 0) list->AddProp(name);
  for (const TreeWalk& walk : kTreeWalks)
    if (list->IndexOf(walk.Name) < 0) list->AddProp(walk.Name);
}

bool TraTppTreeNodeRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (IsCount(name)) PropToRec(name, daInteger, true, rec);
  else if (SameText(name, "ChildNodes")) FunctionToRec("ChildNodes", rec);
  else if (SameText(name, "ParentNode")) ClassPropToRec("ParentNode", TppTreeNode::StaticClass(), false, rec);
  else if (SameText(name, "Assign") || SameText(name, "CloneNode") || FindWalk(name)) MethodToRec(name, true, rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

// The order in which parameters are added fixes the indexes CallMethod reads and writes, so the
// two must change together.
std::unique_ptr<TraParamList> TraTppTreeNodeRTTI::GetParams(const String& name) const {
  auto params = std::make_unique<TraParamList>();
  if (SameText(name, "ChildNodes")) {
    params->AddParam("Index", daInteger, nullptr, String(), false, false);
    AddNodeResult(*params);
  } else if (SameText(name, "Assign")) {
    params->AddParam("Source", daClass, TPersistent::StaticClass(), String(), false, false);
  } else if (SameText(name, "CloneNode")) {
    params->AddParam("aNewParent", daClass, TppTreeNode::StaticClass(), String(), false, false);
    params->AddParam("aRecurse", daBoolean, nullptr, String(), false, false);
    AddNodeResult(*params);
  } else if (FindWalk(name)) {
    AddNodeResult(*params);
  } else {
    return inherited::GetParams(name);
  }
  return params;
}

bool TraTppTreeNodeRTTI::CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const {
  auto* node = dynamic_cast<TppTreeNode*>(object);
  if (!node || !params) return inherited::CallMethod(object, name, params, get);
  TObject* result = nullptr;
  if (SameText(name, "ChildNodes")) {
    Integer index = 0;
    params->ReadParamValue(0, &index);
    // An index outside the children answers none.
    result = node->ChildNodes(index);
    params->WriteParamValue(1, &result);
  } else if (SameText(name, "Assign")) {
    TObject* source = nullptr;
    params->ReadParamValue(0, &source);
    // A null source fails this cast as well, so a script assigning nothing gets false and the node
    // stays untouched.
    auto* persistent = dynamic_cast<TPersistent*>(source);
    if (!persistent) return false;
    node->Assign(persistent);
  } else if (SameText(name, "CloneNode")) {
    TObject* parent = nullptr;
    // Script booleans travel as one byte, hence a Byte buffer that is compared with zero.
    Byte recurse = 0;
    params->ReadParamValue(0, &parent);
    params->ReadParamValue(1, &recurse);
    // A parent argument that is null or no tree node reaches CloneNode as null.
    result = node->CloneNode(dynamic_cast<TppTreeNode*>(parent), recurse != 0);
    params->WriteParamValue(2, &result);
  } else if (const TreeWalk* walk = FindWalk(name)) {
    result = walk->Walk(node);
    params->WriteParamValue(0, &result);
  } else {
    return inherited::CallMethod(object, name, params, get);
  }
  return true;
}

bool TraTppTreeNodeRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* node = dynamic_cast<TppTreeNode*>(object);
  if (!node || !value) return inherited::GetPropValue(object, name, value);
  // The caller's buffer must fit the described type: an Integer for the counts, an object pointer
  // for ParentNode.
  if (SameText(name, "AbsoluteChildNodeCount")) *static_cast<Integer*>(value) = node->AbsoluteChildNodeCount();
  else if (SameText(name, "ChildNodeCount")) *static_cast<Integer*>(value) = node->ChildNodeCount();
  else if (SameText(name, "Level")) *static_cast<Integer*>(value) = node->Level();
  else if (SameText(name, "ParentNode")) *static_cast<TObject**>(value) = node->ParentNode();
  else return inherited::GetPropValue(object, name, value);
  return true;
}

bool TraTppTreeNodeRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* node = dynamic_cast<TppTreeNode*>(object);
  if (!node || !value || !SameText(name, "ParentNode")) return inherited::SetPropValue(object, name, value);
  TObject* given = *static_cast<TObject* const*>(value);
  auto* parent = dynamic_cast<TppTreeNode*>(given);
  // Null is a valid value and clears the parent; an object of another class is refused before
  // anything changes.
  if (given && !parent) return false;
  node->SetParentNode(parent);
  return true;
}

void RegisterTreeNodeRtti() {
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppTreeNodeRTTI>());
}
