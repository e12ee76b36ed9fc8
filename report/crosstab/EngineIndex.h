// The engine's ordered index of one axis (columns or rows) while it reads the records: a tree
// of groups, one level per dimension, each group's subgroups kept in the dimension's order, so
// a record finds its group in time logarithmic in the distinct values of each level (a text
// seen before in constant time). The grid is laid out from it once, after the last record.
#pragma once

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/runtime/Variant.h"

// A dimension value as the index keeps it. A string is held case-folded to lower case: its
// bytes, compared plainly, order as the report's case-insensitive comparison orders the
// strings, so no comparison folds them again. Any other value is held as it is.
struct TppAxisKey {
  bool IsText = false;
  String Folded;  // a string's folded text
  Variant Value;  // any other value
  // The key of a raw value, reusing this key's buffers.
  void Assign(const Variant& aValue);
  // The value the report's comparison sees: a string upper-cased, as the dimension's values
  // have always been compared.
  Variant Normalized() const;
};

// How a dimension orders its values: nulls first or last, the others ascending or descending
// by the report's comparison.
struct TppDimensionOrder {
  bool NullsFirst = false;
  bool Ascending = true;
  bool operator()(const TppAxisKey& a, const TppAxisKey& b) const;
};

struct TppAxisNode {
  explicit TppAxisNode(const TppDimensionOrder& aChildOrder) : Children(aChildOrder) {}

  Integer Id = 0;
  Integer Level = -1;  // -1 for the axis itself
  // The raw values of levels 0 to Level of the record that opened the group: its labels.
  std::vector<Variant> Values;
  // The texts the group's totals were given when it opened (the report's events fire then).
  std::vector<String> Texts;
  std::map<TppAxisKey, std::unique_ptr<TppAxisNode>, TppDimensionOrder> Children;
  // The subgroup each folded text found, so that a text seen before is found by its hash. A
  // text's subgroup is the one the ordered search finds for it: the same text always finds
  // the same subgroup, whatever the kind of the value that opened it.
  std::unordered_map<String, TppAxisNode*> TextChildren;
};
