// A table of a company on a database server, as the cursors of one connection read and write it
// through the connection's session (the layout is ServerBackend.cpp's). Rows come in batches
// ordered by the same raw keys as on a folder; record locks, table locks and open modes are the
// session's advisory locks, which the server drops with the session.
#pragma once

#include "platform/engine/ServerLink.h"
#include "platform/engine/TableRows.h"

#include <memory>
#include <string>

// The table a name stands for (a table file name, with or without ".adt" and a folder, matched
// ignoring case) in the schema's catalogue. Throws AE_TABLE_NOT_FOUND, or AE_TABLE_DAMAGED for a
// table whose columns are not those its catalogue rows describe.
std::shared_ptr<TableRows> OpenServerTable(ServerLink& link, const std::string& name);
// Makes the table on the server, whole or not at all; throws AE_TABLE_EXISTS when there is one.
void CreateServerTable(ServerLink& link, const std::string& name, const TableSchema& schema,
                       const std::string& defaultIndex);
// The table file name a name stands for: its last part, with ".adt" when it has no extension.
std::string ServerFileName(const std::string& name);
