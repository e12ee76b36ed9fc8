// The structured statements: if-then-else, case, for-to/downto, while-do and repeat-until.
// Each compiles its own tokens, files its condition, bounds, selector and labels by ChildType
// and runs its bodies (the ordinary children). An else-if chain and the branches of a case are
// chains of nodes in the else slot; they are compiled, run and freed by walking the chain, so
// a long chain costs no stack. Nothing here raises at run time: a condition that cannot be
// read is false and a case label that cannot be compared does not match.
#pragma once

#include "report/script/Program.h"

// Roles of the parts of control statements.
constexpr Integer raConditionChild = 1;
constexpr Integer raElseChild = 2;
constexpr Integer raControlVariableChild = 3;
constexpr Integer raEndValueChild = 4;
constexpr Integer raStartValueChild = 5;
constexpr Integer raSelectorChild = 6;
constexpr Integer raCaseLabelChild = 7;

// Runs each statement of the owner's list in order; the temporaries of each are freed when it
// ends.
void RunStatementList(TraStatement* aOwner);

// A statement with an else branch (ChildType 2): one nested statement, owned.
class TraControlFlow : public TraStatement {
  KOVAR_CLASS(TraControlFlow, TraStatement)

  TraControlFlow() = default;
  // Frees the else chain node by node.
  ~TraControlFlow() override;

  TraStatement* ElseBranch() const { return else_; }
  // Clears each node of the else chain in turn.
  void ClearValues() final;
  void AddChild(TraRelative* aChild) override;
  int RemoveChild(TraRelative* aChild) override;

 protected:
  // Statement roles of subclasses (condition, selector, labels); the else branch is handled
  // here. True when the child was taken.
  virtual bool FilePart(TraStatement* aChild, Integer aRole);
  virtual bool ForgetPart(TraRelative* aChild);
  // Clears this node's values, not the else branch's.
  virtual void ClearParts() { TraStatement::ClearValues(); }

 private:
  TraStatement* else_ = nullptr;
};

class TraIfStatement : public TraControlFlow {
  KOVAR_CLASS(TraIfStatement, TraControlFlow)

  TraIfStatement() = default;
  ~TraIfStatement() override;

  // Null for an else branch without its own condition.
  TraStatement* Condition() const { return condition_; }
  TraIfStatement* ElseIf() const { return dynamic_cast<TraIfStatement*>(ElseBranch()); }

  // From "if", or from "else" for an else branch.
  void Compile(TraProgram* aProgram, TraToken* aToken) override;
  TraValue* Execute() override;

 protected:
  bool FilePart(TraStatement* aChild, Integer aRole) override;
  bool ForgetPart(TraRelative* aChild) override;
  void ClearParts() override;

 private:
  TraStatement* condition_ = nullptr;
};

class TraCaseStatement : public TraControlFlow {
  KOVAR_CLASS(TraCaseStatement, TraControlFlow)

  TraCaseStatement() = default;
  ~TraCaseStatement() override;

  static void Publish(TPublisher<TraCaseStatement>& p);

  bool HasSelector() const { return hasSelector_; }
  void SetHasSelector(bool value) { hasSelector_ = value; }
  TraStatement* Selector() const { return selector_; }
  int LabelCount() const { return static_cast<int>(labels_.size()); }
  TraValue* Label(int index) const { return labels_.at(static_cast<std::size_t>(index)); }
  // The next branch node.
  TraCaseStatement* NextBranch() const { return dynamic_cast<TraCaseStatement*>(ElseBranch()); }
  // Whether the label is the "else" label of a node.
  static bool IsElseLabel(TraValue* aLabel);

  // From "case" for the first node; a later node starts at its first label or at "else".
  void Compile(TraProgram* aProgram, TraToken* aToken) override;
  TraValue* Execute() override;
  void Notify(TraCommunicator* aSource, Byte aOperation) override;

 protected:
  bool FilePart(TraStatement* aChild, Integer aRole) override;
  bool ForgetPart(TraRelative* aChild) override;
  void ClearParts() override;

 private:
  // Owned labels become children; references are linked.
  void AddLabel(TraValue* aLabel);
  // Takes the last label out of the list (unlinked or detached, not freed).
  TraValue* TakeLastLabel();
  void FreeLabels();
  bool Matches(TraValue* aSelector);
  // The selector of this node or of the nearest node up the chain that has one.
  TraStatement* ChainSelector();

  bool hasSelector_ = true;
  TraStatement* selector_ = nullptr;
  std::vector<TraValue*> labels_;
};

class TraForLoop : public TraStatement {
  KOVAR_CLASS(TraForLoop, TraStatement)

  TraForLoop() = default;
  ~TraForLoop() override;

  static void Publish(TPublisher<TraForLoop>& p);

  bool IsDownTo() const { return isDownTo_; }
  void SetIsDownTo(bool value) { isDownTo_ = value; }
  TraStatement* ControlVariable() const { return control_; }
  TraStatement* StartValue() const { return start_; }
  TraStatement* EndValue() const { return end_; }

  void Compile(TraProgram* aProgram, TraToken* aToken) override;
  TraValue* Execute() override;
  void ClearValues() override;
  void AddChild(TraRelative* aChild) override;
  int RemoveChild(TraRelative* aChild) override;

 private:
  bool isDownTo_ = false;
  TraStatement* control_ = nullptr;
  TraStatement* end_ = nullptr;
  TraStatement* start_ = nullptr;
};

// The common part of the while and repeat loops: a condition (ChildType 1) and a body.
class TraConditionalLoop : public TraStatement {
  KOVAR_CLASS(TraConditionalLoop, TraStatement)

  TraConditionalLoop() = default;
  ~TraConditionalLoop() override;

  TraStatement* Condition() const { return condition_; }
  void ClearValues() override;
  void AddChild(TraRelative* aChild) override;
  int RemoveChild(TraRelative* aChild) override;

  // Reads a condition once (nil and anything but a true boolean are false); the temporaries
  // of the reading are freed before the answer is returned.
  static bool Holds(TraStatement* aCondition);

 private:
  TraStatement* condition_ = nullptr;
};

class TraWhileLoop : public TraConditionalLoop {
  KOVAR_CLASS(TraWhileLoop, TraConditionalLoop)

  TraWhileLoop() = default;
  void Compile(TraProgram* aProgram, TraToken* aToken) override;
  TraValue* Execute() override;
};

class TraRepeatLoop : public TraConditionalLoop {
  KOVAR_CLASS(TraRepeatLoop, TraConditionalLoop)

  TraRepeatLoop() = default;
  void Compile(TraProgram* aProgram, TraToken* aToken) override;
  TraValue* Execute() override;
};
