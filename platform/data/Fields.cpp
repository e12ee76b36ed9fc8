/*
 * Holds what the field classes have in common, and the list in which a dataset keeps its fields. A
 * field stores no value itself: GetData and SetData go to the dataset's buffers, and typed
 * accessors refuse unless a class supplies them. Binding runs through SetDataSet, which checks,
 * and TFields, which sets the field's back pointer and maintains an index by name. Structural
 * changes are refused while the dataset is active.
 */
#include "platform/data/Fields.h"

#include <algorithm>
#include <cassert>

#include "platform/data/DataSet.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/Strings.h"

TField::TField(TComponent* owner) : TComponent(owner) {}

TField::~TField() {
  if (dataSet_) {
    // A bound field cannot leave an open cursor behind it.
    if (dataSet_->Active() && !dataSet_->IsDestroying()) dataSet_->Close();
    // Takes the field off the list and out of the name index, which would otherwise keep a dead
    // pointer.
    dataSet_->Fields()->Remove(this);
  }
}

TComponent* TField::GetParentComponent() const { return dataSet_; }

void TField::SetParentComponent(TComponent* Value) {
  auto* dataSet = dynamic_cast<TDataSet*>(Value);
  // Null is accepted and detaches the field; only a parent of another class is refused.
  if (Value && !dataSet) DatabaseError("A field's parent must be a dataset", Name());
  SetDataSet(dataSet);
}

void TField::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // The lookup dataset is going away, so the pointer is just dropped; SetLookupDataSet asked for
  // this notice.
  if (Operation == opRemove && AComponent == lookupDataSet_) lookupDataSet_ = nullptr;
}

void TField::SetLookupDataSet(TDataSet* value) {
  if (value == lookupDataSet_) return;
  if (lookupDataSet_) lookupDataSet_->RemoveFreeNotification(this);
  lookupDataSet_ = value;
  if (lookupDataSet_) lookupDataSet_->FreeNotification(this);
}

void TField::Publish(TPublisher<TField>& p) {
  p.Property("Alignment", &TField::Alignment, &TField::SetAlignment).Stored(&TField::AlignmentStored);
  p.Property("DefaultExpression", &TField::DefaultExpression, &TField::SetDefaultExpression);
  p.Property("DisplayLabel", &TField::DisplayLabel, &TField::SetDisplayLabel).Stored(&TField::DisplayLabelStored);
  p.Property("DisplayWidth", &TField::DisplayWidth, &TField::SetDisplayWidth).Stored(&TField::DisplayWidthStored);
  p.Property("FieldKind", &TField::FieldKind, &TField::SetFieldKind).Default(fkData);
  p.Property("FieldName", &TField::FieldName, &TField::SetFieldName);
  // Not stored, as the index is not a member but the field's place in the dataset's list.
  p.Property("Index", &TField::Index, &TField::SetIndex).Stored(false);
  p.Property("KeyFields", &TField::KeyFields, &TField::SetKeyFields);
  p.Property("LookupDataSet", &TField::LookupDataSet, &TField::SetLookupDataSet);
  p.Property("LookupKeyFields", &TField::LookupKeyFields, &TField::SetLookupKeyFields);
  p.Property("LookupResultField", &TField::LookupResultField, &TField::SetLookupResultField);
  p.Property("Origin", &TField::Origin, &TField::SetOrigin);
  p.Property("ReadOnly", &TField::ReadOnly, &TField::SetReadOnly).Default(false);
  p.Property("Required", &TField::Required, &TField::SetRequired).Default(false);
  p.Property("Visible", &TField::Visible, &TField::SetVisible).Default(true);
  p.Property("OnChange", &TField::OnChange);
  p.Property("OnGetText", &TField::OnGetText);
  p.Property("OnSetText", &TField::OnSetText);
  p.Property("OnValidate", &TField::OnValidate);
}

namespace {

TFieldChars CharsOf(std::string_view chars) {
  TFieldChars set;
  // The cast keeps characters above 127 from becoming negative and so out of range as positions in
  // the set.
  for (char c : chars) set.set(static_cast<unsigned char>(c));
  return set;
}

}  // namespace

TFieldChars TField::ValidChars() const {
  // A set assigned to the field wins over the one its type implies.
  if (validChars_) return *validChars_;
  static const TFieldChars integerChars = CharsOf("0123456789+-");
  switch (dataType_) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
      return integerChars;
    case ftFloat: case ftCurrency: case ftBCD: {
      TFieldChars chars = integerChars | CharsOf("Ee");
      // Added on each call, unlike the static integer set, because the format settings can change
      // while the program runs.
      chars.set(static_cast<unsigned char>(FormatSettings().DecimalSeparator));
      return chars;
    }
    default:
      return TFieldChars().set();
  }
}

void TField::SetDataSet(TDataSet* value) {
  if (value == dataSet_) return;
  // A dataset being destroyed takes no new fields; the field silently stays where it was.
  if (value && value->IsDestroying()) return;
  if (value && value->Active()) DatabaseError(DBMessages::DataSetOpen, value->Name());
  if (dataSet_ && dataSet_->Active()) DatabaseError(DBMessages::DataSetOpen, dataSet_->Name());
  if (value && !fieldName_.empty() && value->FindField(fieldName_))
    DatabaseError(FormatMessage(DBMessages::DuplicateFieldName, {fieldName_}), value->Name());
  // All checks are done by now, so a refusal leaves the field bound as before. Remove and Add set
  // dataSet_, which is why it is not assigned here.
  if (dataSet_) dataSet_->Fields()->Remove(this);
  if (value) value->Fields()->Add(this);
}

void TField::SetFieldName(const String& value) {
  if (dataSet_ && dataSet_->Active()) DatabaseError(DBMessages::DataSetOpen, dataSet_->Name());
  // The name index ignores case, so going from "Id" to "ID" needs no new entry; an unbound field
  // is in no index at all.
  if (!dataSet_ || SameText(value, fieldName_)) {
    fieldName_ = value;
    return;
  }
  TField* other = dataSet_->FindField(value);
  if (other && other != this)
    DatabaseError(FormatMessage(DBMessages::DuplicateFieldName, {value}), dataSet_->Name());
  // Renamed needs the old name to find the entry to give up, and reads the new one from the field,
  // so fieldName_ must change first.
  const String previous = fieldName_;
  fieldName_ = value;
  dataSet_->Fields()->Renamed(this, previous);
}

void TField::SetFieldKind(TFieldKind value) {
  if (dataSet_ && dataSet_->Active()) DatabaseError(DBMessages::DataSetOpen, dataSet_->Name());
  fieldKind_ = value;
}

void TField::SetSize(Integer value) {
  if (dataSet_ && dataSet_->Active()) DatabaseError(DBMessages::DataSetOpen, dataSet_->Name());
  CheckTypeSize(value);
  size_ = value;
}

void TField::CheckTypeSize(Integer value) const {
  // Zero alone passes here, so a class whose fields have a size needs a check of its own.
  if (value != 0) DatabaseError("Invalid field size");
}

bool TField::IsBlob() const {
  return dataType_ == ftBlob || dataType_ == ftMemo || dataType_ == ftGraphic || dataType_ == ftFmtMemo;
}

bool TField::IsIndexField() const { return dataSet_ && dataSet_->GetIsIndexField(const_cast<TField*>(this)); }

// -1 for a field without a dataset; otherwise searched in the list at each call.
Integer TField::Index() const { return dataSet_ ? dataSet_->Fields()->IndexOf(this) : -1; }

void TField::SetIndex(Integer value) {
  if (dataSet_) dataSet_->Fields()->SetFieldIndex(this, value);
}

void TField::PropertyChanged(bool layoutAffected) {
  // While the dataset is closed no event is sent.
  if (dataSet_ && dataSet_->Active())
    dataSet_->DataEvent(layoutAffected ? deLayoutChange : deDataSetChange, nullptr);
}

bool TField::GetData(void* buffer) const {
  if (!dataSet_) DatabaseError(FormatMessage(DBMessages::DataSetMissing, {DisplayName()}));
  // The result is false for a null value.
  return dataSet_->GetFieldData(const_cast<TField*>(this), buffer);
}

void TField::SetData(const void* buffer) {
  if (!dataSet_) DatabaseError(FormatMessage(DBMessages::DataSetMissing, {DisplayName()}));
  dataSet_->SetFieldData(this, buffer);
}

// Without a buffer GetData only answers whether there is a value; nothing is copied.
bool TField::IsNull() const { return !GetData(nullptr); }

bool TField::CanModify() const {
  // Calculated and lookup fields get their values from elsewhere, so they are refused even when
  // the dataset can be modified.
  if (readOnly_ || !dataSet_ || fieldKind_ == fkCalculated || fieldKind_ == fkLookup) return false;
  return dataSet_->CanModify();
}

void TField::FocusControl() {
  if (!dataSet_ || !dataSet_->Active()) return;
  TField* self = this;
  // The event carries the address of a field pointer, not the field itself as deFieldChange does.
  // It points to a local, so a receiver must not keep it.
  dataSet_->DataEvent(deFocusControl, &self);
}

void TField::Validate(const void* buffer) {
  (void)buffer;
  // The flag stops recursion: if OnValidate writes to this field and so validates it again, the
  // inner call returns at once.
  if (!OnValidate || validating_) return;
  validating_ = true;
  try {
    OnValidate(this);
  } catch (...) {
    // Without this reset, a handler that rejects a value by throwing would switch validation off
    // for good.
    validating_ = false;
    throw;
  }
  validating_ = false;
}

void TField::Change() {
  if (OnChange) OnChange(this);
}

String TField::GetTextVia(bool displayText) const {
  String text;
  // The handler replaces GetText entirely; if it leaves text alone, the result is empty.
  if (OnGetText) OnGetText(const_cast<TField*>(this), text, displayText);
  else GetText(text, displayText);
  return text;
}

void TField::GetText(String& text, bool displayText) const {
  (void)displayText;
  // A class whose AsString calls GetText, as the date fields do, must override GetText too, or the
  // two would call each other without end.
  text = AsString();
}

void TField::SetText(const String& value) {
  if (OnSetText) OnSetText(this, value);
  else SetAsString(value);
}

void TField::AccessError(const char* typeName) const {
  DatabaseError(FormatMessage(DBMessages::FieldAccessError, {DisplayName(), typeName}));
}

void TField::RaiseFieldError(const char* format, const String& value) const {
  // The value comes before the field's name, so format must have its %s marks in that order.
  DatabaseError(FormatMessage(format, {value, DisplayName()}));
}

String TField::ClassDesc() const {
  String name = ClassName();
  size_t pos = name.find("Field");
  // Drops the leading T and all from "Field" on: in TMemoField "Field" is at 5, so 4 characters
  // from 1 give "Memo". The result is "(Memo)" for a null value and "(MEMO)" otherwise.
  String desc = name.substr(1, pos == String::npos ? String::npos : pos - 1);
  if (!IsNull()) desc = UpperCase(desc);
  return "(" + desc + ")";
}

// Defaults for classes that do not support a conversion: reading as text gives the class
// description, the others raise.
String TField::AsString() const { return ClassDesc(); }
void TField::SetAsString(const String&) { AccessError("String"); }
Integer TField::AsInteger() const { AccessError("Integer"); }
void TField::SetAsInteger(Integer) { AccessError("Integer"); }
Int64 TField::AsLargeInt() const { AccessError("LargeInt"); }
void TField::SetAsLargeInt(Int64) { AccessError("LargeInt"); }
Double TField::AsFloat() const { AccessError("Float"); }
void TField::SetAsFloat(Double) { AccessError("Float"); }
// Built on the float accessors, so a class that offers only those handles Currency as well.
Currency TField::AsCurrency() const { return Currency(AsFloat()); }
void TField::SetAsCurrency(Currency value) { SetAsFloat(value.ToDouble()); }
bool TField::AsBoolean() const { AccessError("Boolean"); }
void TField::SetAsBoolean(bool) { AccessError("Boolean"); }
TDateTime TField::AsDateTime() const { AccessError("DateTime"); }
void TField::SetAsDateTime(TDateTime) { AccessError("DateTime"); }

Variant TField::Value() const {
  // Tested first because a typed accessor may return a plain zero for null, as AsDateTime does.
  if (IsNull()) return Null();
  return GetAsVariant();
}

void TField::SetValue(const Variant& value) {
  if (value.IsNull() || value.IsEmpty()) Clear();
  else SetVarValue(value);
}

// Must stay in step with SetVarValue: the same type groups use the same accessor pairs, so a value
// read can be written back.
Variant TField::GetAsVariant() const {
  switch (dataType_) {
    case ftString: case ftFixedChar: case ftWideString: case ftMemo: case ftFmtMemo:
    case ftBlob: case ftGraphic: case ftBytes: case ftVarBytes:
      return AsString();
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc:
      return AsInteger();
    case ftLargeint: return AsLargeInt();
    case ftBoolean: return AsBoolean();
    case ftFloat: case ftCurrency: return AsFloat();
    case ftBCD: return AsCurrency();
    // Marked as a date, since a bare TDateTime would end up in the variant as a number.
    case ftDate: case ftTime: case ftDateTime: return Variant::FromDate(AsDateTime());
    default: AccessError("Variant");
  }
}

void TField::SetVarValue(const Variant& value) {
  switch (dataType_) {
    case ftString: case ftFixedChar: case ftWideString: case ftMemo: case ftFmtMemo:
    case ftBlob: case ftGraphic: case ftBytes: case ftVarBytes:
      SetAsString(value.AsString()); break;
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc:
      SetAsInteger(value.AsInteger()); break;
    case ftLargeint: SetAsLargeInt(value.AsInt64()); break;
    case ftBoolean: SetAsBoolean(value.AsBoolean()); break;
    case ftFloat: case ftCurrency: SetAsFloat(value.AsDouble()); break;
    case ftBCD: SetAsCurrency(value.AsCurrency()); break;
    case ftDate: case ftTime: case ftDateTime: SetAsDateTime(value.AsDateTime()); break;
    default: AccessError("Variant");
  }
}

Variant TField::OldValue() const {
  if (!dataSet_) DatabaseError(FormatMessage(DBMessages::DataSetMissing, {DisplayName()}));
  // The dataset works out the value as if in the given state, so the field itself keeps no old
  // copy.
  return dataSet_->GetStateFieldValue(dsOldValue, const_cast<TField*>(this));
}

Variant TField::NewValue() const {
  if (!dataSet_) DatabaseError(FormatMessage(DBMessages::DataSetMissing, {DisplayName()}));
  return dataSet_->GetStateFieldValue(dsNewValue, const_cast<TField*>(this));
}

void TField::SetNewValue(const Variant& value) {
  if (!dataSet_) DatabaseError(FormatMessage(DBMessages::DataSetMissing, {DisplayName()}));
  dataSet_->SetStateFieldValue(dsNewValue, this, value);
}

void TField::Assign(TPersistent* Source) {
  if (!Source) {
    Clear();
    return;
  }
  if (auto* other = dynamic_cast<TField*>(Source)) {
    // Null is carried over as null and other values travel as text, so this field must be able to
    // parse what the source's AsString writes.
    if (other->IsNull()) Clear();
    else SetAsString(other->AsString());
    return;
  }
  TPersistent::Assign(Source);
}

// ---- TFields ----

TField* TFields::Fields(Integer index) const {
  if (index < 0 || index >= Count()) DatabaseError(DBMessages::FieldIndexError, dataSet_ ? dataSet_->Name() : String());
  return list_[static_cast<size_t>(index)];
}

void TFields::Add(TField* field) {
  list_.push_back(field);
  IndexName(field, true);
  field->dataSet_ = dataSet_;
  // Sent last, so listeners find the list, the index and the field's dataset_ already in
  // agreement.
  if (dataSet_) dataSet_->DataEvent(deFieldListChange, nullptr);
}

void TFields::Remove(TField* field) {
  // Fields usually leave from the end (an owner frees its components last first).
  auto it = std::find(list_.rbegin(), list_.rend(), field);
  if (it == list_.rend()) return;
  // A reverse iterator's base is one element further on, so with the match at the last of three,
  // base() is the end and next(it).base() is the match.
  list_.erase(std::next(it).base());
  // Uses the name the field has now, which must be the one it was indexed under; SetFieldName
  // calls Renamed to keep that true.
  UnindexName(field, field->FieldName());
  field->dataSet_ = nullptr;
  if (dataSet_ && !dataSet_->destroying_) dataSet_->DataEvent(deFieldListChange, nullptr);
}

void TFields::Clear() {
  // The fields are only unbound, not freed, and no event is sent.
  for (TField* field : list_) field->dataSet_ = nullptr;
  list_.clear();
  byName_.Clear();
}

Integer TFields::IndexOf(const TField* field) const {
  auto it = std::find(list_.begin(), list_.end(), field);
  return it == list_.end() ? -1 : static_cast<Integer>(it - list_.begin());
}

TField* TFields::FindField(const String& name) const {
  TNameEntry* entry = byName_.Find(name);
  if (!entry) return nullptr;
  // A null first means that a move, rename or removal left it unknown which field of this name
  // comes first. It is searched for once here and then remembered.
  if (!entry->first) {
    auto first = std::find_if(list_.begin(), list_.end(),
                              [&](const TField* field) { return SameText(field->FieldName(), name); });
    assert(first != list_.end());
    entry->first = *first;
  }
  return entry->first;
}

TField* TFields::FieldByName(const String& name) const {
  TField* field = FindField(name);
  if (!field) DatabaseError(FormatMessage(DBMessages::FieldNotFound, {name}), dataSet_ ? dataSet_->Name() : String());
  return field;
}

TField* TFields::FieldByNumber(Integer fieldNo) const {
  for (TField* field : list_)
    if (field->FieldNo() == fieldNo) return field;
  // Null when no field has the number; unlike FieldByName, this does not raise.
  return nullptr;
}

void TFields::SetFieldIndex(TField* field, Integer value) {
  Integer current = IndexOf(field);
  if (current < 0) return;
  // Of 4 fields, a request for position 9 moves the field to 3. The list holds at least this
  // field, so the bounds are in order.
  value = std::clamp(value, 0, Count() - 1);
  if (value == current) return;
  list_.erase(list_.begin() + current);
  // The position counts in the list without the field: moving A to 2 in A B C D goes through B C D
  // to B C A D.
  list_.insert(list_.begin() + value, field);
  // Only this field moved past others of its name, if it has any.
  TNameEntry* entry = byName_.Find(field->FieldName());
  assert(entry);
  if (entry->count > 1) entry->first = nullptr;
  if (dataSet_) dataSet_->DataEvent(deFieldListChange, nullptr);
}

void TFields::Renamed(TField* field, const String& previous) {
  // Frees the old name first, then enters the field under its current one; its place in the list
  // does not change.
  UnindexName(field, previous);
  IndexName(field, false);
}

void TFields::IndexName(TField* field, bool appended) {
  // A new entry starts with count 0 because the next line counts the field, whether or not the
  // name was there. Names can be shared, as SetDataSet skips the duplicate check for unnamed
  // fields.
  auto [entry, added] = byName_.TryEmplace(field->FieldName(), TNameEntry{field, 0});
  ++entry->count;
  // A field appended comes after those already of its name; one renamed may stand anywhere.
  if (!added && !appended) entry->first = nullptr;
}

void TFields::UnindexName(TField* field, const String& name) {
  TNameEntry* entry = byName_.Find(name);
  assert(entry);
  // With two fields under one name, removing the first leaves count 1 and first unknown until the
  // next FindField; removing the second leaves first as it is.
  if (--entry->count == 0) byName_.Erase(name);
  else if (entry->first == field) entry->first = nullptr;
}
