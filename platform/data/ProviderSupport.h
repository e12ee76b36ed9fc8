// What a provider needs to resolve changes through a dataset and to run its commands: update
// kinds and actions, and the class library's default answers worked out from a dataset's SQL
// text and its index definitions.
#pragma once

#include <memory>

#include "platform/data/DataSetTypes.h"
#include "platform/data/IndexDefs.h"

KOVAR_ENUM_TYPE(TUpdateKind, ukModify, ukInsert, ukDelete)
KOVAR_ENUM_TYPE(TUpdateAction, uaFail, uaAbort, uaSkip, uaRetry, uaApplied)
using TUpdateRecordEvent =
    TMethodRef<void(TDataSet* DataSet, TUpdateKind UpdateKind, TUpdateAction& UpdateAction)>;

// The one table an SQL text reads or changes: the name after SELECT's or DELETE's FROM, after
// UPDATE or after INSERT INTO, without its quotes. Empty when the text joins or lists several
// tables, reads from a sub-select, or is no such statement.
String GetTableNameFromSQL(const String& sql);

// An unnamed index definition for the ORDER BY of an SQL text: its fields by name (a table
// prefix dropped) or by 1-based column number among the dataset's fields, the descending ones
// also in DescFields. Null when the text has no ORDER BY or orders by an expression.
std::unique_ptr<TIndexDef> GetIndexForOrderBy(const String& sql, TDataSet* dataSet);

// Copies of the definitions with any of the options (all of them when types is empty), read
// first when out of date. The caller owns the copies.
std::unique_ptr<TIndexDefs> GetIndexDefs(TIndexDefs* indexDefs, TIndexOptions types);
