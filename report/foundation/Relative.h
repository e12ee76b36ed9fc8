// TppRelative: a communicator that is a node of an ordered parent/child tree, apart from
// component ownership. The tree gives the order in which children are generated and
// streamed; freeing a parent frees its children whatever their owner.
#pragma once

#include <vector>

#include "report/foundation/Communicator.h"

class TppRelative : public TppCommunicator {
  KOVAR_CLASS(TppRelative, TppCommunicator)

  explicit TppRelative(TComponent* AOwner);
  ~TppRelative() override;

  // True for the roots a form owns directly (pipelines, producers).
  virtual bool IsTopLevelObject() const { return false; }
  virtual void ChildrenChanged() {}

  TppRelative* Parent() const { return parent_; }
  // Leaves the old parent and joins the end of the new one's children; nothing for an object
  // that takes no parent. A relative cannot become its own ancestor (EInvalidOperation).
  virtual void SetParent(TppRelative* aParent);
  // Whether SetParent places the object: those that stream under a parent do.
  virtual bool TakesParent() const { return HasParent(); }

  virtual int ChildCount() const { return GetChildCount(); }
  virtual TppRelative* GetChild(int index) const { return GetChildAt(index); }
  int GetChildCount() const { return static_cast<int>(children_.size()); }
  // Null for an index outside the list.
  TppRelative* GetChildAt(int index) const;
  // Owned sub-objects streamed after the children.
  virtual void GetSubChildren(const TGetChildProc& Proc, TComponent* Root) { (void)Proc; (void)Root; }
  virtual void AddChild(TppRelative* aChild);
  virtual void InsertChild(int index, TppRelative* aChild);
  virtual int IndexOfChild(TppRelative* aChild) const;
  // The former index, or -1.
  virtual int RemoveChild(TppRelative* aChild);
  // Takes the source's place in the tree and its children.
  virtual void Transfer(TppRelative* aSource);

  // Index in the parent's children, -1 without parent.
  int GetPosition() const;
  int GetIndex() const { return GetPosition(); }
  // While the object is being read the value waits until its parent has been read.
  void SetPosition(int value);
  void MoveToPosition(int index);
  Integer ChildType() const { return childType_; }
  // Files the child again (at the end) under its new kind; a kind the object's class cannot
  // be raises EStoredValueRefused (an EInvalidOperation) naming the object, and nothing
  // changes: in a stream being read, a reading error that Ignore passes over.
  void SetChildType(Integer value);
  // Whether objects of this class can be filed as that kind: a parent keeps its children in
  // lists by kind and casts them by it.
  virtual bool TakesChildType(Integer value) const {
    (void)value;
    return true;
  }
  // "TppColumnDef 'Name'", or the class alone for an unnamed object: how errors name it.
  String Described() const;
  bool FreeingChildren() const { return freeingChildren_; }
  bool OrderedChildren() const { return orderedChildren_; }
  void SetOrderedChildren(bool value) { orderedChildren_ = value; }
  int StoredPosition() const { return storedPosition_; }
  void FreeChildren();
  void ApplyStoredPositions();

  void PropertyChanged() override;
  void ChangeOwner(TComponent* aNewOwner) override;

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override { return parent_; }
  void SetParentComponent(TComponent* Value) override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void ReadState(TReader* Reader) override;
  void DefineProperties(TFiler* Filer) override;

 protected:
  // Leaves the parent while the object is whole, so that a parent filing its children by
  // class sees the real one; the destructor only covers objects not made with new.
  void BeforeDestruction() override;

 private:
  std::vector<TppRelative*> children_;
  Integer childType_ = 0;
  bool freeingChildren_ = false;
  bool orderedChildren_ = false;
  TppRelative* parent_ = nullptr;
  int storedPosition_ = -1;
};

// Describes TppRelative to scripts: its place in the tree.
class TraTppRelativeRTTI : public TraTppCommunicatorRTTI {
  KOVAR_CLASS(TraTppRelativeRTTI, TraTppCommunicatorRTTI)

  TraTppRelativeRTTI() = default;

  TClass RefClass() const override { return TppRelative::StaticClass(); }
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};
