// Lists: the library's sort order for equal keys, edits and notices, capacity steps and bad indexes.
#include "platform/runtime/Lists.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/ObjectBase.h"
#include "platform/runtime/tests/Counted.h"

namespace {

struct Keyed {
  int key;
  char tag;
};

int CompareKeys(void* a, void* b) { return static_cast<Keyed*>(a)->key - static_cast<Keyed*>(b)->key; }

String Tags(const TList& list) {
  String tags;
  for (int i = 0; i < list.Count(); ++i) tags += static_cast<Keyed*>(list[i])->tag;
  return tags;
}

// Records the notices a list sends.
class RecordingList : public TList {
 public:
  std::vector<std::pair<void*, TListNotification>> notices;

 protected:
  void Notify(void* item, TListNotification action) override { notices.emplace_back(item, action); }
};

// A reference quicksort with the class library's order of exchanges: recursion on the left
// part, iteration on the right.
void ReferenceSort(std::vector<Keyed*>& items, int left, int right) {
  // The body runs before the first range check, so the range must hold at least one item: with
  // right = -1 the pivot would be read from items[0] of an empty vector.
  int i;
  do {
    i = left;
    int j = right;
    // The pivot is kept as a pointer, not an index, because the exchanges below may move it to
    // another place.
    Keyed* const pivot = items[(left + right) / 2];
    do {
      while (items[i]->key < pivot->key) ++i;
      while (items[j]->key > pivot->key) --j;
      // Both scans stop at equal keys and the exchange steps both indexes, so the loop ends even
      // when all keys are the same.
      if (i <= j) std::swap(items[i++], items[j--]);
    } while (i <= j);
    if (left < j) ReferenceSort(items, left, j);
    left = i;
  } while (i < right);
}

// Makes distinct pointers from small numbers for lists that only store them; they must not be
// dereferenced. P(1) is address 16, and P(0) is null.
void* P(int n) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(n) * 16); }

}  // namespace

TEST(TList, SortLeavesEqualKeysInTheQuicksortsOrder) {
  // Keys 2,1,2,1,2 tagged a..e: middle pivot c, exchanges (0,4) (2,3), then the left part
  // [e b d] sorts to [d b e] and the right part [c a] to [a c].
  Keyed items[] = {{2, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}, {2, 'e'}};
  TList list;
  for (Keyed& item : items) list.Add(&item);
  list.Sort(CompareKeys);
  // A stable sort would give "bdace", so this pins the exchanges and not just the order of the
  // keys.
  EXPECT_EQ(Tags(list), "dbeac");
}

TEST(TList, SortMatchesTheLibrarysQuicksortOnManyEqualKeys) {
  std::vector<Keyed> items;
  unsigned seed = 12345;
  for (int i = 0; i < 3000; ++i) {
    seed = seed * 1103515245 + 12345;
    items.push_back({static_cast<int>((seed >> 16) % 7), static_cast<char>(i)});
  }
  std::vector<Keyed*> expected;
  TList list;
  // Pointers are taken only once items is full, since a push_back that reallocates would leave
  // them dangling. The check at the end compares these pointers, so equal keys in another order
  // fail it.
  for (Keyed& item : items) {
    expected.push_back(&item);
    list.Add(&item);
  }
  ReferenceSort(expected, 0, static_cast<int>(expected.size()) - 1);
  list.Sort(CompareKeys);
  for (int i = 0; i < list.Count(); ++i) ASSERT_EQ(list[i], expected[i]) << i;
}

TEST(TList, SortOrdersByTheCompareAndHandlesEdgeSizes) {
  std::vector<Keyed> items;
  // 101 is prime, so the first 101 items take the keys 0 to 100 once each and the other 99 repeat
  // them.
  for (int i = 0; i < 200; ++i) items.push_back({(i * 37) % 101, 'x'});
  TList list;
  list.Sort(CompareKeys);  // empty
  for (Keyed& item : items) list.Add(&item);
  list.Sort(CompareKeys);
  for (int i = 1; i < list.Count(); ++i)
    EXPECT_LE(static_cast<Keyed*>(list[i - 1])->key, static_cast<Keyed*>(list[i])->key);

  // A compare that is no order at all stays inside the list.
  for (int answer : {-1, 1}) {
    // With a constant answer no item ever compares equal to the pivot, so a scan that relies on
    // the compare alone to stop would run past an end of the list.
    list.Sort([answer](void*, void*) { return answer; });
    EXPECT_EQ(list.Count(), 200);
  }
}

TEST(TList, EditingKeepsOrderAndSendsNotices) {
  RecordingList list;
  list.Add(P(1));
  list.Add(nullptr);  // nil sends no notice
  list.Insert(0, P(2));
  list.Add(P(3));
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.First(), P(2));
  EXPECT_EQ(list.Last(), P(3));
  EXPECT_EQ(list.IndexOf(P(3)), 3);
  EXPECT_EQ(list.IndexOf(P(9)), -1);

  // The target is the place after removal: 2 1 nil 3 without its first item is 1 nil 3, and place
  // 3 is then the end.
  list.Move(0, 3);  // 1 nil 3 2
  EXPECT_EQ(list[3], P(2));
  EXPECT_EQ(list[0], P(1));
  list.Move(3, 1);  // 1 2 nil 3
  EXPECT_EQ(list[1], P(2));
  list.Exchange(0, 3);  // 3 2 nil 1
  EXPECT_EQ(list[0], P(3));
  EXPECT_EQ(list[3], P(1));
  list.Pack();  // 3 2 1
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list[2], P(1));

  list.notices.clear();
  EXPECT_EQ(list.Extract(P(2)), P(2));
  EXPECT_EQ(list.Remove(P(3)), 0);
  EXPECT_EQ(list.Remove(P(3)), -1);
  // Put reports the item it replaces before the new one. The failed Remove above sends nothing, so
  // four notices are expected.
  list.Put(0, P(5));
  using N = std::pair<void*, TListNotification>;
  const std::vector<N> expected = {{P(2), lnExtracted}, {P(3), lnDeleted}, {P(1), lnDeleted}, {P(5), lnAdded}};
  EXPECT_EQ(list.notices, expected);

  list.SetCount(3);
  EXPECT_EQ(list[2], nullptr);
  list.notices.clear();
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 0);
  EXPECT_EQ(list.notices, (std::vector<N>{{P(5), lnDeleted}}));
}

TEST(TList, CapacityGrowsByTheLibrarysSteps) {
  TList list;
  std::vector<int> capacities;
  for (int i = 0; i < 100; ++i) {
    list.Add(P(i));
    if (capacities.empty() || capacities.back() != list.Capacity()) capacities.push_back(list.Capacity());
  }
  // The steps are 4 up to a capacity of 8, then 16 up to 64, then a quarter rounded down: 76 + 19
  // = 95 and 95 + 23 = 118.
  EXPECT_EQ(capacities, (std::vector<int>{4, 8, 12, 28, 44, 60, 76, 95, 118}));
  TList copy;
  copy.Assign(list);
  EXPECT_EQ(copy.Count(), 100);
  EXPECT_EQ(copy[99], P(99));
}

TEST(TList, BadIndexesRaiseListErrorsAndChangeNothing) {
  TList list;
  list.Add(P(1));
  struct Case {
    const char* what;
    std::function<void()> action;
    const char* message;
  };
  const Case cases[] = {
      {"get", [&] { list.Get(1); }, "List index out of bounds (1)"},
      {"get negative", [&] { list.Get(-1); }, "List index out of bounds (-1)"},
      {"insert", [&] { list.Insert(2, P(2)); }, "List index out of bounds (2)"},
      {"delete", [&] { list.Delete(5); }, "List index out of bounds (5)"},
      {"exchange", [&] { list.Exchange(0, 1); }, "List index out of bounds (1)"},
      {"move", [&] { list.Move(0, 1); }, "List index out of bounds (1)"},
      {"put", [&] { list.Put(3, P(2)); }, "List index out of bounds (3)"},
      {"count", [&] { list.SetCount(-1); }, "List count out of bounds (-1)"},
      {"capacity", [&] { list.SetCapacity(0); }, "List capacity out of bounds (0)"},
  };
  // The cases share one list of one item, so a call that changed it before raising would show in a
  // later case or in the checks after the loop.
  for (const Case& c : cases) {
    try {
      c.action();
      ADD_FAILURE() << c.what << " did not raise";
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), c.message) << c.what;
    }
  }
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0], P(1));
  TList empty;
  EXPECT_THROW(empty.First(), EListError);
  EXPECT_THROW(empty.Last(), EListError);
}

TEST(TObjectList, FreesOwnedObjectsButNotExtractedOnes) {
  int freed = 0;
  // kept outlives the list and still owns its object, so the list must let go of it through
  // Extract or it would be freed twice.
  auto kept = std::make_unique<Counted>(freed);
  {
    TObjectList list;
    list.Add(new Counted(freed));
    list.Add(new Counted(freed));
    list.Add(kept.get());
    EXPECT_EQ(list.Extract(kept.get()), kept.get());
    list.Delete(0);
    EXPECT_EQ(freed, 1);
  }
  EXPECT_EQ(freed, 2);  // the destructor freed the other, not the extracted one

  Counted outside(freed);
  TObjectList notOwning(false);
  notOwning.Add(&outside);
  notOwning.Clear();
  EXPECT_EQ(freed, 2);
}

TEST(TThreadList, TwoThreadsAddUnderTheLockWithoutLosingItems) {
  TThreadList shared;
  // Each pointer is added three times, and the default rule would drop repeats made through
  // shared. Accepted, they give 2 threads times 2000 rounds times 3 adds, which is 12000.
  shared.SetDuplicates(dupAccept);
  auto work = [&shared](int base) {
    for (int i = 0; i < 2000; ++i) {
      shared.Add(P(base + i));
      // The lock stays held until UnlockList, so the other thread cannot come between these adds.
      // The holder must be able to enter it again, or shared.Add would wait for itself.
      TList* list = shared.LockList();
      list->Add(P(base + i));  // the lock is ours while held
      shared.Add(P(base + i));  // and re-entrant
      shared.UnlockList();
    }
  };
  std::thread first(work, 0);
  std::thread second(work, 100000);
  first.join();
  second.join();
  TList* list = shared.LockList();
  EXPECT_EQ(list->Count(), 12000);
  shared.UnlockList();
}

TEST(TThreadList, DuplicatesRule) {
  TThreadList list;
  list.Add(P(1));
  list.Add(P(1));  // ignored by default
  EXPECT_EQ(list.LockList()->Count(), 1);
  list.UnlockList();
  list.SetDuplicates(dupError);
  try {
    list.Add(P(1));
    ADD_FAILURE();
  } catch (const EListError& e) {
    // The text shows the item's address in hexadecimal: P(1) is 16, which is 10 in base 16.
    EXPECT_EQ(e.Message(), "List does not allow duplicates ($010)");
  }
  list.Remove(P(1));
  EXPECT_EQ(list.LockList()->Count(), 0);
  list.UnlockList();
}
