// TComponent: the base of everything that has an owner, a name and a place in a
// component stream. An owner frees the components it owns; any component may ask to be
// told when another one goes away (FreeNotification), so references are cleared, never left
// dangling. An owner's published fields (TPublisher::Field) that hold a component are cleared
// when it leaves the owner.
#pragma once

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/components/Sets.h"
#include "platform/components/TypInfo.h"
#include "platform/runtime/ObjectBase.h"

class TReader;
class TWriter;
class TComponent;

KOVAR_ENUM_TYPE(TComponentState, csLoading, csReading, csWriting, csDestroying, csDesigning,
                csAncestor, csUpdating, csFixups, csFreeNotification, csInline, csDesignInstance)
using TComponentStateSet = TSet<TComponentState>;

KOVAR_ENUM_TYPE(TOperation, opInsert, opRemove)

using TGetChildProc = std::function<void(TComponent* Child)>;

// An index another library keeps over an owner's components (the report writer's user names):
// told of each component that joins or leaves the owner, and freed with it. A component joins
// from inside its own constructor, so an index must not ask it more than its address then.
class TOwnedComponentsIndex {
 public:
  virtual ~TOwnedComponentsIndex() = default;
  virtual void Inserted(TComponent* AComponent) = 0;
  virtual void Removed(TComponent* AComponent) = 0;
};

class TComponent : public TPersistent {
  KOVAR_CLASS(TComponent, TPersistent)
  // Virtual construction passes the owner (see TClassInfo::NewInstance).
  using OwnerType = TComponent;

  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const;
  // Position in the owner's list, -1 without owner.
  int ComponentIndex() const;
  void SetComponentIndex(int index);

  // Takes ownership: the component leaves its old owner, if any, and is freed with this one.
  void InsertComponent(TComponent* AComponent);
  // Gives up ownership without freeing; the caller owns the component afterwards.
  void RemoveComponent(TComponent* AComponent);
  // Frees every owned component, the last inserted first.
  void DestroyComponents();
  // An owned component by name (case-insensitive), or null.
  TComponent* FindComponent(const String& AName) const;

  const String& Name() const { return name_; }
  // "'%s' is not a valid component name" / "A component named %s already exists".
  virtual void SetName(const String& NewName);
  Integer Tag() const { return tag_; }
  void SetTag(Integer value) { tag_ = value; }
  // Design-time position of a non-visual component: Left in the low word, Top in the high.
  Integer DesignInfo() const { return designInfo_; }
  void SetDesignInfo(Integer value) { designInfo_ = value; }

  TComponentStateSet ComponentState() const { return state_; }
  bool IsLoading() const { return state_.Contains(csLoading); }
  bool IsDesigning() const { return state_.Contains(csDesigning); }
  bool IsDestroying() const { return state_.Contains(csDestroying); }
  void SetDesigning(bool value, bool setChildren = true);
  void SetInline(bool value);
  void SetAncestor(bool value);
  // Marks this component and all it owns as going away.
  void Destroying();

  // Asks to be notified (Notification with opRemove) when AComponent is freed; mutual.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);
  // Told of components inserted into or removed from the owner, and of the free of
  // components this one asked about. Overrides clear their references, then call inherited.
  // Of an insert hear the owner and the owned components that asked (SetHearsInserts), not
  // every sibling: that would make filling an owner quadratic.
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  bool HearsInserts() const { return hearsInserts_; }
  void SetHearsInserts(bool value);

  // The owner's index of its components kept by another library; null until one is set.
  TOwnedComponentsIndex* OwnedIndex() const { return ownedIndex_.get(); }
  void SetOwnedIndex(std::unique_ptr<TOwnedComponentsIndex> index);

  // Streaming hooks.
  virtual void GetChildren(const TGetChildProc& Proc, TComponent* Root);
  virtual TComponent* GetChildOwner() { return nullptr; }
  virtual TComponent* GetChildParent() { return this; }
  virtual bool HasParent() const { return false; }
  virtual TComponent* GetParentComponent() const { return nullptr; }
  virtual void SetParentComponent(TComponent* Value) { (void)Value; }
  virtual void SetChildOrder(TComponent* Child, int Order) { (void)Child; (void)Order; }
  virtual void ReadState(TReader* Reader);
  virtual void WriteState(TWriter* Writer);
  // Called once the whole stream holding this component has been read.
  virtual void Loaded();
  void DefineProperties(TFiler* Filer) override;

  TPersistent* GetOwner() const override { return owner_; }
  String GetNamePath() const override { return name_; }

  // The object model's own state bits, set by the reader and the writer.
  void SetComponentState(TComponentState s, bool on);
  // Registers this root as a module that other roots' streams may reference by name.
  void SetGlobalModule(bool value);

  static void Publish(TPublisher<TComponent>& p);

 protected:
  // The component is marked as going away before any destructor runs.
  void BeforeDestruction() override;
  virtual void ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName);
  virtual void ValidateInsert(TComponent* AComponent) { (void)AComponent; }
  // Plain name change, without checks (the reader uses it to rename clashing components).
  void ChangeName(const String& NewName);

 private:
  friend class TReader;
  void Insert(TComponent* AComponent);
  void Remove(TComponent* AComponent);
  void IndexName(TComponent* AComponent);
  void UnindexName(TComponent* AComponent);
  void NotifyAll(TComponent* AComponent, TOperation Operation);
  void ClearPublishedFields(TComponent* AComponent);

  TComponent* owner_ = nullptr;
  String name_;
  Integer tag_ = 0;
  Integer designInfo_ = 0;
  TComponentStateSet state_;
  bool globalModule_ = false;
  bool quietInsert_ = false;
  bool hearsInserts_ = false;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> insertListeners_;  // owned components that hear of inserts
  std::unordered_map<String, TComponent*> names_;  // upper-case names of owned components
  std::vector<TComponent*> freeNotifies_;
  std::unique_ptr<TOwnedComponentsIndex> ownedIndex_;
};

// A module (form, data module) that streams may name in Module.Component references.
TComponent* FindGlobalComponent(const String& Name);
// A further place to look for modules (the application's forms list, for instance).
using TFindGlobalComponent = std::function<TComponent*(const String& Name)>;
void RegisterFindGlobalComponentProc(TFindGlobalComponent proc);
void UnregisterFindGlobalComponentProcs();

// The interface the object answers for the id: a C++ interface class reached by
// dynamic_cast first, then the object's own GetInterface. Interfaces carry no count.
template <class I>
I* QueryInterface(TObject* object, const String& interfaceId = String()) {
  if (!object) return nullptr;
  if (I* direct = dynamic_cast<I*>(object)) return direct;
  return interfaceId.empty() ? nullptr : static_cast<I*>(object->GetInterface(interfaceId));
}
