/*
 * Turns a filter text into the binary blob the cursor takes, and installs that blob or a record
 * callback under a handle the caller keeps. The parser descends from ParseLogical to ParsePrimary;
 * PeekToken looks at the front of the input and AcceptToken removes it. MakeNode pushes operands
 * on a stack and joins the top two under an operator, typing the right one by the left one's
 * field. Compile wants a single node and no input left, then Emit lays out nodes and literals.
 * Syntax failures travel up as false and end in an empty blob, while a constant that does not
 * convert raises.
 */
#include "controls/foundation/FilterCompiler.h"

#include <cstring>
#include <memory>
#include <string_view>

#include "platform/data/Bcd.h"
#include "platform/data/DatabaseError.h"
#include "platform/data/Fields.h"
#include "platform/data/NumericFields.h"
#include "platform/dbtables/CursorCalls.h"
#include "platform/dbtables/Table.h"
#include "platform/gui/Dialogs.h"
#include "platform/runtime/DateFormat.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Five 16-bit words, written by Emit at offsets 0 to 8.
constexpr size_t HeaderSize = 10;
// Two 32-bit words and three 16-bit ones. Operators and fields fill the first 12 bytes and leave
// the last word zero; constants use all 14.
constexpr size_t NodeSize = 14;
// The blob carries its total size and its offsets in 16 bits, so nothing longer could be
// described.
constexpr size_t MaxBlobSize = 65535;
constexpr size_t MaxStringConstant = 255;
// More nodes than fit a blob, or deeper parentheses than any filter needs, fail the compile
// early, which also bounds the recursion over the tree.
constexpr size_t MaxNodes = (MaxBlobSize - HeaderSize) / NodeSize;
constexpr size_t MaxNesting = 256;

enum TFilterNodeKind : Byte { nkComparison, nkLogical, nkArithmetic, nkOperand };

// A tree node; it owns its children.
struct TNode {
  // Kind decides which other members count: operators use Left and Right, operands use
  // LiteralType. An operand starts as flField, a name, and becomes a constant when MakeNode
  // retypes it as the right side of a field. Decimals is set for flBCD alone. NodeOffset is
  // counted from the start of the node area and is valid once EmitNode has passed the node.
  TFilterNodeKind Kind = nkOperand;
  TFilterLiteralType LiteralType = flField;
  Integer Decimals = 0;
  String Text;
  Integer NodeOffset = 0;
  std::unique_ptr<TNode> Left, Right;
};

// The grammar's symbols, kept as the rules reduce them.
class TStackStr {
 public:
  size_t Count() const { return items_.size(); }
  void Push(String text) { items_.push_back(std::move(text)); }
  String Pop() {
    if (items_.empty()) return {};
    String last = std::move(items_.back());
    items_.pop_back();
    return last;
  }

 private:
  std::vector<String> items_;
};

// The operands waiting for their operator; owns what it holds until popped.
class TStackPtr {
 public:
  size_t Count() const { return items_.size(); }
  void Push(std::unique_ptr<TNode> node) { items_.push_back(std::move(node)); }
  std::unique_ptr<TNode> Pop() {
    if (items_.empty()) return nullptr;
    auto last = std::move(items_.back());
    items_.pop_back();
    return last;
  }

 private:
  std::vector<std::unique_ptr<TNode>> items_;
};

// Arithmetic signs count as name characters here, so a sign next to a letter is read as part of
// the name.
bool IsIdentifierStart(unsigned char c) {
  return c == '!' || c == '#' || c == '$' || c == '*' || c == '+' || c == '-' || c == '/' || c == '@' ||
         (c >= 'A' && c <= 'Z') || c == '_' || c == '`' || (c >= 'a' && c <= 'z') || c >= 0x92;
}
bool IsIdentifierPart(unsigned char c) { return IsIdentifierStart(c) || c == ' ' || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsRelationChar(char c) { return c == '<' || c == '=' || c == '>'; }

bool StartsWithText(std::string_view text, const char* word) {
  const size_t length = std::strlen(word);
  return text.size() >= length && SameText(String(text.substr(0, length)), word);
}

String TrimRightBlanks(String text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

// The code an operator node carries, with AND and OR matched in either case; 0 for a text that is
// no operator.
UNSIGNED32 OperatorCode(const String& text) {
  static const struct {
    const char* text;
    UNSIGNED32 code;
  } codes[] = {{"=", 3},  {"<>", 4}, {">", 5},  {"<", 6},  {">=", 7},  {"<=", 8},
               {"AND", 10}, {"OR", 11}, {"+", 16}, {"-", 17}, {"*", 18}, {"/", 19}};
  for (const auto& entry : codes)
    if (SameText(text, entry.text)) return entry.code;
  return 0;
}

bool IsComparisonOperator(const String& token) {
  return token == "=" || token == "<>" || token == "<" || token == ">" || token == "<=" || token == ">=";
}

void Put16(std::vector<Byte>& out, size_t at, UNSIGNED16 value) { std::memcpy(&out[at], &value, 2); }
void Put32(std::vector<Byte>& out, size_t at, UNSIGNED32 value) { std::memcpy(&out[at], &value, 4); }
template <typename T>
void Append(std::vector<Byte>& out, T value) {
  const size_t at = out.size();
  out.resize(at + sizeof value);
  std::memcpy(&out[at], &value, sizeof value);
}

// One compilation: the remaining input, the two stacks and the table whose fields type it.
class FilterCompiler {
 public:
  // The input is a view, not a copy: text must outlive the compiler. One object serves one
  // compile, since the stacks and counters are not reset.
  FilterCompiler(const String& text, TDataSet& table) : input_(text), table_(table) {}

  std::vector<Byte> Compile() {
    if (!ParseLogical()) return {};
    // Both tests are needed: PeekToken answers empty at the end of the input and also before a
    // character it cannot read, and in the second case input_ still holds something.
    if (!PeekToken().empty() || !input_.empty()) return {};  // leftover input is never ignored
    std::unique_ptr<TNode> root = nodes_.Pop();
    if (!root || nodes_.Count() != 0) return {};
    return Emit(*root);
  }

 private:
  // Rules 1-9 of the token reader; the token is not removed from the input.
  String PeekToken() {
    size_t start = 0;
    while (start < input_.size() && (input_[start] == ' ' || input_[start] == '\t')) ++start;
    // Leading blanks do go for good, so input_ begins with the very token that is returned.
    // AcceptToken compares against the front and relies on this.
    input_.remove_prefix(start);
    if (input_.empty()) return {};
    const char first = input_[0];
    if (first == '(' || first == ')') return Take(0, 1);
    // Two relation characters in a row are one token, whether or not they form an operator. In A
    // =< 5 the token is =<, which IsComparisonOperator does not know, so it stays in the input and
    // Compile answers empty.
    if (IsRelationChar(first)) return Take(0, input_.size() > 1 && IsRelationChar(input_[1]) ? 2 : 1);
    // Looked for only when PeekLogical asks. Otherwise a field called Order would be cut to its
    // first two letters and taken for OR.
    if (logicalLookAhead_) {
      if (StartsWithText(input_, "AND")) return Take(0, 3);
      if (StartsWithText(input_, "OR")) return Take(0, 2);
    }
    // A minus sign before a digit signs a number rather than starting a name.
    const bool signedNumber = first == '-' && input_.size() > 1 && IsDigit(input_[1]);
    if (IsIdentifierStart(static_cast<unsigned char>(first)) && !signedNumber) {
      // Blanks inside a name are kept and those at its end trimmed, so Last Name = "x" begins with
      // the token Last Name. An unquoted word on the right reads on in the same way: in City =
      // Rome AND Age > 3 the constant would be Rome AND Age, so such text needs quotes.
      size_t end = 1;
      while (end < input_.size() && IsIdentifierPart(static_cast<unsigned char>(input_[end]))) ++end;
      return TrimRightBlanks(Take(0, end));
    }
    if (IsDigit(first) || signedNumber) {
      size_t end = 1;
      while (end < input_.size() && IsDigit(input_[end])) ++end;
      const char separator = FormatSettings().DecimalSeparator;
      // The separator belongs to the number only with a digit after it. It comes from the same
      // format settings that AppendConstant converts with. A date must be quoted: 12/31/1999
      // without quotes gives the token 12, and the rest is left over and refused.
      if (end + 1 < input_.size() && input_[end] == separator && IsDigit(input_[end + 1])) {
        end += 2;
        while (end < input_.size() && IsDigit(input_[end])) ++end;
      }
      return Take(0, end);
    }
    if (first == '"') {
      // The token keeps its quotes, which Unquoted removes later. A quote that is never closed
      // gives the empty token, which AcceptToken refuses.
      const size_t close = input_.find('"', 1);
      return close == String::npos ? String() : Take(0, close + 1);
    }
    return {};
  }

  bool AcceptToken(const String& token) {
    if (token.empty() || input_.compare(0, token.size(), token) != 0) return false;
    input_.remove_prefix(token.size());
    symbols_.Push(token);
    return true;
  }

  // Checks only how many symbols there are, not which. For A = 1 the stack goes from A through P,
  // T and E to R, then R, =, E shrink to R, and ParseLogical makes it L.
  bool ReduceSymbols(size_t count, const char* symbol) {
    if (symbols_.Count() < count) return false;
    for (size_t i = 0; i < count; ++i) symbols_.Pop();
    symbols_.Push(symbol);
    return true;
  }

  // Operands must be pushed before their operator is made, left before right. For Price > 10 on a
  // float field, the operands Price and 10 wait on the stack; the > node takes both, finds the
  // field Price and marks 10 as flFloat, so AppendConstant later writes it as a double.
  bool MakeNode(TFilterNodeKind kind, const String& text) {
    if (++nodesMade_ > MaxNodes) return false;
    auto node = std::make_unique<TNode>();
    node->Kind = kind;
    node->Text = text;
    if (kind != nkOperand) {
      // The right operand was pushed last, so it comes off first.
      std::unique_ptr<TNode> right = nodes_.Pop();
      std::unique_ptr<TNode> left = nodes_.Pop();
      if (!left || !right) return false;
      // Only a bare operand on the left is looked up as a field. A left side that is itself an
      // operator, such as the first relation of an AND, leaves the right node's type alone.
      if (left->Kind == nkOperand) {
        TField* field = table_.FindField(left->Text);
        if (!field) {
          MessageDlg(left->Text + "\r\nField not found in Table. ", mtWarning, TMsgDlgButtons{mbOK});
          return false;
        }
        right->LiteralType = FilterLiteralTypeOfField(*field);
        if (right->LiteralType == flBCD) right->Decimals = field->Size();
      }
      node->Left = std::move(left);
      node->Right = std::move(right);
    }
    nodes_.Push(std::move(node));
    return true;
  }

  bool ParsePrimary() {
    if (PeekToken() == "(") {
      // The closing parenthesis is at the very front of the input because ParseLogical ends with a
      // peek that has dropped the blanks. The group leaves its one node on the stack, so no node
      // is made here.
      return AcceptToken("(") && ParseLogical() && AcceptToken(")") && ReduceSymbols(3, "P");
    }
    const String token = PeekToken();  // taken whole: a long constant is never cut
    return AcceptToken(token) && ReduceSymbols(1, "P") && MakeNode(nkOperand, token);
  }

  bool ParseTerm() {
    if (!ParsePrimary() || !ReduceSymbols(1, "T")) return false;
    // The sign is a token of its own only where the name characters end at once, as in (Price) *
    // (Rate). In (Price)*2 the token is *2, the loop ends and the text is refused as leftover.
    for (String op = PeekToken(); op == "*" || op == "/"; op = PeekToken())
      if (!AcceptToken(op) || !ParseTerm() || !ReduceSymbols(3, "T") || !MakeNode(nkArithmetic, op)) return false;
    return true;
  }

  bool ParseExpression() {
    if (!ParseTerm() || !ReduceSymbols(1, "E")) return false;
    // Each further term is joined to everything before it: (A) - (B) - (C) becomes A - B, and then
    // that minus C.
    for (String op = PeekToken(); op == "+" || op == "-"; op = PeekToken())
      if (!AcceptToken(op) || !ParseTerm() || !ReduceSymbols(3, "E") || !MakeNode(nkArithmetic, op)) return false;
    return true;
  }

  bool ParseRelation() {
    if (!ParseExpression() || !ReduceSymbols(1, "R")) return false;
    const String op = PeekToken();
    // A relation without a comparison has to pass, since a parenthesised group such as (A = 1 OR B
    // = 2) comes back up through here as a plain expression. A second comparison, as in A = 1 = 2,
    // is left in the input and fails in Compile.
    if (!IsComparisonOperator(op)) return true;
    return AcceptToken(op) && ParseExpression() && ReduceSymbols(3, "R") && MakeNode(nkComparison, op);
  }

  String PeekLogical() {
    logicalLookAhead_ = true;
    String token = PeekToken();
    logicalLookAhead_ = false;
    return token;
  }

  bool ParseLogical() {
    // The outermost expression counts as the first level, so 255 nested parentheses pass and 256
    // fail. A failing path does not count back down, because it ends the whole compile.
    if (++nesting_ > MaxNesting) return false;
    if (!ParseRelation() || !ReduceSymbols(1, "L")) return false;
    // With equal rank, A = 1 OR B = 2 AND C = 3 is read as (A = 1 OR B = 2) AND C = 3.
    for (String op = PeekLogical(); SameText(op, "AND") || SameText(op, "OR"); op = PeekLogical())
      if (!AcceptToken(op) || !ParseRelation() || !ReduceSymbols(3, "L") || !MakeNode(nkLogical, op)) return false;
    --nesting_;
    return true;
  }

  static size_t CountNodes(const TNode& node) {
    return 1 + (node.Left ? CountNodes(*node.Left) : 0) + (node.Right ? CountNodes(*node.Right) : 0);
  }

  // For A = 1 on an integer field there are three nodes, so the node area takes 42 bytes and the
  // literals start at 52. They hold the name with its NUL and a 32-bit 1, six bytes, for a total
  // of 58.
  std::vector<Byte> Emit(TNode& root) {
    const size_t count = CountNodes(root);
    if (HeaderSize + NodeSize * count > MaxBlobSize) return {};
    nodeArea_.assign(NodeSize * count, 0);
    nextSlot_ = count;
    fieldCount_ = 0;
    literals_.clear();
    if (!EmitNode(root)) return {};
    const size_t total = HeaderSize + nodeArea_.size() + literals_.size();
    if (total > MaxBlobSize) return {};
    std::vector<Byte> blob(HeaderSize);
    Put16(blob, 0, 1);
    Put16(blob, 2, static_cast<UNSIGNED16>(total));
    Put16(blob, 4, static_cast<UNSIGNED16>(count));
    Put16(blob, 6, HeaderSize);
    Put16(blob, 8, static_cast<UNSIGNED16>(HeaderSize + nodeArea_.size()));
    blob.insert(blob.end(), nodeArea_.begin(), nodeArea_.end());
    blob.insert(blob.end(), literals_.begin(), literals_.end());
    return blob;
  }

  // Post-order: the children first, each node in the next slot counting down.
  bool EmitNode(TNode& node) {
    if (node.Left && !EmitNode(*node.Left)) return false;
    if (node.Right && !EmitNode(*node.Right)) return false;
    // The slots count down from the number of nodes, so the root, emitted last, lands at offset 0.
    // In A = 1 the field gets 28, the constant 14 and the comparison 0. The parent can store its
    // children's offsets because both were set before it.
    const size_t at = NodeSize * --nextSlot_;
    node.NodeOffset = static_cast<Integer>(at);
    if (node.Kind != nkOperand) {
      Put32(nodeArea_, at, 2);
      Put32(nodeArea_, at + 4, OperatorCode(node.Text));
      Put16(nodeArea_, at + 8, static_cast<UNSIGNED16>(node.Left->NodeOffset));
      Put16(nodeArea_, at + 10, static_cast<UNSIGNED16>(node.Right->NodeOffset));
      return true;
    }
    if (literals_.size() > MaxBlobSize) return false;  // the offsets would not fit their 16 bits
    const auto offset = static_cast<UNSIGNED16>(literals_.size());
    if (node.LiteralType == flField) {
      Put32(nodeArea_, at, 4);
      Put32(nodeArea_, at + 4, 13);
      // Counts field references in the order they are written, from 1; it is not the field's
      // number in the table. A field used twice gets two numbers and has its name stored twice.
      Put16(nodeArea_, at + 8, static_cast<UNSIGNED16>(++fieldCount_));
      Put16(nodeArea_, at + 10, offset);
      literals_.insert(literals_.end(), node.Text.begin(), node.Text.end());
      literals_.push_back(0);
      return true;
    }
    UNSIGNED16 typeCode = 0;
    if (!AppendConstant(node, typeCode)) return false;
    Put32(nodeArea_, at, 5);
    Put32(nodeArea_, at + 4, 14);
    Put16(nodeArea_, at + 8, typeCode);
    // Measured after the append, so it holds for each type; a string's length includes its NUL,
    // making 4 for abc.
    Put16(nodeArea_, at + 10, static_cast<UNSIGNED16>(literals_.size() - offset));
    Put16(nodeArea_, at + 12, offset);
    return true;
  }

  // Quoted text keeps its blanks at both ends, while unquoted text loses those on the right.
  static String Unquoted(const String& text) {
    if (!text.empty() && text[0] == '"') return text.size() >= 2 ? text.substr(1, text.size() - 2) : String();
    return TrimRightBlanks(text);
  }

  static TTimeStamp StampOf(TDateTime value) { return DateTimeToTimeStamp(value); }

  // Appends the value of node's text in its literal type; false for a string constant too long.
  bool AppendConstant(const TNode& node, UNSIGNED16& typeCode) {
    const TFormatSettings& settings = FormatSettings();
    switch (node.LiteralType) {
      case flString: {
        const String text = Unquoted(node.Text);
        if (text.size() > MaxStringConstant) return false;
        typeCode = 1;
        literals_.insert(literals_.end(), text.begin(), text.end());
        literals_.push_back(0);
        return true;
      }
      case flFloat:
        typeCode = 7;
        Append<double>(literals_, static_cast<double>(StrToFloat(node.Text, settings)));
        return true;
      case flBCD: {
        Currency value;
        TBcd bcd;
        // A value that cannot be read and one that does not fit the field's decimals both raise
        // instead of answering false, so ApplyFilterText leaves with the old filter still
        // installed.
        if (!TextToFloat(node.Text, value, settings) || !CurrToBCD(value, bcd, 32, node.Decimals))
          throw EConvertError("'" + node.Text + "' is not a valid BCD value");
        typeCode = 8;
        Append(literals_, bcd);
        return true;
      }
      case flInteger:
        typeCode = 6;
        Append<std::int32_t>(literals_, StrToInt(node.Text));
        return true;
      case flSmallInt:
        typeCode = 5;
        Append<std::int16_t>(literals_, static_cast<std::int16_t>(StrToInt(node.Text)));
        return true;
      case flDateTime: {
        const String text = Unquoted(node.Text);
        const TDateTime value =
            text.find(' ') == String::npos ? StrToDate(text, settings) : StrToDateTime(text, settings);
        const TTimeStamp stamp = StampOf(value);
        typeCode = 11;
        // Milliseconds counted over whole days: noon on 1 January 2000 is day 730120, giving
        // 730120 * 86400000 + 43200000 = 63082411200000. That is far past 32 bits but exact in a
        // double.
        Append<double>(literals_, static_cast<double>(stamp.Date) * 86400000.0 + stamp.Time);
        return true;
      }
      case flDate:
        typeCode = 2;
        Append<std::int32_t>(literals_, StampOf(StrToDate(Unquoted(node.Text), settings)).Date);
        return true;
      case flTime:
        typeCode = 10;
        // Milliseconds since midnight, so 14:30 is stored as 52200000.
        Append<std::int32_t>(literals_, StampOf(StrToTime(Unquoted(node.Text), settings)).Time);
        return true;
      case flBoolean: {
        const String text = Unquoted(node.Text);
        typeCode = 4;
        // True is -1. Only the first letter counts, and anything that does not begin with T or t
        // is false, the empty text included.
        Append<std::int16_t>(literals_, !text.empty() && (text[0] == 'T' || text[0] == 't') ? -1 : 0);
        return true;
      }
      case flField: break;
    }
    return false;
  }

  String Take(size_t start, size_t length) const { return String(input_.substr(start, length)); }

  std::string_view input_;  // what remains of the text; tokens are taken from its front
  TDataSet& table_;
  TStackStr symbols_;
  TStackPtr nodes_;
  bool logicalLookAhead_ = false;
  size_t nodesMade_ = 0, nesting_ = 0;
  std::vector<Byte> nodeArea_, literals_;
  size_t nextSlot_ = 0;
  UNSIGNED16 fieldCount_ = 0;
};

void RefreshWhenActive(TDataSet& table) {
  if (table.Active()) table.Refresh();
}

}  // namespace

TFilterLiteralType FilterLiteralTypeOfField(const TField& field) {
  switch (field.DataType()) {
    case ftString: return flString;
    case ftSmallint:
    case ftWord: return flSmallInt;
    case ftInteger:
    case ftAutoInc: return flInteger;
    case ftBoolean: return flBoolean;
    case ftFloat:
    case ftCurrency: return flFloat;
    case ftBCD: return flBCD;
    case ftDate: return flDate;
    case ftTime: return flTime;
    case ftDateTime: return flDateTime;
    default: return flField;
  }
}

bool TableHasField(TDataSet& table, const String& name) {
  return table.FindField(name) != nullptr;  // names match ignoring case
}

std::vector<Byte> CompileFilterExpression(const String& text, TDataSet& table) {
  return FilterCompiler(text, table).Compile();
}

// The filter is deactivated before it is dropped. Clearing the handle makes a second call do
// nothing.
void DropEngineFilter(TBDEDataSet& dataSet, TFilterHandle& handle) {
  if (handle == 0) return;
  DeactivateFilter(dataSet, handle);
  DropFilter(dataSet, handle);
  handle = 0;
}

bool ApplyFilterText(const String& text, TTable& table, TFilterHandle& handle, bool force) {
  if (!table.Active() && !force) {
    handle = 0;
    return true;
  }
  // Raised before the filter or the handle is touched, so both stay as they were.
  if (static_cast<Integer>(table.TableType()) > 4)
    throw EDatabaseError("The alternative table engine is not available");
  if (text.empty()) {
    DropEngineFilter(table, handle);
    RefreshWhenActive(table);
    return true;
  }
  const std::vector<Byte> blob = CompileFilterExpression(text, table);  // may raise: nothing changed yet
  DropEngineFilter(table, handle);
  if (blob.empty() || AddFilter(table, 0, 1, false, blob, nullptr, handle) != DBIResults::Success) {
    // The old filter is gone either way, so the handle and the cursor agree.
    handle = 0;
    RefreshWhenActive(table);
    return false;
  }
  // An added filter has no effect until it is activated, and the refresh must come after that so
  // that the records are read through it.
  ActivateFilter(table, handle);
  RefreshWhenActive(table);
  return true;
}

bool InstallFilterCallback(TRecordFilterCallback callback, TBDEDataSet& dataSet, TFilterHandle& handle) {
  // The old filter goes first, so each false below leaves the dataset without a filter and with a
  // zero handle.
  DropEngineFilter(dataSet, handle);
  if (callback) {
    if (dataSet.Handle() == 0) return false;
    // The callback gets this pointer back as an integer. It is passed as a TBDEDataSet pointer and
    // has to be cast back to that same type before any other cast.
    const DBIResult result = AddFilter(dataSet, reinterpret_cast<std::intptr_t>(&dataSet), 1, false, {}, callback,
                                       handle);
    if (result != DBIResults::Success) {
      handle = 0;
      return false;
    }
    ActivateFilter(dataSet, handle);
  }
  if (dataSet.Active()) {
    auto* table = dynamic_cast<TTable*>(&dataSet);
    if (table && table->IndexFieldCount() > 0) {
      table->Refresh();
    } else {
      dataSet.UpdateCursorPos();
      dataSet.Resync(0);
    }
  }
  return true;
}
