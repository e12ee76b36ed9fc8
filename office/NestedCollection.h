// The tree of collection items through which a server component describes the server's
// documents: each item keeps its settings while nothing is connected, streams with its
// component, and is bound to its server object (its server interface) when the component
// connects. A collection knows its parent (the item one level up, or the component) and the
// component at the top of the tree.
#pragma once

#include <functional>
#include <vector>

#include "office/OfficeComponent.h"
#include "platform/components/Collection.h"

class TOpNestedCollectionItem;

class TOpNestedCollection : public TCollection {
  KOVAR_CLASS(TOpNestedCollection, TCollection)
  TOpNestedCollection(TOpOfficeComponent* RootComponent, TClass ItemClass, TPersistent* Parent);
  // Frees the items while the collection is still whole, so their destructors still find their
  // component and parent through it.
  ~TOpNestedCollection() override { Clear(); }

  TPersistent* Parent() const { return parent_; }
  TOpOfficeComponent* RootComponent() const { return rootComponent_; }
  TPersistent* GetOwner() const override { return parent_; }
  TOpNestedCollectionItem* NestedItem(int Index) const;

  virtual String GetItemName() const { return "Nested Item"; }
  // Every item first to last, each followed by its sub-collections in order: parents first.
  virtual void ForEachItem(const std::function<void(TOpNestedCollectionItem* Item)>& Proc);
  // The items Test matches go to List (when given); an item's sub-collections are searched only
  // while nothing in this call has matched yet. Whether anything matched.
  virtual bool CollectItems(std::vector<TOpNestedCollectionItem*>* List,
                            const std::function<bool(TOpNestedCollectionItem* Item)>& Test);

 protected:
  // Completes a new item: its sub-collections, then its binding unless the component is
  // loading, then what its class does once complete. A step that raises frees the item.
  void Added(TCollectionItem* Item) override;

 private:
  TPersistent* parent_;
  TOpOfficeComponent* rootComponent_;
};

class TOpNestedCollectionItem : public TCollectionItem {
  KOVAR_CLASS(TOpNestedCollectionItem, TCollectionItem)
  explicit TOpNestedCollectionItem(TCollection* Collection);
  ~TOpNestedCollectionItem() override;

  virtual TOpNestedCollection* GetSubCollection(int Index) const { (void)Index; return nullptr; }
  virtual int GetSubCollectionCount() const { return 0; }
  virtual void CreateSubCollections() {}
  virtual int GetVerbCount() const { return 0; }
  virtual String GetVerb(int Index) const { (void)Index; return String(); }
  // Asks the component for this item's server object and keeps what it gives (maybe none).
  virtual void Connect();
  virtual void ExecuteVerb(int Index) { (void)Index; }
  virtual void Activate() {}
  // After the construction steps the collection runs (see TOpNestedCollection::Added).
  virtual void AfterCreate() {}

  ComPtr<IDispatch> GetServerInterface() const { return serverInterface_; }
  void SetServerInterface(const ComPtr<IDispatch>& Intf) { serverInterface_ = Intf; }
  TOpNestedCollection* GetParentCollection() const;
  TOpNestedCollectionItem* GetParentItem() const;
  TOpOfficeComponent* GetOwnerComponent() const;
  // The component's check; without a component the item counts as not connected.
  bool CheckConnected(bool RaiseIfNot, bool IsProperty) const;
  void NotifyFormDesigner();

 private:
  ComPtr<IDispatch> serverInterface_;
};
