// The engine's functions inside SQLite: the index key function and the helpers that compiled
// filter conditions call. Registered on every database handle the engine opens.
#pragma once

#include <sqlcipher/sqlite3.h>

#include <string>

// The function the SQL rewriter wraps around values assigned to numeric and raw fields:
// ads_stored(value, kind, column).
inline constexpr const char* kStoredValueFunction = "ads_stored";

// Answers an SQLite result code.
int RegisterEngineFunctions(sqlite3* db);

// sqlite3_open_v2 through the engine's file system layer (FolderVfs.h) by default, after the engine's one-off settings of SQLite
// itself. Every handle the engine opens comes from here.
int OpenEngineDatabase(const char* name, sqlite3** db, int flags, const char* vfs = nullptr);

// Up to size first bytes of a file, read through SQLite's file system: how many it holds, or -1
// when it cannot be opened. A file SQLite has open in this process may be read only so: closing
// a descriptor of one's own would drop every lock the process holds on the file, a transaction's
// too, while SQLite keeps the descriptor of a locked file until its locks go.
int ReadFileStart(const std::string& path, unsigned char* into, int size);

// Prepares SQL a user wrote. The engine's functions are no part of the user's dialect: naming one
// throws the SQL error "no such function" (the engine's own statements, index expressions and
// triggers still reach them). Otherwise answers sqlite3_prepare_v2's result code.
int PrepareUserSql(sqlite3* db, const std::string& sql, sqlite3_stmt** statement);
