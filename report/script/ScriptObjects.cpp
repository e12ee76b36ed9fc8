/*
 * Keeps the links and the ownership tree of script nodes consistent while nodes are moved, told of
 * changes and freed. A link is held on both sides, and a dying node tells the others so that they
 * drop their half. In the tree, SetParent sets the parent pointer and has the parent's virtual
 * AddChild or RemoveChild do the filing, which is how a statement diverts its result value into a
 * field. Parts are detached before they are deleted, so their destructors do not call back into
 * the owner.
 */
#include "report/script/ScriptObjects.h"

#include <algorithm>

#include "report/script/Values.h"

// ---- TraCommunicator ------------------------------------------------------------------------

TraCommunicator::~TraCommunicator() {
  if (!notifies_) return;
  // The loop runs on a copy because receivers may change the list. One destroyed on the way has
  // unlinked itself here, so IsLinked keeps its dead pointer from being called.
  const std::vector<TraCommunicator*> linked = notifies_->Snapshot();
  for (auto it = linked.rbegin(); it != linked.rend(); ++it)
    if (IsLinked(*it)) (*it)->Notify(this, raopRemove);
  notifies_.reset();
}

bool TraCommunicator::IsLinked(const TraCommunicator* aObject) const {
  return notifies_ && notifies_->Contains(aObject);
}

void TraCommunicator::Link(TraCommunicator* aObject) {
  if (!notifies_) notifies_ = std::make_unique<TLinkSet<TraCommunicator>>();
  notifies_->Add(aObject);
}

void TraCommunicator::Unlink(TraCommunicator* aObject) {
  if (!notifies_) return;
  notifies_->Remove(aObject);
  // Dropping the empty list lets SendNotify get by with a null test.
  if (notifies_->Count() == 0) notifies_.reset();
}

void TraCommunicator::AddNotify(TraCommunicator* aObject) {
  // Links are made in pairs, so looking at this side is enough to find a duplicate.
  if (!aObject || aObject == this || IsLinked(aObject)) return;
  Link(aObject);
  aObject->Link(this);
}

void TraCommunicator::RemoveNotify(TraCommunicator* aObject) {
  if (!aObject) return;
  Unlink(aObject);
  aObject->Unlink(this);
}

void TraCommunicator::SendNotifyToLinked(Byte aOperation) {
  // A receiver may unlink objects while it is told; each is told only while still linked.
  const std::vector<TraCommunicator*> linked = notifies_->Snapshot();
  for (auto it = linked.rbegin(); it != linked.rend(); ++it)
    if (IsLinked(*it)) (*it)->Notify(this, aOperation);
}

void TraCommunicator::Notify(TraCommunicator* aSource, Byte aOperation) {
  OnNotify.CallIfAssigned(this, aSource, aOperation);
  // Only this side is unlinked, after the handler has run; the source discards its own list in its
  // destructor. An override must still come here for operation 0, or it keeps a dangling pointer.
  if (aOperation == raopRemove) Unlink(aSource);
}

// ---- TraRelative ----------------------------------------------------------------------------

TraRelative::~TraRelative() {
  // Done first, so that the parent no longer lists this object when its children go.
  TraRelative::SetParent(nullptr);
  freeingChildren_ = true;
  // The list is read afresh on each turn, so a child whose destructor frees a sibling does no
  // harm: the sibling takes itself out of the list.
  while (!children_.empty()) {
    TraRelative* child = children_.back();
    children_.pop_back();
    child->listedIn_ = nullptr;
    FreeOwned(child);
  }
}

void TraRelative::Publish(TPublisher<TraRelative>& p) {
  p.Property("ChildType", &TraRelative::ChildType, &TraRelative::SetChildType).Stored(&TraRelative::IsChildTypeStored);
}

void TraRelative::FreeOwned(TraRelative* aChild) {
  if (!aChild) return;
  aChild->parent_ = nullptr;
  delete aChild;
}

// Without a parent, SetChildType only sets the number, so the child is filed once, under the new
// role, and never under that role by its old parent.
void TraRelative::FileInRole(TraRelative* aChild, Integer aRole) {
  aChild->SetParent(nullptr);
  aChild->SetChildType(aRole);
  aChild->SetParent(this);
}

// Setting the same parent again is not a no-op: an ordinary child moves to the end, so A, B, C
// becomes B, C, A when A is set again.
void TraRelative::SetParent(TraRelative* aParent) {
  if (parent_) parent_->RemoveChild(this);
  parent_ = aParent;
  if (parent_) parent_->AddChild(this);
}

void TraRelative::SetChildType(Integer aChildType) {
  TraRelative* parent = parent_;
  // Removed while it still has the old role, since overrides file children by ChildType; parent_
  // stays set throughout.
  if (parent) parent->RemoveChild(this);
  childType_ = aChildType;
  if (parent) parent->AddChild(this);
}

bool TraRelative::IsListed(const TraRelative* aChild) const {
  // Only a child listed by another object needs a search (it may be in both lists).
  if (aChild->listedIn_ == this) return true;
  return aChild->listedIn_ && IndexOfChild(aChild) >= 0;
}

// Only lists the child; parent_ is set by SetParent, so a child added directly here does not know
// this object as its parent.
void TraRelative::AddChild(TraRelative* aChild) {
  if (!aChild || IsListed(aChild)) return;
  children_.push_back(aChild);
  aChild->listedIn_ = this;
}

void TraRelative::InsertChild(int index, TraRelative* aChild) {
  if (!aChild || IsListed(aChild)) return;
  // An index out of range is moved to the nearest end: with three children, -1 inserts at 0 and 9
  // at 3.
  index = std::clamp(index, 0, static_cast<int>(children_.size()));
  children_.insert(children_.begin() + index, aChild);
  aChild->listedIn_ = this;
}

int TraRelative::IndexOfChild(const TraRelative* aChild) const {
  const auto it = std::find(children_.begin(), children_.end(), aChild);
  return it == children_.end() ? -1 : static_cast<int>(it - children_.begin());
}

// Takes the child off the list without freeing it; the caller has it from then on.
int TraRelative::RemoveChild(TraRelative* aChild) {
  if (!aChild) return -1;
  // From the back: the child removed is most often the one added last.
  const auto it = std::find(children_.rbegin(), children_.rend(), aChild);
  if (it == children_.rend()) return -1;
  // Turns the reverse position into a forward one: of three children, the last is found at
  // distance 3 from rend and gives 2, the first at distance 1 and gives 0.
  const auto index = static_cast<int>(children_.rend() - it) - 1;
  children_.erase(children_.begin() + index);
  if (aChild->listedIn_ == this) aChild->listedIn_ = nullptr;
  return index;
}

// ---- TraCompilable --------------------------------------------------------------------------

TraCompilable* TraCompilable::ProgramNode() const {
  // The search begins at the parent, so a program does not find itself, and it ends with null at
  // the first ancestor that is not compilable.
  auto* parent = dynamic_cast<TraCompilable*>(Parent());
  if (!parent) return nullptr;
  if (parent->AsProgram()) return parent;
  return parent->ProgramNode();
}

TraProgram* TraCompilable::GetProgram() const {
  TraCompilable* node = ProgramNode();
  return node ? node->AsProgram() : nullptr;
}

// ---- TraStatement ---------------------------------------------------------------------------

TraStatement::~TraStatement() {
  // The result value is not among the ordinary children, so the base destructor would not free it.
  TraValue* result = resultValue_;
  resultValue_ = nullptr;
  FreeOwned(result);
}

void TraStatement::SetResultValue(TraValue* aValue) {
  // Without this test, setting the current value again would free it and then file the freed
  // object.
  if (aValue == resultValue_) return;
  TraValue* old = resultValue_;
  resultValue_ = nullptr;
  FreeOwned(old);
  if (!aValue) return;
  aValue->SetIsReference(true);
  // Filing under ChildType 10 makes AddChild store it as the result value.
  aValue->SetParent(nullptr);
  aValue->SetChildType(raResultValueChild);
  aValue->SetParent(this);
}

void TraStatement::AddChild(TraRelative* aChild) {
  auto* value = dynamic_cast<TraValue*>(aChild);
  if (value && aChild->ChildType() == raResultValueChild) {
    // A value that arrives by SetParent alone replaces the old one here; filing the same value
    // again must not free it.
    if (resultValue_ && resultValue_ != value) {
      TraValue* old = resultValue_;
      resultValue_ = nullptr;
      FreeOwned(old);
    }
    resultValue_ = value;
    value->SetIsReference(true);
    return;
  }
  TraCompilable::AddChild(aChild);
}

int TraStatement::RemoveChild(TraRelative* aChild) {
  if (aChild && aChild == resultValue_) {
    resultValue_ = nullptr;
    // The 0 only says that it was a child; it is no position in the list, which does not hold the
    // result value.
    return 0;
  }
  return TraCompilable::RemoveChild(aChild);
}

// Goes down through child statements only; a child of another class is passed over with whatever
// lies below it.
void TraStatement::ClearValues() {
  if (resultValue_) resultValue_->ClearValues();
  for (int i = 0; i < ChildCount(); ++i)
    if (auto* statement = dynamic_cast<TraStatement*>(GetChild(i))) statement->ClearValues();
}

// ---- TraSyntaxError -------------------------------------------------------------------------

TraSyntaxError::TraSyntaxError() { SetChildType(raSyntaxErrorChild); }

// TokenText is not published, so it is not among the properties listed here.
void TraSyntaxError::Publish(TPublisher<TraSyntaxError>& p) {
  p.Property("CharPos", &TraSyntaxError::CharPos);
  p.Property("ErrorCode", &TraSyntaxError::ErrorCode);
  p.Property("LineNo", &TraSyntaxError::LineNo);
  p.Property("Msg", &TraSyntaxError::Msg);
}
