// TLinkSet: an ordered list of distinct objects, in the order they were added, whose look-up,
// addition and removal take constant time however long it grows, so that linking and freeing
// many objects tied to one peer (a page's draw commands, the expressions of one variable) stay
// linear. Past a few entries an index gives each entry's slot and a removed entry leaves a hole
// that walks pass over: holes at the end go at once, the others are swept out once they
// outnumber the entries, and before an entry is asked for by position. Nothing is owned.
#pragma once

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <vector>

template <class T>
class TLinkSet {
 public:
  bool Contains(const T* aObject) const {
    if (!aObject) return false;
    if (!index_.empty()) return index_.contains(aObject);
    return std::find(slots_.begin(), slots_.end(), aObject) != slots_.end();
  }
  int Count() const { return static_cast<int>(slots_.size() - holes_); }
  bool Empty() const { return Count() == 0; }

  // Appends the object unless it is null or listed; whether it was appended.
  bool Add(T* aObject) {
    if (!aObject || Contains(aObject)) return false;
    slots_.push_back(aObject);
    if (!index_.empty()) {
      index_.emplace(aObject, slots_.size() - 1);
    } else if (slots_.size() >= kIndexFrom) {
      Reindex();
    }
    return true;
  }

  // Whether it was listed.
  bool Remove(const T* aObject) {
    if (!aObject) return false;
    if (index_.empty()) {
      const auto it = std::find(slots_.begin(), slots_.end(), aObject);
      if (it == slots_.end()) return false;
      slots_.erase(it);
      return true;
    }
    const auto found = index_.find(aObject);
    if (found == index_.end()) return false;
    slots_[found->second] = nullptr;
    index_.erase(found);
    ++holes_;
    while (!slots_.empty() && !slots_.back()) {
      slots_.pop_back();
      --holes_;
    }
    if (holes_ > static_cast<std::size_t>(Count())) Sweep();
    return true;
  }

  void Clear() {
    slots_.clear();
    index_.clear();
    holes_ = 0;
  }

  // The entry at a position among the entries; null outside them.
  T* At(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    if (holes_ > 0) Sweep();
    return slots_[static_cast<std::size_t>(index)];
  }

  // The slots in order, holes as null; a copy may be walked while the list changes.
  const std::vector<T*>& Slots() const { return slots_; }

  // The entries in order, without holes.
  std::vector<T*> Snapshot() const {
    std::vector<T*> entries;
    entries.reserve(static_cast<std::size_t>(Count()));
    for (T* object : slots_)
      if (object) entries.push_back(object);
    return entries;
  }

  // Replaces the entries by these, in this order.
  void Assign(const std::vector<T*>& aObjects) {
    Clear();
    for (T* object : aObjects) Add(object);
  }

 private:
  // Below this many entries a scan is cheaper than the index; holes exist only with the index.
  static constexpr std::size_t kIndexFrom = 16;

  void Sweep() const {
    std::erase(slots_, nullptr);
    holes_ = 0;
    Reindex();
  }

  void Reindex() const {
    index_.clear();
    if (slots_.size() < kIndexFrom) return;
    for (std::size_t i = 0; i < slots_.size(); ++i) index_.emplace(slots_[i], i);
  }

  mutable std::vector<T*> slots_;                            // null where an entry was removed
  mutable std::unordered_map<const T*, std::size_t> index_;  // slot of each entry, when indexed
  mutable std::size_t holes_ = 0;
};
