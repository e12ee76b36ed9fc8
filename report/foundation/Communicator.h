// TppCommunicator: the base of the report writer's objects. It links objects both ways so
// that one that is freed is dropped by every object that refers to it, delivers events to
// subscribers that asked for their ids, and keeps a user-visible name beside the component
// Name, unique within the object's tree or owner.
#pragma once

#include <bitset>
#include <cassert>
#include <memory>
#include <vector>

#include "platform/components/Component.h"
#include "platform/runtime/LinkSet.h"
#include "platform/runtime/PeerLinkSet.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/ScriptRtti.h"

class TppCommunicator;

// Notification operations.
constexpr Byte ppopRemove = 0;             // the sender is being destroyed
constexpr Byte ppopDataSourceChange = 1;   // a database pipeline's data source changed
constexpr Byte ppopDataChange = 2;         // a pipeline's data changed, or a report's pipeline was replaced
constexpr Byte ppopUserNameChange = 3;     // the sender's user name changed
constexpr Byte ppopTemplateLoading = 4;    // a report is about to be rebuilt from a template
constexpr Byte ppopSettingsChange = 5;     // a report re-applied its settings

// The event ids an object wants to receive, 0..255; other ids are never held.
class TppEventIds {
 public:
  bool Contains(Integer id) const { return id >= 0 && id < 256 && bits_.test(static_cast<std::size_t>(id)); }
  void Include(Integer id) {
    if (id >= 0 && id < 256) bits_.set(static_cast<std::size_t>(id));
  }
  void Exclude(Integer id) {
    if (id >= 0 && id < 256) bits_.reset(static_cast<std::size_t>(id));
  }
  void Add(const TppEventIds& other) { bits_ |= other.bits_; }
  bool Empty() const { return bits_.none(); }

 private:
  std::bitset<256> bits_;
};

// A communicator's subscribers, in the order they were made.
using TppLinkList = TLinkSet<TppCommunicator>;

// A communicator's links, in the order they were made: each end knows its partner's slot.
struct TppLinksOf {
  static TPeerLinkSet<TppCommunicator, TppLinksOf>& Of(TppCommunicator* aObject);
};
using TppPeerLinks = TPeerLinkSet<TppCommunicator, TppLinksOf>;

// What the designer window offers its objects: the components of a class by name.
class IppComponentProvider {
 public:
  virtual ~IppComponentProvider() = default;
  virtual void GetComponentNames(TClass componentClass, TStrings* names) = 0;
  virtual TComponent* GetComponent(const String& name) = 0;
};

using TppNotifyEvent = TMethodRef<void(TObject* Sender, TppCommunicator* aCommunicator, Byte aOperation)>;
using TppEventNotifyEvent =
    TMethodRef<void(TObject* Sender, TppCommunicator* aCommunicator, Integer aEventID, TraParamList* aParams)>;

class TppCommunicator : public TComponent {
  KOVAR_CLASS(TppCommunicator, TComponent)

  explicit TppCommunicator(TComponent* AOwner);
  ~TppCommunicator() override;

  // ---- links ----
  // Links both ways; linking twice leaves one link on each side.
  void AddNotify(TppCommunicator* aObject);
  // Drops the link both ways, and with it any subscription between the two.
  void RemoveNotify(TppCommunicator* aObject);
  // Notify(self, operation) on every object linked when the walk starts, the last link first.
  void SendNotify(Byte aOperation);
  TppCommunicator* GetNotify(int index) const;
  int NotifyCount() const { return notifies_.Count(); }
  bool LinkedObjectHandlesEvent(Integer aEventID) const;
  virtual void Notify(TppCommunicator* aCommunicator, Byte aOperation);

  // ---- events ----
  // Subscribes (in sort-key order) and links both ways.
  void AddEventNotify(TppCommunicator* aCommunicator);
  void RemoveEventNotify(TppCommunicator* aCommunicator);
  void SortEventNotifies(TppCommunicator* aCommunicator);
  // Delivers the event to each subscriber that holds the id, at most once each; subscribers
  // that leave during the broadcast are skipped, those that join wait for the next one.
  // The parameter list stays the sender's.
  void SendEventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams);
  int EventNotifyCount() const { return subscribers_.Count(); }
  TppCommunicator* GetEventNotify(int index) const;
  virtual void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams);
  // The key that orders this object among another object's subscribers; empty by default.
  virtual void GetEventNotifySortKey(String& aKey);
  TppEventIds& EventNotifies() { return eventNotifies_; }
  const TppEventIds& EventNotifies() const { return eventNotifies_; }

  // ---- flags ----
  Word Flags() const { return flags_; }
  void AddFlags(Word aFlags);
  void RemoveFlags(Word aFlags);
  virtual void FlagsChanged(Word aFlags) { (void)aFlags; }

  // ---- names ----
  String UserName() const;
  virtual void GetUserName(String& aName) const { aName = userName_; }
  virtual void SetUserName(const String& aUserName);
  virtual bool IsValidUserName(const String& aUserName);
  virtual TppCommunicator* FindUserName(const String& aUserName);
  virtual void MakeUniqueUserName(TComponent* aComponent, String& aUserName);
  void DefaultUserName(String& aUserName);
  // Through the owner's index of user names, kept by TComponent's owned-components index.
  static TComponent* FindUserNameIn(const String& aUserName, TComponent* aComponent);
  // Tells the indexes of user names this object is in (its owner's, its parents') to read its
  // name again: after a change of the stored name, or of what GetUserName answers.
  void UserNameChanged();
  // Follows the component name with the user name, when the user name followed it before.
  void SetName(const String& NewName) override;
  void Loaded() override;
  // A component name for a new child.
  virtual void GetUniqueName(TComponent* aChild, String& aName);

  // ---- owner, parent, designer ----
  virtual void ChangeOwner(TComponent* aNewOwner);
  TppCommunicator* GetParentCommunicator() const;
  TObject* DesignerLink() const { return designerLink_; }
  virtual void SetDesignerLink(TObject* aDesigner) { designerLink_ = aDesigner; }
  // The component provider of this object's designer, or of its nearest parent's; null when none.
  IppComponentProvider* GetDesignerLink() const;
  virtual void PropertyChanged() {}

  TppNotifyEvent OnNotify;
  TppEventNotifyEvent OnEventNotify;

 protected:
  // Sends the destruction notice while the object is still whole, so that a receiver asking
  // the sender's class hears its real one; the destructor only covers objects not made with new.
  void BeforeDestruction() override;
  // Stores a user name without checks or notice.
  void StoreUserName(const String& aUserName) {
    userName_ = aUserName;
    UserNameChanged();
  }
  // A communicator below this one in the parent chain changed its user name.
  virtual void DescendantUserNameChanged(TppCommunicator* aDescendant) { (void)aDescendant; }
  // Points aField at aTarget: the old target is left as link and as subscription (a target
  // still sending events to a freed listener is the fault this guards), the new one joined as
  // both. False when aField already held aTarget.
  template <class T>
  bool ReplaceSubscribedLink(T*& aField, T* aTarget) {
    if (aField == aTarget) return false;
    if (aField) {
      aField->RemoveEventNotify(this);
      RemoveNotify(aField);
    }
    aField = aTarget;
    if (aField) {
      AddNotify(aField);
      aField->AddEventNotify(this);
    }
    return true;
  }

 private:
  friend struct TppLinksOf;
  bool IsSubscribed(TppCommunicator* aObject) const { return subscribers_.Contains(aObject); }
  // The base name plus the first number free among the owner's component and user names.
  String UniqueUserNameIn(TComponent* aComponent, TComponent* aOwner);
  void DropLink(TppCommunicator* aObject);
  void DropSubscriber(TppCommunicator* aObject);
  // Destruction notice to every linked object, then both lists are emptied.
  void SendRemoveNotices();

  TObject* designerLink_ = nullptr;
  Word flags_ = 0;
  TppPeerLinks notifies_;
  TppLinkList subscribers_;
  TppEventIds eventNotifies_;
  String userName_;
  // Lets a broadcast notice that a subscriber freed this object.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

inline TppPeerLinks& TppLinksOf::Of(TppCommunicator* aObject) { return aObject->notifies_; }

// The object as a T, or null (also while it is being built or freed below T, as dynamic_cast
// answers), for a T of the class chain (KOVAR_CLASS) that the object's class derives from
// without virtual bases. The walk up the class chain costs a few pointer steps; dynamic_cast
// compared type names, and renaming asks it of every object renamed and of each of its parents.
template <class T, class TFrom>
T* ppAsClass(TFrom* aObject) {
  T* result = aObject && aObject->template Is<T>() ? static_cast<T*>(aObject) : nullptr;
  assert(result == dynamic_cast<T*>(aObject));
  return result;
}
inline TppCommunicator* ppAsCommunicator(TComponent* aComponent) { return ppAsClass<TppCommunicator>(aComponent); }

// A list of the components of one class by user name, for the designer's drop-downs: those
// its designer offers, or else those of its owner and of the application's data modules.
class TppCommunicatorPickList : public TStringList {
  KOVAR_CLASS(TppCommunicatorPickList, TStringList)

  TppCommunicatorPickList(TppCommunicator* aCommunicator, TClass aComponentClass);

  TppCommunicator* Communicator() const { return communicator_; }
  TClass ComponentClass() const { return componentClass_; }

 private:
  void AddComponent(TComponent* aComponent);
  // The components of the container that are of the class, in its order.
  void AddComponentsOf(TComponent* aContainer);

  TppCommunicator* communicator_;
  IppComponentProvider* provider_;
  TClass componentClass_;
};

// Describes TppCommunicator to scripts: UserName.
class TraTppCommunicatorRTTI : public TraTComponentRTTI {
  KOVAR_CLASS(TraTppCommunicatorRTTI, TraTComponentRTTI)

  TraTppCommunicatorRTTI() = default;

  TClass RefClass() const override { return TppCommunicator::StaticClass(); }
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};
