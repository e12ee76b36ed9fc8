// Parsing filter texts into a typed tree: recursive descent over the grammar of .OR., .AND.,
// .NOT., comparisons, + - * / and function calls.
#include "platform/engine/Expression.h"

#include "platform/engine/EngineError.h"
#include "platform/engine/ExpressionFunctions.h"
#include "platform/runtime/NumberText.h"
#include "platform/runtime/Strings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

// Dates, times and timestamps are stored as numbers, so they take part in arithmetic and numeric
// comparison. Text and Logical do not.
bool IsNumeric(ExprType type) {
  return type == ExprType::Number || type == ExprType::Date || type == ExprType::Time || type == ExprType::Timestamp;
}

namespace {

// Evaluating, compiling and destroying a tree walk it recursively; deeper trees are refused.
constexpr int kMaxTreeDepth = 400;

enum class Tok { End, Number, Text, Name, Op, LParen, RParen, Comma, And, Or, Not, True, False };

struct Token {
  Tok kind = Tok::End;
  std::string text;
  std::size_t position = 0;  // 1-based, for messages
};

// Each grammar level is a method that calls the next tighter one, from Or down to Primary, and
// leaves token_ on the first token it did not use. Types are checked as nodes are built, so a
// finished tree needs no second pass. The parser keeps references to the text and the schema, and
// both must outlive it.
class Parser {
 public:
  // Reading the first token here sets up the rule that token_ always holds the next unread token.
  Parser(const std::string& text, const TableSchema& schema) : text_(text), schema_(schema) { Advance(); }

  std::unique_ptr<ExprNode> ParseAll() {
    auto root = Or();
    // Or stops at the first token it cannot use, so anything left over, such as a stray closing
    // bracket, is reported here.
    if (token_.kind != Tok::End) Fail("unexpected \"" + token_.text + "\"");
    // A filter must yield true or false: "1 + 2" parses well but is refused, with the message
    // pointing at the start.
    if (root->type != ExprType::Logical) Fail("the expression is not a condition", 1);
    return root;
  }

 private:
  // Position 0 stands for the current token. Callers that have already read on must pass the
  // position they saved, or the message points too far right.
  [[noreturn]] void Fail(const std::string& what, std::size_t position = 0) {
    RaiseEngineError(AE_EXPRESSION, "Error in expression at position " +
                                        std::to_string(position ? position : token_.position) + ": " + what + ".");
  }

  // Bytes from 0x80 up are accepted so that names may hold code-page letters. The cast matters
  // because isalnum is undefined for negative values.
  static bool NameChar(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '%' || u >= 0x80;
  }

  void Advance() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    // The position is set before anything can fail, so messages about a bad character or an open
    // quote point at this token.
    token_ = Token{Tok::End, {}, at_ + 1};
    if (at_ >= text_.size()) return;
    char c = text_[at_];
    if (c == '\'' || c == '"') {
      // There is no escape for a quote inside a text; the other kind of quote has to enclose it,
      // as in "it's".
      std::size_t close = text_.find(c, at_ + 1);
      if (close == std::string::npos) Fail("the text is not closed");
      token_.kind = Tok::Text;
      token_.text = text_.substr(at_ + 1, close - at_ - 1);
      at_ = close + 1;
      return;
    }
    if (c == '.') {
      // .T. .F. .TRUE. .FALSE. .AND. .OR. .NOT., or a number such as .5
      std::size_t close = text_.find('.', at_ + 1);
      if (close != std::string::npos) {
        std::string word = UpperCase(text_.substr(at_ + 1, close - at_ - 1));
        Tok kind = word == "T" || word == "TRUE" ? Tok::True
                   : word == "F" || word == "FALSE" ? Tok::False
                   : word == "AND" ? Tok::And
                   : word == "OR" ? Tok::Or
                   : word == "NOT" ? Tok::Not
                                     : Tok::End;
        // An unknown word between two dots is not an error yet. In ".5 + 1.5" the word found is "5
        // + 1", so control falls through to the number branch.
        if (kind != Tok::End) {
          token_.kind = kind;
          token_.text = text_.substr(at_, close - at_ + 1);
          at_ = close + 1;
          return;
        }
      }
    }
    // Digits and dots are taken greedily, so "1.2.3" becomes one token, and Primary leaves it to
    // CTextToFloat whether that is a number.
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '.' && at_ + 1 < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_ + 1])))) {
      std::size_t end = at_;
      while (end < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[end])) || text_[end] == '.')) ++end;
      // The exponent is taken only if a digit follows: "2e5" is one number, while "2e" is the
      // number 2 followed by the name "e".
      if (end < text_.size() && (text_[end] == 'e' || text_[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (exponent < text_.size() && (text_[exponent] == '+' || text_[exponent] == '-')) ++exponent;
        if (exponent < text_.size() && std::isdigit(static_cast<unsigned char>(text_[exponent]))) {
          end = exponent;
          while (end < text_.size() && std::isdigit(static_cast<unsigned char>(text_[end]))) ++end;
        }
      }
      token_.kind = Tok::Number;
      token_.text = text_.substr(at_, end - at_);
      at_ = end;
      return;
    }
    if (NameChar(c)) {
      std::size_t end = at_;
      while (end < text_.size() && NameChar(text_[end])) ++end;
      token_.text = text_.substr(at_, end - at_);
      std::string word = UpperCase(token_.text);
      // AND, OR and NOT also work without dots, in any case, so columns with those names cannot be
      // reached. T and TRUE without dots remain ordinary names.
      token_.kind = word == "AND" ? Tok::And : word == "OR" ? Tok::Or : word == "NOT" ? Tok::Not : Tok::Name;
      at_ = end;
      return;
    }
    // Order matters: two-character operators come before their first characters, otherwise "<="
    // would be read as "<" and "=", and "!=" as NOT and "=".
    static const char* const ops[] = {"==", "<>", "!=", "<=", ">=", "=", "<", ">", "#", "$", "+", "-", "*", "/", "!"};
    for (const char* op : ops) {
      std::string o(op);
      if (text_.compare(at_, o.size(), o) == 0) {
        token_.kind = o == "!" ? Tok::Not : Tok::Op;
        token_.text = o;
        at_ += o.size();
        return;
      }
    }
    if (c == '(' || c == ')' || c == ',') {
      token_.kind = c == '(' ? Tok::LParen : c == ')' ? Tok::RParen : Tok::Comma;
      token_.text = std::string(1, c);
      ++at_;
      return;
    }
    Fail(std::string("unexpected character \"") + c + "\"");
  }

  // Pass the saved position of the operator or name; with 0 the node gets that of the current
  // token, which is usually already past it.
  std::unique_ptr<ExprNode> Make(ExprNode::Kind kind, ExprType type, std::string op,
                                 std::size_t position = 0) {
    auto node = std::make_unique<ExprNode>();
    node->kind = kind;
    node->type = type;
    node->op = std::move(op);
    node->position = position ? position : token_.position;
    return node;
  }

  // Children must be added through here, since this keeps depth one above the deepest child and
  // enforces the limit that protects the recursive walks. The node takes ownership of the child.
  void Adopt(ExprNode& node, std::unique_ptr<ExprNode> child) {
    node.depth = std::max(node.depth, child->depth + 1);
    if (node.depth > kMaxTreeDepth) Fail("the expression is too complex", node.position);
    node.args.push_back(std::move(child));
  }

  // "A OR B OR C" becomes one OR node with three operands, so a long chain adds operands and not
  // depth. Only the left side is merged: "A OR (B OR C)" keeps its inner node.
  std::unique_ptr<ExprNode> Logical(std::unique_ptr<ExprNode> left, std::unique_ptr<ExprNode> right, const char* op,
                                    std::size_t position) {
    if (left->type != ExprType::Logical || right->type != ExprType::Logical)
      Fail(std::string(op) + " needs conditions on both sides", position);
    // A chain of one operator is one node.
    if (left->kind == ExprNode::Kind::Binary && left->op == op) {
      Adopt(*left, std::move(right));
      return left;
    }
    auto node = Make(ExprNode::Kind::Binary, ExprType::Logical, op, position);
    Adopt(*node, std::move(left));
    Adopt(*node, std::move(right));
    return node;
  }

  // Brackets and function arguments both come back through this method, so counting here bounds
  // their nesting. depth_ is shared with Not and Unary, which recurse on their own, and each must
  // lower it again on the way out.
  std::unique_ptr<ExprNode> Or() {
    // Nesting is bounded so a hostile text cannot exhaust the stack.
    if (++depth_ > 200) Fail("the expression is nested too deeply");
    auto left = And();
    while (token_.kind == Tok::Or) {
      std::size_t position = token_.position;
      Advance();
      left = Logical(std::move(left), And(), "OR", position);
    }
    --depth_;
    return left;
  }

  // AND binds tighter than OR because its operands are collected first: "A OR B AND C" means A OR
  // (B AND C).
  std::unique_ptr<ExprNode> And() {
    auto left = Not();
    while (token_.kind == Tok::And) {
      std::size_t position = token_.position;
      Advance();
      left = Logical(std::move(left), Not(), "AND", position);
    }
    return left;
  }

  // NOT takes in a whole comparison, so "NOT A = 1" means NOT (A = 1). Repeated NOTs recurse here
  // without passing through Or, hence the separate depth count.
  std::unique_ptr<ExprNode> Not() {
    if (token_.kind != Tok::Not) return Comparison();
    std::size_t position = token_.position;
    if (++depth_ > 200) Fail("the expression is nested too deeply");
    Advance();
    auto operand = Not();
    --depth_;
    if (operand->type != ExprType::Logical) Fail("NOT needs a condition", position);
    auto node = Make(ExprNode::Kind::Unary, ExprType::Logical, "NOT", position);
    Adopt(*node, std::move(operand));
    return node;
  }

  static bool IsComparison(const std::string& op) {
    return op == "=" || op == "==" || op == "<>" || op == "!=" || op == "#" || op == "<" || op == "<=" ||
           op == ">" || op == ">=" || op == "$";
  }

  // At most one comparison is read per level. In "a < b < c" the second "<" is left over and ends
  // up as an unexpected token.
  std::unique_ptr<ExprNode> Comparison() {
    auto left = Additive();
    if (token_.kind != Tok::Op || !IsComparison(token_.text)) return left;
    // The three spellings of "not equal" become "<>", the only one that CompareText and the SQL
    // side have to know.
    std::string op = token_.text == "!=" || token_.text == "#" ? "<>" : token_.text;
    std::size_t position = token_.position;
    Advance();
    auto right = Additive();
    // "$" is for texts only. The numeric kinds may be mixed, so a date can be compared with a
    // plain number, and logicals accept every operator but "$".
    bool fits = (left->type == ExprType::Text && right->type == ExprType::Text) ||
                (op != "$" && IsNumeric(left->type) && IsNumeric(right->type)) ||
                (op != "$" && left->type == ExprType::Logical && right->type == ExprType::Logical);
    if (!fits) Fail("the two sides of \"" + op + "\" have different types", position);
    auto node = Make(ExprNode::Kind::Binary, ExprType::Logical, op, position);
    Adopt(*node, std::move(left));
    Adopt(*node, std::move(right));
    return node;
  }

  std::unique_ptr<ExprNode> Additive() {
    auto left = Multiplicative();
    while (token_.kind == Tok::Op && (token_.text == "+" || token_.text == "-")) {
      std::string op = token_.text;
      std::size_t position = token_.position;
      Advance();
      auto right = Multiplicative();
      ExprType type;
      // Joining texts becomes a call of the function "+", because the arithmetic Binary node is
      // for numbers. "-" between texts falls through to the error below.
      if (op == "+" && left->type == ExprType::Text && right->type == ExprType::Text) {
        auto node = Make(ExprNode::Kind::Call, ExprType::Text, "+", position);
        Adopt(*node, std::move(left));
        Adopt(*node, std::move(right));
        left = std::move(node);
        continue;
      }
      // After this check, a date, time or timestamp combined with a plain number by "+" keeps its
      // type on either side. By "-" it does so only as the left operand; number minus date and any
      // pair of two such values give a Number.
      if (!IsNumeric(left->type) || !IsNumeric(right->type)) Fail("\"" + op + "\" needs numbers", position);
      // A date plus days is a date; a date minus a date is a number of days.
      if (left->type != ExprType::Number && right->type == ExprType::Number) type = left->type;
      else if (op == "+" && left->type == ExprType::Number) type = right->type;
      else type = ExprType::Number;
      auto node = Make(ExprNode::Kind::Binary, type, op, position);
      Adopt(*node, std::move(left));
      Adopt(*node, std::move(right));
      left = std::move(node);
    }
    return left;
  }

  std::unique_ptr<ExprNode> Multiplicative() {
    auto left = Unary();
    while (token_.kind == Tok::Op && (token_.text == "*" || token_.text == "/")) {
      std::string op = token_.text;
      std::size_t position = token_.position;
      Advance();
      auto right = Unary();
      if (!IsNumeric(left->type) || !IsNumeric(right->type)) Fail("\"" + op + "\" needs numbers", position);
      // Division becomes a call so that it goes through Divide and a zero divisor gives 0, while
      // "*" stays a plain operator. The result is a Number even if an operand was a date.
      auto node = Make(op == "/" ? ExprNode::Kind::Call : ExprNode::Kind::Binary, ExprType::Number, op, position);
      Adopt(*node, std::move(left));
      Adopt(*node, std::move(right));
      left = std::move(node);
    }
    return left;
  }

  // Minus binds tighter than "*" and "/", so "-a * b" is (-a) * b, and "2 * -3" needs no brackets.
  std::unique_ptr<ExprNode> Unary() {
    if (token_.kind == Tok::Op && token_.text == "-") {
      std::size_t position = token_.position;
      if (++depth_ > 200) Fail("the expression is nested too deeply");
      Advance();
      auto operand = Unary();
      --depth_;
      // Stricter than IsNumeric: a negated date, time or timestamp has no meaning here and is
      // refused.
      if (operand->type != ExprType::Number) Fail("\"-\" needs a number", position);
      auto node = Make(ExprNode::Kind::Unary, ExprType::Number, "-", position);
      Adopt(*node, std::move(operand));
      return node;
    }
    return Primary();
  }

  std::unique_ptr<ExprNode> Primary() {
    // A copy is needed because Advance overwrites token_, while the text and position are still
    // used afterwards.
    Token t = token_;
    switch (t.kind) {
      case Tok::Number: {
        Advance();
        double v = 0;
        if (!CTextToFloat(t.text, v)) Fail("\"" + t.text + "\" is not a number", t.position);
        // An infinite literal is refused here, so literal nodes hold finite numbers only.
        if (!std::isfinite(v)) Fail("\"" + t.text + "\" is out of range", t.position);
        auto node = Make(ExprNode::Kind::Literal, ExprType::Number, {}, t.position);
        node->literal = ExprValue::OfNumber(v);
        return node;
      }
      case Tok::Text: {
        Advance();
        auto node = Make(ExprNode::Kind::Literal, ExprType::Text, {}, t.position);
        node->literal = ExprValue::OfText(t.text);
        return node;
      }
      case Tok::True:
      case Tok::False: {
        Advance();
        auto node = Make(ExprNode::Kind::Literal, ExprType::Logical, {}, t.position);
        node->literal = ExprValue::OfLogical(t.kind == Tok::True);
        return node;
      }
      case Tok::LParen: {
        Advance();
        // Brackets leave no node of their own; the shape of the tree alone carries the grouping.
        // The content may be of any type, which lets "(1 + 2) * 3" through.
        auto inner = Or();
        if (token_.kind != Tok::RParen) Fail("\")\" expected");
        Advance();
        return inner;
      }
      case Tok::Name: {
        Advance();
        // An opening bracket after the name decides for a function, even if a column has the same
        // name. Spaces between them do not matter.
        if (token_.kind == Tok::LParen) return Call(t);
        return Field(t);
      }
      case Tok::End: Fail("the expression ends too early");
      default: Fail("unexpected \"" + t.text + "\"");
    }
  }

  // Each argument is a full expression, so a condition can stand directly in IIF(A = 1, "x", "y").
  // An empty list gets past the syntax here but is refused by ResultType, as each function takes
  // at least one argument.
  std::unique_ptr<ExprNode> Call(const Token& name) {
    Advance();  // (
    std::vector<std::unique_ptr<ExprNode>> args;
    if (token_.kind != Tok::RParen) {
      args.push_back(Or());
      while (token_.kind == Tok::Comma) {
        Advance();
        args.push_back(Or());
      }
    }
    if (token_.kind != Tok::RParen) Fail("\")\" expected");
    Advance();
    std::string upper = UpperCase(name.text);
    std::vector<ExprType> types;
    for (const auto& a : args) types.push_back(a->type);
    ExprType result;
    if (!ExpressionFunctions::ResultType(upper, types, result))
      Fail("unknown function or wrong arguments: " + name.text + "()", name.position);
    // The upper-case name is stored because ExpressionFunctions::Call compares names exactly.
    auto node = Make(ExprNode::Kind::Call, result, upper, name.position);
    for (auto& a : args) Adopt(*node, std::move(a));
    return node;
  }

  std::unique_ptr<ExprNode> Field(const Token& name) {
    // A missing column raises its own error code, so callers can tell it from a syntax error.
    int field = schema_.FindField(name.text);
    if (field < 0)
      RaiseEngineError(AE_COLUMN_NOT_FOUND, "Error in expression at position " + std::to_string(name.position) +
                                                 ": column \"" + name.text + "\" not found.");
    const FieldDef& f = schema_.Fields()[static_cast<std::size_t>(field)];
    ExprType type;
    switch (f.type) {
      case ADS_STRING:
      case ADS_MEMO:
      case ADS_VARCHAR: type = ExprType::Text; break;
      case ADS_LOGICAL: type = ExprType::Logical; break;
      case ADS_DATE: type = ExprType::Date; break;
      case ADS_TIME: type = ExprType::Time; break;
      case ADS_TIMESTAMP: type = ExprType::Timestamp; break;
      case ADS_NUMERIC:
      case ADS_DOUBLE:
      case ADS_CURDOUBLE:
      case ADS_INTEGER:
      case ADS_SHORTINT:
      case ADS_AUTOINC: type = ExprType::Number; break;
      default: Fail("field \"" + name.text + "\" cannot be used in an expression", name.position);
    }
    auto node = Make(ExprNode::Kind::Field, type, {}, name.position);
    // The node keeps the field's index and not its name, so the tree fits only a schema with the
    // same field order as the one it was parsed with.
    node->field = field;
    return node;
  }

  const std::string& text_;
  const TableSchema& schema_;
  // Offset of the first character after token_.
  std::size_t at_ = 0;
  // Counts the parser's own recursion, unlike ExprNode::depth, which measures the finished tree.
  int depth_ = 0;
  Token token_;
};

}  // namespace

std::unique_ptr<Expression> Expression::Parse(const std::string& text, const TableSchema& schema) {
  auto expression = std::make_unique<Expression>();
  expression->text_ = text;
  if (Trim(text).empty()) RaiseEngineError(AE_EXPRESSION, "The expression is empty.");
  // The parser refers to the copy stored in the expression, not to the caller's string.
  Parser parser(expression->text_, schema);
  expression->root_ = parser.ParseAll();
  // A tree within the parser's limits can still be too complex for SQLite, so this is found out
  // now and not when the filter is first used. Any error on the way raises, and the unfinished
  // expression is freed with its pointer.
  expression->CheckCompiles(schema);
  return expression;
}
