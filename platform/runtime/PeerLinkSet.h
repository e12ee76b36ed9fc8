// TPeerLinkSet: the two-way links of objects that each hold one set, in the order they were made.
// Each entry keeps, beside the linked object, the slot of the way back in that object's set, so
// that a link is dropped from both sides at once with no look-up: unlinking an object from a peer
// with many links (a band from each of its many draw commands) scans only the shorter of the two
// sets. A dropped link leaves a hole that walks pass over: holes at the end go at once, the
// others are swept out once they outnumber the entries, and before an entry is asked for by
// position; a sweep tells each moved entry's peer its new slot. Nothing is owned.
//
// Access::Of(T*) answers the object's own set.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

template <class T, class Access>
class TPeerLinkSet {
 public:
  TPeerLinkSet() = default;
  TPeerLinkSet(const TPeerLinkSet&) = delete;
  TPeerLinkSet& operator=(const TPeerLinkSet&) = delete;

  int Count() const { return static_cast<int>(slots_.size() - holes_); }
  bool Empty() const { return Count() == 0; }

  // Whether a and b are linked.
  static bool Linked(T* a, T* b) { return a && b && Find(a, b).first != kNone; }

  // Links a and b both ways, each appended to the other's set; false when null, the same, or
  // linked already.
  static bool Link(T* a, T* b) {
    if (!a || !b || a == b || Linked(a, b)) return false;
    TPeerLinkSet& as = Access::Of(a);
    TPeerLinkSet& bs = Access::Of(b);
    as.slots_.push_back(TSlot{b, bs.slots_.size()});
    bs.slots_.push_back(TSlot{a, as.slots_.size() - 1});
    return true;
  }

  // Drops the link of a and b from both sets; whether they were linked.
  static bool Unlink(T* a, T* b) {
    if (!a || !b) return false;
    const std::size_t slot = Find(a, b).first;
    if (slot == kNone) return false;
    Access::Of(a).Drop(slot);
    return true;
  }

  // Drops every link of the set's owner, from both sides.
  void Clear() {
    for (std::size_t i = 0; i < slots_.size(); ++i)
      if (T* peer = slots_[i].peer) Access::Of(peer).Vacate(slots_[i].back);
    slots_.clear();
    holes_ = 0;
  }

  // The linked object at a position among the entries; null outside them.
  T* At(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    if (holes_ > 0) Sweep();
    return slots_[static_cast<std::size_t>(index)].peer;
  }

  // The linked objects in slot order, holes as null: a copy to walk while the links change.
  std::vector<T*> Slots() const {
    std::vector<T*> peers;
    peers.reserve(slots_.size());
    for (const TSlot& slot : slots_) peers.push_back(slot.peer);
    return peers;
  }

  // Whether any linked object answers true.
  template <class F>
  bool Any(F&& aTest) const {
    for (const TSlot& slot : slots_)
      if (slot.peer && aTest(slot.peer)) return true;
    return false;
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  struct TSlot {
    T* peer;
    std::size_t back;  // the slot of the way back in the peer's set
  };

  // b's slot in a's set and a's in b's, scanning the shorter set; kNone when not linked.
  static std::pair<std::size_t, std::size_t> Find(T* a, T* b) {
    const TPeerLinkSet& as = Access::Of(a);
    const TPeerLinkSet& bs = Access::Of(b);
    if (as.slots_.size() <= bs.slots_.size()) {
      for (std::size_t i = 0; i < as.slots_.size(); ++i)
        if (as.slots_[i].peer == b) return {i, as.slots_[i].back};
    } else {
      for (std::size_t j = 0; j < bs.slots_.size(); ++j)
        if (bs.slots_[j].peer == a) return {bs.slots_[j].back, j};
    }
    return {kNone, kNone};
  }

  // Drops the link in the slot from this set and the way back from the peer's.
  void Drop(std::size_t aSlot) {
    T* peer = slots_[aSlot].peer;
    const std::size_t back = slots_[aSlot].back;
    Vacate(aSlot);
    Access::Of(peer).Vacate(back);
  }

  // Makes the slot a hole; trailing holes go, and the holes are swept once they outnumber the
  // entries.
  void Vacate(std::size_t aSlot) const {
    slots_[aSlot].peer = nullptr;
    ++holes_;
    while (!slots_.empty() && !slots_.back().peer) {
      slots_.pop_back();
      --holes_;
    }
    if (holes_ > static_cast<std::size_t>(Count())) Sweep();
  }

  void Sweep() const {
    std::size_t to = 0;
    for (std::size_t from = 0; from < slots_.size(); ++from) {
      const TSlot slot = slots_[from];
      if (!slot.peer) continue;
      if (to != from) {
        slots_[to] = slot;
        Access::Of(slot.peer).slots_[slot.back].back = to;
      }
      ++to;
    }
    slots_.resize(to);
    holes_ = 0;
  }

  mutable std::vector<TSlot> slots_;  // null peer where a link was dropped
  mutable std::size_t holes_ = 0;
};
