#include "platform/data/FieldDefs.h"

#include "platform/data/BinaryFields.h"
#include "platform/data/BlobFields.h"
#include "platform/data/BooleanField.h"
#include "platform/data/DataSet.h"
#include "platform/data/DateTimeFields.h"
#include "platform/data/NumericFields.h"
#include "platform/data/StringFields.h"
#include "platform/runtime/Strings.h"

const char* FieldTypeName(TFieldType type) {
  static const char* const names[] = {
      "Unknown", "String", "SmallInt", "Integer", "Word", "Boolean", "Float", "Currency", "BCD",
      "Date", "Time", "DateTime", "Bytes", "VarBytes", "AutoInc", "Blob", "Memo", "Graphic",
      "FmtMemo", "ParadoxOle", "DBaseOle", "TypedBinary", "Cursor", "FixedChar", "WideString",
      "LargeInt", "ADT", "Array", "Reference", "DataSet", "OraBlob", "OraClob", "Variant",
      "Interface", "IDispatch", "Guid"};
  auto index = static_cast<size_t>(type);
  return index < sizeof names / sizeof names[0] ? names[index] : "Unknown";
}

TFieldDef::TFieldDef(TFieldDefs* owner, const String& name, TFieldType dataType, Integer size, bool required,
                     Integer fieldNo)
    : owner_(owner), name_(name), dataType_(dataType), size_(size), fieldNo_(fieldNo), required_(required) {}

Integer TFieldDef::Index() const {
  if (!owner_) return -1;
  for (Integer i = 0; i < owner_->Count(); ++i)
    if (owner_->Items(i) == this) return i;
  return -1;
}

TField* TFieldDef::CreateField(TDataSet* dataSet) const {
  TField* field = nullptr;
  switch (dataType_) {
    case ftString:
    case ftFixedChar: {
      auto* f = new TStringField(dataSet);
      f->SetSize(size_);
      f->SetFixedChar(dataType_ == ftFixedChar);
      field = f;
      break;
    }
    case ftWideString: {
      auto* f = new TWideStringField(dataSet);
      f->SetSize(size_);
      field = f;
      break;
    }
    case ftSmallint: field = new TSmallintField(dataSet); break;
    case ftInteger: field = new TIntegerField(dataSet); break;
    case ftWord: field = new TWordField(dataSet); break;
    case ftAutoInc: field = new TAutoIncField(dataSet); break;
    case ftLargeint: field = new TLargeintField(dataSet); break;
    case ftBoolean: field = new TBooleanField(dataSet); break;
    case ftFloat: field = new TFloatField(dataSet); break;
    case ftCurrency: field = new TCurrencyField(dataSet); break;
    case ftBCD: {
      auto* f = new TBCDField(dataSet);
      f->SetSize(size_);
      f->SetPrecision(precision_);
      field = f;
      break;
    }
    case ftDate: field = new TDateField(dataSet); break;
    case ftTime: field = new TTimeField(dataSet); break;
    case ftDateTime: field = new TDateTimeField(dataSet); break;
    case ftBytes: {
      auto* f = new TBytesField(dataSet);
      f->SetSize(size_);
      field = f;
      break;
    }
    case ftVarBytes: {
      auto* f = new TVarBytesField(dataSet);
      f->SetSize(size_);
      field = f;
      break;
    }
    case ftBlob: field = new TBlobField(dataSet); break;
    case ftMemo:
    case ftFmtMemo: field = new TMemoField(dataSet); break;
    case ftGraphic: field = new TGraphicField(dataSet); break;
    default:
      DatabaseError(FormatMessage(DBMessages::UnknownFieldType, {name_}), dataSet ? dataSet->Name() : String());
  }
  field->SetFieldName(name_);
  field->SetRequired(required_);
  field->SetReadOnly(readOnly_);
  field->SetDataSet(dataSet);
  return field;
}

void TFieldDef::AssignTo(TPersistent* Dest) {
  if (auto* def = dynamic_cast<TFieldDef*>(Dest)) {
    def->name_ = name_;
    def->dataType_ = dataType_;
    def->size_ = size_;
    def->precision_ = precision_;
    def->required_ = required_;
    def->readOnly_ = readOnly_;
    def->fieldNo_ = fieldNo_;
    return;
  }
  TPersistent::AssignTo(Dest);
}

TFieldDef* TFieldDefs::Add(const String& name, TFieldType dataType, Integer size, bool required) {
  if (name.empty()) DatabaseError(DBMessages::FieldNameMissing);
  if (IndexOf(name) >= 0) DatabaseError(FormatMessage(DBMessages::DuplicateFieldName, {name}));
  items_.push_back(std::make_unique<TFieldDef>(this, name, dataType, size, required, Count() + 1));
  updated_ = true;
  return items_.back().get();
}

TFieldDef* TFieldDefs::AddFieldDef() {
  items_.push_back(std::make_unique<TFieldDef>(this, String(), ftUnknown, 0, false, Count() + 1));
  return items_.back().get();
}

void TFieldDefs::Clear() {
  items_.clear();
  updated_ = false;
}

TFieldDef* TFieldDefs::Items(Integer index) const {
  if (index < 0 || index >= Count()) DatabaseError(DBMessages::FieldIndexError);
  return items_[static_cast<size_t>(index)].get();
}

Integer TFieldDefs::IndexOf(const String& name) const {
  for (Integer i = 0; i < Count(); ++i)
    if (SameText(items_[static_cast<size_t>(i)]->Name(), name)) return i;
  return -1;
}

TFieldDef* TFieldDefs::Find(const String& name) const {
  Integer index = IndexOf(name);
  if (index < 0) DatabaseError(FormatMessage(DBMessages::FieldDefNotFound, {name}));
  return Items(index);
}

void TFieldDefs::Update() {
  if (updated_ || !dataSet_) return;
  dataSet_->FieldDefsUpdate();
  updated_ = true;
}

void TFieldDefs::Assign(TPersistent* Source) {
  if (auto* other = dynamic_cast<TFieldDefs*>(Source)) {
    Clear();
    for (const auto& item : other->items_) {
      TFieldDef* def = AddFieldDef();
      item->AssignTo(def);
      def->owner_ = this;
    }
    updated_ = other->updated_;
    return;
  }
  TPersistent::Assign(Source);
}
