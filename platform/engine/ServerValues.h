// Field values between a server's columns and a table file's stored form: the column type a
// field takes on the server, how a column is read back as the file would store it, and the row
// image those stored values make. Moving a company and SQL on a server read values the same way.
#pragma once

#include "platform/engine/RecordImage.h"
#include "platform/engine/TableSchema.h"

#include <libpq-fe.h>

#include <string>
#include <vector>

namespace server_values {

// A stored value (SQLite's integer, real, text or blob) that outlives the result it came from.
struct Cell {
  int type = SQLITE_NULL;
  sqlite3_int64 integer = 0;
  double real = 0;
  std::string bytes;
  SqlCell View() const;
};

// The server column type of a field; throws naming a field of a type the server cannot take.
std::string ServerType(const FieldDef& f);
// How a column is read back: in the very text the table file stores, whatever the server's
// settings for dates and numbers.
std::string ReadExpression(const FieldDef& f, const std::string& column);
// A server value (text form) back as the table file would store it.
Cell CellFromServer(const FieldDef& f, const PGresult* r, int row, int column);
RowData ImageOf(const TableSchema& schema, UNSIGNED32 recno, const std::vector<Cell>& cells);

}  // namespace server_values
