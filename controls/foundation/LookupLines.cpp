/*
 * Splits a dataset's lookup setting lines into their parts and finds the line that belongs to a
 * field. LookupFields and LookupLinks are parallel lists: a line's index in the first picks its
 * partner in the second, so a deletion from one has to be matched in the other. The getters read
 * both lists from the dataset at every call and keep nothing in between.
 */
#include "controls/foundation/LookupLines.h"

#include "controls/foundation/DataSetProps.h"
#include "controls/foundation/SettingLines.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/runtime/StringList.h"

namespace {

constexpr size_t kFirstIndexField = 5;

// The lines' index of the first LookupFields line naming the field, case-sensitive.
Integer LookupLineIndex(TStrings* lookupFields, const String& fieldName) {
  return FindSettingLine(lookupFields, fieldName, kListItemSeparator, true);
}

// A negative index, as a failed search gives, yields empty text, so a search result can be passed
// on without a test.
String LineAt(TStrings* lines, Integer index) {
  return lines && index >= 0 && index < lines->Count() ? lines->Strings(index) : String();
}

void RemoveLinesNotNamingFields(TDataSet* dataSet, TStrings* lines, TStrings* companion) {
  if (!lines) return;
  // Runs from the end, since a deletion shifts only the lines after it, which have been tested by
  // then.
  for (int i = lines->Count() - 1; i >= 0; --i) {
    const String field = SettingItem(SplitSettingLine(lines->Strings(i), kListItemSeparator), 0);
    if (DataSetHasField(dataSet, field)) continue;
    lines->Delete(i);
    // The companion may be the shorter list, so a line without a partner is removed alone.
    if (companion && i < companion->Count()) companion->Delete(i);
  }
}

}  // namespace

TwwLookupFieldsLine TwwLookupFieldsLine::Parse(const String& Line) {
  const std::vector<String> items = SplitSettingLine(Line, kListItemSeparator);
  TwwLookupFieldsLine line;
  line.LookupField = SettingItem(items, 0);
  line.DatabaseName = SettingItem(items, 1);
  line.TableName = SettingItem(items, 2);
  line.DisplayField = SettingItem(items, 3);
  if (items.size() < 6) {
    line.IndexName = SettingItem(items, 4);
    return line;
  }
  line.NFlag = LookupLineHasNFlag(items);
  if (items.size() == 6) {
    line.IndexFields = items[kFirstIndexField];
    return line;
  }
  // The last item is left out: a line a;b;c;d;;X;Y;N has eight items, the loop takes those at 5
  // and 6, and IndexFields becomes X;Y.
  for (size_t i = kFirstIndexField; i + 1 < items.size(); ++i) {
    if (i > kFirstIndexField) line.IndexFields += kListItemSeparator;
    line.IndexFields += items[i];
  }
  return line;
}

String TwwLookupFieldsLine::LookupTableName() const {
  // Without a full stop find gives npos, and substr then keeps the whole name.
  return NFlag ? TableName.substr(0, TableName.find('.')) : TableName;
}

bool ParseLookupLinks(const String& Line, std::vector<TwwLookupLink>& Links) {
  Links.clear();
  const std::vector<String> items = SplitSettingLine(Line, kListItemSeparator);
  // Twelve items, six pairs, still pass; fourteen, or an odd count, do not. Links is already
  // cleared, so a refusal leaves no pairs of an earlier line.
  if (Line.empty() || items.size() % 2 != 0 || items.size() > 2 * kMaxLookupLinks) return false;
  for (size_t i = 0; i < items.size(); i += 2) Links.push_back({items[i], items[i + 1]});
  return true;
}

String GetLookupLink(TComponent* DataSet, const String& FieldName) {
  TStrings* links = GetLookupLinksProp(DataSet);
  if (!links) return String();
  return LineAt(links, LookupLineIndex(GetLookupFieldsProp(DataSet), FieldName));
}

String GetLookupDisplayField(TComponent* DataSet, const String& FieldName) {
  TStrings* lookupFields = GetLookupFieldsProp(DataSet);
  const Integer index = LookupLineIndex(lookupFields, FieldName);
  if (index < 0) return String();
  return TwwLookupFieldsLine::Parse(lookupFields->Strings(index)).DisplayField;
}

void GetLookupFieldInfo(TField* Field, String& DatabaseName, String& TableName, String& Links, String& DisplayField) {
  if (!Field || !Field->DataSet()) return;
  TDataSet* dataSet = Field->DataSet();
  TStrings* lookupFields = GetLookupFieldsProp(dataSet);
  for (int i = 0; lookupFields && i < lookupFields->Count(); ++i) {
    const std::vector<String> items = SplitSettingLine(lookupFields->Strings(i), kListItemSeparator);
    // A line too short to count does not end the search; a later line naming the same field can
    // still answer.
    if (items.size() <= 4 || items[0] != Field->FieldName()) continue;
    DatabaseName = items[1];
    TableName = items[2];
    Links = LineAt(GetLookupLinksProp(dataSet), i);
    DisplayField = items[3];
    return;
  }
  DatabaseName = GetDatabaseNameProp(dataSet);
  TableName.clear();
  Links.clear();
  DisplayField.clear();
}

bool LookupLineHasNFlag(const std::vector<String>& LineItems) {
  return LineItems.size() >= 6 && LineItems.back() == "N";
}

void PruneFieldLists(TDataSet* DataSet, TStrings* LookupFields, TStrings* LookupLinks, TStrings* ControlType) {
  RemoveLinesNotNamingFields(DataSet, LookupFields, LookupLinks);
  RemoveLinesNotNamingFields(DataSet, ControlType, nullptr);
}
