// TKnownRows: which rows of a pay table a load may find again, so that a row known absent is
// appended without a key search. The load reads the rows of each employee it meets once, in one
// ordered read, and adds the rows it appends; a key of neither is absent. Keys are folded more
// coarsely than any index compares them (letters of either case alike, every byte above 127
// alike, trailing blanks dropped) and kept as hashes, so a row the index would find is never
// taken for absent.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "platform/runtime/Types.h"

class TAdsTable;
class TField;

class TKnownRows {
 public:
  // The key's fields of the open table, the employee's first, in the order the table's index
  // lists them; a key with a field that is no text is always searched for.
  TKnownRows(TAdsTable* table, const std::vector<String>& keyFields);

  // Reads the rows of an employee not met before, from the table's current index, whose first
  // field is the employee's; it leaves the table on a row of its own choosing.
  void MeetEmployee(const String& employee);
  // Whether the table may hold a row of the key (values in the order of the key's fields): false
  // only for an employee met, under a key neither read nor added.
  bool MayHold(const std::vector<String>& key) const;
  // A row of the key written by the load.
  void Added(const std::vector<String>& key);

 private:
  std::size_t StoredLength(const String& value, std::size_t field) const;
  String FoldedValue(const String& value, std::size_t field) const;
  std::uint64_t Hash(const std::vector<String>& key) const;

  TAdsTable* table_;
  std::vector<TField*> fields_;
  bool textKeys_ = true;
  std::unordered_set<String> employeesMet_;
  std::unordered_set<std::uint64_t> keys_;  // the folded keys' hashes
};
