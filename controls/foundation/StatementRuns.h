// A text run as an engine statement for the datasets that open a statement's answer instead
// of a table (the query-by-example dataset, a table's Query).
#pragma once

#include <utility>
#include <vector>

#include "platform/dbtables/Statements.h"

// Allocates a statement of Language on Database, sets the properties, prepares Text and, under
// the hourglass, executes it into Cursor; the statement is freed either way. The answer is the
// engine's result of preparing or executing (Cursor 0 unless both succeeded). A failure to
// allocate, to set a property or to free raises the engine's error, leaving no cursor open.
DBIResult RunStatement(TDatabase& Database, TStatementLanguage Language,
                       const std::vector<std::pair<UNSIGNED32, UNSIGNED32>>& Properties, const String& Text,
                       ADSHANDLE& Cursor);
