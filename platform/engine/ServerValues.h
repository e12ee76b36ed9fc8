// How a field's stored value travels to and from a server column: typed on the server, read back
// in the very text the table file stores, so that a record image comes out as on a folder.
#pragma once

#include "platform/engine/RecordImage.h"

#include <libpq-fe.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A stored value that outlives the statement or result it came from.
struct ServerCell {
  int type = SQLITE_NULL;
  sqlite3_int64 integer = 0;
  double real = 0;
  std::string bytes;
  SqlCell View() const;
};

// The server column type of a field.
std::string ServerColumnType(const FieldDef& field);
// The server's own number (oid) of that type, without its length or precision.
unsigned ServerColumnTypeOid(const FieldDef& field);
// The select expression that reads a column back as the table file stores the value.
std::string ServerReadExpression(const FieldDef& field, const std::string& column);
// A stored value as a server parameter: text, or raw bytes (binary set) for a bytea column.
std::optional<std::string> ServerParameter(const FieldDef& field, const SqlCell& cell, const unsigned char* image,
                                           int& binary);
// A server value (text result) back as the table file would store it.
ServerCell CellFromServer(const FieldDef& field, const PGresult* result, int row, int column);
// The record image a row's stored values make, one cell per field.
RowData ServerImageOf(const TableSchema& schema, UNSIGNED32 recno, const std::vector<ServerCell>& cells);

// The same in binary results, as the cursors read rows: no number or date becomes text on the
// server and is parsed again here. The expression casts the column to the one type
// CellFromBinary reads for the field (no cast where it is that type already), so a column of
// another type is converted by the server or refused, never misread.
std::string ServerBinaryReadExpression(const FieldDef& field, const std::string& column);
// Texts and bytes point into the result. Throws AE_TABLE_DAMAGED for a value of the wrong size.
SqlCell CellFromBinary(const FieldDef& field, const PGresult* result, int row, int column);
// A bigint column in binary results.
std::int64_t BigintFromBinary(const PGresult* result, int row, int column);

// The names a table file's parts take on the server: its table, a field's column, an index's key
// column.
std::string ServerTableNameOf(const std::string& file);
std::string ServerColumnOf(const FieldDef& field);
std::string ServerKeyColumnOf(std::size_t index);

// Makes a table of a company on the server, each statement run through `run`: its catalogue rows,
// its record-number sequence, its table and a B-tree per index key column. Answers the table's
// columns (quoted) in the order a row is written: record number, fields, key columns.
using ServerRun = std::function<void(const std::string& sql, const std::vector<std::optional<std::string>>& params)>;
std::vector<std::string> MakeServerTable(PGconn* conn, const std::string& schemaName, const std::string& file,
                                         const TableSchema& schema, const std::string& defaultIndex, bool encrypted,
                                         const ServerRun& run);
