// Scripts calling: methods, indexed properties and constructors of objects, and procedures and
// functions of other programs with their var parameters; what a script may free, and what
// becomes of what it made.
#include <gtest/gtest.h>

#include <thread>

#include "platform/gui/ControlClasses.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/script/Expression.h"
#include "report/script/TypedValues.h"
#include "report/script/tests/ObjectFixture.h"

namespace {

using CallScripts = ObjectScripts;

// The first statement of a compiled program, as an expression.
TraExpression* FirstStatement(TraProgram& program) {
  // Declarations are children of a program too, so the first child that is an expression is looked
  // for. The pointer belongs to the program and is null when there is no statement; tests first
  // assert that the source compiled.
  for (int i = 0; i < program.ChildCount(); ++i)
    if (auto* expression = dynamic_cast<TraExpression*>(program.GetChild(i))) return expression;
  return nullptr;
}

TEST_F(CallScripts, MethodsAndIndexedProperties) {
  // Gives the rows their number: Twice(4 + 1) + 1 = 11.
  comp->Count = 4;
  struct Row {
    const char* Body;
    const char* Result;
  };
  // The rows share one fixture and their order matters: the first stores Comp2 in Items[1], and
  // the second and last rows read it there. Comp[1] without a property name reaches the same
  // items. Bump has a var parameter, so v comes back changed from 3 to 7.
  const Row rows[] = {
      {"function F: Boolean; begin Comp.Items[1] := Comp2; Result := Comp[1] = Comp.Items[1]; end;", "True"},
      {"function F: Boolean; begin Result := Comp[1] = Comp2; end;", "True"},
      {"function F: Boolean; begin Result := Comp.Items[0] = nil; end;", "True"},
      {"function F: Integer; begin Result := Comp.Twice(Comp.Count + 1) + 1; end;", "11"},
      {"function F: Integer; var v: Integer; begin v := 3; Comp.Bump(v); Result := v; end;", "7"},
      {"function F: Boolean; var C: TComponent; begin C := TComponent.Create(Root); Result := C.Owner = Root; end;",
       "True"},
      {"function F: String; begin Result := TFixtureComp(Comp.Items[1]).Lines.ClassName; end;", "TStringList"},
  };
  for (const Row& row : rows) EXPECT_EQ(Run(row.Body), row.Result) << row.Body;
  EXPECT_EQ(comp->Items[1], comp2);
  // The count includes the component that a script created with Root as its owner.
  EXPECT_EQ(root->ComponentCount(), 3);

  // The method named in the chain took the property value's place.
  auto program = Compile("procedure P; begin Comp.Twice(2); end;");
  ASSERT_EQ(SyntaxErrorText(*program), "");
  // Value1 is the head of the chain, and Member is the link behind the dot, which must be the
  // method call itself.
  auto* target = dynamic_cast<TraClassValue*>(FirstStatement(*program)->Value1());
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->Member()->ClassName(), "TraMethodFunctionCall");
}

TEST_F(CallScripts, WrongArgumentsAreSyntaxErrors) {
  // Too many arguments, none at all, an open parenthesis, an open bracket and a keyword as an
  // argument. Compiling must come back with recorded errors in each case; an exception would fail
  // the test.
  for (const char* body : {"procedure P; begin Comp.Twice(1, 2); end;", "procedure P; begin Comp.Twice; end;",
                           "procedure P; begin Comp.Twice(1; end;", "procedure P; begin Comp.Items[1 := nil; end;",
                           "procedure P; begin Comp.Twice(begin); end;"}) {
    auto program = Compile(body);
    EXPECT_TRUE(program->HasSyntaxErrors()) << body;
  }
}

// Another program's procedures and functions, found through the program hook.
class ModuleCalls : public ObjectScripts {
 protected:
  // Makes a program that others can call by name. The vector owns it, and the returned pointer
  // stays valid while the vector grows, because only the unique_ptrs move.
  TraProgram* Add(const String& source) {
    programs.push_back(std::make_unique<TraProgram>());
    TraProgram* program = programs.back().get();
    // Names are looked up through the hooks during the compile, so they have to be in place before
    // it.
    hooks.Install(program);
    program->SetSource(source);
    hooks.Programs.push_back(program);  // before the compile: a program may name itself
    program->CompileSource();
    EXPECT_EQ(SyntaxErrorText(*program), "") << source;
    return program;
  }

  // Declared ahead of the programs, so both variables are destroyed after the programs that refer
  // to them.
  TraVariableValue seen{"Seen", new TraIntegerValue(0)};
  TraVariableValue count{"Count", new TraIntegerValue(0)};
  std::vector<std::unique_ptr<TraProgram>> programs;
};

TEST_F(ModuleCalls, VarParametersAreTheOnlyOnesPassedBack) {
  hooks.Globals = {&seen, &count};
  Add("procedure P(var x: Integer); begin Seen := x; x := x + 2; end;");
  Add("function Same(x: Integer): Integer; begin Result := x; end;");
  Add("function Hit: Boolean; begin Count := Count + 1; Result := True; end;");
  // Rec calls itself while it is running. The result stays 5, neither 6 nor an endless recursion:
  // the inner call gives nothing and the assignment leaves Result alone.
  Add("function Rec: Integer; begin Result := 5; Result := Rec + 1; end;");
  Add("function Sum(a, b: Integer): Integer; begin Result := a + b; end;");
  struct Row {
    const char* Body;
    const char* Result;
  };
  // P stores x in Seen before adding 2, so v goes from 1 to 3, while the literal and the constant
  // stay 1: Seen + C * 10 = 11. Same takes a plain parameter, so d keeps 2.7. Both sides of "Hit
  // or Hit" are evaluated, giving 2 + 10 = 12. Sum gets (2 + 1) * 2 and 2, which makes 8.
  const Row rows[] = {
      {"function F: Integer; var v: Integer; begin v := 1; P(v); Result := v; end;", "3"},
      {"function F: Double; var d: Double; n: Integer; begin d := 2.7; n := Same(d); Result := d; end;", "2.7"},
      {"function F: Integer; begin P(1); P(1); Result := Seen; end;", "1"},
      {"function F: Integer; const C = 1; begin P(C); Result := Seen + C * 10; end;", "11"},
      {"function F: Integer; begin Count := 0; if Hit or Hit then Count := Count + 10; Result := Count; end;", "12"},
      {"function F: Integer; begin Result := Rec; end;", "5"},
      {"function F: Integer; var a: Integer; begin a := 2; Result := Sum((a + 1) * 2, a); end;", "8"},
  };
  for (const Row& row : rows) EXPECT_EQ(Run(row.Body), row.Result) << row.Body;

  auto statement = Compile("procedure S; begin P(1); end;");
  ASSERT_EQ(SyntaxErrorText(*statement), "");
  TraExpression* call = FirstStatement(*statement);
  EXPECT_EQ(call->Value1()->ClassName(), "TraRSLProgramCallValue");
  // A call standing alone is an expression with one value and no operator.
  EXPECT_EQ(call->Operator(), ttUnknown);
  auto nested = Compile("procedure S; var a, b: Integer; begin P((a + b) * 2); end;");
  ASSERT_EQ(SyntaxErrorText(*nested), "");
  // The parenthesis that opens the argument must not be taken for the end or the whole of the
  // list: (a + b) * 2 is a single argument.
  EXPECT_EQ(static_cast<TraProgramCallValue*>(FirstStatement(*nested)->Value1())->ArgumentCount(), 1);
  EXPECT_TRUE(Compile("procedure S; begin P(1, 2); end;")->HasSyntaxErrors());
}

TEST_F(ModuleCalls, AFreedProgramsCallGivesNothing) {
  TraProgram* same = Add("function Same(x: Integer): Integer; begin Result := x; end;");
  auto caller = Compile("function F: Integer; begin Result := 4; Result := Same(7); end;");
  ASSERT_EQ(SyntaxErrorText(*caller), "");
  EXPECT_EQ(caller->Execute()->GetDisplayText(), "7");
  // The hooks hold plain pointers, so they are emptied before the programs are freed.
  hooks.Programs.clear();
  programs.clear();
  (void)same;
  // The caller was compiled while Same existed and is not compiled again. Its call now gives
  // nothing, so Result keeps the 4 assigned before.
  EXPECT_EQ(caller->Execute()->GetDisplayText(), "4");
}

TEST_F(CallScripts, ConstructorsMakeTheNamedClass) {
  EXPECT_EQ(Run("function F: String; var T: TObject; begin T := TThing.Create; Result := T.ClassName; end;"), "TThing");
  EXPECT_EQ(Run("function F: String; var X: TComponent; begin X := TFixtureSub.Create(Root); "
                "Result := X.ClassName + ' ' + TComponent(X.Owner).Name; end;"),
            "TFixtureSub Root");
  // The component made last is at the end of the owner's list, and its real class is the one named
  // in the script, not the TComponent of the variable.
  EXPECT_EQ(root->Components(root->ComponentCount() - 1)->ClassName(), "TFixtureSub");
  // The TThing made above and never freed went with its program.
  EXPECT_EQ(TThing::Live, 0);
}

TEST_F(CallScripts, ScriptsFreeOnlyWhatTheyMade) {
  // Comp was made by the fixture, so Free in a script leaves it alone and the script carries on.
  EXPECT_EQ(Run("function F: Integer; begin Comp.Free; Result := 1; end;"), "1");
  EXPECT_EQ(root->FindComponent("Comp"), comp);
  // The first Free destroys the object and leaves T reading nil, so the second finds nothing to
  // free.
  EXPECT_EQ(Run("function F: Boolean; var T: TObject; begin T := TThing.Create; T.Free; T.Free; Result := T = nil; end;"),
            "True");
  EXPECT_EQ(TThing::Live, 0);

  // Made by one program, held and freed by another: the holder reads no object afterwards.
  TraVariableValue global{"G", new TraClassValue(TObject::StaticClass())};
  // Added before either program is compiled, since both find G through the hooks.
  hooks.Globals.push_back(&global);
  auto make = Compile("procedure M; begin G := TThing.Create; end;");
  auto release = Compile("function R: Boolean; begin G.Free; Result := G = nil; end;");
  ASSERT_EQ(SyntaxErrorText(*make) + SyntaxErrorText(*release), "");
  make->Execute();
  // The object outlives the run that made it and stays with the program, held through the global.
  EXPECT_EQ(TThing::Live, 1);
  EXPECT_EQ(release->Execute()->GetDisplayText(), "True");
  EXPECT_EQ(TThing::Live, 0);
  make->Execute();
  make.reset();  // its program goes: so does what it made
  EXPECT_EQ(TThing::Live, 0);
  // The global is still there after the making program has gone, and it must read null instead of
  // pointing at the destroyed object.
  EXPECT_EQ(static_cast<TraClassValue*>(global.Value())->GetObject(), nullptr);
}

TEST_F(CallScripts, ControlsAreMadeOnlyOnTheMainThread) {
  EnsureGuiApplication();
  // The script names TPanel, so the class has to be registered before the compile.
  RegisterControlClasses();
  auto program = Compile("function F: String; var P: TComponent; begin P := TPanel.Create(nil); "
                         "if P = nil then Result := 'refused' else Result := P.ClassName; end;");
  ASSERT_EQ(SyntaxErrorText(*program), "");
  String onWorker;
  // The program runs on one thread at a time, and the text is read only after the join. On the
  // worker the constructor yields nil without an exception, so the script can test for it.
  std::thread worker([&] { onWorker = program->Execute()->GetDisplayText(); });
  worker.join();
  EXPECT_EQ(onWorker, "refused");
  EXPECT_EQ(program->Execute()->GetDisplayText(), "TPanel");
}

TEST_F(CallScripts, ManyCallsKeepMemoryFlat) {
  // v is set to 0 before each Bump, which turns 0 into 1, so the result is 1 however many passes
  // there are.
  auto program = Compile("function F: Integer; var i, v: Integer; o: TObject; begin v := 0; "
                         "for i := 1 to 100000 do begin o := Comp.Items[i mod 2]; v := 0; Comp.Bump(v); end; "
                         "Result := v; end;");
  ASSERT_EQ(SyntaxErrorText(*program), "");
  // Taken before the first run, so even that run has to give back whatever values it makes.
  const Int64 before = TraValue::LiveCount();
  TraValue::ResetPeakLiveCount();
  EXPECT_EQ(program->Execute()->GetDisplayText(), "1");
  EXPECT_EQ(TraValue::LiveCount(), before);
  // With 100000 passes, a single value held per pass until the end of the run would break this
  // limit, even if it were freed afterwards.
  EXPECT_LT(TraValue::PeakLiveCount() - before, 20);
}

}  // namespace
