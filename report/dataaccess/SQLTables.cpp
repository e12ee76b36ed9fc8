// The query's tables: selecting one by name, joining it to a table selected before it (on common
// field names, from the data dictionary or through the join dialog) and re-aliasing.
#include <atomic>
#include <unordered_set>

#include "platform/components/TypInfo.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/dataaccess/DataDictionary.h"
#include "report/dataaccess/SQL.h"
#include "report/foundation/ReportErrors.h"

namespace {

std::atomic<TdaJoinDialogFunction> joinDialogFunction{nullptr};

// An alias as recorded before re-aliasing: what came before its first "_1".
String CutAtFirstSuffix(const String& aAlias) {
  const std::size_t at = aAlias.find("_1");
  return at == String::npos ? aAlias : aAlias.substr(0, at);
}

}  // namespace

void daSetJoinDialogFunction(TdaJoinDialogFunction aFunction) { joinDialogFunction.store(aFunction); }

TdaJoinDialogFunction daGetJoinDialogFunction() { return joinDialogFunction.load(); }

TdaMetaFieldList TdaSQL::GetTableFields(const TdaTable* aTable) {
  TdaMetaFieldList fields;
  if (!aTable || !session_) return fields;
  daGetMetaDataManager().GetFields(session_, dataDictionary_, databaseName_, aTable->TableName(), aTable->SQLName(),
                                   fields);
  return fields;
}

std::unique_ptr<TdaField> TdaSQL::CreateFieldForTable(const TdaTable* aTable, const String& aFieldName) {
  if (!aTable) return nullptr;
  for (const auto& meta : GetTableFields(aTable)) {
    if (!SameText(meta->FieldName, aFieldName)) continue;
    auto field = std::make_unique<TdaField>(nullptr);
    field->SetTableName(aTable->FullName());
    field->SetTableAlias(aTable->TableAlias());
    field->SetTableSQLAlias(aTable->SQLAlias());
    field->SetFieldName(meta->FieldName);
    field->SetFieldAlias(meta->FieldAlias.empty() ? meta->FieldName : meta->FieldAlias);
    field->SetAlias(field->FieldAlias());
    field->SetSQLFieldName(meta->FieldName);
    field->SetDataType(meta->DataType);
    field->SetDisplayFormat(meta->DisplayFormat);
    field->SetDisplayWidth(meta->DisplayWidth);
    field->SetFieldLength(meta->FieldLength);
    field->SetAutoSearch(meta->AutoSearch);
    field->SetMandatory(meta->Mandatory);
    field->SetSearchable(meta->Searchable);
    field->SetSelectable(meta->Selectable);
    field->SetSortable(meta->Sortable);
    return field;
  }
  return nullptr;
}

TdaTable* TdaSQL::AddTableByName(const String& aFullName) {
  const bool joined = !selectedTables_.empty();
  auto* table = new TdaTable(this);
  String name;
  GetUniqueName(table, name);
  table->SetName(name);
  table->SetTableName(aFullName);
  String alias;
  if (session_) daGetMetaDataManager().GetTableAlias(session_, dataDictionary_, databaseName_, table->FullName(), alias);
  table->SetAlias(alias.empty() ? table->TableName() : alias);
  table->SetTableAlias(MakeUniqueTableAlias(table));
  table->SetSQLAlias(MakeTableSQLAlias(table));
  table->SetJoinType(joined ? dajtInner : dajtNone);
  table->SetParent(this);
  if (session_) {
    const Integer length = daGetMetaDataManager().GetMaxFieldAliasLength(session_, dataDictionary_, databaseName_,
                                                                         table->FullName());
    if (length > maxSQLFieldAliasLength_) maxSQLFieldAliasLength_ = length;
  }
  return table;
}

bool TdaSQL::JoinTables(TdaTable* aExisting, TdaTable* aNew) {
  if (dataDictionary_ && dataDictionary_->AutoJoin()) {
    JoinFromDataDictionary(aExisting, aNew);
    if (aNew->JoinCount() > 0 || !dataDictionary_->AllowManualJoins()) return true;
  }
  JoinOnCommonFieldNames(aExisting, aNew);
  return ShowJoinDialog(aExisting->SQLAlias(), aNew->SQLAlias());
}

void TdaSQL::JoinOnCommonFieldNames(TdaTable* aExisting, TdaTable* aNew) {
  if (!aExisting || !aNew || aExisting->TableName().empty() || aNew->TableName().empty()) return;
  aNew->SetJoinType(dajtInner);
  // A table joined to itself would be joined on every field: the user says how instead.
  if (aExisting->TableName() == aNew->TableName()) return;
  std::unordered_set<String> newNames;
  for (const auto& meta : GetTableFields(aNew)) newNames.insert(AnsiUpperCase(meta->FieldName));
  for (const auto& meta : GetTableFields(aExisting))
    if (newNames.count(AnsiUpperCase(meta->FieldName)))
      aNew->AddJoin(aExisting, meta->FieldName, meta->FieldName, dajoEqual);
}

void TdaSQL::JoinFromDataDictionary(TdaTable* aExisting, TdaTable* aNew) {
  if (!dataDictionary_ || !aExisting || !aNew) return;
  String joinType;
  TStringList existingFields;
  TStringList newFields;
  TStringList operators;
  if (!dataDictionary_->FindJoin(aExisting->FullName(), aNew->FullName(), joinType, existingFields, newFields,
                                 operators))
    return;
  const Int64 type = GetEnumValue(KovarEnumTypeInfo(static_cast<TdaJoinType*>(nullptr)), joinType);
  if (type >= dajtNone && type <= dajtRightOuter) aNew->SetJoinType(static_cast<TdaJoinType>(type));
  for (int k = 0; k < existingFields.Count() && k < newFields.Count(); ++k)
    aNew->AddJoin(aExisting, existingFields[k], newFields[k],
                  daParseJoinOperator(k < operators.Count() ? Trim(operators[k]) : String()));
}

bool TdaSQL::ShowJoinDialog(const String& aExistingSQLAlias, const String& aNewSQLAlias) {
  TdaJoinDialogFunction dialog = daGetJoinDialogFunction();
  if (!dialog) return true;
  return dialog(this, aExistingSQLAlias, aNewSQLAlias);
}

void TdaSQL::RebuildTableSQLAliases() {
  if (!aliasManager_) aliasManager_ = std::make_unique<TdaTableAliasManager>();
  const String name = Name();
  for (int i = 0; i < SelectedTableCount(); ++i) {
    TdaTable* table = SelectedTables(i);
    const String oldAlias = CutAtFirstSuffix(table->SQLAlias());
    table->SetSQLAlias(String());
    table->SetSQLAlias(MakeTableSQLAlias(table));
    aliasManager_->Add(name, oldAlias, table->SQLAlias(), table);
  }
  for (int i = 0; i < SelectedTableCount(); ++i) {
    TdaTable* table = SelectedTables(i);
    for (int j = 0; j < table->JoinCount(); ++j) {
      TdaTableJoin* join = table->Joins(j);
      if (TdaField* own = join->OwnField())
        own->SetTableSQLAlias(aliasManager_->MapAlias(name, CutAtFirstSuffix(own->TableSQLAlias())));
      TdaField* other = join->OtherField();
      if (!other) continue;
      if (!other->TableSQLAlias().empty()) {
        other->SetTableSQLAlias(aliasManager_->MapAlias(name, CutAtFirstSuffix(other->TableSQLAlias())));
      } else {
        const int at = IndexOfSelectedTable(other->TableName());
        if (at >= 0) other->SetTableSQLAlias(SelectedTables(at)->SQLAlias());
      }
    }
  }
}

void TdaSQL::UpdateFieldForNewTableAlias(TdaField* aField) {
  if (!aField) return;
  TdaTable* table =
      aliasManager_ ? aliasManager_->FindTable(Name(), CutAtFirstSuffix(aField->TableSQLAlias())) : nullptr;
  if (table) {
    aField->SetTableSQLAlias(table->SQLAlias());
    return;
  }
  if (!FindTableBySQLAlias(aField->TableSQLAlias()))
    throw EDataError("TdaSQL.UpdateFieldForNewTableAlias: Unable to load SQL object, field: '" + aField->FieldName() +
                     "'" + " cannot be mapped to table: " + "'" + aField->TableSQLAlias() + "'");
}

void TdaSQL::UpdateFieldsForNewTableAliases() {
  for (auto* list : {&selectFields_, &groupByFields_, &orderByFields_, &calculations_})
    for (TppRelative* item : *list) UpdateFieldForNewTableAlias(static_cast<TdaField*>(item));
  for (int i = 0; i < CriteriaCount(); ++i) UpdateFieldForNewTableAlias(Criteria(i)->Field());
}
