// TraProgram: one script procedure or function. It keeps its source lines, compiles them into
// parameters, constants, variables and a body of statements, reports the first syntax error
// with its code, message, line and column (a compile never raises), and runs. Hooks let the
// code module show it the module's globals and the report's objects.
#pragma once

#include <memory>

#include "report/script/Parser.h"
#include "report/script/Values.h"

class TraCodeModule;
class TraProgram;
class TraProgramCommunicator;

// Control statements nested deeper than this are refused (code 13), as are expressions of
// more nodes: real scripts stay far below it, and deeper trees would recurse past the stack.
constexpr int raMaxStatementNesting = 500;

// Syntax error codes; -1 is the "Expected: ..." message built from the expected kinds.
enum : Integer {
  raecExpected = -1,
  raecRedeclared = 0,
  raecIncompatibleTypes = 1,
  raecInvalidParameter = 2,
  raecSystemConstant = 3,
  raecGlobalVariable = 4,
  raecGlobalConstant = 5,
  raecMissingProgramKind = 6,
  raecMissingProgramName = 7,
  raecMissingRightParen = 8,
  raecNotTypeIdentifier = 9,
  raecParserError = 10,
  raecUndeclared = 11,
  raecUnexpectedEnd = 12,
  raecUnexpectedToken = 13,
};

using TraBeforeCompileEvent = TMethodRef<void(TraProgram* aProgram, bool& aCancel)>;
using TraAfterCompileEvent = TMethodRef<void(TraProgram* aProgram)>;
using TraValidateIdentifierEvent = TMethodRef<void(TraProgram* aProgram, TraToken* aToken, TraSyntaxError*& aError)>;
using TraFindValueEvent = TMethodRef<void(const String& aName, TraValue*& aValue)>;
using TraFindObjectEvent = TMethodRef<bool(TraProgram* aProgram, const String& aName, TObject*& aObject)>;
using TraSourceChangeEvent = TMethodRef<void(TraProgram* aProgram, bool& aNotify)>;

class TraProgram : public TraStatement {
  KOVAR_CLASS(TraProgram, TraStatement)

  TraProgram();
  ~TraProgram() override;

  static void Publish(TPublisher<TraProgram>& p);

  // ---- published ----
  bool IsFunctionType() const { return isFunctionType_; }
  void SetIsFunctionType(bool value) { isFunctionType_ = value; }
  bool Hidden() const { return hidden_; }
  void SetHidden(bool value) { hidden_ = value; }
  bool Locked() const { return locked_; }
  void SetLocked(bool value) { locked_ = value; }
  const String& ProgramName() const { return programName_; }
  void SetProgramName(const String& value) { programName_ = value; }
  TraTokenType ProgramType() const { return programType_; }
  // Through the property: a program in a code module leaves it and joins it again, so that the
  // module files it anew.
  virtual void SetProgramType(TraTokenType value);
  // The lines, each followed by CR LF.
  String GetSource() const;
  void SetSource(const String& text);
  bool SourceModified() const { return sourceModified_; }
  void SetSourceModified(bool value) { sourceModified_ = value; }

  // ---- source and body ----
  const std::vector<String>& SourceLines() const { return lines_; }
  // The first source line; empty for an empty source.
  virtual String GetSignature() const;
  // Finds the body lines (only while they are unknown).
  virtual void ScanSource();
  int GetBodyStartLine();
  int GetBodyEndLine();
  // The body lines joined with CR LF between them.
  String GetBody();
  // Replaces the body lines, keeping the lines before and after.
  virtual void SetBodyText(const String& text);
  // Every line after the first, each followed by CR LF.
  String GetTextAfterHeader() const;
  virtual void BuildDefaultSource();
  virtual void UpdateName() {}

  // ---- compile and run ----
  // Skips a compiled, unmodified program when onlyIfNeeded; never re-enters itself.
  void CompileSource(bool onlyIfNeeded = false);
  bool Compiled() const { return compiled_; }
  bool Compiling() const { return compiling_; }
  bool HasSyntaxErrors() const { return !errors_.empty(); }
  int GetSyntaxErrorCount() const { return static_cast<int>(errors_.size()); }
  TraSyntaxError* GetSyntaxError(int index) const { return errors_.at(static_cast<std::size_t>(index)); }
  // Runs the body, clearing the bin after each statement; the result value for a function.
  TraValue* Execute() override;
  void ClearValues() override;

  int GetParamCount() const { return static_cast<int>(params_.size()); }
  TraVariableValue* GetParam(int index) const { return params_.at(static_cast<std::size_t>(index)); }
  // Assigns the parameter's value object directly (read-only parameters take it too).
  void SetParamValue(int index, TraValue* aValue);
  TraValue* GetParamValue(int index) const;
  int GetConstantCount() const { return static_cast<int>(constants_.size()); }
  TraVariableValue* GetConstant(int index) const { return constants_.at(static_cast<std::size_t>(index)); }
  int GetVariableCount() const { return static_cast<int>(variables_.size()); }
  TraVariableValue* GetVariable(int index) const { return variables_.at(static_cast<std::size_t>(index)); }
  TraVariableValue* ResultVariable() const { return dynamic_cast<TraVariableValue*>(ResultValue()); }

  TraProgram* AsProgram() override { return this; }
  TraThrowAwayBin* GetThrowAwayBin() override;

  bool Loading() const { return loading_; }
  void SetLoading(bool value) { loading_ = value; }
  bool CalledFromScript() const { return calledFromScript_; }
  void SetCalledFromScript(bool value) { calledFromScript_ = value; }

  // ---- code module ----
  TraCodeModule* CodeModule() const { return codeModule_; }
  // Leaves the old module and joins the new one (nil: none), which files it by ChildType.
  virtual void SetCodeModule(TraCodeModule* aModule);
  // A syntax error of the code at the token, not yet filed (the module's identifier checks).
  static TraSyntaxError* NewSyntaxError(TraToken* aToken, Integer aCode);

  // ---- for the compile steps of statements and values ----
  // The next token, or null when the tokens are exhausted.
  TraToken* NextToken();
  void PreviousToken();
  // The token before the read position, or null.
  TraToken* LastToken() const;
  // True ("stop") when the compile has errors after checking the token against the kinds.
  bool CheckToken(TraToken* aToken, TraToken* aPrevious, Integer aCode, const TraTokenSet& aExpected);
  void AddSyntaxError(TraToken* aToken, const TraTokenSet& aExpected, Integer aCode);
  // The running compile raises ECodeError with the message once it has finished (a routine
  // whose declaration does not compile).
  void RaiseAfterCompile(const String& aMessage) { raiseAfterCompile_ = aMessage; }
  // Values in expressions: variables, constants, system constants, functions, enumeration
  // values. Variables and constants are the program's own; anything else is new and the
  // caller's.
  TraValue* FindIdentifier(const String& aName);
  // Assignment targets.
  TraValue* FindVariable(const String& aName);
  TraValue* FindFunction(const String& aName);
  TraValue* FindProcedure(const String& aName);
  bool IsNewIdentifier(TraToken* aToken);
  // A new literal for a number or string token; null for any other.
  TraValue* CreateLiteralValue(TraToken* aToken);
  // A new value for a type token.
  TraValue* CreateValueForToken(TraToken* aToken);
  void ParseStatementList(TraRelative* aParent, const TraTokenSet& aTerminators);
  void ParseStatement(TraRelative* aParent, TraToken* aToken);

  // ---- tree ----
  void Compile(TraProgram* aProgram, TraToken* aToken) override;
  void Notify(TraCommunicator* aSource, Byte aOperation) override;
  void AddChild(TraRelative* aChild) override;
  int RemoveChild(TraRelative* aChild) override;

  TraBeforeCompileEvent OnBeforeCompile;
  TraAfterCompileEvent OnAfterCompile;
  TraValidateIdentifierEvent OnValidateIdentifier;
  TraFindValueEvent OnFindConstant;
  TraFindValueEvent OnFindVariable;
  TraFindValueEvent OnFindProgram;
  TraFindObjectEvent OnFindObject;
  TraSourceChangeEvent OnSourceChange;

 protected:
  void StoreLines(const String& text);
  void SetBodyLines(int start, int end);
  bool BodyLinesKnown() const { return bodyLinesKnown_; }

 private:
  // Frees what a compile made; the errors too unless kept.
  void Reset(bool keepErrors);
  void FreeStatements();
  void CompileHeader();
  void CompileParameters(TraToken* aStart);
  void CompileConstants();
  void CompileVariables();
  void AddDeclaration(TraValue* aValue, const String& aName, Integer aChildType, bool aReadOnly);

  bool isFunctionType_ = false;
  bool hidden_ = false;
  bool locked_ = false;
  String programName_;
  TraTokenType programType_ = ttUnknown;
  bool sourceModified_ = false;

  std::vector<String> lines_;
  int bodyStart_ = 0;
  int bodyEnd_ = -1;
  bool bodyLinesKnown_ = false;

  TraParser parser_;
  int tokenIndex_ = 0;
  int statementNesting_ = 0;
  bool firstRequest_ = true;
  std::vector<TraVariableValue*> params_;
  std::vector<TraVariableValue*> constants_;
  std::vector<TraVariableValue*> variables_;
  std::vector<TraSyntaxError*> errors_;
  std::unique_ptr<TraThrowAwayBin> bin_;

  TraCodeModule* codeModule_ = nullptr;
  std::unique_ptr<TraProgramCommunicator> communicator_;
  friend class TraProgramCommunicator;

  bool compiled_ = false;
  bool compiling_ = false;
  String raiseAfterCompile_;
  bool loading_ = false;
  bool calledFromScript_ = false;
};

// The common base of a code module's const and var sections: a parameterless procedure whose
// body lines are its declarations.
class TraDeclarationProgram : public TraProgram {
  KOVAR_CLASS(TraDeclarationProgram, TraProgram)

  TraDeclarationProgram() = default;

  String GetSignature() const override;
  // The body runs from line 1 to the line before the first line holding "begin".
  void ScanSource() override;
};

class TraConstProgram : public TraDeclarationProgram {
  KOVAR_CLASS(TraConstProgram, TraDeclarationProgram)

  TraConstProgram();
  Integer InitialChildType() const override { return 18; }
  void BuildDefaultSource() override;
};

class TraVarProgram : public TraDeclarationProgram {
  KOVAR_CLASS(TraVarProgram, TraDeclarationProgram)

  TraVarProgram();
  Integer InitialChildType() const override { return 17; }
  void BuildDefaultSource() override;
};
