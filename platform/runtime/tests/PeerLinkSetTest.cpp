// Two-way links whose ends know each other's slot: both sides agree with a plain model through
// links dropped in any order, from either side, and through clearing; a walk over one object's
// links survives its visits linking, unlinking and freeing objects, the walking one included,
// without ever touching an object that left.
#include "platform/runtime/PeerLinkSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

struct Node;
struct LinksOf {
  static TPeerLinkSet<Node, LinksOf>& Of(Node* aNode);
};
struct Node {
  int id = 0;
  TPeerLinkSet<Node, LinksOf> links;  // its destructor drops what is left, from both sides
};
TPeerLinkSet<Node, LinksOf>& LinksOf::Of(Node* aNode) { return aNode->links; }
using Links = TPeerLinkSet<Node, LinksOf>;

// Each node's links in the order they were made, kept the obvious way.
class Model {
 public:
  explicit Model(int aSize) : peers_(static_cast<std::size_t>(aSize)) {}
  void Link(int a, int b) {
    peers_[At(a)].push_back(b);
    peers_[At(b)].push_back(a);
  }
  void Unlink(int a, int b) {
    std::erase(peers_[At(a)], b);
    std::erase(peers_[At(b)], a);
  }
  void Clear(int a) {
    for (int b : peers_[At(a)]) std::erase(peers_[At(b)], a);
    peers_[At(a)].clear();
  }
  bool Linked(int a, int b) const {
    const std::vector<int>& p = peers_[At(a)];
    return std::find(p.begin(), p.end(), b) != p.end();
  }
  const std::vector<int>& Peers(int a) const { return peers_[At(a)]; }

 private:
  static std::size_t At(int a) { return static_cast<std::size_t>(a); }
  std::vector<std::vector<int>> peers_;
};

// Public, for the cases' actions to reach.
class PeerLinks : public ::testing::Test {
 public:
  void Make(int aCount) {
    for (int i = 0; i < aCount; ++i) {
      nodes_.push_back(std::make_unique<Node>());
      nodes_.back()->id = i;
    }
  }
  Node* N(int i) const { return nodes_[static_cast<std::size_t>(i)].get(); }
  std::vector<int> Entries(int i) const {
    std::vector<int> ids;
    for (int k = 0; k < N(i)->links.Count(); ++k) ids.push_back(N(i)->links.At(k)->id);
    return ids;
  }
  // Counts and link answers from both sides; the order, read by position, only when asked,
  // since reading by position sweeps the holes that the other checks should meet.
  void ExpectAgrees(const Model& aModel, int i, bool aOrderToo) const {
    ASSERT_EQ(N(i)->links.Count(), static_cast<int>(aModel.Peers(i).size())) << i;
    for (int b : aModel.Peers(i)) ASSERT_TRUE(Links::Linked(N(b), N(i))) << i << "-" << b;
    if (aOrderToo) {
      ASSERT_EQ(Entries(i), aModel.Peers(i)) << i;
    }
  }

  std::vector<std::unique_ptr<Node>> nodes_;
};

// A hub linked to every other node, the others linked at random among themselves; then the
// hub's links are dropped in one order, from either side at random, with random links made and
// dropped between: every drop finds its partner whether holes are trailing, leading or swept.
TEST_F(PeerLinks, BothSidesAgreeWithTheModelWhateverOrderLinksAreDroppedIn) {
  enum class Order { FirstMadeFirst, LastMadeFirst, Random };
  for (Order order : {Order::FirstMadeFirst, Order::LastMadeFirst, Order::Random}) {
    SCOPED_TRACE(static_cast<int>(order));
    constexpr int kCount = 400;
    nodes_.clear();
    Make(kCount);
    Model model(kCount);
    std::mt19937 random(7 + static_cast<unsigned>(order));
    auto any = [&] { return static_cast<int>(random() % kCount); };
    for (int i = 1; i < kCount; ++i) {
      ASSERT_TRUE(Links::Link(N(0), N(i)));
      model.Link(0, i);
    }
    EXPECT_FALSE(Links::Link(N(5), N(0))) << "linked already, from either side";
    EXPECT_FALSE(Links::Link(N(5), N(5)));
    EXPECT_FALSE(Links::Link(N(5), nullptr));
    EXPECT_FALSE(Links::Unlink(nullptr, N(5)));

    std::vector<int> drops;
    for (int i = 1; i < kCount; ++i) drops.push_back(i);
    if (order == Order::LastMadeFirst) std::reverse(drops.begin(), drops.end());
    if (order == Order::Random) std::shuffle(drops.begin(), drops.end(), random);
    for (std::size_t step = 0; step < drops.size(); ++step) {
      const int leaf = drops[step];
      const bool fromHub = random() % 2 == 0;
      // A leaf cleared earlier has lost its link to the hub already.
      ASSERT_EQ(fromHub ? Links::Unlink(N(0), N(leaf)) : Links::Unlink(N(leaf), N(0)), model.Linked(0, leaf)) << leaf;
      model.Unlink(0, leaf);
      EXPECT_FALSE(Links::Unlink(N(0), N(leaf))) << "dropped already";
      // Leaves link and unlink among themselves, so their sets grow holes too.
      const int a = any(), b = any();
      if (a != 0 && b != 0 && a != b) {
        EXPECT_EQ(Links::Link(N(a), N(b)), !model.Linked(a, b));
        if (!model.Linked(a, b)) model.Link(a, b);
      }
      const int c = any();
      if (c != 0 && !model.Peers(c).empty()) {
        const int d = model.Peers(c)[random() % model.Peers(c).size()];
        if (d != 0) {
          ASSERT_TRUE(Links::Unlink(N(d), N(c)));
          model.Unlink(c, d);
        }
      }
      if (const int e = any(); step % 97 == 0 && e != 0) {
        N(e)->links.Clear();
        model.Clear(e);
      }
      ASSERT_NO_FATAL_FAILURE(ExpectAgrees(model, 0, step % 50 == 0));
      ASSERT_NO_FATAL_FAILURE(ExpectAgrees(model, leaf, step % 7 == 0));
      ASSERT_NO_FATAL_FAILURE(ExpectAgrees(model, a, false));
    }
    for (int i = 0; i < kCount; ++i) ASSERT_NO_FATAL_FAILURE(ExpectAgrees(model, i, true));
    EXPECT_TRUE(N(0)->links.Empty());
    EXPECT_EQ(N(0)->links.At(0), nullptr);
    EXPECT_EQ(N(0)->links.At(-1), nullptr);
    // Linked again, a leaf comes last on both sides.
    ASSERT_TRUE(Links::Link(N(3), N(0)));
    EXPECT_EQ(N(3)->links.At(N(3)->links.Count() - 1), N(0));
    model.Link(3, 0);
    // Nodes freed in any order take their links along, from both sides.
    std::vector<int> freeing;
    for (int i = 0; i < kCount; ++i) freeing.push_back(i);
    std::shuffle(freeing.begin(), freeing.end(), random);
    for (std::size_t k = 0; k + 1 < freeing.size(); ++k) {
      nodes_[static_cast<std::size_t>(freeing[k])].reset();
      model.Clear(freeing[k]);
      ASSERT_NO_FATAL_FAILURE(ExpectAgrees(model, freeing[k + 1], k % 10 == 0));
    }
    EXPECT_TRUE(N(freeing.back())->links.Empty());
  }
}

// The hub walks its links while each visit may act on the others; "the others" are four nodes
// linked after it in the order 1..4, so the walk meets 4 first.
TEST_F(PeerLinks, AWalkMeetsTheLinksOfItsStartStillLinkedAtTheirTurn) {
  struct Case {
    const char* what;
    std::function<void(PeerLinks&, int visited, bool& hubAlive)> act;
    std::vector<int> met;
    std::vector<int> after;  // the hub's links after the walk
  };
  const std::vector<Case> cases = {
      {"nothing", nullptr, {4, 3, 2, 1}, {1, 2, 3, 4}},
      {"each unlinks itself, as a removal notice does",
       [](PeerLinks& t, int v, bool&) { Links::Unlink(t.N(v), t.N(0)); },
       {4, 3, 2, 1},
       {}},
      {"4 frees 2, which is never touched again",
       [](PeerLinks& t, int v, bool&) {
         if (v == 4) t.nodes_[2].reset();
       },
       {4, 3, 1},
       {1, 3, 4}},
      {"4 unlinks 1 and 2, leaving more holes than links: 3 is met still",
       [](PeerLinks& t, int v, bool&) {
         if (v != 4) return;
         Links::Unlink(t.N(1), t.N(0));
         Links::Unlink(t.N(0), t.N(2));
       },
       {4, 3},
       {3, 4}},
      {"3 unlinks 1, then links it again: met, at its old turn",
       [](PeerLinks& t, int v, bool&) {
         if (v != 3) return;
         Links::Unlink(t.N(0), t.N(1));
         Links::Link(t.N(1), t.N(0));
       },
       {4, 3, 2, 1},
       {2, 3, 4, 1}},
      {"4 links 5, which waits for the next walk, and unlinks 3",
       [](PeerLinks& t, int v, bool&) {
         if (v != 4) return;
         Links::Link(t.N(0), t.N(5));
         Links::Unlink(t.N(3), t.N(0));
       },
       {4, 2, 1},
       {1, 2, 4, 5}},
      {"3 frees the hub: the walk stops",
       [](PeerLinks& t, int v, bool& hubAlive) {
         if (v != 3) return;
         hubAlive = false;
         t.nodes_[0].reset();
       },
       {4, 3},
       {}},
      {"4 walks the hub again, freeing 3 on that walk",
       [](PeerLinks& t, int v, bool& hubAlive) {
         if (v != 4 || !t.nodes_[3]) return;
         t.N(0)->links.WalkBack(hubAlive, [&](Node* inner) {
           if (inner->id == 2) t.nodes_[3].reset();
         });
       },
       {4, 2, 1},
       {1, 2, 4}},
      {"2 clears the hub: 1 is not met",
       [](PeerLinks& t, int v, bool&) {
         if (v == 2) t.N(0)->links.Clear();
       },
       {4, 3, 2},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    nodes_.clear();
    Make(6);
    // Holes made before the walk are passed over whatever they held.
    Links::Link(N(0), N(5));
    for (int i = 1; i <= 4; ++i) Links::Link(N(0), N(i));
    Links::Unlink(N(5), N(0));
    bool hubAlive = true;
    std::vector<int> met;
    N(0)->links.WalkBack(hubAlive, [&](Node* visited) {
      met.push_back(visited->id);
      if (c.act) c.act(*this, visited->id, hubAlive);
    });
    EXPECT_EQ(met, c.met);
    if (!hubAlive) continue;
    EXPECT_EQ(Entries(0), c.after);
    for (int i = 1; i <= 5; ++i) {
      if (!nodes_[static_cast<std::size_t>(i)]) continue;
      const bool linked = std::find(c.after.begin(), c.after.end(), i) != c.after.end();
      EXPECT_EQ(Links::Linked(N(i), N(0)), linked) << i;
      EXPECT_EQ(N(i)->links.Count(), linked ? 1 : 0) << i;
    }
  }
}

}  // namespace
