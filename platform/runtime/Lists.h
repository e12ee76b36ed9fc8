// The class library's pointer lists: TList (a growable list of untyped pointers with change
// notices and the library's own quicksort), TObjectList (a TList that may own its objects)
// and TThreadList (a TList behind a re-entrant lock).
// The sort is the library's middle-pivot quicksort, kept step for step, because callers rely
// on the order it leaves equal elements in.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "platform/runtime/ObjectBase.h"
#include "platform/runtime/Types.h"

enum TListNotification { lnAdded, lnExtracted, lnDeleted };
enum TDuplicates { dupIgnore, dupAccept, dupError };

// Negative, zero or positive as the first item sorts before, with or after the second.
using TListSortCompare = std::function<int(void* item1, void* item2)>;

// An object of the object model, so that a published property can hold one and scripts can
// reach it through its description.
class TList : public TObject {
  KOVAR_CLASS(TList, TObject)

  // The largest count and capacity a list accepts.
  static constexpr int MaxListSize = 0x7FFFFFFF / 16;

  TList() = default;
  ~TList() override;
  TList(const TList&) = delete;
  TList& operator=(const TList&) = delete;

  int Add(void* item);
  void Insert(int index, void* item);
  void Delete(int index);
  // Deletes the first occurrence; returns its former index, or -1.
  int Remove(void* item);
  // Takes the item out without the deletion notice (an owning list does not free it).
  void* Extract(void* item);
  int IndexOf(void* item) const;
  virtual void Clear();
  void Exchange(int index1, int index2);
  void Move(int curIndex, int newIndex);
  void* First() const;
  void* Last() const;
  // Removes the nil entries.
  void Pack();
  // Grows the capacity when the list is full; returns this list.
  TList* Expand();
  // Makes this list a copy of the source's items.
  void Assign(const TList& source);
  void Sort(const TListSortCompare& compare);

  void* Get(int index) const;
  void Put(int index, void* item);
  void* Items(int index) const { return Get(index); }
  void* operator[](int index) const { return Get(index); }

  int Count() const { return count_; }
  void SetCount(int newCount);
  int Capacity() const { return static_cast<int>(items_.size()); }
  void SetCapacity(int newCapacity);
  // The items in order; valid until the list changes.
  void* const* List() const { return items_.data(); }

  // Raises EListError with the message, "%d" replaced by the value.
  [[noreturn]] static void Error(const String& message, int data);

 protected:
  // Sent for non-nil items only. A subclass that frees items on lnDeleted calls Clear in its
  // own destructor: by the time the base destructor runs, its Notify is no longer reached.
  virtual void Notify(void* item, TListNotification action);
  virtual void Grow();

 private:
  void CheckIndex(int index) const;

  std::vector<void*> items_;  // size() is the capacity; the first count_ entries are the items
  int count_ = 0;
};

// A list of objects that frees them on deletion while OwnsObjects is true (the default).
class TObjectList : public TList {
 public:
  explicit TObjectList(bool ownsObjects = true) : ownsObjects_(ownsObjects) {}
  ~TObjectList() override;

  int Add(TObject* object) { return TList::Add(object); }
  void Insert(int index, TObject* object) { TList::Insert(index, object); }
  int Remove(TObject* object) { return TList::Remove(object); }
  // Takes the object out without freeing it; the caller owns it afterwards.
  TObject* Extract(TObject* object) { return static_cast<TObject*>(TList::Extract(object)); }
  int IndexOf(TObject* object) const { return TList::IndexOf(object); }
  TObject* First() const { return static_cast<TObject*>(TList::First()); }
  TObject* Last() const { return static_cast<TObject*>(TList::Last()); }
  TObject* Get(int index) const { return static_cast<TObject*>(TList::Get(index)); }
  TObject* Items(int index) const { return Get(index); }
  TObject* operator[](int index) const { return Get(index); }
  // Frees the replaced object when owning.
  void Put(int index, TObject* object) { TList::Put(index, object); }

  bool OwnsObjects() const { return ownsObjects_; }
  void SetOwnsObjects(bool owns) { ownsObjects_ = owns; }

 protected:
  void Notify(void* item, TListNotification action) override;

 private:
  bool ownsObjects_;
};

// A TList shared between threads. LockList returns the list with the lock held; every
// LockList is paired with an UnlockList. The lock is re-entrant for the thread holding it.
class TThreadList {
 public:
  TThreadList() = default;
  TThreadList(const TThreadList&) = delete;
  TThreadList& operator=(const TThreadList&) = delete;

  // Adds under the Duplicates rule: ignored, accepted or refused with EListError.
  void Add(void* item);
  void Remove(void* item);
  void Clear();
  TList* LockList();
  void UnlockList();

  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates duplicates) { duplicates_ = duplicates; }

 private:
  std::recursive_mutex lock_;
  TList list_;
  TDuplicates duplicates_ = dupIgnore;
};
