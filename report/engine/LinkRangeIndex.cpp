/*
 * Stores one range per master index in a vector and finds it through a hash map from master index
 * to vector position. The setters go through Obtain, which creates a missing entry, while the
 * readers go through Find and create nothing.
 */
#include "report/engine/LinkRangeIndex.h"

void TppLinkRangeIndex::Clear() {
  ranges_.clear();
  masterIndexes_.clear();
  positions_.clear();
}

const TppLinkRange* TppLinkRangeIndex::Find(Integer masterIndex) const {
  auto found = positions_.find(masterIndex);
  return found == positions_.end() ? nullptr : &ranges_[found->second];
}

bool TppLinkRangeIndex::FirstIndex(Integer masterIndex, Integer& first) const {
  const TppLinkRange* range = Find(masterIndex);
  if (!range || range->First == TppLinkRange::NotFound) return false;
  first = range->First;
  return true;
}

bool TppLinkRangeIndex::LastIndex(Integer masterIndex, Integer& last) const {
  const TppLinkRange* range = Find(masterIndex);
  if (!range || range->Last == TppLinkRange::NotFound) return false;
  last = range->Last;
  return true;
}

bool TppLinkRangeIndex::HasNoDetails(Integer masterIndex) const {
  const TppLinkRange* range = Find(masterIndex);
  // Both ends must carry the mark, so setting either one later to a real index ends this state.
  return range && range->First == TppLinkRange::NoDetails && range->Last == TppLinkRange::NoDetails;
}

TppLinkRange* TppLinkRangeIndex::Obtain(Integer masterIndex) {
  if (masterIndex < 0) return nullptr;
  auto found = positions_.find(masterIndex);
  if (found != positions_.end()) return &ranges_[found->second];
  // The size before the append is the new entry's position: masters 7 and then 3 get positions 0
  // and 1. The two vectors must grow together, and the returned pointer holds only until the next
  // entry is added, since growth may move the ranges.
  positions_.emplace(masterIndex, ranges_.size());
  ranges_.emplace_back();
  masterIndexes_.push_back(masterIndex);
  return &ranges_.back();
}

void TppLinkRangeIndex::SetFirst(Integer masterIndex, Integer first) {
  if (TppLinkRange* range = Obtain(masterIndex)) range->First = first;
}

void TppLinkRangeIndex::SetLast(Integer masterIndex, Integer last) {
  if (TppLinkRange* range = Obtain(masterIndex)) range->Last = last;
}

void TppLinkRangeIndex::MarkNoDetails(Integer masterIndex) {
  if (TppLinkRange* range = Obtain(masterIndex)) range->First = range->Last = TppLinkRange::NoDetails;
}
