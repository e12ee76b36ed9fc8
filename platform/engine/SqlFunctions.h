// The engine's functions inside SQLite: the index key function and the helpers that compiled
// filter conditions call. Registered on every database handle the engine opens.
#pragma once

#include <sqlcipher/sqlite3.h>

// Answers an SQLite result code.
int RegisterEngineFunctions(sqlite3* db);
