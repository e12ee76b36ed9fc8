/*
 * Compiles the script's if, case, for, while and repeat statements from the program's tokens into
 * statement trees and runs those trees. Each Compile drives one token loop through two shared
 * locals: the previous token kind, which tells what the current token means, and the expected set,
 * which limits the next one. Conditions, selectors, labels and loop bounds are filed in fields,
 * while body statements become ordinary children. Else-if chains and case branches hang from each
 * other's else slot and are walked in loops. Execute evaluates the filed parts, lets
 * RunStatementList run the body and returns null.
 */
#include "report/script/ControlStatements.h"

#include <algorithm>
#include <cstdint>

#include "report/script/Expression.h"
#include "report/script/TypedValues.h"
#include "report/script/ValuePool.h"

namespace {

// The tokens that may open a condition, as used after "if", "while" and "until".
const TraTokenSet kFlowOperandStart{ttMinus, ttPlus, ttNot, ttIdentifier, ttLParen, ttNumber, ttString};
const TraTokenSet kFlowStatementStarts{ttIdentifier, ttBegin, ttCase, ttFor, ttIf, ttRepeat, ttWhile};
const TraTokenSet kFlowNested{ttCase, ttFor, ttIf, ttRepeat, ttWhile};
// A for bound may open only with an identifier or a number, so a leading minus is not accepted
// there. The same set limits what may follow the minus of a case label.
const TraTokenSet kFlowBounds{ttIdentifier, ttNumber};
// A label starts with these; one-character strings compare by their character code.
const TraTokenSet kLabelStart{ttIdentifier, ttNumber, ttMinus, ttString};

// A new expression compiled from the token (the expression reads the token again).
TraExpression* CompileFlowExpression(TraProgram* aProgram, TraToken* aToken, bool aAssignment, TraDataType aType,
                                     const TraTokenSet& aTerminators) {
  // The assignment flag, return type and terminators must be set before Compile, which works under
  // them. The terminator itself is left in the stream: callers expect it as their next token. The
  // result has no parent yet, so the caller has to attach it.
  auto* expression = new TraExpression();
  expression->SetAllowAssignment(aAssignment);
  expression->SetReturnDataType(aType);
  expression->Terminators() = aTerminators;
  expression->Compile(aProgram, aToken);
  return expression;
}

// The next token checked against the expected kinds with code -1; null when the compile stops.
TraToken* NextFlowToken(TraProgram* aProgram, const TraTokenSet& aExpected) {
  TraToken* token = aProgram->NextToken();
  if (aProgram->CheckToken(token, aProgram->LastToken(), raecExpected, aExpected)) return nullptr;
  return token;
}

// The loop every structured statement compiles by: each token is checked against the kinds
// expected next and handed to the step, which answers false to stop; a syntax error stops it
// too. The token's kind then becomes the previous one.
template <class Step>
void CompileFlowTokens(TraProgram* aProgram, TraTokenType& aPrevious, const TraTokenSet& aExpected, Step aStep) {
  // Both aPrevious and aExpected are references to the caller's locals, so what a step writes to
  // its expected set governs the very next read. During the step aPrevious still holds the kind
  // before the current token; it moves on only after the step has succeeded.
  for (;;) {
    TraToken* token = NextFlowToken(aProgram, aExpected);
    if (!token) return;
    const TraTokenType kind = token->TokenType();
    if (!aStep(token, kind)) return;
    if (aProgram->HasSyntaxErrors()) return;
    aPrevious = kind;
  }
}

// A temporary result (held by a bin, owned by no tree) is freed as soon as it has been read.
void FreeIfTemporary(TraValue* aValue) {
  // A reference, a value outside the bin and a value with a parent all have another holder and
  // must survive. The value leaves the bin before it is discarded, so that the bin does not keep a
  // pointer to it.
  if (!aValue || aValue->IsReference() || !aValue->OwnThrowAwayBin() || aValue->Parent()) return;
  aValue->LeaveThrowAwayBin();
  TraValuePool::Discard(aValue);
}

// Integers are read directly and other values go through a conversion on the stack. On failure
// aResult keeps what it held before.
bool ReadInteger(TraValue* aValue, Integer& aResult) {
  TraValue* value = aValue ? aValue->Evaluate() : nullptr;
  if (!value) return false;
  if (auto* integer = TraValueAs<TraIntegerValue>(value)) {
    aResult = integer->Value();
    return true;
  }
  TraIntegerValue converted;
  if (!converted.Convert(value)) return false;
  aResult = converted.Value();
  return true;
}

// False when the target refuses the value (a read-only variable, a value of no number type).
bool StoreInteger(TraValue* aTarget, Integer aValue) {
  // The read-only check has to come before the holder is looked up, because the write below goes
  // to the inner value and would pass the variable by. A holder that is not an integer takes the
  // number through its own Assign.
  auto* variable = TraValueAs<TraVariableValue>(aTarget);
  if (variable && variable->IsReadOnly()) return false;
  TraValue* holder = variable ? variable->Value() : aTarget;
  if (auto* integer = TraValueAs<TraIntegerValue>(holder)) {
    integer->SetValue(aValue);
    return true;
  }
  if (!holder) return false;
  TraIntegerValue source(aValue);
  return holder->Assign(&source);
}

// The variable an expression of one operand stands for; null for anything computed.
TraVariableValue* PlainVariable(TraStatement* aStatement) {
  // Expressions without an operator are unwrapped layer by layer, so a variable wrapped in several
  // of them is still found. The first operator met means a computed value, which has no variable
  // to write to.
  TraStatement* node = aStatement;
  while (auto* expression = dynamic_cast<TraExpression*>(node)) {
    if (expression->Operator() != ttUnknown) return nullptr;
    node = expression->Value1();
  }
  return dynamic_cast<TraVariableValue*>(node);
}

// One step of the counter in 32 bits: past the largest value it comes round to the smallest.
Integer StepCounter(Integer aCounter, bool aDown) {
  // The arithmetic is unsigned because signed overflow is undefined in C++. Counting up from
  // 2147483647 gives -2147483648, and counting down from -2147483648 gives 2147483647.
  const auto bits = static_cast<std::uint32_t>(aCounter);
  return static_cast<Integer>(aDown ? bits - 1u : bits + 1u);
}

// A label's own copy of a bound that belongs to someone else (a constant of the program).
TraValue* OwnedCopy(TraValue* aValue) {
  // An owned value comes back as the same pointer, so callers can compare pointers to learn
  // whether a copy was made. The flags are set after CopyFrom, which makes the copy an owned,
  // ordinary child whatever its source was.
  if (!aValue->IsReference()) return aValue;
  TraValue* source = aValue->Evaluate();
  if (!source) return nullptr;
  auto* copy = static_cast<TraValue*>(source->ClassType()->NewInstance());
  copy->CopyFrom(source);
  copy->SetIsReference(false);
  copy->SetChildType(raOrdinaryChild);
  return copy;
}

// The negated value, owned by the caller; the operand is freed when it was the caller's.
TraValue* NegatedLabel(TraProgram* aProgram, TraValue* aValue) {
  (void)aProgram;
  // Ownership is noted first, and the operand is deleted only after Operate has read it. It is
  // deleted even when the negation fails and null is returned, so the caller must not use its old
  // pointer again unless it was a reference.
  const bool owned = !aValue->IsReference();
  TraRunScope scope;
  TraValue* negated = aValue->Operate(nullptr, ttUnaryMinus);
  // Taken out of the bin before the scope ends: the label lives as long as its statement.
  if (negated) negated->LeaveThrowAwayBin();
  if (owned) delete aValue;
  return negated;
}

}  // namespace

// ---- running lists ------------------------------------------------------------------------

void RunStatementList(TraStatement* aOwner) {
  // Children that are not statements are skipped. Each statement runs in its own scope and costs
  // one budget step, so temporaries do not pile up over a long list. The count is read again on
  // every pass.
  for (int i = 0; i < aOwner->ChildCount(); ++i) {
    TraRelative* child = aOwner->GetChild(i);
    TraStatement* statement = child ? child->AsStatement() : nullptr;
    if (!statement) continue;
    TraRunScope scope;
    TraRunBudget::Step();
    FreeIfTemporary(statement->Execute());
  }
}

// ---- TraControlFlow -----------------------------------------------------------------------

TraControlFlow::~TraControlFlow() {
  // Node by node, so that a long chain does not recurse.
  TraStatement* next = else_;
  else_ = nullptr;
  while (next) {
    TraStatement* after = nullptr;
    if (auto* flow = dynamic_cast<TraControlFlow*>(next)) {
      // The rest of the chain is unhooked before the node is freed; otherwise the node's
      // destructor would free its successor, and so on down the chain. A node that is not a
      // control flow statement has no else slot and ends the walk.
      after = flow->else_;
      flow->else_ = nullptr;
    }
    FreeOwned(next);
    next = after;
  }
}

// The result tells whether the child was taken into a field. Overrides handle their own roles and
// pass the others on to this one.
bool TraControlFlow::FilePart(TraStatement* aChild, Integer aRole) {
  if (aRole != raElseChild) return false;
  ReplaceField(else_, aChild);
  return true;
}

// Only the pointer is cleared and nothing is freed, since the child is being detached and not
// destroyed here.
bool TraControlFlow::ForgetPart(TraRelative* aChild) {
  if (!aChild || aChild != else_) return false;
  else_ = nullptr;
  return true;
}

void TraControlFlow::AddChild(TraRelative* aChild) {
  // A child taken by FilePart never reaches the base class, so conditions, labels and else
  // branches are not run as body statements.
  auto* statement = dynamic_cast<TraStatement*>(aChild);
  if (statement && FilePart(statement, aChild->ChildType())) return;
  TraStatement::AddChild(aChild);
}

int TraControlFlow::RemoveChild(TraRelative* aChild) {
  if (ForgetPart(aChild)) return 0;
  return TraStatement::RemoveChild(aChild);
}

void TraControlFlow::ClearValues() {
  // The chain is walked here and ClearParts handles a single node, so a long else chain does not
  // deepen the stack. An else node of another kind clears itself through its own ClearValues and
  // ends the walk.
  TraStatement* node = this;
  while (node) {
    auto* flow = dynamic_cast<TraControlFlow*>(node);
    if (!flow) {
      node->ClearValues();
      break;
    }
    flow->ClearParts();
    node = flow->else_;
  }
}

// ---- if -----------------------------------------------------------------------------------

TraIfStatement::~TraIfStatement() { FreeField(condition_); }

bool TraIfStatement::FilePart(TraStatement* aChild, Integer aRole) {
  if (aRole != raConditionChild) return TraControlFlow::FilePart(aChild, aRole);
  ReplaceField(condition_, aChild);
  return true;
}

bool TraIfStatement::ForgetPart(TraRelative* aChild) {
  if (!aChild || aChild != condition_) return TraControlFlow::ForgetPart(aChild);
  condition_ = nullptr;
  return true;
}

void TraIfStatement::ClearParts() {
  TraControlFlow::ClearParts();
  if (condition_) condition_->ClearValues();
}

// An else-if chain is compiled in one loop: "else" moves on to a new node.
void TraIfStatement::Compile(TraProgram* aProgram, TraToken* aToken) {
  // The node variable is the branch being filled. For "if a then b else if c then d;" the first
  // node gets condition a and body b, "else" creates a second node in its else slot, and that one
  // gets condition c and body d. The final semicolon is handed back.
  TraIfStatement* node = this;
  TraTokenType previous = aToken ? aToken->TokenType() : ttIf;
  TraTokenSet expected = previous == ttElse ? kFlowOperandStart + TraTokenSet{ttBegin, ttIf} : kFlowOperandStart;
  CompileFlowTokens(aProgram, previous, expected, [&](TraToken* token, TraTokenType kind) {
    switch (kind) {
      case ttThen:
        expected = kFlowStatementStarts;
        break;
      case ttIf:
        // Straight after "else" the "if" belongs to the node just created, so no nested statement
        // is parsed. The next token then finds "if" as the previous kind and is compiled as this
        // node's condition. Anywhere else "if" opens a nested statement.
        if (previous == ttElse) {
          expected = {ttIdentifier, ttLParen};  // the else branch gets its own condition
          break;
        }
        [[fallthrough]];
      case ttCase:
      case ttFor:
      case ttRepeat:
      case ttWhile:
        aProgram->ParseStatement(node, token);
        expected = {ttSemiColon, ttElse};
        break;
      case ttBegin:
        // The list stops at "end" without consuming it; the loop reads it next as its own token.
        aProgram->ParseStatementList(node, {ttEnd});
        expected = {ttEnd};
        break;
      case ttEnd:
        expected = {ttSemiColon, ttElse};
        break;
      case ttRParen:
        expected = {ttThen};
        break;
      case ttSemiColon:
        aProgram->PreviousToken();  // the enclosing list consumes it
        return false;
      case ttElse: {
        auto* branch = new TraIfStatement();
        node->FileInRole(branch, raElseChild);
        node = branch;
        expected = kFlowOperandStart + TraTokenSet{ttBegin, ttIf};
        break;
      }
      default:
        // The previous kind decides the role: after "then" or "else" the token opens a body
        // statement, where assignment is allowed, and after "if" it opens a boolean condition.
        // SetParent adds the body as an ordinary child, whereas FileInRole puts the condition in
        // its field.
        if (previous == ttThen || previous == ttElse) {
          TraExpression* statement =
              CompileFlowExpression(aProgram, token, true, daUnknown, {ttSemiColon, ttElse});
          statement->SetParent(node);
          expected = statement->Terminators();
        } else if (previous == ttIf) {
          TraExpression* condition =
              CompileFlowExpression(aProgram, token, false, daBoolean, {ttThen});
          node->FileInRole(condition, raConditionChild);
          expected = condition->Terminators();
        } else {
          aProgram->AddSyntaxError(token, TraTokenSet(), raecUnexpectedToken);
        }
        break;
    }
    return true;
  });
}

TraValue* TraIfStatement::Execute() {
  TraStatement* node = this;
  while (node) {
    // No class derives from the if statement: a class comparison is enough.
    auto* branch = node->ClassType() == TraIfStatement::StaticClass() ? static_cast<TraIfStatement*>(node) : nullptr;
    if (!branch) {
      FreeIfTemporary(node->Execute());
      break;
    }
    // A missing condition marks a plain "else" and always runs. It must be tested first, because
    // Holds answers false for null and the branch would be passed over.
    if (!branch->condition_ || TraConditionalLoop::Holds(branch->condition_)) {
      RunStatementList(branch);
      break;
    }
    node = branch->ElseBranch();
  }
  return nullptr;
}

// ---- case ---------------------------------------------------------------------------------

TraCaseStatement::~TraCaseStatement() {
  FreeLabels();
  FreeField(selector_);
}

void TraCaseStatement::Publish(TPublisher<TraCaseStatement>& p) {
  // Only the first node of a case carries the selector. The branch nodes that Compile adds switch
  // this off and find the selector through their parents.
  p.Property("HasSelector", &TraCaseStatement::HasSelector, &TraCaseStatement::SetHasSelector).Default(true);
}

bool TraCaseStatement::IsElseLabel(TraValue* aLabel) {
  // Matches the marker that Compile builds for "else": an owned variable with that name. A label
  // that refers to a program variable is ruled out by the reference check.
  auto* variable = dynamic_cast<TraVariableValue*>(aLabel);
  return variable && !variable->IsReference() && variable->VarName() == "else";
}

bool TraCaseStatement::FilePart(TraStatement* aChild, Integer aRole) {
  if (aRole == raSelectorChild) {
    ReplaceField(selector_, aChild);
    return true;
  }
  if (aRole == raCaseLabelChild) {
    auto* label = dynamic_cast<TraValue*>(aChild);
    if (!label) return false;
    // The same label object is filed once only, even if it is added again. Labels that are
    // references do not come this way: AddLabel stores them directly, and they may repeat.
    if (std::find(labels_.begin(), labels_.end(), label) == labels_.end()) labels_.push_back(label);
    return true;
  }
  return TraControlFlow::FilePart(aChild, aRole);
}

bool TraCaseStatement::ForgetPart(TraRelative* aChild) {
  if (aChild && aChild == selector_) {
    selector_ = nullptr;
    return true;
  }
  // The search runs from the end because TakeLastLabel detaches the last label and relies on that
  // entry going. References are skipped, as they are not children of this node. The erased
  // iterator is the forward counterpart of the reverse position.
  for (auto it = labels_.rbegin(); it != labels_.rend(); ++it) {
    if (*it != aChild || (*it)->IsReference()) continue;
    labels_.erase(std::next(it).base());
    return true;
  }
  return TraControlFlow::ForgetPart(aChild);
}

void TraCaseStatement::Notify(TraCommunicator* aSource, Byte aOperation) {
  // A removed object may stand in the list several times as a reference, and all those entries go
  // at once. Owned labels are left to ForgetPart.
  if (aOperation == raopRemove)
    std::erase_if(labels_, [aSource](TraValue* label) { return label == aSource && label->IsReference(); });
  TraControlFlow::Notify(aSource, aOperation);
}

void TraCaseStatement::AddLabel(TraValue* aLabel) {
  // A referenced label stays with its owner, so this node asks to be notified and can drop the
  // pointer when the owner removes the object. An owned label becomes a child instead.
  if (aLabel->IsReference()) {
    labels_.push_back(aLabel);
    AddNotify(aLabel);
    return;
  }
  FileInRole(aLabel, raCaseLabelChild);
}

TraValue* TraCaseStatement::TakeLastLabel() {
  if (labels_.empty()) return nullptr;
  TraValue* label = labels_.back();
  if (!label->IsReference()) {
    label->SetParent(nullptr);  // ForgetPart takes it out of the list
    return label;
  }
  labels_.pop_back();
  // One registration serves repeated references to the same object. With labels A, A the first
  // call leaves one A in the list and keeps the notification; the second call ends it.
  if (std::find(labels_.begin(), labels_.end(), label) == labels_.end()) RemoveNotify(label);
  return label;
}

void TraCaseStatement::FreeLabels() {
  // Each pass shortens the list by one, which is what ends the loop. References are dropped from
  // the list but not freed.
  while (TraValue* label = TakeLastLabel())
    if (!label->IsReference()) FreeOwned(label);
}

void TraCaseStatement::ClearParts() {
  TraControlFlow::ClearParts();
  if (hasSelector_ && selector_) selector_->ClearValues();
  for (TraValue* label : labels_)
    if (!label->IsReference()) label->ClearValues();
}

// The branches are compiled in one loop: a label list after a complete branch, or "else",
// moves on to a new node in the else slot of the current one.
void TraCaseStatement::Compile(TraProgram* aProgram, TraToken* aToken) {
  (void)aToken;
  TraCaseStatement* node = this;
  TraTokenSet expected = hasSelector_ ? TraTokenSet{ttIdentifier} : kLabelStart + TraTokenSet{ttElse};
  TraTokenType previous = hasSelector_ ? ttCase : ttSemiColon;
  // These flags describe the current node or the label being read, and they outlive a single token
  // because the step is called once per token.
  bool complete = false;       // the node's statement is compiled
  bool semicolonSeen = false;  // since the node's last identifier, number or "-"
  bool inElsePart = false;
  bool negate = false;
  bool rangePending = false;  // a ".." waits for its upper bound

  CompileFlowTokens(aProgram, previous, expected, [&](TraToken* token, TraTokenType kind) {
    // Tells a label from a statement or the selector, which may open with the same tokens. In
    // "case x of 1: a; b: c; end;" x is the selector because none is filed yet, a and c follow a
    // colon and are statements, and 1 and b are labels.
    const bool labelPosition = kLabelStart.Contains(kind) && !(kind == ttIdentifier && node->hasSelector_ && !node->selector_) &&
                               previous != ttColon && previous != ttElse;
    if (kind == ttIdentifier || kind == ttNumber || kind == ttMinus) semicolonSeen = false;
    // A new node is opened only when the current one already has its statement. In "1, 2: a; 3: b"
    // the labels 1 and 2 therefore share a node, and 3 starts the next one.
    if ((labelPosition || kind == ttElse) && complete) {
      auto* branch = new TraCaseStatement();
      branch->hasSelector_ = false;
      node->FileInRole(branch, raElseChild);
      node = branch;
      complete = false;
      semicolonSeen = false;
    }

    if (labelPosition) {
      TraValue* value = nullptr;
      if (kind == ttMinus) {
        negate = true;
        expected = kFlowBounds;
      } else if (kind == ttIdentifier) {
        value = aProgram->FindIdentifier(token->GetText());
        if (!value) aProgram->AddSyntaxError(token, TraTokenSet(), raecUnexpectedToken);
      } else {
        value = aProgram->CreateLiteralValue(token);
        if (!value) aProgram->AddSyntaxError(token, expected, raecExpected);
      }
      if (value && negate) {
        negate = false;
        value = NegatedLabel(aProgram, value);
        if (!value) aProgram->AddSyntaxError(token, TraTokenSet(), raecIncompatibleTypes);
      }
      if (value && rangePending) {
        // For "1..5" the 1 was already added as a single label before ".." arrived. It is taken
        // back here, and one subrange with both bounds replaces it.
        rangePending = false;
        // The subrange owns its bounds: a bound that belongs to someone else is copied.
        TraValue* low = node->TakeLastLabel();
        TraValue* lowBound = low ? OwnedCopy(low) : nullptr;
        TraValue* highBound = OwnedCopy(value);
        if (lowBound && highBound) {
          node->AddLabel(new TraSubrangeValue(lowBound, highBound));
        } else {
          aProgram->AddSyntaxError(token, TraTokenSet(), raecUnexpectedToken);
          delete lowBound;
          delete highBound;
        }
        if (low && low != lowBound && !low->IsReference()) delete low;
        if (value != highBound && !value->IsReference()) delete value;
        expected = {ttColon, ttComma};
      } else if (value) {
        if (!value->IsReference()) {
          value->Terminators() = {ttColon, ttComma, ttDotDot};
          value->Compile(aProgram, token);
        }
        node->AddLabel(value);
        expected = {ttColon, ttComma, ttDotDot};
      }
    } else {
      switch (kind) {
        case ttIdentifier:
          if (node->hasSelector_ && !node->selector_) {
            TraExpression* selector = CompileFlowExpression(aProgram, token, false, daUnknown, {ttOf});
            node->FileInRole(selector, raSelectorChild);
            expected = {ttOf};
          } else {
            TraExpression* statement = CompileFlowExpression(aProgram, token, true, daUnknown, {ttSemiColon});
            statement->SetParent(node);
            complete = true;
            expected = {ttSemiColon};
          }
          break;
        case ttOf:
        case ttComma:
        case ttDotDot:
          // Only ".." leaves a range open; "of" and a comma start an independent label.
          rangePending = kind == ttDotDot;
          expected = kLabelStart;
          break;
        case ttColon:
          expected = kFlowStatementStarts;
          break;
        case ttCase:
        case ttFor:
        case ttIf:
        case ttRepeat:
        case ttWhile:
          aProgram->ParseStatement(node, token);
          complete = true;
          expected = {ttSemiColon};
          break;
        case ttBegin:
          aProgram->ParseStatementList(node, {ttEnd});
          complete = true;
          expected = {ttEnd};
          break;
        case ttEnd:
          expected = {ttSemiColon};
          break;
        case ttElse: {
          // The marker label holds the else part in the same list as ordinary labels, so the
          // branch needs no separate flag when it runs.
          auto* label = new TraVariableValue("else", new TraBooleanValue(true));
          label->SetIsReference(false);
          node->AddLabel(label);
          inElsePart = true;
          expected = kFlowStatementStarts;
          break;
        }
        case ttSemiColon:
          // The first semicolon ends a branch and the second, with no new label or statement
          // between them, ends the whole case. In "1: a; end;" the one after a sets the flag,
          // "end" leaves it set, and the last one is given back to the enclosing list.
          if (semicolonSeen) {
            aProgram->PreviousToken();  // the enclosing list consumes it
            return false;
          }
          semicolonSeen = true;
          expected = inElsePart ? TraTokenSet{ttEnd} : kLabelStart + TraTokenSet{ttElse, ttEnd};
          break;
        default:
          aProgram->AddSyntaxError(token, TraTokenSet(), raecUnexpectedToken);
          break;
      }
    }
    return true;
  });
}

TraStatement* TraCaseStatement::ChainSelector() {
  // The climb goes on only through else slots. A case statement standing in the body of another
  // one is an ordinary child there, so it cannot pick up the outer selector.
  for (TraRelative* node = this; node; node = node->Parent()) {
    auto* branch = dynamic_cast<TraCaseStatement*>(node);
    if (!branch) break;
    if (branch->hasSelector_ && branch->selector_) return branch->selector_;
    if (branch->ChildType() != raElseChild) break;
  }
  return nullptr;
}

bool TraCaseStatement::Matches(TraValue* aSelector) {
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    TraValue* label = labels_[i];
    if (IsElseLabel(label)) {
      // The marker counts as a match only in last place; before that it is skipped and the
      // remaining labels are still compared.
      if (i + 1 == labels_.size()) return true;
      continue;
    }
    TraValue* answer = label->Compare(aSelector, ttEqual);
    auto* boolean = dynamic_cast<TraBooleanValue*>(answer);
    // A missing answer or one that is not a boolean counts as no match. The flag is read before
    // the answer is freed.
    const bool match = boolean && boolean->Value();
    FreeIfTemporary(answer);
    if (match) return true;
  }
  return false;
}

TraValue* TraCaseStatement::Execute() {
  TraStatement* selector = ChainSelector();
  // The selector is evaluated once and the same value is compared in every branch that is tried,
  // so its side effects happen once. If it yields no value, nothing runs, not even the else part.
  // The value is freed only after the chosen body has finished.
  TraValue* value = selector ? selector->Execute() : nullptr;
  if (!value) return nullptr;
  TraStatement* node = this;
  while (node) {
    auto* branch = dynamic_cast<TraCaseStatement*>(node);
    if (!branch) {
      FreeIfTemporary(node->Execute());
      break;
    }
    if (branch->Matches(value)) {
      RunStatementList(branch);
      break;
    }
    node = branch->ElseBranch();
  }
  FreeIfTemporary(value);
  return nullptr;
}

// ---- for ----------------------------------------------------------------------------------

TraForLoop::~TraForLoop() {
  for (TraStatement** part : {&control_, &end_, &start_}) FreeField(*part);
}

void TraForLoop::Publish(TPublisher<TraForLoop>& p) {
  p.Property("IsDownTo", &TraForLoop::IsDownTo, &TraForLoop::SetIsDownTo);
}

void TraForLoop::AddChild(TraRelative* aChild) {
  auto* statement = dynamic_cast<TraStatement*>(aChild);
  TraStatement** field = nullptr;
  // The child type selects the field. Null, a child that is no statement and any other type fall
  // through to the base class, where body statements belong.
  switch (aChild ? aChild->ChildType() : 0) {
    case raControlVariableChild: field = &control_; break;
    case raEndValueChild: field = &end_; break;
    case raStartValueChild: field = &start_; break;
    default: break;
  }
  if (!statement || !field) {
    TraStatement::AddChild(aChild);
    return;
  }
  ReplaceField(*field, statement);
}

int TraForLoop::RemoveChild(TraRelative* aChild) {
  for (TraStatement** part : {&control_, &end_, &start_}) {
    if (!aChild || *part != aChild) continue;
    *part = nullptr;
    return 0;
  }
  return TraStatement::RemoveChild(aChild);
}

void TraForLoop::ClearValues() {
  TraStatement::ClearValues();
  for (TraStatement* part : {control_, end_, start_})
    if (part) part->ClearValues();
}

void TraForLoop::Compile(TraProgram* aProgram, TraToken* aToken) {
  TraTokenType previous = aToken ? aToken->TokenType() : ttFor;
  TraTokenSet expected{ttIdentifier};
  // Compiles one of the three integer parts, files it under its role and expects its terminator
  // next.
  auto part = [&](TraToken* token, const TraTokenSet& terminators, Integer role) {
    TraExpression* value = CompileFlowExpression(aProgram, token, false, daInteger, terminators);
    FileInRole(value, role);
    expected = terminators;
  };
  CompileFlowTokens(aProgram, previous, expected, [&](TraToken* token, TraTokenType kind) {
    switch (kind) {
      case ttIdentifier:
      case ttNumber:
        // The previous kind tells the parts apart. In "for i := 1 to 10 do" i follows "for", 1
        // follows ":=" and 10 follows "to"; an identifier after "do" is the body.
        if (previous == ttFor) {
          part(token, {ttColonEqual}, raControlVariableChild);
        } else if (previous == ttColonEqual) {
          part(token, {ttDownTo, ttTo}, raStartValueChild);
        } else if (previous == ttTo || previous == ttDownTo) {
          part(token, {ttDo}, raEndValueChild);
        } else if (previous == ttDo) {
          TraExpression* statement = CompileFlowExpression(aProgram, token, true, daUnknown, {ttSemiColon});
          statement->SetParent(this);
          expected = {ttSemiColon};
        } else {
          aProgram->AddSyntaxError(token, TraTokenSet(), raecUnexpectedToken);
        }
        break;
      case ttColonEqual:
        expected = kFlowBounds;
        break;
      case ttTo:
      case ttDownTo:
        isDownTo_ = kind == ttDownTo;
        expected = kFlowBounds;
        break;
      case ttDo:
        // A body is either an expression statement or a begin block, so another loop or an "if"
        // has to stand inside "begin" and "end".
        expected = {ttIdentifier, ttBegin};
        break;
      case ttBegin:
        aProgram->ParseStatementList(this, {ttEnd});
        expected = {ttEnd};
        break;
      case ttEnd:
        expected = {ttSemiColon};
        break;
      case ttSemiColon:
      case ttElse:
        aProgram->PreviousToken();
        return false;
      default:
        aProgram->AddSyntaxError(token, TraTokenSet(), raecUnexpectedToken);
        break;
    }
    return true;
  });
}

// The counter lives only in the control variable: each step reads it back, so a body that
// assigns the variable changes the loop's course. Steps are 32-bit, so the loop ends at the
// ends of the integer range too.
TraValue* TraForLoop::Execute() {
  if (!control_ || !start_ || !end_) return nullptr;
  Integer first = 0;
  Integer last = 0;
  {
    // Both bounds are evaluated once, before the counter is written, and copied into plain
    // integers. The scope can then release their temporaries, and a body that changes a variable
    // used in a bound does not move the limit.
    TraRunScope scope;
    if (!ReadInteger(start_->Execute(), first) || !ReadInteger(end_->Execute(), last)) return nullptr;
  }
  // A plain variable is written through, so that a read-only one (a constant, a value
  // parameter) refuses; a counter that cannot be stored ends the loop.
  TraValue* counterValue = PlainVariable(control_);
  if (!counterValue) counterValue = control_->Execute();
  if (!counterValue || !StoreInteger(counterValue, first)) return nullptr;
  for (;;) {
    Integer counter = 0;
    if (!ReadInteger(counterValue, counter)) break;
    // Testing against both ends also catches the wrap-around. From 1 to 2147483647 the step after
    // the last pass gives -2147483648, which is below 1 and stops the loop. From 3 to 1 no pass
    // runs, but the variable has already been set to 3; from 1 to 3 it ends at 4.
    const bool inside = isDownTo_ ? last <= counter && counter <= first : first <= counter && counter <= last;
    if (!inside) break;
    // Each pass is charged here as well, so a loop with an empty body still uses up the run
    // budget.
    TraRunBudget::Step();
    RunStatementList(this);
    if (!ReadInteger(counterValue, counter) || !StoreInteger(counterValue, StepCounter(counter, isDownTo_))) break;
  }
  return nullptr;
}

// ---- while and repeat ---------------------------------------------------------------------

TraConditionalLoop::~TraConditionalLoop() { FreeField(condition_); }

void TraConditionalLoop::AddChild(TraRelative* aChild) {
  auto* statement = dynamic_cast<TraStatement*>(aChild);
  // Only a statement filed as the condition goes into the field; anything else is part of the loop
  // body.
  if (!statement || aChild->ChildType() != raConditionChild) {
    TraStatement::AddChild(aChild);
    return;
  }
  ReplaceField(condition_, statement);
}

int TraConditionalLoop::RemoveChild(TraRelative* aChild) {
  if (aChild && aChild == condition_) {
    condition_ = nullptr;
    return 0;
  }
  return TraStatement::RemoveChild(aChild);
}

void TraConditionalLoop::ClearValues() {
  TraStatement::ClearValues();
  if (condition_) condition_->ClearValues();
}

bool TraConditionalLoop::Holds(TraStatement* aCondition) {
  // A missing condition counts as false. The result is a plain bool, so the temporaries of the
  // evaluation can go with the scope on every pass.
  if (!aCondition) return false;
  TraRunScope scope;
  return EvaluateCondition(aCondition);
}

void TraWhileLoop::Compile(TraProgram* aProgram, TraToken* aToken) {
  TraTokenType previous = aToken ? aToken->TokenType() : ttWhile;
  TraTokenSet expected = kFlowOperandStart;
  CompileFlowTokens(aProgram, previous, expected, [&](TraToken* token, TraTokenType kind) {
    switch (kind) {
      case ttDo:
        expected = {ttIdentifier, ttBegin};
        break;
      case ttBegin:
        aProgram->ParseStatementList(this, {ttEnd});
        expected = {ttEnd};
        break;
      case ttEnd:
        expected = {ttSemiColon, ttElse};
        break;
      case ttSemiColon:
      case ttElse:
        aProgram->PreviousToken();
        return false;
      default:
        // The same tokens may open the condition and the body; the previous kind, "while" or "do",
        // decides which one is compiled. Only the body may contain an assignment.
        if (kFlowOperandStart.Contains(kind) && previous == ttWhile) {
          TraExpression* condition = CompileFlowExpression(aProgram, token, false, daBoolean, {ttDo});
          FileInRole(condition, raConditionChild);
          expected = {ttDo};
        } else if (kFlowOperandStart.Contains(kind) && previous == ttDo) {
          TraExpression* statement = CompileFlowExpression(aProgram, token, true, daUnknown, {ttSemiColon});
          statement->SetParent(this);
          expected = {ttSemiColon};
        } else {
          aProgram->AddSyntaxError(token, TraTokenSet(), raecUnexpectedToken);
        }
        break;
    }
    return true;
  });
}

TraValue* TraWhileLoop::Execute() {
  // The condition is tested before each pass, so the body may not run at all.
  while (Holds(Condition())) {
    TraRunBudget::Step();
    RunStatementList(this);
  }
  return nullptr;
}

void TraRepeatLoop::Compile(TraProgram* aProgram, TraToken* aToken) {
  TraTokenType previous = aToken ? aToken->TokenType() : ttRepeat;
  TraTokenSet expected{ttIdentifier};
  CompileFlowTokens(aProgram, previous, expected, [&](TraToken* token, TraTokenType kind) {
    switch (kind) {
      case ttUntil:
        expected = kFlowOperandStart;
        break;
      case ttSemiColon:
      case ttElse:
        aProgram->PreviousToken();
        return false;
      default:
        if (kFlowOperandStart.Contains(kind) && previous == ttRepeat) {
          // The token just read already belongs to the body's first statement. It is given back so
          // that the list parser starts from it, and the list then runs up to "until".
          aProgram->PreviousToken();
          aProgram->ParseStatementList(this, {ttUntil});
          expected = {ttUntil};
        } else if (kFlowOperandStart.Contains(kind) && previous == ttUntil) {
          TraExpression* condition = CompileFlowExpression(aProgram, token, false, daBoolean, {ttSemiColon, ttElse});
          FileInRole(condition, raConditionChild);
          expected = {ttSemiColon, ttElse};
        } else {
          aProgram->AddSyntaxError(token, TraTokenSet(), raecUnexpectedToken);
        }
        break;
    }
    return true;
  });
}

TraValue* TraRepeatLoop::Execute() {
  // The body runs at least once, and the loop goes on while the condition is false, the reverse of
  // the while loop.
  do {
    TraRunBudget::Step();
    RunStatementList(this);
  } while (!Holds(Condition()));
  return nullptr;
}
