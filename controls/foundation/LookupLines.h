// The lookup settings of a dataset: a LookupFields line per lookup field and, at the same
// index, its LookupLinks line.
//
// LookupFields: LookupField;DatabaseName;TableName;DisplayField, then by the line's length:
// on a line of five items the fifth is the lookup table's index name; on a line of six, the
// sixth is both the index field (alone) and the last item; on a line of seven or more, items
// six up to the one before last are the index fields. On a line of six or more items a last
// item "N" means the table name is used without its extension.
// LookupLinks: SourceField;LookupField pairs, at most six.
//
// Positioning lookup tables by these lines (filling lookup fields, locating a lookup record)
// is LookupTables.h.
#pragma once

#include <vector>

#include "controls/foundation/FieldValues.h"
#include "platform/runtime/Types.h"

class TComponent;
class TDataSet;
class TField;
class TStrings;

// One LookupFields line read by its items.
struct TwwLookupFieldsLine {
  String LookupField;
  String DatabaseName;
  String TableName;     // as written
  String DisplayField;
  String IndexName;     // lines of fewer than six items
  String IndexFields;   // lines of six or more items, joined with ";"
  bool NFlag = false;

  static TwwLookupFieldsLine Parse(const String& Line);
  // TableName, cut before its first full stop when the line has the N flag.
  String LookupTableName() const;
};

// One pair of a LookupLinks line.
struct TwwLookupLink {
  String SourceField;
  String LookupField;
  bool operator==(const TwwLookupLink&) const = default;
};
inline constexpr size_t kMaxLookupLinks = 6;
// The pairs of a LookupLinks line; false (and no pairs) for a line that is not one to six
// whole pairs.
bool ParseLookupLinks(const String& Line, std::vector<TwwLookupLink>& Links);

// The LookupLinks line of the first LookupFields line naming FieldName (case-sensitive);
// empty when there is none or no LookupLinks list.
String GetLookupLink(TComponent* DataSet, const String& FieldName);
// The display field of that LookupFields line; empty when none.
String GetLookupDisplayField(TComponent* DataSet, const String& FieldName);
// Database, table, links and display field of the field's line (one of more than four items);
// without one the dataset's DatabaseName and the rest empty. Nothing for a field without a
// dataset.
void GetLookupFieldInfo(TField* Field, String& DatabaseName, String& TableName, String& Links,
                        String& DisplayField);
// At least six items and the last one "N".
bool LookupLineHasNFlag(const std::vector<String>& LineItems);
// Removes the LookupFields lines (with the LookupLinks line at the same index) and the
// ControlType lines whose first item is not a field of the dataset; nil lists are skipped.
void PruneFieldLists(TDataSet* DataSet, TStrings* LookupFields, TStrings* LookupLinks, TStrings* ControlType);
