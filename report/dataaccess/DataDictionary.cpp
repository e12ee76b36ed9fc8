// The dictionary reads its description through its pipelines every time it is asked, except
// for the current table's fields, which are read once per table and kept until the table
// changes.
#include "report/dataaccess/DataDictionary.h"

#include "platform/components/ClassRegistry.h"
#include "platform/components/TypInfo.h"
#include "platform/data/DataSetTypes.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/dataaccess/DataSettings.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/Field.h"
#include "report/foundation/ReportUtils.h"

namespace {

// A null or empty value reads as an empty text.
String ValueText(const Variant& aValue) {
  if (aValue.IsNull() || aValue.IsEmpty()) return String();
  return aValue.AsString();
}

// A flag column holds a text whose first letter is T for true. A genuine Boolean column is
// taken by its value, so that a site keeping its flags in Boolean fields is not read as all
// false.
bool FlagValue(const Variant& aValue) {
  if (aValue.VarType() == varBoolean) return aValue.AsBoolean();
  // Numbers and nulls end here as false, so a column holding the number 1 reads as not set.
  if (aValue.VarType() != varString && aValue.VarType() != varOleStr) return false;
  const String text = aValue.AsString();
  // One letter decides: "True" and "t" are true, while "Yes", "1" and " True" are false. The empty
  // test comes first because text[0] needs a character.
  return !text.empty() && (text[0] == 'T' || text[0] == 't');
}

// Copies through aCopy when the source is of the target's own map class. A null source or one of
// another class goes to TPersistent::Assign; the call is qualified because a virtual one would
// land in the map's own Assign and come back here without end.
template <class T>
void AssignNames(T* aTarget, TPersistent* aSource, void (*aCopy)(T&, const T&)) {
  if (auto* source = dynamic_cast<T*>(aSource)) {
    aCopy(*aTarget, *source);
    return;
  }
  aTarget->TPersistent::Assign(aSource);
}

}  // namespace

// ---- the column maps --------------------------------------------------------------------------

void TppTableFieldNames::Publish(TPublisher<TppTableFieldNames>& p) {
  p.Property("TableName", &TppTableFieldNames::TableName, &TppTableFieldNames::SetTableName);
  p.Property("TableAlias", &TppTableFieldNames::TableAlias, &TppTableFieldNames::SetTableAlias);
}

// dictionary_ is left alone, so the map still belongs to its own dictionary after the copy. A
// column added to the class has to be added here and in Publish as well.
void TppTableFieldNames::Assign(TPersistent* Source) {
  AssignNames<TppTableFieldNames>(this, Source, [](TppTableFieldNames& to, const TppTableFieldNames& from) {
    to.tableName_ = from.tableName_;
    to.tableAlias_ = from.tableAlias_;
  });
}

void TppFieldFieldNames::Publish(TPublisher<TppFieldFieldNames>& p) {
  p.Property("AutoSearch", &TppFieldFieldNames::AutoSearch, &TppFieldFieldNames::SetAutoSearch);
  p.Property("DataType", &TppFieldFieldNames::DataType, &TppFieldFieldNames::SetDataType);
  p.Property("FieldAlias", &TppFieldFieldNames::FieldAlias, &TppFieldFieldNames::SetFieldAlias);
  p.Property("FieldName", &TppFieldFieldNames::FieldName, &TppFieldFieldNames::SetFieldName);
  p.Property("Mandatory", &TppFieldFieldNames::Mandatory, &TppFieldFieldNames::SetMandatory);
  p.Property("Searchable", &TppFieldFieldNames::Searchable, &TppFieldFieldNames::SetSearchable);
  p.Property("Selectable", &TppFieldFieldNames::Selectable, &TppFieldFieldNames::SetSelectable);
  p.Property("Sortable", &TppFieldFieldNames::Sortable, &TppFieldFieldNames::SetSortable);
  p.Property("TableName", &TppFieldFieldNames::TableName, &TppFieldFieldNames::SetTableName);
}

void TppFieldFieldNames::Assign(TPersistent* Source) {
  AssignNames<TppFieldFieldNames>(this, Source, [](TppFieldFieldNames& to, const TppFieldFieldNames& from) {
    to.autoSearch_ = from.autoSearch_;
    to.dataType_ = from.dataType_;
    to.fieldAlias_ = from.fieldAlias_;
    to.fieldName_ = from.fieldName_;
    to.mandatory_ = from.mandatory_;
    to.searchable_ = from.searchable_;
    to.selectable_ = from.selectable_;
    to.sortable_ = from.sortable_;
    to.tableName_ = from.tableName_;
  });
}

void TppJoinFieldNames::Publish(TPublisher<TppJoinFieldNames>& p) {
  p.Property("TableName1", &TppJoinFieldNames::TableName1, &TppJoinFieldNames::SetTableName1);
  p.Property("TableName2", &TppJoinFieldNames::TableName2, &TppJoinFieldNames::SetTableName2);
  p.Property("JoinType", &TppJoinFieldNames::JoinType, &TppJoinFieldNames::SetJoinType);
  p.Property("FieldNames1", &TppJoinFieldNames::FieldNames1, &TppJoinFieldNames::SetFieldNames1);
  p.Property("FieldNames2", &TppJoinFieldNames::FieldNames2, &TppJoinFieldNames::SetFieldNames2);
  p.Property("Operators", &TppJoinFieldNames::Operators, &TppJoinFieldNames::SetOperators);
}

void TppJoinFieldNames::Assign(TPersistent* Source) {
  AssignNames<TppJoinFieldNames>(this, Source, [](TppJoinFieldNames& to, const TppJoinFieldNames& from) {
    to.tableName1_ = from.tableName1_;
    to.tableName2_ = from.tableName2_;
    to.joinType_ = from.joinType_;
    to.fieldNames1_ = from.fieldNames1_;
    to.fieldNames2_ = from.fieldNames2_;
    to.operators_ = from.operators_;
  });
}

// ---- the dictionary ---------------------------------------------------------------------------

TppDataDictionary::TppDataDictionary(TComponent* AOwner)
    : TppCommunicator(AOwner),
      builderSettings_(std::make_unique<TppBasicDataSettings>(this)),
      fieldFieldNames_(std::make_unique<TppFieldFieldNames>(this)),
      joinFieldNames_(std::make_unique<TppJoinFieldNames>(this)),
      tableFieldNames_(std::make_unique<TppTableFieldNames>(this)) {}

// Unlinks the three roles in turn, so a pipeline serving several of them loses its link with the
// last one. The join pipeline goes through LinkPipeline directly because SetJoinPipeline would
// also change autoJoin_.
TppDataDictionary::~TppDataDictionary() {
  FreeFields();
  SetTablePipeline(nullptr);
  SetFieldPipeline(nullptr);
  LinkPipeline(joinPipeline_, nullptr);
}

void TppDataDictionary::Publish(TPublisher<TppDataDictionary>& p) {
  p.Property("AllowManualJoins", &TppDataDictionary::AllowManualJoins, &TppDataDictionary::SetAllowManualJoins)
      .Default(false);
  p.Property("AutoJoin", &TppDataDictionary::AutoJoin, &TppDataDictionary::SetAutoJoin).Default(false);
  p.Property("BuilderSettings", &TppDataDictionary::BuilderSettings, &TppDataDictionary::SetBuilderSettings);
  p.Property("FieldFieldNames", &TppDataDictionary::FieldFieldNames, &TppDataDictionary::SetFieldFieldNames);
  p.Property("FieldPipeline", &TppDataDictionary::FieldPipeline, &TppDataDictionary::SetFieldPipeline);
  p.Property("JoinFieldNames", &TppDataDictionary::JoinFieldNames, &TppDataDictionary::SetJoinFieldNames);
  p.Property("JoinPipeline", &TppDataDictionary::JoinPipeline, &TppDataDictionary::SetJoinPipeline);
  p.Property("TableFieldNames", &TppDataDictionary::TableFieldNames, &TppDataDictionary::SetTableFieldNames);
  p.Property("TablePipeline", &TppDataDictionary::TablePipeline, &TppDataDictionary::SetTablePipeline);
  p.Property("UserName", [](TppDataDictionary& d) { return d.UserName(); },
             [](TppDataDictionary& d, const String& v) { d.SetUserName(v); });
  p.Property("UseTableOwnerName", &TppDataDictionary::UseTableOwnerName, &TppDataDictionary::SetUseTableOwnerName)
      .Default(false);
  // The default repeats the member's initial value in the header; change the two together.
  p.Property("ValidateFieldNames", &TppDataDictionary::ValidateFieldNames,
             &TppDataDictionary::SetValidateFieldNames)
      .Default(true);
  p.Property("ValidateTableNames", &TppDataDictionary::ValidateTableNames,
             &TppDataDictionary::SetValidateTableNames)
      .Default(true);
}

// This setter and the three below copy into the object created by the constructor and do not
// replace it, so a pointer obtained from the getter stays good for the dictionary's lifetime.
void TppDataDictionary::SetBuilderSettings(TppBasicDataSettings* value) { builderSettings_->Assign(value); }
void TppDataDictionary::SetTableFieldNames(TppTableFieldNames* value) { tableFieldNames_->Assign(value); }
void TppDataDictionary::SetFieldFieldNames(TppFieldFieldNames* value) { fieldFieldNames_->Assign(value); }
void TppDataDictionary::SetJoinFieldNames(TppJoinFieldNames* value) { joinFieldNames_->Assign(value); }

// aField is one of the three pipeline members, and it must take its new value before the old
// pipeline is tested, or the role being left would still count as a holder. With one pipeline as
// both table and field pipeline, clearing the table role keeps the link and clearing the field
// role then removes it.
void TppDataDictionary::LinkPipeline(TppDataPipeline*& aField, TppDataPipeline* aValue) {
  if (aField == aValue) return;
  // The same pipeline may serve two roles; the link goes only when no role holds it.
  TppDataPipeline* old = aField;
  aField = aValue;
  if (old && old != tablePipeline_ && old != fieldPipeline_ && old != joinPipeline_) RemoveNotify(old);
  if (aValue) AddNotify(aValue);
}

void TppDataDictionary::SetTablePipeline(TppDataPipeline* value) { LinkPipeline(tablePipeline_, value); }

void TppDataDictionary::SetFieldPipeline(TppDataPipeline* value) { LinkPipeline(fieldPipeline_, value); }

void TppDataDictionary::SetJoinPipeline(TppDataPipeline* value) {
  LinkPipeline(joinPipeline_, value);
  const auto state = ComponentState();
  // A layout stores AutoJoin as a property of its own. Without this return, reading the pipeline
  // reference could overwrite the stored value, depending on which of the two arrives last.
  if (state.Contains(csReading) || state.Contains(csLoading)) return;
  autoJoin_ = value != nullptr;
}

// The three tests are independent rather than chained because one pipeline may fill several roles,
// and a role left pointing at it would dangle. The members are cleared directly, since the
// pipeline itself is going away.
void TppDataDictionary::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  if (aOperation != ppopRemove) return;
  if (aCommunicator == tablePipeline_) tablePipeline_ = nullptr;
  if (aCommunicator == fieldPipeline_) fieldPipeline_ = nullptr;
  if (aCommunicator == joinPipeline_) joinPipeline_ = nullptr;
}

bool TppDataDictionary::IsUsable(TppDataPipeline* aPipeline) {
  if (!aPipeline) return false;
  if (aPipeline->GetActive()) return true;
  try {
    // A pipeline opened here is left open for the reads that follow; nothing in the dictionary
    // closes it again.
    aPipeline->Open();
  } catch (const std::exception&) {
    return false;
  }
  // A pipeline without data opens without an error but stays closed: nothing to read.
  return aPipeline->GetActive();
}

void TppDataDictionary::GetTables(TStrings& aNames, TStrings& aAliases) {
  aNames.Clear();
  aAliases.Clear();
  if (!IsUsable(tablePipeline_)) return;
  const String& nameColumn = tableFieldNames_->TableName();
  const String& aliasColumn = tableFieldNames_->TableAlias();
  // The walk moves the pipeline's own record position and leaves it at the end, so whoever shares
  // the pipeline finds it moved.
  for (tablePipeline_->First(); !tablePipeline_->GetEOF(); tablePipeline_->Next()) {
    // Both lists grow by one per row, a null alias adding an empty text, so the same index means
    // the same table in both.
    aNames.Add(ValueText(tablePipeline_->GetFieldValue(nameColumn)));
    aAliases.Add(ValueText(tablePipeline_->GetFieldValue(aliasColumn)));
  }
}

// The alias is cleared before the name is used, so the two arguments must not be the same string.
// It stays empty when the table pipeline is unusable or has no matching row.
void TppDataDictionary::GetTableAlias(const String& aTableName, String& aAlias) {
  aAlias.clear();
  if (!IsUsable(tablePipeline_)) return;
  tablePipeline_->First();
  if (!tablePipeline_->Locate(tableFieldNames_->TableName(), Variant(aTableName), loCaseInsensitive)) return;
  aAlias = ValueText(tablePipeline_->GetFieldValue(tableFieldNames_->TableAlias()));
}

// Destroys the cached TppField objects, so pointers obtained from GetField are dead after this.
// The cleared flag makes the next GetFieldCount or GetField read the pipeline again.
void TppDataDictionary::FreeFields() {
  fieldCache_.clear();
  fieldsLoaded_ = false;
}

void TppDataDictionary::SetCurrentTable(const String& aTableName) {
  // Compares the name as given, case included, with the name as kept. If "orders" is current and
  // "dbo.orders" arrives without UseTableOwnerName, the two differ: the cache is dropped and the
  // alias looked up again, although the name ends up as "orders" once more.
  if (aTableName == currentTableName_) return;
  if (fieldsLoaded_) FreeFields();
  String name = aTableName;
  if (!useTableOwnerName_) {
    String table, other;
    bool isExtension = false;
    ppStripOffTableName(aTableName, table, other, isExtension);
    // When the split reports an extension, the dot does not separate an owner from a table, so the
    // full name is kept.
    if (!isExtension) name = table;
  }
  currentTableName_ = name;
  // The lookup uses the shortened name, so the table pipeline has to list its tables in that same
  // form.
  GetTableAlias(currentTableName_, currentTableAlias_);
}

void TppDataDictionary::LoadFields() {
  // Set before anything can fail: a table whose pipelines are unusable counts as loaded with no
  // fields, and the pipelines are not tried again on each request. FreeFields is what allows
  // another attempt.
  fieldsLoaded_ = true;
  if (!IsUsable(tablePipeline_) || !IsUsable(fieldPipeline_)) return;
  const TppFieldFieldNames& columns = *fieldFieldNames_;
  const String tableKey = UpperCase(currentTableName_);
  const TTypeInfo* dataTypes = TypeInfo<TppDataType>();
  int number = 0;
  for (fieldPipeline_->First(); !fieldPipeline_->GetEOF(); fieldPipeline_->Next()) {
    // The field pipeline holds the rows of many tables and is not filtered beforehand, so the
    // whole of it is walked and rows of other tables are skipped, ignoring case.
    if (!SameText(ValueText(fieldPipeline_->GetFieldValue(columns.TableName())), currentTableName_)) continue;
    auto field = std::make_unique<TppField>(nullptr);
    // Unowned, so unique within the cache.
    field->SetName("ppField" + IntToStr(++number));
    field->SetTableAlias(currentTableAlias_);
    field->SetTableName(currentTableName_);
    field->SetFieldName(ValueText(fieldPipeline_->GetFieldValue(columns.FieldName())));
    field->SetFieldAlias(ValueText(fieldPipeline_->GetFieldValue(columns.FieldAlias())));
    field->SetSelectable(FlagValue(fieldPipeline_->GetFieldValue(columns.Selectable())));
    field->SetSearchable(FlagValue(fieldPipeline_->GetFieldValue(columns.Searchable())));
    field->SetSortable(FlagValue(fieldPipeline_->GetFieldValue(columns.Sortable())));
    field->SetSearch(FlagValue(fieldPipeline_->GetFieldValue(columns.AutoSearch())));
    field->SetMandatory(FlagValue(fieldPipeline_->GetFieldValue(columns.Mandatory())));
    // An empty type name leaves the field with the data type it was created with.
    if (const String typeName = ValueText(fieldPipeline_->GetFieldValue(columns.DataType())); !typeName.empty()) {
      const Byte type = ppGetEnumValue(dataTypes, typeName);
      // A name that is no data type leaves the type unknown rather than guessing one.
      field->SetDataType(type == 255 ? dtNotKnown : static_cast<TppDataType>(type));
    }
    // The parts are joined without a separator: table "Orders" and field "CustNo" give
    // "ORDERSCUSTNO". The key is built before the field is moved into the cache.
    String key = tableKey + UpperCase(field->FieldName());
    // Appending keeps the order of the pipeline's rows, which is the order GetField counts in, and
    // rows naming the same field twice give two entries.
    fieldCache_.emplace_back(std::move(key), std::move(field));
  }
}

int TppDataDictionary::GetFieldCount() {
  if (!fieldsLoaded_) LoadFields();
  return static_cast<int>(fieldCache_.size());
}

// The field remains owned by the cache, so the pointer lasts until the table changes or another
// dictionary is assigned.
TppField* TppDataDictionary::GetField(int aIndex) {
  if (!fieldsLoaded_) LoadFields();
  if (aIndex < 0 || aIndex >= static_cast<int>(fieldCache_.size())) return nullptr;
  return fieldCache_[static_cast<std::size_t>(aIndex)].second.get();
}

// The pipeline must have passed IsUsable, since it is used here without a test. The output
// arguments are written on a match alone; after false they hold what the caller put in. With
// aSwapped the two field lists change places: for a row Customer/Orders with fields "CustNo" and
// "BuyerNo", a request for Orders/Customer gets "BuyerNo" in list 1, the field of Orders.
bool TppDataDictionary::FindJoinRow(const String& aFirst, const String& aSecond, bool aSwapped, String& aJoinType,
                                    TStrings& aFieldNames1, TStrings& aFieldNames2, TStrings& aOperators) {
  const TppJoinFieldNames& columns = *joinFieldNames_;
  for (joinPipeline_->First(); !joinPipeline_->GetEOF(); joinPipeline_->Next()) {
    if (!SameText(ValueText(joinPipeline_->GetFieldValue(columns.TableName1())), aFirst)) continue;
    if (!SameText(ValueText(joinPipeline_->GetFieldValue(columns.TableName2())), aSecond)) continue;
    const String fields1 = ValueText(joinPipeline_->GetFieldValue(columns.FieldNames1()));
    const String fields2 = ValueText(joinPipeline_->GetFieldValue(columns.FieldNames2()));
    ppParseCommaList(aSwapped ? fields2 : fields1, aFieldNames1);
    ppParseCommaList(aSwapped ? fields1 : fields2, aFieldNames2);
    ppParseCommaList(ValueText(joinPipeline_->GetFieldValue(columns.Operators())), aOperators);
    aJoinType = ValueText(joinPipeline_->GetFieldValue(columns.JoinType()));
    return true;
  }
  return false;
}

bool TppDataDictionary::FindJoin(const String& aTableName1, const String& aTableName2, String& aJoinType,
                                 TStrings& aFieldNames1, TStrings& aFieldNames2, TStrings& aOperators) {
  if (!IsUsable(joinPipeline_)) return false;
  return FindJoinRow(aTableName1, aTableName2, false, aJoinType, aFieldNames1, aFieldNames2, aOperators);
}

bool TppDataDictionary::FindJoinEitherWay(const String& aTableName1, const String& aTableName2, String& aJoinType,
                                          TStrings& aFieldNames1, TStrings& aFieldNames2, TStrings& aOperators) {
  if (!IsUsable(joinPipeline_)) return false;
  // A row stored in the requested order wins over a reversed one wherever they stand, because the
  // second walk starts from the first record again and runs when the first walk found nothing.
  return FindJoinRow(aTableName1, aTableName2, false, aJoinType, aFieldNames1, aFieldNames2, aOperators) ||
         FindJoinRow(aTableName2, aTableName1, true, aJoinType, aFieldNames1, aFieldNames2, aOperators);
}

void TppDataDictionary::GetJoinTablePairs(TStrings& aTableNames1, TStrings& aTableNames2) {
  aTableNames1.Clear();
  aTableNames2.Clear();
  if (!IsUsable(joinPipeline_)) return;
  joinPipeline_->First();
  // State is a set of bits; with the no-records bit set both lists stay empty and no column is
  // read.
  if (joinPipeline_->State() & ppdaNoRecords) return;
  const TppJoinFieldNames& columns = *joinFieldNames_;
  for (; !joinPipeline_->GetEOF(); joinPipeline_->Next()) {
    aTableNames1.Add(ValueText(joinPipeline_->GetFieldValue(columns.TableName1())));
    aTableNames2.Add(ValueText(joinPipeline_->GetFieldValue(columns.TableName2())));
  }
}

void TppDataDictionary::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TppDataDictionary*>(Source);
  // A null source takes this path too. For a real dictionary the inherited Assign is not called,
  // so the user name is not among the things copied.
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  FreeFields();
  allowManualJoins_ = source->allowManualJoins_;
  autoJoin_ = source->autoJoin_;
  SetBuilderSettings(source->BuilderSettings());
  SetFieldFieldNames(source->FieldFieldNames());
  // Pipelines are shared, not copied: both dictionaries then refer to the same object, and this
  // one gets a notification link of its own.
  SetFieldPipeline(source->FieldPipeline());
  SetJoinFieldNames(source->JoinFieldNames());
  SetJoinPipeline(source->JoinPipeline());
  SetTableFieldNames(source->TableFieldNames());
  SetTablePipeline(source->TablePipeline());
  useTableOwnerName_ = source->useTableOwnerName_;
  validateFieldNames_ = source->validateFieldNames_;
  validateTableNames_ = source->validateTableNames_;
  // With the old name kept, SetCurrentTable for the same table would return early and leave an
  // alias that came from the previous table pipeline.
  currentTableName_.clear();
  currentTableAlias_.clear();
}
