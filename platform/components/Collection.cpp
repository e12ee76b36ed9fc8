/*
 * Holds items in an ordered vector and keeps each item's back pointer in step with it.
 * Constructing, destroying or moving an item ends in InsertItem or RemoveItem, which change the
 * vector, raise the revision and report through Changed. While the update count is above zero
 * Update is held back, and the EndUpdate that brings it to zero sends one call for the whole
 * collection.
 */
#include "platform/components/Collection.h"

#include <algorithm>
#include <memory>

#include "platform/runtime/SysUtils.h"

TCollectionItem::TCollectionItem(TCollection* Collection) { SetCollection(Collection); }

TCollectionItem::~TCollectionItem() {
  if (collection_) collection_->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection* Value) {
  if (collection_ == Value) return;
  if (collection_) collection_->RemoveItem(this);
  if (Value) Value->InsertItem(this);
}

int TCollectionItem::Index() const {
  if (!collection_) return -1;
  const auto& items = collection_->items_;
  auto found = std::find(items.begin(), items.end(), this);
  return found == items.end() ? -1 : static_cast<int>(found - items.begin());
}

// Value ends up as the item's final position: with A B C, moving A to 2 erases it and inserts it
// after C, giving B C A. A larger Value is clamped to the same result.
void TCollectionItem::SetIndex(int Value) {
  const int current = Index();
  if (current < 0 || current == Value) return;
  auto& items = collection_->items_;
  Value = std::clamp(Value, 0, static_cast<int>(items.size()) - 1);
  items.erase(items.begin() + current);
  items.insert(items.begin() + Value, this);
  ++collection_->revision_;
  Changed(true);
}

String TCollectionItem::GetNamePath() const {
  if (!collection_) return ClassName();
  return collection_->GetNamePath() + "[" + IntToStr(Index()) + "]";
}

TPersistent* TCollectionItem::GetOwner() const { return collection_; }

void TCollectionItem::Changed(bool AllItems) {
  if (collection_ && collection_->updateCount_ == 0) collection_->Update(AllItems ? nullptr : this);
}

TCollection::TCollection(TClass ItemClass) : itemClass_(ItemClass) {}

TCollection::~TCollection() {
  // Clear takes the count from 1 to 2 and back to 1, so its EndUpdate does not reach zero.
  updateCount_ = 1;  // no Update calls into a half-destroyed collection
  Clear();
}

TCollectionItem* TCollection::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
  return items_[static_cast<std::size_t>(Index)];
}

TCollectionItem* TCollection::Add() {
  // Until release, an object of the wrong type is freed when the cast check throws.
  std::unique_ptr<TObject> made(itemClass_->NewInstance(this));
  auto* item = dynamic_cast<TCollectionItem*>(made.get());
  if (!item) throw EInvalidCast("Invalid class typecast");
  made.release();  // the collection owns it since its constructor joined it
  Added(item);
  return item;
}

TCollectionItem* TCollection::Insert(int Index) {
  TCollectionItem* item = Add();
  item->SetIndex(Index);
  return item;
}

void TCollection::Delete(int Index) { delete Items(Index); }

// Each item's destructor takes it out of items_, which is what ends the loop.
void TCollection::Clear() {
  if (items_.empty()) return;
  BeginUpdate();
  while (!items_.empty()) delete items_.back();
  EndUpdate();
}

TCollectionItem* TCollection::FindItemID(Integer ID) const {
  for (TCollectionItem* item : items_)
    if (item->id_ == ID) return item;
  return nullptr;
}

void TCollection::BeginUpdate() { ++updateCount_; }

void TCollection::EndUpdate() {
  if (--updateCount_ == 0) Changed();
}

void TCollection::Changed() {
  if (updateCount_ == 0) Update(nullptr);
}

void TCollection::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TCollection*>(Source);
  if (!source) {
    TPersistent::Assign(Source);
    return;
  }
  BeginUpdate();
  try {
    Clear();
    for (TCollectionItem* item : source->items_) Add()->Assign(item);
  } catch (...) {
    // Balances the count on failure too; otherwise later changes would stay unreported.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

String TCollection::PropName() const {
  TPersistent* owner = GetOwner();
  if (!owner) return String();
  for (const TPropInfo* prop : GetPropList(owner->ClassType()))
    if (prop->Kind() == tkClass && std::get<TObject*>(prop->Get(owner)) == this) return prop->Name;
  return String();
}

String TCollection::GetNamePath() const {
  TPersistent* owner = GetOwner();
  if (!owner) return ClassName();
  const String ownerPath = owner->GetNamePath();
  const String prop = PropName();
  if (ownerPath.empty() || prop.empty()) return ClassName();
  return ownerPath + "." + prop;
}

// Ids come from a counter that only rises, so a removed item's id is not given out again here. A
// new item joins from its base constructor, so Update may see it before its derived part exists.
void TCollection::InsertItem(TCollectionItem* Item) {
  items_.push_back(Item);
  ++revision_;
  Item->collection_ = this;
  Item->id_ = nextId_++;
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item) {
  Deleting(Item);
  auto found = std::find(items_.rbegin(), items_.rend(), Item);
  // A reverse iterator's base lies one past its element, hence the step by next before converting.
  if (found != items_.rend()) items_.erase(std::next(found).base());
  ++revision_;
  Item->collection_ = nullptr;
  Changed();
}
