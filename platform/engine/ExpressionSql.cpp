// Compiling a filter tree into an SQL condition. Numbers, dates and logicals use SQLite's own
// operators on values made two-valued with ifnull; text goes through the engine's functions so
// that code-page order and the exact switch behave as in the direct evaluator.
#include "platform/engine/Expression.h"

#include "platform/runtime/NumberText.h"

namespace {

char TypeLetter(ExprType t) {
  switch (t) {
    case ExprType::Text: return 'T';
    case ExprType::Number: return 'N';
    case ExprType::Date: return 'D';
    case ExprType::Time: return 'I';
    case ExprType::Timestamp: return 'S';
    case ExprType::Logical: return 'L';
  }
  return 'N';
}

std::string BlobLiteral(const std::string& bytes) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "X'";
  for (unsigned char c : bytes) {
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out + "'";
}

std::string Literal(const ExprValue& v) {
  if (v.type == ExprType::Text) return BlobLiteral(v.text);
  if (v.type == ExprType::Logical) return v.logical ? "1" : "0";
  std::string text = FloatToCText(v.number, 17);
  // Keep a real literal real, so SQLite does integer arithmetic only where the evaluator could too.
  if (text.find_first_of(".en") == std::string::npos) text += ".0";
  return text;
}

std::string FieldSql(const FieldDef& f) {
  switch (f.type) {
    case ADS_STRING: return "ads_text(" + f.column + "," + std::to_string(f.length) + ")";
    case ADS_MEMO:
    case ADS_VARCHAR: return "ads_text(" + f.column + ",0)";
    case ADS_DATE: return "ads_jdn(" + f.column + ")";
    case ADS_TIME: return "ads_ms(" + f.column + ")";
    case ADS_TIMESTAMP: return "ads_ts(" + f.column + ")";
    default: return "ifnull(" + f.column + ",0)";
  }
}

std::string Sql(const ExprNode& n, const TableSchema& schema, bool exact) {
  switch (n.kind) {
    case ExprNode::Kind::Literal: return Literal(n.literal);
    case ExprNode::Kind::Field: return FieldSql(schema.Fields()[static_cast<std::size_t>(n.field)]);
    case ExprNode::Kind::Unary:
      return n.op == "NOT" ? "(NOT " + Sql(*n.args[0], schema, exact) + ")" : "(-" + Sql(*n.args[0], schema, exact) + ")";
    case ExprNode::Kind::Call: {
      std::string signature = n.op + ":";
      for (const auto& a : n.args) signature += TypeLetter(a->type);
      std::string out = "ads_fn('" + signature + "'";
      for (const auto& a : n.args) out += "," + Sql(*a, schema, exact);
      return out + ")";
    }
    case ExprNode::Kind::Binary: break;
  }
  const std::string left = Sql(*n.args[0], schema, exact);
  const std::string right = Sql(*n.args[1], schema, exact);
  if (n.op == "AND" || n.op == "OR") return "(" + left + " " + n.op + " " + right + ")";
  if (n.args[0]->type == ExprType::Text)
    return "ads_cmp('" + n.op + "'," + left + "," + right + "," + (exact ? "1" : "0") + ")";
  std::string op = n.op == "==" ? "=" : n.op;
  return "(" + left + " " + op + " " + right + ")";
}

}  // namespace

std::string Expression::ToSql(const TableSchema& schema, bool exact) const { return Sql(*root_, schema, exact); }
