// A binary filter expression read against a cursor's fields and evaluated on record images.
// The blob: a 10-byte header (version 1, total size, node count, start of the nodes, start of
// the literals), 14-byte nodes (binary operators, field references by name, typed constants)
// and a literal area. Everything is checked when the blob is read, so evaluating never reads
// outside the blob and never meets an operand it cannot give a meaning:
// - a field is found by the name its node points to, ignoring case;
// - strings compare byte-wise and case-sensitively after the field's trailing blanks are
//   removed; a blank string field reads as empty text;
// - numbers, dates, times and date-times compare by value; a comparison with a blank
//   number, date, time or boolean field is false;
// - arithmetic works on numbers only; a lone boolean field stands for its value.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/dbtables/EngineFieldValues.h"

class TFilterExpression {
 public:
  // The expression of blob over fields, or null with reason saying why it has no meaning.
  static std::unique_ptr<TFilterExpression> Read(std::span<const Byte> blob, const TACEFieldDefs& fields,
                                                 String& reason);
  ~TFilterExpression();
  // Whether the record image (laid out as the fields say) passes.
  bool Accepts(const Byte* record) const;

  struct Node;
  struct Value;

 private:
  TFilterExpression();
  Value Evaluate(Integer node, const Byte* record) const;
  bool Truth(Integer node, const Byte* record) const;

  std::vector<Node> nodes_;
  std::vector<TACEFieldDef> fields_;
  Integer root_ = -1;
};
