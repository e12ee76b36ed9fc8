// Ownership, names, notifications and the global list of modules.
#include "platform/components/Component.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "platform/components/Filer.h"
#include "platform/components/Fixups.h"
#include "platform/components/Reader.h"
#include "platform/components/Writer.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

namespace {

// The mutex guards both lists; hold it for each access.
struct ModuleList {
  std::mutex mutex;
  std::vector<TComponent*> modules;
  std::vector<TFindGlobalComponent> procs;
};

ModuleList& Modules() {
  static ModuleList list;
  return list;
}

}  // namespace

// The owner's insert handling runs inside this base constructor: the name is still empty, and
// virtual calls on the new component reach only TComponent's versions.
TComponent::TComponent(TComponent* AOwner) {
  if (AOwner) AOwner->InsertComponent(this);
}

// The order matters: outside listeners are told first, while the owned components still exist,
// then those are freed, and only then does this component leave its owner. An owner running
// DestroyComponents has already cleared owner_, so that last step is skipped.
TComponent::~TComponent() {
  Destroying();
  // Others that asked about this component clear their references now.
  while (!freeNotifies_.empty()) {
    TComponent* other = freeNotifies_.back();
    freeNotifies_.pop_back();
    // Both ends of the link are dropped before the call, so the loop shrinks whatever the handler
    // does and the other side keeps no pointer to this one.
    std::erase(other->freeNotifies_, this);
    other->Notification(this, opRemove);
  }
  DestroyComponents();
  if (owner_) owner_->RemoveComponent(this);
  if (state_.Contains(csFixups)) detail::RemoveFixupReferences(this);
  // Also once its own Loaded has cleared csLoading: one that frees itself there is still on the
  // reader's list of components to finish.
  detail::ForgetLoadingComponent(this);
  if (globalModule_) SetGlobalModule(false);
}

void TComponent::BeforeDestruction() {
  Destroying();
  TPersistent::BeforeDestruction();
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount())
    throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  return components_[static_cast<std::size_t>(index)];
}

int TComponent::ComponentIndex() const {
  if (!owner_) return -1;
  const auto& list = owner_->components_;
  auto found = std::find(list.rbegin(), list.rend(), this);
  // Converts a position counted from the end: in a list of three, the last component gives 3 - 1 =
  // 2 and the first gives 1 - 1 = 0.
  return found == list.rend() ? -1 : static_cast<int>(list.rend() - found) - 1;
}

// Only the order changes. The name map, the insert listeners and the owned index are left alone
// because membership stays the same.
void TComponent::SetComponentIndex(int index) {
  if (!owner_) return;
  auto& list = owner_->components_;
  const int current = ComponentIndex();
  if (current < 0) return;
  index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  list.erase(list.begin() + current);
  list.insert(list.begin() + index, this);
}

// Both checks come before the component leaves its old owner, so one that throws leaves ownership
// as it was. A throw from Notification comes later, and the component then stays inserted.
void TComponent::InsertComponent(TComponent* AComponent) {
  ValidateInsert(AComponent);
  if (!AComponent->name_.empty()) ValidateRename(AComponent, String(), AComponent->name_);
  if (AComponent->owner_) AComponent->owner_->RemoveComponent(AComponent);
  Insert(AComponent);
  if (state_.Contains(csDesigning)) AComponent->SetDesigning(true);
  // While a stream loads into this owner, only the owner hears of each insert: telling
  // every sibling of every insert would make loading a large form quadratic, and the
  // siblings read from the same stream meet each other in Loaded.
  quietInsert_ = state_.Contains(csLoading);
  try {
    Notification(AComponent, opInsert);
  } catch (...) {
    quietInsert_ = false;
    throw;
  }
  quietInsert_ = false;
}

// Notifies before removing, so the leaving component is still in the list and hears of its own
// removal as its siblings do.
void TComponent::RemoveComponent(TComponent* AComponent) {
  if (AComponent->owner_ != this) return;
  Notification(AComponent, opRemove);
  Remove(AComponent);
}

void TComponent::Insert(TComponent* AComponent) {
  components_.push_back(AComponent);
  AComponent->owner_ = this;
  IndexName(AComponent);
  if (AComponent->hearsInserts_) insertListeners_.push_back(AComponent);
  if (ownedIndex_) ownedIndex_->Inserted(AComponent);
}

// Undoes Insert without notifying anyone; RemoveComponent sends the notification first, while
// DestroyComponents skips it.
void TComponent::Remove(TComponent* AComponent) {
  UnindexName(AComponent);
  if (AComponent->hearsInserts_) std::erase(insertListeners_, AComponent);
  if (ownedIndex_) ownedIndex_->Removed(AComponent);
  // Components usually leave from the end (DestroyComponents), so search from there.
  auto found = std::find(components_.rbegin(), components_.rend(), AComponent);
  if (found != components_.rend()) components_.erase(std::next(found).base());
  AComponent->owner_ = nullptr;
  // An owner going away takes its fields with it; one that stays must not keep a field on a
  // component it no longer owns.
  if (!state_.Contains(csDestroying)) ClearPublishedFields(AComponent);
}

void TComponent::ClearPublishedFields(TComponent* AComponent) {
  for (const TPublishedField* field : GetFieldList(ClassType()))
    if (field->Get(this) == AComponent) field->Set(this, nullptr);
}

void TComponent::IndexName(TComponent* AComponent) {
  if (!AComponent->name_.empty()) names_[UpperCase(AComponent->name_)] = AComponent;
}

void TComponent::UnindexName(TComponent* AComponent) {
  if (AComponent->name_.empty()) return;
  auto found = names_.find(UpperCase(AComponent->name_));
  // The entry may belong to another component that was indexed later under the same name, so it is
  // erased only when it points to this one.
  if (found != names_.end() && found->second == AComponent) names_.erase(found);
}

// Detaching before the delete keeps the child's destructor from calling back into RemoveComponent.
// The list is read afresh each round, so a child may free its siblings as it goes.
void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent* instance = components_.back();
    Remove(instance);
    delete instance;
  }
}

TComponent* TComponent::FindComponent(const String& AName) const {
  if (AName.empty()) return nullptr;
  auto found = names_.find(UpperCase(AName));
  return found == names_.end() ? nullptr : found->second;
}

void TComponent::SetName(const String& NewName) {
  // The comparison is exact, so a change of case alone, such as edit1 to Edit1, still goes
  // through.
  if (name_ == NewName) return;
  if (!NewName.empty() && !IsValidIdent(NewName))
    throw EComponentError("'" + NewName + "' is not a valid component name");
  // Without an owner there is no component to check against, and a null one makes the base
  // ValidateRename return at once; an override is still called with both names.
  if (owner_) owner_->ValidateRename(this, name_, NewName);
  else ValidateRename(nullptr, name_, NewName);
  ChangeName(NewName);
}

void TComponent::ChangeName(const String& NewName) {
  // Must come before name_ changes, since the key to erase is built from the current name.
  // Afterwards the old key would stay in the map and still find this component.
  if (owner_) owner_->UnindexName(this);
  name_ = NewName;
  if (owner_) {
    owner_->IndexName(this);
    // The owner's index hears of a renamed component as one leaving and joining again.
    if (owner_->ownedIndex_) {
      owner_->ownedIndex_->Removed(this);
      owner_->ownedIndex_->Inserted(this);
    }
  }
}

// Names differing only in case count as unchanged, and an empty new name finds no clash, so
// several owned components may be unnamed.
void TComponent::ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName) {
  if (!AComponent || SameText(CurName, NewName) || AComponent->owner_ != this) return;
  if (TComponent* existing = FindComponent(NewName); existing && existing != AComponent)
    throw EComponentError("A component named " + NewName + " already exists");
}

void TComponent::SetDesigning(bool value, bool setChildren) {
  SetComponentState(csDesigning, value);
  if (setChildren)
    for (TComponent* c : components_) c->SetDesigning(value, true);
}

void TComponent::SetInline(bool value) { SetComponentState(csInline, value); }

void TComponent::SetAncestor(bool value) {
  SetComponentState(csAncestor, value);
  for (TComponent* c : components_) c->SetAncestor(value);
}

void TComponent::Destroying() {
  // Stops the repeated walk: BeforeDestruction and the destructor both call this.
  if (state_.Contains(csDestroying)) return;
  state_.Include(csDestroying);
  for (TComponent* c : components_) c->Destroying();
}

void TComponent::SetComponentState(TComponentState s, bool on) {
  if (on) state_.Include(s);
  else state_.Exclude(s);
}

// Recorded on both sides, so whichever of the two is freed first tells the other. Asking twice
// adds no second entry.
void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  if (owner_ && AComponent->owner_ == owner_) return;  // siblings hear through their owner
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), AComponent) == freeNotifies_.end()) {
    freeNotifies_.push_back(AComponent);
    AComponent->freeNotifies_.push_back(this);
  }
  state_.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  std::erase(freeNotifies_, AComponent);
  std::erase(AComponent->freeNotifies_, this);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent) RemoveFreeNotification(AComponent);
  // Holds back only the passing on to listeners; an override on the owner has still been called.
  if (Operation == opInsert && quietInsert_) return;
  NotifyAll(AComponent, Operation);
}

// Removals go to every owned component, and each passes them on to its own through Notification.
// Inserts go only to the registered listeners.
void TComponent::NotifyAll(TComponent* AComponent, TOperation Operation) {
  // Children may leave while notified; walk by index from the end.
  if (Operation == opInsert) {
    for (std::size_t i = insertListeners_.size(); i-- > 0;) {
      if (i >= insertListeners_.size()) continue;
      insertListeners_[i]->Notification(AComponent, Operation);
    }
    return;
  }
  for (std::size_t i = components_.size(); i-- > 0;) {
    // The list may have shrunk during a call: if five components become two while i is 4, then 3
    // and 2 are skipped and the walk resumes at 1.
    if (i >= components_.size()) continue;
    components_[i]->Notification(AComponent, Operation);
  }
}

void TComponent::SetHearsInserts(bool value) {
  if (hearsInserts_ == value) return;
  hearsInserts_ = value;
  // Without an owner the flag is enough, as Insert reads it when the component joins one.
  if (!owner_) return;
  if (value) owner_->insertListeners_.push_back(this);
  else std::erase(owner_->insertListeners_, this);
}

// Replacing an index frees the old one, and the new one is then told of the components already
// owned, in list order.
void TComponent::SetOwnedIndex(std::unique_ptr<TOwnedComponentsIndex> index) {
  ownedIndex_ = std::move(index);
  if (ownedIndex_)
    for (TComponent* c : components_) ownedIndex_->Inserted(c);
}

void TComponent::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  (void)Proc;
  (void)Root;
}

void TComponent::ReadState(TReader* Reader) { Reader->ReadData(this); }

void TComponent::WriteState(TWriter* Writer) { Writer->WriteData(this); }

// An override sees IsLoading turn false once it has called this.
void TComponent::Loaded() { SetComponentState(csLoading, false); }

// Left and Top share designInfo_ as signed 16-bit halves: Top 2 and Left -8 are held as
// 0x0002FFF8, and the casts bring back 2 and -8. Each is offered for writing only if it differs
// from the ancestor's half, or from 0 without an ancestor.
void TComponent::DefineProperties(TFiler* Filer) {
  Integer ancestorInfo = 0;
  if (auto* ancestor = dynamic_cast<TComponent*>(Filer->Ancestor())) ancestorInfo = ancestor->designInfo_;
  const auto low = [](Integer v) { return static_cast<SmallInt>(v & 0xFFFF); };
  const auto high = [](Integer v) { return static_cast<SmallInt>((v >> 16) & 0xFFFF); };
  Filer->DefineProperty(
      "Left", [this](TReader& r) { designInfo_ = (designInfo_ & ~0xFFFF) | (r.ReadInteger() & 0xFFFF); },
      [this, low](TWriter& w) { w.WriteInteger(low(designInfo_)); }, low(designInfo_) != low(ancestorInfo));
  Filer->DefineProperty(
      "Top", [this](TReader& r) { designInfo_ = (designInfo_ & 0xFFFF) | (r.ReadInteger() << 16); },
      [this, high](TWriter& w) { w.WriteInteger(high(designInfo_)); }, high(designInfo_) != high(ancestorInfo));
}

void TComponent::Publish(TPublisher<TComponent>& p) {
  p.Property("Name", &TComponent::Name, &TComponent::SetName).Stored(false);
  p.Property("Tag", &TComponent::Tag, &TComponent::SetTag).Default(0);
}

void TComponent::SetGlobalModule(bool value) {
  // Repeated calls stop here, so a module is listed once; the destructor relies on the flag to
  // take it off the list.
  if (value == globalModule_) return;
  ModuleList& list = Modules();
  std::lock_guard lock(list.mutex);
  globalModule_ = value;
  if (value) list.modules.push_back(this);
  else std::erase(list.modules, this);
}

// Registered modules win over the procs, which are asked in the order they were added.
TComponent* FindGlobalComponent(const String& Name) {
  std::vector<TFindGlobalComponent> procs;
  {
    ModuleList& list = Modules();
    std::lock_guard lock(list.mutex);
    for (TComponent* module : list.modules)
      if (SameText(module->Name(), Name)) return module;
    // The procs are copied and then called without the lock, because std::mutex is not recursive
    // and a proc that registers or looks up a module would otherwise deadlock.
    procs = list.procs;
  }
  for (const auto& proc : procs)
    if (TComponent* found = proc(Name)) return found;
  return nullptr;
}

void RegisterFindGlobalComponentProc(TFindGlobalComponent proc) {
  ModuleList& list = Modules();
  std::lock_guard lock(list.mutex);
  list.procs.push_back(std::move(proc));
}

void UnregisterFindGlobalComponentProcs() {
  ModuleList& list = Modules();
  std::lock_guard lock(list.mutex);
  list.procs.clear();
}
