// Where a query-by-example's answer goes: the answer cursor made a table under a name, which
// may name its folder through an alias (":ALIAS:TABLE") or a drive letter.
#pragma once

#include "platform/dbtables/EngineErrors.h"

class TDBDataSet;

// The folder an alias of the alias file names; empty for an unknown alias.
void GetAliasPath(const String& AliasName, String& Path);

// Makes the cursor's rows the table AnswerTable in the dataset's database. ":ALIAS:TABLE"
// puts it in the alias's folder (an unknown alias shows "Invalid Alias in QBE"); a name with a
// drive letter is copied there (the rest of the name is a path of this machine); any other
// name takes the cursor made permanent, replacing a table of that name. False for an empty
// name or when the table could not be made (a dialog said why); the old table then stays.
bool ApplyAnswerTable(TDBDataSet* DataSet, ADSHANDLE Cursor, const String& AnswerTable);
