// TraExpression: the expression of the language and its simple statement (an assignment or
// a procedure call). It compiles itself from the program's tokens into a binary tree of
// expression nodes whose leaves are values, checks the types at every node, and evaluates
// the tree right operand first, without short-circuit. Operands that are references
// (variables, constants, parameters) are linked, not owned; any other operand is owned.
// Relational operators rank with "+" and "-", so "a > b + 1" needs its parentheses.
#pragma once

#include "report/script/Program.h"
#include "report/script/Scalars.h"

// An expression with more nodes than this is refused: deeper trees would recurse past the
// stack when compiled, run or freed, and real scripts stay far below it.
constexpr int raMaxExpressionNodes = 500;

// Where a run's error arose: the program and line of the innermost statement it passed through,
// kept for the thread until taken (TraCodeModule::RunProgram names it in its message).
struct TraFailedLine {
  String programName;
  Integer lineNo = 0;
};
// Forgets a place kept before; RunProgram starts each run with it.
void ForgetFailedLine();
// The place kept since, and forgets it; lineNo 0 when none was.
TraFailedLine TakeFailedLine();

class TraExpression final : public TraValue {
  KOVAR_CLASS(TraExpression, TraValue)

  TraExpression() { SetValueKind(TraValueKind::Expression); }
  ~TraExpression() override;
  static constexpr bool HasKind(TraValueKind aKind) { return aKind == TraValueKind::Expression; }

  static void Publish(TPublisher<TraExpression>& p);

  bool AllowAssignment() const { return allowAssignment_; }
  void SetAllowAssignment(bool value) { allowAssignment_ = value; }
  TraTokenType Operator() const { return operator_; }
  void SetOperator(TraTokenType value) { operator_ = value; }
  TraDataType ReturnDataType() const { return returnDataType_; }
  void SetReturnDataType(TraDataType value) { returnDataType_ = value; }
  // For a unary operator the operand is Value1, which Value2 also answers.
  TraValue* Value1() const { return value1_; }
  TraValue* Value2() const { return IsUnary() ? value1_ : value2_; }
  // A reference is linked; anything else becomes an owned child (ChildType 11 or 12). The
  // old operand is freed when owned.
  void SetValue1(TraValue* aValue);
  // Ignored under a unary operator.
  void SetValue2(TraValue* aValue);
  Integer NestLevel() const { return nestLevel_; }

  void Compile(TraProgram* aProgram, TraToken* aToken) override;
  // The result as a value object: a native result is boxed into a temporary of the run.
  TraValue* Execute() override;
  // The result with integers, extendeds and booleans held natively, so that nothing is made
  // for them; an assignment gives a null object.
  void EvaluateScalar(TraScalar& aResult);
  TraValue* Evaluate() override { return Execute(); }
  TraDataType GetDataType() override;
  bool IsComputed() override { return true; }
  String GetDisplayText() override;
  // ClearValues: the statement rule reaches both operands through GetChild.

  int ChildCount() const override;
  TraRelative* GetChild(int index) const override;
  void AddChild(TraRelative* aChild) override;
  int RemoveChild(TraRelative* aChild) override;
  void Notify(TraCommunicator* aSource, Byte aOperation) override;

 private:
  // An operand's result: a nested expression natively, anything else through its value.
  // A typed value is its own value and a variable's is its Value (neither class overrides
  // Evaluate), so neither needs the virtual call.
  static void Operand(TraValue* aValue, TraScalar& aResult) {
    const TraValueKind kind = aValue->ValueKind();
    if (kind == TraValueKind::Expression) static_cast<TraExpression*>(aValue)->EvaluateScalar(aResult);
    else if (kind == TraValueKind::Variable) ReadScalar(static_cast<TraVariableValue*>(aValue)->Value(), aResult);
    else if (kind >= TraValueKind::Integer) ReadScalar(aValue, aResult);
    else ReadScalar(aValue->Evaluate(), aResult);
  }
  void Evaluated(TraScalar& aResult);
  // The scalar as a value object: the one it was read from, else a new temporary of the run.
  TraValue* Boxed(const TraScalar& aScalar);
  void AssignScalar(const TraScalar& aSource);
  void NoteFailedLine() const;
  bool IsUnary() const { return operator_ == ttUnaryPlus || operator_ == ttUnaryMinus || operator_ == ttNot; }
  bool HasBothOperands() const { return value1_ && Value2(); }
  // Detaches an operand without freeing it.
  TraValue* TakeValue1();
  TraValue* TakeValue2();
  void Attach(TraValue*& field, TraValue* aValue, Integer aChildType);
  // Frees an owned operand, unlinks a referenced one.
  void Detach(TraValue*& field);
  void Unlink(TraValue* aValue);

  // ---- compile steps (on the expression being compiled; the nodes are separate) ----
  TraExpression* NewNode(TraDataType aType);
  void MakeRoom();
  void AddOperand(TraValue* aValue, TraToken* aToken);
  void AddUnaryOperator(TraTokenType aOperator);
  void AddBinaryOperator(TraTokenType aOperator);
  void CloseParenthesis();
  bool CheckNode(TraExpression* aNode, TraToken* aToken);
  void Abandon();
  // Compiles what follows a name that stands for an object or a call; on an error the value
  // (when not a reference) and the tree are freed and false is answered.
  bool CompileContinuation(TraValue* aValue, TraToken* aToken, const TraTokenSet& aTerminators);
  // Where one Compile walk over the tokens stands.
  struct CompileWalk {
    TraTokenSet terminators;
    TraTokenSet expected;
    Integer code = raecExpected;  // what a refused token is reported as
    bool atTarget = false;        // an assignment's target may come next
    bool assignment = false;
    bool operandDue = false;  // after ":=", an operator or "(" the expression cannot end
    bool ended = false;
    TraTokenType previous = ttUnknown;
  };
  // The steps of Compile; each answers false when it abandoned the compile.
  bool CompileTarget(TraToken* aToken, CompileWalk& aWalk);
  bool CompileToken(TraToken* aToken, CompileWalk& aWalk);
  // Checks the finished tree against the wanted type and hangs it under this expression.
  void FinishTree(TraToken* aLastToken, bool aAssignment);

  bool allowAssignment_ = true;
  TraTokenType operator_ = ttUnknown;
  TraDataType returnDataType_ = daUnknown;
  TraValue* value1_ = nullptr;
  TraValue* value2_ = nullptr;
  bool ownsValue1_ = false;
  bool ownsValue2_ = false;
  Integer nestLevel_ = 0;
  // The program line of the node's token, and while compiling, the line of the token read.
  Integer lineNo_ = 0;
  Integer tokenLine_ = 0;

  TraProgram* program_ = nullptr;
  TraExpression* root_ = nullptr;
  TraExpression* current_ = nullptr;
  Integer depth_ = 0;
  int nodeCount_ = 0;
  bool tooDeep_ = false;
};

// Runs a condition: true only for a boolean value (or a variant holding one) that is true.
bool EvaluateCondition(TraStatement* aStatement);
