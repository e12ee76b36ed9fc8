// The number kernels and the boxing into value objects live with the typed values
// (TypedValues.cpp), which share them; here is the choice of kernel for native operands.
#include "report/script/Scalars.h"

#include "report/script/TypedValues.h"

// The operator is looked at before the operand, so a missing `b` matters only to "and" and "or":
// those answer false and leave aResult as it was, while "not" never reads `b`.
bool BooleanLogic(bool a, const bool* b, TraTokenType aOperator, bool& aResult) {
  if (aOperator == ttNot) {
    aResult = !a;
    return true;
  }
  if (aOperator != ttAnd && aOperator != ttOr) {
    aResult = false;
    return true;
  }
  if (!b) return false;
  aResult = aOperator == ttAnd ? a && *b : a || *b;
  return true;
}

namespace {

// A number on the left: integer arithmetic when both are integers, else extended; a boolean
// on the right is no number.
void NumberOperate(const TraScalar& aLeft, const TraScalar* aRight, TraTokenType aOperator, bool aRelational,
                   TraScalar& aResult) {
  // A sign needs no right operand, so the checks below that demand a number on the right let it
  // through.
  const bool sign = aOperator == ttUnaryPlus || aOperator == ttUnaryMinus;
  const bool rightNumber = aRight && aRight->IsNumber();
  const bool integers = aLeft.kind == TraScalarKind::Integer && rightNumber && aRight->kind == TraScalarKind::Integer;
  if (aRelational) {
    if (!rightNumber) aResult.SetObject(nullptr);
    else if (integers) aResult.SetBoolean(Relation(aLeft.integer, aRight->integer, aOperator));
    else aResult.SetBoolean(Relation(aLeft.Number(), aRight->Number(), aOperator));
    return;
  }
  // "/" and the signs go on to the extended kernel even for integers: 7 / 2 must give 3.5, and
  // negating -2147483648 gives the extended 2147483648 where 32-bit arithmetic would wrap.
  if (integers && aOperator != ttSlash && !sign) {
    aResult.SetInteger(IntegerArithmetic(aLeft.integer, aRight->integer, aOperator));
    return;
  }
  if (!sign && !rightNumber) {
    aResult.SetObject(nullptr);
    return;
  }
  // The 0 is never used: past the check above, a right operand that is no number means a sign, and
  // a sign passes null.
  const Extended right = rightNumber ? aRight->Number() : 0;
  if (!NumberArithmetic(aLeft.Number(), sign ? nullptr : &right, aOperator, aResult))
    aResult.SetObject(nullptr);
}

// Booleans compare as 0 and 1, so false < true holds. With a number on the right a comparison
// gives the null object, and so do "and" and "or", but an operator outside boolean logic, such as
// "+", gives false.
void BooleanOperate(const TraScalar& aLeft, const TraScalar* aRight, TraTokenType aOperator, bool aRelational,
                    TraScalar& aResult) {
  const bool rightBoolean = aRight && aRight->kind == TraScalarKind::Boolean;
  if (aRelational) {
    if (rightBoolean)
      aResult.SetBoolean(Relation(static_cast<int>(aLeft.boolean), static_cast<int>(aRight->boolean), aOperator));
    else
      aResult.SetObject(nullptr);
    return;
  }
  bool result = false;
  if (BooleanLogic(aLeft.boolean, rightBoolean ? &aRight->boolean : nullptr, aOperator, result))
    aResult.SetBoolean(result);
  else
    aResult.SetObject(nullptr);
}

}  // namespace

bool ScalarOperate(const TraScalar& aLeft, const TraScalar* aRight, TraTokenType aOperator, bool aRelational,
                   TraScalar& aResult) {
  // Tested before aResult is touched, so a caller told false can still turn to the value objects.
  if (!aLeft.IsNative() || (aRight && !aRight->IsNative())) return false;
  if (aLeft.kind == TraScalarKind::Boolean) BooleanOperate(aLeft, aRight, aOperator, aRelational, aResult);
  else NumberOperate(aLeft, aRight, aOperator, aRelational, aResult);
  return true;
}

// The kind of the value the variable holds decides, not that of the scalar, and that value object
// is changed in place. A read-only or empty variable is left to the caller.
bool StoreScalar(TraValue* aTarget, const TraScalar& aScalar) {
  if (!aTarget || aTarget->ValueKind() != TraValueKind::Variable) return false;
  auto* variable = static_cast<TraVariableValue*>(aTarget);
  TraValue* holder = variable->Value();
  if (variable->IsReadOnly() || !holder) return false;
  switch (holder->ValueKind()) {
    case TraValueKind::Integer:
      // No narrowing here: an extended is refused even when whole, so 2.0 does not go into an
      // integer variable.
      if (aScalar.kind != TraScalarKind::Integer) return false;
      static_cast<TraIntegerValue*>(holder)->SetValue(aScalar.integer);
      return true;
    case TraValueKind::Extended:
      // An integer widens: 3 is stored as 3.0.
      if (!aScalar.IsNumber()) return false;
      static_cast<TraExtendedValue*>(holder)->SetValue(aScalar.Number());
      return true;
    case TraValueKind::Boolean:
      if (aScalar.kind != TraScalarKind::Boolean) return false;
      static_cast<TraBooleanValue*>(holder)->SetValue(aScalar.boolean);
      return true;
    default: return false;
  }
}
