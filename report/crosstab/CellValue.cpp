// Matrix cells and the data-type routines the crosstab engine uses to make them.
#include "report/crosstab/CellValue.h"

#include <limits>

#include "platform/runtime/Strings.h"
#include "report/foundation/ResourceManager.h"

// A null skips StoreValue, so a typed cell's GetValue still returns the earlier value; callers
// must ask IsNull to tell the two apart.
void TppCellValue::SetValue(const Variant& aValue) {
  isNull_ = aValue.IsNull();
  empty_ = false;
  if (!isNull_) StoreValue(aValue);
}

namespace {

// A 32-bit variant while the number fits, else a 64-bit one.
Variant IntegerVariant(Int64 value) {
  // 2147483647 comes back as a 32-bit variant, 2147483648 as a 64-bit one.
  if (value >= std::numeric_limits<Integer>::min() && value <= std::numeric_limits<Integer>::max())
    return Variant(static_cast<Integer>(value));
  return Variant(value);
}

}  // namespace

void TppIntegerCellValue::GetValue(Variant& aValue) const { aValue = IntegerVariant(value_); }
void TppIntegerCellValue::GetSum(Variant& aSum) const { aSum = IntegerVariant(sum_); }
void TppIntegerCellValue::SetSum(const Variant& aSum) { sum_ = aSum.AsInt64(); }
void TppIntegerCellValue::StoreValue(const Variant& aValue) { value_ = aValue.AsInt64(); }

TppDataType TppStringCellValue::GetDataType() const {
  return typedValue_ ? typedValue_->GetDataType() : dtString;
}

void TppStringCellValue::GetValue(Variant& aValue) const {
  // The order decides the answer: a cell never set reads as empty text, while one set to null or
  // to an empty string, with nothing else held, reads as null.
  if (Empty()) aValue = Variant(String());
  else if (!text_.empty()) aValue = Variant(text_);
  else if (typedValue_) typedValue_->GetValue(aValue);
  else aValue = Null();
}

void TppStringCellValue::SetValue(const Variant& aValue) {
  // StoreValue does not clear the typed cell when it stores text, so it is dropped here first;
  // otherwise GetDataType would go on reporting the old type.
  typedValue_.reset();
  TppCellValue::SetValue(aValue);
}

void TppStringCellValue::StoreValue(const Variant& aValue) {
  const TppDataType dataType = VarTypeToDataType(aValue.VarType());
  if (dataType == dtString) {
    text_ = aValue.AsString();
    return;
  }
  // Strings have already returned above, so this never creates another string cell inside this
  // one.
  std::unique_ptr<TppCellValue> typed = CreateCellValue(dataType);
  if (!typed) {
    text_ = VarToStr(aValue);
    return;
  }
  // Filled before it is moved in, so a conversion that throws leaves the text untouched and no
  // half-made typed cell behind.
  typed->SetValue(aValue);
  typedValue_ = std::move(typed);
  text_.clear();
}

TppDataType VarTypeToDataType(TVarType aVarType) {
  // The mask drops flag bits such as the array flag. Kinds not listed, 64-bit integers among them,
  // give dtNotKnown, and a caption cell then keeps them as text.
  switch (aVarType & varTypeMask) {
    case varShortInt:
    case varByte:
    case varSmallint:
    case varWord:
    case varInteger: return dtInteger;
    case varSingle:
    case varDouble: return dtExtended;
    case varCurrency: return dtCurrency;
    case varDate: return dtDateTime;
    case varBoolean: return dtBoolean;
    case varString:
    case varOleStr: return dtString;
    default: return dtNotKnown;
  }
}

// Related types share a class, so the cell may report a wider type than was asked for: dtDate
// gives a cell of dtDateTime, dtSingle one of dtExtended.
std::unique_ptr<TppCellValue> CreateCellValue(TppDataType aDataType) {
  switch (aDataType) {
    case dtBoolean: return std::make_unique<TppBooleanCellValue>();
    case dtDate:
    case dtTime:
    case dtDateTime: return std::make_unique<TppDateTimeCellValue>();
    case dtInteger: return std::make_unique<TppIntegerCellValue>();
    case dtSingle:
    case dtDouble:
    case dtExtended: return std::make_unique<TppExtendedCellValue>();
    case dtCurrency: return std::make_unique<TppCurrencyCellValue>();
    case dtString: return std::make_unique<TppStringCellValue>();
    case dtLongint: return std::make_unique<TppLongintCellValue>();
    default: return nullptr;
  }
}

bool DataTypesCompatible(TppDataType a, TppDataType b) {
  auto isNumber = [](TppDataType t) {
    return t == dtInteger || t == dtSingle || t == dtDouble || t == dtExtended || t == dtCurrency || t == dtLongint;
  };
  auto isDateOrTime = [](TppDataType t) { return t == dtDate || t == dtTime || t == dtDateTime; };
  // dtInteger matches dtCurrency and dtDate matches dtTime, but dtString and dtBoolean match only
  // themselves.
  return a == b || (isNumber(a) && isNumber(b)) || (isDateOrTime(a) && isDateOrTime(b));
}

// Trimming serves only the test; text with any content is returned with its blanks intact.
String BlankIfEmpty(const String& aText) { return Trim(aText).empty() ? ppLoadStr(68) : aText; }
