// Communicators by folded user name.
#include "report/foundation/UserNameIndex.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "platform/runtime/Strings.h"
#include "report/foundation/Communicator.h"

String TppUserNameIndex::Fold(const String& aUserName) const {
  return folding_ == TFolding::Ascii ? UpperCase(aUserName) : AnsiLowerCase(aUserName);
}

void TppUserNameIndex::Add(TComponent* aComponent) {
  if (!aComponent) return;
  auto [it, added] = members_.try_emplace(aComponent);
  if (!added) {
    Changed(aComponent);
    return;
  }
  pending_.push_back(aComponent);
}

void TppUserNameIndex::Remove(TComponent* aComponent) {
  auto it = members_.find(aComponent);
  if (it == members_.end()) return;
  Unlist(it->second);
  members_.erase(it);
  numbers_.Remove(aComponent);
  // A pending entry of a freed object is skipped when read: it is no member any more.
}

void TppUserNameIndex::Changed(TComponent* aComponent) {
  auto it = members_.find(aComponent);
  if (it == members_.end() || it->second.Pending) return;
  Unlist(it->second);
  it->second.Pending = true;
  pending_.push_back(aComponent);
}

void TppUserNameIndex::Unlist(TEntry& aEntry) {
  if (aEntry.Pending || aEntry.Key.empty()) return;
  auto named = byName_.find(aEntry.Key);
  if (named != byName_.end()) {
    std::erase(named->second, aEntry.Object);
    if (named->second.empty()) byName_.erase(named);
  }
  aEntry.Key.clear();
  aEntry.Object = nullptr;
}

void TppUserNameIndex::ReadPending() {
  std::vector<TComponent*> pending;
  pending.swap(pending_);
  for (TComponent* component : pending) {
    auto it = members_.find(component);
    if (it == members_.end() || !it->second.Pending) continue;
    it->second.Pending = false;
    auto* communicator = dynamic_cast<TppCommunicator*>(component);
    const String name = communicator ? communicator->UserName() : String();
    if (name.empty()) {
      numbers_.Remove(component);
      continue;
    }
    it->second.Key = Fold(name);
    it->second.Object = communicator;
    byName_[it->second.Key].push_back(communicator);
    numbers_.Set(component, communicator->ClassType(), it->second.Key);
  }
}

TppUserNameIndex::TFound TppUserNameIndex::Find(const String& aUserName, TppCommunicator*& aFound) {
  aFound = nullptr;
  if (!pending_.empty()) ReadPending();
  auto named = byName_.find(Fold(aUserName));
  if (named == byName_.end() || named->second.empty()) return TFound::None;
  if (named->second.size() > 1) return TFound::Several;
  aFound = named->second.front();
  return TFound::One;
}

Int64 TppUserNameIndex::FirstOpenNumber(const String& aBase, TComponent* aSelf, Int64 aFrom) {
  if (!pending_.empty()) ReadPending();
  return numbers_.FirstFreeOrOwn({Fold(aBase), nullptr, TppNumberedNames::TClassMatch::Any,
                                  TppNumberedNames::TNumberForm::Decimal},
                                 aSelf, aFrom);
}

Int64 TppUserNameIndex::FirstFreeNumberOfClass(const String& aBase, TClass aClass, TComponent* aSelf,
                                               Int64 aFrom) {
  if (!pending_.empty()) ReadPending();
  return numbers_.FirstFree({Fold(aBase), aClass, TppNumberedNames::TClassMatch::Same,
                             TppNumberedNames::TNumberForm::Integer32},
                            aSelf, aFrom);
}

namespace {

// An owner's components by user name, and by the number in their component names (a renamed
// component leaves and joins again). Names are read at the next look-up: a component joins,
// and may be named, inside its constructor, before its class is whole.
class TOwnerUserNames : public TOwnedComponentsIndex {
 public:
  void Inserted(TComponent* AComponent) override {
    names.Add(AComponent);
    unreadNames_.insert(AComponent);
  }
  void Removed(TComponent* AComponent) override {
    names.Remove(AComponent);
    unreadNames_.erase(AComponent);
    componentNames_.Remove(AComponent);
  }

  Int64 FirstFreeComponentNumber(const String& aBase, TComponent* aSelf, Int64 aFrom) {
    for (TComponent* component : unreadNames_)
      componentNames_.Set(component, component->ClassType(), component->Name());
    unreadNames_.clear();
    return componentNames_.FirstFree({aBase, aSelf->ClassType(), TppNumberedNames::TClassMatch::Descendant,
                                      TppNumberedNames::TNumberForm::Integer64},
                                     aSelf, aFrom);
  }

  TppUserNameIndex names{TppUserNameIndex::TFolding::Ansi};

 private:
  std::unordered_set<TComponent*> unreadNames_;
  TppNumberedNames componentNames_;
};

TOwnerUserNames& OwnerIndex(TComponent* aOwner) {
  auto* index = dynamic_cast<TOwnerUserNames*>(aOwner->OwnedIndex());
  if (!index) {
    auto made = std::make_unique<TOwnerUserNames>();
    index = made.get();
    aOwner->SetOwnedIndex(std::move(made));
  }
  return *index;
}

}  // namespace

TppUserNameIndex& ppOwnerUserNames(TComponent* aOwner) { return OwnerIndex(aOwner).names; }

Int64 ppFirstFreeComponentNumber(TComponent* aOwner, const String& aBase, TComponent* aSelf, Int64 aFrom) {
  if (!aOwner->IsDestroying()) return OwnerIndex(aOwner).FirstFreeComponentNumber(aBase, aSelf, aFrom);
  // An owner going away gets no new index: its components are read one by one.
  TppNumberedNames names;
  for (int i = 0; i < aOwner->ComponentCount(); ++i) {
    TComponent* component = aOwner->Components(i);
    names.Set(component, component->ClassType(), component->Name());
  }
  return names.FirstFree({aBase, aSelf->ClassType(), TppNumberedNames::TClassMatch::Descendant,
                          TppNumberedNames::TNumberForm::Integer64},
                         aSelf, aFrom);
}
