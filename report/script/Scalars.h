// TraScalar: an integer, extended or boolean held by itself while an expression is evaluated,
// so that arithmetic, comparisons and conditions in a loop make no value object at all. The
// rules are those of the typed values' own operators (TraNumericValue, TraBooleanValue): both
// paths call the kernels below. Anything else stays a value object, and a scalar is boxed into
// a pooled temporary only where a value object is wanted (an argument, a variant, a member).
#pragma once

#include "report/script/TokenKinds.h"
#include "report/script/TypedValues.h"

enum class TraScalarKind : Byte { Object, Integer, Extended, Boolean };

// Written field by field (the setters), never built and copied whole: evaluation passes one
// by reference down the tree.
struct TraScalar {
  // Object: `object` is the value (null when there is none). Otherwise the native value is
  // in its field, and `object` is the value object it was read from, when there was one.
  TraScalarKind kind = TraScalarKind::Object;
  bool boolean = false;
  Integer integer = 0;
  TraValue* object = nullptr;
  Extended extended;  // read only for an extended: left unset, as setting it costs a float store

  bool IsNative() const { return kind != TraScalarKind::Object; }
  bool IsNumber() const { return kind == TraScalarKind::Integer || kind == TraScalarKind::Extended; }
  Extended Number() const { return kind == TraScalarKind::Integer ? integer : extended; }

  void SetObject(TraValue* aValue) {
    kind = TraScalarKind::Object;
    object = aValue;
  }
  void SetInteger(Integer aValue) {
    kind = TraScalarKind::Integer;
    integer = aValue;
    object = nullptr;
  }
  void SetExtended(Extended aValue) {
    kind = TraScalarKind::Extended;
    extended = aValue;
    object = nullptr;
  }
  void SetBoolean(bool aValue) {
    kind = TraScalarKind::Boolean;
    boolean = aValue;
    object = nullptr;
  }
};

// The value an evaluated value object stands for: native for an integer, extended or boolean
// (remembering the object), else the object itself.
inline void ReadScalar(TraValue* aValue, TraScalar& aScalar) {
  aScalar.kind = TraScalarKind::Object;
  if (aValue) {
    switch (aValue->ValueKind()) {
      case TraValueKind::Integer:
        aScalar.kind = TraScalarKind::Integer;
        aScalar.integer = static_cast<TraIntegerValue*>(aValue)->Value();
        break;
      case TraValueKind::Extended:
        aScalar.kind = TraScalarKind::Extended;
        aScalar.extended = static_cast<TraExtendedValue*>(aValue)->Value();
        break;
      case TraValueKind::Boolean:
        aScalar.kind = TraScalarKind::Boolean;
        aScalar.boolean = static_cast<TraBooleanValue*>(aValue)->Value();
        break;
      default: break;
    }
  }
  aScalar.object = aValue;
}

// Integer with integer under any operator but "/" and the signs: exact in 64 bits, then cut to
// 32 as the integer type wraps; 0 for an operator that does not apply. Raises on div or mod
// by zero.
Integer IntegerArithmetic(Int64 a, Int64 b, TraTokenType aOperator);
// Numbers as extended (no right operand for a sign): an integer when the result is whole and
// inside the integer range, else an extended; false when the operation does not apply.
bool NumberArithmetic(Extended a, const Extended* b, TraTokenType aOperator, TraScalar& aResult);
// "not", "and" and "or" (no right operand for "not"); any other operator gives false. Answers
// false, the operation not applying, when "and" or "or" has no boolean on the right.
bool BooleanLogic(bool a, const bool* b, TraTokenType aOperator, bool& aResult);
// A relational operator on two ordered values; false for any other operator ("is").
template <class T>
bool Relation(const T& a, const T& b, TraTokenType aOperator) {
  switch (aOperator) {
    case ttEqual: return a == b;
    case ttLt: return a < b;
    case ttGt: return a > b;
    case ttLe: return a <= b;
    case ttGe: return a >= b;
    case ttNe: return a != b;
    default: return false;
  }
}

// The operator applied to native operands (aRight null for a unary one), as the left
// operand's class would: false when one operand is an object, and the caller must use the
// value objects. A combination the class refuses answers true with a null object.
bool ScalarOperate(const TraScalar& aLeft, const TraScalar* aRight, TraTokenType aOperator, bool aRelational,
                   TraScalar& aResult);

// A new value object for a native scalar (from the thread's pool when it keeps one), owned by
// the caller; the object itself for an object.
TraValue* NewScalarValue(const TraScalar& aScalar);

// Stores a native scalar into a plain variable of the same kind (an extended also takes an
// integer) and tells linked objects, as Assign would; false when the target is anything else,
// and nothing was done.
bool StoreScalar(TraValue* aTarget, const TraScalar& aScalar);
