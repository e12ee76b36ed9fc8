// The desktop engine's local SQL writes text values in double quotation marks ("SMITH") and
// names tables as "customer.db"; our engine reads a double-quoted token as an identifier. The
// translation turns the double-quoted values back into literals before a statement runs; the
// session's datasets and view pass every statement through it. SQLite's fallback that reads an
// unknown name as a string is never relied on: it would read a value equal to a column's name as
// the column.
#pragma once

#include "platform/runtime/Types.h"

// A double-quoted token that follows a comparison operator, LIKE (also NOT LIKE), BETWEEN or
// its AND, or stands in an IN list of values becomes a single-quoted literal (inner "" undoubled,
// ' doubled); every other double-quoted token stays an identifier. Comments and spacing are kept.
// An unterminated literal or name raises EDataError with the engine's reason.
String daTranslateLocalSQL(const String& aSQL);
