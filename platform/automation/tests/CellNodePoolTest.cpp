// The cell map's node allocator: nodes freed are taken again, a copied, moved or swapped map
// keeps every value with no node shared between two live maps, and a map that goes leaves its
// blocks to the next map, up to the reserve's bound.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>

#include "platform/automation/CellNodePool.h"

namespace {

using Map = std::map<int, std::string, std::less<int>, CellNodeAllocator<std::pair<const int, std::string>>>;

// Texts long enough to live on the heap, so a node read after its reuse shows up.
std::string Text(int i) { return "cell number " + std::to_string(i) + " of the sheet"; }

bool Holds(const Map& m, int from, int to, int step) {
  if (m.size() != static_cast<size_t>((to - from + step - 1) / step)) return false;
  for (int i = from; i < to; i += step) {
    auto it = m.find(i);
    if (it == m.end() || it->second != Text(i)) return false;
  }
  return true;
}

TEST(CellNodePool, NodesAreReusedAndCopiesMovesAndSwapsKeepTheirValues) {
  Map cells;
  // More than one block of nodes.
  for (int i = 0; i < 1000; ++i) cells.emplace(i, Text(i));
  for (int i = 0; i < 1000; i += 2) cells.erase(i);
  ASSERT_TRUE(Holds(cells, 1, 1000, 2));
  // The last node given back is the next one taken.
  const int* given = &cells.emplace(2000, Text(2000)).first->first;
  cells.erase(2000);
  EXPECT_EQ(&cells.emplace(3000, Text(3000)).first->first, given);
  cells.erase(3000);
  for (int i = 0; i < 1000; i += 2) cells.emplace(i, Text(i));
  EXPECT_TRUE(Holds(cells, 0, 1000, 1));

  Map copy = cells;
  copy.erase(copy.begin(), copy.find(500));
  for (int i = 1000; i < 1300; ++i) copy.emplace(i, Text(i));
  EXPECT_TRUE(Holds(cells, 0, 1000, 1)) << "a copy's changes reach the original";
  EXPECT_TRUE(Holds(copy, 500, 1300, 1));

  Map assigned;
  assigned.emplace(-1, Text(-1));
  assigned = cells;
  cells.clear();
  EXPECT_TRUE(Holds(assigned, 0, 1000, 1));

  Map moved = std::move(assigned);
  EXPECT_TRUE(Holds(moved, 0, 1000, 1));
  moved.swap(copy);
  EXPECT_TRUE(Holds(moved, 500, 1300, 1));
  EXPECT_TRUE(Holds(copy, 0, 1000, 1));
  // The maps go on allocating after the swap, each from the store it now holds.
  moved.emplace(5000, Text(5000));
  copy.emplace(6000, Text(6000));
  EXPECT_EQ(moved.at(5000), Text(5000));
  EXPECT_EQ(copy.at(6000), Text(6000));
}

TEST(CellNodePool, AMapGoneLeavesItsBlocksToTheNextMap) {
  // The reserve keeps blocks of one size: the sheets of other tests may have left theirs.
  CellBlockReserve::Release();
  ASSERT_EQ(CellBlockReserve::HeldBytes(), 0u);
  [[maybe_unused]] const int* first = nullptr;  // looked at only under the sanitizer
  {
    Map cells;
    first = &cells.emplace(1, Text(1)).first->first;
    for (int i = 2; i < 1000; ++i) cells.emplace(i, Text(i));
    EXPECT_EQ(CellBlockReserve::HeldBytes(), 0u);
  }
  const std::size_t kept = CellBlockReserve::HeldBytes();
  EXPECT_GT(kept, 0u);
#if KOVAR_ADDRESS_SANITIZER
  EXPECT_TRUE(__asan_address_is_poisoned(first)) << "a kept block is still caught when read";
#endif
  Map next;
  next.emplace(7, Text(7));
  EXPECT_LT(CellBlockReserve::HeldBytes(), kept);
  for (int i = 8; i < 1000; ++i) next.emplace(i, Text(i));
  EXPECT_TRUE(Holds(next, 7, 1000, 1));

  // A store past the bound frees what does not fit.
  CellBlockReserve::Release();
  {
    using Wide = std::array<char, 1024>;
    std::map<int, Wide, std::less<int>, CellNodeAllocator<std::pair<const int, Wide>>> big;
    const int nodes = static_cast<int>(CellBlockReserve::kMaxBytes / sizeof(Wide)) + 1000;
    for (int i = 0; i < nodes; ++i) big.emplace(i, Wide{});
  }
  EXPECT_LE(CellBlockReserve::HeldBytes(), CellBlockReserve::kMaxBytes);
  EXPECT_GT(CellBlockReserve::HeldBytes(), CellBlockReserve::kMaxBytes / 2);
  CellBlockReserve::Release();
  EXPECT_EQ(CellBlockReserve::HeldBytes(), 0u);
}

}  // namespace
