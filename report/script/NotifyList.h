// TraNotifyList: the objects a communicator is linked to, in link order. Linking, unlinking
// and asking whether an object is linked take constant time however long the list grows (a
// variable that thousands of expressions use), so building and freeing a program scales with
// its size: past a few entries a position index answers membership, and an unlinked entry
// leaves a hole that is dropped at the end or when holes outnumber the entries.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

class TraCommunicator;

class TraNotifyList {
 public:
  bool Contains(const TraCommunicator* aObject) const;
  // Appends an object not yet in the list.
  void Add(TraCommunicator* aObject);
  void Remove(const TraCommunicator* aObject);
  int Count() const { return static_cast<int>(items_.size() - holes_); }
  // The index-th linked object in link order.
  TraCommunicator* Get(int index) const;
  // The linked objects in link order, for telling them while the list may change.
  std::vector<TraCommunicator*> Snapshot() const;

 private:
  void Compact();

  std::vector<TraCommunicator*> items_;  // null where an object was unlinked
  std::size_t holes_ = 0;
  // Position in items_ of each object; kept only while the list is long.
  std::unordered_map<const TraCommunicator*, std::size_t> index_;
};
