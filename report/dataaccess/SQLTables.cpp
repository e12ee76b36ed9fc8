// The query's tables: selecting one by name, joining it to a table selected before it (on common
// field names, from the data dictionary or through the join dialog) and re-aliasing.
#include <algorithm>
#include <atomic>
#include <unordered_map>
#include <unordered_set>

#include "platform/components/TypInfo.h"
#include "platform/runtime/Lists.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/dataaccess/DataDictionary.h"
#include "report/dataaccess/SQL.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ReportUtils.h"

namespace {

// Process-wide hook that is null until one is registered; ShowJoinDialog then accepts the joins as
// they stand. It is atomic so that registering and reading it from different threads is not a data
// race.
std::atomic<TdaJoinDialogFunction> joinDialogFunction{nullptr};

// An alias as recorded before re-aliasing: what came before its first "_1".
String CutAtFirstSuffix(const String& aAlias) {
  // The cut falls at the first "_1" anywhere, digits after it included: "orders_1" and "orders_12"
  // both give "orders", while "orders_2" stays whole. Recording and lookup must use this same cut
  // or the keys would not meet.
  const std::size_t at = aAlias.find("_1");
  return at == String::npos ? aAlias : aAlias.substr(0, at);
}

}  // namespace

void daSetJoinDialogFunction(TdaJoinDialogFunction aFunction) { joinDialogFunction.store(aFunction); }

TdaJoinDialogFunction daGetJoinDialogFunction() { return joinDialogFunction.load(); }

// Without a table or a session the result is an empty list, not an error, so the loops in the
// callers simply do nothing.
TdaMetaFieldList TdaSQL::GetMetaFields(const TdaTable* aTable) {
  TdaMetaFieldList fields;
  if (!aTable || !session_) return fields;
  daGetMetaDataManager().GetFields(session_, dataDictionary_, databaseName_, aTable->TableName(), aTable->SQLName(),
                                   fields);
  return fields;
}

// The field is made without an owner component, so the caller's unique_ptr alone holds it. A null
// table leaves the table name and both table aliases unset.
std::unique_ptr<TdaField> TdaSQL::CreateFieldFromMetaField(const TdaMetaField& aMetaField, const TdaTable* aTable) {
  auto field = std::make_unique<TdaField>(nullptr);
  if (aTable) {
    field->SetTableName(aTable->FullName());
    field->SetTableAlias(aTable->TableAlias());
    field->SetTableSQLAlias(aTable->SQLAlias());
  }
  field->SetFieldName(aMetaField.FieldName);
  field->SetFieldAlias(aMetaField.FieldAlias.empty() ? aMetaField.FieldName : aMetaField.FieldAlias);
  // Read back from the field so that the fallback above applies here too: a column with no alias
  // in the meta data gets its field name as both.
  field->SetAlias(field->FieldAlias());
  field->SetSQLFieldName(aMetaField.FieldName);
  field->SetDataType(aMetaField.DataType);
  field->SetDisplayFormat(aMetaField.DisplayFormat);
  field->SetDisplayWidth(aMetaField.DisplayWidth);
  field->SetFieldLength(aMetaField.FieldLength);
  field->SetAutoSearch(aMetaField.AutoSearch);
  field->SetMandatory(aMetaField.Mandatory);
  field->SetSearchable(aMetaField.Searchable);
  field->SetSelectable(aMetaField.Selectable);
  field->SetSortable(aMetaField.Sortable);
  return field;
}

// One new field per meta field, in the order the meta data lists them. The caller owns them, and
// callers that pass them on as raw pointers have to release them first.
std::vector<std::unique_ptr<TdaField>> TdaSQL::GetTableFields(const TdaTable* aTable) {
  std::vector<std::unique_ptr<TdaField>> fields;
  for (const auto& meta : GetMetaFields(aTable)) fields.push_back(CreateFieldFromMetaField(*meta, aTable));
  return fields;
}

// Finds the field without regard to case and builds just that one. The table's whole field list is
// read on each call, so for many fields of one table GetTableFields is cheaper. Null means no
// table or no such field.
std::unique_ptr<TdaField> TdaSQL::CreateFieldForTable(const TdaTable* aTable, const String& aFieldName) {
  if (!aTable) return nullptr;
  for (const auto& meta : GetMetaFields(aTable))
    if (SameText(meta->FieldName, aFieldName)) return CreateFieldFromMetaField(*meta, aTable);
  return nullptr;
}

// The query owns the new table as its component, but it is not yet among the selected tables: the
// callers fill in its names and aliases first and then call SetParent.
TdaTable* TdaSQL::NewSelectedTable() {
  auto* table = new TdaTable(this);
  String name;
  GetUniqueName(table, name);
  table->SetName(name);
  return table;
}

TdaTable* TdaSQL::AddTableByName(const String& aFullName) {
  // Taken before the new table exists, so it tells whether there was an earlier table to join to.
  const bool joined = !selectedTables_.empty();
  TdaTable* table = NewSelectedTable();
  table->SetTableName(aFullName);
  String alias;
  if (session_) daGetMetaDataManager().GetTableAlias(session_, dataDictionary_, databaseName_, table->FullName(), alias);
  table->SetAlias(alias.empty() ? table->TableName() : alias);
  table->SetTableAlias(MakeUniqueTableAlias(table));
  table->SetSQLAlias(MakeTableSQLAlias(table));
  // Sets just the kind of join. No join fields are added here and no dialog is shown, unlike
  // AddTable.
  table->SetJoinType(joined ? dajtInner : dajtNone);
  table->SetParent(this);
  if (session_) {
    const Integer length = daGetMetaDataManager().GetMaxFieldAliasLength(session_, dataDictionary_, databaseName_,
                                                                         table->FullName());
    // The limit only grows here: with 30 recorded, a table reporting 20 leaves it at 30 and one
    // reporting 64 raises it.
    if (length > maxSQLFieldAliasLength_) maxSQLFieldAliasLength_ = length;
  }
  return table;
}

// False means that the dialog turned the join down, and AddTable then takes the new table back.
// Both tables need their SQL aliases before the call, since the dialog is told of them by alias.
bool TdaSQL::JoinTables(TdaTable* aExisting, TdaTable* aNew) {
  if (dataDictionary_ && dataDictionary_->AutoJoin()) {
    JoinFromDataDictionary(aExisting, aNew);
    // Joins found in the dictionary are final and skip the dialog. If it found none, the common
    // field names are tried only where manual joins are allowed.
    if (aNew->JoinCount() > 0 || !dataDictionary_->AllowManualJoins()) return true;
  }
  JoinOnCommonFieldNames(aExisting, aNew);
  return ShowJoinDialog(aExisting->SQLAlias(), aNew->SQLAlias());
}

// Collects the new table's field names in a set and walks the existing table's fields against it,
// so the joins come in the existing table's field order. With OrderID, CustID on one side and
// CUSTID, Name on the other, one join results, and both its sides are spelled CustID.
void TdaSQL::JoinOnCommonFieldNames(TdaTable* aExisting, TdaTable* aNew) {
  if (!aExisting || !aNew || aExisting->TableName().empty() || aNew->TableName().empty()) return;
  // Set ahead of the self-join test, so a table joined to itself is an inner join too, though it
  // gets no join fields here.
  aNew->SetJoinType(dajtInner);
  // A table joined to itself would be joined on every field: the user says how instead.
  if (aExisting->TableName() == aNew->TableName()) return;
  std::unordered_set<String> newNames;
  for (const auto& meta : GetMetaFields(aNew)) newNames.insert(AnsiUpperCase(meta->FieldName));
  for (const auto& meta : GetMetaFields(aExisting))
    if (newNames.count(AnsiUpperCase(meta->FieldName)))
      aNew->AddJoin(aExisting, meta->FieldName, meta->FieldName, dajoEqual);
}

// Leaves the new table untouched when the dictionary knows no join for the pair; JoinTables sees
// that from the join count.
void TdaSQL::JoinFromDataDictionary(TdaTable* aExisting, TdaTable* aNew) {
  if (!dataDictionary_ || !aExisting || !aNew) return;
  String joinType;
  TStringList existingFields;
  TStringList newFields;
  TStringList operators;
  if (!dataDictionary_->FindJoin(aExisting->FullName(), aNew->FullName(), joinType, existingFields, newFields,
                                 operators))
    return;
  // The dictionary gives the join type as the name of an enum value. One that yields nothing from
  // dajtNone to dajtRightOuter leaves the table's join type as it was.
  const Int64 type = GetEnumValue(KovarEnumTypeInfo(static_cast<TdaJoinType*>(nullptr)), joinType);
  if (type >= dajtNone && type <= dajtRightOuter) aNew->SetJoinType(static_cast<TdaJoinType>(type));
  // Fields pair up by position, and the shorter list ends the loop. Operators may run short: with
  // two field pairs and one operator, the second pair's operator is parsed from an empty string.
  for (int k = 0; k < existingFields.Count() && k < newFields.Count(); ++k)
    aNew->AddJoin(aExisting, existingFields[k], newFields[k],
                  daParseJoinOperator(k < operators.Count() ? Trim(operators[k]) : String()));
}

bool TdaSQL::ShowJoinDialog(const String& aExistingSQLAlias, const String& aNewSQLAlias) {
  TdaJoinDialogFunction dialog = daGetJoinDialogFunction();
  if (!dialog) return true;
  return dialog(this, aExistingSQLAlias, aNewSQLAlias);
}

// Gives the selected tables fresh SQL aliases and records old to new in the alias manager, then
// carries the joins over. It has to run before UpdateFieldsForNewTableAliases, which finds the
// tables for the remaining fields through those records.
void TdaSQL::RebuildTableSQLAliases() {
  if (!aliasManager_) aliasManager_ = std::make_unique<TdaTableAliasManager>();
  // The records are filed under the query's name, and UpdateFieldForNewTableAlias looks them up by
  // it, so the name must not change between the two.
  const String name = Name();
  // Every old alias is dropped first, so none of them blocks a table's fresh one.
  std::vector<String> oldAliases;
  for (int i = 0; i < SelectedTableCount(); ++i) {
    oldAliases.push_back(CutAtFirstSuffix(SelectedTables(i)->SQLAlias()));
    SelectedTables(i)->SetSQLAlias(String());
  }
  for (int i = 0; i < SelectedTableCount(); ++i) {
    TdaTable* table = SelectedTables(i);
    table->SetSQLAlias(MakeTableSQLAlias(table));
    aliasManager_->Add(name, oldAliases[static_cast<std::size_t>(i)], table->SQLAlias(), table);
  }
  // A separate pass, because a join may refer to a table anywhere in the selection and the mapping
  // must be complete before it is used.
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
        // A join field that carries no alias is matched by table name instead and takes that
        // table's new alias; if the table is not selected, it stays empty.
        const int at = IndexOfSelectedTable(other->TableName());
        if (at >= 0) other->SetTableSQLAlias(SelectedTables(at)->SQLAlias());
      }
    }
  }
}

// Tries the recorded old alias first. With no record, an alias that already names a table of the
// query is left alone, and one that names none raises EDataError, as the field would read from a
// table the query does not have.
void TdaSQL::UpdateFieldForNewTableAlias(TdaField* aField) {
  // A calculation over no table (COUNT(*), an expression) has no alias to carry over.
  if (!aField || aField->TableSQLAlias().empty()) return;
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
  for (int i = 0; i < LinkCount(); ++i) {
    UpdateFieldForNewTableAlias(Links(i)->DetailField());
    // The master field belongs to the master query, so it is mapped with that query's name and
    // alias manager, not with this one's.
    if (masterSQL_) masterSQL_->UpdateFieldForNewTableAlias(Links(i)->MasterField());
  }
}

// ---- selecting and removing tables ------------------------------------------------------------

TdaTable* TdaSQL::AddTable(int aIndex, int aJoinTo) {
  // Raises on an index out of range, before anything has changed. The entry stays in the
  // all-tables list; the selected table is a copy of it.
  TdaTable* available = AvailableTables(aIndex);
  // A dictionary that joins tables itself names the partner; a table it joins to none of the
  // selection would be a cross product.
  if (aJoinTo < 0 && SelectedTableCount() > 0 && dataDictionary_ && dataDictionary_->AutoJoin()) {
    aJoinTo = JoinPartnerIndex(available);
    if (aJoinTo < 0 && !AllowsManualJoins()) return nullptr;
  }
  // Read before the new table can mark the query as modified, so that taking it back clears the
  // mark only if there were no earlier unsaved changes.
  const bool wasModified = modified_;
  TdaTable* table = NewSelectedTable();
  // A table refused or failing to join (its fields cannot be read, the dictionary or the dialog
  // raises) goes again: the query is as it was, the entry back at its place in the stale lists.
  auto takeBack = [&] {
    delete table;
    if (!wasModified) ClearModified();
  };
  try {
    table->Assign(available);
    table->SetJoinType(dajtNone);
    String alias;
    if (session_)
      daGetMetaDataManager().GetTableAlias(session_, dataDictionary_, databaseName_, table->FullName(), alias);
    if (!alias.empty()) table->SetAlias(alias);
    table->SetTableAlias(MakeUniqueTableAlias(table));
    table->SetSQLAlias(MakeTableSQLAlias(table));
    table->SetParent(this);
    const int count = SelectedTableCount();
    if (count > 1) {
      // The count already includes the new table, which is last, so a partner must lie below count
      // - 1. With two tables selected before, the count is 3: 0 and 1 are taken as given, while -1
      // or 2 falls back to index 1, the table selected just before.
      TdaTable* partner = aJoinTo >= 0 && aJoinTo < count - 1 ? SelectedTables(aJoinTo) : SelectedTables(count - 2);
      if (!JoinTables(partner, table)) {
        takeBack();
        return nullptr;
      }
    }
  } catch (...) {
    takeBack();
    throw;
  }
  InvalidateLists(false);
  UpdateJoinableFlags();
  // Only an empty pipeline name is filled, so later tables do not rename it.
  if (dataPipelineName_.empty()) SetDataPipelineName(ppTextToIdentifier(table->TableAlias()));
  return table;
}

// Removes the tables joined to this one, and those joined to them, before the table itself. With
// details joined to orders and products joined to details, removing orders frees products, then
// details, then orders. The visiting list stops the recursion where joins form a circle.
void TdaSQL::RemoveTableCascade(TdaTable* aTable, std::vector<TdaTable*>& aVisiting) {
  aVisiting.push_back(aTable);
  for (bool removed = true; removed;) {
    removed = false;
    for (int i = 0; i < SelectedTableCount(); ++i) {
      TdaTable* other = SelectedTables(i);
      if (other == aTable || std::find(aVisiting.begin(), aVisiting.end(), other) != aVisiting.end()) continue;
      if (!SameText(other->JoinedToSQLAlias(), aTable->SQLAlias())) continue;
      RemoveTableCascade(other, aVisiting);
      removed = true;
      // The recursion has shortened the selection by one or more tables, so the indexes no longer
      // hold and the scan starts again from the front.
      break;
    }
  }
  // Freeing the table frees the fields, calculations and criteria that read it (RemoveChild).
  delete aTable;
}

// Returns the all-tables entry of the removed table, not the table itself, which is gone by then;
// null if the database list has no such name. Tables removed along with it are not reported.
TdaTable* TdaSQL::RemoveTable(int aIndex) {
  TdaTable* table = SelectedTables(aIndex);
  if (!table) TList::Error("List index out of bounds (%d)", aIndex);
  if (aIndex == 0 && dataPipelineName_ == ppTextToIdentifier(table->Alias())) SetDataPipelineName(String());
  // Copied now because the cascade deletes the table, and the name is still needed to find its
  // entry.
  const String fullName = table->FullName();
  std::vector<TdaTable*> visiting;
  RemoveTableCascade(table, visiting);
  InvalidateLists(false);
  UpdateJoinableFlags();
  for (int i = 0; i < AllTableCount(); ++i)
    if (SameText(AllTables(i)->FullName(), fullName)) {
      TdaTable* entry = AllTables(i);
      // The designer shows where it went back.
      for (int k = 0; k < AvailableTableCount(); ++k)
        if (AvailableTables(k) == entry) entry->SetTag(k);
      return entry;
    }
  return nullptr;
}

// ---- joinability by the data dictionary -------------------------------------------------------

void TdaSQL::BuildJoinableTables() {
  if (!dataDictionary_ || !dataDictionary_->AutoJoin()) return;
  // Returns at once when called from EnsureAllTables, which clears its stale flag before it gets
  // here; otherwise the two would call each other without end.
  EnsureAllTables();
  std::unordered_map<String, TdaTable*> byName;
  for (const auto& table : allTables_) {
    table->ClearJoinableTables();
    byName.emplace(AnsiUpperCase(table->FullName()), table.get());
  }
  TStringList first;
  TStringList second;
  dataDictionary_->GetJoinTablePairs(first, second);
  for (int k = 0; k < first.Count() && k < second.Count(); ++k) {
    auto one = byName.find(AnsiUpperCase(first[k]));
    auto two = byName.find(AnsiUpperCase(second[k]));
    // A pair counts both ways, so each table is told of the other. If one of the two is not in the
    // database, the other still records its name.
    if (one != byName.end()) one->second->AddJoinableTable(second[k]);
    if (two != byName.end()) two->second->AddJoinableTable(first[k]);
  }
  UpdateJoinableFlags();
}

// The flags depend on the selection, so this has to follow each change to it. With nothing
// selected, all tables can start the query; after that, a table needs a dictionary join to one
// already selected.
void TdaSQL::UpdateJoinableFlags() {
  if (!dataDictionary_ || !dataDictionary_->AutoJoin()) return;
  EnsureAllTables();
  std::vector<String> selected;
  std::unordered_set<String> selectedSet;
  for (int i = 0; i < SelectedTableCount(); ++i) {
    selected.push_back(SelectedTables(i)->FullName());
    selectedSet.insert(AnsiUpperCase(selected.back()));
  }
  for (const auto& table : allTables_) {
    if (selected.empty()) {
      table->SetJoinable(true);
    } else if (!table->HasJoinableTables()) {
      table->SetJoinable(false);
    } else if (selectedSet.count(AnsiUpperCase(table->FullName()))) {
      // A table that is already selected may be picked again only if the dictionary joins it to
      // itself.
      table->SetJoinable(table->IsJoinableTo(table->FullName()));
    } else {
      bool any = false;
      for (const String& name : selected)
        if ((any = table->IsJoinableTo(name))) break;
      table->SetJoinable(any);
    }
  }
}

// Searches from the most recently selected table back: with three selected and joins to indexes 0
// and 1, the answer is 1. Without a joining dictionary it is the last table, or -1 when nothing is
// selected. The Joinable flag it reads must be up to date with the selection.
int TdaSQL::JoinPartnerIndex(const TdaTable* aTable) {
  const int last = SelectedTableCount() - 1;
  if (!dataDictionary_ || !dataDictionary_->AutoJoin() || last < 0) return last;
  if (!aTable || !aTable->Joinable()) return -1;
  for (int i = last; i >= 0; --i)
    if (aTable->IsJoinableTo(SelectedTables(i)->FullName())) return i;
  return dataDictionary_->AllowManualJoins() ? last : -1;
}
