/*
 * Fills and positions lookup records by turning link lines into key seeks on lookup tables. For
 * each record CalcLookupFields goes through the split lines, gets or makes the table of each, and
 * answers a calculated field from the kept answers or from the row the table is placed on.
 * LookupPassDone and LookupPassResult on the table let lines that share it share one seek, so they
 * have to be reset before each record. ResolveLookupField and LocateLookupRecord only use tables
 * that are already in the dataset's list, while LinkLookupTable works on a table its caller
 * supplies.
 */
#include "controls/foundation/LookupTables.h"

#include <algorithm>
#include <memory>

#include "controls/foundation/DataSetProps.h"
#include "controls/foundation/FilterDataSetCore.h"
#include "controls/foundation/KeySearch.h"
#include "controls/foundation/LocateField.h"
#include "controls/foundation/LookupLines.h"
#include "controls/foundation/SettingLines.h"
#include "controls/foundation/TableDataSet.h"
#include "platform/dbtables/CursorCalls.h"
#include "platform/data/Params.h"
#include "platform/runtime/StringList.h"

namespace {

String LookupLineAt(TStrings* lines, Integer index) {
  return lines && index >= 0 && index < lines->Count() ? lines->Strings(index) : String();
}

String TableNameOfLine(const std::vector<String>& items) {
  const String name = SettingItem(items, 2);
  return LookupLineHasNFlag(items) ? name.substr(0, name.find('.')) : name;
}

// Items 6 up to the one before last on a line of seven or more, item 6 alone on a line of six.
String IndexFieldsOfLine(const String& line) { return TwwLookupFieldsLine::Parse(line).IndexFields; }

bool IsWholeLinkList(const std::vector<String>& items) {
  return !items.empty() && items.size() % 2 == 0 && items.size() <= 2 * kMaxLookupLinks;
}

// Only searches the list and never makes a table, so it gives null until a lookup pass has made
// one for the line.
TwwTable* FindLookupTable(TwwLookupTables& tables, const std::vector<String>& items, const String& links) {
  for (TwwTable* table : tables.Tables())
    if (LookupTableMatchesLine(table, items) && SameText(table->LookupLinkText, links)) return table;
  return nullptr;
}

// The table of a line, made and opened on first need; nil when that fails (remembered).
TwwTable* LookupTableFor(TDataSet* dataSet, TwwLookupTables& tables, const TwwSplitLookupLine& line) {
  static const String kNoDatabase;
  const String& database = line.items.size() > 1 ? line.items[1] : kNoDatabase;
  for (TwwTable* table : tables.Tables()) {
    // Database and table name are compared case-sensitively, the link text without regard to case.
    // The link text is part of the identity because lines with different links need the same file
    // at different records, each with its own cursor.
    if (table->DatabaseName() != database || table->TableName() != line.tableName ||
        !SameText(table->LookupLinkText, line.links))
      continue;
    // A table of the list may have been closed since; it is reopened where it stands, and a
    // failure gives null for this call.
    if (!table->Active()) {
      try {
        table->Open();
      } catch (...) {
        return nullptr;
      }
    }
    return table;
  }
  if (tables.Failed(line.line, line.links)) return nullptr;
  const std::vector<String>& items = line.items;
  // The unique_ptr frees the half-made table when a step below throws.
  auto table = std::make_unique<TwwTable>(dataSet);
  try {
    table->SetDatabaseName(SettingItem(items, 1));
    table->SetTableName(line.tableName);
    // Short lines name their index outright; longer ones list index fields, from which the table
    // looks up an index name.
    if (items.size() < 6) {
      table->SetIndexName(SettingItem(items, 4));
    } else {
      String indexName;
      table->FindAnyIndexForFields(IndexFieldsOfLine(line.line), indexName);
      table->SetIndexName(indexName);
    }
    table->SetReadOnly(true);
    table->Open();
  } catch (...) {
    tables.MarkFailed(line.line, line.links);
    return nullptr;
  }
  table->LookupLinkText = line.links;
  table->LookupPassDone = false;
  // Listed before release, so the table is still freed if the list cannot grow.
  tables.Add(table.get());
  return table.release();
}

// Positions the table with ExactKeyRange set for the call.
bool PositionForPass(TwwTable* table, TDataSet* dataSet, const std::vector<String>& linkItems) {
  struct ExactRange {
    TwwTable* table;
    ~ExactRange() { table->ExactKeyRange = false; }
  } exact{table};
  table->ExactKeyRange = true;
  return SyncLookupTableByLinks(table, dataSet, linkItems);
}

// With a getter the source dataset is not read at all, and a getter that answers null counts as
// empty text.
String SourceValueText(TDataSet* source, const String& fieldName, const TwwGetFieldValueFunc& getter) {
  if (getter) {
    TParam* param = CallValueGetter(getter, fieldName);
    return param ? param->AsString() : String();
  }
  return source->FieldByName(fieldName)->AsString();
}

// The source values a line's links take from the record, one key for the kept answers.
String LinkKeyOf(TDataSet* dataSet, const std::vector<String>& linkItems) {
  String key;
  // Steps over the lookup field names and takes the source fields only. The separator after each
  // value keeps 1 and 23 apart from 12 and 3, which would otherwise both read 123.
  for (size_t k = 0; k < linkItems.size(); k += 2) {
    key += dataSet->FieldByName(linkItems[k])->AsString();
    key += '\x1f';
  }
  return key;
}

// Set while a lookup field is resolved: a lookup table's own fields may be calculated too.
bool resolving = false;

}  // namespace

const String* TwwLookupAnswer::TextOf(const String& DisplayField) const {
  for (const auto& [field, text] : texts)
    if (field == DisplayField) return &text;
  return nullptr;
}

// Answers survive only if the stamp, cursor handle, index name and index fields all equal those of
// the last check. A failed check also clears usable_, so the next successful one starts empty even
// if the stamp is back at its old value.
bool TwwLookupAnswers::Validate(TwwTable* Table) {
  std::uint64_t stamp = 0;
  // A closed table is not asked for its stamp.
  const bool usable = Table->Active() && ReadWriteStamp(*Table, stamp) == DBIResults::Success;
  if (!usable || !usable_ || stamp != stamp_ || Table->Handle() != handle_ || Table->IndexName() != indexName_ ||
      Table->IndexFieldNames() != indexFieldNames_) {
    answers_.clear();
    usable_ = usable;
    stamp_ = stamp;
    handle_ = Table->Handle();
    indexName_ = Table->IndexName();
    indexFieldNames_ = Table->IndexFieldNames();
  }
  return usable_;
}

const TwwLookupAnswer* TwwLookupAnswers::Find(const String& Key) const {
  const auto found = answers_.find(Key);
  return found == answers_.end() ? nullptr : &found->second;
}

void TwwLookupAnswers::Keep(const String& Key, const String& DisplayField, const String& Text) {
  // Only a new key at the limit empties the store; a key already held can still gain the text of
  // another display field.
  if (answers_.size() >= kMaxAnswers && !answers_.count(Key)) answers_.clear();
  // Appends without looking for an earlier text of the same display field, so the caller has to
  // have found none through TextOf first.
  answers_[Key].texts.emplace_back(DisplayField, Text);
}

void TwwLookupTables::Forget(TComponent* Component) {
  std::erase(tables_, Component);
  if (auto* table = dynamic_cast<TwwTable*>(Component)) answers_.erase(table);
}

void TwwLookupTables::Free() {
  std::vector<TwwTable*> tables;
  // The list is emptied before the deletions, so a Forget called while a table is being destroyed
  // cannot change the vector being walked.
  tables.swap(tables_);
  answers_.clear();
  for (TwwTable* table : tables) delete table;
  failed_.clear();
}

TwwLookupTables* GetLookupTableList(TDataSet* DataSet) {
  auto* dataSet = dynamic_cast<TwwFilteredDataSet*>(DataSet);
  return dataSet ? &dataSet->FilterCore().LookupTables() : nullptr;
}

bool LookupTableMatchesLine(TTable* Table, const std::vector<String>& LineItems) {
  return Table->DatabaseName() == SettingItem(LineItems, 1) && Table->TableName() == TableNameOfLine(LineItems);
}

// The result holds copies of the lines, so it has to be built again when either list changes. A
// line without a links partner gets empty link text.
std::vector<TwwSplitLookupLine> SplitLookupLines(TStrings* LookupFields, TStrings* LookupLinks) {
  std::vector<TwwSplitLookupLine> lines;
  if (!LookupFields) return lines;
  lines.reserve(static_cast<size_t>(LookupFields->Count()));
  for (Integer i = 0; i < LookupFields->Count(); ++i) {
    TwwSplitLookupLine& line = lines.emplace_back();
    line.line = LookupFields->Strings(i);
    line.items = SplitSettingLine(line.line, kListItemSeparator);
    line.links = LookupLineAt(LookupLinks, i);
    line.linkItems = SplitSettingLine(line.links, kListItemSeparator);
    line.tableName = TableNameOfLine(line.items);
  }
  return lines;
}

void CalcLookupFields(TDataSet* DataSet, TStrings* LookupFields, TStrings* LookupLinks, TwwLookupTables& LookupTables) {
  if (!LookupFields) return;
  CalcLookupFields(DataSet, SplitLookupLines(LookupFields, LookupLinks), LookupTables);
}

void CalcLookupFields(TDataSet* DataSet, const std::vector<TwwSplitLookupLine>& Lines, TwwLookupTables& LookupTables) {
  // Marks a new record: without this, a table would keep the position and result it had for the
  // previous one.
  for (TwwTable* table : LookupTables.Tables()) table->LookupPassDone = false;
  // The tables whose kept answers were checked against their file for this record.
  std::vector<TwwTable*> validated;
  for (const TwwSplitLookupLine& line : Lines) {
    TField* lookupField = line.items.empty() ? nullptr : DataSet->FindField(line.items[0]);
    // Skipped: the calculated field stays as cleared for the record, empty.
    TwwTable* table = LookupTableFor(DataSet, LookupTables, line);
    if (!table) continue;
    // A missing source field hides the lookup field and ends the pass for this record, so the
    // lines after it are not filled.
    for (size_t k = 0; k < line.linkItems.size(); k += 2)
      if (!DataSetHasField(DataSet, line.linkItems[k])) {
        if (lookupField) lookupField->SetVisible(false);
        return;
      }
    const bool calculated = lookupField && lookupField->Calculated();
    static const String kNoDisplayField;
    const String& displayName = line.items.size() > 3 ? line.items[3] : kNoDisplayField;
    TwwLookupAnswers* answers = nullptr;
    String key;
    if (calculated) {
      TwwLookupAnswers& kept = LookupTables.AnswersOf(table);
      bool usable = true;
      // One check per table and record is enough, however many lines share the table.
      if (std::find(validated.begin(), validated.end(), table) == validated.end()) {
        usable = kept.Validate(table);
        validated.push_back(table);
      }
      if (usable) {
        answers = &kept;
        key = LinkKeyOf(DataSet, line.linkItems);
        if (const TwwLookupAnswer* answer = kept.Find(key))
          if (const String* text = answer->TextOf(displayName)) {
            lookupField->SetText(*text);
            // Leaves before the seek, so after a kept answer the table may stand on another
            // record's row.
            continue;
          }
      }
    }
    // Lines that share a table have the same link text, so the position found for the first serves
    // the others. A line whose field is not calculated gets this far too and still positions the
    // table.
    if (!table->LookupPassDone) {
      table->LookupPassResult = PositionForPass(table, DataSet, line.linkItems);
      table->LookupPassDone = true;
    }
    // Only a calculated field takes a value while records are calculated.
    if (!calculated) continue;
    // A failed seek, a line without item 4 and an unknown display field all end as empty text,
    // which is kept like any other answer, so a key without a row is not sought again.
    TField* display = table->LookupPassResult && line.items.size() > 3 ? table->FindField(displayName) : nullptr;
    const String text = !display ? String() : display->IsBlob() ? display->AsString() : display->Text();
    lookupField->SetText(text);
    if (answers) answers->Keep(key, displayName, text);
  }
}

bool SyncLookupTableByLinks(TwwTable* Table, TDataSet* Source, const std::vector<String>& LinkItems) {
  // Without index fields there is no key to seek, so only the first pair is used, in a search for
  // an exact match.
  if (Table->IndexFieldCount() == 0) {
    if (LinkItems.size() < 2) return false;
    return LocateInTable(Table, Source->FieldByName(LinkItems[0])->AsString(), LinkItems[1], false, mtExactMatch);
  }
  if (!IsWholeLinkList(LinkItems)) return false;
  std::vector<Variant> values;
  // Only values are passed on, not the lookup field names, so the pairs have to follow the order
  // of the index fields: links A;X;B;Y give the key values of A, then B.
  for (size_t k = 0; k < LinkItems.size(); k += 2) values.emplace_back(Source->FieldByName(LinkItems[k])->AsString());
  return FindKeyValues(Table, values);
}

bool PositionLookupDataSet(TDataSet* Source, TDataSet* LookupDataSet, const std::vector<String>& LinkItems,
                           const TwwGetFieldValueFunc& ValueGetter) {
  if (auto* table = dynamic_cast<TwwTable*>(LookupDataSet)) {
    if (!IsWholeLinkList(LinkItems)) return false;
    std::vector<Variant> values;
    for (size_t k = 0; k < LinkItems.size(); k += 2)
      values.emplace_back(SourceValueText(Source, LinkItems[k], ValueGetter));
    return FindKeyValues(table, values);
  }
  // Other datasets are located by the first pair alone; further pairs are not compared.
  if (LinkItems.size() < 2) return false;
  return LookupDataSet->Locate(LinkItems[1], Variant(SourceValueText(Source, LinkItems[0], ValueGetter)), 0);
}

TField* ResolveLookupField(TDataSet* DataSet, TField* Field, const TwwGetFieldValueFunc& ValueGetter) {
  if (Field->Calculated()) {
    TwwLookupTables* tables = GetLookupTableList(Field->DataSet());
    if (resolving || !tables) return nullptr;
    const std::vector<String> linkItems = SplitSettingLine(GetLookupLink(DataSet, Field->FieldName()), kListItemSeparator);
    TStrings* lookupFields = GetLookupFieldsProp(DataSet);
    const Integer at = FindSettingLine(lookupFields, Field->FieldName(), kListItemSeparator, false);
    if (at < 0) return nullptr;
    const std::vector<String> items = SplitSettingLine(lookupFields->Strings(at), kListItemSeparator);
    TwwTable* table = FindLookupTable(*tables, items, LookupLineAt(GetLookupLinksProp(DataSet), at));
    if (!table) return nullptr;
    struct Guard {
      // Clears the flag on every way out, exceptions included; left set, it would make each later
      // calculated field resolve to null.
      ~Guard() { resolving = false; }
    } guard;
    resolving = true;
    if (!PositionLookupDataSet(DataSet, table, linkItems, ValueGetter)) return nullptr;
    return table->FindField(GetLookupDisplayField(DataSet, Field->FieldName()));
  }
  if (Field->Lookup() && Field->LookupDataSet()) {
    const std::vector<String> keys = SplitSettingLine(Field->KeyFields(), kListItemSeparator);
    const std::vector<String> lookupKeys = SplitSettingLine(Field->LookupKeyFields(), kListItemSeparator);
    std::vector<String> pairs;
    // Interleaves the two lists into the form of a links line: keys A;B and lookup keys X;Y become
    // A, X, B, Y. Keys without a partner are dropped.
    for (size_t k = 0; k < keys.size() && k < lookupKeys.size(); ++k) {
      pairs.push_back(keys[k]);
      pairs.push_back(lookupKeys[k]);
    }
    if (!PositionLookupDataSet(DataSet, Field->LookupDataSet(), pairs, ValueGetter)) return nullptr;
    return Field->LookupDataSet()->FindField(Field->LookupResultField());
  }
  return nullptr;
}

bool LinkLookupTable(TDataSet* DataSet, TwwTable* LookupTable, const String& FieldName, String& FirstLinkField) {
  TStrings* lookupFields = GetLookupFieldsProp(DataSet);
  TStrings* lookupLinks = GetLookupLinksProp(DataSet);
  // Pruning comes first because it deletes lines, which would make an index found earlier point at
  // the wrong one. It changes the dataset's own lists.
  PruneFieldLists(DataSet, lookupFields, lookupLinks, GetControlTypeProp(DataSet));
  const Integer at = FindSettingLine(lookupFields, FieldName, kListItemSeparator, false);
  if (at < 0) return false;
  const String line = lookupFields->Strings(at);
  const std::vector<String> items = SplitSettingLine(line, kListItemSeparator);
  const String tableName = LookupTable->TableName();
  const String lineTable = SettingItem(items, 2);
  // Names are compared up to the first full stop and without case, so ORDERS.DB matches orders.
  // For another table the index is left alone, but the positioning below still takes place.
  if (SameText(tableName.substr(0, tableName.find('.')), lineTable.substr(0, lineTable.find('.')))) {
    if (items.size() < 6) {
      if (LookupTable->IndexName() != SettingItem(items, 4)) LookupTable->SetIndexName(SettingItem(items, 4));
    } else {
      struct IgnoreMaster {
        TwwTable* table;
        ~IgnoreMaster() { table->IgnoreMasterForIndex = false; }
      } ignore{LookupTable};
      LookupTable->IgnoreMasterForIndex = true;
      LookupTable->SelectIndexForField(IndexFieldsOfLine(line));
    }
  }
  const std::vector<String> linkItems = SplitSettingLine(LookupLineAt(lookupLinks, at), kListItemSeparator);
  for (size_t k = 0; k < linkItems.size(); k += 2)
    if (!DataSetHasField(DataSet, linkItems[k])) {
      if (TField* field = DataSet->FindField(FieldName)) field->SetVisible(false);
      return false;
    }
  const bool positioned = SyncLookupTableByLinks(LookupTable, DataSet, linkItems);
  // Set even when no record was found; the earlier exits leave the caller's text as it was.
  FirstLinkField = SettingItem(linkItems, 0);
  return positioned;
}

bool LocateLookupRecord(TField* Field, String& KeyText, TField*& DisplayField) {
  // Set before any exit, so the caller gets a usable field even when the answer is false.
  DisplayField = Field;
  TDataSet* dataSet = Field->DataSet();
  TwwLookupTables* tables = dataSet ? GetLookupTableList(dataSet) : nullptr;
  if (!tables) return false;
  String databaseName, tableName, links, displayName;
  GetLookupFieldInfo(Field, databaseName, tableName, links, displayName);
  for (TwwTable* table : tables->Tables()) {
    if (table->DatabaseName() != databaseName || table->TableName() != tableName ||
        !SameText(table->LookupLinkText, links))
      continue;
    if (TField* display = table->FindField(displayName)) DisplayField = display;
    const std::vector<String> linkItems = SplitSettingLine(links, kListItemSeparator);
    TField* key = dataSet->FindField(SettingItem(linkItems, 0));
    KeyText = key ? key->AsString() : String();
    // Seeks on the first link's value alone, even when the line has more pairs.
    return FindKeyValues(table, {Variant(KeyText)});
  }
  return false;
}
