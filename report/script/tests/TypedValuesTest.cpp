// Typed values: the conversion table of Assign, the operators and comparisons with their
// result classes, type compatibility, the factory and the display texts. Expected values
// are worked out from the language's rules, not from the code.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "platform/runtime/Clock.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/FormatSettings.h"
#include "report/script/Expression.h"
#include "report/script/Parser.h"
#include "report/script/TypedValues.h"

namespace {

using Make = std::function<TraValue*()>;

// These helpers return a recipe, not a value: each call of the Make builds a new object. A table
// row can thus be used by more than one test without two of them sharing an operand.
Make I(Integer v) { return [v] { return new TraIntegerValue(v); }; }
Make S(Single v) { return [v] { return new TraSingleValue(v); }; }
Make D(Double v) { return [v] { return new TraDoubleValue(v); }; }
Make E(Extended v) { return [v] { return new TraExtendedValue(v); }; }
// Units are ten-thousandths: Cur(12500) is 1.25 and Cur(7) is 0.0007.
Make Cur(Int64 units) { return [units] { return new TraCurrencyValue(Currency::FromUnits(units)); }; }
Make Str(String v) { return [v] { return new TraStringValue(v); }; }
Make Ch(char v) { return [v] { return new TraCharValue(v); }; }
Make B(bool v) { return [v] { return new TraBooleanValue(v); }; }
Make V(Variant v) { return [v] { return new TraVariantValue(v); }; }
Make DateV(TDateTime v) { return [v] { return new TraDateValue(v); }; }
Make TimeV(TDateTime v) { return [v] { return new TraTimeValue(v); }; }
Make DateTimeV(TDateTime v) { return [v] { return new TraDateTimeValue(v); }; }
// Takes the type by name and the value by ordinal, so En("TAlignment", 2) is taCenter.
Make En(String type, Byte ord) { return [type, ord] { return new TraEnumValue(type, ord); }; }
// Both bounds are built afresh whenever the subrange is, so no two subranges share a bound.
Make Range(Make low, Make high) { return [low, high] { return new TraSubrangeValue(low(), high()); }; }
// Stands for the missing right operand of a unary operator; Held and Describe both accept the
// null.
Make None() { return [] { return static_cast<TraValue*>(nullptr); }; }

// Class and display text, or "nil".
String Describe(TraValue* value) {
  // The class name is part of the text because many rows are about the result's class: an integer
  // 3 and an extended 3 would otherwise look the same.
  return value ? value->ClassName() + " " + value->GetDisplayText() : String("nil");
}

// The test framework builds a new fixture for each test, so every test starts with an empty bin.
class TypedValues : public ::testing::Test {
 protected:
  // DisplayTexts changes the global format settings, while the expected dates and decimal points
  // elsewhere count on the defaults. TearDown also runs when an ASSERT has ended a test early.
  void TearDown() override { ResetFormatSettings(); }

  // Every operand lives in the bin, so results (made in the left operand's bin) and
  // operands are freed together.
  TraValue* Held(const Make& make) {
    TraValue* value = make();
    if (value) value->SetThrowAwayBin(&bin_);
    return value;
  }

  TraThrowAwayBin bin_;
};

// For a refused row, Expected is the target's starting value, which shows that the refusal left it
// untouched.
struct AssignCase {
  const char* Name;
  Make Target;
  Make Source;
  bool Accepted;
  String Expected;  // Describe(target) afterwards
};

TEST_F(TypedValues, AssignConvertsWhatTheTargetAccepts) {
  const Double nan = std::numeric_limits<Double>::quiet_NaN();
  // Two rows depend on details of the literals. The character made from an empty string is '\0',
  // appended separately because a C string literal would end at it. 1e4000L is a finite value only
  // where the extended type reaches further than a double, and that is what the three "huge
  // extended" rows using it rely on.
  const std::vector<AssignCase> cases = {
      {"int from 2.5", I(9), E(2.5L), true, "TraIntegerValue 2"},
      {"int from 3.5", I(9), E(3.5L), true, "TraIntegerValue 4"},
      {"int from -2.5", I(9), D(-2.5), true, "TraIntegerValue -2"},
      {"int from currency 1.5", I(9), Cur(15000), true, "TraIntegerValue 2"},
      {"int from currency 2.5", I(9), Cur(25000), true, "TraIntegerValue 2"},
      {"int from NaN", I(9), D(nan), false, "TraIntegerValue 9"},
      {"int from 1E20", I(9), D(1e20), false, "TraIntegerValue 9"},
      {"int from infinite single", I(9), S(std::numeric_limits<Single>::infinity()), false, "TraIntegerValue 9"},
      {"int from variant 7.5", I(9), V(Variant(7.5)), true, "TraIntegerValue 8"},
      {"int from string", I(9), Str("1"), false, "TraIntegerValue 9"},
      {"currency from 1.23456", Cur(0), E(1.23456L), true, "TraCurrencyValue 1.2346"},
      {"currency from 1E300", Cur(7), D(1e300), false, "TraCurrencyValue 0.0007"},
      {"currency from integer", Cur(0), I(-3), true, "TraCurrencyValue -3"},
      {"single from huge extended", S(1), E(1e300L), false, "TraSingleValue 1"},
      {"single from currency", S(0), Cur(12500), true, "TraSingleValue 1.25"},
      {"single from date-time", S(1), DateTimeV(2), false, "TraSingleValue 1"},
      {"double from huge extended", D(1), E(1e4000L), false, "TraDoubleValue 1"},
      {"extended from date-time", E(0), DateTimeV(2.5), true, "TraExtendedValue 2.5"},
      {"char from empty string", Ch('a'), Str(""), true, String("TraCharValue ") + '\0'},
      {"char from xyz", Ch('a'), Str("xyz"), true, "TraCharValue x"},
      {"char from integer", Ch('a'), I(66), false, "TraCharValue a"},
      {"string from null variant", Str("s"), V(Null()), true, "TraStringValue "},
      {"string from char", Str("s"), Ch('c'), true, "TraStringValue c"},
      {"string from integer", Str("s"), I(1), false, "TraStringValue s"},
      {"boolean from integer", B(true), I(0), false, "TraBooleanValue True"},
      {"boolean from variant boolean", B(true), V(Variant(false)), true, "TraBooleanValue False"},
      {"boolean from variant integer", B(true), V(Variant(0)), false, "TraBooleanValue True"},
      {"date from time", DateV(3), TimeV(0.5), false, "TraDateValue 1/2/1900"},
      {"time from date", TimeV(0.5), DateV(3), true, "TraTimeValue 12:00:00 AM"},
      {"date-time from huge extended", DateTimeV(0), E(1e4000L), false, "TraDateTimeValue "},
      {"enum from boolean", En("TAlignment", 0), B(true), true, "TraEnumValue taRightJustify"},
      {"enum from integer", En("TAlignment", 0), I(2), false, "TraEnumValue taLeftJustify"},
      {"variant from extended", V(Variant()), E(2.5L), true, "TraVariantValue 2.5"},
      {"variant from huge extended", V(Variant(1)), E(1e4000L), false, "TraVariantValue 1"},
      {"variant from char", V(Variant()), Ch('q'), true, "TraVariantValue q"},
      {"variant from enum", V(Variant()), En("TAlignment", 2), true, "TraVariantValue 2"},
      {"subrange refuses", V(Variant(1)), Range(I(1), I(2)), false, "TraVariantValue 1"},
  };
  for (const AssignCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TraValue* target = Held(c.Target);
    // Assign reports a refusal by its result, so the row checks both that answer and, below, the
    // state of the target.
    EXPECT_EQ(target->Assign(Held(c.Source)), c.Accepted);
    EXPECT_EQ(Describe(target), c.Expected);
  }
}

TEST_F(TypedValues, CurrencyKeepsScaledUnits) {
  auto* target = static_cast<TraCurrencyValue*>(Held(Cur(0)));
  target->Assign(Held(E(1.23456L)));
  // 1.23456 is 12345.6 units and rounds to 12346. The raw pointer must lead to that scaled
  // integer, not to a floating value.
  EXPECT_EQ(target->Value().Units(), 12346);
  EXPECT_EQ(*static_cast<Int64*>(target->GetValuePointer()), 12346);
}

// Other refusals return false, but a variant whose content cannot become a number raises. Null
// raises here although a string target accepts it as an empty text. The target must still hold 5
// after both attempts.
TEST_F(TypedValues, VariantConversionErrorIsTheOnlyRaise) {
  TraValue* target = Held(I(5));
  EXPECT_THROW(target->Assign(Held(V(Variant("abc")))), EVariantTypeCastError);
  EXPECT_THROW(target->Assign(Held(V(Null()))), EVariantTypeCastError);
  EXPECT_EQ(Describe(target), "TraIntegerValue 5");
}

TEST_F(TypedValues, AssignTellsLinkedObjectsEvenWhenRefused) {
  // The follower starts at 0 and is not assigned directly, so the 3 it shows at the end can have
  // come only through the notification.
  TraVariableValue follower("f", new TraIntegerValue(0));
  TraValue* source = Held(I(3));
  follower.AddNotify(source);
  TraValue* text = Held(Str("x"));
  EXPECT_FALSE(source->Assign(text));  // refused, but still sends 7: the follower copies 3
  EXPECT_EQ(follower.GetDisplayText(), "f: 3");
}

// Tells OperatorsAndComparisons whether to call Operate or Compare. The expression node gets no
// such hint and has to choose by the operator itself.
enum Kind { Op, Cmp };

// Expected is the text of Describe, or, for a division by zero, the exception's class name and
// message as DivisionError joins them.
struct OperationCase {
  const char* Name;
  Make Left;
  Make Right;
  TraTokenType Operator;
  Kind How;
  String Expected;
};

// Numeric results take the narrowest class that fits. A whole result strictly inside the integer
// range becomes an integer: 2.5 * 2 gives integer 5, while 2147483646 + 1.0 reaches the limit
// itself and stays extended. Two integers wrap instead, so 65536 * 65536 is 0. div and mod round
// their operands first: 7.5 div 2 is 8 div 2, which is 4, and in 7.5 mod 0.4 the divisor rounds to
// 0 and raises.
std::vector<OperationCase> OperationCases() {
  // Written as a floating literal because 9223372036854775808 does not fit a signed 64-bit integer
  // before the minus is applied. The value is exactly the 64-bit minimum; divided by -1 it would
  // be one more than the maximum, so that row expects nil.
  const Extended int64Min = -9223372036854775808.0L;
  return {
      {"char + char", Ch('a'), Ch('b'), ttPlus, Op, "TraStringValue ab"},
      {"char - char", Ch('a'), Ch('b'), ttMinus, Op, "TraStringValue "},
      {"string + char", Str("ab"), Ch('c'), ttPlus, Op, "TraStringValue abc"},
      {"string + integer", Str("ab"), I(1), ttPlus, Op, "nil"},
      {"'B' < 'a' chars", Ch('B'), Ch('a'), ttLt, Cmp, "TraBooleanValue True"},
      {"'B' < 'a' strings", Str("B"), Str("a"), ttLt, Cmp, "TraBooleanValue True"},
      {"high codes order after ASCII", Str("\xE9"), Str("z"), ttGt, Cmp, "TraBooleanValue True"},
      {"string with number", Str("1"), I(1), ttEqual, Cmp, "nil"},
      {"True > False", B(true), B(false), ttGt, Cmp, "TraBooleanValue True"},
      {"True <> False", B(true), B(false), ttNe, Cmp, "TraBooleanValue True"},
      {"True and 1", B(true), I(1), ttAnd, Op, "nil"},
      {"True and False", B(true), B(false), ttAnd, Op, "TraBooleanValue False"},
      {"False or True", B(false), B(true), ttOr, Op, "TraBooleanValue True"},
      {"not True", B(true), None(), ttNot, Op, "TraBooleanValue False"},
      {"boolean other operator", B(true), B(true), ttPlus, Op, "TraBooleanValue False"},
      // Division by zero stops the script as the language's arithmetic does, never giving 0.
      {"10 div 0", I(10), I(0), ttDiv, Op, "EDivByZero Division by zero"},
      {"10 mod 0", I(10), I(0), ttMod, Op, "EDivByZero Division by zero"},
      {"10 / 0", I(10), I(0), ttSlash, Op, "EZeroDivide Floating point division by zero"},
      {"7.5 div 0", E(7.5L), I(0), ttDiv, Op, "EDivByZero Division by zero"},
      {"7.5 mod 0.4", E(7.5L), E(0.4L), ttMod, Op, "EDivByZero Division by zero"},
      {"2.5 / 0.0", E(2.5L), D(0), ttSlash, Op, "EZeroDivide Floating point division by zero"},
      {"-7 div 2", I(-7), I(2), ttDiv, Op, "TraIntegerValue -3"},
      {"-7 mod 2", I(-7), I(2), ttMod, Op, "TraIntegerValue -1"},
      {"7.5 div 2", E(7.5L), I(2), ttDiv, Op, "TraIntegerValue 4"},
      {"2.5 div 1", E(2.5L), I(1), ttDiv, Op, "TraIntegerValue 2"},
      {"6 / 2", I(6), I(2), ttSlash, Op, "TraIntegerValue 3"},
      {"7 / 2", I(7), I(2), ttSlash, Op, "TraExtendedValue 3.5"},
      {"2.5 * 2", E(2.5L), I(2), ttStar, Op, "TraIntegerValue 5"},
      {"integer wraps", I(2147483647), I(1), ttPlus, Op, "TraIntegerValue -2147483648"},
      {"integer product wraps", I(65536), I(65536), ttStar, Op, "TraIntegerValue 0"},
      {"with an extended", I(2147483647), E(1), ttPlus, Op, "TraExtendedValue 2147483648"},
      {"largest integer is not strictly inside", I(2147483646), D(1), ttPlus, Op, "TraExtendedValue 2147483647"},
      {"smallest integer div -1", I(-2147483647 - 1), I(-1), ttDiv, Op, "TraIntegerValue -2147483648"},
      {"div of a huge float", E(1e30L), I(1), ttDiv, Op, "nil"},
      {"mod of NaN", D(std::numeric_limits<Double>::quiet_NaN()), I(3), ttMod, Op, "nil"},
      {"64-bit minimum div -1", E(int64Min), I(-1), ttDiv, Op, "nil"},
      {"date plus 1 is a number", DateV(100), I(1), ttPlus, Op, "TraIntegerValue 101"},
      {"currency times 2", Cur(12500), I(2), ttStar, Op, "TraExtendedValue 2.5"},
      {"unary minus", I(5), None(), ttUnaryMinus, Op, "TraIntegerValue -5"},
      {"unknown operator", I(5), I(2), ttAnd, Op, "TraIntegerValue 0"},
      {"number with string", I(5), Str("2"), ttPlus, Op, "nil"},
      {"number with numeric variant", I(5), V(Variant(2)), ttPlus, Op, "TraIntegerValue 7"},
      {"number compared", D(2.5), I(3), ttLe, Cmp, "TraBooleanValue True"},
      {"variant 3 + null", V(Variant(3)), V(Null()), ttPlus, Op, "TraVariantValue 3"},
      {"variant 'a' + null", V(Variant("a")), V(Null()), ttPlus, Op, "TraVariantValue a"},
      {"variant 7 / 0", V(Variant(7)), I(0), ttSlash, Op, "EZeroDivide Floating point division by zero"},
      {"variant 7 div 0", V(Variant(7)), I(0), ttDiv, Op, "EDivByZero Division by zero"},
      {"variant 7 mod null", V(Variant(7)), V(Null()), ttMod, Op, "EDivByZero Division by zero"},
      {"variant 7 div 2", V(Variant(7)), I(2), ttDiv, Op, "TraVariantValue 3"},
      {"variant negated", V(Variant(4)), None(), ttUnaryMinus, Op, "TraVariantValue -4"},
      {"variant compared", V(Variant(2)), I(3), ttLt, Cmp, "TraBooleanValue True"},
      {"enum compared by ordinal", En("TAlignment", 1), En("TAlignment", 0), ttGt, Cmp, "TraBooleanValue True"},
      {"enum with integer", En("TAlignment", 1), I(1), ttEqual, Cmp, "nil"},
      {"enum operator", En("TAlignment", 1), En("TAlignment", 0), ttPlus, Op, "nil"},
      {"1..3 holds 2", Range(I(1), I(3)), I(2), ttEqual, Cmp, "TraBooleanValue True"},
      {"1..3 holds no 4", Range(I(1), I(3)), I(4), ttEqual, Cmp, "TraBooleanValue False"},
      {"'a'..'z' holds m", Range(Str("a"), Str("z")), Ch('m'), ttEqual, Cmp, "TraBooleanValue True"},
      {"'a'..'z' holds no M", Range(Str("a"), Str("z")), Ch('M'), ttEqual, Cmp, "TraBooleanValue False"},
      {"subrange with a float", Range(I(1), I(3)), D(2), ttEqual, Cmp, "nil"},
      {"7.5 < 8", E(7.5L), I(8), ttLt, Cmp, "TraBooleanValue True"},
      {"3 = 3.0", I(3), E(3), ttEqual, Cmp, "TraBooleanValue True"},
      {"integer with boolean", I(1), B(true), ttEqual, Cmp, "nil"},
      {"boolean with integer", B(true), I(1), ttEqual, Cmp, "nil"},
      {"is between numbers", E(1), E(1), ttIs, Cmp, "TraBooleanValue False"},
      {"not 5", I(5), None(), ttNot, Op, "nil"},
      {"smallest integer negated", I(-2147483647 - 1), None(), ttUnaryMinus, Op, "TraExtendedValue 2147483648"},
      {"2.5 - 0.5", E(2.5L), E(0.5L), ttMinus, Op, "TraIntegerValue 2"},
  };
}

// Runs an operation into result; the division error it raises as the cases write it, or nothing.
template <class Operation>
String DivisionError(Operation operation, TraValue*& result) {
  // Only the two division errors are turned into text; any other exception passes through and
  // fails the test. When one is caught, the assignment to result has not happened, so the caller's
  // null stays.
  try {
    result = operation();
  } catch (const EDivByZero& e) {
    return "EDivByZero " + e.Message();
  } catch (const EZeroDivide& e) {
    return "EZeroDivide " + e.Message();
  }
  // An empty text means that no division error was raised; result may still be null if the
  // operands do not go together.
  return String();
}

// Operands of classes that do not go together give nil, but a fitting pair with an operator it
// lacks gives a neutral value: an empty string for char - char, False for True + True, 0 for 5 and
// 2. A null variant leaves the other operand of a plus as it is, yet counts as 0 when it divides.
// Equality with a subrange means membership, so 1..3 equals 2 and 'a'..'z' does not equal 'M'.
TEST_F(TypedValues, OperatorsAndComparisons) {
  for (const OperationCase& c : OperationCases()) {
    SCOPED_TRACE(c.Name);
    TraValue* left = Held(c.Left);
    TraValue* right = Held(c.Right);
    TraValue* result = nullptr;
    // The initializer runs the operation and keeps the error text; the branch is taken only for a
    // raised division error. Such a row has no result to describe, hence the continue.
    if (const String error = DivisionError(
            [&] { return c.How == Op ? left->Operate(right, c.Operator) : left->Compare(right, c.Operator); }, result);
        !error.empty()) {
      EXPECT_EQ(error, c.Expected);
      continue;
    }
    EXPECT_EQ(Describe(result), c.Expected);
    if (result) {
      EXPECT_TRUE(bin_.Contains(result)) << "a result is a temporary of the left operand's bin";
    }
  }
}

// An expression node holds integers, extendeds and booleans natively; whatever it computes
// must be what the operand classes give, boxed into a temporary of the run.
TEST_F(TypedValues, ExpressionNodesGiveWhatTheOperandsGive) {
  for (const OperationCase& c : OperationCases()) {
    SCOPED_TRACE(c.Name);
    // Opened before the node executes, since the run's active bin is where the result is looked
    // for below. Each case has a scope of its own.
    TraRunScope run;
    TraExpression node;
    node.SetOperator(c.Operator);
    // The operands go to the node without passing through Held, so bin_ has no part in this test.
    node.SetValue1(c.Left());
    // With a unary operator the second value is left unset rather than set to null.
    if (TraValue* right = c.Right()) node.SetValue2(right);
    TraValue* result = nullptr;
    // The same table and the same expected texts as in OperatorsAndComparisons, so a native
    // shortcut in the node that rounds, wraps or raises differently from the value classes fails
    // here.
    if (const String error = DivisionError([&] { return node.Execute(); }, result); !error.empty()) {
      EXPECT_EQ(error, c.Expected);
      continue;
    }
    EXPECT_EQ(Describe(result), c.Expected);
    if (result) EXPECT_TRUE(TraRunScope::ActiveBin()->Contains(result)) << "a result is a temporary of the run";
  }
}

TEST_F(TypedValues, OperandsAreReadThroughVariables) {
  // Both sides are variables, so the left must forward the operation and the right must be
  // unwrapped for 6 - 4 to give a plain integer 2.
  TraValue* left = Held([] { return new TraVariableValue("a", new TraIntegerValue(6)); });
  TraValue* right = Held([] { return new TraVariableValue("b", new TraIntegerValue(4)); });
  // The variable forwards to its value, whose bin is the variable's program's: none here.
  static_cast<TraVariableValue*>(left)->Value()->SetThrowAwayBin(&bin_);
  EXPECT_EQ(Describe(left->Operate(right, ttMinus)), "TraIntegerValue 2");
}

TEST(TypeCompatibility, Pairs) {
  struct Pair {
    TraDataType A, B;
    bool Compatible;
  };
  const std::vector<Pair> pairs = {
      {daBoolean, daInteger, false}, {daString, daInteger, false}, {daChar, daString, true},
      {daInteger, daEnum, true},     {daDate, daDouble, true},     {daUnknown, daMethod, true},
      {daInteger, daObject, true},   {daClass, daObject, true},    {daEnum, daDouble, false},
      {daCurrency, daTime, true},    {daBoolean, daBoolean, true}, {daString, daDouble, false},
  };
  for (const Pair& p : pairs) {
    EXPECT_EQ(IsTypeCompatible(p.A, p.B), p.Compatible) << p.A << " " << p.B;
    // Asked in both orders, because compatibility must not depend on which side a type stands.
    EXPECT_EQ(IsTypeCompatible(p.B, p.A), p.Compatible) << p.B << " " << p.A;
  }
  // Walks the enumeration by number, so a type added between daUnknown and daMethod is checked
  // too. A variant goes with all of them but daMethod, although daUnknown does go with daMethod.
  for (int t = daUnknown; t <= daMethod; ++t)
    EXPECT_EQ(IsTypeCompatible(daVariant, static_cast<TraDataType>(t)), t != daMethod) << t;
}

TEST(ValueFactory, ValuesForDataTypes) {
  const TDateTime moment = EncodeDate(2024, 3, 5) + EncodeTime(14, 30, 0, 0);
  // The clock is set before any value is created, because new date and time values start at the
  // current moment.
  ClockForTestingScope clock(moment);
  struct Row {
    TraDataType Type;
    String Expected;
  };
  // The character row ends in two blanks: one separates the class name, the other is the starting
  // character itself.
  const std::vector<Row> rows = {
      {daInteger, "TraIntegerValue 0"},   {daSingle, "TraSingleValue 0"},   {daDouble, "TraDoubleValue 0"},
      {daExtended, "TraExtendedValue 0"}, {daCurrency, "TraCurrencyValue 0"}, {daChar, "TraCharValue  "},
      {daString, "TraStringValue "},      {daBoolean, "TraBooleanValue False"}, {daVariant, "TraVariantValue 0"},
      {daEnum, "TraEnumValue "},          {daUnknown, "nil"},               {daMethod, "nil"},
      {daObject, "TraClassValue "},       {daClass, "TraClassValue "},
  };
  for (const Row& row : rows) {
    // The caller owns what the factory returns. It is null for daUnknown and daMethod, which
    // Describe shows as "nil".
    std::unique_ptr<TraValue> value(CreateValueForDataType(row.Type));
    EXPECT_EQ(Describe(value.get()), row.Expected) << row.Type;
  }
  std::unique_ptr<TraValue> variant(CreateValueForDataType(daVariant));
  // The display text 0 does not tell the variant's type, so it is checked here: the start value is
  // an integer, not an empty variant.
  EXPECT_EQ(static_cast<TraVariantValue*>(variant.get())->Value().VarType(), varInteger);
  std::unique_ptr<TraValue> dateTime(CreateValueForDataType(daDateTime));
  std::unique_ptr<TraValue> date(CreateValueForDataType(daDate));
  std::unique_ptr<TraValue> time(CreateValueForDataType(daTime));
  EXPECT_EQ(static_cast<TraDateTimeValue*>(dateTime.get())->Value(), moment);
  EXPECT_EQ(static_cast<TraDateValue*>(date.get())->Value(), EncodeDate(2024, 3, 5));
  // Compared with a tolerance because the time is the fraction of a day number near 45356, whose
  // whole part uses up some of the double's digits. 1e-9 of a day is under a tenth of a
  // millisecond.
  EXPECT_NEAR(static_cast<TraTimeValue*>(time.get())->Value(), EncodeTime(14, 30, 0, 0), 1e-9);
}

TEST_F(TypedValues, DisplayTexts) {
  FormatSettings().ShortDateFormat = "dd/mm/yyyy";
  FormatSettings().DateSeparator = '/';
  // The number of significant digits depends on the class: 8 for a single, 15 for a double and 18
  // for an extended. One third as a single is slightly too large, hence the final 4.
  EXPECT_EQ(Held(S(1.0f / 3.0f))->GetDisplayText(), "0.33333334");
  EXPECT_EQ(Held(D(1.0 / 3.0))->GetDisplayText(), "0.333333333333333");
  EXPECT_EQ(Held(E(1.0L / 3.0L))->GetDisplayText(), "0.333333333333333333");
  EXPECT_EQ(Held(Cur(125000))->GetDisplayText(), "12.5");
  EXPECT_EQ(Held(DateTimeV(0))->GetDisplayText(), "");
  EXPECT_EQ(Held(DateV(EncodeDate(2006, 8, 31)))->GetDisplayText(), "31/08/2006");
  EXPECT_EQ(Held(En("TAlignment", 2))->GetDisplayText(), "taCenter");
  EXPECT_EQ(Held(B(true))->GetDisplayText(), "True");
  // A subrange has no text of its own and shows its class name.
  EXPECT_EQ(Held(Range(I(1), I(2)))->GetDisplayText(), "TraSubrangeValue");

  // Changed only now because the expectations above are written with a point. Display texts follow
  // the setting, while the parser below must go on reading a point in script source.
  FormatSettings().DecimalSeparator = ',';
  EXPECT_EQ(Held(E(1.5L))->GetDisplayText(), "1,5");
  TraParser parser;
  parser.Tokenize("1.5");
  EXPECT_EQ(parser.GetToken(0)->FloatValue(), 1.5L);
}

TEST_F(TypedValues, CopyFromTakesTheDefinition) {
  auto* source = static_cast<TraIntegerValue*>(Held(I(4)));
  // Gives the source two properties besides its value, so the copy can be checked for the whole
  // definition.
  source->SetIsReadOnly(true);
  source->SetResultValue(new TraStringValue("r"));
  auto* copy = static_cast<TraIntegerValue*>(Held(I(0)));
  copy->CopyFrom(source);
  EXPECT_EQ(copy->Value(), 4);
  EXPECT_TRUE(copy->IsReadOnly());
  ASSERT_NE(copy->ResultValue(), nullptr);
  // The result value must be a separate object with the same content, so that changing or freeing
  // one value leaves the other alone.
  EXPECT_NE(copy->ResultValue(), source->ResultValue());
  EXPECT_EQ(copy->ResultValue()->GetDisplayText(), "r");

  // Own-class copies only: a double does not take an integer's value by CopyFrom.
  auto* dbl = static_cast<TraDoubleValue*>(Held(D(1)));
  // The integer is ignored without an error, and the double keeps its 1.
  dbl->CopyFrom(Held(I(9)));
  EXPECT_EQ(dbl->Value(), 1);

  auto* range = static_cast<TraSubrangeValue*>(Held(Range(Str("a"), Str("z"))));
  // Starts with no bounds, so CopyFrom has to create them and not merely assign to existing ones.
  auto* rangeCopy = static_cast<TraSubrangeValue*>(Held([] { return new TraSubrangeValue; }));
  rangeCopy->CopyFrom(range);
  ASSERT_NE(rangeCopy->Value2(), nullptr);
  EXPECT_NE(rangeCopy->Value2(), range->Value2());
  EXPECT_EQ(rangeCopy->Value2()->GetDisplayText(), "z");
  // The copy was built without a type; daString follows from the string bounds it took over.
  EXPECT_EQ(rangeCopy->GetDataType(), daString);
}

}  // namespace
