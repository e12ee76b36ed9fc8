/*
 * Implements the script's typed values: conversion between them, arithmetic, comparison, copying
 * and display text, plus the rules for which data types go together. An operation evaluates its
 * right operand to a typed value, reads both sides through shared conversion functions and returns
 * its result as a temporary. Null from Operate or Compare says that the operands do not fit, while
 * division by zero raises. A refused conversion returns false and leaves the target as it was,
 * though a variant's own conversion may raise. Pairs of integers stay in integer arithmetic; other
 * numbers meet as Extended.
 */
#include "report/script/TypedValues.h"

#include <cfloat>
#include <cmath>
#include <optional>

#include "platform/runtime/Clock.h"
#include "platform/runtime/DateFormat.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/MathUtils.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/EnumRegistry.h"
#include "report/script/ObjectValues.h"
#include "report/script/Scalars.h"
#include "report/script/ValuePool.h"

namespace {

// Division by zero stops the script, as the language's arithmetic does elsewhere; the statement
// running adds its line (TraExpression::Execute).
constexpr const char* kDivisionByZero = "Division by zero";
constexpr const char* kFloatDivisionByZero = "Floating point division by zero";

template <class T>
T* ValueAs(TraValue* value) {
  return TraValueAs<T>(value);
}

// New results of the pooled classes come from the thread's kept values when it has any.
template <class T, class Native>
T* NewResult(TraValueKind aKind, Native aValue) {
  // The kind must be the one belonging to T, since the cast is unchecked. SetValue replaces
  // whatever the kept object held before it is handed out as a new result.
  if (auto* kept = static_cast<T*>(TraValuePool::Take(aKind))) {
    kept->SetValue(aValue);
    return kept;
  }
  return new T(aValue);
}

TraIntegerValue* NewInteger(Integer aValue) { return NewResult<TraIntegerValue>(TraValueKind::Integer, aValue); }
TraExtendedValue* NewExtended(Extended aValue) { return NewResult<TraExtendedValue>(TraValueKind::Extended, aValue); }
TraBooleanValue* NewBoolean(bool aValue) { return NewResult<TraBooleanValue>(TraValueKind::Boolean, aValue); }

// A typed value is its own value: only the other classes need asking.
TraValue* Evaluated(TraValue* value) {
  if (!value) return nullptr;
  // Relies on the order of TraValueKind: the typed classes must stand at Integer or later, because
  // a value from there on is returned without a call to Evaluate.
  return value->ValueKind() >= TraValueKind::Integer ? value : value->Evaluate();
}

// ---- range checks: a float outside the target's range is no source (never undefined) --------

bool FitsFloat(Extended x) { return !std::isfinite(x) || std::fabs(x) <= FLT_MAX; }
// Infinities and NaN pass, since they exist in the narrower type too; a finite number beyond the
// limit would make the cast undefined.
bool FitsDouble(Extended x) { return !std::isfinite(x) || std::fabs(x) <= DBL_MAX; }

// Nearest 64-bit integer, ties to even; none when not finite or out of range.
std::optional<Int64> RoundedInt64(Extended x) {
  // Written as a negated range so that NaN, which fails both comparisons, is refused as well. The
  // upper bound is exclusive because 2^63 is one more than the largest Int64, while -2^63 still
  // fits.
  if (!(x < 9223372036854775808.0L && x >= -9223372036854775808.0L)) return std::nullopt;
  try {
    return Round(x);
  } catch (const EInvalidOp&) {
    return std::nullopt;
  }
}

std::optional<Integer> RoundedInteger(Extended x) {
  const auto rounded = RoundedInt64(x);
  // The range is tested after rounding: 2147483647.4 becomes 2147483647 and passes, 2147483647.5
  // rounds to 2147483648 and is refused.
  if (!rounded || *rounded < INT32_MIN || *rounded > INT32_MAX) return std::nullopt;
  return static_cast<Integer>(*rounded);
}

std::optional<Currency> CurrencyOf(Extended amount) {
  if (!std::isfinite(amount)) return std::nullopt;
  try {
    // A finite amount too large for currency units is reported by EInvalidOp, which becomes "no
    // value" here instead of stopping the script.
    return Currency::FromUnits(Currency::UnitsFromFloat(amount));
  } catch (const EInvalidOp&) {
    return std::nullopt;
  }
}

// Whole currency units, ties to even.
Int64 CurrencyToInt64(Currency value) {
  // Works on the units in integers, so no float rounding enters. With a scale of 10000, 2.5 is
  // 25000 units: q is 2, r is 5000, twice is 10000, a tie with q even, so 2 stays. For -3.5, q is
  // -3 and odd, so the step away from zero gives -4.
  const Int64 units = value.Units();
  Int64 q = units / Currency::kScale;
  const Int64 r = units % Currency::kScale;
  const Int64 twice = (r < 0 ? -r : r) * 2;
  if (twice > Currency::kScale || (twice == Currency::kScale && (q & 1))) q += units < 0 ? -1 : 1;
  return q;
}

// A variant read as the source of another type: empty stands for null, whose conversion
// raises the variant conversion error.
Variant VariantSource(const Variant& v) { return v.IsEmpty() ? Null() : v; }

bool IsNumericVarType(TVarType type) {
  // Booleans, strings, empty and null are not numbers here; dates are.
  switch (type) {
    case varSmallint: case varInteger: case varSingle: case varDouble: case varCurrency: case varDate:
    case varShortInt: case varByte: case varWord: case varLongWord: case varInt64:
      return true;
    default:
      return false;
  }
}

// ---- the conversion table: which sources each target accepts ------------------------------

bool ToInteger(TraValue* source, Integer& out) {
  // Strings, characters, booleans, enumerations and the date types are no source for an integer.
  // Floats are rounded, not truncated: 2.5 gives 2 and 3.5 gives 4.
  std::optional<Integer> value;
  if (auto* v = ValueAs<TraIntegerValue>(source)) value = v->Value();
  else if (auto* v = ValueAs<TraSingleValue>(source)) value = RoundedInteger(v->Value());
  else if (auto* v = ValueAs<TraDoubleValue>(source)) value = RoundedInteger(v->Value());
  else if (auto* v = ValueAs<TraExtendedValue>(source)) value = RoundedInteger(v->Value());
  else if (auto* v = ValueAs<TraCurrencyValue>(source)) {
    const Int64 whole = CurrencyToInt64(v->Value());
    // A currency amount can exceed 32 bits; one that does leaves value empty and the conversion is
    // refused.
    if (whole >= INT32_MIN && whole <= INT32_MAX) value = static_cast<Integer>(whole);
  } else if (auto* v = ValueAs<TraVariantValue>(source)) value = VariantSource(v->Value()).AsInteger();
  if (value) out = *value;
  return value.has_value();
}

// Extended reading shared by the float targets: the listed float and integer classes,
// currency as its amount, a variant through its number.
std::optional<Extended> FloatSource(TraValue* source, bool acceptDateTime) {
  // The date and time classes are absent except for TraDateTimeValue, which counts only when the
  // target asks for it.
  if (auto* v = ValueAs<TraSingleValue>(source)) return v->Value();
  if (auto* v = ValueAs<TraDoubleValue>(source)) return v->Value();
  if (auto* v = ValueAs<TraExtendedValue>(source)) return v->Value();
  if (auto* v = ValueAs<TraIntegerValue>(source)) return v->Value();
  if (auto* v = ValueAs<TraCurrencyValue>(source)) return v->Value().ToExtended();
  if (auto* v = ValueAs<TraDateTimeValue>(source); v && acceptDateTime) return v->Value();
  // Goes by the variant's own conversion, so a text that is no number raises there instead of
  // giving "no value".
  if (auto* v = ValueAs<TraVariantValue>(source)) return VariantSource(v->Value()).AsExtended();
  return std::nullopt;
}

bool ToSingle(TraValue* source, Single& out) {
  const auto value = FloatSource(source, false);
  // The range test has to come before the cast, which is undefined for a finite value beyond the
  // Single range. A date-time is no source for a Single.
  if (!value || !FitsFloat(*value)) return false;
  out = static_cast<Single>(*value);
  return true;
}

bool ToDouble(TraValue* source, Double& out) {
  const auto value = FloatSource(source, true);
  // Date-times are accepted here, unlike for Single.
  if (!value || !FitsDouble(*value)) return false;
  out = static_cast<Double>(*value);
  return true;
}

bool ToExtended(TraValue* source, Extended& out) {
  const auto value = FloatSource(source, true);
  // No range test is needed: the reading already has the target's type.
  if (value) out = *value;
  return value.has_value();
}

bool ToCurrency(TraValue* source, Currency& out) {
  // A currency source is taken over as it is, keeping its exact units; floats go through
  // CurrencyOf, which refuses infinities, NaN and amounts out of range. The dereference of
  // FloatSource holds because the class test before it admits just the float classes.
  std::optional<Currency> value;
  if (auto* v = ValueAs<TraCurrencyValue>(source)) value = v->Value();
  else if (auto* v = ValueAs<TraIntegerValue>(source)) value = Currency(v->Value());
  else if (auto* v = ValueAs<TraVariantValue>(source)) value = VariantSource(v->Value()).AsCurrency();
  else if (ValueAs<TraSingleValue>(source) || ValueAs<TraDoubleValue>(source) || ValueAs<TraExtendedValue>(source))
    value = CurrencyOf(*FloatSource(source, false));
  if (value) out = *value;
  return value.has_value();
}

// DateTime takes Date and Time, Date takes DateTime but no Time, Time takes both.
bool ToDateTime(TraValue* source, TraDataType target, TDateTime& out) {
  // Numbers are taken directly as day counts, so 1.5 is one and a half days. The target matters
  // for a single case, a Time offered to a Date. Nothing is cut off: a Date filled from a DateTime
  // keeps the time fraction it carries.
  std::optional<Extended> value;
  if (auto* v = ValueAs<TraDateTimeValue>(source)) value = v->Value();
  else if (auto* v = ValueAs<TraDateValue>(source)) value = v->Value();
  else if (auto* v = ValueAs<TraTimeValue>(source); v && target != daDate) value = v->Value();
  else if (auto* v = ValueAs<TraDoubleValue>(source)) value = v->Value();
  else if (auto* v = ValueAs<TraExtendedValue>(source)) value = v->Value();
  else if (auto* v = ValueAs<TraIntegerValue>(source)) value = v->Value();
  else if (auto* v = ValueAs<TraVariantValue>(source)) value = VariantSource(v->Value()).AsDateTime();
  // An Extended may lie beyond the Double range that TDateTime has; such a number is refused
  // before the cast.
  if (!value || !FitsDouble(*value)) return false;
  out = static_cast<TDateTime>(*value);
  return true;
}

bool ToStringValue(TraValue* source, String& out) {
  // Numbers, dates and booleans are not turned into text implicitly, so adding an integer to a
  // string finds no operand here.
  if (auto* v = ValueAs<TraStringValue>(source)) out = v->Value();
  else if (auto* v = ValueAs<TraCharValue>(source)) out = String(1, v->Value());
  else if (auto* v = ValueAs<TraVariantValue>(source)) out = VarToStr(v->Value());  // empty and null give ''
  else return false;
  return true;
}

bool ToChar(TraValue* source, char& out) {
  if (auto* v = ValueAs<TraCharValue>(source)) {
    out = v->Value();
  } else if (auto* v = ValueAs<TraStringValue>(source)) {
    // A string counts by its first character, an empty one as character 0.
    out = v->Value().empty() ? '\0' : v->Value()[0];
  } else if (auto* v = ValueAs<TraVariantValue>(source)) {
    // An empty or null variant stands for a blank here.
    const Variant& value = v->Value();
    const String text = value.IsEmpty() || value.IsNull() ? String(" ") : value.AsString();
    out = text.empty() ? '\0' : text[0];
  } else {
    return false;
  }
  return true;
}

bool ToBoolean(TraValue* source, bool& out) {
  // Integers are no source, and a variant counts only while it holds a boolean; a variant with the
  // number 1 is refused.
  if (auto* v = ValueAs<TraBooleanValue>(source)) out = v->Value();
  else if (auto* v = ValueAs<TraVariantValue>(source); v && v->Value().VarType() == varBoolean) out = v->Value().AsBoolean();
  else return false;
  return true;
}

bool ToVariant(TraValue* source, Variant& out) {
  // A method reference has no variant form, and neither has a missing source.
  if (!source || source->GetDataType() == daMethod) return false;
  if (auto* v = ValueAs<TraIntegerValue>(source)) out = Variant(v->Value());
  else if (auto* v = ValueAs<TraSingleValue>(source)) out = Variant(static_cast<Double>(v->Value()));
  else if (auto* v = ValueAs<TraDoubleValue>(source)) out = Variant(v->Value());
  else if (auto* v = ValueAs<TraExtendedValue>(source)) {
    // Variants hold floats as Double, so an Extended beyond that range is refused before the cast.
    if (!FitsDouble(v->Value())) return false;
    out = Variant(static_cast<Double>(v->Value()));
  } else if (auto* v = ValueAs<TraCurrencyValue>(source)) out = Variant(v->Value());
  else if (auto* v = ValueAs<TraCharValue>(source)) out = Variant(String(1, v->Value()));
  else if (auto* v = ValueAs<TraStringValue>(source)) out = Variant(v->Value());
  else if (auto* v = ValueAs<TraDateTimeValue>(source)) out = Variant::FromDate(v->Value());
  else if (auto* v = ValueAs<TraDateValue>(source)) out = Variant::FromDate(v->Value());
  else if (auto* v = ValueAs<TraTimeValue>(source)) out = Variant::FromDate(v->Value());
  else if (auto* v = ValueAs<TraBooleanValue>(source)) out = Variant(v->Value());
  else if (auto* v = ValueAs<TraVariantValue>(source)) out = v->Value();
  else if (auto* v = ValueAs<TraEnumValue>(source)) out = Variant(static_cast<Integer>(v->Ord()));
  else return false;
  return true;
}

// The number an operand stands for in arithmetic and numeric comparison.
std::optional<Extended> NumericReading(TraValue* value) {
  // Other than FloatSource this takes dates and times too. Strings, booleans and enumerations give
  // no number.
  if (auto* v = ValueAs<TraIntegerValue>(value)) return v->Value();
  if (auto* v = ValueAs<TraSingleValue>(value)) return v->Value();
  if (auto* v = ValueAs<TraDoubleValue>(value)) return v->Value();
  if (auto* v = ValueAs<TraExtendedValue>(value)) return v->Value();
  if (auto* v = ValueAs<TraCurrencyValue>(value)) return v->Value().ToExtended();
  if (auto* v = ValueAs<TraDateTimeValue>(value)) return v->Value();
  if (auto* v = ValueAs<TraDateValue>(value)) return v->Value();
  if (auto* v = ValueAs<TraTimeValue>(value)) return v->Value();
  // The type is asked first, so a variant holding text or null gives "no number" here without a
  // conversion that could raise.
  if (auto* v = ValueAs<TraVariantValue>(value); v && IsNumericVarType(v->Value().VarType())) return v->Value().AsExtended();
  return std::nullopt;
}

// The code a case label compares: integers, characters, enumeration ordinals; a string by
// its first character (0 when empty), so character ranges work with string literals.
std::optional<Int64> OrdinalCode(TraValue* value) {
  if (auto* v = ValueAs<TraIntegerValue>(value)) return v->Value();
  // The cast to unsigned char keeps characters above 127 positive, so that they sort after the
  // ASCII letters in a range.
  if (auto* v = ValueAs<TraCharValue>(value)) return static_cast<unsigned char>(v->Value());
  if (auto* v = ValueAs<TraStringValue>(value)) return v->Value().empty() ? 0 : static_cast<unsigned char>(v->Value()[0]);
  if (auto* v = ValueAs<TraEnumValue>(value)) return v->Ord();
  return std::nullopt;
}

// Whole and strictly inside the 32-bit range.
bool IsSmallWhole(Extended x) {
  // Both limits are exclusive, so results of exactly 2147483647 or -2147483648 stay Extended. NaN
  // and infinities fail the first test.
  return std::isfinite(x) && x == std::trunc(x) && x > -2147483648.0L && x < 2147483647.0L;
}

}  // namespace

// ---- numeric operations ---------------------------------------------------------------------

Integer IntegerArithmetic(Int64 a, Int64 b, TraTokenType aOperator) {
  // The 32-bit operands arrive widened to 64 bits, so none of these operations can overflow before
  // the result is narrowed at the end.
  Int64 result = 0;
  switch (aOperator) {
    case ttStar: result = a * b; break;
    case ttMinus: result = a - b; break;
    case ttPlus: result = a + b; break;
    case ttDiv:
    case ttMod:
      // Tested beforehand because an integer division by zero is undefined in C++ and would not
      // reach the script as an exception.
      if (b == 0) throw EDivByZero(kDivisionByZero);
      // Both truncate toward zero: -7 div 2 is -3 and -7 mod 2 is -1.
      result = aOperator == ttDiv ? a / b : a % b;
      break;
    default: break;
  }
  // Narrowing wraps modulo 2^32: 100000 * 100000 is 10000000000 and comes out as 1410065408.
  return static_cast<Integer>(result);
}

// b may be null for the unary operators, which do not read it. False means that the operands give
// no result; the two kinds of division by zero raise instead.
bool NumberArithmetic(Extended a, const Extended* b, TraTokenType aOperator, TraScalar& aResult) {
  Extended result = 0;
  if (aOperator == ttUnaryPlus) {
    result = a;
  } else if (aOperator == ttUnaryMinus) {
    result = -a;
  } else {
    if (!b) return false;
    switch (aOperator) {
      case ttStar: result = a * *b; break;
      case ttMinus: result = a - *b; break;
      case ttPlus: result = a + *b; break;
      case ttSlash:
        // "/" reports a float division error, "div" and "mod" an integer one, so a script can tell
        // them apart by exception class.
        if (*b == 0) throw EZeroDivide(kFloatDivisionByZero);
        result = a / *b;
        break;
      case ttDiv:
      case ttMod: {
        // div and mod work on whole numbers, so the operands are rounded first, not the quotient:
        // 7.5 div 2 becomes 8 div 2 and gives 4.
        const auto x = RoundedInt64(a);
        const auto y = RoundedInt64(*b);
        if (!x || !y) return false;
        // The zero test follows the rounding, so a right operand of 0.4 raises as well.
        if (*y == 0) throw EDivByZero(kDivisionByZero);
        // The quotient would be 2^63, which does not fit an Int64, and the division itself would
        // be undefined.
        if (*x == INT64_MIN && *y == -1) return false;
        result = static_cast<Extended>(aOperator == ttDiv ? *x / *y : *x % *y);
        break;
      }
      default: break;
    }
  }
  // Whole results return to Integer whatever the operand types were: 6 / 2 gives the integer 3, 7
  // / 2 the extended 3.5.
  if (IsSmallWhole(result)) aResult.SetInteger(static_cast<Integer>(result));
  else aResult.SetExtended(result);
  return true;
}

TraValue* NewScalarValue(const TraScalar& aScalar) {
  switch (aScalar.kind) {
    case TraScalarKind::Integer: return NewInteger(aScalar.integer);
    case TraScalarKind::Extended: return NewExtended(aScalar.extended);
    case TraScalarKind::Boolean: return NewBoolean(aScalar.boolean);
    case TraScalarKind::Object: break;
  }
  // An object result is passed on as the same pointer; the three other kinds produce a value.
  return aScalar.object;
}

// Takes the integer route when both sides are integers, else reads both as Extended and lets
// NumberArithmetic decide the result's type.
TraValue* TraNumericValue::Operate(TraValue* aValue, TraTokenType aOperator) {
  TraValue* right = Evaluated(aValue);
  // "/" is left out because it must be able to give a fraction. The unary operators are left out
  // because they have no right side; negating -2147483648 therefore gives 2147483648 as an
  // Extended and does not wrap.
  auto* leftInteger = ValueAs<TraIntegerValue>(this);
  auto* rightInteger = ValueAs<TraIntegerValue>(right);
  if (leftInteger && rightInteger && aOperator != ttSlash && aOperator != ttUnaryPlus && aOperator != ttUnaryMinus)
    return Temporary(NewInteger(IntegerArithmetic(leftInteger->Value(), rightInteger->Value(), aOperator)));

  const auto left = NumericReading(this);
  if (!left) return nullptr;
  std::optional<Extended> rightNumber;
  if (aOperator != ttUnaryPlus && aOperator != ttUnaryMinus) {
    // A right operand that is no number, such as a string, ends the operation with null.
    rightNumber = NumericReading(right);
    if (!rightNumber) return nullptr;
  }
  TraScalar result;
  if (!NumberArithmetic(*left, rightNumber ? &*rightNumber : nullptr, aOperator, result)) return nullptr;
  return Temporary(NewScalarValue(result));
}

TraValue* TraNumericValue::Compare(TraValue* aValue, TraTokenType aOperator) {
  TraValue* rightValue = Evaluated(aValue);
  auto* leftInteger = ValueAs<TraIntegerValue>(this);
  auto* rightInteger = ValueAs<TraIntegerValue>(rightValue);
  // Integers are compared as they are, without the detour through Extended.
  if (leftInteger && rightInteger) return Temporary(NewBoolean(Relation(leftInteger->Value(), rightInteger->Value(), aOperator)));
  const auto left = NumericReading(this);
  const auto right = NumericReading(rightValue);
  if (!left || !right) return nullptr;
  return Temporary(NewBoolean(Relation(*left, *right, aOperator)));
}

// ---- per class: conversion, copy, type, display ---------------------------------------------

#define RA_VALUE_BASICS(Name, DataType)                                                  \
  void Name::Publish(TPublisher<Name>& p) { p.Property("Value", &Name::Value, &Name::SetValue); } \
  TraDataType Name::GetDataType() { return DataType; }

// Dates, times and currency share the same shape as the plain numbers; the data type given here is
// what tells a Date from a DateTime to the compatibility rules below.
RA_VALUE_BASICS(TraIntegerValue, daInteger)
RA_VALUE_BASICS(TraSingleValue, daSingle)
RA_VALUE_BASICS(TraDoubleValue, daDouble)
RA_VALUE_BASICS(TraExtendedValue, daExtended)
RA_VALUE_BASICS(TraCurrencyValue, daCurrency)
RA_VALUE_BASICS(TraDateTimeValue, daDateTime)
RA_VALUE_BASICS(TraDateValue, daDate)
RA_VALUE_BASICS(TraTimeValue, daTime)
RA_VALUE_BASICS(TraStringValue, daString)
RA_VALUE_BASICS(TraCharValue, daChar)
RA_VALUE_BASICS(TraVariantValue, daVariant)
#undef RA_VALUE_BASICS

bool TraIntegerValue::Convert(TraValue* aSource) { return ToInteger(Evaluated(aSource), value_); }
// These Convert methods write straight into value_ and send no notification themselves. When a
// source is refused, the old value stays in place.
bool TraSingleValue::Convert(TraValue* aSource) { return ToSingle(Evaluated(aSource), value_); }
bool TraDoubleValue::Convert(TraValue* aSource) { return ToDouble(Evaluated(aSource), value_); }
bool TraExtendedValue::Convert(TraValue* aSource) { return ToExtended(Evaluated(aSource), value_); }
bool TraCurrencyValue::Convert(TraValue* aSource) { return ToCurrency(Evaluated(aSource), value_); }
bool TraDateTimeValue::Convert(TraValue* aSource) { return ToDateTime(Evaluated(aSource), daDateTime, value_); }
// The data type passed is what makes a Date refuse a Time; the neighbouring DateTime and Time
// accept it.
bool TraDateValue::Convert(TraValue* aSource) { return ToDateTime(Evaluated(aSource), daDate, value_); }
bool TraTimeValue::Convert(TraValue* aSource) { return ToDateTime(Evaluated(aSource), daTime, value_); }
bool TraStringValue::Convert(TraValue* aSource) { return ToStringValue(Evaluated(aSource), value_); }
bool TraCharValue::Convert(TraValue* aSource) { return ToChar(Evaluated(aSource), value_); }
bool TraVariantValue::Convert(TraValue* aSource) { return ToVariant(Evaluated(aSource), value_); }

// These classes take their native value from any source they accept.
void TraIntegerValue::CopyFrom(TraValue* aValue) {
  // The base part is copied first, then the value is converted. A refused source is ignored, so
  // the old number remains; a Double of 2.5 arrives as 2.
  TraValue::CopyFrom(aValue);
  Convert(aValue);
}
void TraStringValue::CopyFrom(TraValue* aValue) {
  TraValue::CopyFrom(aValue);
  Convert(aValue);
}
void TraCharValue::CopyFrom(TraValue* aValue) {
  TraValue::CopyFrom(aValue);
  Convert(aValue);
}
void TraVariantValue::CopyFrom(TraValue* aValue) {
  TraValue::CopyFrom(aValue);
  Convert(aValue);
}
// Converts instead of requiring its own class, so copying a Date or DateTime into a Time takes
// over the number, day part included.
void TraTimeValue::CopyFrom(TraValue* aValue) {
  TraValue::CopyFrom(aValue);
  Convert(aValue);
}

// These copy their native value only from a value of their own class.
#define RA_COPY_OWN_CLASS(Name)                                      \
  void Name::CopyFrom(TraValue* aValue) {                            \
    TraValue::CopyFrom(aValue);                                      \
    if (aValue && aValue->ClassType() == StaticClass())              \
      value_ = static_cast<Name*>(aValue)->value_;                   \
  }
// The exact class is compared and the source is not evaluated. Copying an Integer into a Double
// therefore leaves the Double's value unchanged, whereas Convert would accept it.
RA_COPY_OWN_CLASS(TraSingleValue)
RA_COPY_OWN_CLASS(TraDoubleValue)
RA_COPY_OWN_CLASS(TraExtendedValue)
RA_COPY_OWN_CLASS(TraCurrencyValue)
RA_COPY_OWN_CLASS(TraDateTimeValue)
RA_COPY_OWN_CLASS(TraDateValue)
#undef RA_COPY_OWN_CLASS

String TraIntegerValue::GetDisplayText() { return IntToStr(value_); }
// The precision is the number of significant digits shown and grows with the type: one third shows
// as 0.33333334 in a Single, with 15 digits in a Double.
String TraSingleValue::GetDisplayText() { return FloatToStrF(value_, ffGeneral, 8, 0); }
String TraDoubleValue::GetDisplayText() { return FloatToStrF(value_, ffGeneral, 15, 0); }
String TraExtendedValue::GetDisplayText() { return FloatToStrF(value_, ffGeneral, 18, 0); }
// Exact from the units: an amount never needs more digits than a currency holds.
String TraCurrencyValue::GetDisplayText() { return CurrToStr(value_); }
// Zero stands for "no date" and shows as nothing. The same rule in the Time class makes a bare
// midnight show as nothing too.
String TraDateTimeValue::GetDisplayText() { return value_ == 0 ? String() : DateTimeToStr(value_); }
String TraDateValue::GetDisplayText() { return value_ == 0 ? String() : DateToStr(value_); }
String TraTimeValue::GetDisplayText() { return value_ == 0 ? String() : TimeToStr(value_); }
String TraStringValue::GetDisplayText() { return value_; }
String TraCharValue::GetDisplayText() { return String(1, value_); }
String TraVariantValue::GetDisplayText() { return VarToStr(value_); }

// ---- strings and characters -----------------------------------------------------------------

TraValue* TraStringValue::Operate(TraValue* aValue, TraTokenType aOperator) {
  // Joining is the one operation on strings; another operator gives an empty string and does not
  // look at the right operand.
  if (aOperator != ttPlus) return Temporary(new TraStringValue());
  String right;
  // Strings, characters and variants can be appended; other operands end in null.
  if (!ToStringValue(Evaluated(aValue), right)) return nullptr;
  return Temporary(new TraStringValue(value_ + right));
}

TraValue* TraStringValue::Compare(TraValue* aValue, TraTokenType aOperator) {
  String right;
  if (!ToStringValue(Evaluated(aValue), right)) return nullptr;
  // Case-sensitive by character code (std::string compares bytes as unsigned).
  return Temporary(NewBoolean(Relation(value_, right, aOperator)));
}

// The sum of two characters is a string, since a character value has room for one.
TraValue* TraCharValue::Operate(TraValue* aValue, TraTokenType aOperator) {
  if (aOperator != ttPlus) return Temporary(new TraStringValue());
  char right;
  if (!ToChar(Evaluated(aValue), right)) return nullptr;
  // The braces matter: they list two characters, whereas parentheses would read the first one as a
  // repeat count.
  return Temporary(new TraStringValue(String{value_, right}));
}

TraValue* TraCharValue::Compare(TraValue* aValue, TraTokenType aOperator) {
  char right;
  if (!ToChar(Evaluated(aValue), right)) return nullptr;
  // Plain char may be signed, in which case codes above 127 would sort before the letters. The
  // casts give the same unsigned order that string comparison uses.
  const auto a = static_cast<unsigned char>(value_);
  const auto b = static_cast<unsigned char>(right);
  return Temporary(NewBoolean(Relation(a, b, aOperator)));
}

// ---- variants -------------------------------------------------------------------------------

namespace {

// What an empty or null right operand becomes next to the left one.
Variant ZeroLike(const Variant& left, const Variant& right) {
  // With 5 on the left, a null right side becomes 0, so 5 + null is 5; with a text on the left it
  // becomes '' and the text stays as it is. For other left types the operand is returned unchanged
  // and the variant operator decides.
  if (IsNumericVarType(left.VarType())) return Variant(0);
  if (left.VarType() == varString || left.VarType() == varOleStr) return Variant(String());
  if (left.VarType() == varBoolean) return Variant(false);
  return right;
}

bool IsZero(const Variant& v) {
  try {
    // A value that cannot be compared with a number is not zero. The division then goes ahead and
    // the variant operator deals with the operand.
    return VarCompareValue(v, Variant(0)) == vrEqual;
  } catch (const EVariantError&) {
    return false;
  }
}

bool VariantRelation(const Variant& a, const Variant& b, TraTokenType op) {
  // A relation that is neither less, equal nor greater satisfies ttNe alone; the ordering
  // operators and ttEqual give false for it.
  const TVariantRelationship r = VarCompareValue(a, b);
  switch (op) {
    case ttEqual: return r == vrEqual;
    case ttNe: return r != vrEqual;
    case ttLt: return r == vrLessThan;
    case ttGt: return r == vrGreaterThan;
    case ttLe: return r == vrLessThan || r == vrEqual;
    case ttGe: return r == vrGreaterThan || r == vrEqual;
    default: return false;
  }
}

}  // namespace

TraValue* TraVariantValue::Operate(TraValue* aValue, TraTokenType aOperator) {
  // The result starts as 0 and is what comes back when the right operand has no variant form.
  // Unlike the other classes, a variant does not answer null.
  auto* result = static_cast<TraVariantValue*>(Temporary(new TraVariantValue(Variant(0))));
  // The unary operators are settled before the right operand is evaluated, as they have none.
  if (aOperator == ttUnaryMinus) {
    result->value_ = -value_;
    return result;
  }
  if (aOperator == ttUnaryPlus) {
    result->value_ = value_;
    return result;
  }
  Variant right;
  if (!ToVariant(Evaluated(aValue), right)) return result;
  // Replaced before the switch, so the zero tests see the substitute: 5 / null has become 5 / 0
  // and raises.
  if (right.IsEmpty() || right.IsNull()) right = ZeroLike(value_, right);
  switch (aOperator) {
    case ttStar: result->value_ = value_ * right; break;
    case ttMinus: result->value_ = value_ - right; break;
    case ttPlus: result->value_ = value_ + right; break;
    case ttSlash:
      if (IsZero(right)) throw EZeroDivide(kFloatDivisionByZero);
      result->value_ = value_ / right;
      break;
    case ttDiv:
      // The zero test precedes the division so that a script gets the same exceptions as with
      // plain numbers.
      if (IsZero(right)) throw EDivByZero(kDivisionByZero);
      result->value_ = VarIntDiv(value_, right);
      break;
    case ttMod:
      if (IsZero(right)) throw EDivByZero(kDivisionByZero);
      result->value_ = VarMod(value_, right);
      break;
    case ttOr: result->value_ = VarOr(value_, right); break;
    default: break;
  }
  return result;
}

TraValue* TraVariantValue::Compare(TraValue* aValue, TraTokenType aOperator) {
  // Here an empty or null right side is compared as it is, without the substitution that Operate
  // makes.
  Variant right;
  if (!ToVariant(Evaluated(aValue), right)) return nullptr;
  return Temporary(NewBoolean(VariantRelation(value_, right, aOperator)));
}

// ---- enumerations and booleans --------------------------------------------------------------

void TraEnumValue::Publish(TPublisher<TraEnumValue>& p) {
  p.Property("TypeName", &TraEnumValue::TypeName, &TraEnumValue::SetTypeName);
  p.Property("Ord", &TraEnumValue::Ord, &TraEnumValue::SetOrd);
}

void TraEnumValue::SetTypeName(const String& aTypeName) {
  typeName_ = aTypeName;
  SendNotify(raopValueChange);
}

void TraEnumValue::SetOrd(Byte aOrd) {
  ord_ = aOrd;
  SendNotify(raopValueChange);
}

// Takes over the ordinal and leaves typeName_ alone; whether the two enumerations have the same
// type is not checked here.
bool TraEnumValue::Convert(TraValue* aSource) {
  auto* source = ValueAs<TraEnumValue>(Evaluated(aSource));
  if (!source) return false;
  ord_ = source->Ord();
  return true;
}

// The notification goes out whether or not the source was accepted.
bool TraEnumValue::Assign(TraValue* aValue) {
  const bool accepted = Convert(aValue);
  SendNotify(raopValueChange);
  return accepted;
}

String TraEnumValue::GetDisplayText() {
  String name;
  ppEnumValueNameOf(typeName_, ord_, name);
  return name;
}

void TraEnumValue::CopyFrom(TraValue* aValue) {
  TraValue::CopyFrom(aValue);
  // Demands the same class on both sides, then copies type name and ordinal together, since an
  // ordinal has a meaning only within its type. Writing the fields directly skips the
  // notifications that the setters send.
  if (!aValue || aValue->ClassType() != ClassType()) return;
  auto* other = static_cast<TraEnumValue*>(aValue);
  typeName_ = other->typeName_;
  ord_ = other->ord_;
}

// Enumerations have no arithmetic; null says so for any operator.
TraValue* TraEnumValue::Operate(TraValue* aValue, TraTokenType aOperator) {
  (void)aValue;
  (void)aOperator;
  return nullptr;
}

// Order follows the ordinals, with no look at the type names. A right side that is no enumeration
// gives null.
TraValue* TraEnumValue::Compare(TraValue* aValue, TraTokenType aOperator) {
  auto* right = ValueAs<TraEnumValue>(Evaluated(aValue));
  if (!right) return nullptr;
  return Temporary(NewBoolean(Relation(ord_, right->Ord(), aOperator)));
}

void TraBooleanValue::Publish(TPublisher<TraBooleanValue>& p) {
  p.Property("Value", &TraBooleanValue::Value, &TraBooleanValue::SetValue);
}

// A boolean is kept as ordinal 0 or 1, which is what Value and the comparison below build on.
void TraBooleanValue::SetValue(bool aValue) {
  ord_ = aValue ? 1 : 0;
  SendNotify(raopValueChange);
}

bool TraBooleanValue::Convert(TraValue* aSource) {
  bool value;
  if (!ToBoolean(Evaluated(aSource), value)) return false;
  ord_ = value ? 1 : 0;
  return true;
}

// As with enumerations, listeners are told even when the source was refused and the value stayed
// the same.
bool TraBooleanValue::Assign(TraValue* aValue) {
  const bool accepted = Convert(aValue);
  SendNotify(raopValueChange);
  return accepted;
}

void TraBooleanValue::CopyFrom(TraValue* aValue) {
  TraValue::CopyFrom(aValue);
  Convert(aValue);
}

TraValue* TraBooleanValue::Operate(TraValue* aValue, TraTokenType aOperator) {
  // Only "and" and "or" read the right operand.
  bool right = false;
  // A right operand that is no boolean is passed on as null, the same as a missing one, and
  // BooleanLogic decides whether the operator can do without it. For other operators the right
  // side is not evaluated at all.
  const bool hasRight = (aOperator == ttAnd || aOperator == ttOr) && ToBoolean(Evaluated(aValue), right);
  bool result = false;
  if (!BooleanLogic(Value(), hasRight ? &right : nullptr, aOperator, result)) return nullptr;
  return Temporary(NewBoolean(result));
}

TraValue* TraBooleanValue::Compare(TraValue* aValue, TraTokenType aOperator) {
  bool right;
  if (!ToBoolean(Evaluated(aValue), right)) return nullptr;
  // Compared as 0 and 1, so False is less than True.
  return Temporary(NewBoolean(Relation(static_cast<int>(Value()), static_cast<int>(right), aOperator)));
}

// ---- subranges ------------------------------------------------------------------------------

TraSubrangeValue::TraSubrangeValue(TraValue* aValue1, TraValue* aValue2) {
  // Attaches the lower bound first, then the upper one, as children of the range. Neither argument
  // may be null, because both are used unchecked.
  for (TraValue* bound : {aValue1, aValue2}) {
    bound->SetIsReference(true);
    bound->SetParent(this);
  }
}

void TraSubrangeValue::CopyFrom(TraValue* aValue) {
  TraValue::CopyFrom(aValue);
  auto* other = ValueAs<TraSubrangeValue>(aValue);
  if (!other) return;
  // The old bounds are detached before they are freed, working from the last child back so that
  // the remaining indexes stay valid.
  while (ChildCount() > 0) {
    TraRelative* child = GetChild(ChildCount() - 1);
    RemoveChild(child);
    FreeOwned(child);
  }
  for (TraValue* bound : {other->Value1(), other->Value2()}) {
    if (!bound) continue;
    // Makes an independent copy of the bound in its own class, so the two ranges share no
    // children. The order low, then high is kept.
    auto* copy = static_cast<TraValue*>(bound->ClassType()->NewInstance());
    copy->CopyFrom(bound);
    copy->SetIsReference(true);
    copy->SetParent(this);
  }
}

// A range has the type of its lower bound; without one the type is unknown.
TraDataType TraSubrangeValue::GetDataType() { return Value1() ? Value1()->GetDataType() : daUnknown; }

TraValue* TraSubrangeValue::Compare(TraValue* aValue, TraTokenType aOperator) {
  (void)aOperator;
  // The test is membership with both ends included, whatever operator is given. For 'a'..'f' and
  // 'c' the codes are 97, 102 and 99, so it holds; a range whose lower bound is above its upper
  // one contains nothing.
  const auto low = OrdinalCode(Evaluated(Value1()));
  const auto high = OrdinalCode(Evaluated(Value2()));
  const auto value = OrdinalCode(Evaluated(aValue));
  // A bound or value without an ordinal code, such as a float, cannot be placed in a range.
  if (!low || !high || !value) return nullptr;
  return Temporary(NewBoolean(*low <= *value && *value <= *high));
}

// ---- data types -----------------------------------------------------------------------------

namespace {

// Integer is left out on purpose of the rules below, which give it a wider set of partners than
// the floats and dates have.
bool IsNumericType(TraDataType t) {
  switch (t) {
    case daSingle: case daDouble: case daExtended: case daCurrency: case daDateTime: case daDate: case daTime:
      return true;
    default:
      return false;
  }
}

bool IsObjectType(TraDataType t) { return t == daObject || t == daClass; }

// States each rule in one direction; the caller tries both orders. Pairs of equal types need no
// rule except where a group covers them anyway.
bool OneWay(TraDataType a, TraDataType b) {
  if (IsObjectType(a) && IsObjectType(b)) return true;
  // Integers also go with objects and enumerations, which the float and date types do not.
  if (a == daInteger && (b == daInteger || IsObjectType(b) || b == daEnum || IsNumericType(b))) return true;
  if (a == daEnum && b == daEnum) return true;
  if (IsNumericType(a) && IsNumericType(b)) return true;
  if ((a == daChar || a == daString) && (b == daChar || b == daString)) return true;
  // A variant goes with everything but a method reference, matching what ToVariant refuses.
  if (a == daVariant && b != daMethod) return true;
  return false;
}

}  // namespace

bool IsTypeCompatible(TraDataType a, TraDataType b) {
  // An unknown type passes, so an expression whose type is not yet settled is not rejected here.
  if (a == daUnknown || b == daUnknown || a == b) return true;
  // Double with Integer fails in the first order and succeeds in the second, where Integer is on
  // the left. This test is broader than the conversions: Date and Time pass, yet a Date refuses to
  // convert from a Time.
  return OneWay(a, b) || OneWay(b, a);
}

// Makes a new value with a starting content for a declared type, or null for a type that has no
// value class here, such as daMethod.
TraValue* CreateValueForDataType(TraDataType aDataType) {
  switch (aDataType) {
    case daInteger: return new TraIntegerValue(0);
    case daSingle: return new TraSingleValue(0);
    case daDouble: return new TraDoubleValue(0);
    case daExtended: return new TraExtendedValue(0);
    case daCurrency: return new TraCurrencyValue(Currency());
    // A character starts as a blank, not as character 0.
    case daChar: return new TraCharValue(' ');
    case daString: return new TraStringValue();
    // The date types start at the current moment instead of zero, so two values created at
    // different times differ.
    case daDateTime: return new TraDateTimeValue(Now());
    case daDate: return new TraDateValue(Date());
    case daTime: return new TraTimeValue(Time());
    case daBoolean: return new TraBooleanValue(false);
    // A new variant holds the number 0 and not empty, so arithmetic on an unassigned one starts
    // from a number.
    case daVariant: return new TraVariantValue(Variant(0));
    case daEnum: return new TraEnumValue();
    case daObject:
    // Objects and class references share one value class.
    case daClass: return new TraClassValue();
    default: return nullptr;
  }
}
