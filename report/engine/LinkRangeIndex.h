// The detail ranges a detail pipeline has found, one per master record: the first and last
// detail RecordIndex of each master RecordIndex, so that a master record visited again is
// reached with one relative move instead of a search. Entries come in the order first seen.
#pragma once

#include <unordered_map>
#include <vector>

#include "platform/runtime/Types.h"

// -1: not found yet; -99 in both ends: the master record has no detail records.
struct TppLinkRange {
  static constexpr Integer NotFound = -1;
  static constexpr Integer NoDetails = -99;
  Integer First = NotFound;
  Integer Last = NotFound;
};

class TppLinkRangeIndex {
 public:
  Integer Count() const { return static_cast<Integer>(ranges_.size()); }
  void Clear();
  // The entry of a master record, or null.
  const TppLinkRange* Find(Integer masterIndex) const;
  // True with the value when the end is known (also -99).
  bool FirstIndex(Integer masterIndex, Integer& first) const;
  bool LastIndex(Integer masterIndex, Integer& last) const;
  bool HasNoDetails(Integer masterIndex) const;
  // Values are kept only for master indexes >= 0; an entry is made on first use.
  void SetFirst(Integer masterIndex, Integer first);
  void SetLast(Integer masterIndex, Integer last);
  void MarkNoDetails(Integer masterIndex);
  // Entry i belongs to MasterIndexes()[i].
  const std::vector<TppLinkRange>& Ranges() const { return ranges_; }
  const std::vector<Integer>& MasterIndexes() const { return masterIndexes_; }

 private:
  TppLinkRange* Obtain(Integer masterIndex);

  std::vector<TppLinkRange> ranges_;
  std::vector<Integer> masterIndexes_;
  std::unordered_map<Integer, std::size_t> positions_;
};
