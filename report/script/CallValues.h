// Calls: a method of an object without result (TraMethodCall) or with one
// (TraMethodFunctionCall), an indexed property (TraAccessSpecifier), a constructing class
// function (TraConstructor), and a procedure or function of another program of the report
// (TraRSLProgramCallValue). A call reads name "(" argument { "," argument } ")" (square
// brackets for indexed properties) with exactly as many arguments as parameters, optionally
// followed by a member chain. Object calls go through TraClassManager.
#pragma once

#include <vector>

#include "report/script/ObjectValues.h"

class TraExpression;

constexpr Integer raArgumentChild = 23;

class TraProgramCallValue : public TraObjectResolver {
  KOVAR_CLASS(TraProgramCallValue, TraObjectResolver)

  TraProgramCallValue();
  ~TraProgramCallValue() override;
  static void Publish(TPublisher<TraProgramCallValue>& p);

  const String& ProgramName() const { return programName_; }
  void SetProgramName(const String& value) { programName_ = value; }
  TraTokenType ProgramType() const { return programType_; }
  void SetProgramType(TraTokenType value) { programType_ = value; }
  TraTokenSet& ParamOpen() { return paramOpen_; }
  TraTokenSet& ParamClose() { return paramClose_; }
  TraValue* Member() const { return member_; }

  // The parameter variables are the ordinary children, in order.
  int ParamCount() const;
  TraVariableValue* GetParam(int index) const;
  // Takes ownership; the call then expects ParamOpen and ends at ParamClose.
  void AddParameter(TraVariableValue* aVariable);
  int ArgumentCount() const { return static_cast<int>(arguments_.size()); }
  TraExpression* GetArgument(int index) const;
  // Takes ownership.
  void AddArgument(TraExpression* aArgument);
  void ClearArguments();
  // Evaluates argument i into parameter i; a var parameter is linked to a variable argument,
  // so that what the call writes into the parameter reaches the variable.
  void PassArgument(int index);
  // Assigns parameter i back to a writable variable argument.
  void ReturnArgument(int index);
  TraValue* GetResult();

  // The object the result stands for (a call in a member chain).
  TObject* GetObject() override;
  void Compile(TraProgram* aProgram, TraToken* aToken) override;
  // Null while the call is already being evaluated, and when it cannot run.
  TraValue* Evaluate() override;
  // Writes an indexed property.
  bool Assign(TraValue* aValue) override;
  TraValue* Operate(TraValue* aValue, TraTokenType aOperator) override;
  TraValue* Compare(TraValue* aValue, TraTokenType aOperator) override;
  String GetDisplayText() override;
  TraDataType GetDataType() override;
  bool IsComputed() override { return true; }
  // Parameters, arguments, result and member keep their values.
  void ClearValues() override {}

  void AddChild(TraRelative* aChild) override;
  int RemoveChild(TraRelative* aChild) override;

 protected:
  // Runs the call; false when it cannot (no object, no program).
  virtual bool Invoke();

 private:
  bool evaluating_ = false;
  TraTokenSet paramClose_{ttRParen};
  TraTokenSet paramOpen_{ttLParen};
  String programName_;
  TraTokenType programType_ = ttUnknown;
  TraValue* member_ = nullptr;
  std::vector<TraExpression*> arguments_;
};

class TraMethodCall : public TraProgramCallValue {
  KOVAR_CLASS(TraMethodCall, TraProgramCallValue)
  TraMethodCall() { SetProgramType(ttProcedure); }
};

class TraMethodFunctionCall : public TraProgramCallValue {
  KOVAR_CLASS(TraMethodFunctionCall, TraProgramCallValue)
  TraMethodFunctionCall() { SetProgramType(ttFunction); }
};

class TraAccessSpecifier : public TraProgramCallValue {
  KOVAR_CLASS(TraAccessSpecifier, TraProgramCallValue)
  TraAccessSpecifier() {
    SetProgramType(ttFunction);
    ParamOpen() = {ttLBracket};
    ParamClose() = {ttRBracket};
  }
};

class TraConstructor : public TraMethodFunctionCall {
  KOVAR_CLASS(TraConstructor, TraMethodFunctionCall)
  explicit TraConstructor(TClass aClass = nullptr) : constructClass_(aClass) {}

  // The class the script named: the object made is of this class.
  TClass ConstructClass() const { return constructClass_; }
  void SetConstructClass(TClass aClass) { constructClass_ = aClass; }

 protected:
  bool Invoke() override;

 private:
  TClass constructClass_;
};

class TraRSLProgramCallValue : public TraProgramCallValue {
  KOVAR_CLASS(TraRSLProgramCallValue, TraProgramCallValue)

  explicit TraRSLProgramCallValue(TraProgram* aProgram = nullptr);
  ~TraRSLProgramCallValue() override;

  TraProgram* ProgramObject() const { return program_; }
  // Drops the old program's parameters and arguments and takes the new program's.
  void SetProgramObject(TraProgram* aProgram);

  void Notify(TraCommunicator* aSource, Byte aOperation) override;
  TraValue* Evaluate() override;

 private:
  TraProgram* program_ = nullptr;
  bool running_ = false;
};
