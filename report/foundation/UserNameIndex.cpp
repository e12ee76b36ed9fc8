// Communicators by folded user name.
#include "report/foundation/UserNameIndex.h"

#include <algorithm>
#include <memory>

#include "platform/runtime/Strings.h"
#include "report/foundation/Communicator.h"

String TppUserNameIndex::Fold(const String& aUserName) const {
  return folding_ == TFolding::Ascii ? UpperCase(aUserName) : AnsiLowerCase(aUserName);
}

void TppUserNameIndex::THolders::Add(TppCommunicator* aObject) {
  if (!First) First = aObject;
  else Others.push_back(aObject);
}

void TppUserNameIndex::THolders::Remove(TppCommunicator* aObject) {
  if (First != aObject) {
    std::erase(Others, aObject);
    return;
  }
  First = nullptr;
  if (Others.empty()) return;
  First = Others.front();
  Others.erase(Others.begin());
}

void TppUserNameIndex::Add(TComponent* aComponent) {
  if (!aComponent) return;
  if (!members_.TryEmplace(aComponent).second) {
    Changed(aComponent);
    return;
  }
  pending_.push_back(aComponent);
}

void TppUserNameIndex::Remove(TComponent* aComponent) {
  TEntry* entry = members_.Find(aComponent);
  if (!entry) return;
  Unlist(*entry);
  members_.Erase(aComponent);
  if (numbered_) numbers_.Remove(aComponent);
  // A pending entry of a freed object is skipped when read: it is no member any more.
}

void TppUserNameIndex::Changed(TComponent* aComponent) {
  TEntry* entry = members_.Find(aComponent);
  if (!entry || entry->Pending) return;
  Unlist(*entry);
  entry->Pending = true;
  pending_.push_back(aComponent);
}

void TppUserNameIndex::Unlist(TEntry& aEntry) {
  if (aEntry.Pending || aEntry.Key.empty()) return;
  if (THolders* holders = byName_.Find(aEntry.Key)) {
    holders->Remove(aEntry.Object);
    if (holders->Count() == 0) byName_.Erase(aEntry.Key);
  }
  aEntry.Key.clear();
  aEntry.Object = nullptr;
}

void TppUserNameIndex::ReadPending() {
  std::vector<TComponent*> pending;
  pending.swap(pending_);
  for (TComponent* component : pending) {
    const TEntry* pending = members_.Find(component);
    if (!pending || !pending->Pending) continue;
    TppCommunicator* communicator = ppAsCommunicator(component);
    const String name = communicator ? communicator->UserName() : String();
    // Found again: the table may move its entries, and a name is read by a virtual call.
    TEntry* entry = members_.Find(component);
    if (!entry) continue;
    entry->Pending = false;
    if (name.empty()) {
      if (numbered_) numbers_.Remove(component);
      continue;
    }
    entry->Key = Fold(name);
    entry->Object = communicator;
    byName_[entry->Key].Add(communicator);
    if (numbered_) numbers_.Set(component, communicator->ClassType(), entry->Key);
  }
}

void TppUserNameIndex::ReadForNumbers() {
  if (!pending_.empty()) ReadPending();
  if (numbered_) return;
  numbered_ = true;
  members_.ForEach([&](TComponent* component, TEntry& entry) {
    if (!entry.Key.empty()) numbers_.Set(component, entry.Object->ClassType(), entry.Key);
  });
}

TppUserNameIndex::TFound TppUserNameIndex::Find(const String& aUserName, TppCommunicator*& aFound) {
  aFound = nullptr;
  if (!pending_.empty()) ReadPending();
  const THolders* holders = byName_.Find(Fold(aUserName));
  if (!holders || holders->Count() == 0) return TFound::None;
  if (holders->Count() > 1) return TFound::Several;
  aFound = holders->First;
  return TFound::One;
}

Int64 TppUserNameIndex::FirstOpenNumber(const String& aBase, TComponent* aSelf, Int64 aFrom) {
  ReadForNumbers();
  return numbers_.FirstFreeOrOwn({Fold(aBase), nullptr, TppNumberedNames::TClassMatch::Any,
                                  TppNumberedNames::TNumberForm::Decimal},
                                 aSelf, aFrom);
}

Int64 TppUserNameIndex::FirstFreeNumberOfClass(const String& aBase, TClass aClass, TComponent* aSelf,
                                               Int64 aFrom) {
  ReadForNumbers();
  return numbers_.FirstFree({Fold(aBase), aClass, TppNumberedNames::TClassMatch::Same,
                             TppNumberedNames::TNumberForm::Integer32},
                            aSelf, aFrom);
}

namespace {

// An owner's components by user name, and by the number in their component names (a renamed
// component leaves and joins again). Names are read at the next look-up: a component joins,
// and may be named, inside its constructor, before its class is whole. The numbers are kept
// only from the first question about them on: until then a component joining or leaving costs
// nothing more than its user-name entry.
class TOwnerUserNames : public TOwnedComponentsIndex {
 public:
  void Inserted(TComponent* AComponent) override {
    names.Add(AComponent);
    if (numbered_) unreadNames_.TryEmplace(AComponent);
  }
  void Removed(TComponent* AComponent) override {
    names.Remove(AComponent);
    if (!numbered_) return;
    unreadNames_.Erase(AComponent);
    componentNames_.Remove(AComponent);
  }

  Int64 FirstFreeComponentNumber(TComponent* aOwner, const String& aBase, TComponent* aSelf, Int64 aFrom) {
    if (!numbered_) {
      numbered_ = true;
      for (int i = 0; i < aOwner->ComponentCount(); ++i) unreadNames_.TryEmplace(aOwner->Components(i));
    }
    unreadNames_.ForEach([&](TComponent* component, char) {
      componentNames_.Set(component, component->ClassType(), component->Name());
    });
    unreadNames_.Clear();
    return componentNames_.FirstFree({aBase, aSelf->ClassType(), TppNumberedNames::TClassMatch::Descendant,
                                      TppNumberedNames::TNumberForm::Integer64},
                                     aSelf, aFrom);
  }

  TppUserNameIndex names{TppUserNameIndex::TFolding::Ansi};

 private:
  bool numbered_ = false;
  // Joined since the last question: a set, as a component may leave again before it.
  TFlatHashMap<TComponent*, char> unreadNames_;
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
  if (!aOwner->IsDestroying()) return OwnerIndex(aOwner).FirstFreeComponentNumber(aOwner, aBase, aSelf, aFrom);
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
