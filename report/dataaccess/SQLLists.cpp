// The lists the query designer and wizard pick from: all tables of the database, the tables not
// yet selected, the fields of the selected tables and, derived from them, the fields still free
// for each part of the query. Each list is rebuilt on its next access after a change; the
// "without" tests go through hash sets of upper-cased keys, so a rebuild is linear.
//
// SQLLists.cpp derives what the designer and the wizard pick from: all tables of the database (from
// the meta data, sorted by alias, with the data dictionary's joinability), the tables not yet
// selected, the fields of the selected tables, and from those the fields still free for the select,
// group-by and order-by lists, the criteria fields and the link fields. The query owns the
// all-tables entries and the available fields; the other lists point into them or at the query's
// own calculations and select fields. Each list is rebuilt on its first access after a change, in
// one pass: the "without" tests compare keys (table and name, or a calculation's alias,
// upper-cased) through a hash set, so a rebuild is linear in the fields. The available fields are
// read from the meta data only when the selected tables, the session, the database or the
// dictionary change; any other edit rebuilds only the lists derived from them. An entry put back
// lands where the rebuilt list places it, which is its place in the source order, and takes that
// index as Tag.
#include <algorithm>
#include <unordered_set>

#include "platform/runtime/Lists.h"
#include "platform/runtime/Strings.h"
#include "report/dataaccess/DataDictionary.h"
#include "report/dataaccess/SQL.h"

namespace {

String EntryKey(const TdaField* aField) { return daAvailableEntryKey(aField); }

std::unordered_set<String> KeysOf(const std::vector<TppRelative*>& aFields) {
  std::unordered_set<String> keys;
  keys.reserve(aFields.size());
  for (TppRelative* item : aFields) keys.insert(EntryKey(static_cast<TdaField*>(item)));
  return keys;
}

template <class T>
T* Entry(const std::vector<T*>& aList, int aIndex) {
  if (aIndex < 0 || aIndex >= static_cast<int>(aList.size())) TList::Error("List index out of bounds (%d)", aIndex);
  return aList[static_cast<std::size_t>(aIndex)];
}

bool IsNumeric(TppDataType aType) {
  switch (aType) {
    case dtInteger:
    case dtSingle:
    case dtDouble:
    case dtExtended:
    case dtCurrency:
    case dtLongint: return true;
    default: return false;
  }
}

}  // namespace

String daAvailableEntryKey(const TdaField* aField) {
  const bool calculation = dynamic_cast<const TdaCalculation*>(aField) != nullptr;
  return String(calculation ? "C" : "F") + "\x1f" + AnsiUpperCase(aField->TableName()) + "\x1f" +
         AnsiUpperCase(calculation ? aField->Alias() : aField->FieldName());
}

void TdaSQL::InvalidateLists(bool aFields, bool aAllTables) {
  derivedListsStale_ = true;
  availableTablesStale_ = true;
  if (aFields) availableFieldsStale_ = true;
  if (aAllTables) allTablesStale_ = true;
}

// ---- rebuilding -------------------------------------------------------------------------------

void TdaSQL::EnsureAllTables() {
  if (!allTablesStale_) return;
  allTablesStale_ = false;
  availableTablesStale_ = true;
  availableTables_.clear();
  allTables_.clear();
  if (!session_) return;
  TdaMetaTableList tables;
  daGetMetaDataManager().GetTables(session_, dataDictionary_, databaseName_, tables);
  allTables_.reserve(tables.size());
  for (const auto& meta : tables) {
    auto table = std::make_unique<TdaTable>(nullptr);
    table->SetTableName(meta->FullName());
    table->SetAlias(meta->Alias.empty() ? meta->TableName : meta->Alias);
    table->SetTableAlias(table->Alias());
    allTables_.push_back(std::move(table));
  }
  std::stable_sort(allTables_.begin(), allTables_.end(), [](const auto& a, const auto& b) {
    return AnsiUpperCase(a->TableAlias()) < AnsiUpperCase(b->TableAlias());
  });
  BuildJoinableTables();
}

void TdaSQL::EnsureAvailableFields() {
  if (!availableFieldsStale_) return;
  derivedListsStale_ = true;
  // The derived lists point at the fields: empty them before the fields go.
  for (auto* list : {&availableSelectFields_, &availableGroupByFields_, &availableOrderByFields_,
                     &availableCriteriaFields_})
    list->clear();
  availableFieldList_.clear();
  availableFields_.clear();
  // Built aside first: a table the meta data cannot describe leaves the list empty and stale.
  availableFieldsStale_ = true;
  std::vector<std::unique_ptr<TdaField>> fields;
  for (int i = 0; i < SelectedTableCount(); ++i)
    for (auto& field : GetTableFields(SelectedTables(i))) fields.push_back(std::move(field));
  availableFields_ = std::move(fields);
  availableFieldsStale_ = false;
}

void TdaSQL::EnsureAvailableTables() {
  EnsureAllTables();
  if (!availableTablesStale_) return;
  availableTablesStale_ = false;
  availableTables_.clear();
  std::unordered_set<String> selectedNames;
  if (!KeepSelectedTablesAvailable)
    for (int i = 0; i < SelectedTableCount(); ++i) selectedNames.insert(AnsiUpperCase(SelectedTables(i)->TableName()));
  for (const auto& table : allTables_)
    if (!selectedNames.count(AnsiUpperCase(table->TableName()))) availableTables_.push_back(table.get());
}

void TdaSQL::EnsureDerivedLists() {
  EnsureAvailableFields();
  if (!derivedListsStale_) return;
  derivedListsStale_ = false;

  std::vector<TdaField*>& fields = availableFieldList_;
  fields.clear();
  fields.reserve(availableFields_.size());
  for (const auto& field : availableFields_) fields.push_back(field.get());
  if (FieldOrderMode != 1)
    std::stable_sort(fields.begin(), fields.end(), [](const TdaField* a, const TdaField* b) {
      return AnsiUpperCase(a->FieldAlias()) < AnsiUpperCase(b->FieldAlias());
    });

  const std::unordered_set<String> selected = KeysOf(selectFields_);
  const std::unordered_set<String> groupBy = KeysOf(groupByFields_);
  const std::unordered_set<String> orderBy = KeysOf(orderByFields_);
  std::unordered_set<String> detailLinks(detailLinkKeys_.begin(), detailLinkKeys_.end());
  for (int i = 0; i < LinkCount(); ++i)
    if (TdaField* detail = Links(i)->DetailField()) detailLinks.insert(EntryKey(detail));
  availableSelectFields_.clear();
  availableGroupByFields_.clear();
  availableOrderByFields_.clear();
  availableCriteriaFields_.clear();
  for (TdaField* field : fields) {
    const String key = EntryKey(field);
    if (field->Selectable() && !selected.count(key)) availableSelectFields_.push_back(field);
    // What the engine cannot order (memos, blobs, pictures) it cannot group either.
    if (field->Selectable() && !groupBy.count(key) && OrdersByDataType(field->DataType()))
      availableGroupByFields_.push_back(field);
    if (field->Sortable() && !orderBy.count(key) && OrdersByDataType(field->DataType()))
      availableOrderByFields_.push_back(field);
    if (field->Searchable() && field->DataType() != dtBLOB && field->DataType() != dtGraphic)
      availableCriteriaFields_.push_back(field);
  }
  for (int i = 0; i < CalculationCount(); ++i) {
    TdaCalculation* calculation = Calculations(i);
    if (!orderBy.count(EntryKey(calculation))) availableOrderByFields_.push_back(calculation);
    availableCriteriaFields_.push_back(calculation);
  }
  availableMasterLinkFields_.clear();
  availableDetailLinkFields_.clear();
  for (int i = 0; i < SelectFieldCount(); ++i) {
    TdaField* field = SelectFields(i);
    if (!field->Linkable()) continue;
    availableMasterLinkFields_.push_back(field);
    if (!detailLinks.count(EntryKey(field))) availableDetailLinkFields_.push_back(field);
  }
}

// ---- accessors --------------------------------------------------------------------------------

int TdaSQL::AllTableCount() {
  EnsureAllTables();
  return static_cast<int>(allTables_.size());
}

TdaTable* TdaSQL::AllTables(int aIndex) {
  EnsureAllTables();
  if (aIndex < 0 || aIndex >= static_cast<int>(allTables_.size()))
    TList::Error("List index out of bounds (%d)", aIndex);
  return allTables_[static_cast<std::size_t>(aIndex)].get();
}

int TdaSQL::AvailableTableCount() {
  EnsureAvailableTables();
  return static_cast<int>(availableTables_.size());
}

TdaTable* TdaSQL::AvailableTables(int aIndex) {
  EnsureAvailableTables();
  return Entry(availableTables_, aIndex);
}

#define DA_DERIVED_LIST(Name, member)     \
  int TdaSQL::Name##Count() {             \
    EnsureDerivedLists();                 \
    return static_cast<int>(member.size()); \
  }                                       \
  TdaField* TdaSQL::Name##s(int aIndex) { \
    EnsureDerivedLists();                 \
    return Entry(member, aIndex);         \
  }

DA_DERIVED_LIST(AvailableField, availableFieldList_)
DA_DERIVED_LIST(AvailableSelectField, availableSelectFields_)
DA_DERIVED_LIST(AvailableGroupByField, availableGroupByFields_)
DA_DERIVED_LIST(AvailableOrderByField, availableOrderByFields_)
DA_DERIVED_LIST(AvailableCriteriaField, availableCriteriaFields_)
DA_DERIVED_LIST(AvailableMasterLinkField, availableMasterLinkFields_)
DA_DERIVED_LIST(AvailableDetailLinkField, availableDetailLinkFields_)
#undef DA_DERIVED_LIST

int TdaSQL::IndexOfEntry(const std::vector<TdaField*>& aList, const TdaField* aField) const {
  if (!aField) return -1;
  const String key = EntryKey(aField);
  for (std::size_t i = 0; i < aList.size(); ++i)
    if (EntryKey(aList[i]) == key) return static_cast<int>(i);
  return -1;
}

int TdaSQL::IndexOfAvailableMasterLinkField(const TdaField* aField) {
  EnsureDerivedLists();
  return IndexOfEntry(availableMasterLinkFields_, aField);
}

int TdaSQL::IndexOfAvailableDetailLinkField(const TdaField* aField) {
  EnsureDerivedLists();
  return IndexOfEntry(availableDetailLinkFields_, aField);
}

void TdaSQL::SetFieldOrder(Integer aMode) {
  if (aMode == FieldOrderMode) return;
  FieldOrderMode = aMode;
  InvalidateLists(false);
}

// ---- lists for the designer -------------------------------------------------------------------

void TdaSQL::GetCriteriaFieldList(TStrings& aList) {
  aList.Clear();
  for (int i = 0; i < AvailableCriteriaFieldCount(); ++i) {
    TdaField* field = AvailableCriteriaFields(i);
    field->SetTag(i);
    aList.AddObject(field->GetDisplayText(), field);
  }
}

void TdaSQL::GetNumericFieldList(TStrings& aList) {
  aList.Clear();
  for (int i = 0; i < AvailableFieldCount(); ++i) {
    TdaField* field = AvailableFields(i);
    if (!IsNumeric(field->DataType())) continue;
    field->SetTag(i);
    aList.AddObject(field->GetDisplayText(), field);
  }
}

void TdaSQL::GetTableFieldsByAlias(const TdaTable* aTable, TStrings& aList) {
  for (auto& field : GetTableFields(aTable)) {
    TdaField* owned = field.release();
    aList.AddObject(owned->FieldAlias(), owned);
  }
}

void TdaSQL::GetTableFieldsByName(const TdaTable* aTable, TStrings& aList) {
  for (auto& field : GetTableFields(aTable)) {
    TdaField* owned = field.release();
    aList.AddObject(owned->FieldName(), owned);
  }
}

String TdaSQL::SQLNameOf(const TdaField* aField) const {
  if (aField->TableSQLAlias().empty() || aField->FieldName().empty()) return String();
  String table = aField->TableSQLAlias();
  String field = aField->FieldName();
  QuoteIdentifier(table);
  QuoteIdentifier(field);
  return table + "." + field;
}

TdaField* TdaSQL::FindAvailableFieldBySQLName(const String& aSQLName) {
  const String wanted = AnsiUpperCase(aSQLName);
  for (int i = 0; i < AvailableFieldCount(); ++i)
    if (AnsiUpperCase(SQLNameOf(AvailableFields(i))) == wanted) return AvailableFields(i);
  return nullptr;
}

// ---- small helpers ----------------------------------------------------------------------------

int TdaSQL::InsertString(TStrings& aList, int aIndex, const String& aText) {
  if (aList.Count() == 0) aIndex = 0;
  else if (aIndex < 0 || aIndex > aList.Count() - 1) aIndex = aList.Count();
  aList.Insert(aIndex, aText);
  return aIndex;
}

int TdaSQL::IndexOfFieldInStrings(const TdaField* aField, const TStrings& aList) {
  if (!aField) return -1;
  for (int i = 0; i < aList.Count(); ++i) {
    auto* field = dynamic_cast<TdaField*>(aList.Objects(i));
    if (field && SameText(field->TableName(), aField->TableName()) && SameText(field->FieldName(), aField->FieldName()))
      return i;
  }
  return -1;
}

void TdaSQL::FreeStringsObjects(TStrings& aList) {
  for (int i = 0; i < aList.Count(); ++i) delete aList.Objects(i);
  aList.Clear();
}

void TdaSQL::FreeListObjects(std::vector<TObject*>& aList) {
  for (TObject* item : aList) delete item;
  aList.clear();
}

void TdaSQL::CopyChildren(const std::vector<TppRelative*>& aList, TComponent* aOwner, TppRelative* aParent) {
  for (TppRelative* item : aList) {
    auto* copy = static_cast<TppRelative*>(item->ClassType()->NewInstance(aOwner));
    String name;
    aParent->GetUniqueName(copy, name);
    copy->SetName(name);
    copy->SetChildType(item->ChildType());
    copy->SetParent(aParent);
    copy->Assign(item);
  }
}
