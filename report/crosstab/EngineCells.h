// The cells the engine fills while it reads the records, by column id and row id: one flat
// table probed in line, so that finding a record's cell is one look in the usual case rather
// than a bucket, a chain and a node apart in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "report/crosstab/CellValue.h"

class TppEngineCells {
 public:
  // The place of the cell at the ids; empty when it is not made yet. The caller makes it
  // there or gives up the calculation (Clear).
  std::unique_ptr<TppCellValue>& At(Integer aColumn, Integer aRow) {
    if ((used_ + 1) * 4 > entries_.size() * 3) Grow();
    Entry& entry = Probe(entries_, Key(aColumn, aRow));
    if (!entry.Cell) ++used_;
    return entry.Cell;
  }
  // Every cell made, with its ids; the table is left empty.
  template <class Visit>
  void TakeAll(Visit aVisit) {
    for (Entry& entry : entries_)
      if (entry.Cell)
        aVisit(static_cast<Integer>(static_cast<std::int32_t>(entry.Key >> 32)),
               static_cast<Integer>(static_cast<std::int32_t>(entry.Key & 0xFFFFFFFFu)), std::move(entry.Cell));
    Clear();
  }
  void Clear() {
    entries_.clear();
    used_ = 0;
  }

 private:
  // An entry without a cell is free: a claimed place is always filled or the table cleared.
  struct Entry {
    std::uint64_t Key = 0;
    std::unique_ptr<TppCellValue> Cell;
  };

  static std::uint64_t Key(Integer aColumn, Integer aRow) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(aColumn)) << 32) | static_cast<std::uint32_t>(aRow);
  }
  static Entry& Probe(std::vector<Entry>& aEntries, std::uint64_t aKey) {
    const std::size_t mask = aEntries.size() - 1;
    std::size_t at = static_cast<std::size_t>((aKey * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    while (aEntries[at].Cell && aEntries[at].Key != aKey) at = (at + 1) & mask;
    aEntries[at].Key = aKey;
    return aEntries[at];
  }
  void Grow() {
    std::vector<Entry> larger(entries_.empty() ? 1024 : 2 * entries_.size());
    for (Entry& entry : entries_)
      if (entry.Cell) Probe(larger, entry.Key).Cell = std::move(entry.Cell);
    entries_ = std::move(larger);
  }

  std::vector<Entry> entries_;
  std::size_t used_ = 0;
};
