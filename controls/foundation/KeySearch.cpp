/*
 * Moves a table to a key by a seek, a Locate or a range, chosen from the library table's options,
 * the kind of database and a global setting. Values are matched against the fields of the index in
 * force, so an index switch has to come before the search. A range or a nearest-key step can leave
 * the table on a record that does not fit, so the record reached is then compared with what was
 * asked for, and that comparison is the answer. Searches by a plain field value go on to
 * LocateFieldValue once the current record has been ruled out.
 */
#include "controls/foundation/KeySearch.h"

#include <algorithm>
#include <optional>

#include "controls/foundation/FieldValues.h"
#include "controls/foundation/Intl.h"
#include "controls/foundation/LocateField.h"
#include "controls/foundation/TableDataSet.h"
#include "platform/dbtables/Database.h"
#include "platform/dbtables/EngineKeys.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Screen.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

namespace {

void WarnForTable(TTable* table, const String& text) {
  MessageDlg("Table " + table->Name() + ": " + text, mtWarning, TMsgDlgButtons{mbOK});
}

bool IsSQLBasedTable(TTable* table) {
  TDatabase* database = table->Database();
  return database && database->IsSQLBased();
}

// The hourglass and disabled controls for the length of a positioning step.
class BusyScope {
 public:
  explicit BusyScope(TDataSet* dataSet) : dataSet_(dataSet) {
    Screen->SetCursor(crHourGlass);
    dataSet_->DisableControls();
  }
  ~BusyScope() {
    dataSet_->EnableControls();
    Screen->SetCursor(crDefault);
  }
  // A copy would enable the controls a second time for one DisableControls.
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  TDataSet* dataSet_;
};

// The current record's texts of the index fields before position, then text; nullopt past the
// fourth key position.
std::optional<std::vector<Variant>> KeyValuesUpTo(TTable* table, Integer position, const String& text) {
  if (position > 3) return std::nullopt;
  std::vector<Variant> values;
  // Position 2 gives the texts of index fields 0 and 1, then text. The limit on IndexFieldCount
  // keeps a larger position from reading fields the index lacks.
  for (Integer i = 0; i < position && i < table->IndexFieldCount(); ++i)
    values.emplace_back(table->IndexFields(i)->AsString());
  values.emplace_back(text);
  return values;
}

TIndexDef* IndexDefByName(TTable* table, const String& name) {
  const int at = table->IndexDefs()->IndexOf(name);
  return at < 0 ? nullptr : table->IndexDefs()->Items(at);
}

// Decides whether FindNearestIndexValue may use a padded text as the upper bound of a range. Types
// not listed, Booleans among them, count as text.
bool IsTextKeyType(TFieldType type) {
  switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftFloat: case ftCurrency: case ftBCD:
    case ftDate: case ftTime: case ftDateTime:
      return false;
    default:
      return true;
  }
}

// With no definition under IndexName the index counts as case-sensitive. A definition can ignore
// case as a whole or for listed fields, and of those only the leading index field matters:
// CaseInsFields "Last;City" with Last leading gives true.
bool CurrentIndexIgnoresCase(TTable* table) {
  TIndexDef* def = IndexDefByName(table, table->IndexName());
  if (!def && !table->IndexFieldNames().empty()) return false;
  if (!def) return false;
  if (def->Options().Contains(ixCaseInsensitive)) return true;
  const String first = table->IndexFieldCount() > 0 ? table->IndexFields(0)->FieldName() : String();
  for (const String& name : SplitFieldList(def->CaseInsFields()))
    if (SameText(name, first)) return true;
  return false;
}

// Holds the earlier index fields at the current record's values and searches on the last one. At
// position 1 of an index on Last and First it locates "Last;First" with the current Last and a
// First that begins with text. The position must be below IndexFieldCount.
void LocateByIndexFields(TTable* table, const String& text, Integer position) {
  TLocateOptions options = loPartialKey;
  if (CurrentIndexIgnoresCase(table)) options |= loCaseInsensitive;
  if (position == 0) {
    table->Locate(table->IndexFields(0)->FieldName(), Variant(text), options);
    return;
  }
  String names;
  Variant values = VarArrayCreate({0, position}, varVariant);
  for (Integer i = 0; i <= position; ++i) {
    TField* field = table->IndexFields(i);
    // A null earlier field gives no value to hold on to, so the table stays where it is.
    if (i < position && field->IsNull()) return;
    names += (i ? ";" : "") + field->FieldName();
    values[i] = i < position ? Variant(field->AsString()) : Variant(text);
  }
  table->Locate(names, values, options);
}

// Floats compare as numbers, so 2.50 matches 2.5. Other numeric types need the whole text, so 12
// does not match 123. The rest compare beginnings without case, so "sm" matches "Smith" and an
// empty text matches whatever the field holds.
bool MatchesSearchText(TField* field, const String& text) {
  const TFieldType type = field->DataType();
  if (type == ftFloat || type == ftCurrency) {
    if (text.empty()) return field->AsString().empty();
    Double value = 0;
    return TryStrToFloat(text, value) && !field->IsNull() && field->AsFloat() == value;
  }
  if (IsNumericFieldType(type)) return field->AsString() == text;
  const String value = AnsiLowerCase(field->AsString());
  const String wanted = AnsiLowerCase(text);
  return value.compare(0, wanted.size(), wanted) == 0;
}

}  // namespace

String KeyValueText(const Variant& Value) {
  const TVarType type = Value.VarType();
  if (VarTypeIsInteger(type)) return IntToStr(Value.AsInt64());
  switch (type) {
    case varBoolean: return Value.AsBoolean() ? "True" : "False";
    case varSingle: case varDouble: case varCurrency: return FloatToStr(Value.AsExtended());
    case varString: case varOleStr: return Value.AsString();
    // A null ends up here too. FindKeyValues takes the empty text as equal to an empty field and,
    // when it works by range, as nothing to search for if it comes first.
    default: return String();
  }
}

void SwitchTableIndex(TTable* DataSet, TIndexDef* IndexDef) {
  if (!DataSet || !IndexDef) return;
  auto* wwTable = dynamic_cast<TwwTable*>(DataSet);
  const bool byRange = IsSQLBasedTable(DataSet) && (!wwTable || wwTable->SyncSQLByRange());
  // Without ranges, or with the index already in force, setting the name is enough and the table
  // is not reopened.
  if (!byRange || DataSet->IndexName() == IndexDef->Name()) {
    DataSet->SetIndexName(IndexDef->Name());
    return;
  }
  BusyScope busy(DataSet);
  // The values must be read before Close, while the record is still there. They are kept in the
  // order of the new index: for "City;Name", a record with Paris and Dupont starts the range at
  // Paris, Dupont. Only the range start gets values.
  std::vector<String> saved;
  for (const String& name : SplitFieldList(IndexDef->Fields()))
    if (TField* field = DataSet->FindField(name)) saved.push_back(field->AsString());
  DataSet->Close();
  DataSet->SetIndexName(IndexDef->Name());
  DataSet->Open();
  DataSet->SetRangeStart();
  for (Integer i = 0; i < DataSet->IndexFieldCount() && static_cast<size_t>(i) < saved.size(); ++i)
    DataSet->IndexFields(i)->SetAsString(saved[static_cast<size_t>(i)]);
  DataSet->ApplyRange();
}

void SetIndexForFields(TTable* Table, const String& FieldNames) {
  Table->IndexDefs()->Update();
  TIndexDef* def = Table->IndexDefs()->GetIndexForFields(FieldNames, false);
  if (!def) def = Table->IndexDefs()->GetIndexForFields(FieldNames, true);
  if (def) Table->SetIndexName(def->Name());
}

// Fewer values than index fields are allowed, and then only the leading fields count.
bool FindKeyValues(TTable* Table, const std::vector<Variant>& KeyValues) {
  const Integer indexFields = Table->IndexFieldCount();
  if (indexFields == 0) return false;
  if (static_cast<Integer>(KeyValues.size()) > indexFields) {
    WarnForTable(Table, KeySearchWarnings::TooManyKeyValues + Table->IndexName());
    return false;
  }
  auto* wwTable = dynamic_cast<TwwTable*>(Table);
  // The optional keeps the positioning scope alive until the function returns, and leaves it out
  // for a plain table.
  std::optional<TwwTable::TPositioning> positioning;
  if (wwTable) positioning.emplace(*wwTable);
  auto currentMatches = [&] {
    for (size_t i = 0; i < KeyValues.size(); ++i)
      if (!SameText(KeyValueText(KeyValues[i]), Table->IndexFields(static_cast<Integer>(i))->AsString())) return false;
    return true;
  };
  if (!wwTable || !wwTable->SyncSQLByRange() || !IsSQLBasedTable(Table)) {
    // A range left by a narrowing search could hide the wanted key, so it is cancelled before the
    // seek.
    if (wwTable && wwTable->NarrowSearch()) Table->CancelRange();
    if (currentMatches()) return true;
    return Table->FindKey(KeyValues);
  }
  // An empty table, at Bof and Eof at once, is no match even though its blank fields equal blank
  // values. A range whose end was changed is built anew unless exact ranges are in use.
  if (currentMatches() && !(Table->Bof() && Table->Eof()) && (!Table->RangeEndChanged() || wwTable->ExactKeyRange))
    return true;
  if (KeyValues.empty() || KeyValueText(KeyValues[0]).empty()) {
    if (!wwTable->ExactKeyRange) Table->CancelRange();
    return false;
  }
  // With only a start, the range can open on a later key: looking for 15 among 10 and 20 lands on
  // 20. The comparison after First turns that into false.
  if (wwTable->ExactKeyRange) Table->SetRange(KeyValues, KeyValues);
  else wwTable->SetRangeFrom(KeyValues);
  Table->First();
  return currentMatches();
}

void SetRangeFromDataSet(TTable* Table, TDataSet* Source) {
  if (!Table || static_cast<TDataSet*>(Table) == Source) return;
  BusyScope busy(Table);
  Table->SetRangeStart();
  for (Integer i = 0; i < Table->IndexFieldCount(); ++i) {
    TField* field = Table->IndexFields(i);
    // Index fields without a namesake in Source get no value.
    if (TField* source = Source->FindField(field->FieldName())) field->SetAsString(source->Text());
  }
  Table->SetRangeEnd();
  Table->ApplyRange();
}

// The order of the branches matters: narrowing goes before SQL ranges, these before Locate, and
// FindNearest takes what is left. Text that the key's type cannot take is refused before the table
// moves.
bool FindNearestIndexValue(TTable* Table, const String& Text, Integer KeyPosition) {
  if (!Table) return false;
  auto* wwTable = dynamic_cast<TwwTable*>(Table);
  const bool narrow = wwTable && wwTable->NarrowSearch();
  const bool byRange = wwTable && wwTable->SyncSQLByRange();
  const Integer count = Table->IndexFieldCount();
  if (count == 0) {
    WarnForTable(Table, KeySearchWarnings::IndexNotFound);
    return false;
  }
  TField* key = Table->IndexFields(std::clamp<Integer>(KeyPosition, 0, count - 1));
  if (!IsValidTextForFieldType(key->DataType(), Text)) return false;
  const bool textKey = IsTextKeyType(key->DataType());
  if (narrow) {
    BusyScope busy(Table);
    if (textKey) {
      if (Text.empty()) {
        wwTable->ClearSearchRange();
      } else {
        String padded = Text;
        // The upper bound is the text filled up to the size of the first index field: "Sm" with
        // size 5 becomes "Sm" and three upper characters, which takes in the longer keys beginning
        // with Sm.
        const size_t size = static_cast<size_t>(std::max<Integer>(Table->IndexFields(0)->Size(), 0));
        if (padded.size() < size) padded.append(size - padded.size(), static_cast<char>(wwTable->NarrowSearchUpperChar()));
        TIndexDef* def = Table->IndexName().empty() ? nullptr : IndexDefByName(Table, Table->IndexName());
        const bool descending = def && def->Options().Contains(ixDescending);
        // A descending index runs from high to low, so the padded text has to open the range.
        if (descending) Table->SetRange({Variant(padded)}, {Variant(Text)});
        else Table->SetRange({Variant(Text)}, {Variant(padded)});
      }
    } else {
      wwTable->SetRangeFrom({Variant(Text)});
    }
  } else if (byRange && IsSQLBasedTable(Table) && !Table->MasterSource()) {
    BusyScope busy(Table);
    if (Text.empty()) wwTable->ClearSearchRange();
    else if (auto values = KeyValuesUpTo(Table, KeyPosition, Text)) wwTable->SetRangeFrom(*values);
  } else if (GlobalIntl->UseLocateMethodForSearch()) {
    if (Text.empty()) Table->First();
    else LocateByIndexFields(Table, Text, std::min(KeyPosition, count - 1));
  } else if (auto values = KeyValuesUpTo(Table, KeyPosition, Text)) {
    Table->FindNearest(*values);
  }
  // Tests the record now current, even when no branch moved the table, as with a key position past
  // the fourth.
  return MatchesSearchText(key, Text);
}

bool LocateInTable(TTable* Table, const String& Value, const String& FieldName, bool CaseSensitive,
                   TwwLocateMatchType MatchType) {
  auto* wwTable = dynamic_cast<TwwTable*>(Table);
  std::optional<TwwTable::TPositioning> positioning;
  if (wwTable) positioning.emplace(*wwTable);
  return FindFieldValue(Table, Value, FieldName, CaseSensitive, MatchType);
}

bool FindFieldValue(TDataSet* DataSet, const String& Value, const String& FieldName, bool CaseSensitive,
                    TwwLocateMatchType MatchType) {
  // The whole value is compared here, also for partial match types. A missing field falls through
  // to LocateFieldValue, which warns and answers false.
  if (TField* field = DataSet->FindField(FieldName)) {
    const String current = field->AsString();
    if (CaseSensitive ? current == Value : AnsiLowerCase(current) == AnsiLowerCase(Value)) return true;
  }
  return LocateFieldValue(true, DataSet, FieldName, Value, MatchType, CaseSensitive);
}

bool FieldsMapToIndex(TDataSet* DataSet, const String& FieldNames, bool CaseSensitive) {
  auto* table = dynamic_cast<TTable*>(DataSet);
  return table && table->MapsToIndex(FieldNames, !CaseSensitive);
}
