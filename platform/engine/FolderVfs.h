// The engine's file system layer over SQLite's unix layer, through which every file SQLite opens
// goes: the files beside a table are those of its own folder, whatever a journal found there
// names. SQLite rolls back an interrupted transaction from what a journal names, so a journal
// another user leaves in a shared folder could otherwise make it read, follow or delete any file.
#pragma once

#include "platform/engine/Ace.h"

#include <string>

struct sqlite3;

namespace foldervfs {

// The layer's name for sqlite3_open_v2; it is registered with the engine's first handle and stays
// for the process, since SQLite keeps handles on it.
const char* Name();

// What the layer holds to:
// - the side files of a database (`-journal`, `-wal`, `-shm`) are those of a database open
//   through it, and a master journal is named as SQLite names one (`<table>-mj` and hex digits):
//   nothing else is opened, deleted or looked for;
// - a name a journal wrote is taken by its base name in the journal's own folder, so a folder
//   moved, copied or reached under another path rolls back in place;
// - side files are opened without following a link or waiting on a pipe, and what is not a
//   regular file is refused;
// - a master journal is created only by a commit and removed outside one only when no hot journal
//   of its folder still names it and no table it lists is held for writing;
// - once no hot journal is left in the folder, a journal that is not hot (its table's commit had
//   not begun) is removed under its table's write lock, so a finished rollback leaves nothing;
// - a hot journal whose master journal is missing is taken as committed only when every table
//   whose journal names it was written (an encrypted one's told by times a copy has not reset);
//   otherwise, and for a journal that is not one, the folder is refused naming it;
// - a file opened as it stands (`immutable=1`) with a hot journal or a write-ahead log with
//   contents beside it is refused.
// A refusal is kept for this thread, and the engine error raised next carries it (TakeRefusal).

// While a transaction's commit runs on this thread: the master journal it makes lies in the
// folder of `mainPath`.
class CommitScope {
 public:
  explicit CommitScope(const std::string& mainPath);
  ~CommitScope();
  CommitScope(const CommitScope&) = delete;
  CommitScope& operator=(const CommitScope&) = delete;
};

// The first kOpeningHeaderBytes of the handle's main file as SQLite's open read them, before any
// lock, copied into `into`; false when that file did not open through the layer.
constexpr int kOpeningHeaderBytes = 100;
bool OpeningHeader(sqlite3* db, unsigned char* into);

// The refusal the layer made last on this thread, forgotten once taken: its engine error code
// (0 when there is none) and text.
UNSIGNED32 TakeRefusal(std::string& text);

}  // namespace foldervfs
