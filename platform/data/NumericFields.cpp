/*
 * Converts between the native numbers in a record buffer and the integers, floats, currency values
 * and text that callers use. Reads fetch the native value through GetData and turn a null into
 * zero or empty text. Writes from text are parsed and handed to a typed setter, which does its
 * range checks before SetData, so a refused value never reaches the record. GetText prefers a
 * picture when there is one and otherwise falls back to a plain or currency format.
 */
#include "platform/data/NumericFields.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

namespace {

// The message takes the name second, ahead of the bounds, unlike the parameter order here.
[[noreturn]] void RaiseRangeError(const String& value, const String& min, const String& max, const String& name) {
  DatabaseError(FormatMessage(DBMessages::FieldRangeError, {value, name, min, max}));
}

[[noreturn]] void RaiseIntegerRangeError(const String& value, const String& name) {
  RaiseRangeError(value, IntToStr(std::numeric_limits<Integer>::min()), IntToStr(std::numeric_limits<Integer>::max()),
             name);
}

// Rounds to the nearest integer, ties to even, as the class library's Round does.
Int64 RoundToInt64(Double value) { return static_cast<Int64>(std::nearbyint(value)); }

}  // namespace

TNumericField::TNumericField(TComponent* owner) : TField(owner) { SetAlignment(taRightJustify); }

// ---- integer family ----

TIntegerField::TIntegerField(TComponent* owner)
    : TIntegerField(owner, ftInteger, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max()) {}

// The type's bounds are held as Int64, so one range check can compare values too wide for an
// Integer before they are narrowed.
TIntegerField::TIntegerField(TComponent* owner, TFieldType type, Int64 typeMin, Int64 typeMax)
    : TNumericField(owner), typeMin_(typeMin), typeMax_(typeMax) {
  SetDataType(type);
}

TSmallintField::TSmallintField(TComponent* owner) : TIntegerField(owner, ftSmallint, -32768, 32767) {}
TWordField::TWordField(TComponent* owner) : TIntegerField(owner, ftWord, 0, 65535) {}
TAutoIncField::TAutoIncField(TComponent* owner)
    : TIntegerField(owner, ftAutoInc, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max()) {}

// Reads into a variable of the stored width, because GetData copies just the native bytes.
// Widening then follows the type: two bytes of FF give -1 for ftSmallint and 65535 for ftWord.
// False means null.
bool TIntegerField::GetValue(Integer& value) const {
  switch (DataType()) {
    case ftSmallint: {
      SmallInt v = 0;
      if (!GetData(&v)) return false;
      value = v;
      return true;
    }
    case ftWord: {
      Word v = 0;
      if (!GetData(&v)) return false;
      value = v;
      return true;
    }
    default:
      return GetData(&value);
  }
}

void TIntegerField::CheckRange(Int64 value) const {
  // Both limits at 0 mean that no range was set and the type's bounds apply. Otherwise the pair is
  // used as it stands, so 0 and 100 accept 0 to 100, and a minimum of 1 with the maximum left at 0
  // accepts nothing.
  const bool ownRange = minValue_ != 0 || maxValue_ != 0;
  const Int64 low = ownRange ? minValue_ : typeMin_;
  const Int64 high = ownRange ? maxValue_ : typeMax_;
  if (value < low || value > high) RaiseRangeError(IntToStr(value), IntToStr(low), IntToStr(high), DisplayName());
}

Integer TIntegerField::AsInteger() const {
  Integer value = 0;
  // Null reads as 0 here; callers that must tell the two apart need IsNull.
  return GetValue(value) ? value : 0;
}

// Checks first, then writes from a variable of the native width, the counterpart of GetValue.
void TIntegerField::SetAsInteger(Integer value) {
  CheckRange(value);
  switch (DataType()) {
    case ftSmallint: {
      auto v = static_cast<SmallInt>(value);
      SetData(&v);
      break;
    }
    case ftWord: {
      auto v = static_cast<Word>(value);
      SetData(&v);
      break;
    }
    default:
      SetData(&value);
  }
}

void TIntegerField::SetAsLargeInt(Int64 value) {
  // The check has to see the 64-bit value: narrowed first, 4294967297 would become 1 and pass.
  CheckRange(value);
  SetAsInteger(static_cast<Integer>(value));
}

void TIntegerField::SetAsFloat(Double value) {
  // The half on each side admits values that may still round into range; CheckRange decides after
  // rounding. For a smallint, 32767.4 becomes 32767 and is kept, while 32767.5 becomes 32768 and
  // is refused there. The negated form also refuses NaN, for which both comparisons are false.
  if (!(value >= static_cast<Double>(typeMin_) - 0.5 && value <= static_cast<Double>(typeMax_) + 0.5))
    RaiseRangeError(FloatToStr(value), IntToStr(typeMin_), IntToStr(typeMax_), DisplayName());
  SetAsLargeInt(RoundToInt64(value));
}

String TIntegerField::AsString() const {
  Integer value = 0;
  return GetValue(value) ? IntToStr(value) : String();
}

void TIntegerField::SetAsString(const String& value) {
  // Parsing as Int64 lets a number too big for the field, such as 3000000000, reach the range
  // check and be reported as out of range instead of as invalid text. The setter is virtual, so
  // the call lands in this class's override.
  SetParsed<Int64>(value, TryStrToInt64, DBMessages::InvalidIntegerValue, &TField::SetAsLargeInt);
}

// Goes through GetValue because the stored value may be narrower than the Integer used here.
void TIntegerField::GetText(String& text, bool displayText) const {
  Integer value = 0;
  if (!GetValue(value)) {
    text.clear();
    return;
  }
  const String& picture = PictureFor(displayText);
  text = picture.empty() ? IntToStr(value) : FormatFloat(picture, value);
}

// ---- Largeint ----

TLargeintField::TLargeintField(TComponent* owner) : TNumericField(owner) { SetDataType(ftLargeint); }

Int64 TLargeintField::AsLargeInt() const {
  Int64 value = 0;
  return GetData(&value) ? value : 0;
}

void TLargeintField::SetAsLargeInt(Int64 value) { SetData(&value); }

// Raises for a value outside Integer instead of cutting off its high bits.
Integer TLargeintField::AsInteger() const {
  Int64 value = AsLargeInt();
  if (value < std::numeric_limits<Integer>::min() || value > std::numeric_limits<Integer>::max())
    RaiseIntegerRangeError(IntToStr(value), DisplayName());
  return static_cast<Integer>(value);
}

void TLargeintField::SetAsFloat(Double value) {
  // The limit lies a little below 2^63 (about 9.223E18), so the rounded value fits the cast to
  // Int64. NaN fails the comparison and is refused as well.
  if (!(std::fabs(value) < 9.2e18)) RaiseRangeError(FloatToStr(value), "-9.2E18", "9.2E18", DisplayName());
  SetAsLargeInt(RoundToInt64(value));
}

String TLargeintField::AsString() const {
  Int64 value = 0;
  return GetData(&value) ? IntToStr(value) : String();
}

void TLargeintField::SetAsString(const String& value) {
  SetParsed<Int64>(value, TryStrToInt64, DBMessages::InvalidIntegerValue, &TField::SetAsLargeInt);
}

void TLargeintField::GetText(String& text, bool displayText) const {
  Int64 value = 0;
  if (!ValueForText(value, text)) return;
  const String& picture = PictureFor(displayText);
  text = picture.empty() ? IntToStr(value) : FormatFloat(picture, static_cast<Extended>(value));
}

// ---- Float and Currency ----

TFloatField::TFloatField(TComponent* owner) : TFloatField(owner, ftFloat) {}

TFloatField::TFloatField(TComponent* owner, TFieldType type) : TNumericField(owner) { SetDataType(type); }

// Values are read and written as Double, as in the float field; the currency flag changes the text
// GetText produces when no picture is set.
TCurrencyField::TCurrencyField(TComponent* owner) : TFloatField(owner, ftCurrency) { SetCurrency(true); }

Double TFloatField::AsFloat() const {
  Double value = 0;
  return GetData(&value) ? value : 0;
}

void TFloatField::SetAsFloat(Double value) {
  // As with integers, two zero limits mean no range; here there are no type bounds to fall back
  // on.
  if ((minValue_ != 0 || maxValue_ != 0) && (value < minValue_ || value > maxValue_))
    RaiseRangeError(FloatToStr(value), FloatToStr(minValue_), FloatToStr(maxValue_), DisplayName());
  SetData(&value);
}

Integer TFloatField::AsInteger() const {
  Double value = AsFloat();
  if (!(value >= std::numeric_limits<Integer>::min() - 0.5 && value <= std::numeric_limits<Integer>::max() + 0.5))
    RaiseIntegerRangeError(FloatToStr(value), DisplayName());
  // Ties go to the even neighbour: 2.5 reads as 2 and 3.5 as 4.
  return static_cast<Integer>(RoundToInt64(value));
}

Int64 TFloatField::AsLargeInt() const { return RoundToInt64(AsFloat()); }

String TFloatField::AsString() const {
  Double value = 0;
  return GetData(&value) ? FloatToStr(value) : String();
}

void TFloatField::SetAsString(const String& value) {
  SetParsed<Double>(value, TryStrToFloat, DBMessages::InvalidFloatValue, &TField::SetAsFloat);
}

void TFloatField::GetText(String& text, bool displayText) const {
  Double value = 0;
  if (!ValueForText(value, text)) return;
  const String& picture = PictureFor(displayText);
  // A picture wins over the currency flag. Without one, a currency field shows the currency format
  // but is edited in fixed format, so the editing text carries no currency symbol.
  if (!picture.empty()) {
    text = FormatFloat(picture, value);
  } else if (currency_) {
    text = FloatToStrF(value, displayText ? ffCurrency : ffFixed, precision_, FormatSettings().CurrencyDecimals);
  } else {
    text = FloatToStrF(value, ffGeneral, precision_, 0);
  }
}

// ---- BCD ----

TBCDField::TBCDField(TComponent* owner) : TNumericField(owner) {
  SetDataType(ftBCD);
  SetSize(4);
}

// Sizes 0 to 4 are accepted, both ends included; the constructor's own SetSize(4) must stay within
// this range.
void TBCDField::CheckTypeSize(Integer value) const {
  if (value < 0 || value > 4) DatabaseError("Invalid field size");
}

Currency TBCDField::AsCurrency() const {
  Int64 units = 0;
  // The buffer holds the Currency's Int64 units, so the value is rebuilt without passing through a
  // Double and loses no digits.
  return GetData(&units) ? Currency::FromUnits(units) : Currency();
}

void TBCDField::SetAsCurrency(Currency value) {
  Int64 units = value.Units();
  SetData(&units);
}

// Rounds ties to even, as the float field does, so 2.5000 reads as 2.
Integer TBCDField::AsInteger() const { return static_cast<Integer>(RoundToInt64(AsCurrency().ToDouble())); }

String TBCDField::AsString() const {
  Int64 units = 0;
  return GetData(&units) ? CurrToStr(Currency::FromUnits(units)) : String();
}

void TBCDField::SetAsString(const String& value) {
  // Parsed straight to Currency, which keeps decimal text such as 0.1 away from binary rounding.
  SetParsed<Currency>(value, TryStrToCurr, DBMessages::InvalidFloatValue, &TField::SetAsCurrency);
}

void TBCDField::GetText(String& text, bool displayText) const {
  Int64 units = 0;
  if (!ValueForText(units, text)) return;
  Currency value = Currency::FromUnits(units);
  const String& picture = PictureFor(displayText);
  // Same order of choice as in the float field, but with the Currency formatters, so the value is
  // not turned into a Double here.
  if (!picture.empty()) text = FormatCurr(picture, value);
  else if (currency_) text = CurrToStrF(value, displayText ? ffCurrency : ffFixed, FormatSettings().CurrencyDecimals);
  else text = CurrToStr(value);
}
