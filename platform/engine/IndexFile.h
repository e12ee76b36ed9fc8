// An index file: a named set of index definitions (tags) kept beside a table, which a cursor
// opens and closes at will. The file holds the definitions and the table they belong to; the
// keys themselves are SQLite indexes inside the table file, since SQLite indexes only its own
// file. Those stay up to date while the index file is closed, so reopening never rebuilds. A
// write interrupted in an index file is rolled back by SQLite at the file's next open.
#pragma once

#include "platform/engine/TableDefinition.h"

#include <cstdint>
#include <string>
#include <vector>

namespace detail {

// The operating-system path (UTF-8) of an index file named relative to a table file's folder
// (Windows-1252 name, either separator); ".adi" is added when the name has no extension.
std::string IndexFilePath(const std::string& tablePath, const std::string& name);

// The tags of an index file, in the order they were added. Throws AE_INDEX_FILE_NOT_FOUND when
// there is no such file and AE_NOT_INDEX_FILE when it is not an index file of that table.
std::vector<IndexDefinition> ReadIndexFile(const std::string& path, std::uint64_t tableId);

// Adds a tag, creating the file when it does not exist. Throws AE_NOT_INDEX_FILE as above and
// AE_TABLE_EXISTS when the file already has a tag of that name.
void AddIndexFileTag(const std::string& path, std::uint64_t tableId, const IndexDefinition& tag);

// The SQLite index name that serves a definition in the table file: the same definition in
// any index file shares one SQLite index.
std::string FileIndexSqlName(bool unique, const std::string& keyExpr);

}  // namespace detail
