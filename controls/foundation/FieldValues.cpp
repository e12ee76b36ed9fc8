/*
 * Converts a field's value to raw bytes and a parameter value, and answers type and validity
 * questions by switching on the field type. FieldValueToParam picks the byte layout, fills the
 * caller's buffer through PutNative, PutText or the date and BCD converters, then passes type and
 * bytes to the parameter. The text checks build on one another, from a check by type, through one
 * that also needs a field, to one that refuses empty text for numbers and dates. Null fields,
 * datasets and getters get a plain answer instead of a call.
 */
#include "controls/foundation/FieldValues.h"

#include <cstring>

#include "controls/foundation/ClassNames.h"
#include "controls/foundation/DateScanners.h"
#include "platform/data/Bcd.h"
#include "platform/data/DataSet.h"
#include "platform/data/DateTimeFields.h"
#include "platform/data/Fields.h"
#include "platform/data/Params.h"

namespace {

// The longest text a filter parameter carries.
constexpr size_t kMaxParamText = 32767;

template <class T>
void PutNative(std::vector<Byte>& buffer, T value) {
  buffer.resize(sizeof value);
  std::memcpy(buffer.data(), &value, sizeof value);
}

void PutText(std::vector<Byte>& buffer, String text) {
  // The cap leaves out the NUL, so a text of 40,000 characters ends as a buffer of 32,768 bytes.
  // The text is passed by value, so cutting it leaves the caller's alone.
  if (text.size() > kMaxParamText) text.resize(kMaxParamText);
  buffer.assign(text.begin(), text.end());
  buffer.push_back(0);
}

}  // namespace

void FieldValueToParam(TField* Field, TParam* Param, std::vector<Byte>& Buffer) {
  Buffer.clear();
  if (!Field) {
    PutText(Buffer, String());
    if (Param) Param->SetAsString(String());
    return;
  }
  const TFieldType type = Field->DataType();
  TFieldType paramType = type;
  switch (type) {
    case ftString: case ftFixedChar: case ftMemo: case ftFmtMemo:
      PutText(Buffer, Field->AsString());
      break;
    case ftWideString:
      PutText(Buffer, Field->AsString());
      // The bytes written are those of a String, so the parameter is typed ftString to match.
      paramType = ftString;
      break;
    case ftSmallint: PutNative(Buffer, static_cast<SmallInt>(Field->AsInteger())); break;
    case ftWord: PutNative(Buffer, static_cast<Word>(Field->AsInteger())); break;
    case ftInteger: case ftAutoInc: PutNative(Buffer, Field->AsInteger()); break;
    case ftBoolean: PutNative(Buffer, static_cast<SmallInt>(Field->AsBoolean() ? -1 : 0)); break;
    case ftFloat: case ftCurrency: PutNative(Buffer, Field->AsFloat()); break;
    case ftBCD: {
      // A parameter holds BCD as a currency; the buffer gets the engine's packed form.
      const Currency value = Field->AsCurrency();
      TBcd bcd;
      CurrToBCD(value, bcd, 32, 4);  // any currency fits 32 digits
      Buffer.resize(sizeof bcd);
      std::memcpy(Buffer.data(), &bcd, sizeof bcd);
      if (Param) {
        Param->SetDataType(ftBCD);
        Param->SetValue(Variant(value));
      }
      // Returns here because the parameter already has its currency value; the SetData below would
      // hand it the packed bytes.
      return;
    }
    case ftDate: case ftTime: case ftDateTime:
      // The converter writes through a bare pointer, so the room is made first: 8 bytes for a
      // date-time, 4 for a date or a time.
      Buffer.resize(type == ftDateTime ? 8 : 4);
      TDateTimeField::DateTimeToNative(type, Field->AsDateTime(), Buffer.data());
      break;
    default:
      return;
  }
  if (!Param) return;
  Param->SetDataType(paramType);
  Param->SetData(Buffer.data());
}

bool IsCalcOrLookupField(TField* Field) { return Field && (Field->Calculated() || Field->Lookup()); }

bool IsCalcLookupOrNonBDEField(TField* Field) {
  if (IsCalcOrLookupField(Field)) return true;
  return Field && Field->DataSet() && !InheritsFromClassName(Field->DataSet(), "TBDEDataSet");
}

bool IsValidTextForFieldType(TFieldType FieldType, const String& Text) {
  switch (FieldType) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: return IsIntegerText(Text);
    case ftFloat: case ftCurrency: case ftBCD: return IsFloatText(Text);
    case ftDate: return IsDateText(Text);
    case ftTime: return IsTimeText(Text);
    case ftDateTime: return IsDateTimeText(Text) || IsDateText(Text);
    default: return true;
  }
}

bool IsValidFieldText(TField* Field, const String& Text) {
  return Field && IsValidTextForFieldType(Field->DataType(), Text);
}

// An empty text still passes for types outside the list, such as strings and booleans, since the
// check by type accepts anything for them.
bool IsValidFieldValueText(TField* Field, const String& Text) {
  if (!Field) return false;
  if (Text.empty()) {
    switch (Field->DataType()) {
      case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD:
      case ftDate: case ftTime: case ftDateTime: case ftAutoInc:
        return false;
      default:
        break;
    }
  }
  return IsValidFieldText(Field, Text);
}

bool IsNumericFieldType(TFieldType FieldType) {
  switch (FieldType) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftAutoInc: return true;
    default: return false;
  }
}

bool IsNonBinaryFieldType(TFieldType FieldType) {
  switch (FieldType) {
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: return false;
    default: return true;
  }
}

bool DataSetHasField(TDataSet* DataSet, const String& FieldName) {
  return DataSet && DataSet->FindField(FieldName) != nullptr;
}

bool IsDataSetAssigned(TDataSet* DataSet) { return DataSet != nullptr; }

// Without a dataset the result is 0, the same as for equal bookmarks.
Integer CompareDataSetBookmarks(TDataSet* DataSet, const TBookmark& Bookmark1, const TBookmark& Bookmark2) {
  return DataSet ? DataSet->CompareBookmarks(Bookmark1, Bookmark2) : 0;
}

TParam* CallValueGetter(const TwwGetFieldValueFunc& Getter, const String& FieldName) {
  return Getter ? Getter(FieldName) : nullptr;
}
