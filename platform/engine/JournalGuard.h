// What a shared folder may hold that SQLite's files do not show, checked before a table opens:
// the record of a transaction over several files that the engine's earlier way of committing
// left. SQLite's own journals and master journals are the engine's file system layer's
// (FolderVfs.h).
#pragma once

#include <string>

namespace guard {

// A folder written by the engine's earlier commit over several files may hold the record of one
// that was interrupted (`.ads-commit/<id>`): its files then hold half of it, and the open is
// refused naming it (AE_TRANSACTION). An empty record folder is removed.
void CheckNoOldCommitRecord(const std::string& folder);

}  // namespace guard
