// The parent/child tree of report-writer objects, its streaming order and stored positions.
#include "report/foundation/Relative.h"

#include <algorithm>

#include "platform/components/Reader.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/ReportFoundationRegistrations.h"

TppRelative::TppRelative(TComponent* AOwner) : TppCommunicator(AOwner) {}

// After BeforeDestruction has run, parent_ is normally null already and SetParent changes nothing.
// Virtual calls made here reach this class's own versions, so an override of TakesParent no longer
// counts.
TppRelative::~TppRelative() {
  Destroying();
  SetParent(nullptr);
  FreeChildren();
}

void TppRelative::BeforeDestruction() {
  Destroying();
  SetParent(nullptr);
  inherited::BeforeDestruction();
}

void TppRelative::SetParent(TppRelative* aParent) {
  if (!TakesParent()) return;
  // The walk starts at aParent itself, so an object is refused as its own parent too. It runs
  // before either child list is touched, so the exception leaves the tree as it was.
  for (TppRelative* p = aParent; p; p = p->parent_)
    if (p == this) throw EInvalidOperation("A report object cannot be placed inside itself");
  // Passing the present parent again still removes and adds, which moves the object to the end of
  // its siblings.
  if (parent_) parent_->RemoveChild(this);
  parent_ = aParent;
  if (parent_) parent_->AddChild(this);
}

TppRelative* TppRelative::GetChildAt(int index) const {
  if (index < 0 || index >= GetChildCount()) return nullptr;
  return children_[static_cast<std::size_t>(index)];
}

void TppRelative::AddChild(TppRelative* aChild) {
  if (aChild) children_.push_back(aChild);
}

void TppRelative::InsertChild(int index, TppRelative* aChild) {
  if (!aChild) return;
  // An index equal to the count is allowed and appends; one beyond it is brought back to the
  // count.
  index = std::clamp(index, 0, GetChildCount());
  children_.insert(children_.begin() + index, aChild);
}

int TppRelative::IndexOfChild(TppRelative* aChild) const {
  auto found = std::find(children_.begin(), children_.end(), aChild);
  return found == children_.end() ? -1 : static_cast<int>(found - children_.begin());
}

int TppRelative::RemoveChild(TppRelative* aChild) {
  // Children usually leave from the end (FreeChildren), so search from there.
  auto found = std::find(children_.rbegin(), children_.rend(), aChild);
  if (found == children_.rend()) return -1;
  // Turns the reverse iterator into a forward index. For B in A, B, C, rend - found is 2, so the
  // index is 1.
  const int index = static_cast<int>(children_.rend() - found) - 1;
  children_.erase(children_.begin() + index);
  return index;
}

int TppRelative::GetPosition() const { return parent_ ? parent_->IndexOfChild(const_cast<TppRelative*>(this)) : -1; }

void TppRelative::SetPosition(int value) {
  // The siblings may not all be there yet during reading, so the value is only kept; the parent's
  // ApplyStoredPositions uses it later. No change is signalled on this path.
  if (ComponentState().Contains(csReading)) {
    storedPosition_ = value;
    return;
  }
  MoveToPosition(value);
  PropertyChanged();
}

void TppRelative::MoveToPosition(int index) {
  if (!parent_) return;
  const int count = parent_->ChildCount();
  if (index < 0) index = 0;
  // The last valid index is count - 1, because the object itself is counted: among four children,
  // position 9 becomes 3.
  if (count > 0 && index >= count - 1) index = count - 1;
  if (parent_->IndexOfChild(this) == index) return;
  // The index refers to the list without this object. Moving A to 2 in A, B, C, D first leaves B,
  // C, D, and inserting at 2 gives B, C, A, D.
  parent_->RemoveChild(this);
  parent_->InsertChild(index, this);
}

String TppRelative::Described() const { return Name().empty() ? ClassName() : ClassName() + " '" + Name() + "'"; }

namespace {

String ChildTypeRefused(const TppRelative& aRelative, Integer aValue) {
  return aRelative.Described() + " cannot have ChildType " + IntToStr(aValue) + ": it is of kind " +
         IntToStr(aRelative.ChildType());
}

}  // namespace

void TppRelative::SetChildType(Integer value) {
  if (!HasParent()) return;
  if (!TakesChildType(value)) throw EStoredValueRefused(ChildTypeRefused(*this, value));
  TppRelative* parent = parent_;
  // Removal comes before childType_ changes, since a parent that files children by kind must still
  // find this one under the old kind. Adding it afterwards files it under the new one.
  if (parent) parent->RemoveChild(this);
  childType_ = value;
  if (parent) parent->AddChild(this);
}

void TppRelative::FreeChildren() {
  freeingChildren_ = true;
  while (!children_.empty()) {
    TppRelative* child = children_.back();
    delete child;  // leaves this list through SetParent(nullptr)
    // AddChild alone lists an object without setting its parent_, so such a child does not remove
    // itself when deleted. Dropping the entry here keeps the loop from deleting it twice.
    if (!children_.empty() && children_.back() == child) children_.pop_back();
  }
  freeingChildren_ = false;
}

void TppRelative::ApplyStoredPositions() {
  if (!orderedChildren_ || children_.empty()) return;
  const int count = GetChildCount();
  // The slots are collected first because MoveToPosition reorders children_. With A, B, C stored
  // at 2, 0, 1 the slots hold B, C, A; moving B to 0 gives B, A, C, then C to 1 gives B, C, A.
  // Children without a usable position get no slot and shift around the others.
  std::vector<TppRelative*> bySlot(static_cast<std::size_t>(count), nullptr);
  for (TppRelative* child : children_) {
    const int p = child->storedPosition_;
    if (p >= 0 && p < count) bySlot[static_cast<std::size_t>(p)] = child;  // a later child wins the slot
  }
  for (int i = 0; i < count; ++i)
    if (TppRelative* child = bySlot[static_cast<std::size_t>(i)]) child->MoveToPosition(i);
}

void TppRelative::PropertyChanged() {
  inherited::PropertyChanged();
  // The change climbs to the root before ChildrenChanged runs here, so an ancestor's
  // ChildrenChanged comes before that of the object that changed.
  if (parent_) parent_->PropertyChanged();
  ChildrenChanged();
}

void TppRelative::ChangeOwner(TComponent* aNewOwner) {
  TComponent* oldOwner = Owner();
  if (aNewOwner == oldOwner) return;
  inherited::ChangeOwner(aNewOwner);
  // Works on a copy, so the walk holds if a change of owner alters the list. Only children that
  // shared the old owner follow, each taking its own subtree along by the same rule.
  const std::vector<TppRelative*> children = children_;
  for (TppRelative* child : children)
    if (child->Owner() == oldOwner) child->ChangeOwner(aNewOwner);
}

void TppRelative::Transfer(TppRelative* aSource) {
  if (!aSource || aSource == this) return;
  // A source inside this subtree would be freed with this object's own children.
  for (TppRelative* p = aSource->parent_; p; p = p->parent_)
    if (p == this) return;
  orderedChildren_ = aSource->orderedChildren_;
  // Joining the source's parent first also takes this object out of the source's subtree if it was
  // inside; otherwise adopting its own ancestor below would raise the exception in SetParent.
  SetParent(aSource->Parent());
  // The old children must go before the source's arrive, or the adopted ones would be freed with
  // them.
  FreeChildren();
  while (aSource->GetChildCount() > 0) {
    // Each adopted child leaves the front of the source's list, so taking the front repeatedly
    // keeps their order.
    TppRelative* child = aSource->children_.front();
    child->SetParent(this);
    // A child that stays would be at the front again on the next pass, and the loop would never
    // end.
    if (aSource->IndexOfChild(child) >= 0) break;  // a child that cannot change parent
    if (child->Owner() == aSource->Owner()) child->ChangeOwner(Owner());
  }
}

void TppRelative::SetParentComponent(TComponent* Value) {
  // A null value or a component of another class leaves the present parent unchanged.
  if (auto* relative = dynamic_cast<TppRelative*>(Value)) SetParent(relative);
}

void TppRelative::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  const std::vector<TppRelative*> children = children_;
  for (TppRelative* child : children) Proc(child);
  GetSubChildren(Proc, Root);
}

void TppRelative::ReadState(TReader* Reader) {
  inherited::ReadState(Reader);
  // Runs after the inherited reading, when the children and their stored positions are in place.
  ApplyStoredPositions();
}

void TppRelative::DefineProperties(TFiler* Filer) {
  if (IsTopLevelObject()) inherited::DefineProperties(Filer);
  // Older streams carry ChildType for classes that no longer publish it: read, never written.
  // The parent filed the child by its kind when the reader placed it, so a stored kind moves it
  // as SetChildType does, and one its class cannot be is a reading error (Ignore keeps the kind).
  if (!IsPublishedProp(ClassType(), "ChildType"))
    Filer->DefineProperty(
        "ChildType",
        [this](TReader& reader) {
          const Integer value = reader.ReadInteger();
          // SetChildType would file the child again at the end even for an equal kind, so
          // returning here keeps its place.
          if (value == childType_) return;
          if (!TakesChildType(value)) {
            const String message = ChildTypeRefused(*this, value);
            if (!reader.Error(message)) reader.ReadError(message);
            return;
          }
          SetChildType(value);
        },
        nullptr, false);
}

// ---- scripting description -------------------------------------------------------------

namespace {

const char* const kRelativeProps[] = {"AllChildCount", "ChildCount", "ChildType", "FreeingChildren",
                                      "Index",         "OrderedChildren", "Parent", "Position"};

}  // namespace

void TraTppRelativeRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  if (!list) return;
  for (const char* name : kRelativeProps)
    if (list->IndexOf(name) < 0) list->AddProp(name);
}

// The flag is true for the properties SetPropValue refuses and false for ChildType, Parent and
// Position, which it sets. Both must change together.
bool TraTppRelativeRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (SameText(name, "AllChildCount")) PropToRec("AllChildCount", daInteger, true, rec);
  else if (SameText(name, "ChildCount")) PropToRec("ChildCount", daInteger, true, rec);
  else if (SameText(name, "ChildType")) PropToRec("ChildType", daInteger, false, rec);
  else if (SameText(name, "FreeingChildren")) PropToRec("FreeingChildren", daBoolean, true, rec);
  else if (SameText(name, "Index")) PropToRec("Index", daInteger, true, rec);
  else if (SameText(name, "OrderedChildren")) PropToRec("OrderedChildren", daBoolean, true, rec);
  else if (SameText(name, "Parent")) ClassPropToRec("Parent", TppRelative::StaticClass(), false, rec);
  else if (SameText(name, "Position")) PropToRec("Position", daInteger, false, rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

bool TraTppRelativeRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* relative = dynamic_cast<TppRelative*>(object);
  if (!relative || !value) return inherited::GetPropValue(object, name, value);
  // The caller's buffer must fit the property: an Integer for numbers, one Byte for booleans, an
  // object pointer for Parent.
  auto integer = [value](Integer v) { *static_cast<Integer*>(value) = v; };
  auto boolean = [value](bool v) { *static_cast<Byte*>(value) = v ? 1 : 0; };
  if (SameText(name, "AllChildCount")) integer(relative->ChildCount());
  else if (SameText(name, "ChildCount")) integer(relative->GetChildCount());
  else if (SameText(name, "ChildType")) integer(relative->ChildType());
  else if (SameText(name, "FreeingChildren")) boolean(relative->FreeingChildren());
  else if (SameText(name, "Index") || SameText(name, "Position")) integer(relative->GetPosition());
  else if (SameText(name, "OrderedChildren")) boolean(relative->OrderedChildren());
  else if (SameText(name, "Parent")) *static_cast<TObject**>(value) = relative->Parent();
  else return inherited::GetPropValue(object, name, value);
  return true;
}

bool TraTppRelativeRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* relative = dynamic_cast<TppRelative*>(object);
  if (!relative || !value) return inherited::SetPropValue(object, name, value);
  if (SameText(name, "ChildType")) {
    relative->SetChildType(*static_cast<const Integer*>(value));
  } else if (SameText(name, "Position")) {
    relative->SetPosition(*static_cast<const Integer*>(value));
  } else if (SameText(name, "Parent")) {
    TObject* target = *static_cast<TObject* const*>(value);
    auto* parent = dynamic_cast<TppRelative*>(target);
    // Null is accepted and detaches the object, while an object that is not a TppRelative is
    // refused before anything changes.
    if (target && !parent) return false;
    relative->SetParent(parent);
  } else {
    // The writable names were handled above, so a match here is read-only and fails without
    // reaching the inherited description.
    for (const char* readOnly : kRelativeProps)
      if (SameText(name, readOnly)) return false;
    return inherited::SetPropValue(object, name, value);
  }
  return true;
}

void RegisterRelativeRtti() {
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppRelativeRTTI>());
}
