// The engine's ordered index of one axis (columns or rows) while it reads the records: a tree
// of groups, one level per dimension, each group's subgroups kept in the dimension's order, so
// a record finds its group in time logarithmic in the distinct values of each level. The grid
// is laid out from it once, after the last record.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/runtime/Variant.h"

// How a dimension orders its values (already case-folded): nulls first or last, the others
// ascending or descending by the report's comparison.
struct TppDimensionOrder {
  bool NullsFirst = false;
  bool Ascending = true;
  bool operator()(const Variant& a, const Variant& b) const;
};

struct TppAxisNode {
  explicit TppAxisNode(const TppDimensionOrder& aChildOrder) : Children(aChildOrder) {}

  Integer Id = 0;
  Integer Level = -1;  // -1 for the axis itself
  // The raw values of levels 0 to Level of the record that opened the group: its labels.
  std::vector<Variant> Values;
  // The texts the group's totals were given when it opened (the report's events fire then).
  std::vector<String> Texts;
  // Keyed by the case-folded value.
  std::map<Variant, std::unique_ptr<TppAxisNode>, TppDimensionOrder> Children;
};
