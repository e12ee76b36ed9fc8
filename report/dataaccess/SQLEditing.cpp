// The query designer's and wizard's moves: an entry of an available list becomes a select,
// group-by or order-by field, a calculation or a link field, and goes back when removed. Group-by
// fields follow the select fields while the query aggregates.
//
// SQLEditing.cpp holds the moves between the lists and the query (AddSelectField,
// RemoveGroupByField, AddCalculation ...); SQLTables.cpp adds and removes tables. While the query
// aggregates, the group-by fields follow the select fields (SyncGroupByFields, guarded against
// re-entry); removing the last calculation frees them. Removing a table first removes the tables
// joined to it, recursively, and every item that reads them. With a dictionary that joins tables
// itself and allows no joins of the user's, a table it joins to none of the selection has no join
// partner and is not added (it would be a cross product). A table whose add fails (reading its
// fields to join it raises, or the dictionary or the join dialog does) is taken back before the
// error goes on, so the query is as it was.
#include <algorithm>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "platform/runtime/Lists.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/dataaccess/SQL.h"

namespace {

String LinkKey(const TdaField* aField) { return daAvailableEntryKey(aField); }

// The entry put back, with its place in the list it went back to as Tag.
TdaField* PutBack(TdaField* aEntry, int aCount, const std::function<TdaField*(int)>& aAt) {
  if (!aEntry) return nullptr;
  for (int i = 0; i < aCount; ++i)
    if (aAt(i) == aEntry) {
      aEntry->SetTag(i);
      break;
    }
  return aEntry;
}

}  // namespace

TdaField* TdaSQL::NewFieldFrom(TdaField* aSource, Integer aChildType) {
  TdaField* field = dynamic_cast<TdaCalculation*>(aSource) ? new TdaCalculation(this) : new TdaField(this);
  String name;
  GetUniqueName(field, name);
  field->SetName(name);
  field->Assign(aSource);
  field->SetChildType(aChildType);
  return field;
}

// ---- select fields ----------------------------------------------------------------------------

TdaField* TdaSQL::AddSelectField(int aIndex) {
  TdaField* entry = AvailableSelectFields(aIndex);
  auto* field = new TdaField(this);
  String name;
  GetUniqueName(field, name);
  field->SetName(name);
  field->Assign(entry);
  field->SetIsDetail(IsDetailField(field));
  MakeUniqueFieldAlias(field, true);
  field->SetChildType(daSelectFieldChildType);
  field->SetParent(this);
  String alias;
  MakeSQLFieldAlias(field, alias);
  field->SetSQLFieldName(alias);
  GroupByFollowUp();
  return field;
}

TdaField* TdaSQL::RemoveSelectField(int aIndex) {
  TdaField* field = SelectFields(aIndex);
  if (!field) TList::Error("List index out of bounds (%d)", aIndex);
  const String key = LinkKey(field);
  delete field;
  GroupByFollowUp();
  for (int i = 0; i < AvailableSelectFieldCount(); ++i)
    if (LinkKey(AvailableSelectFields(i)) == key)
      return PutBack(AvailableSelectFields(i), AvailableSelectFieldCount(),
                     [this](int k) { return AvailableSelectFields(k); });
  return nullptr;
}

TdaField* TdaSQL::AddSelectFieldByName(TdaTable* aTable, const String& aFieldName) {
  if (aFieldName == "*") {
    AddAllFieldsOfTable(aTable);
    return nullptr;
  }
  std::unique_ptr<TdaField> made = CreateFieldForTable(aTable, aFieldName);
  if (!made) return nullptr;
  TdaField* field = NewFieldFrom(made.get(), daSelectFieldChildType);
  field->SetParent(this);
  String alias;
  MakeSQLFieldAlias(field, alias);
  field->SetSQLFieldName(alias);
  return field;
}

void TdaSQL::AddAllFieldsOfTable(TdaTable* aTable) {
  for (auto& made : GetTableFields(aTable)) {
    TdaField* field = NewFieldFrom(made.get(), daSelectFieldChildType);
    MakeUniqueFieldAlias(field, true);
    field->SetParent(this);
    String alias;
    MakeSQLFieldAlias(field, alias);
    field->SetSQLFieldName(alias);
  }
}

bool TdaSQL::MakeUniqueFieldAlias(TdaField* aField, bool aRename) {
  if (!aField) return false;
  std::unordered_set<String> taken;
  for (auto* list : {&selectFields_, &calculations_})
    for (TppRelative* item : *list)
      if (item != aField) taken.insert(AnsiUpperCase(static_cast<TdaField*>(item)->Alias()));
  if (!taken.count(AnsiUpperCase(aField->Alias()))) return true;
  if (aRename)
    for (Integer n = 2;; ++n) {
      const String candidate = aField->Alias() + " (" + IntToStr(n) + ")";
      if (!taken.count(AnsiUpperCase(candidate))) {
        aField->SetAlias(candidate);
        break;
      }
    }
  return false;
}

// ---- group-by and order-by fields -------------------------------------------------------------

TdaField* TdaSQL::AddGroupByField(int aIndex) {
  TdaField* field = NewFieldFrom(AvailableGroupByFields(aIndex), daGroupByChildType);
  field->SetParent(this);
  return field;
}

TdaField* TdaSQL::RemoveGroupByField(int aIndex) {
  TdaField* field = GroupByFields(aIndex);
  if (!field) TList::Error("List index out of bounds (%d)", aIndex);
  const String key = LinkKey(field);
  if (HasAggregates())
    for (int i = 0; i < SelectFieldCount(); ++i)
      if (LinkKey(SelectFields(i)) == key) return nullptr;
  delete field;
  for (int i = 0; i < AvailableGroupByFieldCount(); ++i)
    if (LinkKey(AvailableGroupByFields(i)) == key)
      return PutBack(AvailableGroupByFields(i), AvailableGroupByFieldCount(),
                     [this](int k) { return AvailableGroupByFields(k); });
  return nullptr;
}

TdaField* TdaSQL::AddOrderByField(int aIndex) {
  TdaField* entry = AvailableOrderByFields(aIndex);
  TdaField* field = NewFieldFrom(entry, daOrderByChildType);
  field->SetAscending(entry->Ascending());
  field->SetParent(this);
  return field;
}

TdaField* TdaSQL::RemoveOrderByField(int aIndex) {
  TdaField* field = OrderByFields(aIndex);
  if (!field) TList::Error("List index out of bounds (%d)", aIndex);
  const bool calculation = dynamic_cast<TdaCalculation*>(field) != nullptr;
  const String table = field->TableName();
  const String name = calculation ? field->Alias() : field->FieldName();
  delete field;
  for (int i = 0; i < AvailableOrderByFieldCount(); ++i) {
    TdaField* entry = AvailableOrderByFields(i);
    if ((dynamic_cast<TdaCalculation*>(entry) != nullptr) != calculation) continue;
    if (SameText(entry->TableName(), table) && SameText(calculation ? entry->Alias() : entry->FieldName(), name))
      return PutBack(entry, AvailableOrderByFieldCount(), [this](int k) { return AvailableOrderByFields(k); });
  }
  return nullptr;
}

TdaField* TdaSQL::AddGroupByFieldCopy(TdaField* aField) {
  if (!aField) return nullptr;
  auto* field = new TdaField(this);
  String name;
  GetUniqueName(field, name);
  field->SetName(name);
  field->Assign(aField);
  field->SetChildType(daGroupByChildType);
  field->SetParent(this);
  return field;
}

TdaField* TdaSQL::AddOrderByFieldCopy(TdaField* aField, bool aAscending) {
  if (!aField) return nullptr;
  TdaField* field = NewFieldFrom(aField, daOrderByChildType);
  field->SetAscending(aAscending);
  field->SetSQLFieldName(field->FieldName());
  field->SetParent(this);
  return field;
}

// ---- calculations -----------------------------------------------------------------------------

void TdaSQL::CalcTypeChanged(TObject* Sender) {
  (void)Sender;
  GroupByFollowUp();
}

TdaCalculation* TdaSQL::AddCalculation(int aIndex) {
  TdaField* entry = AvailableFields(aIndex);
  auto* calculation = new TdaCalculation(this);
  String name;
  GetUniqueName(calculation, name);
  calculation->SetName(name);
  calculation->SetParent(this);
  calculation->OnCalcTypeChange = TNotifyEvent(this, &TdaSQL::CalcTypeChanged);
  calculation->Assign(entry);
  calculation->SetChildType(daCalculationChildType);
  String alias;
  MakeSQLFieldAlias(calculation, alias);
  calculation->SetSQLFieldName(alias);
  MakeUniqueFieldAlias(calculation, true);
  InvalidateLists(false);
  SyncGroupByFields();
  return calculation;
}

TdaField* TdaSQL::RemoveCalculation(int aIndex) {
  TdaCalculation* calculation = Calculations(aIndex);
  if (!calculation) TList::Error("List index out of bounds (%d)", aIndex);
  const String table = calculation->TableName();
  const String fieldName = calculation->FieldName();
  delete calculation;
  PruneOrderByCalculations();
  if (calculations_.empty() && groupByFieldsSynced_) FreeGroupByFields();
  for (int i = 0; i < AvailableFieldCount(); ++i)
    if (SameText(AvailableFields(i)->TableName(), table) && SameText(AvailableFields(i)->FieldName(), fieldName))
      return AvailableFields(i);
  return nullptr;
}

void TdaSQL::GroupByFollowUp() {
  if (HasAggregates()) SyncGroupByFields();
  else FreeGroupByFields();
  InvalidateLists(false);
}

void TdaSQL::SyncGroupByFields() {
  if (syncingGroupBy_) return;
  syncingGroupBy_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{syncingGroupBy_};
  FreeGroupByFields();
  // One pass over the fresh list: the entries are kept by key while the group-by fields are
  // made, since each new one would make the list stale again.
  std::unordered_map<String, TdaField*> available;
  for (int i = 0; i < AvailableGroupByFieldCount(); ++i)
    available.emplace(LinkKey(AvailableGroupByFields(i)), AvailableGroupByFields(i));
  std::vector<TdaField*> entries;
  for (int i = 0; i < SelectFieldCount(); ++i) {
    auto found = available.find(LinkKey(SelectFields(i)));
    if (found != available.end()) entries.push_back(found->second);
  }
  for (TdaField* entry : entries) NewFieldFrom(entry, daGroupByChildType)->SetParent(this);
  InvalidateLists(false);
  SetGroupByFieldsSynced(true);
}

void TdaSQL::CalculationChanged(TdaCalculation* aCalculation, const String& aOldSQLFieldName) {
  if (InternalState() || !aCalculation || aOldSQLFieldName.empty()) return;
  if (std::find(calculations_.begin(), calculations_.end(), aCalculation) == calculations_.end()) return;
  bool followed = false;
  for (int i = 0; i < OrderByFieldCount(); ++i) {
    auto* ordered = dynamic_cast<TdaCalculation*>(OrderByFields(i));
    if (!ordered || !SameText(ordered->SQLFieldName(), aOldSQLFieldName)) continue;
    const bool ascending = ordered->Ascending();
    ordered->Assign(aCalculation);
    ordered->SetChildType(daOrderByChildType);
    ordered->SetAscending(ascending);
    followed = true;
  }
  // A criterion on the calculation tests what the calculation now computes; what the criterion
  // itself asks (autosearch, all values, mandatory) stays its own.
  for (int i = 0; i < CriteriaCount(); ++i) {
    auto* tested = dynamic_cast<TdaCalculation*>(Criteria(i)->Field());
    if (!tested || !SameText(tested->SQLFieldName(), aOldSQLFieldName)) continue;
    const Integer childType = tested->ChildType();
    const bool autoSearch = tested->AutoSearch();
    const bool showAllValues = tested->ShowAllValues();
    const bool mandatory = tested->Mandatory();
    tested->Assign(aCalculation);
    tested->SetChildType(childType);
    tested->SetAutoSearch(autoSearch);
    tested->SetShowAllValues(showAllValues);
    tested->SetMandatory(mandatory);
    calcCriteriaAdded_ = true;  // its type is the new result column's
    followed = true;
  }
  if (followed) InvalidateLists(false);
}

TdaCalculation* TdaSQL::OrderedCalculation(const TdaField* aOrderByField) const {
  if (!aOrderByField) return nullptr;
  for (int c = 0; c < CalculationCount(); ++c)
    if (SameText(Calculations(c)->SQLFieldName(), aOrderByField->SQLFieldName())) return Calculations(c);
  for (int c = 0; c < CalculationCount(); ++c)
    if (SameText(Calculations(c)->TableName(), aOrderByField->TableName()) &&
        SameText(Calculations(c)->Alias(), aOrderByField->Alias()))
      return Calculations(c);
  return nullptr;
}

void TdaSQL::PruneOrderByCalculations() {
  for (int i = OrderByFieldCount() - 1; i >= 0; --i) {
    auto* ordered = dynamic_cast<TdaCalculation*>(OrderByFields(i));
    if (!ordered) continue;
    TdaCalculation* match = nullptr;
    for (int k = 0; k < CalculationCount() && !match; ++k)
      if (SameText(Calculations(k)->TableName(), ordered->TableName()) &&
          SameText(Calculations(k)->Alias(), ordered->Alias()))
        match = Calculations(k);
    if (!match) {
      RemoveOrderByField(i);
      continue;
    }
    const bool ascending = ordered->Ascending();
    ordered->Assign(match);
    ordered->SetChildType(daOrderByChildType);
    ordered->SetAscending(ascending);
  }
  InvalidateLists(false);
}

// ---- link fields ------------------------------------------------------------------------------

TdaField* TdaSQL::CreateMasterLinkField(int aIndex) {
  return NewFieldFrom(AvailableMasterLinkFields(aIndex), daMasterLinkFieldChildType);
}

TdaField* TdaSQL::CreateDetailLinkField(int aIndex) {
  TdaField* entry = AvailableDetailLinkFields(aIndex);
  detailLinkKeys_.push_back(LinkKey(entry));
  InvalidateLists(false);
  return NewFieldFrom(entry, daDetailLinkFieldChildType);
}

void TdaSQL::RestoreAvailableDetailLinkField(TdaField* aField) {
  if (!aField) return;
  auto found = std::find(detailLinkKeys_.begin(), detailLinkKeys_.end(), LinkKey(aField));
  if (found == detailLinkKeys_.end()) return;
  detailLinkKeys_.erase(found);
  InvalidateLists(false);
}
