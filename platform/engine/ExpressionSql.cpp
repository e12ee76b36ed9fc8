// Compiling a filter tree into an SQL condition. Numbers, dates and logicals use SQLite's own
// operators on values made two-valued with ifnull; text goes through the engine's functions so
// that code-page order and the exact switch behave as in the direct evaluator.
//
// SQLite's parser has a small fixed stack and its expression trees a depth limit, so brackets
// are written only where precedence needs them, chains of NOT and unary minus are shortened,
// and long AND/OR chains are split into balanced bracketed groups.
#include "platform/engine/Expression.h"

#include "platform/engine/EngineError.h"
#include "platform/engine/OneShotStatement.h"
#include "platform/engine/SqlFunctions.h"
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

std::string FieldSql(const FieldDef& f, const std::string& column) {
  switch (f.type) {
    case ADS_STRING: return "ads_text(" + column + "," + std::to_string(f.length) + ")";
    case ADS_MEMO:
    case ADS_VARCHAR: return "ads_text(" + column + ",0)";
    case ADS_DATE: return "ads_jdn(" + column + ")";
    case ADS_TIME: return "ads_ms(" + column + ")";
    case ADS_TIMESTAMP: return "ads_ts(" + column + ")";
    case ADS_LOGICAL: return "ifnull(" + column + ",0)";
    // Real, as the evaluator computes: SQLite's integer arithmetic would be exact where doubles round.
    default: return "CAST(ifnull(" + column + ",0) AS REAL)";
  }
}

// SQLite's binding strength of what a node compiles to.
enum Precedence { kOr = 1, kAnd, kNot, kCompare, kAdd, kMultiply, kNegate, kAtom };

bool IsTextComparison(const ExprNode& n) { return n.kind == ExprNode::Kind::Binary && n.args[0]->type == ExprType::Text; }

int PrecedenceOf(const ExprNode& n) {
  switch (n.kind) {
    case ExprNode::Kind::Literal:
    case ExprNode::Kind::Field:
    case ExprNode::Kind::Call: return kAtom;
    case ExprNode::Kind::Unary: return n.op == "NOT" ? kNot : kNegate;
    case ExprNode::Kind::Binary: break;
  }
  if (n.op == "OR") return kOr;
  if (n.op == "AND") return kAnd;
  if (n.op == "+" || n.op == "-") return kAdd;
  if (n.op == "*") return kMultiply;
  return IsTextComparison(n) ? kAtom : kCompare;
}

constexpr std::size_t kGroup = 16;  // operands of an AND/OR chain written without brackets

struct Writer {
  const TableSchema& schema;
  bool exact;
  bool placeholders;  // columns written as NULL, for checking the form without the table
  std::string out;

  void Operand(const ExprNode& n, int least) {
    if (PrecedenceOf(n) >= least) return Node(n);
    out += '(';
    Node(n);
    out += ')';
  }

  void Chain(const ExprNode& n, std::size_t first, std::size_t last) {
    const std::string op = " " + n.op + " ";
    const std::size_t count = last - first;
    if (count <= kGroup) {
      for (std::size_t i = first; i < last; ++i) {
        if (i > first) out += op;
        Operand(*n.args[i], PrecedenceOf(n) + 1);
      }
      return;
    }
    const std::size_t size = (count + kGroup - 1) / kGroup;
    for (std::size_t at = first; at < last; at += size) {
      if (at > first) out += op;
      out += '(';
      Chain(n, at, std::min(last, at + size));
      out += ')';
    }
  }

  void Node(const ExprNode& n) {
    switch (n.kind) {
      case ExprNode::Kind::Literal: out += Literal(n.literal); return;
      case ExprNode::Kind::Field: {
        const FieldDef& f = schema.Fields()[static_cast<std::size_t>(n.field)];
        out += FieldSql(f, placeholders ? std::string("NULL") : f.column);
        return;
      }
      case ExprNode::Kind::Unary: {
        // NOT NOT x and - - x keep their meaning; longer runs only need their parity.
        const ExprNode* operand = &n;
        int run = 0;
        while (operand->kind == ExprNode::Kind::Unary && operand->op == n.op) {
          operand = operand->args[0].get();
          ++run;
        }
        if (n.op == "NOT") out += run % 2 ? "NOT " : "NOT NOT ";
        else out += run % 2 ? "-" : "- -";
        Operand(*operand, n.op == "NOT" ? kCompare : kNegate);
        return;
      }
      case ExprNode::Kind::Call: {
        out += "ads_fn('" + n.op + ":";
        for (const auto& a : n.args) out += TypeLetter(a->type);
        out += '\'';
        for (const auto& a : n.args) {
          out += ',';
          Node(*a);
        }
        out += ')';
        return;
      }
      case ExprNode::Kind::Binary: break;
    }
    if (n.op == "AND" || n.op == "OR") return Chain(n, 0, n.args.size());
    if (IsTextComparison(n)) {
      out += "ads_cmp('" + n.op + "',";
      Node(*n.args[0]);
      out += ',';
      Node(*n.args[1]);
      out += exact ? ",1)" : ",0)";
      return;
    }
    // Arithmetic groups to the left, so a right operand of the same strength needs brackets.
    const int own = PrecedenceOf(n);
    if (own == kCompare) {
      Compared(*n.args[0]);
      out += ' ';
      out += n.op == "==" ? "=" : n.op;
      out += ' ';
      Compared(*n.args[1]);
      return;
    }
    Operand(*n.args[0], own);
    out += ' ' + n.op + ' ';
    Operand(*n.args[1], own + 1);
  }

  // SQLite turns a NaN (infinity minus infinity) into NULL; the evaluator compares it as 0.
  void Compared(const ExprNode& n) {
    const bool maybeNull = IsNumeric(n.type) && n.kind != ExprNode::Kind::Literal && n.kind != ExprNode::Kind::Field;
    if (!maybeNull) return Operand(n, kAdd);
    out += "ifnull(";
    Node(n);
    out += ",0)";
  }
};

// Where the tree is deepest: the best place to point at when it is too complex.
std::size_t DeepestPosition(const ExprNode& root) {
  const ExprNode* n = &root;
  while (!n->args.empty()) {
    const ExprNode* deeper = n->args[0].get();
    for (const auto& a : n->args)
      if (a->depth > deeper->depth) deeper = a.get();
    if (deeper->args.empty()) break;
    n = deeper;
  }
  return n->position ? n->position : 1;
}

}  // namespace

std::string Expression::ToSql(const TableSchema& schema, bool exact) const {
  Writer w{schema, exact, false, "("};
  w.Node(*root_);
  return w.out + ")";
}

void Expression::CheckCompiles(const TableSchema& schema) const {
  struct Handle {
    sqlite3* db = nullptr;
    ~Handle() { sqlite3_close(db); }
  };
  thread_local Handle handle;
  if (handle.db == nullptr) {
    if (OpenEngineDatabase(":memory:", &handle.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX) != SQLITE_OK) {
      sqlite3_close(handle.db);
      handle.db = nullptr;
      RaiseEngineError(AE_STORAGE, "No memory for checking an expression.");
    }
    RegisterEngineFunctions(handle.db);
  }
  Writer w{schema, false, true, {}};
  w.Node(*root_);
  // The navigation queries place the condition a few levels deep among their own; leave room.
  const std::string sql = "SELECT 1 WHERE 1 AND (1 AND (1 AND (" + w.out + ")))";
  if (OneShotStatement(handle.db).TryPrepare(sql) != SQLITE_OK)
    RaiseEngineError(AE_EXPRESSION, "Error in expression at position " + std::to_string(DeepestPosition(*root_)) +
                                        ": the expression is too complex.");
}
