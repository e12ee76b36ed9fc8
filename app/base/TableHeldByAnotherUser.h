// A table another user's load or import holds: every later row would fail on it too, so a load
// or an import that meets it stops whole (its transaction rolled back by its caller) instead of
// listing the row and going on.
#pragma once

#include <exception>

#include "platform/runtime/Types.h"

// Called in a catch of a row's failure `error`: raises Exception "The table <table> ("<file>") is
// in use by user <name> (process <id>). Nothing was <done>; try again when that user is done"
// when the error is another user's hold of the table (the table the error names, else `table`;
// the file and the holder as the engine's message names them, "another user" where it cannot
// tell); returns otherwise.
void RaiseIfHeldByAnotherUser(const std::exception& error, const String& table, const String& done);
