// The built-in routines as scripts call them: results worked out by hand, the clock values,
// var parameters handed back only where a variable may take them, the compile rules of
// procedures and routines without parentheses, the registry, errors through a module, and
// message boxes and beeps from the main thread and from a worker.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Screen.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/MaskText.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Threads.h"
#include "report/foundation/ReportErrors.h"
#include "report/script/SystemFunction.h"
#include "report/script/TypedValues.h"
#include "report/script/tests/CodeModuleFixture.h"

namespace {

// A function of the given result type whose body runs the statements; its locals cover what
// the cases use.
String FunctionSource(const String& aResultType, const String& aStatements) {
  return "function F: " + aResultType +
         ";\r\nvar\r\n  S, T: String;\r\n  D: Double;\r\n  C: Currency;\r\n  Y, M, N, H, Z, I: Integer;\r\n"
         "begin\r\n" +
         aStatements + "\r\nend;\r\n";
}

// Compiles and runs one small function per case and compares what comes out as text. Exceptions
// raised by the run pass through Run to the test, which the arithmetic cases depend on.
class BuiltIns : public ::testing::Test {
 protected:
  BuiltIns() {
    // Expected texts such as 1,234.50 and 31/08/2006 hold only with these separators, so the
    // machine's regional settings must not decide them.
    FormatSettings().DecimalSeparator = '.';
    FormatSettings().ThousandSeparator = ',';
    FormatSettings().DateSeparator = '/';
  }

  // The result's display text; the program's syntax errors when it does not compile.
  String Run(const String& aResultType, const String& aStatements) {
    // The result is a plain pointer that is not freed here, and its text is taken while the
    // program is still alive. The program goes when Run returns.
    std::unique_ptr<TraProgram> program = CompiledProgram(FunctionSource(aResultType, aStatements));
    // Syntax errors come back as text with a prefix no expected result has, so a case that fails
    // to compile shows its reason in the failed comparison.
    if (!program->Compiled()) return "syntax: " + SyntaxErrorText(*program);
    TraValue* result = program->Execute();
    return result ? result->GetDisplayText() : String("<nil>");
  }

  // A member is constructed before the constructor's body runs, so this scope already exists when
  // the separators are assigned, and it ends only after the test body.
  FormatSettingsScope settings;
};

// Positions in strings count from 1: Copy('abcdef', 2, 3) starts at b and gives bcd, while a start
// behind the end gives an empty string. Round takes a half to the even neighbour, so 2.5 gives 2
// and 3.5 gives 4. Trunc and Int cut towards zero, so -2.7 gives -2.
TEST_F(BuiltIns, EachRoutineGivesTheResultWorkedOutByHand) {
  // Statements and expected results are String rather than plain pointers because some expected
  // texts are put together at run time from the tab and the carriage return below.
  struct Case {
    const char* type;
    String statements;
    String expected;
  };
  // The trim cases build a tab, a blank, the letter a, a blank and a carriage return. Trimming one
  // side must leave the control character of the other side standing, which these two spell out.
  const String tab(1, '\t'), cr(1, '\r');
  // RGB puts red in the lowest byte: 1 + 2 * 256 + 3 * 65536 = 197121. Only the low byte of each
  // part counts, so a red of 256 gives 0. Chr wraps in the same way: 321 - 256 = 65, the letter A.
  // DayOfWeek counts from Sunday as 1, and 7 January 2024 was a Sunday. Roots are compared within
  // a small margin because the last binary digits may differ.
  const Case cases[] = {
      {"String", "Result := Copy('abcdef', 2, 3)", "bcd"},
      {"String", "Result := Copy('abc', 5, 2)", ""},
      {"String", "Result := COPY('ab', 1, 1)", "a"},
      {"String", "S := 'abcdef'; Delete(S, 2, 3); Result := S", "aef"},
      {"String", "S := 'abcdef'; Insert('X', S, 1); Result := S", "Xabcdef"},
      {"Integer", "Result := Length('')", "0"},
      {"Integer", "Result := Pos('cd', 'abcdcd')", "3"},
      {"Integer", "Result := Pos('x', 'abc')", "0"},
      {"Boolean", "Result := CompareText('abc', 'ABD') < 0", "True"},
      {"String", "Result := UpperCase('a\xE9')", "A\xE9"},
      {"String", "Result := LowerCase('AbC')", "abc"},
      {"String", "S := Chr(9); S := S + ' a ' + Chr(13); Result := Trim(S)", "a"},
      {"String", "S := Chr(9); S := S + ' a ' + Chr(13); Result := TrimLeft(S)", "a " + cr},
      {"String", "S := Chr(9); S := S + ' a ' + Chr(13); Result := TrimRight(S)", tab + " a"},
      {"String", "Result := Capitalize('hello world_foo')", "Hello World_Foo"},
      {"Integer", "Result := StrToIntDef('', 7)", "7"},
      {"String", "Result := IntToStr(-12)", "-12"},
      {"Boolean", "Result := StrToCurr('12.5') = 12.5", "True"},
      {"String", "Result := FloatToStr(1/3)", "0.333333333333333"},
      {"Integer", "Result := RGB(255, 0, 0)", "255"},
      {"Integer", "Result := RGB(256, 0, 0)", "0"},
      {"Integer", "Result := RGB(1, 2, 3)", "197121"},
      {"String", "Result := Chr(321)", "A"},
      {"String", "Result := FormatFloat('#,##0.00', 1234.5)", "1,234.50"},
      {"String", "Result := FormatDateTime('dd/mm/yyyy', EncodeDate(2006, 8, 31))", "31/08/2006"},
      {"Integer", "Result := DayOfWeek(EncodeDate(2024, 1, 7))", "1"},
      {"String", "DecodeDate(EncodeDate(2006, 8, 31), Y, M, N); Result := IntToStr(Y) + '-' + IntToStr(M) + '-' + IntToStr(N)",
       "2006-8-31"},
      {"String",
       "DecodeTime(EncodeTime(13, 5, 7, 9), H, M, N, Z); Result := IntToStr(H) + ':' + IntToStr(M) + ':' + "
       "IntToStr(N) + '.' + IntToStr(Z)",
       "13:5:7.9"},
      {"Integer", "Result := Round(2.5)", "2"},
      {"Integer", "Result := Round(3.5)", "4"},
      {"Integer", "Result := Trunc(-2.7)", "-2"},
      {"Boolean", "Result := Frac(-2.5) = -0.5", "True"},
      {"Boolean", "Result := Int(-2.5) = -2", "True"},
      {"Boolean", "Result := IntPower(2, -2) = 0.25", "True"},
      {"Boolean", "Result := (Power(2, -2) = 0.25) and (Power(-2, 3) = -8) and (Power(0, 0) = 1)", "True"},
      {"Boolean", "Result := Sqr(3) = 9", "True"},
      {"Boolean", "D := Power(2, 0.5) - Sqrt(2); Result := (D < 0.000000000000001) and (D > -0.000000000000001)", "True"},
  };
  // A failed expectation does not stop the loop, and the statements are printed with it because
  // the line number is the same for each case.
  for (const Case& c : cases) EXPECT_EQ(Run(c.type, c.statements), c.expected) << c.statements;
}

// Infinities and not-a-numbers never reach a later conversion: the class library's errors.
TEST_F(BuiltIns, MathematicalErrorsRaiseTheClassLibrarysErrors) {
  // Turns the exception that leaves the run into its name, so that one table can hold all the
  // outcomes. The text from Run is dropped; an exception of another class is not caught here and
  // fails the test.
  auto raised = [this](const String& aExpression) -> String {
    try {
      Run("String", "Result := FloatToStr(" + aExpression + ")");
    } catch (const EZeroDivide&) {
      return "EZeroDivide";
    } catch (const EDivByZero&) {
      return "EDivByZero";
    } catch (const EOverflow&) {
      return "EOverflow";
    } catch (const EInvalidOp&) {
      return "EInvalidOp";
    }
    return "nothing";
  };
  // The operator decides the error: / divides as floating point and raises EZeroDivide, while div
  // and mod raise EDivByZero. Round(2147483647.4) comes to 2147483647, the largest 32-bit integer,
  // and so passes, whereas 10000000000.0 does not fit and is an invalid operation. A zero base
  // fails only with a negative exponent, be it whole or fractional.
  const std::pair<const char*, const char*> cases[] = {
      {"Ln(0)", "EZeroDivide"},          {"Cotan(0)", "EZeroDivide"},        {"IntPower(0, -1)", "EZeroDivide"},
      {"Ln(-1)", "EInvalidOp"},          {"Sqrt(-1)", "EInvalidOp"},         {"Exp(100000)", "EOverflow"},
      {"Power(10, 100000)", "EOverflow"}, {"Round(10000000000.0)", "EInvalidOp"}, {"Trunc(-3000000000.0)", "EInvalidOp"},
      {"Power(0, -1)", "EZeroDivide"},   {"Power(0, -0.5)", "EZeroDivide"},  {"Power(0.0, -2.0)", "EZeroDivide"},
      {"Power(0, 0)", "nothing"},        {"Power(0, 2)", "nothing"},
      {"Round(2147483647.4)", "nothing"}, {"1 / 0", "EZeroDivide"},      {"1.5 / (2 - 2)", "EZeroDivide"},
      {"7 div 0", "EDivByZero"},         {"7 mod (1 - 1)", "EDivByZero"}};
  for (const auto& [expression, error] : cases) EXPECT_EQ(raised(expression), error) << expression;
}

// The expected text comes from FormatMaskText itself, so this checks that both script routines
// agree with the library function, not what a mask yields. The second field of the first two masks
// differs, 1 against 0, with the same value.
TEST_F(BuiltIns, FormatStringLaysTextIntoAMaskAsFormatMaskTextDoes) {
  const std::pair<const char*, const char*> masks[] = {
      {"(999) 000-0000;1;_", "5551234567"}, {"(999) 000-0000;0;_", "5551234567"}, {">LL-00;1;_", "ab12"}};
  for (const auto& [mask, value] : masks) {
    // Mask and value are set between single quotes in the script source, so a new row must not
    // contain a quote unless it is doubled.
    const String statements = "Result := FormatString('" + String(mask) + "', '" + value + "')";
    EXPECT_EQ(Run("String", statements), FormatMaskText(mask, value)) << mask;
    EXPECT_EQ(Run("String", "Result := FormatMaskText('" + String(mask) + "', '" + value + "')"),
              FormatMaskText(mask, value));
  }
}

TEST_F(BuiltIns, ClockValuesComeWithoutParentheses) {
  // A TDateTime counts days, with the time of day as the fraction, so adding a date and a time
  // gives one moment.
  const TDateTime moment = EncodeDate(2026, 3, 31) + EncodeTime(14, 30, 15, 0);
  // With the clock held at one moment, the three readings in the script cannot fall on either side
  // of a second or of midnight.
  ClockForTestingScope clock(moment);
  std::unique_ptr<TraProgram> program =
      CompiledProgram("function F: String;\r\nbegin\r\n  Result := FormatDateTime('yyyy-mm-dd hh:nn:ss', CurrentDate) + "
                      "'|' + FormatDateTime('yyyy-mm-dd hh:nn:ss', CurrentTime) + '|' + "
                      "FormatDateTime('yyyy-mm-dd hh:nn:ss', CurrentDateTime);\r\nend;\r\n");
  ASSERT_TRUE(program->Compiled()) << SyntaxErrorText(*program);
  // CurrentDate has no time part. CurrentTime has no day part, so it formats as day zero of
  // TDateTime, 30 December 1899.
  EXPECT_EQ(program->Execute()->GetDisplayText(), "2026-03-31 00:00:00|1899-12-30 14:30:15|2026-03-31 14:30:15");
  // These routines take no parameters, and empty parentheses after the name are a syntax error
  // rather than an accepted second spelling.
  EXPECT_NE(Run("DateTime", "Result := CurrentDate()").find("syntax: "), String::npos);
}

// Only var parameters go back, and only into variables that may take them.
TEST_F(BuiltIns, OnlyVarParametersComeBackAndOnlyIntoWritableVariables) {
  // IntToStr takes a whole number, so the Double is converted for the call. The converted value
  // must not be written back, or D would lose its fraction and read as a whole number.
  EXPECT_EQ(Run("Double", "D := 2.7; T := IntToStr(D); Result := D"), "2.7");
  EXPECT_EQ(Run("Boolean", "C := 12.5; T := IntToStr(C); Result := C = 12.5"), "True");
  // Delete changes its first parameter, yet passing a constant compiles and runs. The change is
  // made and then dropped, so K still reads abc.
  std::unique_ptr<TraProgram> program = CompiledProgram(
      "function F: String;\r\nconst\r\n  K = 'abc';\r\nbegin\r\n  Delete(K, 1, 1);\r\n  Result := K;\r\nend;\r\n");
  ASSERT_TRUE(program->Compiled()) << SyntaxErrorText(*program);
  EXPECT_EQ(program->Execute()->GetDisplayText(), "abc");
  EXPECT_EQ(Run("String", "S := 'abcdef'; Delete(S, 2, 3); Result := S"), "aef");
  // The first argument is the result of an expression, which has no variable to take the shortened
  // text, so S keeps all six letters.
  EXPECT_EQ(Run("String", "S := 'abcdef'; Delete(S + 'x', 1, 1); Result := S"), "abcdef");
}

TEST_F(BuiltIns, ProceduresStandOnlyAsStatementsAndArgumentsAreCounted) {
  // The application object has to exist before the scripts below reach the beep.
  EnsureGuiApplication();
  EXPECT_EQ(Run("Integer", "Z := MessageBeep;"), "syntax: 11 Undeclared identifier: 'MessageBeep'. @8:5");
  // The count runs on through the whole process, so the test compares with the value before the
  // call instead of with 1.
  const Integer beeps = BeepCount();
  EXPECT_EQ(Run("Integer", "MessageBeep; Result := 1"), "1");
  EXPECT_EQ(BeepCount(), beeps + 1);
  // Copy needs three arguments. Only the start of the message is compared, leaving the list of
  // what was expected free to vary.
  EXPECT_NE(Run("String", "Result := Copy('a', 1)").find("syntax: -1 Expected:"), String::npos);
}

// The list keeps the order of registration, and this order is part of what is tested: a built-in
// routine that is added or moved among the first 59 has to be entered here in the same place.
TEST_F(BuiltIns, TheRegistryListsFindsAndTakesRoutinesOfOthers) {
  TStringList names;
  TraFunctionRegistry::GetFunctionList(&names);
  const char* expected[] = {
      "Capitalize", "Copy", "Delete", "Insert", "Length", "Pos", "CompareText", "UpperCase", "LowerCase", "Trim",
      "TrimLeft", "TrimRight", "StrToCurr", "StrToDate", "StrToDateTime", "StrToFloat", "StrToInt", "StrToIntDef",
      "StrToTime", "CurrToStr", "DateToStr", "DateTimeToStr", "FloatToStr", "IntToStr", "RGB", "TimeToStr", "Chr",
      "FormatCurr", "FormatDateTime", "FormatFloat", "FormatMaskText", "FormatString", "CurrentDate", "DayOfWeek",
      "CurrentDateTime", "CurrentTime", "EncodeTime", "DecodeTime", "EncodeDate", "DecodeDate", "ArcTan", "Cos",
      "Cosh", "Cotan", "Exp", "Frac", "Int", "IntPower", "Ln", "Power", "Round", "Sin", "Sqr", "Sqrt", "Tan", "Tanh",
      "Trunc", "MessageBeep", "ShowMessage"};
  // At least, not exactly, 59, because other code may have registered more behind them. The
  // assertion ends the test before the loop could read past a shorter list.
  ASSERT_GE(names.Count(), 59);
  for (int i = 0; i < 59; ++i) {
    EXPECT_EQ(names[i], expected[i]);
    // The object slot of each entry carries a class reference, not an object, hence the cast. It
    // must not be used or freed as an instance.
    EXPECT_EQ(reinterpret_cast<TClass>(names.Objects(i))->ClassName(), "Tra" + String(expected[i]) + "Function");
  }
  // Lookup ignores case, as names in scripts do, and an unknown name gives a null class instead of
  // an exception.
  EXPECT_EQ(TraFunctionRegistry::FindClass("copy")->ClassName(), "TraCopyFunction");
  EXPECT_EQ(TraFunctionRegistry::FindClass("Nothing"), nullptr);
}

// A routine of the tests' own, the way the payroll adds its journal function.
class TraTwiceFunction : public TraStringFunction {
  KOVAR_CLASS(TraTwiceFunction, TraStringFunction)
  TraTwiceFunction() = default;
  // The declaration text gives the routine its name, parameters and result type; parameter 0 read
  // in ExecuteFunction is the S declared here.
  String GetDeclaration() const override { return "function Twice(const S: String): String;"; }
  void ExecuteFunction() override { SetResult(StringParam(0) + StringParam(0)); }
};
class TraBrokenFunction : public TraStringFunction {
  // No ExecuteFunction is needed, because a program calling this routine fails while compiling and
  // never runs it.
  KOVAR_CLASS(TraBrokenFunction, TraStringFunction)
  TraBrokenFunction() = default;
  // Nonsense is no known type, so this declaration cannot be compiled.
  String GetDeclaration() const override { return "function Broken(S: Nonsense): String;"; }
};

// Routines a test registers leave the process-wide registry at its end.
class TRegisteredForTest {
 public:
  // Made before the names are registered, so that they are taken out again even when a failed
  // assertion leaves the test early. A name left behind would show up in the lists of later tests.
  explicit TRegisteredForTest(std::vector<String> Names) : names_(std::move(Names)) {}
  ~TRegisteredForTest() {
    for (const String& name : names_) TraFunctionRegistry::Unregister(name);
  }
  // A copy would unregister the same names a second time, and too early if it went first.
  TRegisteredForTest(const TRegisteredForTest&) = delete;
  TRegisteredForTest& operator=(const TRegisteredForTest&) = delete;

 private:
  std::vector<String> names_;
};

TEST_F(BuiltIns, RoutinesOfOthersAreCalledReplaceBuiltInsAndFailToCompileByName) {
  // Copy is not listed here: it is a built-in name that must stay registered, so the test puts its
  // class back itself.
  const TRegisteredForTest added({"Twice", "Broken"});
  // Taken before the replacement below, since afterwards the registry no longer knows the built-in
  // class.
  const TClass copy = TraFunctionRegistry::FindClass("Copy");
  TStringList before;
  TraFunctionRegistry::GetFunctionList(&before);
  TraFunctionRegistry::Register("Twice", TraTwiceFunction::StaticClass());
  TStringList after;
  TraFunctionRegistry::GetFunctionList(&after);
  // A new name lengthens the list by one and goes to its end, leaving the positions of the
  // built-in routines as they were.
  ASSERT_EQ(after.Count(), before.Count() + 1);
  EXPECT_EQ(after[after.Count() - 1], "Twice");
  EXPECT_EQ(Run("String", "Result := Twice('ab')"), "abab");

  // Registering a known name swaps the class and keeps the position: Copy is second in the list
  // before and after. One class may stand under several names.
  TraFunctionRegistry::Register("Copy", TraTwiceFunction::StaticClass());
  TraFunctionRegistry::GetFunctionList(&after);
  EXPECT_EQ(after[1], "Copy");
  EXPECT_EQ(reinterpret_cast<TClass>(after.Objects(1)), TraTwiceFunction::StaticClass());
  // Later tests in this process call Copy and expect TraCopyFunction, so the built-in class must
  // be back before anything else runs.
  TraFunctionRegistry::Register("Copy", copy);

  // Registering raises nothing, although the declaration is faulty; the fault shows when a program
  // that calls the routine is compiled, and the message names the routine.
  TraFunctionRegistry::Register("Broken", TraBrokenFunction::StaticClass());
  try {
    Run("String", "Result := Broken('x')");
    ADD_FAILURE() << "compiled";
  } catch (const ECodeError& e) {
    EXPECT_EQ(e.Message(), "Could not compile program: Broken");
  }
}

// Each thread registers its own name again and again while both look up and list, so writing and
// reading of the shared registry overlap. After the first round a name is only replaced, so the
// registry does not grow with the 200 rounds.
TEST_F(BuiltIns, RegisteringAndLookingUpFromTwoThreadsAtOnce) {
  auto work = [](const char* aName) {
    for (int i = 0; i < 200; ++i) {
      TraFunctionRegistry::Register(aName, TraTwiceFunction::StaticClass());
      EXPECT_NE(TraFunctionRegistry::FindClass("Copy"), nullptr);
      TStringList names;
      TraFunctionRegistry::GetFunctionList(&names);
    }
  };
  // Declared before the threads, so it unregisters the names after both have been joined and no
  // longer touch the registry.
  const TRegisteredForTest added({"TwiceA", "TwiceB"});
  std::thread a(work, "TwiceA"), b(work, "TwiceB");
  a.join();
  b.join();
  EXPECT_EQ(TraFunctionRegistry::FindClass("TwiceA"), TraTwiceFunction::StaticClass());
}

// A call template keeps only the parameter names of the declaration, parted by commas, without
// types or var. A routine without parameters gets no parentheses, which matches the way scripts
// must call it.
TEST_F(BuiltIns, CallTemplatesAndCategories) {
  struct Case {
    const char* name;
    const char* callTemplate;
    const char* category;
  };
  const Case cases[] = {{"Copy", "Copy(S, Index, Count);", "String"},
                        {"DecodeDate", "DecodeDate(aDate, Year, Month, Day);", "DateTime"},
                        {"CurrentDate", "CurrentDate;", "DateTime"},
                        {"MessageBeep", "MessageBeep;", "Utility"},
                        {"IntToStr", "IntToStr(Value);", "Conversion"},
                        {"FormatFloat", "FormatFloat(Format, Value);", "Format"},
                        {"EncodeDate", "EncodeDate(Year, Month, Day);", "DateTime"},
                        {"Sin", "Sin(X);", "Math"},
                        {"ShowMessage", "ShowMessage(Msg);", "Utility"}};
  for (const Case& c : cases) {
    // CreateRoutine hands a new object back through this variable, and the unique_ptr below takes
    // it over to free it.
    TraValue* value = nullptr;
    ASSERT_TRUE(TraFunctionRegistry::CreateRoutine(c.name, value));
    std::unique_ptr<TraSystemFunction> routine(static_cast<TraSystemFunction*>(value));
    // Creating the routine does not read its declaration; this step comes before the template is
    // asked for, because the template is made from the parameters.
    routine->BuildFromDeclaration(nullptr);
    EXPECT_EQ(routine->GetCallTemplate(), c.callTemplate);
    EXPECT_EQ(routine->GetCategory(), c.category);
  }
}

TEST_F(BuiltIns, ARunPassesValuesWithoutLookupsOrNewValues) {
  // The last pass decides the text: Copy gives bcd, and the length 6 plus I = 100 gives 106.
  std::unique_ptr<TraProgram> program = CompiledProgram(
      FunctionSource("String", "T := 'abcdef'; for I := 1 to 100 do S := Copy(T, 2, 3) + IntToStr(Length(T) + I); "
                               "Result := S"));
  ASSERT_TRUE(program->Compiled()) << SyntaxErrorText(*program);
  // This run comes before the counters are read, so values that a first run makes and keeps do not
  // count against the later ones.
  EXPECT_EQ(program->Execute()->GetDisplayText(), "bcd106");
  const Int64 values = TraValue::LiveCount();
  // The peak would otherwise still include what compiling and earlier tests needed.
  TraValue::ResetPeakLiveCount();
  const Int64 lookups = TraFunctionRegistry::LookupCount();
  // Ten runs make 1000 passes through the loop. One value kept per pass, or one lookup by name per
  // call, would stand out clearly against the limits below.
  for (int i = 0; i < 10; ++i) program->Execute();
  EXPECT_EQ(TraFunctionRegistry::LookupCount(), lookups);
  EXPECT_EQ(TraValue::LiveCount(), values);
  // A few temporary values may exist at once, but their number must not depend on how often the
  // loop turns.
  EXPECT_LE(TraValue::PeakLiveCount() - values, 8);
}

// ---- through a module and a thread ------------------------------------------------------------

class BuiltInsInAModule : public CodeModuleFixture {};

TEST_F(BuiltInsInAModule, AFailingRoutineNamesTheHandler) {
  // Reading the label's text fires this handler, so each case only needs a new body and a fresh
  // compile.
  TraEventHandler* handler = module->CreateEventHandler(label, "OnGetText");
  // An arithmetic error names its line too.
  const String named = "Could not run program: Label1OnGetText";
  const String lined = named + ". Error: Label1OnGetText, Line 3: ";
  // The first three fail inside a conversion or date routine: x is no number, 2023 has no 29
  // February and hours end at 23. Their message names only the handler. The arithmetic errors add
  // the line and the reason.
  const std::pair<const char*, String> cases[] = {
      {"IntToStr(StrToInt('x'))", named},
      {"IntToStr(Trunc(EncodeDate(2023, 2, 29)))", named},
      {"IntToStr(Trunc(EncodeTime(24, 0, 0, 0)))", named},
      {"IntToStr(Round(10000000000.0))", lined + "Invalid floating point operation"},
      {"FloatToStr(Ln(0))", lined + "Floating point division by zero"},
      {"FloatToStr(Sqrt(-1))", lined + "Invalid floating point operation"}};
  for (const auto& [call, message] : cases) {
    SCOPED_TRACE(call);
    handler->SetBodyText("  Text := " + String(call) + ";");
    module->CompileAll(true);
    try {
      label->GetText();
      ADD_FAILURE() << "ran";
    } catch (const ECodeError& e) {
      EXPECT_EQ(e.Message(), message);
    }
  }
}

// Division by zero stops the handler with a message naming the line, never printing 0.
TEST_F(BuiltInsInAModule, DivisionByZeroStopsTheRunNamingTheLine) {
  TraEventHandler* handler = module->CreateEventHandler(label, "OnGetText");
  // The zero comes from StrToInt, so the divisor is known only when the handler runs and the error
  // cannot be found while compiling.
  const std::pair<const char*, const char*> cases[] = {
      {"IntToStr(10 div StrToInt('0'))", "Division by zero"},
      {"IntToStr(10 mod StrToInt('0'))", "Division by zero"},
      {"FloatToStr(10 / StrToInt('0'))", "Floating point division by zero"},
  };
  for (const auto& [call, message] : cases) {
    SCOPED_TRACE(call);
    handler->SetBodyText("  Text := 'Zahl ';\r\n  Text := Text + " + String(call) + ";");
    module->CompileAll(true);
    try {
      label->GetText();
      ADD_FAILURE() << "ran";
    } catch (const ECodeError& e) {
      EXPECT_EQ(e.Message(), "Could not run program: Label1OnGetText. Error: Label1OnGetText, Line 4: " + String(message));
    }
  }
}

TEST_F(BuiltInsInAModule, ShowMessageShowsOnTheMainThreadAndWaitsForItFromAWorker) {
  std::vector<String> boxes;
  // Answers each box at once, so no person is needed, and records its text in the order shown.
  TModalResponderScope responder([&](TModalRequest& r) {
    ASSERT_EQ(r.Kind, mkMessage);
    boxes.push_back(r.Text);
    r.Result = mrOk;
  });
  std::unique_ptr<TraProgram> program =
      CompiledProgram("procedure P;\r\nbegin\r\n  ShowMessage('Hi');\r\nend;\r\n");
  ASSERT_TRUE(program->Compiled()) << SyntaxErrorText(*program);
  program->Execute();
  EXPECT_EQ(boxes, std::vector<String>{"Hi"});
  // The join returns although the main thread is not handling calls, and no second box has
  // appeared by then: the worker's call leaves the box for the main thread and the script ends
  // without it.
  std::thread worker([&] { program->Execute(); });
  worker.join();
  EXPECT_EQ(boxes.size(), 1u);
  // Runs what the worker left for the main thread until nothing is waiting. The list is thus
  // filled on this thread only and needs no lock.
  while (CheckSynchronize()) {
  }
  EXPECT_EQ(boxes, (std::vector<String>{"Hi", "Hi"}));
}

}  // namespace
