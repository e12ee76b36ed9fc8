/*
 * Compiles and evaluates calls inside script expressions. A call keeps its parameters, its
 * argument expressions and an optional member that follows it as separate children, which AddChild
 * tells apart by class and child type. The parameters have to be there before Compile, which
 * matches the arguments against them; Evaluate then invokes the call and answers with the member's
 * value or the result. A constructor differs only in being invoked without an object. A call of a
 * script program copies that program's signature, passes the argument values in, executes it and
 * copies the var parameters back.
 */
#include "report/script/CallValues.h"

#include <algorithm>

#include "report/script/ClassManager.h"
#include "report/script/Expression.h"
#include "report/script/Program.h"

namespace {

// Neither a comma nor a closing token is in the set, so an empty argument such as the first one in
// "(,1)" is refused.
const TraTokenSet kArgumentStart{ttIdentifier, ttNumber, ttString, ttType, ttLParen, ttMinus, ttPlus, ttNot};

// Clears a flag when the scope ends, also by an exception.
class FlagScope {
 public:
  // The end of the scope clears the flag instead of restoring it, so scopes on one flag must not
  // nest; the callers test the flag before they enter.
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

// The variable an argument names when it is nothing but a variable a program may write: a
// local, a parameter, Result or a global variable; null for literals, constants and
// computed arguments.
TraVariableValue* WritableVariableOf(TraExpression* aArgument) {
  // The compiled argument holds its operand in nodes without an operator.
  TraValue* operand = aArgument;
  // A null argument falls through both casts and gives null, so callers need not test for a
  // missing one.
  while (auto* node = dynamic_cast<TraExpression*>(operand)) {
    // With an operator, as in x + 1, the value is computed and there is no variable to write back
    // to.
    if (node->Operator() != ttUnknown) return nullptr;
    operand = node->Value1();
  }
  auto* variable = dynamic_cast<TraVariableValue*>(operand);
  if (!variable || !variable->Value()) return nullptr;
  const bool parameter = variable->ChildType() == 13;
  return !variable->IsReadOnly() || parameter ? variable : nullptr;
}

}  // namespace

// ---- TraProgramCallValue --------------------------------------------------------------------

TraProgramCallValue::TraProgramCallValue() = default;

TraProgramCallValue::~TraProgramCallValue() {
  ClearArguments();
  FreeField(member_);
}

void TraProgramCallValue::Publish(TPublisher<TraProgramCallValue>& p) {
  p.Property("ProgramName", &TraProgramCallValue::ProgramName, &TraProgramCallValue::SetProgramName);
  p.Property("ProgramType", &TraProgramCallValue::ProgramType, &TraProgramCallValue::SetProgramType);
}

int TraProgramCallValue::ParamCount() const {
  int count = 0;
  for (int i = 0; i < ChildCount(); ++i)
    if (dynamic_cast<TraVariableValue*>(GetChild(i))) ++count;
  return count;
}

// The index counts only the variables among the children, so other kinds in between do not shift
// it. A negative or too large index gives null.
TraVariableValue* TraProgramCallValue::GetParam(int index) const {
  for (int i = 0; i < ChildCount(); ++i)
    if (auto* variable = dynamic_cast<TraVariableValue*>(GetChild(i)); variable && index-- == 0) return variable;
  return nullptr;
}

void TraProgramCallValue::AddParameter(TraVariableValue* aVariable) {
  if (!aVariable) return;
  // AddChild sorts by child type, so the value is detached, given its type and only then attached.
  aVariable->SetParent(nullptr);
  aVariable->SetChildType(raOrdinaryChild);
  aVariable->SetParent(this);
  ExpectedTokens() = paramOpen_;
  Terminators() = Terminators() + paramClose_;
}

TraExpression* TraProgramCallValue::GetArgument(int index) const {
  if (index < 0 || index >= ArgumentCount()) return nullptr;
  return arguments_[static_cast<std::size_t>(index)];
}

void TraProgramCallValue::AddArgument(TraExpression* aArgument) {
  if (!aArgument) return;
  aArgument->SetParent(nullptr);
  aArgument->SetChildType(raArgumentChild);
  aArgument->SetParent(this);
}

void TraProgramCallValue::ClearArguments() {
  while (!arguments_.empty()) {
    TraExpression* argument = arguments_.back();
    // Taken off the list before it is freed, so a RemoveChild during the freeing finds nothing to
    // erase.
    arguments_.pop_back();
    FreeOwned(argument);
  }
}

void TraProgramCallValue::PassArgument(int index) {
  TraExpression* argument = GetArgument(index);
  TraVariableValue* param = GetParam(index);
  if (!argument || !param || !param->Value()) return;
  TraValue* value = argument->Evaluate();
  if (!value) return;
  TraValue* target = param->Value();
  target->Assign(value);
  // Only a parameter that is not read-only, given a plain variable, is linked to the caller's
  // variable; otherwise the value is just copied in.
  if (param->IsReadOnly() || target->IsComputed()) return;
  if (TraVariableValue* variable = WritableVariableOf(argument)) target->AddNotify(variable);
}

// Does nothing for a computed parameter or an argument that is no writable variable. IsReadOnly is
// not tested here, so picking the var parameters is up to the caller.
void TraProgramCallValue::ReturnArgument(int index) {
  TraVariableValue* param = GetParam(index);
  TraVariableValue* variable = WritableVariableOf(GetArgument(index));
  if (!param || !param->Value() || param->Value()->IsComputed() || !variable) return;
  variable->Value()->Assign(param->Value());
}

TraValue* TraProgramCallValue::GetResult() { return ResultValue() ? ResultValue()->Evaluate() : nullptr; }

TObject* TraProgramCallValue::GetObject() {
  TraValue* result = ResultValue();
  // A result held in a variable is unwrapped first, because it is the value inside that may
  // resolve to an object.
  if (auto* variable = dynamic_cast<TraVariableValue*>(result)) result = variable->Value();
  auto* resolver = dynamic_cast<TraObjectResolver*>(result);
  return resolver ? resolver->GetObject() : nullptr;
}

// With two parameters, "(A, 5)" runs like this: "(" opens, "A" becomes argument 0, the comma asks
// for another, "5" becomes argument 1, and ")" switches to member mode. There a period or bracket
// starts a member. Without parameters member mode applies from the start.
void TraProgramCallValue::Compile(TraProgram* aProgram, TraToken* aToken) {
  TraNestingScope nesting;
  if (nesting.Refused(aProgram, aToken)) return;
  FreeField(member_);
  ClearArguments();
  const int count = ParamCount();
  bool memberMode = count == 0;
  bool opened = false;
  TraTokenSet expected = paramOpen_;
  for (;;) {
    TraToken* token = aProgram->NextToken();
    if (memberMode) {
      if (!token) return;
      if (token->TokenType() != ttPeriod && token->TokenType() != ttLBracket) {
        // The token belongs to whatever encloses the call, so it is handed back.
        aProgram->PreviousToken();
        return;
      }
      auto* property = new TraPropertyValue();
      property->Terminators() = property->Terminators() + Terminators();
      property->SetParent(this);
      property->Compile(aProgram, token);
      if (property->Replaced()) delete property;
      return;
    }
    if (aProgram->CheckToken(token, aProgram->LastToken(), raecExpected, expected) || !token) return;
    const TraTokenType kind = token->TokenType();
    if (!opened) {
      opened = true;
      expected = kArgumentStart;
    } else if (kind == ttComma) {
      expected = kArgumentStart;
    } else if (paramClose_.Contains(kind)) {
      memberMode = true;
    } else {
      const int index = ArgumentCount();
      auto* argument = new TraExpression();
      argument->SetAllowAssignment(false);
      // GetParam cannot be null here: once count arguments exist, only the closing token is
      // expected.
      argument->SetReturnDataType(GetParam(index)->GetDataType());
      argument->Terminators() = index == count - 1 ? paramClose_ : TraTokenSet{ttComma};
      AddArgument(argument);
      argument->Compile(aProgram, token);
      if (aProgram->HasSyntaxErrors()) return;
      // Too few arguments fail for want of a comma, too many for want of the closing token, which
      // must match the kind of opening one.
      if (ArgumentCount() < count) expected = {ttComma};
      else expected = paramOpen_.Contains(ttLBracket) ? TraTokenSet{ttRBracket} : TraTokenSet{ttRParen};
    }
  }
}

bool TraProgramCallValue::Invoke() {
  TObject* object = GetParentObject();
  return object && TraClassManager::GetPropValue(object, programName_, this);
}

TraValue* TraProgramCallValue::Evaluate() {
  // A call reached again during its own evaluation answers null instead of recursing without end.
  if (evaluating_) return nullptr;
  FlagScope guard(evaluating_);
  if (!Invoke()) return nullptr;
  return member_ ? member_->Evaluate() : GetResult();
}

bool TraProgramCallValue::Assign(TraValue* aValue) {
  bool accepted = false;
  if (TObject* object = GetParentObject()) {
    if (member_) {
      // The call runs first so that the member is assigned on a current result; without a member
      // the new value goes into the result and SetPropValue hands it on.
      accepted = TraClassManager::GetPropValue(object, programName_, this) && member_->Assign(aValue);
    } else if (ResultValue() && ResultValue()->Assign(aValue ? aValue->Evaluate() : nullptr)) {
      accepted = TraClassManager::SetPropValue(object, programName_, this);
    }
  }
  SendNotify(raopValueChange);
  return accepted;
}

TraValue* TraProgramCallValue::Operate(TraValue* aValue, TraTokenType aOperator) {
  if (programType_ != ttFunction) return nullptr;
  TraValue* result = Evaluate();
  return result ? result->Operate(aValue, aOperator) : nullptr;
}

TraValue* TraProgramCallValue::Compare(TraValue* aValue, TraTokenType aOperator) {
  if (programType_ != ttFunction) return nullptr;
  TraValue* result = Evaluate();
  return result ? result->Compare(aValue, aOperator) : nullptr;
}

String TraProgramCallValue::GetDisplayText() {
  return GetEnumName(TypeInfo<TraTokenType>(), programType_) + ": " + programName_;
}

TraDataType TraProgramCallValue::GetDataType() {
  if (member_) return member_->GetDataType();
  if (ResultValue()) return ResultValue()->GetDataType();
  return daUnknown;
}

void TraProgramCallValue::AddChild(TraRelative* aChild) {
  auto* value = dynamic_cast<TraValue*>(aChild);
  if (value && aChild->ChildType() == raMemberChild) {
    // Adding the present member again must not free it.
    if (member_ != value) FreeField(member_);
    member_ = value;
    SetHasPropertyValue(true);
    return;
  }
  if (auto* argument = dynamic_cast<TraExpression*>(aChild); argument && aChild->ChildType() == raArgumentChild) {
    arguments_.push_back(argument);
    return;
  }
  TraObjectResolver::AddChild(aChild);
}

int TraProgramCallValue::RemoveChild(TraRelative* aChild) {
  if (aChild && aChild == member_) {
    member_ = nullptr;
    SetHasPropertyValue(false);
    return 0;
  }
  for (std::size_t i = 0; i < arguments_.size(); ++i)
    if (arguments_[i] == aChild) {
      arguments_.erase(arguments_.begin() + static_cast<std::ptrdiff_t>(i));
      return static_cast<int>(i);
    }
  return TraObjectResolver::RemoveChild(aChild);
}

// ---- TraConstructor -------------------------------------------------------------------------

bool TraConstructor::Invoke() { return TraClassManager::GetPropValue(nullptr, ProgramName(), this); }

// ---- TraRSLProgramCallValue -----------------------------------------------------------------

TraRSLProgramCallValue::TraRSLProgramCallValue(TraProgram* aProgram) { SetProgramObject(aProgram); }

TraRSLProgramCallValue::~TraRSLProgramCallValue() {
  if (program_) RemoveNotify(program_);
}

void TraRSLProgramCallValue::SetProgramObject(TraProgram* aProgram) {
  if (program_) RemoveNotify(program_);
  program_ = aProgram;
  // The old signature goes before the new one is copied. The loop below ends only because a freed
  // parameter leaves the child list.
  ClearArguments();
  while (TraVariableValue* param = GetParam(0)) FreeOwned(param);
  SetResultValue(nullptr);
  ExpectedTokens() = TraTokenSet();
  if (!program_) {
    SetProgramName(String());
    SetProgramType(ttFunction);
    return;
  }
  AddNotify(program_);
  SetProgramName(program_->ProgramName());
  SetProgramType(program_->ProgramType());
  for (int i = 0; i < program_->GetParamCount(); ++i) {
    auto* param = new TraVariableValue();
    // These are copies: Compile checks against them, while Evaluate sets the values on the
    // program's own parameters.
    param->CopyFrom(program_->GetParam(i));
    AddParameter(param);
  }
  if (TraValue* result = program_->ResultValue()) {
    auto* copy = static_cast<TraValue*>(result->ClassType()->NewInstance());
    copy->CopyFrom(result);
    SetResultValue(copy);
  }
}

void TraRSLProgramCallValue::Notify(TraCommunicator* aSource, Byte aOperation) {
  TraProgramCallValue::Notify(aSource, aOperation);
  if (aOperation == raopRemove && aSource == program_) program_ = nullptr;
}

namespace {

// The programs running through calls on this thread: a program has one set of parameters and
// locals, so a call that would run it again inside itself answers nothing.
thread_local std::vector<const TraProgram*> tCalledPrograms;

class CalledProgramScope {
 public:
  explicit CalledProgramScope(const TraProgram* aProgram) { tCalledPrograms.push_back(aProgram); }
  ~CalledProgramScope() { tCalledPrograms.pop_back(); }
  CalledProgramScope(const CalledProgramScope&) = delete;
  CalledProgramScope& operator=(const CalledProgramScope&) = delete;

  static bool Running(const TraProgram* aProgram) {
    return std::find(tCalledPrograms.begin(), tCalledPrograms.end(), aProgram) != tCalledPrograms.end();
  }
};

}  // namespace

TraValue* TraRSLProgramCallValue::Evaluate() {
  // Covers a missing program, this call running already, and the same program running through
  // another call on this thread.
  if (!program_ || running_ || CalledProgramScope::Running(program_)) return nullptr;
  FlagScope guard(running_);
  TraProgram* program = program_;
  CalledProgramScope called(program);
  // A call may hold fewer arguments than the program has parameters; the rest are not set here.
  const int count = std::min(ArgumentCount(), program->GetParamCount());
  for (int i = 0; i < count; ++i) program->SetParamValue(i, GetArgument(i)->Evaluate());
  TraValue* result = nullptr;
  {
    // The program keeps the parameters it was given instead of clearing them.
    const bool wasCalled = program->CalledFromScript();
    // The former state is put back on both ways out, since the program may have been marked as
    // called before.
    program->SetCalledFromScript(true);
    try {
      result = program->Execute();
    } catch (...) {
      program->SetCalledFromScript(wasCalled);
      throw;
    }
    program->SetCalledFromScript(wasCalled);
  }
  // A program freed while it ran leaves nothing to read back.
  if (program_ != program) return nullptr;
  // Only var parameters are passed by reference.
  for (int i = 0; i < count; ++i) {
    TraVariableValue* param = program->GetParam(i);
    TraVariableValue* variable = WritableVariableOf(GetArgument(i));
    if (param && !param->IsReadOnly() && param->Value() && variable) variable->Value()->Assign(param->Value());
  }
  return result;
}
