// Two-way links that know their slot on the other side: both sides agree through removals from
// the front, the middle and the end, through sweeps of either side and through clearing.
#include "platform/runtime/PeerLinkSet.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Node;
struct LinksOf {
  static TPeerLinkSet<Node, LinksOf>& Of(Node* aNode);
};
struct Node {
  TPeerLinkSet<Node, LinksOf> links;
};
TPeerLinkSet<Node, LinksOf>& LinksOf::Of(Node* aNode) { return aNode->links; }
using Links = TPeerLinkSet<Node, LinksOf>;

std::vector<Node*> Entries(const Links& aLinks) {
  std::vector<Node*> entries;
  for (int i = 0; i < aLinks.Count(); ++i) entries.push_back(aLinks.At(i));
  return entries;
}

TEST(TPeerLinkSet, BothSidesAgreeThroughRemovalsSweepsAndClearing) {
  for (int size : {6, 40}) {
    SCOPED_TRACE(size);
    Node hub;
    std::vector<Node> leaves(static_cast<std::size_t>(size));
    for (Node& leaf : leaves) EXPECT_TRUE(Links::Link(&hub, &leaf));
    EXPECT_FALSE(Links::Link(&leaves[1], &hub)) << "linked already, from either side";
    EXPECT_FALSE(Links::Link(&hub, &hub));
    EXPECT_FALSE(Links::Link(&hub, nullptr));
    // Each leaf also links to the next, so that the leaves' sets are swept too.
    for (int i = 0; i + 1 < size; ++i) Links::Link(&leaves[static_cast<std::size_t>(i)], &leaves[static_cast<std::size_t>(i + 1)]);

    // The even places go from the hub, the first among them first, then the last (odd) one.
    for (int i = 0; i < size; i += 2) EXPECT_TRUE(Links::Unlink(&leaves[static_cast<std::size_t>(i)], &hub));
    EXPECT_TRUE(Links::Unlink(&hub, &leaves.back()));
    EXPECT_FALSE(Links::Unlink(&hub, &leaves[0])) << "unlinked already";
    std::vector<Node*> expected;
    for (int i = 1; i < size - 1; i += 2) expected.push_back(&leaves[static_cast<std::size_t>(i)]);
    EXPECT_EQ(Entries(hub.links), expected);
    EXPECT_EQ(hub.links.At(hub.links.Count()), nullptr);
    EXPECT_EQ(hub.links.At(-1), nullptr);
    for (int i = 0; i < size; ++i) {
      Node* leaf = &leaves[static_cast<std::size_t>(i)];
      const bool kept = i % 2 == 1 && i != size - 1;
      EXPECT_EQ(Links::Linked(&hub, leaf), kept) << i;
      EXPECT_EQ(Links::Linked(leaf, &hub), kept) << i;
    }

    // After the sweeps each remaining link is still dropped from both sides by its slot.
    EXPECT_TRUE(Links::Unlink(&hub, &leaves[1]));
    EXPECT_EQ(leaves[1].links.Count(), 2) << "its neighbours only";
    // Linked again, a leaf comes last on both sides.
    EXPECT_TRUE(Links::Link(&leaves[0], &hub));
    EXPECT_EQ(hub.links.At(hub.links.Count() - 1), &leaves[0]);
    EXPECT_EQ(leaves[0].links.At(leaves[0].links.Count() - 1), &hub);

    // Clearing the hub drops it from every leaf; the leaves keep their own chain.
    hub.links.Clear();
    EXPECT_TRUE(hub.links.Empty());
    for (int i = 0; i < size; ++i) {
      Node* leaf = &leaves[static_cast<std::size_t>(i)];
      EXPECT_FALSE(Links::Linked(leaf, &hub)) << i;
      const int neighbours = (i > 0) + (i + 1 < size);
      EXPECT_EQ(leaf->links.Count(), neighbours) << i;
    }
    for (Node& leaf : leaves) leaf.links.Clear();
    for (Node& leaf : leaves) EXPECT_TRUE(leaf.links.Empty());
  }
}

}  // namespace
