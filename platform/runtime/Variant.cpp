// Variant storage, conversions, comparison and arithmetic.
#include "platform/runtime/Variant.h"

#include <cmath>
#include <limits>

#include "platform/runtime/CodePages.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/MathUtils.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

// Gives a Variant its storage, its conversions and its operators, all driven by the type code. The
// As... methods are the base layer: comparison and arithmetic first settle on one kind that suits
// both operands, then read each operand through the matching As... method, so a failed conversion
// surfaces there as a cast error. Null is dealt with before that choice, because choosing a kind
// raises on Null. Text and dates meet through two replaceable hooks shared by the whole program.
// An array keeps its elements in one flat list beside its low/high bounds, and copying the Variant
// copies that list.
struct Variant::ArrayData {
  std::vector<std::pair<int, int>> bounds;
  TVarType elementType = varVariant;
  std::vector<Variant> items;
};

namespace {

String DefaultDateToStr(TDateTime value) { return FloatToStr(value); }
bool DefaultStrToDate(const String& text, TDateTime& value) {
  Extended v;
  if (!TryStrToFloat(text, v)) return false;
  value = static_cast<TDateTime>(v);
  return true;
}

// Both hooks are called without a null check. That holds because they start at the defaults and
// the setters below swap a null argument for the default.
VariantDateToStr gDateToStr = DefaultDateToStr;
VariantStrToDate gStrToDate = DefaultStrToDate;

bool IsTextType(TVarType t) { return t == varString || t == varOleStr; }
// Lists the codes whose value sits in v_.d. Currency is absent because it is kept as scaled whole
// units in v_.i, and reading the wrong union member would give nonsense.
bool IsFloatType(TVarType t) { return t == varSingle || t == varDouble || t == varDate; }

[[noreturn]] void RaiseInvalidOperation() { throw EVariantError("Invalid variant operation"); }

[[noreturn]] void RaiseIndexError() { throw EVariantArrayError("Variant or safe array index out of bounds"); }

}  // namespace

// ---- storage ----

Variant::Variant(const Variant& other)
    : type_(other.type_), v_(other.v_), s_(other.s_), w_(other.w_), ref_(other.ref_),
      array_(other.array_ ? new ArrayData(*other.array_) : nullptr) {}

// A move copies the type code but empties the source's array pointer. A moved-from array therefore
// still answers IsArray() while Array() raises, so give the source a new value before reading it
// again.
Variant::Variant(Variant&& other) noexcept = default;
Variant& Variant::operator=(Variant&& other) noexcept = default;
// The delete has to sit where ArrayData is a complete type. The header only declares it, and
// deleting through an incomplete type would not run the destructors of the elements.
void Variant::ArrayDeleter::operator()(ArrayData* data) const { delete data; }

Variant& Variant::operator=(const Variant& other) {
  if (this != &other) {
    // The copy is finished before this value changes, so an exception while copying leaves it
    // intact. It also makes v = v[0] work: the element is copied out before the array that holds
    // it is released.
    Variant copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Variant::~Variant() = default;

Variant Variant::FromDate(TDateTime value) {
  Variant v;
  v.type_ = varDate;
  v.v_.d = value;
  return v;
}

Variant Variant::NullValue() {
  Variant v;
  v.type_ = varNull;
  return v;
}

Variant Variant::FromDispatch(IUnknown* object) {
  Variant v;
  v.type_ = varDispatch;
  v.ref_ = ComPtr<IUnknown>(object);
  return v;
}

Variant Variant::FromUnknown(IUnknown* object) {
  Variant v = FromDispatch(object);
  // The reference is stored the same way for both object kinds, so just the code differs, and
  // AsUnknown accepts either.
  v.type_ = varUnknown;
  return v;
}

Variant Variant::FromError(HRESULT code) {
  Variant v;
  v.type_ = varError;
  v.v_.i = code;
  return v;
}

// Stores the bare address. Copies of the Variant share it, and nothing here keeps the target
// alive, so the target must outlive them all.
Variant Variant::RefTo(WordBool* target) {
  Variant v;
  v.type_ = varBoolean | varByRef;
  v.v_.p = target;
  return v;
}

Variant Variant::RefTo(Variant* target) {
  Variant v;
  v.type_ = varVariant | varByRef;
  v.v_.p = target;
  return v;
}

IUnknown* Variant::AsUnknown() const {
  if (type_ != varDispatch && type_ != varUnknown) RaiseCastError(varUnknown);
  return ref_.Get();
}

HRESULT Variant::ErrorCode() const {
  if (type_ != varError) RaiseCastError(varError);
  return static_cast<HRESULT>(v_.i);
}

WordBool* Variant::BoolRef() const {
  // Compares the whole code, flag included, so a plain varBoolean value is refused: its union
  // member holds a number, not an address.
  if (type_ != (varBoolean | varByRef)) RaiseCastError(varBoolean | varByRef);
  return static_cast<WordBool*>(v_.p);
}

Variant* Variant::VariantRef() const {
  if (type_ != (varVariant | varByRef)) RaiseCastError(varVariant | varByRef);
  return static_cast<Variant*>(v_.p);
}

Variant EmptyParam() { return Variant::FromError(DISP_E_PARAMNOTFOUND); }

Variant Null() { return Variant::NullValue(); }
Variant Unassigned() { return Variant(); }
TVarType VarType(const Variant& v) { return v.VarType(); }
bool VarIsNull(const Variant& v) { return v.IsNull(); }
bool VarIsEmpty(const Variant& v) { return v.IsEmpty(); }
bool VarIsArray(const Variant& v) { return v.IsArray(); }

// Boolean is left out although it is also stored in v_.i. Callers that want it treated as a number
// test for varBoolean themselves.
bool VarTypeIsInteger(TVarType t) {
  switch (t) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
      return true;
    default:
      return false;
  }
}

String VarTypeAsText(TVarType type) {
  // Peels one flag per call, by-reference first, then array, until a bare code is left. For
  // example, varByRef | varArray | varInteger reads "ByRef Array Integer".
  if (type & varByRef) return "ByRef " + VarTypeAsText(type & ~varByRef);
  if (type & varArray) return "Array " + VarTypeAsText(type & varTypeMask);
  switch (type) {
    case varEmpty: return "Empty";
    case varNull: return "Null";
    case varSmallint: return "Smallint";
    case varInteger: return "Integer";
    case varSingle: return "Single";
    case varDouble: return "Double";
    case varCurrency: return "Currency";
    case varDate: return "Date";
    case varOleStr: return "OleStr";
    case varDispatch: return "Dispatch";
    case varError: return "Error";
    case varUnknown: return "Unknown";
    case varBoolean: return "Boolean";
    case varVariant: return "Variant";
    case varShortInt: return "ShortInt";
    case varByte: return "Byte";
    case varWord: return "Word";
    case varLongWord: return "LongWord";
    case varInt64: return "Int64";
    case varString: return "String";
    // An unlisted code is shown as four hex digits, so 0x0015 becomes "$0015".
    default: return String("$").append(IntToHex(static_cast<Integer>(type), 4));
  }
}

void Variant::RaiseCastError(TVarType to) const {
  throw EVariantTypeCastError("Could not convert variant of type (" + VarTypeAsText(type_) + ") into type (" +
                              VarTypeAsText(to) + ")");
}

// ---- conversions ----

String Variant::AsString() const {
  // Null has no case of its own and ends in the cast error at the bottom. VarToStr is the variant
  // of this call that turns Null into empty text.
  switch (type_) {
    case varEmpty: return String();
    case varBoolean: return v_.i ? "True" : "False";
    // A Single carries about seven significant digits. Printing more would expose the widening to
    // Double, with 0.1 showing as 0.100000001490116.
    case varSingle: return FloatToStrF(v_.d, ffGeneral, 7, 0);
    case varDouble: return FloatToStr(v_.d);
    case varCurrency: return CurrToStr(Currency::FromUnits(v_.i));
    case varDate: return gDateToStr(v_.d);
    case varString: return s_;
    case varOleStr: return WideToAnsi(w_);
    default:
      if (VarTypeIsInteger(type_)) {
        return type_ == varLongWord ? IntToStr(static_cast<UInt64>(static_cast<std::uint32_t>(v_.i))) : IntToStr(v_.i);
      }
      RaiseCastError(varString);
  }
}

// Wide text is returned directly because a detour through AsString would lose the characters that
// Windows-1252 cannot hold.
WideString Variant::AsWideString() const { return type_ == varOleStr ? w_ : AnsiToWide(AsString()); }

Extended Variant::AsExtended() const {
  switch (type_) {
    case varEmpty: return 0;
    case varBoolean: return static_cast<Extended>(v_.i);
    case varSingle:
    case varDouble:
    case varDate: return v_.d;
    case varCurrency: return Currency::FromUnits(v_.i).ToExtended();
    case varString:
    case varOleStr: {
      Extended v;
      // The error names Double, since there is no type code for Extended.
      if (!TryStrToFloat(AsString(), v)) RaiseCastError(varDouble);
      return v;
    }
    default:
      if (VarTypeIsInteger(type_)) return static_cast<Extended>(v_.i);
      RaiseCastError(varDouble);
  }
}

Double Variant::AsDouble() const { return static_cast<Double>(AsExtended()); }

Int64 Variant::AsInt64() const {
  if (VarTypeIsInteger(type_) || type_ == varBoolean) return v_.i;
  switch (type_) {
    case varEmpty: return 0;
    case varCurrency: {
      // Whole units, the half going to the even neighbour like every float-to-integer step.
      const Int64 units = v_.i;
      // Division truncates toward zero, and the remainder decides the rounding. With a scale of
      // 10000, 25000 units give q = 2 and twice = 10000, a tie on an even q, so 2 stays; 35000
      // units give q = 3, which is odd, so the result is 4.
      Int64 q = units / Currency::kScale;
      const Int64 r = units % Currency::kScale;
      const Int64 twice = (r < 0 ? -r : r) * 2;
      // The direction comes from units, not from q, because q may be 0 and has then lost the sign:
      // with a scale of 10000, -7000 units must become -1.
      if (twice > Currency::kScale || (twice == Currency::kScale && (q & 1))) q += units < 0 ? -1 : 1;
      return q;
    }
    case varString:
    case varOleStr: {
      Int64 v;
      // Whole numbers are parsed directly. Text such as "2.5" fails here and goes on to the float
      // reading and Round below.
      if (TryStrToInt64(AsString(), v)) return v;
      break;
    }
    default:
      break;
  }
  // AsExtended would refuse these too, but its message would name Double instead of Int64.
  if (type_ == varNull || IsArray()) RaiseCastError(varInt64);
  const Extended e = AsExtended();
  try {
    return Round(e);
  } catch (const EInvalidOp&) {
    // Round signals a value it cannot turn into an Int64 with EInvalidOp; callers are promised a
    // cast error, so it is translated.
    RaiseCastError(varInt64);
  }
}

Integer Variant::AsInteger() const {
  const Int64 v = AsInt64();
  // Checked before narrowing, so 3000000000 raises instead of wrapping to a negative Integer.
  if (v < std::numeric_limits<Integer>::min() || v > std::numeric_limits<Integer>::max()) RaiseCastError(varInteger);
  return static_cast<Integer>(v);
}

Currency Variant::AsCurrency() const {
  // The try covers the whole switch so that an EInvalidOp raised while building a Currency comes
  // out as a cast error. The cast errors raised inside belong to another exception family and pass
  // through unchanged.
  try {
    switch (type_) {
      case varCurrency: return Currency::FromUnits(v_.i);
      case varEmpty: return Currency();
      case varString:
      case varOleStr: {
        Currency c;
        if (!TryStrToCurr(AsString(), c)) RaiseCastError(varCurrency);
        return c;
      }
      default:
        if (VarTypeIsInteger(type_) || type_ == varBoolean) return Currency(v_.i);
        if (IsFloatType(type_)) return Currency(v_.d);
        RaiseCastError(varCurrency);
    }
  } catch (const EInvalidOp&) {
    RaiseCastError(varCurrency);
  }
}

bool Variant::AsBoolean() const {
  switch (type_) {
    case varEmpty: return false;
    case varBoolean: return v_.i != 0;
    case varCurrency: return v_.i != 0;
    case varString:
    case varOleStr: {
      // The words are tried first, then a number, where anything but zero is True: "0" gives False
      // and "2.5" gives True. Other text, such as "maybe", raises.
      const String s = AsString();
      if (SameText(s, "True")) return true;
      if (SameText(s, "False")) return false;
      Extended e;
      if (TryStrToFloat(s, e)) return e != 0;
      RaiseCastError(varBoolean);
    }
    default:
      if (VarTypeIsInteger(type_)) return v_.i != 0;
      if (IsFloatType(type_)) return v_.d != 0;
      RaiseCastError(varBoolean);
  }
}

TDateTime Variant::AsDateTime() const {
  // Text goes through the hook because it may be written as a date. Other kinds are read as a day
  // count, so the integer 2 means 1 January 1900.
  if (IsTextType(type_)) {
    TDateTime d;
    if (!gStrToDate(AsString(), d)) RaiseCastError(varDate);
    return d;
  }
  if (type_ == varNull || IsArray()) RaiseCastError(varDate);
  return static_cast<TDateTime>(AsExtended());
}

String VarToStr(const Variant& v) { return v.IsNull() ? String() : v.AsString(); }

Variant VarAsType(const Variant& v, TVarType type) {
  switch (type) {
    // For Empty and Null targets the source is not looked at, so even an array or an object
    // reference is accepted.
    case varEmpty: return Variant();
    case varNull: return Null();
    case varBoolean: return Variant(v.AsBoolean());
    case varSingle: return Variant(static_cast<Single>(v.AsDouble()));
    case varDouble: return Variant(v.AsDouble());
    case varCurrency: return Variant(v.AsCurrency());
    case varDate: return Variant::FromDate(v.AsDateTime());
    case varString: return Variant(v.AsString());
    case varOleStr: return Variant(v.AsWideString());
    case varInt64: return Variant(v.AsInt64());
    case varInteger: return Variant(v.AsInteger());
    default: break;
  }
  // The targets left are the narrower integers. The value is read before the target is checked, so
  // a source without an integer reading raises its own cast error even when the target is
  // unsupported.
  const Int64 i = v.AsInt64();
  // Tests the value after rounding: 255.4 becomes 255 and fits a Byte, while 300 raises.
  auto fits = [&](Int64 lo, Int64 hi) {
    if (i < lo || i > hi) throw EVariantTypeCastError("Could not convert variant of type (" + VarTypeAsText(v.VarType()) +
                                                      ") into type (" + VarTypeAsText(type) + ")");
  };
  switch (type) {
    case varSmallint: fits(-32768, 32767); return Variant(static_cast<SmallInt>(i));
    case varShortInt: fits(-128, 127); return Variant(static_cast<ShortInt>(i));
    case varByte: fits(0, 255); return Variant(static_cast<Byte>(i));
    case varWord: fits(0, 65535); return Variant(static_cast<Word>(i));
    case varLongWord: fits(0, 4294967295LL); return Variant(static_cast<LongWord>(i));
    default: throw EVariantTypeCastError("Invalid variant type conversion");
  }
}

void SetVariantDateToStr(VariantDateToStr hook) { gDateToStr = hook ? hook : DefaultDateToStr; }
void SetVariantStrToDate(VariantStrToDate hook) { gStrToDate = hook ? hook : DefaultStrToDate; }

// ---- arrays ----

const Variant::ArrayData& Variant::Array() const {
  // The operations that need an array come through here or its twin below, so using a plain value
  // as an array raises instead of following a null pointer.
  if (!array_) throw EVariantArrayError("Variant is not an array");
  return *array_;
}

Variant::ArrayData& Variant::Array() {
  if (!array_) throw EVariantArrayError("Variant is not an array");
  return *array_;
}

Variant VarArrayCreate(std::initializer_list<int> bounds, TVarType elementType) {
  if (bounds.size() != 2 && bounds.size() != 4) throw EVariantArrayError("Variant array bounds need one or two low/high pairs");
  Variant v;
  v.array_.reset(new Variant::ArrayData());
  v.array_->elementType = elementType;
  size_t count = 1;
  for (auto it = bounds.begin(); it != bounds.end(); it += 2) {
    const int lo = it[0];
    const int hi = it[1];
    // A high bound one below the low bound is allowed and means an empty dimension. VarArrayOf
    // relies on this for an empty list, which it passes as 0 and -1.
    if (hi < lo - 1) throw EVariantArrayError("Variant array bounds are invalid");
    v.array_->bounds.emplace_back(lo, hi);
    count *= static_cast<size_t>(hi - lo + 1);
  }
  Variant initial;
  // Text types need their own start value because converting 0 would fill the array with "0". The
  // other types are converted from 0, which also rejects an element type that VarAsType cannot
  // produce. A varVariant array keeps the Empty value.
  if (elementType == varString) {
    initial = Variant(String());
  } else if (elementType == varOleStr) {
    initial = Variant(WideString());
  } else if (elementType != varVariant) {
    initial = VarAsType(Variant(0), elementType);
  }
  v.array_->items.assign(count, initial);
  v.type_ = static_cast<TVarType>(varArray | elementType);
  return v;
}

Variant VarArrayOf(const std::vector<Variant>& values) {
  Variant v = VarArrayCreate({0, static_cast<int>(values.size()) - 1}, varVariant);
  for (size_t i = 0; i < values.size(); ++i) v[static_cast<int>(i)] = values[i];
  return v;
}

Variant VarArrayOf(std::initializer_list<Variant> values) { return VarArrayOf(std::vector<Variant>(values)); }

// Answers 0 for a value that is not an array, whereas the two bound functions below raise. Their
// dim counts from 1.
int VarArrayDimCount(const Variant& v) { return v.array_ ? static_cast<int>(v.array_->bounds.size()) : 0; }

int VarArrayLowBound(const Variant& v, int dim) {
  const auto& b = v.Array().bounds;
  if (dim < 1 || dim > static_cast<int>(b.size())) RaiseIndexError();
  return b[static_cast<size_t>(dim - 1)].first;
}

int VarArrayHighBound(const Variant& v, int dim) {
  const auto& b = v.Array().bounds;
  if (dim < 1 || dim > static_cast<int>(b.size())) RaiseIndexError();
  return b[static_cast<size_t>(dim - 1)].second;
}

const Variant& Variant::Element(std::initializer_list<int> indexes) const {
  const ArrayData& a = Array();
  if (indexes.size() != a.bounds.size()) RaiseIndexError();
  size_t offset = 0;
  size_t d = 0;
  for (int index : indexes) {
    const auto [lo, hi] = a.bounds[d++];
    if (index < lo || index > hi) RaiseIndexError();
    // The last index runs fastest. With bounds 0..1 and 1..3, the indexes {1, 2} give 0 * 2 + 1 =
    // 1, then 1 * 3 + (2 - 1) = 4. The range check above keeps the offset inside items.
    offset = offset * static_cast<size_t>(hi - lo + 1) + static_cast<size_t>(index - lo);
  }
  return a.items[offset];
}

Variant& Variant::Element(std::initializer_list<int> indexes) {
  // Shares the bounds checks of the const overload. Casting const away is valid because this
  // object was not const to begin with.
  return const_cast<Variant&>(static_cast<const Variant&>(*this).Element(indexes));
}

Variant& Variant::operator[](int index) { return Element({index}); }
const Variant& Variant::operator[](int index) const { return Element({index}); }

// ---- comparison ----

namespace {

// The order is a ranking that Wider compares by number, so rearranging it changes results:
// Currency with Float computes as Float, and a Date outranks both.
enum class Kind { Empty, Integer, Currency, Float, Date, Text };

Kind KindOf(const Variant& v) {
  const TVarType t = v.VarType();
  if (v.IsArray() || t == varNull) RaiseInvalidOperation();
  if (t == varEmpty) return Kind::Empty;
  if (IsTextType(t)) return Kind::Text;
  if (t == varCurrency) return Kind::Currency;
  if (t == varDate) return Kind::Date;
  if (IsFloatType(t)) return Kind::Float;
  // Object, error and by-reference codes also end up here. They raise a cast error later, when a
  // number is read from them.
  return Kind::Integer;  // integers and Boolean
}

// Text next to a number is read as a number: an integer when it is one, else a float.
Kind NumericKindOfText(const Variant& v) {
  Int64 i;
  if (TryStrToInt64(v.AsString(), i)) return Kind::Integer;
  Extended e;
  if (TryStrToFloat(v.AsString(), e)) return Kind::Float;
  throw EVariantTypeCastError("Could not convert variant of type (" + VarTypeAsText(v.VarType()) + ") into type (Double)");
}

Kind Wider(Kind a, Kind b) { return static_cast<int>(a) > static_cast<int>(b) ? a : b; }

// The common kind of two non-null operands; Empty and text adapt to the other side.
Kind CommonKind(const Variant& a, const Variant& b) {
  Kind ka = KindOf(a);
  Kind kb = KindOf(b);
  // Two texts stay text, so "10" sorts before "9", while "10" against the number 9 compares as
  // integers and is greater. Empty beside text acts as empty text.
  if (ka == Kind::Text && (kb == Kind::Text || kb == Kind::Empty)) return Kind::Text;
  if (kb == Kind::Text && ka == Kind::Empty) return Kind::Text;
  if (ka == Kind::Text) ka = NumericKindOfText(a);
  if (kb == Kind::Text) kb = NumericKindOfText(b);
  const Kind k = Wider(ka, kb);
  // Two Empty operands have no kind of their own, so they count as the integer 0: they compare
  // equal and add up to 0.
  return k == Kind::Empty ? Kind::Integer : k;
}

int Sign(Extended d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

int Compare(const Variant& a, const Variant& b) {
  switch (CommonKind(a, b)) {
    case Kind::Text: return Sign(AnsiCompareStr(a.AsString(), b.AsString()));
    case Kind::Integer: {
      const Int64 x = a.AsInt64(), y = b.AsInt64();
      return x < y ? -1 : x > y ? 1 : 0;
    }
    case Kind::Currency: {
      const Currency x = a.AsCurrency(), y = b.AsCurrency();
      return x < y ? -1 : x > y ? 1 : 0;
    }
    // Extended has a 64-bit mantissa, so a large Int64 set against a Double is not rounded before
    // the comparison.
    default: return Sign(a.AsExtended() - b.AsExtended());
  }
}

}  // namespace

TVariantRelationship VarCompareValue(const Variant& a, const Variant& b) {
  // This test must come before Compare, which raises on Null. vrNotEqual results just when exactly
  // one side is Null.
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull() ? vrEqual : vrNotEqual;
  const int c = Compare(a, b);
  return c < 0 ? vrLessThan : c > 0 ? vrGreaterThan : vrEqual;
}

namespace {
// Null orders before every value and equals only Null.
int Order(const Variant& a, const Variant& b) {
  // Null counts as 0 and a value as 1, so Null against a value gives -1, the reverse gives 1 and
  // two Nulls give 0.
  if (a.IsNull() || b.IsNull()) return (a.IsNull() ? 0 : 1) - (b.IsNull() ? 0 : 1);
  return Compare(a, b);
}
}  // namespace

// Equality can raise as well: text that is not a number compared with a number gives a cast error,
// not False, and so does an invalid operand such as an array raise.
bool operator==(const Variant& a, const Variant& b) { return VarCompareValue(a, b) == vrEqual; }
bool operator!=(const Variant& a, const Variant& b) { return !(a == b); }
bool operator<(const Variant& a, const Variant& b) { return Order(a, b) < 0; }
bool operator>(const Variant& a, const Variant& b) { return Order(a, b) > 0; }
bool operator<=(const Variant& a, const Variant& b) { return Order(a, b) <= 0; }
bool operator>=(const Variant& a, const Variant& b) { return Order(a, b) >= 0; }

// ---- arithmetic ----

namespace {

// Operands of these kinds keep an Integer result where it fits. A LongWord or Int64 on either side
// makes the result Int64, even for 1 + 1.
bool IsNarrowInteger(const Variant& v) {
  const TVarType t = v.VarType();
  return t == varSmallint || t == varInteger || t == varShortInt || t == varByte || t == varWord ||
         t == varBoolean || t == varEmpty || (t == varString || t == varOleStr);
}

// The 128-bit input holds the exact sum or product of two Int64 values, so the size is judged
// after the fact: 2000000000 + 2000000000 becomes an Int64, and a result beyond Int64 becomes a
// Double.
Variant IntegerResult(__int128 r, bool narrow) {
  if (narrow && r >= INT32_MIN && r <= INT32_MAX) return Variant(static_cast<Integer>(r));
  if (r >= INT64_MIN && r <= INT64_MAX) return Variant(static_cast<Int64>(r));
  return Variant(static_cast<Double>(r));
}

Variant FloatResult(Extended r, bool isDate) {
  // Turns a NaN, such as infinity minus infinity, into an exception instead of storing it.
  if (std::isnan(r)) throw EInvalidOp("Invalid floating point operation");
  return isDate ? Variant::FromDate(static_cast<TDateTime>(r)) : Variant(static_cast<Double>(r));
}

Variant Arithmetic(char op, const Variant& a, const Variant& b) {
  // Arrays are rejected before Null is considered, so an array plus Null raises rather than giving
  // Null.
  if (a.IsArray() || b.IsArray()) RaiseInvalidOperation();
  if (a.IsNull() || b.IsNull()) return Null();
  Kind k = CommonKind(a, b);
  if (k == Kind::Text) {
    // Joining is the one operation on two texts that stays text: "2" + "3" is "23", while "2" *
    // "3" is 6. For the other operators each side is given a numeric kind, and text that is not a
    // number raises.
    if (op == '+') return Variant(a.AsString() + b.AsString());
    k = Wider(a.IsEmpty() ? Kind::Integer : NumericKindOfText(a), b.IsEmpty() ? Kind::Integer : NumericKindOfText(b));
  }
  // Division leaves the integers, so 7 / 2 is 3.5 and 6 / 3 is a Double 2; VarIntDiv gives whole
  // quotients. It also means the integer branch below never sees '/', and its last choice can be
  // the product.
  if (op == '/' && k == Kind::Integer) k = Kind::Float;
  switch (k) {
    case Kind::Integer: {
      const __int128 x = a.AsInt64(), y = b.AsInt64();
      const bool narrow = IsNarrowInteger(a) && IsNarrowInteger(b);
      return IntegerResult(op == '+' ? x + y : op == '-' ? x - y : x * y, narrow);
    }
    case Kind::Currency: {
      const Currency x = a.AsCurrency(), y = b.AsCurrency();
      switch (op) {
        case '+': return Variant(x + y);
        case '-': return Variant(x - y);
        case '*': return Variant(x * y);
        default: return Variant(x / y);
      }
    }
    default: {
      const Extended x = a.AsExtended(), y = b.AsExtended();
      // A date moved by a number stays a date; the distance between two dates is a number.
      const bool date = (op == '+' || op == '-') && (a.VarType() == varDate) != (b.VarType() == varDate);
      switch (op) {
        case '+': return FloatResult(x + y, date);
        case '-': return FloatResult(x - y, date);
        case '*': return FloatResult(x * y, false);
        default:
          // Checked before dividing, which would otherwise yield an infinity or a NaN. Zero by
          // zero is reported as an invalid operation, other dividends as a division by zero.
          if (y == 0) {
            if (x == 0) throw EInvalidOp("Invalid floating point operation");
            throw EZeroDivide("Floating point division by zero");
          }
          return FloatResult(x / y, false);
      }
    }
  }
}

template <class Op>
Variant IntegerOp(const Variant& a, const Variant& b, Op op) {
  if (a.IsArray() || b.IsArray()) RaiseInvalidOperation();
  if (a.IsNull() || b.IsNull()) return Null();
  // Fractions are rounded before the operation, not after: 7.6 div 2 works on 8 and gives 4.
  return IntegerResult(op(static_cast<__int128>(a.AsInt64()), static_cast<__int128>(b.AsInt64())),
                       IsNarrowInteger(a) && IsNarrowInteger(b));
}

template <class Op>
Variant LogicalOp(const Variant& a, const Variant& b, Op op) {
  // Two Booleans give a Boolean. A Boolean mixed with a number works on bits with True as -1, so
  // True and 6 gives 6. Null goes to IntegerOp, so even False and Null is Null.
  if (a.VarType() == varBoolean && b.VarType() == varBoolean) return Variant(op(a.AsInt64(), b.AsInt64()) != 0);
  return IntegerOp(a, b, op);
}

}  // namespace

Variant operator+(const Variant& a, const Variant& b) { return Arithmetic('+', a, b); }
Variant operator-(const Variant& a, const Variant& b) { return Arithmetic('-', a, b); }
Variant operator*(const Variant& a, const Variant& b) { return Arithmetic('*', a, b); }
Variant operator/(const Variant& a, const Variant& b) { return Arithmetic('/', a, b); }

Variant operator-(const Variant& a) {
  if (a.IsNull()) return Null();
  switch (a.VarType()) {
    case varCurrency: return Variant(-a.AsCurrency());
    case varSingle:
    case varDouble: return Variant(-a.AsDouble());
    case varDate: return Variant::FromDate(-a.AsDateTime());
    // Subtracting from 0 reuses the conversion and widening rules: Empty gives 0, the text "5"
    // gives -5, True gives 1, and -2147483648 becomes the Int64 2147483648.
    default: return Variant(0) - a;
  }
}

Variant VarIntDiv(const Variant& a, const Variant& b) {
  return IntegerOp(a, b, [](__int128 x, __int128 y) -> __int128 {
    if (y == 0) throw EDivByZero("Division by zero");
    // Truncates toward zero, so -7 div 2 is -3. In 128 bits the smallest Int64 divided by -1 does
    // not overflow; the quotient then becomes a Double.
    return x / y;
  });
}

Variant VarMod(const Variant& a, const Variant& b) {
  return IntegerOp(a, b, [](__int128 x, __int128 y) -> __int128 {
    if (y == 0) throw EDivByZero("Division by zero");
    // The remainder takes the sign of the dividend: -7 mod 2 is -1.
    return x % y;
  });
}

Variant VarAnd(const Variant& a, const Variant& b) {
  return LogicalOp(a, b, [](__int128 x, __int128 y) { return x & y; });
}
Variant VarOr(const Variant& a, const Variant& b) {
  return LogicalOp(a, b, [](__int128 x, __int128 y) { return x | y; });
}
Variant VarXor(const Variant& a, const Variant& b) {
  return LogicalOp(a, b, [](__int128 x, __int128 y) { return x ^ y; });
}

Variant VarNot(const Variant& a) {
  if (a.IsNull()) return Null();
  // Without this branch the complement below would turn a Boolean into an Integer.
  if (a.VarType() == varBoolean) return Variant(!a.AsBoolean());
  // Flips every bit of the signed value, so 5 gives -6 and Empty gives -1. A LongWord 0 gives the
  // Int64 -1, not 4294967295.
  return IntegerResult(~static_cast<__int128>(a.AsInt64()), IsNarrowInteger(a));
}

// ---- open-array values ----

TVarRec::TVarRec(const Variant& value) : kind_(vtVariant), variant_(std::make_shared<const Variant>(value)) {}
