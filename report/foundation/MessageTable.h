// The report writer's built-in message texts: the program's own string table, which answers
// when no language module has a text. Message n has string id 43000 + n.
#pragma once
#include "platform/runtime/Types.h"

constexpr int ppMessageIdBase = 43000;

namespace detail {

// The built-in text of a string id; null when the table has none.
const char* BuiltInString(int stringId);
// The number of messages the table holds.
int BuiltInStringCount();

}  // namespace detail
