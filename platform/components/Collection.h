// TCollection and TCollectionItem: an owned, ordered list of items of one class (columns,
// fields, parameters) that streams as a collection value rather than as components.
#pragma once

#include <vector>

#include "platform/components/TypInfo.h"
#include "platform/runtime/ObjectBase.h"
#include "platform/runtime/Strings.h"

class TCollection;

class TCollectionItem : public TPersistent {
  KOVAR_CLASS(TCollectionItem, TPersistent)
  // Virtual construction passes the collection the item joins.
  using OwnerType = TCollection;

  explicit TCollectionItem(TCollection* Collection);
  ~TCollectionItem() override;

  TCollection* Collection() const { return collection_; }
  // Moves the item into another collection (null: out of any; the caller then owns it).
  void SetCollection(TCollection* Value);
  Integer ID() const { return id_; }
  int Index() const;
  // Moves the item to another position in its collection.
  virtual void SetIndex(int Value);
  virtual String DisplayName() const { return ClassName(); }
  String GetNamePath() const override;
  TPersistent* GetOwner() const override;

 protected:
  // Tells the collection this item (or, with AllItems, every item) changed.
  void Changed(bool AllItems);

 private:
  friend class TCollection;
  TCollection* collection_ = nullptr;
  Integer id_ = 0;
};

class TCollection : public TPersistent {
  KOVAR_CLASS(TCollection, TPersistent)

  explicit TCollection(TClass ItemClass);
  ~TCollection() override;

  TClass ItemClass() const { return itemClass_; }
  int Count() const { return static_cast<int>(items_.size()); }
  TCollectionItem* Items(int Index) const;
  TCollectionItem* operator[](int Index) const { return Items(Index); }
  TCollectionItem* Add();
  TCollectionItem* Insert(int Index);
  void Delete(int Index);
  void Clear();
  TCollectionItem* FindItemID(Integer ID) const;
  template <class T>
  T* ItemAs(int Index) const { return static_cast<T*>(Items(Index)); }
  // Position of the first item (of the item class T) whose Name matches ignoring case; -1 when none.
  template <class T>
  int IndexOfName(const String& Name) const {
    for (int i = 0; i < Count(); ++i)
      if (SameText(ItemAs<T>(i)->Name(), Name)) return i;
    return -1;
  }

  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }
  // Goes up whenever an item joins, leaves or moves, so that an index kept beside the items
  // can tell whether it still holds.
  UInt64 Revision() const { return revision_; }

  // Copies the items of another collection (items assign themselves one by one).
  void Assign(TPersistent* Source) override;
  String GetNamePath() const override;
  // The name of the owner's property holding this collection, for GetNamePath.
  String PropName() const;

 protected:
  // Called after changes (Item null: the whole collection); not while updating.
  virtual void Update(TCollectionItem* Item) { (void)Item; }
  virtual void Added(TCollectionItem* Item) { (void)Item; }
  virtual void Deleting(TCollectionItem* Item) { (void)Item; }
  void Changed();

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* Item);
  void RemoveItem(TCollectionItem* Item);

  TClass itemClass_;
  std::vector<TCollectionItem*> items_;
  Integer nextId_ = 0;
  int updateCount_ = 0;
  UInt64 revision_ = 0;
};

// A collection that knows the persistent object holding it (for name paths and the designer).
class TOwnedCollection : public TCollection {
  KOVAR_CLASS(TOwnedCollection, TCollection)
  TOwnedCollection(TPersistent* AOwner, TClass ItemClass) : TCollection(ItemClass), owner_(AOwner) {}
  TPersistent* GetOwner() const override { return owner_; }

 private:
  TPersistent* owner_;
};
