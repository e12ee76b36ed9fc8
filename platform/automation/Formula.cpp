/*
 * Translates formula text into a postfix program and computes the part of the language it
 * supports. Reader turns infix text into items with a stack of waiting operators, brackets and
 * calls; Read then decides whether the program can be computed, and collects the blocks it refers
 * to without a sheet name. Compute runs the items over a stack of operands and gets cell contents
 * through the caller's callbacks. References stay unread on that stack until used, because SUM
 * treats a referenced cell differently from a computed value.
 */
#include "platform/automation/Formula.h"

#include <cmath>

#include "platform/automation/CellInput.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/NumberText.h"

namespace {

using Op = Formula::Op;
using Item = Formula::Item;

bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsDigit16(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsNameChar(char16_t c) { return IsAsciiLetter(c) || IsDigit16(c) || c == u'_' || c == u'.' || c == u'\\'; }
char16_t Upper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

Item MakeItem(Op op) {
  Item item;
  item.op = op;
  return item;
}

// Higher binds tighter. Signs rank above the power operator, so -2^2 is read as (-2)^2.
int Precedence(Op op) {
  switch (op) {
    case Op::Negate:
    case Op::Plus: return 6;
    case Op::Power: return 5;
    case Op::Multiply:
    case Op::Divide: return 4;
    case Op::Add:
    case Op::Subtract: return 3;
    case Op::Concat: return 2;
    default: return 1;  // comparisons
  }
}

// A reference corner: $?letters$?digits, $?letters or $?digits.
struct RefCorner {
  int row = 0;
  int column = 0;
};

// Returns the position after the corner, or `i` itself when there is none. A zero row or column
// means that part was not given: "$B$7" gives row 7 and column 2, "$B" only column 2. A following
// name character or '(' rejects the whole corner, so "LOG10(" stays a function name.
size_t ReadCorner(const WideString& s, size_t i, RefCorner& corner) {
  const size_t start = i;
  corner = RefCorner();
  if (i < s.size() && s[i] == u'$') ++i;
  const size_t lettersAt = i;
  while (i < s.size() && IsAsciiLetter(s[i]) && i - lettersAt < 4) ++i;
  if (i > lettersAt) {
    String letters;
    for (size_t k = lettersAt; k < i; ++k) letters += static_cast<char>(s[k]);
    corner.column = ColumnOfLetters(letters);
    if (!corner.column) return start;
    if (i < s.size() && s[i] == u'$') ++i;
  }
  const size_t digitsAt = i;
  // At most 8 digits are taken, which keeps the value within a long; a ninth digit is then a name
  // character and rejects the corner.
  long row = 0;
  while (i < s.size() && IsDigit16(s[i]) && i - digitsAt < 8) row = row * 10 + (s[i++] - u'0');
  if (i > digitsAt) {
    if (row < 1 || row > kMaxRows) return start;
    corner.row = static_cast<int>(row);
  } else if (i > lettersAt && s[i - 1] == u'$' && corner.column) {
    // The '$' after the letters announced a row that did not follow, as in "B$".
    return start;
  }
  if (!corner.row && !corner.column) return start;
  // The corner ends where a name could not go on.
  if (i < s.size() && (IsNameChar(s[i]) || s[i] == u'(')) return start;
  return i;
}

// A reference at i: a cell, a block of two cells, whole rows or whole columns. Returns the end,
// or i when there is none.
size_t ReadReference(const WideString& s, size_t i, Item& item) {
  RefCorner first;
  const size_t afterFirst = ReadCorner(s, i, first);
  if (afterFirst == i) return i;
  RefCorner second;
  size_t end = afterFirst;
  bool pair = false;
  // If no corner follows the ':', the reference ends before it and the caller meets the ':' next.
  if (afterFirst < s.size() && s[afterFirst] == u':') {
    const size_t afterSecond = ReadCorner(s, afterFirst + 1, second);
    if (afterSecond != afterFirst + 1) {
      pair = true;
      end = afterSecond;
    }
  }
  item = MakeItem(Op::Reference);
  if (!pair) {
    // A lone row or column is no reference, which leaves "12" to be read as a number and "ABC" as
    // a name.
    if (!first.row || !first.column) return i;
    item.block = {first.row, first.column, first.row, first.column};
    return end;
  }
  const bool cell1 = first.row && first.column, cell2 = second.row && second.column;
  if (cell1 && cell2) {
    item.block = CellBlock{first.row, first.column, first.row, first.column}.Union(
        {second.row, second.column, second.row, second.column});
  } else if (!first.column && !second.column) {
    // Whole rows may be given in either order: 4:2 becomes rows 2 to 4 over all columns.
    item.block = {std::min(first.row, second.row), 1, std::max(first.row, second.row), kMaxColumns};
  } else if (!first.row && !second.row) {
    item.block = {1, std::min(first.column, second.column), kMaxRows, std::max(first.column, second.column)};
  } else {
    // The corners are of different kinds, as in A1:B or A:3.
    return i;
  }
  // Set for each pair, even A1:A1, so Compute won't accept such a block as a single value.
  item.area = true;
  return end;
}

struct Pending {
  enum Kind { Operator, Bracket, Function } kind;
  Op op = Op::Add;
  WideString name;
  // Counts the commas passed so far; the argument after the last comma is known only through
  // `argSeen`.
  int args = 0;
  bool argSeen = false;  // an argument began since the last ','
  Pending(Kind k, Op o = Op::Add, WideString n = WideString()) : kind(k), op(o), name(std::move(n)) {}
};

class Reader {
 public:
  explicit Reader(const WideString& s) : s_(s) {}

  // Alternates between expecting an operand and expecting an operator. Operands go straight to the
  // output, while operators wait on the stack until one that binds no tighter arrives: 1+2*3 comes
  // out as 1, 2, 3, Multiply, Add. Returns false for text that is not a complete formula, and
  // `out` may then hold a partial program.
  bool Run(std::vector<Item>& out) {
    out_ = &out;
    bool expectOperand = true;
    while (true) {
      SkipBlanks();
      if (i_ >= s_.size()) break;
      const char16_t c = s_[i_];
      if (expectOperand) {
        // A prefix sign pops nothing, since its operand is still to come. In 2*-3 the Negate lies
        // above the Multiply and so is applied first.
        if (c == u'-' || c == u'+') {
          stack_.push_back({Pending::Operator, c == u'-' ? Op::Negate : Op::Plus});
          ++i_;
          continue;
        }
        // The enclosing call's argument is marked before the bracket is pushed, because
        // MarkArgument stops at a bracket.
        if (c == u'(') {
          MarkArgument();
          stack_.push_back({Pending::Bracket});
          ++i_;
          continue;
        }
        if (c == u')' && !stack_.empty() && stack_.back().kind == Pending::Function && !stack_.back().argSeen &&
            stack_.back().args == 0) {
          // A call without arguments.
          EmitCall();
          ++i_;
          expectOperand = false;
          continue;
        }
        // The character is not consumed: with an operand now in place, the next round handles it
        // as an ordinary ',' or ')'. SUM(1,,2) thus becomes a call with three arguments, the
        // second one Missing.
        if ((c == u',' || c == u')') && !stack_.empty() && stack_.back().kind == Pending::Function) {
          // An omitted argument.
          MarkArgument();
          out_->push_back(MakeItem(Op::Missing));
          expectOperand = false;
          continue;
        }
        if (!ReadOperand()) return false;
        // After "NAME(" the call's first argument is still to come.
        expectOperand = callOpened_;
        callOpened_ = false;
        continue;
      }
      // After an operand: a binary or postfix operator, ',' or ')'.
      if (c == u'%') {
        // A postfix operator applies to the operand just written, so it goes out at once, ahead of
        // waiting signs: -5% is 5, Percent, Negate.
        out_->push_back(MakeItem(Op::Percent));
        ++i_;
        continue;
      }
      if (c == u')') {
        if (!CloseBracket()) return false;
        ++i_;
        continue;
      }
      if (c == u',') {
        // A comma is accepted only directly within a call; in SUM((1,2)) the inner bracket makes
        // it an error.
        if (!InFunction()) return false;
        PopOperators();
        // InFunction found only operators above the call, so with those popped the call is on top.
        Pending& f = stack_.back();
        ++f.args;
        f.argSeen = false;
        ++i_;
        expectOperand = true;
        continue;
      }
      Op op;
      if (!ReadBinary(op)) return false;
      // Popping on equal precedence groups to the left: 8-3-2 gives 8, 3, Subtract, 2, Subtract.
      while (!stack_.empty() && stack_.back().kind == Pending::Operator &&
             Precedence(stack_.back().op) >= Precedence(op)) {
        out_->push_back(MakeItem(stack_.back().op));
        stack_.pop_back();
      }
      stack_.push_back({Pending::Operator, op});
      expectOperand = true;
    }
    // The text was blank or stopped where an operand was due, as in "1+".
    if (expectOperand) return false;
    PopOperators();
    // Whatever is left after the operators is a bracket or call that was never closed.
    return stack_.empty();
  }

 private:
  void SkipBlanks() {
    while (i_ < s_.size() && (s_[i_] == u' ' || s_[i_] == u'\n' || s_[i_] == u'\r')) ++i_;
  }
  bool InFunction() const {
    for (size_t k = stack_.size(); k-- > 0;) {
      if (stack_[k].kind == Pending::Bracket) return false;
      if (stack_[k].kind == Pending::Function) return true;
    }
    return false;
  }
  // Waiting operators are skipped, so in SUM(-1) the 1 still marks the call below the Negate. The
  // search ends at the first bracket or call.
  void MarkArgument() {
    for (size_t k = stack_.size(); k-- > 0;) {
      if (stack_[k].kind == Pending::Operator) continue;
      if (stack_[k].kind == Pending::Function) stack_[k].argSeen = true;
      return;
    }
  }
  void PopOperators() {
    while (!stack_.empty() && stack_.back().kind == Pending::Operator) {
      out_->push_back(MakeItem(stack_.back().op));
      stack_.pop_back();
    }
  }
  void EmitCall() {
    Pending f = stack_.back();
    stack_.pop_back();
    Item call = MakeItem(Op::Call);
    // A Call item carries its argument count in `number`: the commas plus one if something
    // followed the last of them.
    call.number = f.args + (f.argSeen ? 1 : 0);
    call.text = f.name;
    out_->push_back(call);
  }
  bool CloseBracket() {
    PopOperators();
    if (stack_.empty()) return false;
    if (stack_.back().kind == Pending::Bracket) {
      // A plain bracket leaves no item, because the postfix order already expresses the grouping.
      stack_.pop_back();
      return true;
    }
    EmitCall();
    return true;
  }
  // Moves past the operator only on success. The two-character comparisons are tested first, so
  // "<=" is not split into '<' and '='.
  bool ReadBinary(Op& op) {
    const char16_t c = s_[i_];
    const char16_t n = i_ + 1 < s_.size() ? s_[i_ + 1] : 0;
    size_t len = 1;
    switch (c) {
      case u'+': op = Op::Add; break;
      case u'-': op = Op::Subtract; break;
      case u'*': op = Op::Multiply; break;
      case u'/': op = Op::Divide; break;
      case u'^': op = Op::Power; break;
      case u'&': op = Op::Concat; break;
      case u'=': op = Op::Equal; break;
      case u'<':
        if (n == u'=') op = Op::LessEqual, len = 2;
        else if (n == u'>') op = Op::NotEqual, len = 2;
        else op = Op::Less;
        break;
      case u'>':
        if (n == u'=') op = Op::GreaterEqual, len = 2;
        else op = Op::Greater;
        break;
      default: return false;
    }
    i_ += len;
    return true;
  }

  // The text between the quote at aOpen and its closing quote, a doubled quote standing for
  // one; aClose is where the closing quote stands. False when it is missing.
  bool ReadQuoted(size_t aOpen, WideString& aText, size_t& aClose) const {
    const char16_t quote = s_[aOpen];
    size_t k = aOpen + 1;
    while (true) {
      if (k >= s_.size()) return false;
      if (s_[k] == quote) {
        // A doubled quote adds one character and the text goes on: 'It''s' yields It's.
        if (k + 1 < s_.size() && s_[k + 1] == quote) {
          aText += quote;
          k += 2;
          continue;
        }
        aClose = k;
        return true;
      }
      aText += s_[k++];
    }
  }

  bool ReadOperand() {
    MarkArgument();
    const char16_t c = s_[i_];
    Item item = MakeItem(Op::Number);
    if (c == u'"') {
      WideString text;
      size_t k = 0;
      if (!ReadQuoted(i_, text, k)) return false;
      // The limit applies to the text after doubled quotes are merged.
      if (text.size() > 255) return false;
      i_ = k + 1;
      item = MakeItem(Op::Text);
      item.text = std::move(text);
      out_->push_back(item);
      return true;
    }
    if (c == u'#') {
      String word;
      // The word grows by one character and is tested each time, so the first match ends the item.
      // Seven characters without a match refuse the formula.
      for (size_t k = i_; k < s_.size() && k < i_ + 7; ++k) {
        word += static_cast<char>(Upper(s_[k]) < 0x80 ? Upper(s_[k]) : '?');
        if (auto e = CellErrorOfText(word)) {
          item = MakeItem(Op::Error);
          item.error = *e;
          i_ = k + 1;
          out_->push_back(item);
          return true;
        }
      }
      return false;
    }
    if (c == u'\'') {
      // 'Sheet name'!reference
      WideString sheet;
      size_t k = 0;
      if (!ReadQuoted(i_, sheet, k)) return false;
      if (sheet.empty() || k + 1 >= s_.size() || s_[k + 1] != u'!') return false;
      return ReadSheetReference(sheet, k + 2);
    }
    // A row range such as 1:3 or $2:$4 before a plain number.
    if (IsDigit16(c) || c == u'$') {
      // Tried before the number, since 1:3 would otherwise be read as 1 and fail at the ':'. A
      // plain 12 gives no reference here and goes on to the number branch.
      Item ref;
      const size_t end = ReadReference(s_, i_, ref);
      if (end != i_) {
        i_ = end;
        out_->push_back(ref);
        return true;
      }
    }
    if (IsDigit16(c) || c == u'.') {
      size_t k = i_;
      String number;
      while (k < s_.size() && IsDigit16(s_[k])) number += static_cast<char>(s_[k++]);
      if (k < s_.size() && s_[k] == u'.') {
        number += '.';
        ++k;
        while (k < s_.size() && IsDigit16(s_[k])) number += static_cast<char>(s_[k++]);
      }
      // "1." and ".5" both pass; a point without digits does not.
      if (number == ".") return false;
      if (k < s_.size() && (s_[k] == u'E' || s_[k] == u'e')) {
        size_t e = k + 1;
        String exp = "e";
        if (e < s_.size() && (s_[e] == u'+' || s_[e] == u'-')) exp += static_cast<char>(s_[e++]);
        const size_t digitsAt = e;
        while (e < s_.size() && IsDigit16(s_[e])) exp += static_cast<char>(s_[e++]);
        // An exponent mark must have digits after it: "1E" and "1E+" refuse the whole formula.
        if (e == digitsAt) return false;
        number += exp;
        k = e;
      }
      double v = 0;
      // A constant too large for a double is refused while reading, so it never enters the
      // program.
      if (number.size() > 400 || !CTextToFloat(number, v) || !std::isfinite(v)) return false;
      i_ = k;
      item.number = v;
      out_->push_back(item);
      return true;
    }
    if (IsAsciiLetter(c) || c == u'_' || c == u'\\' || c == u'$' || c > 0x7F) {
      // A reference takes priority over a name: B2 is a cell, while B2x is a name because its
      // corner is rejected.
      Item ref;
      const size_t end = ReadReference(s_, i_, ref);
      if (end != i_) {
        i_ = end;
        out_->push_back(ref);
        return true;
      }
      size_t k = i_;
      WideString name;
      while (k < s_.size() && (IsNameChar(s_[k]) || s_[k] > 0x7F)) name += s_[k++];
      // A '$' that began no reference ends here, as it can't be part of a name.
      if (name.empty() || name.size() > 255) return false;
      if (k < s_.size() && s_[k] == u'!') return ReadSheetReference(name, k + 1);
      if (k < s_.size() && s_[k] == u'(') {
        for (char16_t ch : name) {
          if (ch > 0x7F) return false;
        }
        i_ = k + 1;
        // Nothing is written yet: the Call item follows its arguments and is written at the
        // closing bracket. `callOpened_` tells Run to expect an operand or ')' next.
        stack_.push_back({Pending::Function, Op::Add, name});
        callOpened_ = true;
        return true;
      }
      WideString upper;
      for (char16_t ch : name) upper += Upper(ch);
      i_ = k;
      // Compared without regard to case. TRUE followed by '(' has already been taken as a call
      // above.
      if (upper == u"TRUE" || upper == u"FALSE") {
        item = MakeItem(Op::Boolean);
        item.number = upper == u"TRUE" ? 1 : 0;
      } else {
        item = MakeItem(Op::Name);
        item.text = name;
      }
      out_->push_back(item);
      return true;
    }
    return false;
  }

  // `at` is the position after the '!'. The sheet name in the item's text is what later tells this
  // reference from one without a sheet, and on failure the reading position stays put.
  bool ReadSheetReference(const WideString& sheet, size_t at) {
    Item ref;
    const size_t end = ReadReference(s_, at, ref);
    if (end == at) return false;
    ref.text = sheet;
    i_ = end;
    out_->push_back(ref);
    return true;
  }

  const WideString& s_;
  bool callOpened_ = false;
  size_t i_ = 0;
  std::vector<Pending> stack_;
  std::vector<Item>* out_ = nullptr;
};

}  // namespace

// Returns null for text that is empty, too long or unreadable. A formula that reads well but uses
// something Compute lacks is still returned, with `computable_` false.
std::shared_ptr<const Formula> Formula::Read(const WideString& text) {
  if (text.empty() || text.size() > kMaxFormulaText) return nullptr;
  auto f = std::make_shared<Formula>();
  f->text_ = text;
  Reader reader(text);
  if (!reader.Run(f->program_)) return nullptr;
  bool computable = true;
  for (const Item& item : f->program_) {
    switch (item.op) {
      case Op::Number:
      case Op::Negate:
      case Op::Add:
      case Op::Subtract:
      case Op::Multiply:
      case Op::Divide:
        break;
      case Op::Reference:
        // A reference with a sheet name can't be computed, since Compute's cell callback takes
        // just a row and a column. It is left out of `references_` too.
        if (!item.text.empty()) computable = false;
        else f->references_.push_back(item.block);
        break;
      case Op::Call: {
        WideString upper;
        for (char16_t ch : item.text) upper += Upper(ch);
        // SUM may have any number of arguments and ROUND exactly two; Compute relies on this when
        // it takes ROUND's operands.
        if (upper != u"SUM" && !(upper == u"ROUND" && item.number == 2)) computable = false;
        break;
      }
      case Op::Missing: break;
      default: computable = false;
    }
  }
  f->computable_ = computable;
  return f;
}

namespace {

// A value on the computation stack: a plain value or a reference not yet read.
struct Operand {
  CellValue value;
  bool reference = false;
  bool area = false;
  CellBlock block{};
  bool missing = false;
  Operand() = default;
  explicit Operand(CellValue v) : value(std::move(v)) {}
};

// A value as arithmetic takes it: a number, or the error it gives.
bool ToNumber(const CellValue& v, const TFormatSettings& fs, double& out, CellError& error) {
  // Returns false with `error` set when the value can't be a number; an error value passes its own
  // error on. Empty counts as 0, and text is parsed with the given format settings.
  switch (v.kind) {
    case ValueKind::Empty: out = 0; return true;
    case ValueKind::Number:
    case ValueKind::Boolean: out = v.number; return true;
    case ValueKind::Error: error = v.error; return false;
    case ValueKind::Text: {
      for (char16_t c : v.text) {
        // Checked before the text is narrowed, so the conversion gets only characters up to 0xFF.
        if (c > 0xFF) {
          error = CellError::Value;
          return false;
        }
      }
      if (ReadNumberText(WideToAnsi(v.text), fs, out)) return true;
      error = CellError::Value;
      return false;
    }
  }
  return false;
}

bool IsRound(const WideString& name) {
  WideString upper;
  for (char16_t ch : name) upper += Upper(ch);
  return upper == u"ROUND";
}

// A number to its 15 significant digits, as the spreadsheet program holds what it shows.
double Significant(double v) {
  // Falls back to the value itself if its text can't be read back.
  double read = v;
  return CTextToFloat(FloatToCText(v, 15), read) ? read : v;
}

// ROUND as the spreadsheet program computes it: half away from zero at `digits` decimals (their
// whole part; below zero, left of the point), on 15 significant digits, so that 1.005 gives
// 1.01 although its binary value lies just below.
CellValue Rounded(double x, double digits) {
  // Cut toward zero: 1.9 means 1 place and -1.9 means -1.
  const double places = std::trunc(digits);
  if (!std::isfinite(x) || !std::isfinite(places)) return CellValue::Error(CellError::Num);
  if (places > 15) return CellValue::Number(x);
  // The scale would be a power of ten beyond the range of a double, and every finite number rounds
  // to 0 there.
  if (places < -308) return CellValue::Number(0);
  // The scale is kept at 1 or above and divided by where needed, as 100 is exact in binary but
  // 0.01 is not.
  const double scale = std::pow(10.0, std::fabs(places));
  // For 1.005 at 2 places the product is just below 100.5; cutting it to 15 digits gives 100.5,
  // which rounds to 101 and yields 1.01. For 1250 at -2 places, 12.5 rounds to 13 and yields 1300.
  const double scaled = Significant(places >= 0 ? Significant(x) * scale : Significant(x) / scale);
  // Scaling overflowed, so the number is too large to have digits at that place and is returned
  // unchanged.
  if (!std::isfinite(scaled)) return CellValue::Number(x);
  const double rounded = places >= 0 ? std::round(scaled) / scale : std::round(scaled) * scale;
  // Adding 0.0 turns a negative zero into plain zero, as when -0.3 is rounded to 0 places.
  return std::isfinite(rounded) ? CellValue::Number(rounded + 0.0) : CellValue::Error(CellError::Num);
}

}  // namespace

CellValue Formula::Compute(const CellReader& cellValue, const BlockVisitor& forEach, const TFormatSettings& fs) const {
  if (!computable_) return CellValue::Error(CellError::Name);
  std::vector<Operand> stack;
  // Turns an operand into a plain value at the moment it is used. A block where a single value is
  // needed gives the Value error, even if it covers one cell.
  auto read = [&](const Operand& o) -> CellValue {
    if (!o.reference) return o.value;
    if (o.area) return CellValue::Error(CellError::Value);
    return cellValue(o.block.top, o.block.left);
  };
  for (const Item& item : program_) {
    switch (item.op) {
      case Op::Number: stack.push_back(Operand(CellValue::Number(item.number))); break;
      case Op::Missing: {
        Operand o;
        o.missing = true;
        stack.push_back(o);
        break;
      }
      case Op::Reference: {
        Operand o;
        o.reference = true;
        o.area = item.area;
        o.block = item.block;
        stack.push_back(o);
        break;
      }
      case Op::Negate: {
        if (stack.empty()) return CellValue::Error(CellError::Value);
        double x = 0;
        CellError e = CellError::Value;
        const CellValue v = read(stack.back());
        stack.back() = Operand(ToNumber(v, fs, x, e) ? CellValue::Number(-x) : CellValue::Error(e));
        break;
      }
      case Op::Add:
      case Op::Subtract:
      case Op::Multiply:
      case Op::Divide: {
        if (stack.size() < 2) return CellValue::Error(CellError::Value);
        // The right operand is on top: for 8, 3, Subtract, b is 3 and a is 8. The result then
        // replaces a in its slot.
        const CellValue b = read(stack.back());
        stack.pop_back();
        const CellValue a = read(stack.back());
        double x = 0, y = 0;
        CellError e = CellError::Value;
        CellValue r;
        // The left side is converted first, so if both sides fail, the left one's error is
        // reported.
        if (!ToNumber(a, fs, x, e) || !ToNumber(b, fs, y, e)) {
          r = CellValue::Error(e);
        } else if (item.op == Op::Divide && y == 0) {
          // Tested before dividing, so 0/0 gives this error as well.
          r = CellValue::Error(CellError::Div0);
        } else {
          const double z = item.op == Op::Add ? x + y : item.op == Op::Subtract ? x - y
                           : item.op == Op::Multiply ? x * y : x / y;
          // A result that overflows becomes the Num error instead of an infinity.
          r = std::isfinite(z) ? CellValue::Number(z) : CellValue::Error(CellError::Num);
        }
        stack.back() = Operand(r);
        break;
      }
      case Op::Call: {
        const size_t n = static_cast<size_t>(item.number);
        if (stack.size() < n) return CellValue::Error(CellError::Value);
        if (IsRound(item.text)) {
          // ROUND(number, digits), the one other function Read lets through.
          const CellValue number = read(stack[stack.size() - 2]);
          // Read admits ROUND only with two arguments, and the size check above ensured that both
          // are on the stack.
          const CellValue places = read(stack[stack.size() - 1]);
          double x = 0, digits = 0;
          CellError e = CellError::Value;
          const bool numbers = ToNumber(number, fs, x, e) && ToNumber(places, fs, digits, e);
          stack.resize(stack.size() - 2);
          stack.push_back(Operand(numbers ? Rounded(x, digits) : CellValue::Error(e)));
          break;
        }
        // SUM: numbers of blocks and referenced cells; texts, booleans and empty cells skipped.
        double sum = 0;
        // The first error found wins; later arguments are still visited but can't replace it.
        std::optional<CellError> error;
        for (size_t k = stack.size() - n; k < stack.size(); ++k) {
          const Operand& o = stack[k];
          if (o.missing) continue;
          if (o.reference) {
            // Referenced cells are added by kind, without conversion. If A1 holds the text 3,
            // SUM(A1) is 0, but SUM(A1+0) is 3 because the addition has already converted it.
            auto add = [&](const CellValue& v) {
              if (v.kind == ValueKind::Number) sum += v.number;
              else if (v.kind == ValueKind::Error && !error) error = v.error;
            };
            if (o.area) forEach(o.block, add);
            else add(cellValue(o.block.top, o.block.left));
            continue;
          }
          // What is left is a computed or constant value, converted as in arithmetic.
          double x = 0;
          CellError e = CellError::Value;
          if (ToNumber(o.value, fs, x, e)) sum += x;
          else if (!error) error = e;
        }
        // The arguments make way for one result. SUM() removes nothing and pushes 0.
        stack.resize(stack.size() - n);
        stack.push_back(Operand(error ? CellValue::Error(*error)
                                      : std::isfinite(sum) ? CellValue::Number(sum) : CellValue::Error(CellError::Num)));
        break;
      }
      // Read marks programs with other operations as not computable, so the check at the top
      // already stops them.
      default: return CellValue::Error(CellError::Name);
    }
  }
  if (stack.size() != 1) return CellValue::Error(CellError::Value);
  const Operand& result = stack.back();
  if (result.missing) return CellValue::Number(0);
  CellValue v = read(result);
  // A formula that only refers to an empty cell shows 0, not an empty value.
  if (v.kind == ValueKind::Empty) return CellValue::Number(0);
  return v;
}
