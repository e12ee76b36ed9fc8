// What every file system layer of the engine's over another shares: a file of the layer holds the
// file of the layer below right after its own record, and every call a layer does not take goes
// straight down. The folder layer and the tests' commit-step layer each take a few calls.
#pragma once

#include <sqlcipher/sqlite3.h>

namespace vfslayer {

// The start of every layer's own file record; the file below follows the whole record.
struct FileHead {
  sqlite3_file base;
  sqlite3_file* real;
};

inline sqlite3_file* Below(sqlite3_file* f) { return reinterpret_cast<FileHead*>(f)->real; }

// File methods that each hand the call to the file below; a layer replaces those it takes.
sqlite3_io_methods PassingMethods();

// `layer` as a copy of `below` named `name`, whose files are `ownFileSize` bytes of the layer's
// record ahead of below's, with every call going down to `below`; a layer then sets its own
// xOpen, xDelete or xAccess.
void MakePassingLayer(sqlite3_vfs& layer, sqlite3_vfs* below, const char* name, int ownFileSize);

}  // namespace vfslayer
