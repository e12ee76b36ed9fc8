// Integers, extendeds and booleans are held natively while a statement is evaluated: results
// meet variants, routines and other types as the value classes would, assignments convert as
// Assign does, and loops of arithmetic and comparisons make no value object at all.
#include <gtest/gtest.h>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/SysUtils.h"
#include "report/script/TypedValues.h"
#include "report/script/tests/CompiledProgram.h"

namespace {

const String kLocals =
    "var i, n: Integer; x, y: Extended; b: Boolean; v: Variant; c: Currency; t: String; "
    "begin i := 7; x := 2.5; b := True; v := 3; ";

String RunBody(const String& resultType, const String& body) {
  auto f = CompiledProgram("function F: " + resultType + "; " + kLocals + body + " end;");
  if (SyntaxErrorText(*f) != "") return "syntax: " + SyntaxErrorText(*f);
  try {
    TraValue* result = f->Execute();
    return result ? result->ClassName() + " " + result->GetDisplayText() : String("nil");
  } catch (const EDivByZero& e) {
    return "EDivByZero " + e.Message();
  } catch (const EZeroDivide& e) {
    return "EZeroDivide " + e.Message();
  }
}

TEST(NativeEvaluation, ResultsMeetOtherTypesAsValuesWould) {
  struct Case {
    String Type;
    String Body;
    String Expected;
  };
  const std::vector<Case> cases = {
      // A computed integer with a variant on either side.
      {"Variant", "Result := (i * 2) + v;", "TraVariantValue 17"},
      {"Variant", "Result := v + (i * 2);", "TraVariantValue 17"},
      {"Boolean", "Result := v < (i * 2);", "TraBooleanValue True"},
      // Whole quotients become integers, others extendeds; comparisons across them.
      {"Integer", "Result := (i + 1) / (i - 3);", "TraIntegerValue 2"},
      {"Extended", "Result := (i + 1) / (i + 9) + x * 2;", "TraExtendedValue 5.5"},
      {"Boolean", "Result := (x * 2) = (i - 2);", "TraBooleanValue True"},
      {"Boolean", "Result := (i > 3) and (x < 3);", "TraBooleanValue True"},
      {"Boolean", "Result := not (i > 3);", "TraBooleanValue False"},
      {"Boolean", "Result := b and (b = (i > 8));", "TraBooleanValue False"},
      // 32-bit wrap, and a negated smallest integer that leaves the integer range.
      {"Integer", "Result := 2147483647 + (i - 6);", "TraIntegerValue -2147483648"},
      {"Extended", "Result := -(-2147483647 - (i - 6));", "TraExtendedValue 2147483648"},
      {"Integer", "Result := i div (i - 7);", "EDivByZero Division by zero"},
      {"Extended", "Result := x / (i - 7);", "EZeroDivide Floating point division by zero"},
      // Routine arguments and results.
      {"String", "Result := IntToStr(i * 6) + Copy('abcdef', i - 5, 2);", "TraStringValue 42bc"},
      {"Integer", "Result := Length(IntToStr(i * 1000)) * (i - 5);", "TraIntegerValue 8"},
      // Assignments convert as Assign does: an integer takes an extended rounded to even.
      {"Integer", "i := x * 1; Result := i;", "TraIntegerValue 2"},
      {"Extended", "x := i * 2; Result := x;", "TraExtendedValue 14"},
      {"Variant", "v := i * 2 + 1; Result := v;", "TraVariantValue 15"},
      {"Currency", "c := i * 2; Result := c;", "TraCurrencyValue 14"},
      {"Boolean", "b := (i mod 2) = 0; Result := b;", "TraBooleanValue False"},
      {"String", "t := 'n'; t := t + IntToStr(i - 8); Result := t;", "TraStringValue n-1"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunBody(c.Type, c.Body), c.Expected) << c.Body;
}

TEST(NativeEvaluation, LoopsOfArithmeticMakeNoValueObject) {
  // s follows the same steps in C++.
  const auto expected = [](int count) {
    Integer s = 0;
    for (Integer i = 1; i <= count; ++i) s = i % 3 == 0 ? (s + i * 3) % 1000003 : s + 1;
    return s;
  };
  for (int count : {10, 5000}) {
    auto f = CompiledProgram(
        "function F: Integer; var s, i: Integer; x: Extended; b: Boolean; begin s := 0; x := 0; i := 1; "
        "while i <= " + IntToStr(count) +
        " do begin b := i mod 3 = 0; if b and (x >= 0) then s := (s + i * 3) mod 1000003 else s := s + 1; "
        "x := x + i / 2; i := i + 1; end; Result := s; end;");
    ASSERT_EQ(SyntaxErrorText(*f), "");
    f->Execute();  // the first run may set up what runs keep
    const Int64 alive = TraValue::LiveCount();
    TraValue::ResetPeakLiveCount();
    auto* result = TraValueAs<TraIntegerValue>(f->Execute());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Value(), expected(count));
    EXPECT_EQ(TraValue::PeakLiveCount(), alive) << count;
  }
}

}  // namespace
