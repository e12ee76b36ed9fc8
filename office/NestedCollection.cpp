/*
 * Builds, walks and binds the item tree. A new item is completed in Added, and later calls climb
 * from item to collection to component, where connection state and server objects are looked up.
 * An item without a component simply stays unbound.
 */
#include "office/NestedCollection.h"

#include <memory>

TOpNestedCollection::TOpNestedCollection(TOpOfficeComponent* RootComponent, TClass ItemClass, TPersistent* Parent)
    : TCollection(ItemClass), parent_(Parent), rootComponent_(RootComponent) {}

TOpNestedCollectionItem* TOpNestedCollection::NestedItem(int Index) const {
  return static_cast<TOpNestedCollectionItem*>(Items(Index));
}

void TOpNestedCollection::Added(TCollectionItem* Item) {
  TCollection::Added(Item);
  auto* item = dynamic_cast<TOpNestedCollectionItem*>(Item);
  if (!item) return;
  try {
    item->CreateSubCollections();
    // While the component is loading, the item is left unbound but AfterCreate still runs, so
    // AfterCreate can't count on a server interface.
    if (!rootComponent_ || !rootComponent_->IsLoading()) item->Connect();
    item->AfterCreate();
  } catch (...) {
    delete item;
    throw;
  }
}

void TOpNestedCollection::ForEachItem(const std::function<void(TOpNestedCollectionItem* Item)>& Proc) {
  for (int i = 0; i < Count(); ++i) {
    TOpNestedCollectionItem* item = NestedItem(i);
    Proc(item);
    for (int k = 0; k < item->GetSubCollectionCount(); ++k) item->GetSubCollection(k)->ForEachItem(Proc);
  }
}

// If the first item matches, its sub-collections are skipped, yet the second item is still tested
// and listed. If a match is found in one of an item's sub-collections, the later ones of that item
// are skipped, and so are those of all following items.
bool TOpNestedCollection::CollectItems(std::vector<TOpNestedCollectionItem*>* List,
                                       const std::function<bool(TOpNestedCollectionItem* Item)>& Test) {
  bool result = false;
  for (int i = 0; i < Count(); ++i) {
    TOpNestedCollectionItem* item = NestedItem(i);
    if (Test(item)) {
      if (List) List->push_back(item);
      result = true;
    }
    for (int k = 0; k < item->GetSubCollectionCount() && !result; ++k) {
      result = item->GetSubCollection(k)->CollectItems(List, Test);
    }
  }
  return result;
}

TOpNestedCollectionItem::TOpNestedCollectionItem(TCollection* Collection) : TCollectionItem(Collection) {}

TOpNestedCollectionItem::~TOpNestedCollectionItem() = default;

void TOpNestedCollectionItem::Connect() {
  // Starts empty, so when no component is found or it gives nothing, an earlier binding is dropped
  // instead of going stale.
  ComPtr<IDispatch> intf;
  if (TOpOfficeComponent* root = GetOwnerComponent()) root->GetItemInterface(this, intf);
  serverInterface_ = intf;
}

TOpNestedCollection* TOpNestedCollectionItem::GetParentCollection() const {
  return dynamic_cast<TOpNestedCollection*>(Collection());
}

TOpNestedCollectionItem* TOpNestedCollectionItem::GetParentItem() const {
  TOpNestedCollection* collection = GetParentCollection();
  // Null for a top-level item, whose collection has the component as parent and not another item.
  return collection ? dynamic_cast<TOpNestedCollectionItem*>(collection->Parent()) : nullptr;
}

TOpOfficeComponent* TOpNestedCollectionItem::GetOwnerComponent() const {
  TOpNestedCollection* collection = GetParentCollection();
  return collection ? collection->RootComponent() : nullptr;
}

bool TOpNestedCollectionItem::CheckConnected(bool RaiseIfNot, bool IsProperty) const {
  if (TOpOfficeComponent* root = GetOwnerComponent()) return root->CheckConnected(RaiseIfNot, IsProperty);
  if (RaiseIfNot) RaiseNotConnected(IsProperty);
  return false;
}

void TOpNestedCollectionItem::NotifyFormDesigner() {
  if (TOpOfficeComponent* root = GetOwnerComponent()) root->NotifyFormDesigner();
}
