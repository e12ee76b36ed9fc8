// Field values between a server's columns and a table file's stored form.
#include "platform/engine/ServerValues.h"

#include "platform/engine/EngineError.h"

#include <charconv>

namespace server_values {

SqlCell Cell::View() const {
  SqlCell c;
  c.type = type;
  c.integer = integer;
  c.real = real;
  c.bytes = reinterpret_cast<const unsigned char*>(bytes.data());
  c.size = static_cast<int>(bytes.size());
  return c;
}

std::string ServerType(const FieldDef& f) {
  switch (f.type) {
    case ADS_LOGICAL: return "boolean";
    case ADS_NUMERIC: return "numeric";
    case ADS_DATE:
    case ADS_COMPACTDATE: return "date";
    case ADS_STRING:
    case ADS_VARCHAR: return "varchar(" + std::to_string(f.length) + ")";
    case ADS_MEMO: return "text";
    case ADS_BINARY:
    case ADS_IMAGE:
    case ADS_RAW: return "bytea";
    case ADS_DOUBLE:
    case ADS_CURDOUBLE: return "double precision";
    case ADS_INTEGER:
    case ADS_AUTOINC: return "integer";
    case ADS_SHORTINT: return "smallint";
    case ADS_TIME: return "time(3)";
    case ADS_TIMESTAMP: return "timestamp(3)";
    default: RaiseEngineError(AE_INVALID_ARGUMENT, "Field \"" + f.name + "\" has a type the server cannot take.");
  }
}

std::string ReadExpression(const FieldDef& f, const std::string& column) {
  switch (f.type) {
    case ADS_DATE:
    case ADS_COMPACTDATE: return "to_char(" + column + ", 'YYYY-MM-DD')";
    case ADS_TIME: return "to_char(" + column + "::interval, 'HH24:MI:SS.MS')";
    case ADS_TIMESTAMP: return "to_char(" + column + ", 'YYYY-MM-DD HH24:MI:SS.MS')";
    case ADS_NUMERIC: return column + "::double precision";
    default: return column;
  }
}

Cell CellFromServer(const FieldDef& f, const PGresult* r, int row, int column) {
  Cell c;
  if (PQgetisnull(r, row, column)) return c;
  const char* text = PQgetvalue(r, row, column);
  const std::size_t size = static_cast<std::size_t>(PQgetlength(r, row, column));
  switch (f.type) {
    case ADS_LOGICAL: c.type = SQLITE_INTEGER; c.integer = text[0] == 't' ? 1 : 0; return c;
    case ADS_INTEGER:
    case ADS_AUTOINC:
    case ADS_SHORTINT: c.type = SQLITE_INTEGER; std::from_chars(text, text + size, c.integer); return c;
    case ADS_NUMERIC:
    case ADS_DOUBLE:
    case ADS_CURDOUBLE: c.type = SQLITE_FLOAT; std::from_chars(text, text + size, c.real); return c;
    case ADS_BINARY:
    case ADS_IMAGE:
    case ADS_RAW: {
      std::size_t n = 0;
      unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &n);
      if (bytes == nullptr) RaiseEngineError(AE_STORAGE, "Out of memory.");
      c.type = SQLITE_BLOB;
      c.bytes.assign(reinterpret_cast<char*>(bytes), n);
      PQfreemem(bytes);
      return c;
    }
    default: c.type = SQLITE_TEXT; c.bytes.assign(text, size); return c;
  }
}

RowData ImageOf(const TableSchema& schema, UNSIGNED32 recno, const std::vector<Cell>& cells) {
  RowData row;
  RecordImage::InitRow(schema, row);
  row.recno = recno;
  auto* base = reinterpret_cast<unsigned char*>(row.image.data());
  for (std::size_t i = 0; i < schema.Fields().size(); ++i) {
    const FieldDef& f = schema.Fields()[i];
    RecordImage::FromSql(f, cells[i].View(), base + f.offset,
                         f.IsBlob() ? &row.blobs[static_cast<std::size_t>(f.blobSlot)] : nullptr);
  }
  return row;
}

}  // namespace server_values
