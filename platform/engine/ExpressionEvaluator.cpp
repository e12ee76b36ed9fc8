// Direct evaluation of a filter tree on a row: the reference the SQL translation is tested against.
#include "platform/engine/Expression.h"

#include "platform/engine/ExpressionFunctions.h"

#include <cmath>

namespace {

// Works out the value of a parsed filter for one row by walking its tree recursively. Eval handles
// each node by its kind: FieldValue reads typed values out of the row's bytes, and operators
// combine the operands' results through CompareNumbers or the shared ExpressionFunctions. Operand
// types are not checked here, so the tree must already have passed the type checks of Parse.
// Nothing is kept between calls.
ExprValue FieldValue(const FieldDef& f, const RowData& row, ExprType type) {
  using namespace RecordImage;
  const auto* at = reinterpret_cast<const unsigned char*>(row.image.data()) + f.offset;
  if (f.IsBlob()) {
    const auto& blob = row.blobs[static_cast<std::size_t>(f.blobSlot)];
    // A blob without a value reads as empty text.
    return ExprValue::OfText(blob ? *blob : std::string());
  }
  if (f.type == ADS_STRING) {
    std::string text(reinterpret_cast<const char*>(at), f.length);
    // Zero bytes count as blanks, and the text keeps the full field length including its padding.
    for (char& c : text)
      if (c == '\0') c = ' ';
    return ExprValue::OfText(std::move(text));
  }
  if (f.type == ADS_LOGICAL) return ExprValue::OfLogical(*at == 'T');
  // A null number, date or time counts as 0 and keeps the node's type, so comparisons need no
  // third, unknown result.
  if (IsNull(f, at)) return ExprValue::OfNumber(0, type);
  switch (f.type) {
    case ADS_NUMERIC: {
      double v = 0;
      ParseNumeric(at, f.length, v);
      return ExprValue::OfNumber(v);
    }
    case ADS_DOUBLE:
    case ADS_CURDOUBLE: return ExprValue::OfNumber(ReadDouble(at));
    case ADS_SHORTINT: return ExprValue::OfNumber(ReadInt16(at));
    case ADS_TIMESTAMP:
      // The day is in the first four bytes and the milliseconds in the next four. Converting to
      // double before multiplying avoids integer overflow: day 2415019 with 1000 ms gives
      // 208657641601000.
      return ExprValue::OfNumber(static_cast<double>(ReadInt32(at)) * 86400000.0 + ReadInt32(at + 4), type);
    default: return ExprValue::OfNumber(ReadInt32(at), type);
  }
}

bool CompareNumbers(const std::string& op, double a, double b) {
  // As the compiled condition: SQLite keeps no NaN, it becomes NULL and is compared as 0.
  if (std::isnan(a)) a = 0;
  if (std::isnan(b)) b = 0;
  if (op == "=" || op == "==") return a == b;
  if (op == "<>") return a != b;
  if (op == "<") return a < b;
  if (op == "<=") return a <= b;
  if (op == ">") return a > b;
  // Whatever operator was not matched above is taken as ">=".
  return a >= b;
}

ExprValue Eval(const ExprNode& n, const TableSchema& schema, const RowData& row, bool exact) {
  switch (n.kind) {
    case ExprNode::Kind::Literal: return n.literal;
    case ExprNode::Kind::Field: return FieldValue(schema.Fields()[static_cast<std::size_t>(n.field)], row, n.type);
    case ExprNode::Kind::Unary: {
      ExprValue v = Eval(*n.args[0], schema, row, exact);
      if (n.op == "NOT") return ExprValue::OfLogical(!v.logical);
      return ExprValue::OfNumber(-v.number);
    }
    case ExprNode::Kind::Call: {
      std::vector<ExprValue> args;
      // Arguments are all evaluated before the call, unlike the operands of AND and OR.
      for (const auto& a : n.args) args.push_back(Eval(*a, schema, row, exact));
      ExprValue result = ExpressionFunctions::Call(n.op, args);
      // The function's numeric result takes the type set on the node, so a date or time result
      // keeps its meaning for the parent node.
      if (IsNumeric(n.type)) result.type = n.type;
      return result;
    }
    case ExprNode::Kind::Binary: break;
  }
  if (n.op == "AND" || n.op == "OR") {
    // A chain stops at the first operand that decides it.
    const bool decides = n.op == "OR";
    for (const auto& a : n.args)
      if (Eval(*a, schema, row, exact).logical == decides) return ExprValue::OfLogical(decides);
    // No operand decided the chain, so AND is true and OR is false.
    return ExprValue::OfLogical(!decides);
  }
  ExprValue a = Eval(*n.args[0], schema, row, exact);
  ExprValue b = Eval(*n.args[1], schema, row, exact);
  if (n.op == "+") return ExprValue::OfNumber(a.number + b.number, n.type);
  if (n.op == "-") return ExprValue::OfNumber(a.number - b.number, n.type);
  if (n.op == "*") return ExprValue::OfNumber(a.number * b.number, n.type);
  // The left operand alone selects the kind of comparison; the right one is expected to have a
  // matching type.
  if (a.type == ExprType::Text) return ExprValue::OfLogical(ExpressionFunctions::CompareText(n.op, a.text, b.text, exact));
  // Logical values are compared as 0 and 1, so false is less than true.
  if (a.type == ExprType::Logical) return ExprValue::OfLogical(CompareNumbers(n.op, a.logical, b.logical));
  return ExprValue::OfLogical(CompareNumbers(n.op, a.number, b.number));
}

}  // namespace

ExprValue Expression::Evaluate(const TableSchema& schema, const RowData& row, bool exact) const {
  return Eval(*root_, schema, row, exact);
}
