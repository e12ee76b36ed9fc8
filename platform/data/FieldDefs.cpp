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

TFieldDef::TFieldDef(TCollection* Collection) : TCollectionItem(Collection) {
  // Definitions number the cursor's fields in the order they are added (or read).
  if (Collection) fieldNo_ = Collection->Count();
}

TFieldAttributes TFieldDef::Attributes() const {
  TFieldAttributes result = otherAttributes_;
  if (required_) result.Include(faRequired);
  if (readOnly_) result.Include(faReadonly);
  return result;
}

void TFieldDef::SetAttributes(TFieldAttributes value) {
  required_ = value.Contains(faRequired);
  readOnly_ = value.Contains(faReadonly);
  otherAttributes_ = value - TFieldAttributes{faRequired, faReadonly};
}

void TFieldDef::Publish(TPublisher<TFieldDef>& p) {
  p.Property("Name", &TFieldDef::Name, &TFieldDef::SetName);
  p.Property("Attributes", &TFieldDef::Attributes, &TFieldDef::SetAttributes).Default({});
  p.Property("DataType", &TFieldDef::DataType, &TFieldDef::SetDataType).Default(ftUnknown);
  p.Property("Precision", &TFieldDef::Precision, &TFieldDef::SetPrecision).Default(0);
  p.Property("Size", &TFieldDef::Size, &TFieldDef::SetSize).Default(0);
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

void TFieldDef::Assign(TPersistent* Source) {
  if (auto* def = dynamic_cast<TFieldDef*>(Source)) {
    name_ = def->name_;
    dataType_ = def->dataType_;
    size_ = def->size_;
    precision_ = def->precision_;
    required_ = def->required_;
    readOnly_ = def->readOnly_;
    otherAttributes_ = def->otherAttributes_;
    fieldNo_ = def->fieldNo_;
    return;
  }
  inherited::Assign(Source);
}

TFieldDefs::TFieldDefs(TDataSet* dataSet) : TDefCollection(dataSet, TFieldDef::StaticClass()) {}

TFieldDef* TFieldDefs::Add(const String& name, TFieldType dataType, Integer size, bool required) {
  if (name.empty()) DatabaseError(DBMessages::FieldNameMissing);
  if (IndexOf(name) >= 0) DatabaseError(FormatMessage(DBMessages::DuplicateFieldName, {name}));
  TFieldDef* def = AddFieldDef();
  def->name_ = name;
  def->dataType_ = dataType;
  def->size_ = size;
  def->required_ = required;
  updated_ = true;
  return def;
}

TFieldDef* TFieldDefs::AddFieldDef() {
  auto* def = static_cast<TFieldDef*>(TCollection::Add());
  def->fieldNo_ = Count();
  return def;
}

void TFieldDefs::Clear() {
  TCollection::Clear();
  updated_ = false;
}

TFieldDef* TFieldDefs::Items(Integer index) const {
  if (index < 0 || index >= Count()) DatabaseError(DBMessages::FieldIndexError);
  return ItemAs<TFieldDef>(index);
}

Integer TFieldDefs::IndexOf(const String& name) const { return IndexOfName<TFieldDef>(name); }

TFieldDef* TFieldDefs::Find(const String& name) const {
  Integer index = IndexOf(name);
  if (index < 0) DatabaseError(FormatMessage(DBMessages::FieldDefNotFound, {name}));
  return Items(index);
}

void TFieldDefs::Update() {
  if (updated_ || !DataSet()) return;
  {
    TInternalUpdate internal(*this);
    DataSet()->FieldDefsUpdate();
  }
  updated_ = true;
}

void TFieldDefs::Assign(TPersistent* Source) {
  if (auto* other = dynamic_cast<TFieldDefs*>(Source)) {
    TCollection::Clear();
    for (Integer i = 0; i < other->Count(); ++i) AddFieldDef()->Assign(other->Items(i));
    updated_ = other->updated_;
    return;
  }
  inherited::Assign(Source);
}
