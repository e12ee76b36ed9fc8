// Programs: syntax errors with their codes, messages and positions; the declarations a
// compile makes; straight-line runs; expression tree shapes; source and body lines; the
// lifecycle of source changes and compiles; names through the hooks; the depth limit.
#include <gtest/gtest.h>

#include <map>

#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/script/Expression.h"
#include "report/script/IdentifierTables.h"
#include "report/script/ObjectValues.h"
#include "report/script/TypedValues.h"
#include "report/script/tests/CompiledProgram.h"

namespace {

// Pairs the class name with the display text, so an expectation such as "TraIntegerValue 5" fails
// on a wrong type as well as on a wrong value. Null becomes "nil" rather than a crash.
String Show(TraValue* value) { return value ? value->ClassName() + " " + value->GetDisplayText() : String("nil"); }

// The text is 46 characters long. After "procedure P; " (13) and "begin " (6), the first statement
// starts at column 65, so a change here shifts the columns expected in SyntaxErrors. The closing
// space is needed because the next keyword is appended directly.
const String kDeclarations = "var x, a, b, c, d, n, i: Integer; f: Boolean; ";

TEST(Program, SyntaxErrors) {
  // Expected holds one line per error: the code, the message and then @line:column. Lines count
  // from 1 and columns from 0, so the undeclared y indented by two spaces on the third line is
  // @3:2. A source that ends before it has a complete header gives @0:0.
  struct Case {
    String Source;
    String Expected;  // empty: compiles
  };
  // Some cases pin rules that are easy to miss. A comparison does not bind more loosely than +, so
  // a > b + 1 adds 1 to a Boolean and fails at the 1, while a > (b + 1) compiles. 2147483648 is
  // one above the largest 32-bit Integer and is refused as a token. With such broken tokens the
  // error about the missing 'begin' is not reported, and each bad token gets its own line.
  const std::vector<Case> cases = {
      {"procedure P; begin end;", ""},
      {"procedure P; begin end",
       "-1 Expected: ';', but found 'end' instead. @1:19\n12 Unexpected end of source. @1:19"},
      {"begin end;", "6 Missing the reserved word 'procedure' or 'function'. @1:0"},
      {"procedure;", "7 Missing the program name. @1:9"},
      {"procedure", "12 Unexpected end of source. @0:0"},
      {"", "12 Unexpected end of source. @0:0"},
      {"procedure P; var x: Integer; x: String; begin end;", "0 Identifier redeclared: 'x'. @1:29"},
      {"procedure P; var clRed: Integer; begin end;",
       "3 'clRed' is a system constant, and cannot be used as an identifier. @1:17"},
      {"procedure P(a: Foo); begin end;", "9 'Foo' is not type identifier. @1:15"},
      {"function F; begin end;", "-1 Expected: '(' or ':', but found ';' instead. @1:10"},
      {"procedure P; x", "-1 Expected: 'begin', 'const' or 'var', but found 'x' instead. @1:13"},
      {"procedure P; " + kDeclarations + "begin x := 'abc'; end;", "1 Incompatible types. @1:75"},
      {"procedure P; " + kDeclarations + "begin x := (1 + 2)); end;", "8 Missing a right parentheses. @1:77"},
      {"procedure P; " + kDeclarations + "begin x := (1 + 2) 3; end;", "8 Missing a right parentheses. @1:78"},
      {"procedure P;\r\nbegin\r\n  y := 1;\r\nend;", "11 Undeclared identifier: 'y'. @3:2"},
      {"procedure P; x := 'abc", "10 Parser error. @1:18"},
      {"procedure P; x := 2147483648 + 'abc", "10 Parser error. @1:18\n10 Parser error. @1:31"},
      {"procedure P; " + kDeclarations + "begin f := a > b + 1; end;", "1 Incompatible types. @1:78"},
      {"procedure P; " + kDeclarations + "begin f := a > (b + 1); end;", ""},
      {"procedure P; const X = clNothing; begin end;", "11 Undeclared identifier: 'clNothing'. @1:23"},
      {"procedure P; " + kDeclarations + "begin x := clNothing; end;", "11 Undeclared identifier: 'clNothing'. @1:70"},
  };
  for (const Case& c : cases) {
    auto program = CompiledProgram(c.Source);
    EXPECT_EQ(SyntaxErrorText(*program), c.Expected) << c.Source;
    EXPECT_EQ(program->Compiled(), c.Expected.empty()) << c.Source;
    if (c.Expected.empty()) {
      EXPECT_EQ(program->ProgramType(), ttProcedure) << c.Source;
      EXPECT_EQ(program->ProgramName(), "P") << c.Source;
    } else {
      EXPECT_EQ(program->ChildCount(), 0) << "a program with errors holds no statements";
      // The type is unknown even where the header itself was read without trouble, as in the case
      // with the undeclared y, so a failed compile leaves no half-filled program behind.
      EXPECT_EQ(program->ProgramType(), ttUnknown);
    }
  }
  // The message lists every token that could follow here, so only its two ends are compared and
  // the list may change freely. The search for ", ," catches a token that was listed with an empty
  // name.
  auto unknown = CompiledProgram("procedure P; " + kDeclarations + "begin x := 1 # 2; end;");
  ASSERT_EQ(unknown->GetSyntaxErrorCount(), 1);
  const String msg = unknown->GetSyntaxError(0)->Msg;
  EXPECT_EQ(msg.substr(0, 10), "Expected: ");
  const String ending = ", but found '#' instead.";
  EXPECT_EQ(msg.substr(msg.size() - ending.size()), ending);
  EXPECT_EQ(msg.find(", ,"), String::npos);
}

TEST(Program, ErrorDescription) {
  TraProgram program;
  program.SetProgramName("Foo");
  auto* error = new TraSyntaxError();
  error->LineNo = 12;
  error->Msg = "M";
  // Setting the parent is enough to file the error in the program's list; nothing is added by
  // hand.
  error->SetParent(&program);
  ASSERT_EQ(program.GetSyntaxErrorCount(), 1);
  EXPECT_EQ(program.GetSyntaxError(0)->GetDescription(), "Error: Foo, Line 12: M");
}

TEST(Program, Declarations) {
  auto p = CompiledProgram("procedure P(a, b: Integer; var c: String; const d: Double); begin end;");
  ASSERT_EQ(SyntaxErrorText(*p), "");
  EXPECT_EQ(p->ProgramName(), "P");
  EXPECT_EQ(p->ProgramType(), ttProcedure);
  EXPECT_EQ(GetPropText(p.get(), "ProgramType"), "ttProcedure");  // as a layout stores it
  EXPECT_FALSE(p->IsFunctionType());
  // Both the names and their order are compared, and the order is not alphabetical. The loop puts
  // a space after each name, hence the one that ends the expected text. Publishing another
  // property changes this string.
  String published;
  for (const TPropInfo* prop : GetPropList(TraProgram::StaticClass())) published += prop->Name + " ";
  EXPECT_EQ(published, "ChildType IsFunctionType Hidden Locked ProgramName ProgramType Source SourceModified ");
  ASSERT_EQ(p->GetParamCount(), 4);
  // A parameter without a modifier is as read-only as a const one; only var makes it writable.
  const struct {
    const char* Name;
    TraDataType Type;
    bool ReadOnly;
  } params[] = {{"a", daInteger, true}, {"b", daInteger, true}, {"c", daString, false}, {"d", daDouble, true}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(p->GetParam(i)->VarName(), params[i].Name);
    EXPECT_EQ(p->GetParam(i)->GetDataType(), params[i].Type);
    EXPECT_EQ(p->GetParam(i)->IsReadOnly(), params[i].ReadOnly);
  }

  auto f = CompiledProgram("function F(x: Integer): String; begin end;");
  ASSERT_EQ(SyntaxErrorText(*f), "");
  EXPECT_TRUE(f->IsFunctionType());
  ASSERT_NE(f->ResultVariable(), nullptr);
  EXPECT_EQ(f->ResultVariable()->VarName(), "Result");
  EXPECT_EQ(f->ResultVariable()->GetDataType(), daString);
  // The parameter list may be left out when a result type follows. "function F;" with neither is
  // an error in SyntaxErrors.
  EXPECT_EQ(CompiledProgram("function F: Integer; begin end;")->GetParamCount(), 0);

  // A constant takes its type from its literal, so the sign and the fraction of -2.5 give an
  // extended value, and clRed is stored as the plain integer 255. The constants are counted apart
  // from the three variables i, j and s.
  auto c = CompiledProgram("procedure P; const A = 5; B = -2.5; C = 'x'; D = clRed; var i, j: Integer; s: String; begin end;");
  ASSERT_EQ(SyntaxErrorText(*c), "");
  ASSERT_EQ(c->GetConstantCount(), 4);
  EXPECT_EQ(Show(c->GetConstant(0)->Value()), "TraIntegerValue 5");
  EXPECT_EQ(Show(c->GetConstant(1)->Value()), "TraExtendedValue -2.5");
  EXPECT_EQ(Show(c->GetConstant(2)->Value()), "TraStringValue x");
  EXPECT_EQ(Show(c->GetConstant(3)->Value()), "TraIntegerValue 255");
  EXPECT_EQ(c->GetVariableCount(), 3);
}

TEST(Program, NegatedConstantSurvivesRuns) {
  // B is read twice in a run, and the function runs twice. If reading it negated the stored value
  // in place, the sign would flip between the reads and x + y would come to 0 instead of -4.
  auto f = CompiledProgram("function F: Integer; const B = -2; var x, y: Integer; begin x := B; y := B; Result := x + y; end;");
  ASSERT_EQ(SyntaxErrorText(*f), "");
  EXPECT_EQ(Show(f->Execute()), "TraIntegerValue -4");
  EXPECT_EQ(Show(f->Execute()), "TraIntegerValue -4");
}

TEST(Program, Runs) {
  struct Case {
    String ResultType;
    String Body;
    String Expected;
  };
  // Halves round to the even neighbour when stored in an Integer: 2.5 gives 2 and 3.5 gives 4.
  // Integer addition wraps, so 2147483647 + 1 is -2147483648. The group in x + (a + b * c - d) is
  // 1 + 6 - 4 = 3, which makes 13 with x at 10. The dt names are strings, so + joins them, and
  // names are found whatever their case.
  const std::vector<Case> cases = {
      {"Integer", "Result := 2 + 3 * 4;", "TraIntegerValue 14"},
      {"Integer", "Result := 10 - 3 - 2;", "TraIntegerValue 5"},
      {"Integer", "Result := 2 + 3 * 4 - 5;", "TraIntegerValue 9"},
      {"Integer", "Result := 2 * 3 + 4 * 5;", "TraIntegerValue 26"},
      {"Integer", "Result := 2 + 3 * 4 * 5;", "TraIntegerValue 62"},
      {"Integer", "x := -5; Result := 2 * -x;", "TraIntegerValue 10"},
      {"Variant", "Result := 7 / 2;", "TraVariantValue 3.5"},
      {"Variant", "Result := 6 / 2;", "TraVariantValue 3"},
      {"Integer", "i := 2.5; Result := i;", "TraIntegerValue 2"},
      {"Integer", "i := 3.5; Result := i;", "TraIntegerValue 4"},
      {"Integer", "x := 2147483647; Result := x + 1;", "TraIntegerValue -2147483648"},
      {"Boolean", "Result := True > False;", "TraBooleanValue True"},
      {"Integer", "a := 1; b := 2; c := 3; d := 4; x := 10; Result := x + (a + b * c - d);", "TraIntegerValue 13"},
      {"Integer", "Result := (1 + 2) * (3 + 4) - -(2 * 3);", "TraIntegerValue 27"},
      {"Integer", "Result := clRed;", "TraIntegerValue 255"},
      {"Integer", "Result := CLRED + clred;", "TraIntegerValue 510"},
      {"Integer", "Result := clBtnFace;", "TraIntegerValue -2147483633"},
      {"Integer", "Result := clNone;", "TraIntegerValue 536870911"},
      {"String", "Result := dtPrinter + dtTextFile;", "TraStringValue PrinterTextFile"},
      {"Variant", "Result := NULL;", "TraVariantValue "},
      {"Boolean", "Result := not (1 < 2) or (3 = 3);", "TraBooleanValue True"},
      {"Integer", "x := 3; x := x + x * 2; Result := x;", "TraIntegerValue 9"},
  };
  for (const Case& c : cases) {
    auto f = CompiledProgram("function F: " + c.ResultType + "; " + kDeclarations + "begin " + c.Body + " end;");
    ASSERT_EQ(SyntaxErrorText(*f), "") << c.Body;
    EXPECT_EQ(Show(f->Execute()), c.Expected) << c.Body;
    // Operators put their intermediate results in the bin. The result shown above has to live
    // outside it, or it would be freed along with them.
    EXPECT_EQ(f->GetThrowAwayBin()->Count(), 0) << "the bin is empty after a run";
  }
  // The variant of an exact division holds an integer, not a float that prints as one.
  auto half = CompiledProgram("function F: Variant; begin Result := 6 / 2; end;");
  EXPECT_EQ(static_cast<TraVariantValue*>(half->Execute())->Value().VarType(), varInteger);
  auto null = CompiledProgram("function F: Variant; begin Result := Null; end;");
  // Null displays as empty text, just as an empty string would, so the display text alone cannot
  // prove it.
  EXPECT_TRUE(static_cast<TraVariantValue*>(null->Execute())->Value().IsNull());
}

TEST(Program, LocalsKeepTheirValuesBetweenRuns) {
  // n starts at 0, so the first run returns 1. The second run finds that 1 still in place and
  // returns 2: a run does not reset the locals.
  auto f = CompiledProgram("function F: Integer; var n: Integer; begin n := n + 1; Result := n; end;");
  EXPECT_EQ(Show(f->Execute()), "TraIntegerValue 1");
  EXPECT_EQ(Show(f->Execute()), "TraIntegerValue 2");
}

TEST(Program, ValueParameterRefusesAssignment) {
  // Assigning to the value parameter a is no syntax error; the assignment simply has no effect
  // when the program runs.
  auto p = CompiledProgram("procedure P(a: Integer; var b: Integer); begin a := 7; b := 8; end;");
  ASSERT_EQ(SyntaxErrorText(*p), "");
  TraIntegerValue five(5);
  p->SetParamValue(0, &five);
  // Both parameters are set from the same object. If they shared it, b := 8 would show up in a as
  // well, yet a still reads 5.
  p->SetParamValue(1, &five);
  p->Execute();
  EXPECT_EQ(Show(p->GetParamValue(0)), "TraIntegerValue 5");
  EXPECT_EQ(Show(p->GetParamValue(1)), "TraIntegerValue 8");
}

// The tree as text: operands by display text, operators by kind.
String Shape(TraValue* value) {
  auto* e = dynamic_cast<TraExpression*>(value);
  if (!e) {
    // A variable's display text includes its current value, as in "x: 41", so the name is used to
    // keep shapes independent of values. A missing operand shows as "?".
    auto* v = dynamic_cast<TraVariableValue*>(value);
    return v ? v->VarName() : value ? value->GetDisplayText() : String("?");
  }
  // The lookups use at(), which throws for an operator that is not listed, so a new case with
  // another operator needs an entry here first.
  static const std::map<TraTokenType, String> ops = {
      {ttPlus, "+"}, {ttMinus, "-"}, {ttStar, "*"}, {ttUnaryMinus, "neg"}, {ttNot, "not"}, {ttAnd, "and"}, {ttOr, "or"}};
  // An expression without an operator only wraps its first operand. It is skipped, so extra
  // wrappers do not show in the expected shapes.
  if (e->Operator() == ttUnknown) return Shape(e->Value1());
  // Unary operators keep their operand in Value1 and leave Value2 out of the picture.
  if (e->Operator() == ttUnaryMinus || e->Operator() == ttNot) return "(" + ops.at(e->Operator()) + " " + Shape(e->Value1()) + ")";
  return "(" + Shape(e->Value1()) + " " + ops.at(e->Operator()) + " " + Shape(e->Value2()) + ")";
}

TEST(Program, TreeShapes) {
  const std::vector<std::pair<String, String>> cases = {
      {"x := a + b * c - d;", "((a + (b * c)) - d)"},
      {"x := -a * b;", "((neg a) * b)"},
      {"f := not f and f;", "((not f) and f)"},
      {"x := x + (a + b * c - d);", "(x + ((a + (b * c)) - d))"},
      {"x := a * b * c + d;", "(((a * b) * c) + d)"},
  };
  for (const auto& [body, shape] : cases) {
    auto p = CompiledProgram("procedure P; " + kDeclarations + "begin " + body + " end;");
    ASSERT_EQ(SyntaxErrorText(*p), "") << body;
    // The cast relies on the body being a single assignment, which is itself an expression: the
    // target is on the left and the tree to examine is in Value2. The declared variables are not
    // among these children.
    auto* statement = static_cast<TraExpression*>(p->GetChild(0));
    EXPECT_EQ(statement->Operator(), ttColonEqual);
    EXPECT_EQ(Shape(statement->Value2()), shape) << body;
  }
}

TEST(Program, SourceLinesAndBody) {
  TraProgram f;
  f.SetProgramName("F");
  f.SetProgramType(ttFunction);
  f.BuildDefaultSource();
  // A new function returns Variant until told otherwise, and its body is an unfinished "Result :=
  // " with a trailing space for the user to complete.
  EXPECT_EQ(f.GetSource(), "function F: Variant;\r\nbegin\r\n\r\n  Result := \r\n\r\nend;\r\n");

  TraProgram p;
  p.SetProgramName("P");
  // No program type is set here, and the default source comes out as a procedure.
  p.BuildDefaultSource();
  EXPECT_EQ(p.GetSource(), "procedure P;\r\nbegin\r\n\r\nend;\r\n");

  TraConstProgram c;
  c.SetProgramName("C");
  c.BuildDefaultSource();
  EXPECT_EQ(c.SourceLines(), (std::vector<String>{"procedure C;", "const", "   ", "begin", "", "end;"}));
  // For a constant or variable program the body is the declaration section, from the keyword up to
  // the line before "begin", not the statements. Lines are joined by CRLF with none after the
  // last.
  EXPECT_EQ(c.GetBody(), "const\r\n   ");
  EXPECT_EQ(c.ChildType(), 18);
  TraVarProgram v;
  v.SetProgramName("V");
  v.BuildDefaultSource();
  EXPECT_EQ(v.SourceLines(), (std::vector<String>{"procedure V;", "var", "   ", "begin", "", "end;"}));
  EXPECT_EQ(v.ChildType(), 17);
  // Without a "begin" the body runs to the last line. Line indexes count from 0 and both ends are
  // included: "const" is 1 and "A = 1;" is 2.
  TraConstProgram noBegin;
  noBegin.SetSource("procedure C;\r\nconst\r\n  A = 1;\r\n");
  EXPECT_EQ(noBegin.GetBodyStartLine(), 1);
  EXPECT_EQ(noBegin.GetBodyEndLine(), 2);

  TraProgram five;
  five.SetSource("procedure P;\r\nvar i: Integer;\r\nbegin\r\n  i := 1;\r\nend;");
  EXPECT_EQ(five.GetBodyStartLine(), 3);
  EXPECT_EQ(five.GetBodyEndLine(), 3);
  EXPECT_EQ(five.GetBody(), "  i := 1;");
  // Every line gets a CRLF here, including the last, although the source that was set has none
  // after "end;".
  EXPECT_EQ(five.GetTextAfterHeader(), "var i: Integer;\r\nbegin\r\n  i := 1;\r\nend;\r\n");
  EXPECT_EQ(five.GetSignature(), "procedure P;");
  five.SetBodyText("  i := 2;\r\n  i := 3;");
  EXPECT_EQ(five.SourceLines(),
            (std::vector<String>{"procedure P;", "var i: Integer;", "begin", "  i := 2;", "  i := 3;", "end;"}));
}

// Receives the program's events. The tests steer its answers through the public fields and read
// back the counters and the log of names it was asked for.
class THooks : public TObject {
  KOVAR_CLASS(THooks, TObject)
 public:
  THooks() = default;
  bool Cancel = false;
  bool NotifyOnChange = false;
  int AfterCount = 0;
  int SourceChangeCount = 0;
  TraProgram* Reenter = nullptr;
  // These two values are members of the hooks, not of a program, so a program that finds them may
  // use them but must not free them.
  TraVariableValue Global{"G", new TraIntegerValue(40)};
  TraVariableValue GlobalConstant{"K", new TraIntegerValue(7)};
  std::vector<String> Asked;

  void BeforeCompile(TraProgram*, bool& cancel) {
    cancel = Cancel;
    // Calls back into the compile that is still running. Only the program's own guard against
    // re-entry keeps this from recursing without end.
    if (Reenter) Reenter->CompileSource();
  }
  void AfterCompile(TraProgram*) { ++AfterCount; }
  void SourceChange(TraProgram*, bool& notify) {
    ++SourceChangeCount;
    notify = NotifyOnChange;
  }
  void FindVariable(const String& name, TraValue*& value) {
    Asked.push_back("variable " + name);
    // It also claims x, and FindConstant claims C and clRed, to clash on purpose with the locals
    // and the system constant. For other names the value is left untouched, which means not found.
    if (SameText(name, "G") || SameText(name, "x")) value = &Global;
  }
  void FindConstant(const String& name, TraValue*& value) {
    Asked.push_back("constant " + name);
    if (SameText(name, "K") || SameText(name, "C") || SameText(name, "clRed")) value = &GlobalConstant;
  }
  bool FindObject(TraProgram*, const String& name, TObject*&) {
    Asked.push_back("object " + name);
    return false;
  }
};

TEST(Program, LookupOrderThroughHooks) {
  // Declared before the program so that it is destroyed after it: the compiled statements refer to
  // the values held here.
  THooks hooks;
  auto p = std::make_unique<TraProgram>();
  // The hooks must be in place before CompileSource, because names are resolved while compiling
  // and an unknown one is a syntax error.
  p->OnFindVariable = TraFindValueEvent(&hooks, &THooks::FindVariable);
  p->OnFindConstant = TraFindValueEvent(&hooks, &THooks::FindConstant);
  p->OnFindObject = TraFindObjectEvent(&hooks, &THooks::FindObject);
  p->SetSource("function F: Integer; const C = 1; var x: Integer; begin x := 2; Result := x + G + K + C + clRed; end;");
  p->CompileSource();
  ASSERT_EQ(SyntaxErrorText(*p), "");
  // The local x hides the global one, the local C the global constant C, and the global
  // constant clRed the system one.
  EXPECT_EQ(Show(p->Execute()), "TraIntegerValue 57");
  // x := 2 wrote to the local x, so the global value offered under the same name still holds 40.
  EXPECT_EQ(static_cast<TraIntegerValue*>(hooks.Global.Value())->Value(), 40);

  // The module's variables are asked before the report's objects, which are asked only for a
  // name the variables do not know; the constants come after both.
  hooks.Asked.clear();
  EXPECT_EQ(p->FindVariable("G"), &hooks.Global);
  std::unique_ptr<TraValue> unknown(p->FindIdentifier("Z"));
  EXPECT_EQ(unknown, nullptr);
  EXPECT_EQ(hooks.Asked, (std::vector<String>{"variable G", "variable Z", "object Z", "constant Z"}));

  TraValue* center = p->FindIdentifier("taCenter");
  ASSERT_NE(center, nullptr);
  EXPECT_EQ(center->ClassName(), "TraEnumValue");
  EXPECT_EQ(static_cast<TraEnumValue*>(center)->TypeName(), "TAlignment");
  EXPECT_EQ(static_cast<TraEnumValue*>(center)->Ord(), 2);
  // A built-in name yields a newly made value that belongs to the caller, so it is deleted here;
  // the one for True is held by a unique_ptr.
  delete center;
  std::unique_ptr<TraValue> yes(p->FindIdentifier("True"));
  EXPECT_EQ(Show(yes.get()), "TraBooleanValue True");
}

TEST(Program, Lifecycle) {
  THooks hooks;
  TraProgram p;
  p.OnBeforeCompile = TraBeforeCompileEvent(&hooks, &THooks::BeforeCompile);
  p.OnAfterCompile = TraAfterCompileEvent(&hooks, &THooks::AfterCompile);
  p.OnSourceChange = TraSourceChangeEvent(&hooks, &THooks::SourceChange);
  p.SetSource("procedure P; var i: Integer; begin i := 1; end;");
  EXPECT_TRUE(p.SourceModified());
  p.CompileSource();
  ASSERT_TRUE(p.Compiled());
  // The single child is the assignment; the declaration of i does not count as a statement.
  EXPECT_EQ(p.ChildCount(), 1);
  EXPECT_EQ(hooks.AfterCount, 1);

  p.CompileSource(true);  // compiled and unmodified: skipped
  EXPECT_EQ(hooks.AfterCount, 1);
  const int changes = hooks.SourceChangeCount;
  p.SetSource(p.GetSource());  // the same source changes nothing
  EXPECT_TRUE(p.Compiled());
  EXPECT_FALSE(p.SourceModified());
  EXPECT_EQ(p.ChildCount(), 1);
  EXPECT_EQ(hooks.SourceChangeCount, changes);

  // A changed source: modified, uncompiled, statements freed; the hook makes it tell others.
  TraProgram other;
  other.SetSource("procedure Q; begin end;");
  other.CompileSource();
  ASSERT_TRUE(other.Compiled());
  p.AddNotify(&other);
  // The link made by AddNotify is not enough by itself: the hook must also set notify for a source
  // change to reach the linked program.
  hooks.NotifyOnChange = true;
  p.SetSource("procedure P; begin end;");
  EXPECT_TRUE(p.SourceModified());
  EXPECT_FALSE(p.Compiled());
  EXPECT_EQ(p.ChildCount(), 0);
  EXPECT_FALSE(other.Compiled()) << "operation 6 from another program resets this one";

  hooks.Cancel = true;
  p.CompileSource();
  EXPECT_FALSE(p.Compiled());
  // A cancelled compile is told from a failed one by its empty error list. It does not call the
  // after-compile hook either.
  EXPECT_EQ(p.GetSyntaxErrorCount(), 0);

  // A compile re-entered from a hook does nothing.
  hooks.Cancel = false;
  hooks.Reenter = &p;
  p.CompileSource();
  EXPECT_TRUE(p.Compiled());
  // One call came from the first compile and one from this last one. The skipped, the cancelled
  // and the re-entered compiles added none.
  EXPECT_EQ(hooks.AfterCount, 2);
}

TEST(Program, DepthLimit) {
  String sum = "1";
  // Starts at 1 because the text already holds the first term: 199 additions make 200 ones.
  for (int i = 1; i < 200; ++i) sum += " + 1";
  auto ok = CompiledProgram("function F: Integer; begin Result := " + sum + "; end;");
  ASSERT_EQ(SyntaxErrorText(*ok), "");
  EXPECT_EQ(Show(ok->Execute()), "TraIntegerValue 200");

  String longSum = "1";
  longSum.reserve(500000);
  // Addition groups to the left, as in ((1+1)+1), so 100000 terms make a tree 99999 levels deep
  // without a single parenthesis.
  for (int i = 1; i < 100000; ++i) longSum += "+1";
  auto refused = CompiledProgram("function F: Integer; begin Result := " + longSum + "; end;");
  ASSERT_EQ(refused->GetSyntaxErrorCount(), 1);
  EXPECT_EQ(refused->GetSyntaxError(0)->ErrorCode, raecUnexpectedToken);
  // The limit is reported as an ordinary syntax error at the token that would go too deep: an
  // operator in a long chain, an opening parenthesis in a nested one.
  EXPECT_EQ(refused->GetSyntaxError(0)->TokenText, "+");

  const String nested = String(100000, '(') + "1" + String(100000, ')');
  auto deep = CompiledProgram("function F: Integer; begin Result := " + nested + "; end;");
  ASSERT_EQ(deep->GetSyntaxErrorCount(), 1);
  EXPECT_EQ(deep->GetSyntaxError(0)->ErrorCode, raecUnexpectedToken);
  EXPECT_EQ(deep->GetSyntaxError(0)->TokenText, "(");
}

TEST(IdentifierTables, Constants) {
  Integer color = 0;
  EXPECT_TRUE(LookupColor("CLRED", color));
  EXPECT_EQ(color, 255);
  EXPECT_TRUE(LookupColor("clInfoBk", color));
  // System colours have the top bit set and are negative as an Integer, so the comparison is made
  // unsigned.
  EXPECT_EQ(static_cast<std::uint32_t>(color), 0x80000018u);
  EXPECT_FALSE(LookupColor("clNothing", color));
  String device;
  EXPECT_TRUE(LookupDeviceType("DTFILE", device));
  // DTFILE is another name for the device that dtTextFile also gives.
  EXPECT_EQ(device, "TextFile");
  std::unique_ptr<TraValue> nil{LookupConstant("NIL")};
  ASSERT_NE(dynamic_cast<TraObjectValue*>(nil.get()), nullptr);
  EXPECT_EQ(static_cast<TraObjectValue*>(nil.get())->ObjectName(), "nil");
  // The constant nil is a real value object wrapping a null pointer, so finding nil differs from
  // finding nothing, which is a null TraValue.
  EXPECT_EQ(static_cast<TraObjectValue*>(nil.get())->GetObject(), nullptr);
}

}  // namespace

namespace {

TEST(Expression, ReferencedOperandsAreDroppedWhenDestroyed) {
  // The variable is only referenced by the expression and stays the test's to delete, while the
  // literal becomes the expression's child. The variable is used for both operands to check that
  // replacing one does not cut the link the other needs.
  auto* x = new TraVariableValue("x", new TraIntegerValue(1));
  auto* literal = new TraIntegerValue(2);
  TraExpression sum;
  sum.SetOperator(ttPlus);
  sum.SetValue1(x);
  sum.SetValue2(x);
  sum.SetValue1(literal);  // x stays linked: it is still the right operand
  EXPECT_EQ(literal->Parent(), &sum);
  EXPECT_EQ(literal->ChildType(), 11);
  // Its destruction notifies the expression, which clears the operand instead of keeping a
  // dangling pointer.
  delete x;
  EXPECT_EQ(sum.Value2(), nullptr);
  EXPECT_EQ(sum.Value1(), literal);  // owned, freed with the expression
}

}  // namespace
