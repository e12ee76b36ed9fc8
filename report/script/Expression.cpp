/*
 * Compiles expressions and assignments from tokens into a binary tree and evaluates that tree at
 * run time. Compile reads one token at a time; CompileTarget takes a name that may stand left of
 * ":=", CompileToken hangs operands and operators into the tree between root_ and current_, and
 * FinishTree makes the finished tree an operand of the expression being compiled. At run time
 * results travel as TraScalar and are boxed into value objects only where one is needed. Operands
 * are either owned children or linked references, and that difference decides how each is
 * released. A syntax error drops the unattached tree.
 */
#include "report/script/Expression.h"

#include <utility>

#include "report/script/ObjectValues.h"
#include "report/script/TypedValues.h"

namespace {

const TraTokenSet kRelational{ttEqual, ttLt, ttGt, ttLe, ttGe, ttNe, ttIs};
const TraTokenSet kLogical{ttAnd, ttNot, ttOr};
const TraTokenSet kHigh{ttStar, ttSlash, ttAnd, ttDiv, ttMod};
const TraTokenSet kOperators{ttUnaryPlus, ttUnaryMinus, ttStar, ttMinus, ttPlus, ttEqual, ttLt, ttGt, ttSlash,
                             ttLe,        ttGe,         ttNe,   ttAnd,   ttDiv,  ttIs,    ttMod, ttNot, ttOr};
const TraTokenSet kOperandStart{ttMinus, ttPlus, ttNot, ttLParen, ttIdentifier, ttNumber, ttString, ttType};
// A "+" or "-" after one of these (or first) is a sign, not an addition.
const TraTokenSet kSignAfter{ttColonEqual, ttStar, ttLParen, ttMinus, ttPlus, ttEqual, ttLt, ttGt, ttSlash, ttLe,
                             ttGe,         ttNe,   ttAnd,    ttDiv,   ttMod,  ttNot,   ttOr, ttUnaryPlus, ttUnaryMinus};

bool IsUnaryOperator(TraTokenType kind) { return kind == ttUnaryPlus || kind == ttUnaryMinus || kind == ttNot; }

constexpr Integer kValue1Child = 11;
constexpr Integer kValue2Child = 12;

}  // namespace

// ---- operands -------------------------------------------------------------------------------

TraExpression::~TraExpression() {
  Detach(value1_);
  Detach(value2_);
}

void TraExpression::Publish(TPublisher<TraExpression>& p) {
  p.Property("AllowAssignment", &TraExpression::AllowAssignment, &TraExpression::SetAllowAssignment).Default(true);
  p.Property("Operator", &TraExpression::Operator, &TraExpression::SetOperator);
  p.Property("ReturnDataType", &TraExpression::ReturnDataType, &TraExpression::SetReturnDataType);
  p.Property("Value1", &TraExpression::Value1, &TraExpression::SetValue1);
  p.Property("Value2", &TraExpression::Value2, &TraExpression::SetValue2);
}

// Frees an owned operand; unlinks a referenced one.
void TraExpression::Detach(TraValue*& field) {
  TraValue* value = field;
  if (!value) return;
  const bool owned = &field == &value1_ ? ownsValue1_ : ownsValue2_;
  // The field and its flag are cleared before the value is released: Unlink compares the value
  // with both fields and would otherwise keep the link because of the very field being emptied.
  // With "x + x" the first Detach keeps the link and the second removes it.
  field = nullptr;
  (&field == &value1_ ? ownsValue1_ : ownsValue2_) = false;
  if (owned) FreeOwned(value);
  else Unlink(value);
}

// The link stays while the other operand is the same value ("x + x").
void TraExpression::Unlink(TraValue* aValue) {
  if (value1_ != aValue && value2_ != aValue) RemoveNotify(aValue);
}

// Hands the operand to the caller without freeing it. An owned one leaves without a parent, so the
// caller must place it elsewhere or delete it.
TraValue* TraExpression::TakeValue1() {
  TraValue* value = value1_;
  if (!value) return nullptr;
  value1_ = nullptr;
  if (ownsValue1_) value->SetParent(nullptr);
  else Unlink(value);
  ownsValue1_ = false;
  return value;
}

TraValue* TraExpression::TakeValue2() {
  TraValue* value = value2_;
  if (!value) return nullptr;
  value2_ = nullptr;
  if (ownsValue2_) value->SetParent(nullptr);
  else Unlink(value);
  ownsValue2_ = false;
  return value;
}

void TraExpression::Attach(TraValue*& field, TraValue* aValue, Integer aChildType) {
  if (field == aValue) return;
  Detach(field);
  if (!aValue) return;
  if (aValue->IsReference()) {
    field = aValue;
    AddNotify(aValue);
    return;
  }
  // AddChild files it under its role.
  aValue->SetParent(nullptr);
  // The role has to be set before the parent, since AddChild reads it to choose the field and to
  // mark the operand as owned.
  aValue->SetChildType(aChildType);
  aValue->SetParent(this);
}

void TraExpression::SetValue1(TraValue* aValue) { Attach(value1_, aValue, kValue1Child); }

void TraExpression::SetValue2(TraValue* aValue) {
  if (IsUnary()) return;
  Attach(value2_, aValue, kValue2Child);
}

void TraExpression::AddChild(TraRelative* aChild) {
  auto* value = dynamic_cast<TraValue*>(aChild);
  const Integer role = aChild ? aChild->ChildType() : 0;
  if (!value || (role != kValue1Child && role != kValue2Child)) {
    TraValue::AddChild(aChild);
    return;
  }
  TraValue*& field = role == kValue1Child ? value1_ : value2_;
  if (field != value) Detach(field);
  field = value;
  (role == kValue1Child ? ownsValue1_ : ownsValue2_) = true;
}

int TraExpression::RemoveChild(TraRelative* aChild) {
  if (aChild && aChild == value1_ && ownsValue1_) {
    value1_ = nullptr;
    ownsValue1_ = false;
    return 0;
  }
  if (aChild && aChild == value2_ && ownsValue2_) {
    value2_ = nullptr;
    ownsValue2_ = false;
    return 0;
  }
  return TraValue::RemoveChild(aChild);
}

void TraExpression::Notify(TraCommunicator* aSource, Byte aOperation) {
  if (aOperation == raopRemove) {
    // A referenced operand is going: forget it.
    if (aSource == value1_ && !ownsValue1_) value1_ = nullptr;
    if (aSource == value2_ && !ownsValue2_) value2_ = nullptr;
  }
  TraValue::Notify(aSource, aOperation);
}

int TraExpression::ChildCount() const {
  return TraValue::ChildCount() + (value1_ ? 1 : 0) + (value2_ ? 1 : 0);
}

// Ordinary children come first, then the operands present. With two ordinary children and both
// operands, index 2 is value1_ and 3 is value2_; with value1_ empty, index 2 is value2_.
TraRelative* TraExpression::GetChild(int index) const {
  const int ordinary = TraValue::ChildCount();
  if (index < ordinary) return TraValue::GetChild(index);
  if (index == ordinary && value1_) return value1_;
  return value2_;
}

// ---- running --------------------------------------------------------------------------------

namespace {

// Holds the place of the first failure until TakeFailedLine reads and clears it. A note already
// there blocks later ones, so ForgetFailedLine has to clear a stale one before a new run.
thread_local TraFailedLine failedLine;

}  // namespace

void ForgetFailedLine() { failedLine = TraFailedLine(); }

TraFailedLine TakeFailedLine() { return std::exchange(failedLine, TraFailedLine()); }

TraValue* TraExpression::Execute() {
  try {
    TraScalar result;
    Evaluated(result);
    return Boxed(result);
  } catch (...) {
    NoteFailedLine();
    throw;
  }
}

void TraExpression::EvaluateScalar(TraScalar& aResult) {
  try {
    Evaluated(aResult);
  } catch (...) {
    NoteFailedLine();
    throw;
  }
}

// The innermost node that knows its line names it; the nodes around it keep that.
void TraExpression::NoteFailedLine() const {
  if (failedLine.lineNo == 0 && lineNo_ > 0) failedLine = {program_ ? program_->ProgramName() : String(), lineNo_};
}

void TraExpression::Evaluated(TraScalar& aResult) {
  // The right side first; "and" and "or" evaluate both sides.
  const bool unary = IsUnary();
  TraScalar right;
  if (value2_ && !unary) Operand(value2_, right);
  if (operator_ == ttColonEqual) {
    if (value1_) AssignScalar(right);
    aResult.SetObject(nullptr);
    return;
  }
  const bool relational = kRelational.Contains(operator_);
  if (!relational && !kOperators.Contains(operator_)) {
    // No operator (a group, the top of a tree): the left side is the result.
    if (value1_) Operand(value1_, aResult);
    else aResult.SetObject(nullptr);
    return;
  }
  TraScalar left;
  if (value1_) Operand(value1_, left);
  // A left side without a value ends the evaluation with null and no operator runs; the right side
  // has already been evaluated by then, with any effects it has.
  if (!left.IsNative() && !left.object) {
    aResult.SetObject(nullptr);
    return;
  }
  // A variable on the right is read when the operator runs, after the left side (a call there
  // may change it).
  if (right.IsNative() && right.object) ReadScalar(right.object, right);
  // Integers on both sides, the common case in loops, without the general dispatch.
  if (left.kind == TraScalarKind::Integer && !unary && right.kind == TraScalarKind::Integer) {
    if (relational) {
      aResult.SetBoolean(Relation(left.integer, right.integer, operator_));
      return;
    }
    // "/" is kept out of the integer path and goes on to ScalarOperate: 7 div 2 is settled here, 7
    // / 2 is not.
    if (operator_ != ttSlash) {
      aResult.SetInteger(IntegerArithmetic(left.integer, right.integer, operator_));
      return;
    }
  }
  if (ScalarOperate(left, unary ? nullptr : &right, operator_, relational, aResult)) return;
  // An object on either side: its class decides, as it always has.
  TraValue* leftValue = Boxed(left);
  TraValue* rightValue = unary ? nullptr : Boxed(right);
  aResult.SetObject(relational ? leftValue->Compare(rightValue, operator_) : leftValue->Operate(rightValue, operator_));
}

TraValue* TraExpression::Boxed(const TraScalar& aScalar) {
  // A scalar that still carries its object is returned as that object; only a bare native value
  // needs a new temporary.
  if (!aScalar.IsNative() || aScalar.object) return aScalar.object;
  return Temporary(NewScalarValue(aScalar));
}

void TraExpression::AssignScalar(const TraScalar& aSource) {
  // A right side without a value assigns nothing, so the target keeps what it held. StoreScalar
  // gets the first try for a native value; boxing and Assign serve when it declines.
  if (!aSource.IsNative() && !aSource.object) return;
  if (aSource.IsNative() && StoreScalar(value1_, aSource)) return;
  value1_->Assign(Boxed(aSource));
}

TraDataType TraExpression::GetDataType() {
  // The logical operators are reported as boolean whatever the types of their operands. For the
  // rest the left operand's type counts, and the right one's only when the left is unknown.
  if (kRelational.Contains(operator_) || kLogical.Contains(operator_)) return daBoolean;
  TraDataType type = value1_ ? value1_->GetDataType() : daUnknown;
  if (type == daUnknown && value2_) type = value2_->GetDataType();
  return type;
}

String TraExpression::GetDisplayText() {
  const String type = GetEnumName(TypeInfo<TraDataType>(), returnDataType_);
  return allowAssignment_ ? "Assignment: " + type : type;
}

bool EvaluateCondition(TraStatement* aStatement) {
  if (!aStatement) return false;
  TraValue* value = nullptr;
  // The expression class is final: comparing classes is enough.
  if (aStatement->ClassType() == TraExpression::StaticClass()) {
    TraScalar result;
    static_cast<TraExpression*>(aStatement)->EvaluateScalar(result);
    // Only a true boolean holds: a native integer 1 is false here, and an expression that yields
    // no value falls through to false at the end.
    if (result.IsNative()) return result.kind == TraScalarKind::Boolean && result.boolean;
    value = result.object;
  } else {
    value = aStatement->Execute();
  }
  if (auto* boolean = TraValueAs<TraBooleanValue>(value)) return boolean->Value();
  if (auto* variant = TraValueAs<TraVariantValue>(value); variant && variant->Value().VarType() == varBoolean)
    return variant->Value().AsBoolean();
  return false;
}

// ---- compiling: building the tree ----------------------------------------------------------

TraExpression* TraExpression::NewNode(TraDataType aType) {
  auto* node = new TraExpression();
  node->allowAssignment_ = false;
  node->nestLevel_ = depth_;
  node->lineNo_ = tokenLine_;
  node->program_ = program_;
  node->returnDataType_ = aType;
  // The limit counts the nodes of one compile, not their depth. The node is still handed out so
  // that the caller can finish its step; the loop in Compile then reports the error and drops the
  // tree.
  if (++nodeCount_ > raMaxExpressionNodes) tooDeep_ = true;
  return node;
}

void TraExpression::Abandon() {
  // The root is not attached until the compile succeeds.
  delete root_;
  root_ = nullptr;
  current_ = nullptr;
}

// When the current node is full, a new node takes its contents (or, at the root, the whole
// tree) so that the next operator has a place.
void TraExpression::MakeRoom() {
  if (!current_) {
    root_ = current_ = NewNode(daUnknown);
    return;
  }
  if (!current_->HasBothOperands()) return;
  TraExpression* node = NewNode(current_->Value2()->GetDataType());
  // At the root the new node goes on top: for "a + b - c" the node holding a + b becomes the left
  // side of the new root, which then gets "-" and c.
  if (current_ == root_) {
    node->SetValue1(root_);
    root_ = current_ = node;
    return;
  }
  // Below the root the parent points at current_, so current_ keeps its place and its contents
  // move down into the new node.
  node->operator_ = current_->operator_;
  TraValue* left = current_->TakeValue1();
  TraValue* right = current_->TakeValue2();
  node->SetValue1(left);
  node->SetValue2(right);
  current_->operator_ = ttUnknown;
  current_->SetValue1(node);
}

bool TraExpression::CheckNode(TraExpression* aNode, TraToken* aToken) {
  if (!aNode || aNode->operator_ == ttUnknown || aNode->IsUnary() || !aNode->value1_ || !aNode->value2_) return true;
  if (IsTypeCompatible(aNode->value1_->GetDataType(), aNode->value2_->GetDataType())) return true;
  program_->AddSyntaxError(aToken, TraTokenSet(), raecIncompatibleTypes);
  return false;
}

void TraExpression::AddOperand(TraValue* aValue, TraToken* aToken) {
  if (!current_) MakeRoom();
  TraExpression* node = current_;
  if (!node->value1_) node->SetValue1(aValue);
  else node->SetValue2(aValue);
  if (node->returnDataType_ == daUnknown) node->returnDataType_ = aValue->GetDataType();
  CheckNode(node, aToken);
}

void TraExpression::AddUnaryOperator(TraTokenType aOperator) {
  MakeRoom();
  // For "a * -b" current_ holds a and "*" with its right side free; the sign gets a node of its
  // own there, and b becomes that node's left operand.
  if (current_->value1_) {
    TraExpression* node = NewNode(current_->value1_->GetDataType());
    current_->SetValue2(node);
    current_ = node;
  }
  current_->operator_ = aOperator;
}

// Two levels: the multiplying operators bind tighter than all others, and within a level
// the tree grows to the left.
void TraExpression::AddBinaryOperator(TraTokenType aOperator) {
  // Traced for 1 + 2 * 3 - 4: "*" takes 2 out of the sum and gives 1 + (2 * 3); "-" then finds "*"
  // current and puts a new node above the sum, so the tree is (1 + (2 * 3)) - 4, which is 3.
  const bool high = kHigh.Contains(aOperator);
  const bool currentHigh = kHigh.Contains(current_->operator_);
  const bool currentUnary = current_->IsUnary();
  if ((!high && !currentHigh) || !current_->Value2()) {
    MakeRoom();
  } else if (high && !currentHigh && !currentUnary) {
    // The tighter operator takes the last operand.
    TraExpression* node = NewNode(current_->value2_->GetDataType());
    node->SetValue1(current_->TakeValue2());
    current_->SetValue2(node);
    current_ = node;
  } else if ((!high && currentHigh) || (high && currentUnary)) {
    auto* parent = dynamic_cast<TraExpression*>(current_->Parent());
    // A parent with a lower level lies outside the current parenthesis and must not be drawn into
    // the new node's left side. In "a + (b * c - d)" the "-" therefore goes through MakeRoom and
    // stays inside the group.
    if (parent && parent->nestLevel_ >= current_->nestLevel_) {
      // A new node takes the parent's place and the parent's whole subtree as its left.
      TraExpression* node = NewNode(parent->GetDataType());
      if (parent == root_) {
        node->SetValue1(parent);
        root_ = node;
      } else {
        auto* grand = static_cast<TraExpression*>(parent->Parent());
        // The side is noted before the parent is taken out, since taking it clears the field that
        // tells. "a - (b + c * d - e)" comes this way: the node for the last "-" replaces b + c *
        // d as the right operand of the first.
        const bool left = grand->value1_ == parent;
        if (left) grand->TakeValue1();
        else grand->TakeValue2();
        node->SetValue1(parent);
        if (left) grand->SetValue1(node);
        else grand->SetValue2(node);
      }
      current_ = node;
    } else {
      MakeRoom();
    }
  } else {
    MakeRoom();
  }
  current_->operator_ = aOperator;
}

void TraExpression::CloseParenthesis() {
  // Up to the top node of the innermost group, then out of it.
  for (auto* parent = dynamic_cast<TraExpression*>(current_->Parent()); parent && parent->nestLevel_ >= depth_;
       parent = dynamic_cast<TraExpression*>(current_->Parent()))
    current_ = parent;
  --depth_;
  // A closed group at the root gets a node above it, created after depth_ has dropped and so
  // outside the group. In "(1 + 2) * 3" the "*" lands on that node and gives 9; on the sum itself
  // it would take the 2 and give 7.
  if (current_ == root_) {
    TraExpression* node = NewNode(root_->GetDataType());
    node->SetValue1(root_);
    root_ = current_ = node;
  } else {
    current_ = static_cast<TraExpression*>(current_->Parent());
  }
}

bool TraExpression::CompileContinuation(TraValue* aValue, TraToken* aToken, const TraTokenSet& aTerminators) {
  raCompileContinuation(aValue, program_, aToken, aTerminators);
  if (!program_->HasSyntaxErrors()) return true;
  // The value is not yet part of the tree, so an owned one must be deleted separately from the
  // tree that Abandon drops.
  if (!aValue->IsReference()) delete aValue;
  Abandon();
  return false;
}

void TraExpression::Compile(TraProgram* aProgram, TraToken* aToken) {
  program_ = aProgram;
  // Call arguments are expressions inside values inside expressions.
  TraNestingScope nesting;
  if (nesting.Refused(aProgram, aToken)) return;
  program_->PreviousToken();  // the first token is read again as the expression's first
  root_ = current_ = nullptr;
  depth_ = 0;
  nodeCount_ = 0;
  tooDeep_ = false;
  CompileWalk walk;
  walk.terminators = Terminators();
  walk.expected = allowAssignment_ ? TraTokenSet{ttIdentifier, ttType} : kOperandStart;
  walk.atTarget = allowAssignment_;
  TraToken* token = nullptr;
  lineNo_ = tokenLine_ = aToken ? aToken->LineNo() : 0;
  for (;;) {
    token = program_->NextToken();
    if (token) tokenLine_ = token->LineNo();
    // A terminator is accepted only when no operand is due, so "a + ;" is an error at the ";".
    const TraTokenSet allowed = walk.operandDue ? walk.expected : walk.expected + walk.terminators;
    if (program_->CheckToken(token, program_->LastToken(), walk.code, allowed) || !token) {
      Abandon();
      return;
    }
    walk.code = raecExpected;
    const TraTokenType kind = token->TokenType();
    if (walk.atTarget && (kind == ttIdentifier || kind == ttType)) {
      if (!CompileTarget(token, walk)) return;
      walk.previous = kind;
      continue;
    }
    if (!CompileToken(token, walk)) return;
    if (tooDeep_ && !program_->HasSyntaxErrors()) program_->AddSyntaxError(token, TraTokenSet(), raecUnexpectedToken);
    if (program_->HasSyntaxErrors()) {
      Abandon();
      return;
    }
    if (walk.ended) break;
    // Inside an open group ")" may follow an operand; at depth 0 it passes only where it is a
    // terminator.
    if (depth_ > 0 && walk.expected == kOperators) walk.expected.Include(ttRParen);
    walk.previous = token->TokenType();
  }
  FinishTree(token, walk.assignment);
}

bool TraExpression::CompileTarget(TraToken* aToken, CompileWalk& aWalk) {
  aWalk.atTarget = false;
  const TraTokenType kind = aToken->TokenType();
  const String& name = aToken->GetText();
  TraValue* target = kind == ttIdentifier ? program_->FindVariable(name) : program_->FindIdentifier(name);
  if (target) {
    // Members, casts and brackets after the name belong to the target.
    if (TraObjectResolver* linked = raLinkedObjectValue(target)) target = linked;
    if (!CompileContinuation(target, aToken, aWalk.terminators + TraTokenSet{ttSemiColon, ttColonEqual})) return false;
    SetValue1(target);
    returnDataType_ = target->GetDataType();
    // The next token is only looked at and put back. A ";" means that the target alone, such as a
    // method call, is the whole statement; otherwise ":=" is expected.
    TraToken* next = program_->NextToken();
    if (next) program_->PreviousToken();
    aWalk.expected = next && next->TokenType() == ttSemiColon ? aWalk.terminators : TraTokenSet{ttColonEqual};
  } else if (kind == ttIdentifier && (target = program_->FindProcedure(name))) {
    if (!CompileContinuation(target, aToken, aWalk.terminators + kOperators)) return false;
    SetValue1(target);
    aWalk.expected = aWalk.terminators;
  } else {
    program_->AddSyntaxError(aToken, TraTokenSet(), kind == ttType ? raecNotTypeIdentifier : raecUndeclared);
    Abandon();
    return false;
  }
  return true;
}

bool TraExpression::CompileToken(TraToken* aToken, CompileWalk& aWalk) {
  // False means that the tree is already dropped and Compile must stop at once. A syntax error
  // reported in this switch still ends in true; the loop in Compile sees it and drops the tree.
  const TraTokenType kind = aToken->TokenType();
  // After an operand only an operator (or the end) may come.
  const TraTokenSet afterOperand = kOperators;
  switch (kind) {
    case ttIdentifier:
    case ttType: {
      TraValue* value = program_->FindIdentifier(aToken->GetText());
      if (!value) {
        program_->AddSyntaxError(aToken, TraTokenSet(), kind == ttType ? raecNotTypeIdentifier : raecUndeclared);
        break;
      }
      if (TraObjectResolver* linked = raLinkedObjectValue(value)) value = linked;
      if (!CompileContinuation(value, aToken, aWalk.terminators + kOperators)) return false;
      AddOperand(value, aToken);
      aWalk.expected = afterOperand;
      aWalk.operandDue = false;
      break;
    }
    case ttNumber:
    case ttString: {
      TraValue* value = program_->CreateLiteralValue(aToken);
      if (!value) {
        program_->AddSyntaxError(aToken, aWalk.expected, raecExpected);
        break;
      }
      AddOperand(value, aToken);
      aWalk.expected = afterOperand;
      aWalk.operandDue = false;
      break;
    }
    case ttStar: case ttMinus: case ttPlus: case ttEqual: case ttLt: case ttGt: case ttSlash: case ttLe:
    case ttGe: case ttNe: case ttAnd: case ttDiv: case ttIs: case ttMod: case ttNot: case ttOr:
      // In "a - -b" the first "-" follows an identifier and stays a subtraction; the second
      // follows ttMinus and becomes a sign.
      if ((kind == ttPlus || kind == ttMinus) && (aWalk.previous == ttUnknown || kSignAfter.Contains(aWalk.previous)))
        aToken->SetUnary(true);
      if (IsUnaryOperator(aToken->TokenType())) AddUnaryOperator(aToken->TokenType());
      else AddBinaryOperator(aToken->TokenType());
      aWalk.expected = kOperandStart;
      aWalk.operandDue = true;
      break;
    case ttLParen:
      if (!current_ || current_->HasBothOperands()) {
        MakeRoom();
      } else {
        TraExpression* node = NewNode(daUnknown);
        if (!current_->value1_) current_->SetValue1(node);
        else current_->SetValue2(node);
        current_ = node;
      }
      // The level is set by hand since NewNode stamped the node with the depth outside the
      // parenthesis. AddBinaryOperator and CloseParenthesis tell the group from its surroundings
      // by this higher level.
      current_->nestLevel_ = ++depth_;
      aWalk.expected = kOperandStart;
      aWalk.operandDue = true;
      break;
    case ttRParen:
      if (aWalk.terminators.Contains(ttRParen) && depth_ == 0) {
        program_->PreviousToken();
        aWalk.ended = true;
        break;
      }
      if (depth_ == 0) {
        program_->AddSyntaxError(aToken, TraTokenSet(), raecMissingRightParen);
        break;
      }
      CloseParenthesis();
      CheckNode(current_, aToken);
      aWalk.expected = afterOperand;
      aWalk.operandDue = false;
      // A surplus ")" right after the last one closed is reported as such.
      if (depth_ == 0) aWalk.code = raecMissingRightParen;
      break;
    case ttColonEqual:
      if (aWalk.terminators.Contains(ttColonEqual)) {
        program_->PreviousToken();
        aWalk.ended = true;
        break;
      }
      // The operator goes to this expression, not to current_: the target already sits in value1_
      // and the tokens that follow build a tree of their own.
      operator_ = ttColonEqual;
      aWalk.assignment = true;
      aWalk.expected = kOperandStart;
      aWalk.operandDue = true;
      break;
    default:
      if (aWalk.terminators.Contains(kind)) {
        program_->PreviousToken();
        aWalk.ended = true;
        break;
      }
      program_->AddSyntaxError(aToken, TraTokenSet(), raecUnexpectedToken);
      break;
  }
  return true;
}

void TraExpression::FinishTree(TraToken* aLastToken, bool aAssignment) {
  // No tree means that CompileTarget took everything, and value1_ already holds it.
  if (!root_) return;
  if (!IsTypeCompatible(root_->GetDataType(), returnDataType_)) {
    program_->AddSyntaxError(aLastToken, TraTokenSet(), raecIncompatibleTypes);
    Abandon();
    return;
  }
  TraExpression* root = root_;
  // From here the tree belongs to this expression, so the working pointers are cleared before it
  // is attached and Abandon can no longer delete it.
  root_ = current_ = nullptr;
  if (aAssignment) SetValue2(root);
  else SetValue1(root);
}
