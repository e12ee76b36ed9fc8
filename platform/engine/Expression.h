// Filter expressions: parsed into a typed tree, which is both evaluated directly on a row and
// compiled into an SQL condition that the navigation queries carry. The two must agree; the
// operators and functions share one implementation (ExpressionFunctions) for that reason.
#pragma once

#include "platform/engine/RecordImage.h"
#include "platform/engine/TableSchema.h"

#include <memory>
#include <string>
#include <vector>

// Dates are Julian day numbers, times milliseconds, timestamps day * 86400000 + milliseconds.
enum class ExprType { Text, Number, Date, Time, Timestamp, Logical };

struct ExprValue {
  ExprType type = ExprType::Logical;
  std::string text;  // code-page bytes
  double number = 0;
  bool logical = false;

  static ExprValue OfText(std::string t) { return {ExprType::Text, std::move(t), 0, false}; }
  static ExprValue OfNumber(double n, ExprType type = ExprType::Number) { return {type, {}, n, false}; }
  static ExprValue OfLogical(bool b) { return {ExprType::Logical, {}, 0, b}; }
};

bool IsNumeric(ExprType type);

// AND and OR nodes hold a whole chain of operands, so long lists of conditions stay shallow.
struct ExprNode {
  enum class Kind { Literal, Field, Unary, Binary, Call };
  Kind kind = Kind::Literal;
  ExprType type = ExprType::Logical;
  std::string op;  // operator or upper-case function name
  ExprValue literal;
  int field = -1;
  std::size_t position = 0;  // 1-based, of the token that made the node
  int depth = 1;             // levels of the tree below and including this node
  std::vector<std::unique_ptr<ExprNode>> args;
};

class Expression {
 public:
  // Throws EngineError: AE_EXPRESSION with the position for syntax and type errors, for
  // out-of-range numbers and for texts too complex to evaluate or to compile into SQL;
  // AE_COLUMN_NOT_FOUND for an unknown field.
  static std::unique_ptr<Expression> Parse(const std::string& text, const TableSchema& schema);

  const std::string& Text() const { return text_; }
  const ExprNode& Root() const { return *root_; }

  ExprValue Evaluate(const TableSchema& schema, const RowData& row, bool exact) const;
  bool Matches(const TableSchema& schema, const RowData& row, bool exact) const {
    return Evaluate(schema, row, exact).logical;
  }
  // An SQL condition over the table's columns (using the engine's registered functions).
  // Bracketed, so it can be joined to other conditions as it is.
  std::string ToSql(const TableSchema& schema, bool exact) const;
  // Throws AE_EXPRESSION when SQLite could not read the compiled condition (too deep for its
  // parser or its expression trees).
  void CheckCompiles(const TableSchema& schema) const;

 private:
  std::string text_;
  std::unique_ptr<ExprNode> root_;
};
