/*
 * Reads a binary filter into a list of typed nodes and evaluates that list on record images.
 * BlobReader checks the header, then descends from the first node, appending operands before the
 * operator that uses them and settling each node's kind on the way. Accepts starts at the root:
 * Truth decides conditions and calls Evaluate for operand values. Evaluation repeats none of the
 * reader's checks, so a node list must not be used unless Read has succeeded.
 */
#include "platform/dbtables/FilterExpression.h"

#include <cstring>

#include "platform/data/Bcd.h"

namespace {

// The header is five 16-bit words. A node is two 32-bit words (class and operator) followed by
// three 16-bit words whose meaning depends on the class: 8 + 6 = 14 bytes.
constexpr UNSIGNED32 HeaderSize = 10;
constexpr UNSIGNED32 NodeSize = 14;
constexpr UNSIGNED32 BinaryClass = 2, FieldClass = 4, ConstantClass = 5;
constexpr double FilterMsPerDay = 86400000.0;

enum class Kind { String, Number, Date, Time, DateTime, Boolean };

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::String: return "a string";
    case Kind::Number: return "a number";
    case Kind::Date: return "a date";
    case Kind::Time: return "a time";
    case Kind::DateTime: return "a date-time";
    case Kind::Boolean: return "a boolean";
  }
  return "a value";
}

// The values are those stored in the blob: the comparisons run from 3 to 8 and the arithmetic
// operators from 16 to 19. IsComparison and IsArithmetic test these as ranges, so the order and
// the gaps must stay.
enum Operator : UNSIGNED32 {
  opEqual = 3, opNotEqual, opGreater, opLess, opGreaterOrEqual, opLessOrEqual,
  opAnd = 10, opOr = 11,
  opAdd = 16, opSubtract, opMultiply, opDivide
};

bool IsComparison(UNSIGNED32 op) { return op >= opEqual && op <= opLessOrEqual; }
bool IsArithmetic(UNSIGNED32 op) { return op >= opAdd && op <= opDivide; }

// Copies rather than casts, because values in the blob and in records need not be aligned. The
// bytes are taken in the machine's own order, which has to be little-endian.
template <typename T>
T LoadLe(const Byte* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// Answers false for a type that filters cannot compare and leaves kind as it was; ReadNode then
// refuses the whole expression.
bool KindOfField(TFieldType type, Kind& kind) {
  switch (type) {
    case ftString:
    case ftFixedChar: kind = Kind::String; return true;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftLargeint: kind = Kind::Number; return true;
    case ftDate: kind = Kind::Date; return true;
    case ftTime: kind = Kind::Time; return true;
    case ftDateTime: kind = Kind::DateTime; return true;
    case ftBoolean: kind = Kind::Boolean; return true;
    default: return false;
  }
}

// Dates and date-times compare on one scale: milliseconds from day 1.
bool IsMoment(Kind kind) { return kind == Kind::Date || kind == Kind::DateTime; }
// A plain time stays apart from both: its milliseconds count from midnight, so matching it with a
// date would compare unrelated scales.
bool Comparable(Kind a, Kind b) { return a == b || (IsMoment(a) && IsMoment(b)); }

}  // namespace

// Children are indexes into the expression's node list, with -1 for none, and stand before their
// parent. The field index refers to the expression's own copies of the field definitions, not to
// the engine's field number.
struct TFilterExpression::Node {
  enum Type { Binary, Field, Constant } type = Constant;
  UNSIGNED32 op = 0;
  Integer left = -1, right = -1;
  Kind kind = Kind::Number;
  bool truth = false;  // gives a truth value rather than an operand
  Integer field = -1;
  String text;
  double number = 0;
};

// The result of an operand. When blank is set the other members carry no meaning; otherwise
// strings use text and the remaining kinds use number, with booleans as 0 or 1.
struct TFilterExpression::Value {
  bool blank = true;
  Kind kind = Kind::Number;
  String text;
  double number = 0;
};

namespace {

// Reads the nodes of a blob into an expression's node list, checking every size and offset.
class BlobReader {
 public:
  BlobReader(std::span<const Byte> blob, const TACEFieldDefs& fields, std::vector<TFilterExpression::Node>& nodes,
             std::vector<TACEFieldDef>& used)
      : blob_(blob), fields_(fields), nodes_(nodes), used_(used) {}

  // Checks the header before any node is touched; ReadNode relies on the area limits set here.
  bool Read(Integer& root, String& reason) {
    if (blob_.size() < HeaderSize) return Fail(reason, "the filter expression is shorter than its header");
    const UNSIGNED32 version = LoadLe<UNSIGNED16>(&blob_[0]);
    total_ = LoadLe<UNSIGNED16>(&blob_[2]);
    count_ = LoadLe<UNSIGNED16>(&blob_[4]);
    nodeStart_ = LoadLe<UNSIGNED16>(&blob_[6]);
    literalStart_ = LoadLe<UNSIGNED16>(&blob_[8]);
    if (version != 1) return Fail(reason, "the filter expression has an unknown version");
    if (total_ > blob_.size()) return Fail(reason, "the filter expression is shorter than its header says");
    // Three nodes starting at byte 10 end at 10 + 14 * 3 = 52, so the literals may start at 52 or
    // later. The fields are 16 bits wide and are summed in 32, so the sum cannot wrap.
    if (count_ == 0 || nodeStart_ < HeaderSize || nodeStart_ + NodeSize * count_ > literalStart_ ||
        literalStart_ > total_)
      return Fail(reason, "the filter expression's node and literal areas do not fit in it");
    // The root is the node at offset 0 of the node area.
    return ReadNode(0, 0, root, reason);
  }

 private:
  static bool Fail(String& reason, const String& text) {
    reason = text;
    return false;
  }

  // The NUL-terminated text at offset of the literal area.
  bool LiteralText(UNSIGNED32 offset, String& text) {
    // The search stops at the size the header states, even if the blob is longer; text with no NUL
    // before that point is refused.
    const UNSIGNED32 start = literalStart_ + offset;
    for (UNSIGNED32 at = start; at < total_; ++at)
      if (blob_[at] == 0) {
        text.assign(reinterpret_cast<const char*>(&blob_[start]), at - start);
        return true;
      }
    return false;
  }

  bool ReadNode(UNSIGNED32 offset, UNSIGNED32 depth, Integer& index, String& reason) {
    // Offsets count from the start of the node area, so valid ones are 0, 14, 28 and so on. A path
    // deeper than the number of nodes must have met one twice, so the depth test ends expressions
    // that refer back to themselves.
    if (offset % NodeSize != 0 || offset / NodeSize >= count_ || depth >= count_)
      return Fail(reason, "a node of the filter expression points outside its node area");
    const Byte* at = &blob_[nodeStart_ + offset];
    TFilterExpression::Node node;
    const UNSIGNED32 nodeClass = LoadLe<UNSIGNED32>(at);
    if (nodeClass == BinaryClass) {
      node.type = TFilterExpression::Node::Binary;
      node.op = LoadLe<UNSIGNED32>(at + 4);
      Integer left = -1, right = -1;
      // Both operands are appended before this node, and TypeBinary needs them there. The node is
      // kept in a local until then, since appending can move the list's storage.
      if (!ReadNode(LoadLe<UNSIGNED16>(at + 8), depth + 1, left, reason) ||
          !ReadNode(LoadLe<UNSIGNED16>(at + 10), depth + 1, right, reason))
        return false;
      node.left = left;
      node.right = right;
      if (!TypeBinary(node, reason)) return false;
    } else if (nodeClass == FieldClass) {
      node.type = TFilterExpression::Node::Field;
      String name;
      if (!LiteralText(LoadLe<UNSIGNED16>(at + 10), name))
        return Fail(reason, "a field name of the filter expression lies outside it");
      const Integer field = fields_.IndexOfName(name);
      if (field < 0) return Fail(reason, "the filter expression names a field the table lacks: " + name);
      if (!KindOfField(AdsFieldTypeOf(fields_.GetItem(field)), node.kind))
        return Fail(reason, "field " + name + " cannot be compared in a filter expression");
      // The index is taken before the definition is appended. A field named twice in the
      // expression gets two copies.
      node.field = static_cast<Integer>(used_.size());
      used_.push_back(fields_.GetItem(field));
      node.text = name;
      // A boolean field can serve as a condition by itself, yet it remains a value that can be
      // compared with another boolean.
      node.truth = node.kind == Kind::Boolean;
    } else if (nodeClass == ConstantClass) {
      if (!ReadConstant(at, node, reason)) return false;
    } else {
      return Fail(reason, "the filter expression has a node of an unknown class");
    }
    index = static_cast<Integer>(nodes_.size());
    nodes_.push_back(std::move(node));
    return true;
  }

  // The node holds the type at byte 8, the size at 10 and the offset in the literal area at 12.
  // Each value ends up as text or as a double, so evaluation need not know the stored type.
  bool ReadConstant(const Byte* at, TFilterExpression::Node& node, String& reason) {
    node.type = TFilterExpression::Node::Constant;
    const UNSIGNED32 type = LoadLe<UNSIGNED16>(at + 8);
    const UNSIGNED32 size = LoadLe<UNSIGNED16>(at + 10);
    const UNSIGNED32 start = literalStart_ + LoadLe<UNSIGNED16>(at + 12);
    if (start + size > total_) return Fail(reason, "a constant of the filter expression lies outside it");
    const Byte* value = &blob_[start];
    // Sets the kind and demands the exact size, so that the load that follows stays within the
    // constant.
    auto sized = [&](UNSIGNED32 expected, Kind kind) {
      node.kind = kind;
      return size == expected ? true : Fail(reason, "a constant of the filter expression has the wrong size");
    };
    switch (type) {
      case 1:
        node.kind = Kind::String;
        // The last byte must be NUL, and the text ends at the first one: six bytes holding "ab",
        // NUL, "cd", NUL give "ab".
        if (size == 0 || value[size - 1] != 0) return Fail(reason, "a text constant of the filter expression is not ended");
        node.text.assign(reinterpret_cast<const char*>(value), strnlen(reinterpret_cast<const char*>(value), size));
        return true;
      case 7:
        if (!sized(8, Kind::Number)) return false;
        node.number = LoadLe<double>(value);
        return true;
      case 8: {
        if (!sized(sizeof(TBcd), Kind::Number)) return false;
        TBcd bcd;
        std::memcpy(&bcd, value, sizeof bcd);
        Currency amount;
        if (!BCDToCurr(bcd, amount)) return Fail(reason, "a decimal constant of the filter expression is malformed");
        node.number = amount.ToDouble();
        return true;
      }
      case 6:
        if (!sized(4, Kind::Number)) return false;
        node.number = LoadLe<SIGNED32>(value);
        return true;
      case 5:
        if (!sized(2, Kind::Number)) return false;
        node.number = LoadLe<int16_t>(value);
        return true;
      case 11:
        if (!sized(8, Kind::DateTime)) return false;
        // Date-times are stored in milliseconds already, while the dates below are in days and get
        // scaled: day 3 becomes 259200000.
        node.number = LoadLe<double>(value);
        return true;
      case 2:
        if (!sized(4, Kind::Date)) return false;
        node.number = LoadLe<SIGNED32>(value) * FilterMsPerDay;
        return true;
      case 10:
        if (!sized(4, Kind::Time)) return false;
        node.number = LoadLe<SIGNED32>(value);
        return true;
      case 4:
        if (!sized(2, Kind::Boolean)) return false;
        // Non-zero values become 1, so a stored -1 equals the 1 that a true boolean field yields.
        node.number = LoadLe<int16_t>(value) != 0 ? 1 : 0;
        return true;
      default: return Fail(reason, "a constant of the filter expression has an unknown type");
    }
  }

  // Decides whether the operator gives a condition or a number and refuses operands that do not
  // suit it. The references stay valid because nothing is appended to the list here.
  bool TypeBinary(TFilterExpression::Node& node, String& reason) {
    const TFilterExpression::Node& left = nodes_[static_cast<size_t>(node.left)];
    const TFilterExpression::Node& right = nodes_[static_cast<size_t>(node.right)];
    if (node.op == opAnd || node.op == opOr) {
      // Truth is set for comparisons, for AND and OR and for boolean fields, but not for
      // constants, so a boolean constant must be compared with something to act as a condition.
      if (!left.truth || !right.truth) return Fail(reason, "AND and OR of the filter expression need conditions on both sides");
      node.truth = true;
      return true;
    }
    // Refuses operands such as the bracketed part of (A = B) = C. A boolean field passes, being a
    // field node, and arithmetic passes because it does not give a truth value.
    if (left.truth && left.type == TFilterExpression::Node::Binary)
      return Fail(reason, "a condition of the filter expression stands where a value is needed");
    if (right.truth && right.type == TFilterExpression::Node::Binary)
      return Fail(reason, "a condition of the filter expression stands where a value is needed");
    if (IsArithmetic(node.op)) {
      if (left.kind != Kind::Number || right.kind != Kind::Number)
        return Fail(reason, String("arithmetic in a filter expression works on numbers only, not on ") +
                                KindName(left.kind != Kind::Number ? left.kind : right.kind));
      node.kind = Kind::Number;
      return true;
    }
    if (!IsComparison(node.op)) return Fail(reason, "the filter expression has an unknown operator");
    if (!Comparable(left.kind, right.kind))
      return Fail(reason, String("the filter expression compares ") + KindName(left.kind) + " with " +
                              KindName(right.kind));
    node.truth = true;
    return true;
  }

  std::span<const Byte> blob_;
  const TACEFieldDefs& fields_;
  std::vector<TFilterExpression::Node>& nodes_;
  std::vector<TACEFieldDef>& used_;
  UNSIGNED32 total_ = 0, count_ = 0, nodeStart_ = 0, literalStart_ = 0;
};

}  // namespace

TFilterExpression::TFilterExpression() = default;
TFilterExpression::~TFilterExpression() = default;

std::unique_ptr<TFilterExpression> TFilterExpression::Read(std::span<const Byte> blob, const TACEFieldDefs& fields,
                                                           String& reason) {
  std::unique_ptr<TFilterExpression> expression(new TFilterExpression());
  BlobReader reader(blob, fields, expression->nodes_, expression->fields_);
  if (!reader.Read(expression->root_, reason)) return nullptr;
  // A single constant or a bare sum is well formed but cannot accept or reject a record, so it is
  // refused here.
  if (!expression->nodes_[static_cast<size_t>(expression->root_)].truth) {
    reason = "the filter expression is no condition";
    return nullptr;
  }
  return expression;
}

bool TFilterExpression::Accepts(const Byte* record) const { return Truth(root_, record); }

// Gives the value of a constant, a field or an arithmetic node. Comparisons, AND and OR belong to
// Truth; its operator switch would take them for a division.
TFilterExpression::Value TFilterExpression::Evaluate(Integer index, const Byte* record) const {
  const Node& node = nodes_[static_cast<size_t>(index)];
  Value value;
  value.kind = node.kind;
  switch (node.type) {
    case Node::Constant:
      value.blank = false;
      value.text = node.text;
      value.number = node.number;
      return value;
    case Node::Field: {
      const TACEFieldDef& def = fields_[static_cast<size_t>(node.field)];
      const Byte* raw = record + def.Offset;
      // Emptiness is tested by the rules for ADT tables, whatever table the record comes from.
      if (detail::IsFieldEmpty(raw, def.Length, def.FieldType, ADS_ADT)) {
        // A blank text is an empty one; other blanks have no value.
        value.blank = node.kind != Kind::String;
        return value;
      }
      // The native form can be longer than the raw one: a date of 3 raw bytes decodes to 4, and a
      // number may need 8. The 9 spare bytes cover that and the NUL after a text of full length.
      std::vector<Byte> data(def.Length + 9);
      // Bytes that cannot be decoded leave the value blank, for text fields too, so a comparison
      // using it fails.
      if (!detail::DecodeField(def, AdsFieldTypeOf(def), raw, data.data())) return value;
      value.blank = false;
      switch (AdsFieldTypeOf(def)) {
        case ftString: {
          value.text.assign(reinterpret_cast<const char*>(data.data()), strnlen(reinterpret_cast<const char*>(data.data()), def.Length));
          // For a text of blanks alone the search finds nothing, and npos + 1 wraps to 0, which
          // erases it all.
          value.text.erase(value.text.find_last_not_of(' ') + 1);
          break;
        }
        case ftSmallint: value.number = LoadLe<int16_t>(data.data()); break;
        case ftInteger:
        case ftAutoInc: value.number = LoadLe<SIGNED32>(data.data()); break;
        case ftBoolean: value.number = LoadLe<int16_t>(data.data()) != 0 ? 1 : 0; break;
        case ftDate: value.number = LoadLe<SIGNED32>(data.data()) * FilterMsPerDay; break;
        case ftTime: value.number = LoadLe<SIGNED32>(data.data()); break;
        default: value.number = LoadLe<double>(data.data()); break;
      }
      return value;
    }
    case Node::Binary: break;
  }
  const Value left = Evaluate(node.left, record);
  const Value right = Evaluate(node.right, record);
  // A blank operand makes the whole calculation blank, and the comparison above it then fails.
  if (left.blank || right.blank) return value;
  value.blank = false;
  switch (node.op) {
    case opAdd: value.number = left.number + right.number; break;
    case opSubtract: value.number = left.number - right.number; break;
    case opMultiply: value.number = left.number * right.number; break;
    default:
      if (right.number == 0) value.blank = true;  // no value rather than an infinity
      else value.number = left.number / right.number;
      break;
  }
  return value;
}

bool TFilterExpression::Truth(Integer index, const Byte* record) const {
  const Node& node = nodes_[static_cast<size_t>(index)];
  // Read admits a field as a condition just when it is boolean, so the number here is 0 or 1. A
  // blank one counts as false.
  if (node.type == Node::Field) {
    const Value value = Evaluate(index, record);
    return !value.blank && value.number != 0;
  }
  // The right side is skipped when the left one already decides the result.
  if (node.op == opAnd) return Truth(node.left, record) && Truth(node.right, record);
  if (node.op == opOr) return Truth(node.left, record) || Truth(node.right, record);
  const Value left = Evaluate(node.left, record);
  const Value right = Evaluate(node.right, record);
  // This covers "not equal" as well: a blank number is neither equal nor unequal to 5.
  if (left.blank || right.blank) return false;
  int order = 0;
  if (left.kind == Kind::String) {
    // The shared length is compared first and then the shorter text comes first, so "AB" is less
    // than "ABC". The right side is text too, since the reader refused mixed kinds.
    const int compared = std::memcmp(left.text.data(), right.text.data(), std::min(left.text.size(), right.text.size()));
    order = compared != 0 ? compared : left.text.size() < right.text.size() ? -1 : left.text.size() > right.text.size() ? 1 : 0;
  } else {
    order = left.number < right.number ? -1 : left.number > right.number ? 1 : 0;
  }
  switch (node.op) {
    case opEqual: return order == 0;
    case opNotEqual: return order != 0;
    case opGreater: return order > 0;
    case opLess: return order < 0;
    case opGreaterOrEqual: return order >= 0;
    // What remains is "less or equal"; unknown operators were refused on reading.
    default: return order <= 0;
  }
}
