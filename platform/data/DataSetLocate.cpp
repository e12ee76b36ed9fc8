// TDataSet's searching and Variant access: Locate, Lookup, FieldValues, the values other
// states see, and record numbers by moving.
#include <cstring>

#include "platform/data/DataSet.h"
#include "platform/runtime/Strings.h"

namespace {

// Memo kinds count as text here, so FieldMatches applies the case and partial-key options to them;
// for kinds not listed it ignores both options.
bool IsTextField(const TField* field) {
  switch (field->DataType()) {
    case ftString: case ftFixedChar: case ftWideString: case ftMemo: case ftFmtMemo:
      return true;
    default:
      return false;
  }
}

// Whether the field holds the key value. Text compares under the options; other kinds
// compare in the field's own type, so "7" finds the integer 7.
bool FieldMatches(const TField* field, const Variant& key, TLocateOptions options) {
  // A null or empty key matches a null field, unlike an SQL comparison with NULL.
  if (key.IsNull() || key.IsEmpty()) return field->IsNull();
  if (field->IsNull()) return false;
  if (IsTextField(field)) {
    String text = field->AsString();
    String wanted = VarToStr(key);
    if (options & loCaseInsensitive) {
      text = AnsiUpperCase(text);
      wanted = AnsiUpperCase(wanted);
    }
    // With the key "Sm", "Smith" matches but "S" does not; a zero-length key text matches every
    // non-null text.
    if (options & loPartialKey) return text.compare(0, wanted.size(), wanted) == 0;
    return text == wanted;
  }
  switch (field->DataType()) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
      return field->AsLargeInt() == key.AsInt64();
    case ftFloat: case ftCurrency:
      // Equality is exact, with no tolerance for rounding.
      return field->AsFloat() == key.AsDouble();
    case ftBCD:
      return field->AsCurrency() == key.AsCurrency();
    case ftBoolean:
      return field->AsBoolean() == key.AsBoolean();
    case ftDate: case ftTime: case ftDateTime:
      return field->AsDateTime() == key.AsDateTime();
    default:
      return field->AsString() == VarToStr(key);
  }
}

}  // namespace

// On success the cursor stands on the match and the record's data is in the temporary buffer,
// while the ring still shows the old record. The caller must then either resync the ring, as
// Locate does, or leave the cursor position marked unknown, as Lookup does.
bool TDataSet::LocateRecord(const String& keyFields, const Variant& keyValues, TLocateOptions options) {
  CheckBrowseMode();
  std::vector<TField*> fields = GetFieldList(keyFields);
  if (fields.empty()) DatabaseError(FormatMessage(DBMessages::FieldNotFound, {keyFields}), Name());
  std::vector<Variant> keys;
  if (fields.size() == 1 && !keyValues.IsArray()) {
    keys.push_back(keyValues);
  } else {
    // The count comes from the bounds, so an array running 1..2 suits two fields as well as 0..1
    // does.
    if (!keyValues.IsArray() || VarArrayHighBound(keyValues, 1) - VarArrayLowBound(keyValues, 1) + 1 !=
                                    static_cast<int>(fields.size()))
      DatabaseError("Locate needs one value for each of the fields '" + keyFields + "'", Name());
    for (int i = VarArrayLowBound(keyValues, 1); i <= VarArrayHighBound(keyValues, 1); ++i)
      keys.push_back(keyValues[i]);
  }
  // The scan moves the cursor off the ring's record, so the remembered position is dropped before
  // reading starts.
  CursorPosChanged();
  // This slot lies just past the loaded records, so reading into it leaves the visible rows
  // intact.
  TRecordBuffer buffer = TempBuffer();
  TRecordBuffer savedFilterBuffer = filterBuffer_;
  filterBuffer_ = buffer;
  TDataSetState saved = SetTempState(dsFilter);
  bool found = false;
  try {
    InternalFirst();
    // Any result other than grOK ends the scan with found still false.
    while (!found && GetRecord(buffer, gmNext, true) == grOK) {
      found = true;
      for (size_t i = 0; i < fields.size() && found; ++i) found = FieldMatches(fields[i], keys[i], options);
    }
  } catch (...) {
    // The temporary state and buffer must be undone on failure too, or later field reads would
    // keep using the scan's buffer.
    RestoreState(saved);
    filterBuffer_ = savedFilterBuffer;
    throw;
  }
  RestoreState(saved);
  filterBuffer_ = savedFilterBuffer;
  return found;
}

// BeforeScroll fires even when nothing matches; AfterScroll fires only after a successful move.
bool TDataSet::Locate(const String& keyFields, const Variant& keyValues, TLocateOptions options) {
  CheckBrowseMode();
  DoBeforeScroll();
  bool found = LocateRecord(keyFields, keyValues, options);
  if (found) {
    Resync(rmExact | rmCenter);
    DoAfterScroll();
  }
  return found;
}

Variant TDataSet::Lookup(const String& keyFields, const Variant& keyValues, const String& resultFields) {
  // A null key, alone or within an array, answers Null without a scan, whereas Locate would search
  // for a null field.
  if (keyValues.IsNull()) return Null();
  if (keyValues.IsArray())
    for (int i = VarArrayLowBound(keyValues, 1); i <= VarArrayHighBound(keyValues, 1); ++i)
      if (keyValues[i].IsNull()) return Null();
  Variant result = Null();
  if (LocateRecord(keyFields, keyValues, 0)) {
    // The match sits in the temporary buffer with its calculated fields; read it there.
    TRecordBuffer savedCalcBuffer = calcBuffer_;
    // LocateRecord has already restored its filter buffer, so the match is reached through
    // calcBuffer_ and dsCalcFields instead.
    calcBuffer_ = TempBuffer();
    TDataSetState saved = SetTempState(dsCalcFields);
    try {
      result = FieldValues(resultFields);
    } catch (...) {
      RestoreState(saved);
      calcBuffer_ = savedCalcBuffer;
      CursorPosChanged();
      throw;
    }
    RestoreState(saved);
    calcBuffer_ = savedCalcBuffer;
  }
  // The cursor may now be far from the active record; forgetting its position stops later code
  // from relying on it.
  CursorPosChanged();
  return result;
}

Variant TDataSet::FieldValues(const String& fieldNames) const {
  // The separator decides the result's shape: without one the bare value comes back, with one a
  // zero-based array.
  if (fieldNames.find(';') == String::npos) return FieldByName(Trim(fieldNames))->Value();
  std::vector<TField*> fields = GetFieldList(fieldNames);
  Variant result = VarArrayCreate({0, static_cast<int>(fields.size()) - 1}, varVariant);
  for (size_t i = 0; i < fields.size(); ++i) result[static_cast<int>(i)] = fields[i]->Value();
  return result;
}

void TDataSet::SetFieldValues(const String& fieldNames, const Variant& value) {
  if (fieldNames.find(';') == String::npos) {
    FieldByName(Trim(fieldNames))->SetValue(value);
    return;
  }
  std::vector<TField*> fields = GetFieldList(fieldNames);
  // The count is checked before the first write, so a mismatch changes no field.
  if (!value.IsArray() || VarArrayHighBound(value, 1) - VarArrayLowBound(value, 1) + 1 != static_cast<int>(fields.size()))
    DatabaseError("One value is needed for each of the fields '" + fieldNames + "'", Name());
  int low = VarArrayLowBound(value, 1);
  for (size_t i = 0; i < fields.size(); ++i) fields[i]->SetValue(value[low + static_cast<int>(i)]);
}

// The temporary state selects which version of the record the field reads, and it is restored even
// when the read throws.
Variant TDataSet::GetStateFieldValue(TDataSetState state, TField* field) {
  TDataSetState saved = SetTempState(state);
  Variant result;
  try {
    result = field->Value();
  } catch (...) {
    RestoreState(saved);
    throw;
  }
  RestoreState(saved);
  return result;
}

void TDataSet::SetStateFieldValue(TDataSetState state, TField* field, const Variant& value) {
  TDataSetState saved = SetTempState(state);
  try {
    field->SetValue(value);
  } catch (...) {
    RestoreState(saved);
    throw;
  }
  RestoreState(saved);
}

void TDataSet::DoSetRecNo(Integer value) {
  CheckBrowseMode();
  Integer current = GetRecNo();
  // A cursor that does not number its records reports -1, which makes this call do nothing.
  if (current <= 0 || value <= 0 || value == current) return;
  // From record 5, a value of 8 moves by 3 and a value of 2 by -3.
  MoveBy(value - current);
}
