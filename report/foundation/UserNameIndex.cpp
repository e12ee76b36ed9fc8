// Communicators by folded user name.
#include "report/foundation/UserNameIndex.h"

#include <algorithm>
#include <memory>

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
    if (!communicator) continue;
    const String name = communicator->UserName();
    if (name.empty()) continue;
    it->second.Key = Fold(name);
    it->second.Object = communicator;
    byName_[it->second.Key].push_back(communicator);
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

namespace {

class TOwnerUserNames : public TOwnedComponentsIndex {
 public:
  void Inserted(TComponent* AComponent) override { names.Add(AComponent); }
  void Removed(TComponent* AComponent) override { names.Remove(AComponent); }
  TppUserNameIndex names{TppUserNameIndex::TFolding::Ansi};
};

}  // namespace

TppUserNameIndex& ppOwnerUserNames(TComponent* aOwner) {
  auto* index = dynamic_cast<TOwnerUserNames*>(aOwner->OwnedIndex());
  if (!index) {
    auto made = std::make_unique<TOwnerUserNames>();
    index = made.get();
    aOwner->SetOwnedIndex(std::move(made));
  }
  return index->names;
}
