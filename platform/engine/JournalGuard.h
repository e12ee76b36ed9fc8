// What a shared folder may hold beside a table file, checked before SQLite opens the file: SQLite
// rolls back an interrupted transaction from the file's `-journal` and the master journal that
// journal names, so neither may be a link, a pipe or a device, nor lie in another folder.
#pragma once

#include <string>

namespace guard {

// Throws EngineError, reading nothing beyond the journal's last bytes:
// - a `-journal`, `-wal` or `-shm` beside the file that is not a regular file (AE_STORAGE);
// - a journal whose master journal is not a regular file or is too large to be one (AE_STORAGE);
// - a journal whose master journal lies outside the file's folder (the folder was moved, renamed
//   or copied after a crash) while that master journal, or one of its name in the file's own
//   folder, is still there: the transaction is unfinished, and rolling it back here would read and
//   change another folder (AE_TRANSACTION, naming it);
// - in storage this process may not change, a journal or write-ahead log with contents: reading
//   the file without them would show a half (AE_TRANSACTION).
void CheckBeforeOpen(const std::string& path, bool storageReadOnly);

// A folder written by the engine's earlier commit over several files may hold the record of one
// that was interrupted (`.ads-commit/<id>`): its files then hold half of it, and the open is
// refused naming it (AE_TRANSACTION). An empty record folder is removed.
void CheckNoOldCommitRecord(const std::string& folder);

}  // namespace guard
