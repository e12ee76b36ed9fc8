// A failure that is the storage's, not a row's: a table file that could not be written or read
// (a full disk, a size limit, a damaged or read-only file). Every later row would meet it too,
// and the file's own transaction may be gone with it, so a load or an import stops whole (its
// transaction rolled back by its caller) instead of listing the row and going on.
#pragma once

#include <exception>

#include "platform/runtime/Types.h"

// Whether `error` is the engine's refusal of a table file's storage, or the failure of a call of
// the connection itself (a commit).
bool IsStorageFailure(const std::exception& error);
// Called in a catch of `error`: raises Exception "<the engine's message, naming the file and the
// cause> Nothing was <done>." when it is a storage failure; returns otherwise.
void RaiseIfStorageFailed(const std::exception& error, const String& done);
