// Control statements: runs of whole bodies, the shapes they compile into, their syntax
// errors, the for loop at the ends of the integer range, the nesting limit, and memory that
// stays flat over loops and over values of other programs.
#include <gtest/gtest.h>

#include "platform/runtime/SysUtils.h"
#include "report/foundation/ReportErrors.h"
#include "report/script/ControlStatements.h"
#include "report/script/Expression.h"
#include "report/script/TypedValues.h"
#include "report/script/tests/CompiledProgram.h"

namespace {

// A null result shows as "nil", so a run that yields no value fails its comparison with a readable
// text instead of crashing the test. The value is only read here, and no caller deletes what
// Execute or Value returns.
String FlowShow(TraValue* value) { return value ? value->GetDisplayText() : String("nil"); }

// Stands between the program header and "begin" for the bodies that declare no variables of their
// own, so such a body has to use these names with these types: a and c as Boolean, the rest as
// Integer. The bodies that get executed assign a variable before they read it, so no expected
// result rests on a starting value.
const String kFlowLocals = "var s, i, j, k, n, x, b: Integer; a, c: Boolean; ";

TEST(ControlStatements, Runs) {
  struct Case {
    String Body;
    String Expected;
  };
  // The first three rows pin what the counter holds after a for loop: one step past the end, or
  // the start value when there is no round. With 1 to 3, s becomes 123 and i ends at 4, giving
  // 1234; 3 downto 1 leaves i at 0, giving 3210; 3 to 1 leaves s at 0 and i at 3. Where the body
  // changes i, the counter goes from 1 to 5, from 6 to 10, and 11 ends the loop: two rounds, so 2
  // * 100 + 11 is 211.
  const std::vector<Case> cases = {
      {"s := 0; for i := 1 to 3 do s := s * 10 + i; Result := s * 10 + i;", "1234"},
      {"s := 0; for i := 3 downto 1 do s := s * 10 + i; Result := s * 10 + i;", "3210"},
      {"s := 0; for i := 3 to 1 do s := s * 10 + i; Result := s * 10 + i;", "3"},
      {"i := 0; repeat i := i + 1; until i > 10; Result := i;", "11"},
      {"i := 0; repeat i := i + 1; until True; Result := i;", "1"},
      {"i := 0; while i < 5 do i := i + 1; Result := i;", "5"},
      {"a := False; c := False; if a then b := 1 else if c then b := 2 else b := 3; Result := b;", "3"},
      {"a := False; c := True; if a then b := 1 else if c then b := 2 else b := 3; Result := b;", "2"},
      {"a := True; if a then b := 1 else b := 2; Result := b;", "1"},
      // The counter lives in the control variable.
      {"n := 0; for i := 1 to 10 do begin i := i + 4; n := n + 1; end; Result := n * 100 + i;", "211"},
      // A begin ... end block in every place that takes one.
      {"a := True; if a then begin b := 1; b := b + 1; end else begin b := 7; end; Result := b;", "2"},
      {"a := False; if a then begin b := 1; end else begin b := 7; b := b * 2; end; Result := b;", "14"},
      {"n := 2; case n of 1: begin b := 1; end; 2: begin b := 20; b := b + 2; end; end; Result := b;", "22"},
      {"n := 9; case n of 1: b := 1; else begin b := 5; b := b + 1; end; end; Result := b;", "6"},
      {"s := 0; for i := 1 to 4 do begin s := s + i; s := s * 2; end; Result := s;", "52"},
      {"i := 0; s := 0; while i < 3 do begin i := i + 1; s := s + i; end; Result := s;", "6"},
      // Loops nested three deep, each inner loop inside begin ... end.
      {"s := 0; for i := 1 to 3 do begin j := 0; while j < 2 do begin j := j + 1; k := 0; "
       "repeat k := k + 1; s := s + 1; until k = 4; end; end; Result := s;",
       "24"},
      // Nested statements after then and in case branches; empty statements between statements.
      {"a := True; c := True; if a then if c then b := 1 else b := 2; Result := b;", "1"},
      {"n := 1; b := 0;; case n of 1: for i := 1 to 3 do b := b + i; end;;; Result := b;", "6"},
      {"a := True; b := 0; if a then while b < 4 do b := b + 2; Result := b;", "4"},
      {"b := 0; repeat b := b + 1; if b > 2 then b := b + 10; until b > 5; Result := b;", "13"},
  };
  for (const Case& c : cases) {
    auto f = CompiledProgram("function F: Integer; " + kFlowLocals + "begin " + c.Body + " end;");
    // A body that does not compile ends the whole test here, since its run would say nothing about
    // the statement. A wrong result is only reported, with the body as its label, and the next row
    // still runs.
    ASSERT_EQ(SyntaxErrorText(*f), "") << c.Body;
    EXPECT_EQ(FlowShow(f->Execute()), c.Expected) << c.Body;
  }
}

// One compile, runs with several parameter values in turn: labels keep their values.
TEST(ControlStatements, CaseRunsWithParameters) {
  auto odd = CompiledProgram(
      "function F(n: Integer): String; begin case n of 1, 3: Result := 'odd'; 2: Result := 'even'; "
      "else Result := '?'; end; end;");
  ASSERT_EQ(SyntaxErrorText(*odd), "");
  // 3 matches the second label of the first branch, 5 falls through to else, and 1 comes last, so
  // the first label is compared again after runs that ended in other branches.
  const std::vector<std::pair<Integer, String>> parity = {{3, "odd"}, {2, "even"}, {5, "?"}, {1, "odd"}};
  for (const auto& [n, expected] : parity) {
    // SetParamValue gets the address of this local, so keep it in scope until Execute has
    // returned. The next round hands over a new value for the same parameter without compiling
    // again.
    TraIntegerValue value(n);
    odd->SetParamValue(0, &value);
    EXPECT_EQ(FlowShow(odd->Execute()), expected) << n;
  }

  auto ranges = CompiledProgram(
      "function F(n: Integer): String; begin case n of 1..3: Result := 'low'; 4..6: Result := 'mid'; "
      "-1: Result := 'neg'; else Result := 'hi'; end; end;");
  ASSERT_EQ(SyntaxErrorText(*ranges), "");
  // -1 is asked twice with 9 in between, which passes the same label on its way to else. A negated
  // label therefore has to give the same value however often it was compared before.
  const std::vector<std::pair<Integer, String>> bands = {{5, "mid"}, {-1, "neg"}, {9, "hi"}, {-1, "neg"}, {2, "low"}};
  for (const auto& [n, expected] : bands) {
    TraIntegerValue value(n);
    ranges->SetParamValue(0, &value);
    EXPECT_EQ(FlowShow(ranges->Execute()), expected) << n;
  }

  auto letters = CompiledProgram("function F(c: Char): Integer; begin case c of 'a'..'z': Result := 1; else Result := 2; end; end;");
  ASSERT_EQ(SyntaxErrorText(*letters), "");
  // The range includes both its ends, 'a' and 'z', and letters are compared by their codes: 'M'
  // comes before 'a', so it lands in the else branch.
  for (const auto& [ch, expected] : std::vector<std::pair<char, String>>{{'m', "1"}, {'M', "2"}, {'a', "1"}, {'z', "1"}}) {
    TraCharValue value(ch);
    letters->SetParamValue(0, &value);
    EXPECT_EQ(FlowShow(letters->Execute()), expected) << ch;
  }

  // Constants as labels and as subrange bounds; a label that cannot be compared never matches.
  auto constants = CompiledProgram(
      "function F(n: Integer): Integer; const Lo = 10; Hi = 20; Neg = -5; begin case n of Lo..Hi: Result := 1; "
      "-Lo: Result := 2; Neg: Result := 3; 'x': Result := 4; -30..-20, 40..-Neg: Result := 6; else Result := 5; end; end;");
  ASSERT_EQ(SyntaxErrorText(*constants), "");
  // With Lo = 10, Hi = 20 and Neg = -5, 15 lies in Lo..Hi, -10 equals -Lo and -5 equals Neg. The
  // other four values first have to get past the label 'x', which an Integer cannot match and
  // which must not stop the run. -25 then lies in -30..-20, while -19 is just outside it, and 4 is
  // below -Neg, which is 5, so both end in else.
  for (const auto& [n, expected] : std::vector<std::pair<Integer, String>>{{15, "1"}, {-10, "2"}, {-5, "3"}, {0, "5"}, {-25, "6"}, {-19, "5"}, {4, "5"}}) {
    TraIntegerValue value(n);
    constants->SetParamValue(0, &value);
    EXPECT_EQ(FlowShow(constants->Execute()), expected) << n;
  }
}

TEST(ControlStatements, Structure) {
  // This program is compiled but not run: the variables are never set, and only the statement tree
  // is examined.
  auto p = CompiledProgram("procedure P; " + kFlowLocals +
                        "begin if a then b := 1 else if c then b := 2 else b := 3; "
                        "case n of 1: x := 1; 2: x := 2; else x := 3; end; "
                        "for i := 3 downto 1 do x := i; while a do x := 1; repeat x := 1; until a; end;");
  ASSERT_EQ(SyntaxErrorText(*p), "");
  // One child per statement of the body, in source order. The else-if parts and the further case
  // branches hang on their first statement and do not count as children of the program.
  ASSERT_EQ(p->ChildCount(), 5);

  auto* outer = dynamic_cast<TraIfStatement*>(p->GetChild(0));
  ASSERT_NE(outer, nullptr);
  ASSERT_NE(outer->Condition(), nullptr);
  EXPECT_EQ(outer->Condition()->ChildType(), raConditionChild);
  EXPECT_EQ(outer->ChildCount(), 1);  // the then-part
  // An else part is itself a TraIfStatement, whether or not another condition follows. The chain
  // here has three links: "if a", "else if c", and a last one without a condition whose single
  // child is b := 3. A null Condition marks the plain else, and a null ElseBranch marks the end of
  // the chain.
  TraIfStatement* elseIf = outer->ElseIf();
  ASSERT_NE(elseIf, nullptr);
  EXPECT_EQ(elseIf->ChildType(), raElseChild);
  EXPECT_NE(elseIf->Condition(), nullptr);
  TraIfStatement* last = elseIf->ElseIf();
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->Condition(), nullptr);
  EXPECT_EQ(last->ChildCount(), 1);
  EXPECT_EQ(last->ElseBranch(), nullptr);

  auto* first = dynamic_cast<TraCaseStatement*>(p->GetChild(1));
  ASSERT_NE(first, nullptr);
  // A case becomes one TraCaseStatement per branch, linked through NextBranch. The first alone
  // carries the selector; the later ones answer null from Selector, so code that needs the
  // selector has to take it from the first branch.
  EXPECT_TRUE(first->HasSelector());
  ASSERT_NE(first->Selector(), nullptr);
  EXPECT_EQ(first->Selector()->ChildType(), raSelectorChild);
  ASSERT_EQ(first->LabelCount(), 1);
  EXPECT_EQ(first->Label(0)->ChildType(), raCaseLabelChild);
  TraCaseStatement* second = first->NextBranch();
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(second->HasSelector());
  EXPECT_EQ(second->Selector(), nullptr);
  EXPECT_EQ(second->ChildType(), raElseChild);
  TraCaseStatement* third = second->NextBranch();
  ASSERT_NE(third, nullptr);
  EXPECT_FALSE(third->HasSelector());
  EXPECT_EQ(third->NextBranch(), nullptr);
  ASSERT_EQ(third->LabelCount(), 1);
  // The else branch has no flag of its own. It is an ordinary branch with one label, a variable
  // value named "else" that holds True, and IsElseLabel recognises it. Code that walks the labels
  // must therefore expect a label that did not come from an expression in the source.
  EXPECT_TRUE(TraCaseStatement::IsElseLabel(third->Label(0)));
  auto* elseLabel = static_cast<TraVariableValue*>(third->Label(0));
  EXPECT_EQ(elseLabel->VarName(), "else");
  EXPECT_FALSE(elseLabel->IsReference());
  EXPECT_EQ(FlowShow(elseLabel->Value()), "True");

  auto* loop = dynamic_cast<TraForLoop*>(p->GetChild(2));
  ASSERT_NE(loop, nullptr);
  EXPECT_TRUE(loop->IsDownTo());
  EXPECT_EQ(loop->ControlVariable()->ChildType(), raControlVariableChild);
  EXPECT_EQ(loop->EndValue()->ChildType(), raEndValueChild);
  EXPECT_EQ(loop->StartValue()->ChildType(), raStartValueChild);
  // Control variable, start value and end value have their own accessors and child types and are
  // not counted, so the one child is the loop body. The repeat loop below follows the same rule
  // with its condition.
  EXPECT_EQ(loop->ChildCount(), 1);
  auto* whileLoop = dynamic_cast<TraWhileLoop*>(p->GetChild(3));
  ASSERT_NE(whileLoop, nullptr);
  EXPECT_EQ(whileLoop->Condition()->ChildType(), raConditionChild);
  auto* repeatLoop = dynamic_cast<TraRepeatLoop*>(p->GetChild(4));
  ASSERT_NE(repeatLoop, nullptr);
  EXPECT_EQ(repeatLoop->Condition()->ChildType(), raConditionChild);
  EXPECT_EQ(repeatLoop->ChildCount(), 1);

  // The same flags read by property name, where a Boolean comes out as the text "True".
  EXPECT_EQ(GetPropText(first, "HasSelector"), "True");
  EXPECT_EQ(GetPropText(loop, "IsDownTo"), "True");
}

TEST(ControlStatements, SyntaxErrors) {
  struct Case {
    String Body;
    Integer Code;
    String Found;  // the token text at which the error stands
  };
  // The rows fix what the grammar refuses although it looks natural: a while straight after else,
  // an if as the first statement of a for or repeat body, a minus sign at the start value of a for
  // loop, an empty statement after do, and a last case branch without a semicolon before end. The
  // type error of "if x then" stands at "then", because the condition has to be read to its end
  // before its type is known.
  const std::vector<Case> cases = {
      {"if a then x := 1 else while c do x := 2;", raecExpected, "while"},
      {"for i := 1 to 3 do if a then x := 1;", raecExpected, "if"},
      {"repeat if a then x := 1; until a;", raecExpected, "if"},
      {"case n of 1: x := 1 end;", raecExpected, "end"},
      {"for i := -1 to 3 do x := 1;", raecExpected, "-"},
      {"case n of Nothing: x := 1; end;", raecUnexpectedToken, "Nothing"},
      {"if x then x := 1;", raecIncompatibleTypes, "then"},
      {"while a do ;", raecExpected, ";"},
      {"case n of 1: x := 1; 2 x := 2; end;", raecExpected, "x"},
      {"for i := 1 to 3 x := 1;", raecExpected, "x"},
      {"repeat x := 1; until", raecExpected, "end"},
  };
  for (const Case& c : cases) {
    auto p = CompiledProgram("procedure P; " + kFlowLocals + "begin " + c.Body + " end;");
    // An assertion, because the first error is dereferenced below. Only that one is compared;
    // further errors may follow from it, and their number is left open.
    ASSERT_GE(p->GetSyntaxErrorCount(), 1) << c.Body;
    const TraSyntaxError* error = p->GetSyntaxError(0);
    EXPECT_EQ(error->ErrorCode, c.Code) << c.Body << ": " << error->Msg;
    EXPECT_EQ(error->TokenText, c.Found) << c.Body << ": " << error->Msg;
    // A failed compile leaves no partial tree behind, not even the statements before the error.
    EXPECT_EQ(p->ChildCount(), 0);
  }
  auto missing = CompiledProgram("procedure P; " + kFlowLocals + "begin case n of 1: x := 1 end; end;");
  ASSERT_GE(missing->GetSyntaxErrorCount(), 1);
  // The message has to name both the missing semicolon and the token found in its place. What else
  // it says is left open, as it is for the else part below, where only the ten characters of
  // "Expected: " are compared.
  const String msg = missing->GetSyntaxError(0)->Msg;
  EXPECT_NE(msg.find("';'"), String::npos) << msg;
  EXPECT_NE(msg.find("but found 'end' instead."), String::npos) << msg;
  auto elsePart = CompiledProgram("procedure P; " + kFlowLocals + "begin if a then x := 1 else while c do x := 2; end;");
  EXPECT_EQ(elsePart->GetSyntaxError(0)->Msg.substr(0, 10), "Expected: ");

  // The same if as a later statement of a repeat body compiles.
  auto later = CompiledProgram("procedure P; " + kFlowLocals + "begin repeat x := 0; if a then x := 1; until a; end;");
  EXPECT_EQ(SyntaxErrorText(*later), "");
}

// An expression that ends where an operand is due is an error at that place, not an empty value.
TEST(ControlStatements, AnExpressionCannotEndWhereAnOperandIsDue) {
  struct Case {
    String Body;
    String Found;
  };
  // The token in each row is the one that stands where the operand is missing. In "x := (;" the
  // semicolon is therefore reported for the missing operand, before a closing parenthesis is due.
  const std::vector<Case> cases = {
      {"x := ;", ";"},
      {"x := x + ;", ";"},
      {"x := (x * 2 - );", ")"},
      {"x := (;", ";"},
      {"if x = then x := 1;", "then"},
      {"a := not ;", ";"},
  };
  for (const Case& c : cases) {
    auto p = CompiledProgram("procedure P; " + kFlowLocals + "begin " + c.Body + " end;");
    ASSERT_GE(p->GetSyntaxErrorCount(), 1) << c.Body;
    const TraSyntaxError* error = p->GetSyntaxError(0);
    EXPECT_EQ(error->ErrorCode, raecExpected) << c.Body << ": " << error->Msg;
    EXPECT_EQ(error->TokenText, c.Found) << c.Body << ": " << error->Msg;
  }
  // The counterpart: a sign before a parenthesis and a "not" before a variable are operators that
  // still wait for their operand, so they must not be taken for an expression that ended too
  // early.
  EXPECT_EQ(CompiledProgram("procedure P; " + kFlowLocals + "begin x := -(x + 1) * 2; a := not a; end;")
                ->GetSyntaxErrorCount(),
            0);
}

TEST(ControlStatements, BooleanVariableAsConditionKeepsItsValue) {
  auto f = CompiledProgram("function F: Integer; var Done: Boolean; i: Integer; begin Done := False; i := 0; "
                        "while not Done do begin i := i + 1; Done := i = 3; end; "
                        "while Done do Done := False; repeat i := i + 1; until Done or (i > 5); Result := i; end;");
  ASSERT_EQ(SyntaxErrorText(*f), "");
  // The first loop sets Done at i = 3, the second clears it in one round, and the repeat goes on
  // through 4 and 5 to 6, where i > 5 ends it. The second run reads the same condition variable
  // again, which would fail if evaluating a condition had freed or changed the value that the
  // variable owns.
  EXPECT_EQ(FlowShow(f->Execute()), "6");
  EXPECT_EQ(FlowShow(f->Execute()), "6");
  auto* done = static_cast<TraVariableValue*>(f->FindVariable("Done"));
  EXPECT_EQ(FlowShow(done->Value()), "False");
  // A literal condition belongs to the tree: reading it frees nothing.
  auto literal = CompiledProgram("function F: Integer; begin Result := 0; while False do Result := 1; "
                              "if True then Result := 2; end;");
  EXPECT_EQ(FlowShow(literal->Execute()), "2");
  EXPECT_EQ(FlowShow(literal->Execute()), "2");
}

TEST(ControlStatements, ForLoopAtTheEndsOfTheIntegerRange) {
  auto up = CompiledProgram("function F: Integer; var i, n: Integer; begin n := 0; "
                         "for i := 2147483646 to 2147483647 do n := n + 1; Result := n; end;");
  ASSERT_EQ(SyntaxErrorText(*up), "");
  // Two rounds, although the counter wraps: the step past 2147483647 gives -2147483648, which is
  // again below the end value. A loop that only compared the stepped counter with the end would
  // never stop, so the end has to be noticed before the step counts.
  EXPECT_EQ(FlowShow(up->Execute()), "2");
  EXPECT_EQ(FlowShow(static_cast<TraVariableValue*>(up->FindVariable("i"))->Value()), "-2147483648");

  // lo reaches -2147483648 in two steps, so no literal has to hold 2147483648, which does not fit
  // an Integer. Counting down from lo + 1 gives two rounds, and the step below lo wraps to
  // 2147483647.
  auto down = CompiledProgram("function F: Integer; var i, n, lo, hi: Integer; begin n := 0; lo := -2147483647; "
                           "lo := lo - 1; hi := lo + 1; for i := hi downto lo do n := n + 1; Result := n; end;");
  ASSERT_EQ(SyntaxErrorText(*down), "");
  EXPECT_EQ(FlowShow(down->Execute()), "2");
  EXPECT_EQ(FlowShow(static_cast<TraVariableValue*>(down->FindVariable("i"))->Value()), "2147483647");
}

// The loop writes its counter through the control variable: a constant or a value parameter
// refuses it, and the loop does not run instead of changing what must not change.
TEST(ControlStatements, ReadOnlyControlVariableEndsTheLoop) {
  auto f = CompiledProgram("function F(p: Integer): Integer; const K = 7; var n: Integer; begin n := 0; "
                        "for K := 1 to 3 do n := n + 1; for p := 1 to 3 do n := n + 10; Result := n * 100 + K; end;");
  ASSERT_EQ(SyntaxErrorText(*f), "");
  TraIntegerValue five(5);
  f->SetParamValue(0, &five);
  // Both loops are accepted by the compiler and refused only at run time. With no round in either,
  // n stays 0 and the result is 0 * 100 + 7. A single round of the first loop would give 107, one
  // of the second 1007.
  EXPECT_EQ(FlowShow(f->Execute()), "7");
  EXPECT_EQ(FlowShow(f->GetParamValue(0)), "5");
}

TEST(ControlStatements, NestingLimit) {
  String shallow = "x := 1;";
  // Each pass wraps the text so far in another if with a block, so x := 1 ends up a hundred levels
  // deep. The run gets there only because a is set to True in front of it.
  for (int i = 0; i < 100; ++i) shallow = "if a then begin " + shallow + " end;";
  auto ok = CompiledProgram("function F: Integer; " + kFlowLocals + "begin a := True; " + shallow + " Result := x; end;");
  ASSERT_EQ(SyntaxErrorText(*ok), "");
  EXPECT_EQ(FlowShow(ok->Execute()), "1");

  String deep;
  // 100000 pieces of 17 characters make 1700000, so the text grows without being moved.
  deep.reserve(3000000);
  for (int i = 0; i < 100000; ++i) deep += "while a do begin ";
  auto refused = CompiledProgram("procedure P; " + kFlowLocals + "begin " + deep + " end;");
  // Exactly one error, although none of the opened blocks is closed: compiling stops at the
  // "while" that goes beyond the limit and does not go on to complain about the missing ends.
  ASSERT_EQ(refused->GetSyntaxErrorCount(), 1);
  EXPECT_EQ(refused->GetSyntaxError(0)->ErrorCode, raecUnexpectedToken);
  EXPECT_EQ(refused->GetSyntaxError(0)->TokenText, "while");

  // Chains are not nesting: a long else-if chain and a case of many branches compile, run
  // and are freed without deep recursion.
  String chain = "b := 0; ";
  // With n = 19999 the last links are the ones that match: the if chain sets b to 20000, the case
  // sets x to 39998, and the sum is 59998. The closing "b := -1" completes the last else and is
  // not reached.
  for (int i = 0; i < 20000; ++i) chain += "if n = " + IntToStr(i) + " then b := " + IntToStr(i + 1) + " else ";
  chain += "b := -1; ";
  String branches = "case n of ";
  for (int i = 0; i < 20000; ++i) branches += IntToStr(i) + ": x := " + IntToStr(i * 2) + "; ";
  branches += "end; ";
  auto chains = CompiledProgram("function F: Integer; " + kFlowLocals + "begin n := 19999; " + chain + branches +
                             "Result := b + x; end;");
  ASSERT_EQ(SyntaxErrorText(*chains), "");
  EXPECT_EQ(FlowShow(chains->Execute()), IntToStr(20000 + 39998));
}

TEST(ControlStatements, TemporariesAreFreedPerStatement) {
  auto loop = CompiledProgram("function F: Integer; var s, i: Integer; begin s := 0; "
                           "for i := 1 to 100000 do s := (s + i * 3) mod 1000003; Result := s; end;");
  ASSERT_EQ(SyntaxErrorText(*loop), "");
  // Taken after compiling, so the values that belong to the program tree are already counted and
  // only what the run adds shows up.
  const Int64 before = TraValue::LiveCount();
  TraValue::ResetPeakLiveCount();
  Int64 expected = 0;
  // The same sum in C++. The mod keeps s small: without it the total would be 15000150000, far
  // beyond a 32-bit Integer.
  for (Int64 i = 1; i <= 100000; ++i) expected = (expected + i * 3) % 1000003;
  EXPECT_EQ(FlowShow(loop->Execute()), IntToStr(expected));
  EXPECT_EQ(TraValue::LiveCount(), before);
  // The live count alone would also be right if the temporaries were kept to the end of the run
  // and freed together. The peak tells the difference: one kept value per round would already make
  // 100000.
  EXPECT_LT(TraValue::PeakLiveCount() - before, 20);

  // Here the temporaries come from the condition, which is evaluated 100001 times, the last time
  // at i = 100000, where i * 2 is no longer below 200000. They have to be freed per round just
  // like those of the body.
  auto condition = CompiledProgram("function F: Integer; var i: Integer; begin i := 0; "
                                "while i * 2 < 200000 do i := i + 1; Result := i; end;");
  ASSERT_EQ(SyntaxErrorText(*condition), "");
  const Int64 start = TraValue::LiveCount();
  TraValue::ResetPeakLiveCount();
  EXPECT_EQ(FlowShow(condition->Execute()), "100000");
  EXPECT_EQ(TraValue::LiveCount(), start);
  EXPECT_LT(TraValue::PeakLiveCount() - start, 20);
}

// A handler computing with a variable of the var section: the section's bin stays empty.
class TFlowGlobals : public TObject {
  KOVAR_CLASS(TFlowGlobals, TObject)
 public:
  TFlowGlobals() = default;
  TraVarProgram* Section = nullptr;
  // Hands out the variable object of the section itself, not a copy, so an assignment in the
  // handler changes the section. Section has to be set before a program that uses this event is
  // compiled.
  void FindVariable(const String& name, TraValue*& value) { value = Section->FindVariable(name); }
};

TEST(ControlStatements, ValuesOfAnotherProgramLeaveNothingInItsBin) {
  TraVarProgram section;
  section.SetSource("procedure Globals;\r\nvar\r\n  Total: Integer;\r\nbegin\r\nend;");
  section.CompileSource();
  ASSERT_EQ(SyntaxErrorText(section), "");
  TFlowGlobals globals;
  globals.Section = &section;
  // Declared after the section and the globals, so it is destroyed before the variable it refers
  // to.
  TraProgram handler;
  // Has to be set before CompileSource: H does not declare Total, and an unknown name is a syntax
  // error.
  handler.OnFindVariable = TraFindValueEvent(&globals, &TFlowGlobals::FindVariable);
  handler.SetSource("procedure H; var i: Integer; begin for i := 1 to 1000 do Total := Total + i * 2 - i; end;");
  handler.CompileSource();
  ASSERT_EQ(SyntaxErrorText(handler), "");
  const Int64 before = TraValue::LiveCount();
  handler.Execute();
  // Each round adds i * 2 - i, which is i, and the numbers 1 to 1000 add up to 500500. Total is
  // never set beforehand, so it starts at 0.
  EXPECT_EQ(FlowShow(static_cast<TraVariableValue*>(section.FindVariable("Total"))->Value()), "500500");
  // Temporaries computed from a section variable have to go to the program that is running. The
  // section does not run here, so whatever landed in its bin would pile up with each round.
  EXPECT_EQ(section.GetThrowAwayBin()->Count(), 0);
  EXPECT_EQ(TraValue::LiveCount(), before);
}

TEST(ControlStatements, RunBudgetStopsEndlessLoops) {
  auto endless = CompiledProgram("procedure P; var i: Integer; begin i := 0; while True do i := i + 1; end;");
  ASSERT_EQ(SyntaxErrorText(*endless), "");
  const Int64 before = TraValue::LiveCount();
  TraRunBudget::Set(1000);
  EXPECT_THROW(endless->Execute(), ECodeError);
  // The budget is static and outlives this test; left at 1000 it would also stop the long loops of
  // other tests. EXPECT_THROW lets the test go on after a mismatch, so this line is still reached.
  TraRunBudget::Set(-1);
  EXPECT_EQ(TraValue::LiveCount(), before);
  // The exception must also take back the active bin, or later values would be put into the bin of
  // a run that has ended.
  EXPECT_EQ(TraRunScope::ActiveBin(), nullptr);
}

}  // namespace
