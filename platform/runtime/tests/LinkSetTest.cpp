// The ordered set of links, short (scanned) and long (indexed, with holes): order kept through
// removals, positions counted among the entries, duplicates and nulls refused.
#include "platform/runtime/LinkSet.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Item {};

TEST(TLinkSet, KeepsTheOrderOfAdditionThroughRemovalsShortAndLong) {
  for (int size : {6, 40}) {
    SCOPED_TRACE(size);
    std::vector<Item> items(static_cast<std::size_t>(size));
    TLinkSet<Item> set;
    for (Item& item : items) EXPECT_TRUE(set.Add(&item));
    EXPECT_FALSE(set.Add(&items[1])) << "listed already";
    EXPECT_FALSE(set.Add(nullptr));
    // The even places go, the first among them, then the last (odd) one: 1, 3 … size - 3 stay.
    for (int i = 0; i < size; i += 2) EXPECT_TRUE(set.Remove(&items[static_cast<std::size_t>(i)]));
    EXPECT_TRUE(set.Remove(&items.back()));
    EXPECT_FALSE(set.Remove(&items[0])) << "removed already";
    std::vector<Item*> expected;
    for (int i = 1; i < size - 1; i += 2) expected.push_back(&items[static_cast<std::size_t>(i)]);
    EXPECT_EQ(set.Snapshot(), expected);
    ASSERT_EQ(set.Count(), static_cast<int>(expected.size()));
    for (int i = 0; i < set.Count(); ++i) EXPECT_EQ(set.At(i), expected[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(set.At(set.Count()), nullptr);
    EXPECT_EQ(set.At(-1), nullptr);
    EXPECT_FALSE(set.Contains(&items[0]));
    EXPECT_TRUE(set.Contains(&items[1]));
    // Added again, a removed entry comes last.
    EXPECT_TRUE(set.Add(&items[0]));
    EXPECT_EQ(set.At(set.Count() - 1), &items[0]);
  }
}

}  // namespace
