// TList, TObjectList and TThreadList.
#include "platform/runtime/Lists.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/ObjectBase.h"

namespace {

const char* const kListIndexError = "List index out of bounds (%d)";
const char* const kListCapacityError = "List capacity out of bounds (%d)";
const char* const kListCountError = "List count out of bounds (%d)";

// The library's quicksort: middle pivot, Hoare partition. Equal elements end where this exact
// sequence of exchanges leaves them. The two parts of a partition are sorted independently,
// so recursing into the smaller one first changes no result and keeps the stack shallow.
// The bounds on the scans change nothing for a consistent compare; they keep an inconsistent
// one inside the list.
void QuickSort(std::vector<void*>& items, int left, int right, const TListSortCompare& compare) {
  while (left < right) {
    int i = left;
    int j = right;
    void* const pivot = items[static_cast<unsigned>(left + right) >> 1];
    do {
      while (i < right && compare(items[i], pivot) < 0) ++i;
      while (j > left && compare(items[j], pivot) > 0) --j;
      if (i <= j) {
        std::swap(items[i], items[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - left < right - i) {
      QuickSort(items, left, j, compare);
      left = i;
    } else {
      QuickSort(items, i, right, compare);
      right = j;
    }
  }
}

}  // namespace

TList::~TList() = default;

void TList::Error(const String& message, int data) {
  String text = message;
  const auto at = text.find("%d");
  if (at != String::npos) text.replace(at, 2, std::to_string(data));
  throw EListError(text);
}

void TList::CheckIndex(int index) const {
  if (index < 0 || index >= count_) Error(kListIndexError, index);
}

void TList::Grow() {
  const int capacity = Capacity();
  int delta = 4;
  if (capacity > 64)
    delta = capacity / 4;
  else if (capacity > 8)
    delta = 16;
  SetCapacity(capacity + delta);
}

int TList::Add(void* item) {
  if (count_ == Capacity()) Grow();
  const int index = count_;
  items_[index] = item;
  ++count_;
  if (item) Notify(item, lnAdded);
  return index;
}

void TList::Insert(int index, void* item) {
  if (index < 0 || index > count_) Error(kListIndexError, index);
  if (count_ == Capacity()) Grow();
  std::move_backward(items_.begin() + index, items_.begin() + count_, items_.begin() + count_ + 1);
  items_[index] = item;
  ++count_;
  if (item) Notify(item, lnAdded);
}

void TList::Delete(int index) {
  CheckIndex(index);
  void* const item = items_[index];
  std::move(items_.begin() + index + 1, items_.begin() + count_, items_.begin() + index);
  --count_;
  items_[count_] = nullptr;
  if (item) Notify(item, lnDeleted);
}

int TList::Remove(void* item) {
  const int index = IndexOf(item);
  if (index >= 0) Delete(index);
  return index;
}

void* TList::Extract(void* item) {
  const int index = IndexOf(item);
  if (index < 0) return nullptr;
  items_[index] = nullptr;  // so that Delete sends no deletion notice
  Delete(index);
  Notify(item, lnExtracted);
  return item;
}

int TList::IndexOf(void* item) const {
  const auto end = items_.begin() + count_;
  const auto at = std::find(items_.begin(), end, item);
  return at == end ? -1 : static_cast<int>(at - items_.begin());
}

void TList::Clear() {
  SetCount(0);
  SetCapacity(0);
}

void TList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(items_[index1], items_[index2]);
}

void TList::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  CheckIndex(newIndex);
  CheckIndex(curIndex);
  // A rotation moves the item without deletion or addition notices.
  auto first = items_.begin();
  if (curIndex < newIndex)
    std::rotate(first + curIndex, first + curIndex + 1, first + newIndex + 1);
  else
    std::rotate(first + newIndex, first + curIndex, first + curIndex + 1);
}

void* TList::First() const { return Get(0); }
void* TList::Last() const { return Get(count_ - 1); }

void TList::Pack() {
  // nil entries send no notices, so one compaction pass does what deleting each would.
  const auto end = items_.begin() + count_;
  const auto kept = std::remove(items_.begin(), end, nullptr);
  std::fill(kept, end, nullptr);
  count_ = static_cast<int>(kept - items_.begin());
}

TList* TList::Expand() {
  if (count_ == Capacity()) Grow();
  return this;
}

void TList::Assign(const TList& source) {
  if (&source == this) return;
  Clear();
  SetCapacity(source.Capacity());
  for (int i = 0; i < source.Count(); ++i) Add(source.items_[i]);
}

void TList::Sort(const TListSortCompare& compare) {
  if (count_ > 1) QuickSort(items_, 0, count_ - 1, compare);
}

void* TList::Get(int index) const {
  CheckIndex(index);
  return items_[index];
}

void TList::Put(int index, void* item) {
  CheckIndex(index);
  void* const old = items_[index];
  if (old == item) return;
  items_[index] = item;
  if (old) Notify(old, lnDeleted);
  if (item) Notify(item, lnAdded);
}

void TList::SetCount(int newCount) {
  if (newCount < 0 || newCount > MaxListSize) Error(kListCountError, newCount);
  if (newCount > Capacity()) SetCapacity(newCount);
  if (newCount > count_) {
    std::fill(items_.begin() + count_, items_.begin() + newCount, nullptr);
    count_ = newCount;
    return;
  }
  // Deleting from the end keeps each deletion constant-time and sends each notice.
  while (count_ > newCount) Delete(count_ - 1);
}

void TList::SetCapacity(int newCapacity) {
  if (newCapacity < count_ || newCapacity > MaxListSize) Error(kListCapacityError, newCapacity);
  items_.resize(newCapacity, nullptr);
  if (newCapacity == 0) items_.shrink_to_fit();
}

void TList::Notify(void*, TListNotification) {}

TObjectList::~TObjectList() {
  // The base destructor cannot reach this class's Notify, so the owned objects go here.
  Clear();
}

void TObjectList::Notify(void* item, TListNotification action) {
  if (ownsObjects_ && action == lnDeleted) delete static_cast<TObject*>(item);
  TList::Notify(item, action);
}

void TThreadList::Add(void* item) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (duplicates_ == dupAccept || list_.IndexOf(item) == -1) {
    list_.Add(item);
    return;
  }
  if (duplicates_ == dupError) {
    char text[64];
    std::snprintf(text, sizeof text, "List does not allow duplicates ($0%llx)",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(item)));
    throw EListError(text);
  }
}

void TThreadList::Remove(void* item) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  list_.Remove(item);
}

void TThreadList::Clear() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  list_.Clear();
}

TList* TThreadList::LockList() {
  lock_.lock();
  return &list_;
}

void TThreadList::UnlockList() { lock_.unlock(); }
