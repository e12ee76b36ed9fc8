// A hash map held in one array: each slot keeps its key's hash beside the key and the value,
// so a look-up usually reads one slot and compares the stored hash before the key. Meant for
// indexes of many small entries looked up at random (names, object pointers), where a node per
// entry, as std::unordered_map keeps, costs a cache miss at every step once the index and the
// objects it serves outgrow the cache.
//
// Open addressing with linear probing; an erase shifts the rest of its run back, so no slot is
// ever marked deleted and a look-up stops at the first empty slot. The table doubles before it
// is three quarters full. Any insert or erase may move entries: pointers to values are good only
// until the next one. Names matched as SameText matches them have a table of their own
// (TTextMap, TextMap.h), looked up without making a key.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

template <class K, class V, class THash = std::hash<K>, class TEqual = std::equal_to<K>>
class TFlatHashMap {
 public:
  TFlatHashMap() = default;

  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  bool Contains(const K& aKey) const { return Find(aKey) != nullptr; }

  // The value held for aKey, or null.
  V* Find(const K& aKey) { return const_cast<V*>(std::as_const(*this).Find(aKey)); }
  const V* Find(const K& aKey) const {
    if (slots_.empty()) return nullptr;
    const std::uint64_t hash = StoredHash(aKey);
    for (std::size_t i = Home(hash);; i = Next(i)) {
      const TSlot& slot = slots_[i];
      if (slot.Hash == kEmpty) return nullptr;
      if (slot.Hash == hash && TEqual{}(slot.Key, aKey)) return &slot.Value;
    }
  }

  // The value held for aKey, made by V() when there was none; second says whether it was made.
  std::pair<V*, bool> TryEmplace(const K& aKey) {
    if ((size_ + 1) * 4 > slots_.size() * 3) Grow();
    const std::uint64_t hash = StoredHash(aKey);
    std::size_t i = Home(hash);
    for (; slots_[i].Hash != kEmpty; i = Next(i))
      if (slots_[i].Hash == hash && TEqual{}(slots_[i].Key, aKey)) return {&slots_[i].Value, false};
    slots_[i].Hash = hash;
    slots_[i].Key = aKey;
    ++size_;
    return {&slots_[i].Value, true};
  }
  V& operator[](const K& aKey) { return *TryEmplace(aKey).first; }

  // Removes aKey's entry; false when there was none.
  bool Erase(const K& aKey) {
    if (slots_.empty()) return false;
    const std::uint64_t hash = StoredHash(aKey);
    std::size_t hole = Home(hash);
    for (;; hole = Next(hole)) {
      if (slots_[hole].Hash == kEmpty) return false;
      if (slots_[hole].Hash == hash && TEqual{}(slots_[hole].Key, aKey)) break;
    }
    // Each later entry of the run moves into the hole unless its home lies after the hole
    // (cyclically), where a look-up for it would no longer pass the hole.
    for (std::size_t i = Next(hole); slots_[i].Hash != kEmpty; i = Next(i)) {
      const std::size_t home = Home(slots_[i].Hash);
      const bool homeAfterHole = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
      if (homeAfterHole) continue;
      slots_[hole] = std::move(slots_[i]);
      hole = i;
    }
    slots_[hole] = TSlot{};
    --size_;
    return true;
  }

  void Clear() {
    slots_.clear();
    size_ = 0;
  }

  // Calls aVisit(key, value) for every entry, in no particular order; aVisit must not insert
  // or erase.
  template <class Visit>
  void ForEach(Visit aVisit) const {
    for (const TSlot& slot : slots_)
      if (slot.Hash != kEmpty) aVisit(slot.Key, slot.Value);
  }
  template <class Visit>
  void ForEach(Visit aVisit) {
    for (TSlot& slot : slots_)
      if (slot.Hash != kEmpty) aVisit(std::as_const(slot.Key), slot.Value);
  }

 private:
  struct TSlot {
    std::uint64_t Hash = kEmpty;
    K Key{};
    V Value{};
  };
  static constexpr std::uint64_t kEmpty = 0;

  // Never kEmpty: the lowest bit is set. The slot is chosen from the high bits of the hash
  // times a large odd constant, which also spreads hashes that differ only in their low bits
  // (std::hash of a pointer is the address itself).
  static std::uint64_t StoredHash(const K& aKey) { return static_cast<std::uint64_t>(THash{}(aKey)) | 1u; }
  std::size_t Home(std::uint64_t aHash) const {
    return static_cast<std::size_t>((aHash * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  std::size_t Next(std::size_t i) const { return (i + 1) & (slots_.size() - 1); }

  void Grow() {
    const std::size_t capacity = slots_.empty() ? 16 : slots_.size() * 2;
    std::vector<TSlot> old(capacity);
    old.swap(slots_);
    shift_ = 64;
    for (std::size_t c = capacity; c > 1; c >>= 1) --shift_;
    for (TSlot& slot : old) {
      if (slot.Hash == kEmpty) continue;
      std::size_t i = Home(slot.Hash);
      while (slots_[i].Hash != kEmpty) i = Next(i);
      slots_[i] = std::move(slot);
    }
    assert((capacity & (capacity - 1)) == 0 && size_ * 4 < capacity * 3);
  }

  std::vector<TSlot> slots_;
  std::size_t size_ = 0;
  // 64 minus log2 of the capacity.
  unsigned shift_ = 64;
};
