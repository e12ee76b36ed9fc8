// Links, event delivery and user names of report-writer objects.
#include "report/foundation/Communicator.h"

#include <algorithm>

#include "platform/components/TypInfo.h"
#include "platform/gui/DataModule.h"
#include "platform/gui/Screen.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/ReportFoundationRegistrations.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/UserNameIndex.h"

TppCommunicator::TppCommunicator(TComponent* AOwner) : TComponent(AOwner) {}

TppCommunicator::~TppCommunicator() {
  // Both lists are already empty if BeforeDestruction ran, so this second call tells nobody twice.
  // The flag is cleared after it, for walks and broadcasts still holding a copy.
  SendRemoveNotices();
  *alive_ = false;
}

void TppCommunicator::BeforeDestruction() {
  inherited::BeforeDestruction();
  // By the time the destructor of this class runs, the parts of derived classes are gone; notices
  // sent here come before that.
  SendRemoveNotices();
}

void TppCommunicator::SendRemoveNotices() {
  SendNotify(ppopRemove);
  // Links a receiver kept go from both sides, so that nothing is told twice and no receiver
  // keeps this object.
  notifies_.Clear();
  subscribers_.Clear();
}

// ---- links -----------------------------------------------------------------------------

void TppCommunicator::AddNotify(TppCommunicator* aObject) { TppPeerLinks::Link(this, aObject); }

void TppCommunicator::RemoveNotify(TppCommunicator* aObject) {
  if (!aObject) return;
  // A subscription lives on the link: without it the sender would never hear that the
  // subscriber is freed, and the next event would reach freed memory.
  DropSubscriber(aObject);
  // The two objects may be subscribed to each other, so both directions are dropped before the
  // link that protects them is cut.
  aObject->DropSubscriber(this);
  DropLink(aObject);
}

// Cuts the link alone; a caller has to deal with the subscriptions itself, as RemoveNotify and
// Notify do.
void TppCommunicator::DropLink(TppCommunicator* aObject) { TppPeerLinks::Unlink(this, aObject); }

void TppCommunicator::DropSubscriber(TppCommunicator* aObject) { subscribers_.Remove(aObject); }

void TppCommunicator::SendNotify(Byte aOperation) {
  // Receivers may link, unlink or free objects, this one too, while notified: the walk skips
  // links dropped before their turn without following them, since their object may be gone.
  const std::shared_ptr<bool> alive = alive_;
  // The flag is passed through the local copy of the pointer, so it can still be read after a
  // receiver has freed this object.
  notifies_.WalkBack(*alive, [this, aOperation](TppCommunicator* c) { c->Notify(this, aOperation); });
}

TppCommunicator* TppCommunicator::GetNotify(int index) const { return notifies_.At(index); }

bool TppCommunicator::LinkedObjectHandlesEvent(Integer aEventID) const {
  // Looks at the linked objects, not the subscribers: a linked object counts even if it never
  // subscribed here.
  return notifies_.Any([aEventID](TppCommunicator* c) { return c->EventNotifies().Contains(aEventID); });
}

void TppCommunicator::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  // The handler runs before the link is dropped, so it still finds the two objects connected.
  OnNotify.CallIfAssigned(this, aCommunicator, aOperation);
  if (aOperation != ppopRemove) return;
  // The sender is going away, so both the link and its subscription have to go, or a later event
  // would be sent to a freed object.
  DropLink(aCommunicator);
  DropSubscriber(aCommunicator);
}

// ---- events ----------------------------------------------------------------------------

void TppCommunicator::AddEventNotify(TppCommunicator* aCommunicator) {
  // A second subscription of the same object is ignored, so it hears an event once.
  if (!aCommunicator || IsSubscribed(aCommunicator)) return;
  String key;
  aCommunicator->GetEventNotifySortKey(key);
  if (key.empty()) {
    // Without a key the subscriber goes to the end; with one, the whole list is sorted anew.
    subscribers_.Add(aCommunicator);
  } else {
    SortEventNotifies(aCommunicator);
  }
  // The link is what brings the remove notice when the subscriber is freed, so each subscription
  // needs one.
  AddNotify(aCommunicator);
}

void TppCommunicator::SortEventNotifies(TppCommunicator* aCommunicator) {
  struct Keyed {
    String Key;
    TppCommunicator* Object;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(subscribers_.Slots().size() + 1);
  for (TppCommunicator* s : subscribers_.Slots()) {
    // Slots may be null where a subscriber was taken out; the rebuilt list leaves them behind.
    if (!s) continue;
    String key;
    s->GetEventNotifySortKey(key);
    keyed.push_back({key, s});
  }
  // The new subscriber joins the sort here. With null, or an object subscribed already, the
  // present list is just sorted again.
  if (aCommunicator && !IsSubscribed(aCommunicator)) {
    String key;
    aCommunicator->GetEventNotifySortKey(key);
    keyed.push_back({key, aCommunicator});
  }
  // The comparison ignores case, and the stable sort keeps subscribers with equal keys in their
  // earlier order. An empty key sorts first: adding "a" to a list with keys "" and "b" gives "",
  // "a", "b".
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const Keyed& a, const Keyed& b) { return AnsiCompareText(a.Key, b.Key) < 0; });
  std::vector<TppCommunicator*> sorted;
  sorted.reserve(keyed.size());
  for (const Keyed& k : keyed) sorted.push_back(k.Object);
  subscribers_.Assign(sorted);
}

void TppCommunicator::RemoveEventNotify(TppCommunicator* aCommunicator) {
  if (!aCommunicator) return;
  DropSubscriber(aCommunicator);
  // Ending the subscription cuts the link as well, and with it a subscription in the other
  // direction.
  RemoveNotify(aCommunicator);
}

TppCommunicator* TppCommunicator::GetEventNotify(int index) const { return subscribers_.At(index); }

void TppCommunicator::SendEventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) {
  // An id outside 0 to 255 is dropped without a broadcast.
  if (subscribers_.Empty() || aEventID < 0 || aEventID > 255) return;
  // Each subscriber present at the start hears the event at most once, unless it left
  // before its turn; a handler may free this object, which ends the broadcast.
  const std::vector<TppCommunicator*> snapshot = subscribers_.Slots();
  const std::shared_ptr<bool> alive = alive_;
  for (TppCommunicator* subscriber : snapshot) {
    // This check must come first, because IsSubscribed reads members of this object. IsSubscribed
    // in turn comes before any call on the subscriber, which may have been freed since the
    // snapshot was taken.
    if (!*alive) return;
    if (!subscriber || !IsSubscribed(subscriber) || !subscriber->EventNotifies().Contains(aEventID)) continue;
    subscriber->EventNotify(aSender, aEventID, aParams);
  }
}

void TppCommunicator::EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) {
  // A sender that is no communicator reaches the handler as null.
  OnEventNotify.CallIfAssigned(this, dynamic_cast<TppCommunicator*>(aSender), aEventID, aParams);
}

// The empty default key means order of subscription; a class that needs a place in the order
// supplies its own key.
void TppCommunicator::GetEventNotifySortKey(String& aKey) { aKey.clear(); }

// ---- flags -----------------------------------------------------------------------------

void TppCommunicator::AddFlags(Word aFlags) {
  // True if at least one of the flags is new. With flags 5, adding 4 reports nothing, while adding
  // 6 gives 7 and reports 6: the hook gets the whole argument, not just the new bit.
  const bool changes = (flags_ & aFlags) != aFlags;
  flags_ |= aFlags;
  if (changes) FlagsChanged(aFlags);
}

void TppCommunicator::RemoveFlags(Word aFlags) {
  // True if at least one of the flags was set; here too the hook gets the whole argument.
  const bool changes = (flags_ & aFlags) != 0;
  flags_ &= static_cast<Word>(~aFlags);
  if (changes) FlagsChanged(aFlags);
}

// ---- names -----------------------------------------------------------------------------

String TppCommunicator::UserName() const {
  String name;
  GetUserName(name);
  return name;
}

TComponent* TppCommunicator::FindUserNameIn(const String& aUserName, TComponent* aComponent) {
  if (!aComponent) return nullptr;
  // The index answers a name held once or not at all; a name held twice (only a stream or
  // StoreUserName can do that) is the first holder in the owner's order, found by the walk.
  if (!aUserName.empty() && !aComponent->IsDestroying()) {
    TppCommunicator* found = nullptr;
    // None and One are final answers. Several falls through to the walk below, which also serves
    // empty names and an owner being destroyed.
    switch (ppOwnerUserNames(aComponent).Find(aUserName, found)) {
      case TppUserNameIndex::TFound::None:
        return nullptr;
      case TppUserNameIndex::TFound::One:
        return found;
      case TppUserNameIndex::TFound::Several:
        break;
    }
  }
  for (int i = 0; i < aComponent->ComponentCount(); ++i) {
    TppCommunicator* c = ppAsCommunicator(aComponent->Components(i));
    // Case is ignored, so names that differ only in case count as the same.
    if (c && AnsiSameText(c->UserName(), aUserName)) return c;
  }
  return nullptr;
}

TppCommunicator* TppCommunicator::FindUserName(const String& aUserName) {
  // The question climbs to the outermost parent, which searches its own owner, so all objects
  // under one such parent share one name space.
  if (TppCommunicator* parent = GetParentCommunicator()) return parent->FindUserName(aUserName);
  return ppAsCommunicator(FindUserNameIn(aUserName, Owner()));
}

void TppCommunicator::UserNameChanged() {
  // The index holds user names, so it has to hear of each change; an owner without one is passed
  // over.
  if (TComponent* owner = Owner(); owner && owner->OwnedIndex()) ppOwnerUserNames(owner).Changed(this);
  for (TppCommunicator* parent = GetParentCommunicator(); parent; parent = parent->GetParentCommunicator())
    parent->DescendantUserNameChanged(this);
}

bool TppCommunicator::IsValidUserName(const String& aUserName) {
  // A name must be an identifier and be either free or held by this object itself, so setting the
  // present name again is valid.
  if (!IsValidIdent(aUserName)) return false;
  TppCommunicator* found = FindUserName(aUserName);
  return !found || found == this;
}

String TppCommunicator::UniqueUserNameIn(TComponent* aComponent, TComponent* aOwner) {
  // Numbers taken by component names are skipped, and so are user names in use, so that the
  // name given is free on both counts.
  const String base = ppGetDefaultUserNameBase(aComponent);
  // Without an owner there is nothing to clash with, so the base is returned without a number.
  if (!aOwner) return base;
  // The owner's indexes pass over the numbers its components' names hold and those that only
  // others hold as user names; a number aComponent holds too is left to the look-up.
  TppUserNameIndex* userNames = aOwner->IsDestroying() ? nullptr : &ppOwnerUserNames(aOwner);
  for (Int64 n = 1;; ++n) {
    if (aComponent) {
      // Moves n past the numbers that component names hold. Without aComponent this step is left
      // out and only the look-up below decides.
      n = ppFirstFreeComponentNumber(aOwner, base, aComponent, n);
      if (userNames) {
        const Int64 open = userNames->FirstOpenNumber(base, aComponent, n);
        if (open != n) {
          // One less, because the loop's increment follows the continue. The new number then goes
          // through the component name check again. If component names hold 1 and 2 and a user
          // name holds 3, n goes to 3, then to 4, and 4 is tested on both counts.
          n = open - 1;
          continue;
        }
      }
    }
    const String candidate = base + IntToStr(n);
    TComponent* found = FindUserNameIn(candidate, aOwner);
    // A candidate that aComponent itself holds is accepted, so it can keep its name.
    if (!found || found == aComponent) return candidate;
  }
}

void TppCommunicator::MakeUniqueUserName(TComponent* aComponent, String& aUserName) {
  // Handed up to the outermost parent, as in FindUserName; the name is then made unique in the
  // owner of aComponent.
  if (TppCommunicator* parent = GetParentCommunicator()) {
    parent->MakeUniqueUserName(aComponent, aUserName);
    return;
  }
  if (!aComponent) return;
  aUserName = UniqueUserNameIn(aComponent, aComponent->Owner());
}

void TppCommunicator::DefaultUserName(String& aUserName) {
  const String& name = Name();
  const String className = ClassName();
  // Compares the start of the name with the second and third letters of the class name. For class
  // TppLabel, the name ppLabel1 loses its "pp" and becomes Label1.
  if (name.size() >= 2 && className.size() >= 3 && name.compare(0, 2, className, 1, 2) == 0)
    aUserName = name.substr(2);
  else
    aUserName = name;
  // Also covers an empty name and a remainder that is no identifier, since both fail the test.
  if (!IsValidUserName(aUserName)) MakeUniqueUserName(this, aUserName);
}

void TppCommunicator::SetUserName(const String& aUserName) {
  // Text that is no identifier is ignored and the old name stays.
  if (!IsValidIdent(aUserName)) return;
  if (IsValidUserName(aUserName)) {
    userName_ = aUserName;
    // The index and the parents learn of the name before linked objects are notified, so a
    // receiver that looks it up finds the new one.
    UserNameChanged();
    SendNotify(ppopUserNameChange);
    return;
  }
  const char last = aUserName.back();
  // A taken name that already ends in 1 to 9 is refused, and the user name stays as it was. Other
  // taken names get a number: Total becomes Total1, or Total2 if that is taken too.
  if (last >= '1' && last <= '9') return;
  String candidate;
  for (Integer n = 1;; ++n) {
    candidate = aUserName + IntToStr(n);
    TppCommunicator* found = FindUserName(candidate);
    // The loop also ends at a number this object holds itself, so it does not move on to a higher
    // one.
    if (!found || found == this) break;
  }
  userName_ = candidate;
  UserNameChanged();
  SendNotify(ppopUserNameChange);
}

void TppCommunicator::SetName(const String& NewName) {
  const String oldName = Name();
  // Decided before the rename, while the old name is known. The user name follows if it is empty,
  // equals the old name or equals it without its first two letters: with ppLabel1 and Label1, a
  // rename to ppTotal leads to Total. A name chosen by hand is left alone.
  const bool follows = userName_.empty() || userName_ == oldName ||
                       (oldName.size() >= 2 && userName_ == oldName.substr(2));
  inherited::SetName(NewName);
  const TComponentStateSet state = ComponentState();
  // While a stream is being read, neither the user name nor the event follows, unless flag 32 is
  // set.
  if ((state.Contains(csReading) || state.Contains(csLoading)) && !(flags_ & 32)) return;
  if (follows) {
    String userName;
    DefaultUserName(userName);
    SetUserName(userName);
  }
  SendEventNotify(this, ppEvent::ComponentNameChange, nullptr);
}

void TppCommunicator::Loaded() {
  inherited::Loaded();
  // Names read from a stream are reported here, once loading is done, so the index and the parents
  // do not keep an older state.
  UserNameChanged();
  // A default name is made only for a class that publishes the property and whose user name is
  // still empty.
  if (!IsPublishedProp(ClassType(), "UserName") || !UserName().empty()) return;
  String userName;
  DefaultUserName(userName);
  SetUserName(userName);
}

void TppCommunicator::GetUniqueName(TComponent* aChild, String& aName) {
  if (!aChild) return;
  // An object without an owner serves as the container for its children's names itself.
  TComponent* owner = Owner() ? Owner() : this;
  // A name another component already holds would be refused by SetName: skip those too.
  aName = ppUniqueComponentNameSkipping(owner, ppGetDefaultNameBase(aChild), aChild,
                                        [owner, aChild](const String& candidate) {
                                          TComponent* found = owner->FindComponent(candidate);
                                          // True means the candidate is skipped; the child's own
                                          // present name does not count as taken.
                                          return found && found != aChild;
                                        });
}

// ---- owner, parent, designer -----------------------------------------------------------

void TppCommunicator::ChangeOwner(TComponent* aNewOwner) {
  if (aNewOwner == Owner()) return;
  // Refuse before leaving the old owner, so a clash leaves the object where it was.
  if (aNewOwner && !Name().empty())
    if (TComponent* existing = aNewOwner->FindComponent(Name()); existing && existing != this)
      throw EComponentError("A component named " + Name() + " already exists");
  if (Owner()) Owner()->RemoveComponent(this);
  const String userName = UserName();
  // Checked before the insertion, so a match belongs to some other component. The user name is
  // then replaced by a free one, unlike the component name, where a clash throws above.
  if (aNewOwner && !userName.empty() && FindUserNameIn(userName, aNewOwner)) {
    userName_ = UniqueUserNameIn(this, aNewOwner);
    UserNameChanged();
  }
  // With null as the new owner, the object is left without one.
  if (aNewOwner) aNewOwner->InsertComponent(this);
}

TppCommunicator* TppCommunicator::GetParentCommunicator() const {
  return ppAsCommunicator(GetParentComponent());
}

IppComponentProvider* TppCommunicator::GetDesignerLink() const {
  // The search begins with the object itself, so the nearest link on the way up wins.
  for (const TppCommunicator* c = this; c; c = c->GetParentCommunicator())
    if (c->designerLink_) return QueryInterface<IppComponentProvider>(c->designerLink_);
  return nullptr;
}

// ---- pick list -------------------------------------------------------------------------

TppCommunicatorPickList::TppCommunicatorPickList(TppCommunicator* aCommunicator, TClass aComponentClass)
    : communicator_(aCommunicator),
      provider_(aCommunicator ? aCommunicator->GetDesignerLink() : nullptr),
      componentClass_(aComponentClass ? aComponentClass : TComponent::StaticClass()) {
  Clear();
  if (!communicator_) return;
  // A designer's provider supplies the whole list, and the owner and data modules are then not
  // searched.
  if (provider_) {
    TStringList names;
    provider_->GetComponentNames(componentClass_, &names);
    for (int i = 0; i < names.Count(); ++i) AddComponent(provider_->GetComponent(names[i]));
    return;
  }
  TComponent* owner = communicator_->Owner();
  // The owner may be null, which AddComponentsOf ignores.
  AddComponentsOf(owner);
  // Then the data modules of the application; an owner that is one of them is listed once.
  for (int i = 0; i < Screen->DataModuleCount(); ++i)
    if (TComponent* module = Screen->DataModules(i); module != owner) AddComponentsOf(module);
}

void TppCommunicatorPickList::AddComponentsOf(TComponent* aContainer) {
  if (!aContainer) return;
  for (int i = 0; i < aContainer->ComponentCount(); ++i)
    if (aContainer->Components(i)->InheritsFrom(componentClass_)) AddComponent(aContainer->Components(i));
}

void TppCommunicatorPickList::AddComponent(TComponent* aComponent) {
  if (!aComponent) return;
  auto* communicator = dynamic_cast<TppCommunicator*>(aComponent);
  // The list shows the user name of a communicator and the component name of anything else, with
  // the component attached to the entry.
  AddObject(communicator ? communicator->UserName() : aComponent->Name(), aComponent);
}

// ---- scripting description -------------------------------------------------------------

bool TraTppCommunicatorRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  // Only UserName is described here, in any case of letters; all other names go to the base class.
  if (!SameText(name, "UserName")) return inherited::GetPropRec(aClass, name, rec);
  PropToRec("UserName", daString, false, rec);
  return true;
}

bool TraTppCommunicatorRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* communicator = dynamic_cast<TppCommunicator*>(object);
  // An object that is no communicator makes the cast null and also goes to the base class, as does
  // a null value pointer.
  if (!communicator || !value || !SameText(name, "UserName")) return inherited::GetPropValue(object, name, value);
  *static_cast<String*>(value) = communicator->UserName();
  return true;
}

bool TraTppCommunicatorRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* communicator = dynamic_cast<TppCommunicator*>(object);
  if (!communicator || !value || !SameText(name, "UserName")) return inherited::SetPropValue(object, name, value);
  // Goes through SetUserName, so a script is bound by the same rules: an invalid name is ignored
  // and a taken one may get a number.
  communicator->SetUserName(*static_cast<const String*>(value));
  // True says that the property was handled, not that the name was accepted as given.
  return true;
}

void RegisterCommunicatorRtti() {
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppCommunicatorRTTI>());
}
