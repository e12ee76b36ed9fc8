// TPeerLinkSet: the two-way links of objects that each hold one set, in the order they were made.
// A link is a pair of entries, one in each set, and each entry keeps beside the linked object the
// number of its partner entry in that object's set. So a link is dropped from both sides with no
// look-up, and finding one scans only the shorter of the two sets: an object with a great many
// links (a band and each of its draw commands) is never searched.
//
// A dropped link leaves a hole. Holes at the end go at once; those at the front once they are as
// many as the slots after them, without renumbering anything (slots are numbered from the first
// the set ever had), so links dropped in the order they were made touch nothing else; the rest
// are swept out once they outnumber the entries, the sweep giving each moved entry's partner its
// new number. While a walk is under way nothing moves or goes: every link present at its start
// keeps its slot, and a hole keeps the address it held, to be compared and never followed, since
// its object may be gone. Nothing is owned.
//
// Access::Of(T*) answers the object's own set.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstring>
#include <memory>

template <class T, class Access>
class TPeerLinkSet {
 public:
  TPeerLinkSet() = default;
  TPeerLinkSet(const TPeerLinkSet&) = delete;
  TPeerLinkSet& operator=(const TPeerLinkSet&) = delete;
  // Links left when the owner goes are dropped from the other side too, so none points at it.
  ~TPeerLinkSet() { Clear(); }

  int Count() const { return static_cast<int>(slots_.size() - holes_); }
  bool Empty() const { return Count() == 0; }

  static bool Linked(T* a, T* b) { return a && b && a != b && Find(a, b) != kNone; }

  // Links a and b both ways, each appended to the other's set; false when null, the same, or
  // linked already.
  static bool Link(T* a, T* b) {
    if (!a || !b || a == b || Find(a, b) != kNone) return false;
    TPeerLinkSet& as = Access::Of(a);
    TPeerLinkSet& bs = Access::Of(b);
    as.slots_.push_back(TSlot{b, bs.NextNumber()});
    bs.slots_.push_back(TSlot{a, as.NextNumber() - 1});
    return true;
  }

  // Drops the link of a and b from both sets; whether they were linked.
  static bool Unlink(T* a, T* b) {
    if (!a || !b || a == b) return false;
    const std::size_t number = Find(a, b);
    if (number == kNone) return false;
    TPeerLinkSet& as = Access::Of(a);
    const TSlot link = as.SlotAt(number);
    as.Vacate(number);
    Access::Of(link.peer).Vacate(link.back);
    return true;
  }

  // Drops every link of the set's owner, from both sides.
  void Clear() {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      const TSlot link = slots_[i];
      if (IsHole(link)) continue;
      MarkHole(i);
      Access::Of(link.peer).Vacate(link.back);
    }
    Tidy();
  }

  // The linked object at a position among the entries; null outside them.
  T* At(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    if (walks_ == 0 && holes_ > lead_) Sweep();
    if (holes_ == lead_) return slots_[lead_ + static_cast<std::size_t>(index)].peer;
    // Nothing moves during a walk: count the entries.
    for (const TSlot& slot : slots_)
      if (!IsHole(slot) && index-- == 0) return slot.peer;
    return nullptr;
  }

  // Whether any linked object answers true.
  template <class F>
  bool Any(F&& aTest) const {
    for (const TSlot& slot : slots_)
      if (!IsHole(slot) && aTest(slot.peer)) return true;
    return false;
  }

  // Calls aVisit on each object linked when the walk starts that is linked at its turn (still,
  // or again after leaving), the last linked first. aVisit may link, unlink and free any object,
  // the set's owner too: aOwnerAlive must then turn false, and the walk ends touching nothing.
  template <class F>
  void WalkBack(const bool& aOwnerAlive, F&& aVisit) {
    TWalk walk(*this, aOwnerAlive);
    for (std::size_t i = walk.start; i-- > 0;) {
      const TSlot slot = slots_[i];
      if (IsHole(slot) && !(DropNumber(slot) >= walk.firstDrop && LinkedSince(walk.start, slot.peer))) continue;
      aVisit(slot.peer);
      if (!aOwnerAlive) return;
    }
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // Set in a hole's back number, which then counts the set's drops: a walk tells the links
  // dropped after it started from those dropped before.
  static constexpr std::size_t kHole = ~(kNone >> 1);

  struct TSlot {
    T* peer;           // in a hole, the address it held: compared, never followed
    std::size_t back;  // the partner entry's number in the peer's set, or kHole and a drop count
  };

  // The slots, the first of them held in place: most objects have one link or none (a draw
  // command has its band), and those cost no allocation of their own.
  class TSlots {
   public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    TSlot& operator[](std::size_t i) { return data()[i]; }
    const TSlot& operator[](std::size_t i) const { return data()[i]; }
    TSlot& back() { return data()[size_ - 1]; }
    const TSlot* begin() const { return data(); }
    const TSlot* end() const { return data() + size_; }
    void push_back(const TSlot& aSlot) {
      if (size_ == capacity_) Grow();
      data()[size_++] = aSlot;
    }
    void pop_back() { --size_; }
    void resize(std::size_t aSize) { size_ = aSize; }  // never larger
    // The first aCount slots go; the rest move to the front.
    void erase_front(std::size_t aCount) {
      std::memmove(data(), data() + aCount, (size_ - aCount) * sizeof(TSlot));
      size_ -= aCount;
    }

   private:
    TSlot* data() { return heap_ ? heap_.get() : &first_; }
    const TSlot* data() const { return heap_ ? heap_.get() : &first_; }
    void Grow() {
      auto grown = std::make_unique_for_overwrite<TSlot[]>(2 * capacity_);
      std::memcpy(grown.get(), data(), size_ * sizeof(TSlot));
      heap_ = std::move(grown);
      capacity_ *= 2;
    }

    std::unique_ptr<TSlot[]> heap_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 1;
    TSlot first_{};
  };

  // Holds the set's slots in place for one walk; the last walk to end lets the holes go.
  struct TWalk {
    TWalk(TPeerLinkSet& aSet, const bool& aOwnerAlive)
        : set(aSet), ownerAlive(aOwnerAlive), start(aSet.slots_.size()), firstDrop(aSet.drops_) {
      ++set.walks_;
    }
    ~TWalk() {
      if (ownerAlive && --set.walks_ == 0) set.Tidy();
    }
    TWalk(const TWalk&) = delete;
    TWalk& operator=(const TWalk&) = delete;

    TPeerLinkSet& set;
    const bool& ownerAlive;
    const std::size_t start;
    const std::size_t firstDrop;
  };

  static bool IsHole(const TSlot& aSlot) { return (aSlot.back & kHole) != 0; }
  static std::size_t DropNumber(const TSlot& aSlot) { return aSlot.back & ~kHole; }

  std::size_t NextNumber() const { return base_ + slots_.size(); }
  TSlot& SlotAt(std::size_t aNumber) const {
    assert(aNumber >= base_ && aNumber - base_ < slots_.size());
    return slots_[aNumber - base_];
  }

  // The number of a's entry for b; kNone when not linked. Scans the shorter set.
  static std::size_t Find(T* a, T* b) {
    const TPeerLinkSet& as = Access::Of(a);
    const TPeerLinkSet& bs = Access::Of(b);
    if (as.slots_.size() <= bs.slots_.size()) {
      for (std::size_t i = 0; i < as.slots_.size(); ++i)
        if (as.slots_[i].peer == b && !IsHole(as.slots_[i])) return as.base_ + i;
    } else {
      for (const TSlot& slot : bs.slots_)
        if (slot.peer == a && !IsHole(slot)) return slot.back;
    }
    return kNone;
  }

  // Whether the object holds one of the slots added since a walk started at aStart.
  bool LinkedSince(std::size_t aStart, const T* aObject) const {
    for (std::size_t i = aStart; i < slots_.size(); ++i)
      if (slots_[i].peer == aObject && !IsHole(slots_[i])) return true;
    return false;
  }

  void MarkHole(std::size_t aIndex) {
    assert(!IsHole(slots_[aIndex]));
    slots_[aIndex].back = kHole | drops_++;
    ++holes_;
  }

  // The partner of a link dropped on the other side.
  void Vacate(std::size_t aNumber) {
    MarkHole(aNumber - base_);
    Tidy();
  }

  // Trailing holes go, leading ones once they are as many as the slots after them, and the
  // rest once they outnumber the entries; not during a walk.
  void Tidy() {
    if (walks_ > 0) return;
    while (!slots_.empty() && IsHole(slots_.back())) {
      slots_.pop_back();
      --holes_;
    }
    if (lead_ > slots_.size()) lead_ = slots_.size();
    while (lead_ < slots_.size() && IsHole(slots_[lead_])) ++lead_;
    if (lead_ > 0 && lead_ >= slots_.size() - lead_) DropLead();
    if (holes_ > static_cast<std::size_t>(Count())) Sweep();
  }

  // The leading holes go; the slots after them keep their numbers.
  void DropLead() const {
    slots_.erase_front(lead_);
    base_ += lead_;
    holes_ -= lead_;
    lead_ = 0;
  }

  void Sweep() const {
    DropLead();
    std::size_t to = 0;
    for (std::size_t from = 0; from < slots_.size(); ++from) {
      const TSlot slot = slots_[from];
      if (IsHole(slot)) continue;
      if (to != from) {
        slots_[to] = slot;
        Access::Of(slot.peer).SlotAt(slot.back).back = base_ + to;
      }
      ++to;
    }
    slots_.resize(to);
    holes_ = 0;
  }

  // Mutable so that At, a reader, may sweep first.
  mutable TSlots slots_;
  mutable std::size_t base_ = 0;   // the number of slots_[0]
  mutable std::size_t holes_ = 0;  // among slots_, the leading ones included
  mutable std::size_t lead_ = 0;   // holes known to lead slots_
  std::size_t drops_ = 0;          // links dropped so far
  int walks_ = 0;                  // walks under way
};
