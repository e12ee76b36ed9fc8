// The typed values: one class per data type, holding every variable, constant, literal and
// intermediate result of a script. A value converts a source into its own type on Assign (an
// unaccepted source leaves it unchanged and Assign answers false) and carries out the
// operators and comparisons of its type; the left operand's class decides how. The results of
// operators are new temporaries in the left operand's throw-away bin. Apart from the class
// library's variant conversion error, nothing here raises.
#pragma once

#include "platform/runtime/Currency.h"
#include "platform/runtime/Variant.h"
#include "report/script/Values.h"

// The numeric operators and comparisons of every number and date class.
class TraNumericValue : public TraValue {
  KOVAR_CLASS(TraNumericValue, TraValue)

  TraNumericValue() = default;

  // An integer when both operands are integers (cut to 32 bits) and the operator is no "/",
  // or when the result is whole and inside the integer range; else an extended.
  TraValue* Operate(TraValue* aValue, TraTokenType aOperator) override;
  TraValue* Compare(TraValue* aValue, TraTokenType aOperator) override;
};

class TraFloatValue : public TraNumericValue {
  KOVAR_CLASS(TraFloatValue, TraNumericValue)

  TraFloatValue() = default;
};

// Declares a value class with its native value, the published setter that tells linked
// objects of the change, and the overrides every typed value has.
#define RA_TYPED_VALUE(Name, Parent, NativeType, Kind)                  \
  KOVAR_CLASS(Name, Parent)                                             \
                                                                        \
  explicit Name(NativeType aValue = NativeType()) : value_(aValue) {    \
    SetValueKind(TraValueKind::Kind);                                   \
  }                                                                     \
  static constexpr bool HasKind(TraValueKind aKind) {                   \
    return aKind == TraValueKind::Kind;                                 \
  }                                                                     \
  static void Publish(TPublisher<Name>& p);                             \
                                                                        \
  NativeType Value() const { return value_; }                           \
  void SetValue(NativeType aValue) {                                    \
    value_ = aValue;                                                    \
    SendNotify(raopValueChange);                                        \
  }                                                                     \
  /* Stores an accepted source without telling anyone. */              \
  bool Convert(TraValue* aSource);                                      \
                                                                        \
  String GetDisplayText() override;                                     \
  void CopyFrom(TraValue* aValue) override;                             \
  TraDataType GetDataType() override;                                   \
  void* GetValuePointer() override { return &value_; }                  \
  bool Assign(TraValue* aValue) override {                              \
    const bool accepted = Convert(aValue);                              \
    SendNotify(raopValueChange);                                        \
    return accepted;                                                    \
  }                                                                     \
                                                                        \
 private:                                                               \
  NativeType value_;                                                    \
                                                                        \
 public:

class TraIntegerValue : public TraNumericValue {
  RA_TYPED_VALUE(TraIntegerValue, TraNumericValue, Integer, Integer)
};

class TraSingleValue : public TraFloatValue {
  RA_TYPED_VALUE(TraSingleValue, TraFloatValue, Single, Single)
};

class TraDoubleValue : public TraFloatValue {
  RA_TYPED_VALUE(TraDoubleValue, TraFloatValue, Double, Double)
};

class TraExtendedValue : public TraFloatValue {
  RA_TYPED_VALUE(TraExtendedValue, TraFloatValue, Extended, Extended)
};

// The amount in 1/10000 units.
class TraCurrencyValue : public TraFloatValue {
  RA_TYPED_VALUE(TraCurrencyValue, TraFloatValue, Currency, Currency)
};

class TraDateTimeValue : public TraNumericValue {
  RA_TYPED_VALUE(TraDateTimeValue, TraNumericValue, TDateTime, DateTime)
};

class TraDateValue : public TraNumericValue {
  RA_TYPED_VALUE(TraDateValue, TraNumericValue, TDateTime, Date)
};

class TraTimeValue : public TraNumericValue {
  RA_TYPED_VALUE(TraTimeValue, TraNumericValue, TDateTime, Time)
};

class TraStringValue : public TraValue {
  RA_TYPED_VALUE(TraStringValue, TraValue, String, String)

  TraValue* Operate(TraValue* aValue, TraTokenType aOperator) override;
  TraValue* Compare(TraValue* aValue, TraTokenType aOperator) override;
};

class TraCharValue : public TraValue {
  RA_TYPED_VALUE(TraCharValue, TraValue, char, Char)

  TraValue* Operate(TraValue* aValue, TraTokenType aOperator) override;
  TraValue* Compare(TraValue* aValue, TraTokenType aOperator) override;
};

class TraVariantValue : public TraValue {
  RA_TYPED_VALUE(TraVariantValue, TraValue, Variant, Variant)

  TraValue* Operate(TraValue* aValue, TraTokenType aOperator) override;
  TraValue* Compare(TraValue* aValue, TraTokenType aOperator) override;
};

#undef RA_TYPED_VALUE

// A value of a registered enumeration type: the type's name and the ordinal.
class TraEnumValue : public TraValue {
  KOVAR_CLASS(TraEnumValue, TraValue)

  explicit TraEnumValue(const String& aTypeName = String(), Byte aOrd = 0) : typeName_(aTypeName), ord_(aOrd) {
    SetValueKind(TraValueKind::Enum);
  }
  static constexpr bool HasKind(TraValueKind aKind) {
    return aKind == TraValueKind::Enum || aKind == TraValueKind::Boolean;
  }
  static void Publish(TPublisher<TraEnumValue>& p);

  const String& TypeName() const { return typeName_; }
  void SetTypeName(const String& aTypeName);
  Byte Ord() const { return ord_; }
  void SetOrd(Byte aOrd);
  bool Convert(TraValue* aSource);

  String GetDisplayText() override;
  void CopyFrom(TraValue* aValue) override;
  TraDataType GetDataType() override { return daEnum; }
  void* GetValuePointer() override { return &ord_; }
  bool Assign(TraValue* aValue) override;
  // Nothing applies to enumerations.
  TraValue* Operate(TraValue* aValue, TraTokenType aOperator) override;
  // By ordinal, with another enumeration value only.
  TraValue* Compare(TraValue* aValue, TraTokenType aOperator) override;

 protected:
  String typeName_;
  Byte ord_ = 0;
};

// The enumeration Boolean: Ord is 1 for true.
class TraBooleanValue : public TraEnumValue {
  KOVAR_CLASS(TraBooleanValue, TraEnumValue)

  explicit TraBooleanValue(bool aValue = false) : TraEnumValue("Boolean", aValue ? 1 : 0) {
    SetValueKind(TraValueKind::Boolean);
  }
  static constexpr bool HasKind(TraValueKind aKind) { return aKind == TraValueKind::Boolean; }
  static void Publish(TPublisher<TraBooleanValue>& p);

  bool Value() const { return ord_ != 0; }
  void SetValue(bool aValue);
  bool Convert(TraValue* aSource);

  String GetDisplayText() override { return Value() ? "True" : "False"; }
  void CopyFrom(TraValue* aValue) override;
  TraDataType GetDataType() override { return daBoolean; }
  bool Assign(TraValue* aValue) override;
  // not, and, or (both operands already evaluated: no short-circuit).
  TraValue* Operate(TraValue* aValue, TraTokenType aOperator) override;
  // False orders before true.
  TraValue* Compare(TraValue* aValue, TraTokenType aOperator) override;
};

// A range of ordinals, Value1..Value2, used as a case label. The bounds are its first two
// ordinary children, owned by it.
class TraSubrangeValue : public TraValue {
  KOVAR_CLASS(TraSubrangeValue, TraValue)

  TraSubrangeValue() = default;
  // Takes ownership of both bounds.
  TraSubrangeValue(TraValue* aValue1, TraValue* aValue2);

  TraValue* Value1() const { return ChildCount() > 0 ? static_cast<TraValue*>(GetChild(0)) : nullptr; }
  TraValue* Value2() const { return ChildCount() > 1 ? static_cast<TraValue*>(GetChild(1)) : nullptr; }

  void CopyFrom(TraValue* aValue) override;
  TraDataType GetDataType() override;
  // Only tells linked objects.
  bool Assign(TraValue* aValue) override { return TraValue::Assign(aValue); }
  // True when Value1 <= the value <= Value2 by integer or character code, whatever operator.
  TraValue* Compare(TraValue* aValue, TraTokenType aOperator) override;
};

// Whether values of the two types may meet in an assignment or an operation.
bool IsTypeCompatible(TraDataType a, TraDataType b);
// A new value for a declared type (date types take the clock; objects and classes an empty
// class value); null for daUnknown and daMethod. The caller owns it.
TraValue* CreateValueForDataType(TraDataType aDataType);
