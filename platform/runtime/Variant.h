// The class library's Variant: a value that carries its own type code (VarType), converts
// between the kinds on demand and compares and computes as the class library does.
// Null propagates through arithmetic; Null equals only Null and orders before every value;
// Empty (Unassigned) acts as 0, "" or False next to another value. Booleans are -1 and 0
// as numbers and "True"/"False" as text. Variant arrays copy their elements on assignment.
#pragma once

#include <concepts>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/runtime/Com.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Types.h"

using TVarType = Word;
enum : TVarType {
  varEmpty = 0x0000,
  varNull = 0x0001,
  varSmallint = 0x0002,
  varInteger = 0x0003,
  varSingle = 0x0004,
  varDouble = 0x0005,
  varCurrency = 0x0006,
  varDate = 0x0007,
  varOleStr = 0x0008,
  varDispatch = 0x0009,
  varError = 0x000A,
  varBoolean = 0x000B,
  varVariant = 0x000C,
  varUnknown = 0x000D,
  varShortInt = 0x0010,
  varByte = 0x0011,
  varWord = 0x0012,
  varLongWord = 0x0013,
  varInt64 = 0x0014,
  varString = 0x0100,
  varTypeMask = 0x0FFF,
  varArray = 0x2000,
  varByRef = 0x4000,
};

// Conversions that cannot be made: "Could not convert variant of type (Null) into type (Integer)".
KOVAR_DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError);
// Array misuse: wrong dimension count, index out of bounds, not an array.
KOVAR_DECLARE_EXCEPTION(EVariantArrayError, EVariantError);

class Variant {
 public:
  Variant() = default;
  Variant(bool value) : type_(varBoolean) { v_.i = value ? -1 : 0; }
  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  Variant(T value) : type_(IntegerType<T>()) {
    v_.i = static_cast<Int64>(value);
  }
  Variant(Single value) : type_(varSingle) { v_.d = value; }
  Variant(Double value) : type_(varDouble) { v_.d = value; }
  Variant(Extended value) : type_(varDouble) { v_.d = static_cast<Double>(value); }
  Variant(Currency value) : type_(varCurrency) { v_.i = value.Units(); }
  Variant(const String& value) : type_(varString), s_(value) {}
  Variant(String&& value) : type_(varString), s_(std::move(value)) {}
  Variant(const char* value) : type_(varString), s_(value ? value : "") {}
  Variant(char value) : type_(varString), s_(1, value) {}
  Variant(const WideString& value) : type_(varOleStr), w_(value) {}

  static Variant FromDate(TDateTime value);
  static Variant NullValue();
  // Object references (counted), error values and by-reference values of the object protocol.
  // None of them converts to text or a number.
  static Variant FromDispatch(IUnknown* object);
  static Variant FromUnknown(IUnknown* object);
  static Variant FromError(HRESULT code);
  static Variant RefTo(WordBool* target);
  static Variant RefTo(Variant* target);

  Variant(const Variant& other);
  Variant(Variant&& other) noexcept;
  Variant& operator=(const Variant& other);
  Variant& operator=(Variant&& other) noexcept;
  ~Variant();

  TVarType VarType() const { return type_; }
  bool IsNull() const { return type_ == varNull; }
  bool IsEmpty() const { return type_ == varEmpty; }
  bool IsArray() const { return (type_ & varArray) != 0; }
  bool IsByRef() const { return (type_ & varByRef) != 0; }
  // An omitted argument: the error value DISP_E_PARAMNOTFOUND.
  bool IsOmitted() const { return type_ == varError && static_cast<HRESULT>(v_.i) == DISP_E_PARAMNOTFOUND; }
  // The reference of a varDispatch or varUnknown value (null for an empty reference); the
  // code of a varError value; the targets of by-reference values. Other kinds raise
  // EVariantTypeCastError.
  IUnknown* AsUnknown() const;
  HRESULT ErrorCode() const;
  WordBool* BoolRef() const;
  Variant* VariantRef() const;

  // Conversions; each raises EVariantTypeCastError when the value has no such reading.
  String AsString() const;
  WideString AsWideString() const;
  Integer AsInteger() const;
  Int64 AsInt64() const;
  Double AsDouble() const;
  Extended AsExtended() const;
  Currency AsCurrency() const;
  bool AsBoolean() const;
  TDateTime AsDateTime() const;

  explicit operator String() const { return AsString(); }
  explicit operator Integer() const { return AsInteger(); }
  explicit operator Int64() const { return AsInt64(); }
  explicit operator Double() const { return AsDouble(); }
  explicit operator Currency() const { return AsCurrency(); }
  explicit operator bool() const { return AsBoolean(); }

  // Elements of a one-dimensional array, and of any array by its indexes.
  Variant& operator[](int index);
  const Variant& operator[](int index) const;
  Variant& Element(std::initializer_list<int> indexes);
  const Variant& Element(std::initializer_list<int> indexes) const;

 private:
  friend Variant VarArrayCreate(std::initializer_list<int> bounds, TVarType elementType);
  friend int VarArrayDimCount(const Variant& v);
  friend int VarArrayLowBound(const Variant& v, int dim);
  friend int VarArrayHighBound(const Variant& v, int dim);

  struct ArrayData;
  struct ArrayDeleter {
    void operator()(ArrayData* data) const;
  };
  template <class T>
  static constexpr TVarType IntegerType() {
    if constexpr (std::is_signed_v<T>) {
      return sizeof(T) == 1 ? varShortInt : sizeof(T) == 2 ? varSmallint : sizeof(T) == 4 ? varInteger : varInt64;
    } else {
      return sizeof(T) == 1 ? varByte : sizeof(T) == 2 ? varWord : sizeof(T) == 4 ? varLongWord : varInt64;
    }
  }
  const ArrayData& Array() const;
  ArrayData& Array();
  [[noreturn]] void RaiseCastError(TVarType to) const;

  TVarType type_ = varEmpty;
  union {
    Int64 i;
    Double d;
    void* p;
  } v_{};
  String s_;
  WideString w_;
  ComPtr<IUnknown> ref_;
  std::unique_ptr<ArrayData, ArrayDeleter> array_;
};

Variant Null();
Variant Unassigned();
// The value passed for an omitted optional argument.
Variant EmptyParam();
TVarType VarType(const Variant& v);
bool VarIsNull(const Variant& v);
bool VarIsEmpty(const Variant& v);
bool VarIsArray(const Variant& v);
// Null and Empty give "".
String VarToStr(const Variant& v);
Variant VarAsType(const Variant& v, TVarType type);
// The name the class library gives a type code in messages: "Integer", "String", "Null" ...
String VarTypeAsText(TVarType type);
// Any of the integer widths, signed or not.
bool VarTypeIsInteger(TVarType type);

// Bounds as low/high pairs, one pair per dimension (one or two dimensions). Elements start
// Empty for varVariant arrays and as zero, "" or False otherwise.
Variant VarArrayCreate(std::initializer_list<int> bounds, TVarType elementType);
// A one-dimensional varVariant array indexed from 0.
Variant VarArrayOf(std::initializer_list<Variant> values);
Variant VarArrayOf(const std::vector<Variant>& values);
int VarArrayDimCount(const Variant& v);
int VarArrayLowBound(const Variant& v, int dim);
int VarArrayHighBound(const Variant& v, int dim);

// Comparison. With Null only equality to Null holds, and Null orders before every value.
enum TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };
TVariantRelationship VarCompareValue(const Variant& a, const Variant& b);
bool operator==(const Variant& a, const Variant& b);
bool operator!=(const Variant& a, const Variant& b);
bool operator<(const Variant& a, const Variant& b);
bool operator>(const Variant& a, const Variant& b);
bool operator<=(const Variant& a, const Variant& b);
bool operator>=(const Variant& a, const Variant& b);

// Arithmetic. Text + text joins; text with a number computes when the text converts.
Variant operator+(const Variant& a, const Variant& b);
Variant operator-(const Variant& a, const Variant& b);
Variant operator*(const Variant& a, const Variant& b);
Variant operator/(const Variant& a, const Variant& b);
Variant operator-(const Variant& a);
Variant VarIntDiv(const Variant& a, const Variant& b);  // div
Variant VarMod(const Variant& a, const Variant& b);     // mod
Variant VarAnd(const Variant& a, const Variant& b);
Variant VarOr(const Variant& a, const Variant& b);
Variant VarXor(const Variant& a, const Variant& b);
Variant VarNot(const Variant& a);

// Date values become text through this hook; the date formatting routines install theirs.
// The default prints the day count as FloatToStr does. Text becomes a date through the
// second hook; its default reads a number.
using VariantDateToStr = String (*)(TDateTime);
using VariantStrToDate = bool (*)(const String&, TDateTime&);
void SetVariantDateToStr(VariantDateToStr hook);
void SetVariantStrToDate(VariantStrToDate hook);
