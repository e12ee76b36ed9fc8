/*
 * Keeps the list of field definitions and makes field objects from them. Update has the dataset
 * fill the list from its cursor when it is not current, and CreateField then turns a definition
 * into a field of the matching class. Name searches use an index stamped with the collection's
 * revision, which is rebuilt when the two differ.
 */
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
  // Indexed by the enum's value, so the entries must stay in the order of TFieldType. A value past
  // the end, or a negative one turned huge by the cast, gives "Unknown".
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

void TFieldDef::SetName(const String& value) {
  name_ = value;
  // The index is keyed by name, so a rename must discard it; the next IndexOf builds it anew.
  if (auto* defs = dynamic_cast<TFieldDefs*>(Collection())) defs->NamesChanged();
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
  // The two flags live in their own members and are taken out here, so that each is held once.
  // {faRequired, faFixed} sets required_, clears readOnly_ and keeps {faFixed}; Attributes puts
  // the set together again.
  otherAttributes_ = value - TFieldAttributes{faRequired, faReadonly};
}

void TFieldDef::Publish(TPublisher<TFieldDef>& p) {
  p.Property("Name", &TFieldDef::Name, &TFieldDef::SetName);
  p.Property("Attributes", &TFieldDef::Attributes, &TFieldDef::SetAttributes).Default({});
  p.Property("DataType", &TFieldDef::DataType, &TFieldDef::SetDataType).Default(ftUnknown);
  p.Property("Precision", &TFieldDef::Precision, &TFieldDef::SetPrecision).Default(0);
  p.Property("Size", &TFieldDef::Size, &TFieldDef::SetSize).Default(0);
}

namespace {

// A field of the class, owned by no one yet.
template <class T>
T* Made(std::unique_ptr<TField>& made) {
  // made owns the field, so a setter that throws in CreateField does not leak it; the typed
  // pointer returned is only for calling the class's own setters.
  auto* field = new T(nullptr);
  made.reset(field);
  return field;
}

}  // namespace

// The field is configured first, then handed to its owner, named, and bound to the dataset last.
// Without a dataset the result belongs to the caller. An unsupported type raises before any field
// exists.
TField* TFieldDef::CreateField(TDataSet* dataSet) const {
  std::unique_ptr<TField> made;
  switch (dataType_) {
    case ftString:
    case ftFixedChar: {
      auto* f = Made<TStringField>(made);
      f->SetSize(size_);
      f->SetFixedChar(dataType_ == ftFixedChar);
      break;
    }
    case ftWideString: {
      auto* f = Made<TWideStringField>(made);
      f->SetSize(size_);
      break;
    }
    case ftSmallint: Made<TSmallintField>(made); break;
    case ftInteger: Made<TIntegerField>(made); break;
    case ftWord: Made<TWordField>(made); break;
    case ftAutoInc: Made<TAutoIncField>(made); break;
    case ftLargeint: Made<TLargeintField>(made); break;
    case ftBoolean: Made<TBooleanField>(made); break;
    case ftFloat: Made<TFloatField>(made); break;
    case ftCurrency: Made<TCurrencyField>(made); break;
    case ftBCD: {
      auto* f = Made<TBCDField>(made);
      f->SetSize(size_);
      f->SetPrecision(precision_);
      break;
    }
    case ftDate: Made<TDateField>(made); break;
    case ftTime: Made<TTimeField>(made); break;
    case ftDateTime: Made<TDateTimeField>(made); break;
    case ftBytes: {
      auto* f = Made<TBytesField>(made);
      f->SetSize(size_);
      break;
    }
    case ftVarBytes: {
      auto* f = Made<TVarBytesField>(made);
      f->SetSize(size_);
      break;
    }
    case ftBlob: Made<TBlobField>(made); break;
    case ftMemo:
    case ftFmtMemo: Made<TMemoField>(made); break;
    case ftGraphic: Made<TGraphicField>(made); break;
    default:
      DatabaseError(FormatMessage(DBMessages::UnknownFieldType, {name_}), dataSet ? dataSet->Name() : String());
  }
  // The dataset takes the field only once it is whole, so that the notice of its coming
  // reaches the dataset as a field's.
  if (dataSet) dataSet->InsertComponent(made.get());
  // The name goes in while the field is still unbound, so SetFieldName merely stores it.
  // SetDataSet then checks it for duplicates and enters the field in the name index, which is why
  // it must come last.
  TField* field = made.release();
  field->SetFieldName(name_);
  field->SetRequired(required_);
  field->SetReadOnly(readOnly_);
  field->SetDataSet(dataSet);
  return field;
}

void TFieldDef::Assign(TPersistent* Source) {
  if (auto* def = dynamic_cast<TFieldDef*>(Source)) {
    // Goes through SetName, not name_, so that the owning collection drops its name index.
    SetName(def->name_);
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
  // Both checks come before anything is added, so a refused name leaves the list as it was.
  if (name.empty()) DatabaseError(DBMessages::FieldNameMissing);
  if (IndexOf(name) >= 0) DatabaseError(FormatMessage(DBMessages::DuplicateFieldName, {name}));
  // IndexOf left the positions current; they stay so if the new definition is the only change.
  const UInt64 before = Revision();
  TFieldDef* def = AddFieldDef();
  // Written directly because SetName would discard the index, and a run of Adds would then rebuild
  // it each time.
  def->name_ = name;
  def->dataType_ = dataType;
  def->size_ = size;
  def->required_ = required;
  // Definitions made by a program count as current, so Update will not read the cursor over them.
  updated_ = true;
  // If the revision was 7 and is now 8, only this definition came in, and the index is extended
  // and restamped. At 9, or if the index was dropped meanwhile, something else changed and the
  // next search rebuilds it.
  if (positionsRevision_ == before && Revision() == before + 1) {
    positions_.TryEmplace(name, Count() - 1);
    positionsRevision_ = Revision();
  } else {
    positionsRevision_.reset();
  }
  return def;
}

TFieldDef* TFieldDefs::AddFieldDef() {
  auto* def = static_cast<TFieldDef*>(TCollection::Add());
  // Counted after the item has joined, so the first definition gets number 1.
  def->fieldNo_ = Count();
  return def;
}

void TFieldDefs::Clear() {
  TCollection::Clear();
  // An emptied list is no longer current: the next Update reads the cursor again.
  updated_ = false;
}

TFieldDef* TFieldDefs::Items(Integer index) const {
  if (index < 0 || index >= Count()) DatabaseError(DBMessages::FieldIndexError);
  return ItemAs<TFieldDef>(index);
}

Integer TFieldDefs::IndexOf(const String& name) const {
  if (positionsRevision_ != Revision()) {
    positions_.Clear();
    // TryEmplace leaves an existing entry alone, so for names A, B, A the index holds A at 0 and B
    // at 1.
    for (Integer i = 0; i < Count(); ++i) positions_.TryEmplace(Items(i)->Name(), i);
    positionsRevision_ = Revision();
  }
  const Integer* position = positions_.Find(name);
  return position ? *position : -1;
}

TFieldDef* TFieldDefs::Find(const String& name) const {
  Integer index = IndexOf(name);
  if (index < 0) DatabaseError(FormatMessage(DBMessages::FieldDefNotFound, {name}));
  return Items(index);
}

void TFieldDefs::Update() {
  if (updated_ || !DataSet()) return;
  {
    // The inner block ends the internal update before updated_ is set, and the notice of the whole
    // batch is held back from the dataset.
    TInternalUpdate internal(*this);
    DataSet()->FieldDefsUpdate();
  }
  // Set after the read, because a Clear during it would leave the flag false.
  updated_ = true;
}

void TFieldDefs::Assign(TPersistent* Source) {
  if (auto* other = dynamic_cast<TFieldDefs*>(Source)) {
    // The base Clear leaves updated_ alone; it is copied from the source below. Each item's Assign
    // also replaces the number AddFieldDef gave it with the source's.
    TCollection::Clear();
    for (Integer i = 0; i < other->Count(); ++i) AddFieldDef()->Assign(other->Items(i));
    updated_ = other->updated_;
    return;
  }
  inherited::Assign(Source);
}
