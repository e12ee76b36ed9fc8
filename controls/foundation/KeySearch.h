// Positioning a table by key the three ways the controls need: an exact key lookup (lookup
// fields and lookup controls), an incremental search on one key position that can narrow the
// table to the matching records, and on SQL servers ranges instead of key seeks. A plain TTable
// is taken too, with the library table's options off (SyncSQLByRange counts as set for it
// where an index switch keeps the record). The warnings answer false and move nothing.
#pragma once

#include <vector>

#include "platform/runtime/Variant.h"

class TDataSet;
class TIndexDef;
class TTable;
enum TwwLocateMatchType : int;

namespace KeySearchWarnings {
// Each follows "Table " + the table component's name + ": ".
inline constexpr const char* IndexNotFound = "Table index not found";
inline constexpr const char* TooManyKeyValues = "FindKey has too many lookup values for index ";
}  // namespace KeySearchWarnings

// A key value as the searches compare it: integers in decimal, Booleans "True"/"False",
// floats in the default float format, texts as they are; anything else empty.
String KeyValueText(const Variant& Value);

// Switches the table to IndexDef. On an SQL-based database with SyncSQLByRange the table is
// reopened on the new index and positioned by a range from the record it stood on.
void SwitchTableIndex(TTable* DataSet, TIndexDef* IndexDef);
// The case-sensitive index for the fields, else the case-insensitive one; unchanged when none.
void SetIndexForFields(TTable* Table, const String& FieldNames);
// Positions the table on the record whose leading index fields equal the values (ignoring
// case). True at once when the current record matches.
bool FindKeyValues(TTable* Table, const std::vector<Variant>& KeyValues);
// A range from the index fields' edit texts in Source's fields of the same names.
void SetRangeFromDataSet(TTable* Table, TDataSet* Source);
// One step of an incremental search on the index field at KeyPosition (from 0). True when
// the record reached matches Text.
bool FindNearestIndexValue(TTable* Table, const String& Text, Integer KeyPosition);
// FindFieldValue with the library table's positioning counter raised.
bool LocateInTable(TTable* Table, const String& Value, const String& FieldName, bool CaseSensitive,
                   TwwLocateMatchType MatchType);
// True at once when the current record's field text equals Value (ignoring case unless
// CaseSensitive); otherwise LocateFieldValue from the first record.
bool FindFieldValue(TDataSet* DataSet, const String& Value, const String& FieldName, bool CaseSensitive,
                    TwwLocateMatchType MatchType);
// The ";"-separated fields are the leading fields of the dataset's current index (a
// case-insensitive one unless CaseSensitive).
bool FieldsMapToIndex(TDataSet* DataSet, const String& FieldNames, bool CaseSensitive);
