// Field values between record images, the table file's stored forms and server columns.
#include "platform/engine/ServerValues.h"

#include "platform/engine/EngineError.h"
#include "platform/runtime/Strings.h"

#include <charconv>
#include <climits>
#include <cstring>
#include <filesystem>

// The returned cell owns nothing: its bytes point into this ServerCell's string, so it may be used
// only while that ServerCell lives unchanged. The type tells what is held, as a null or number
// cell also gets a non-null pointer, with size 0.
SqlCell ServerCell::View() const {
  SqlCell c;
  c.type = type;
  c.integer = integer;
  c.real = real;
  c.bytes = reinterpret_cast<const unsigned char*>(bytes.data());
  c.size = static_cast<int>(bytes.size());
  return c;
}

std::string ServerColumnType(const FieldDef& f) {
  switch (f.type) {
    case ADS_LOGICAL: return "boolean";
    case ADS_NUMERIC: return "numeric";
    case ADS_DATE:
    case ADS_COMPACTDATE: return "date";
    case ADS_STRING: return "varchar(" + std::to_string(f.length) + ")";
    // A varchar field is a long text kept beside the record, as a memo is: its length is that of
    // its place in the record image, no bound on its text.
    case ADS_VARCHAR:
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

// The built-in types' numbers are fixed in every server version.
unsigned ServerColumnTypeOid(const FieldDef& f) {
  // The cases pair with those of ServerColumnType, so a change to one needs the same in the other:
  // ADS_STRING is a varchar there and 1043 here.
  switch (f.type) {
    case ADS_LOGICAL: return 16;
    case ADS_NUMERIC: return 1700;
    case ADS_DATE:
    case ADS_COMPACTDATE: return 1082;
    case ADS_STRING: return 1043;
    case ADS_VARCHAR:
    case ADS_MEMO: return 25;
    case ADS_BINARY:
    case ADS_IMAGE:
    case ADS_RAW: return 17;
    case ADS_DOUBLE:
    case ADS_CURDOUBLE: return 701;
    case ADS_INTEGER:
    case ADS_AUTOINC: return 23;
    case ADS_SHORTINT: return 21;
    case ADS_TIME: return 1083;
    case ADS_TIMESTAMP: return 1114;
    default: RaiseEngineError(AE_INVALID_ARGUMENT, "Field \"" + f.name + "\" has a type the server cannot take.");
  }
}

// In the very text the table file stores, whatever the server's settings for dates and numbers.
std::string ServerReadExpression(const FieldDef& f, const std::string& column) {
  switch (f.type) {
    case ADS_DATE:
    case ADS_COMPACTDATE: return "to_char(" + column + ", 'YYYY-MM-DD')";
    // The server's to_char has a form for intervals but none for a plain time, hence the cast.
    // Five past nine gives 09:05:00.000.
    case ADS_TIME: return "to_char(" + column + "::interval, 'HH24:MI:SS.MS')";
    case ADS_TIMESTAMP: return "to_char(" + column + ", 'YYYY-MM-DD HH24:MI:SS.MS')";
    // CellFromServer parses a numeric into a double, so the server makes the conversion first and
    // digits beyond a double's precision are rounded there.
    case ADS_NUMERIC: return column + "::double precision";
    default: return column;
  }
}

// Gives the parameter's bytes, or nullopt for an SQL null, and sets binary to 1 when they must be
// sent in binary format. It is set on every path, so a value left from an earlier field does no
// harm.
std::optional<std::string> ServerParameter(const FieldDef& f, const SqlCell& cell, const unsigned char* image,
                                           int& binary) {
  binary = 0;
  if (f.type == ADS_RAW) {  // the image's bytes, whichever way the file keeps them
    binary = 1;
    if (cell.type == SQLITE_NULL) return std::nullopt;
    // All f.length bytes are taken from the record image, zeros included; the cell serves only to
    // tell whether the field is null.
    return std::string(reinterpret_cast<const char*>(image + f.offset), f.length);
  }
  switch (cell.type) {
    case SQLITE_NULL: return std::nullopt;
    case SQLITE_INTEGER: return std::to_string(cell.integer);
    case SQLITE_FLOAT: {
      char buf[64];
      // This form of to_chars writes the shortest text that reads back as the same double, with a
      // point in every locale: 0.1 goes as "0.1". Such text is far shorter than the buffer.
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, cell.real);
      return std::string(buf, end);
    }
    default:
      // Binary format sends these bytes as they stand, with no escaping. Other cells go as text,
      // which the server converts to the column's type.
      if (f.type == ADS_BINARY || f.type == ADS_IMAGE) binary = 1;
      return std::string(reinterpret_cast<const char*>(cell.bytes), static_cast<std::size_t>(cell.size));
  }
}

// Reads a result in text format, as ServerReadExpression's columns give it. The cell holds copies
// of the bytes, so it outlives the PGresult.
ServerCell CellFromServer(const FieldDef& f, const PGresult* r, int row, int column) {
  ServerCell c;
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
      // The server escapes bytea in text results. The decoded bytes may contain zeros, so their
      // length comes from n; libpq allocates the buffer, which must go back through PQfreemem once
      // copied.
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

// Needs one cell for each field, in the schema's field order, since cells[i] is matched to field i
// by position alone.
RowData ServerImageOf(const TableSchema& schema, UNSIGNED32 recno, const std::vector<ServerCell>& cells) {
  RowData row;
  RecordImage::InitRow(schema, row);
  row.recno = recno;
  // Taken after InitRow has set up the image, as a later change of its size would leave this
  // pointer dangling.
  auto* base = reinterpret_cast<unsigned char*>(row.image.data());
  for (std::size_t i = 0; i < schema.Fields().size(); ++i) {
    const FieldDef& f = schema.Fields()[i];
    RecordImage::FromSql(f, cells[i].View(), base + f.offset,
                         f.IsBlob() ? &row.blobs[static_cast<std::size_t>(f.blobSlot)] : nullptr);
  }
  return row;
}

namespace server_binary {

// Days from the julian day 0 the record image counts from to the server's date 2000-01-01.
constexpr std::int64_t kServerDateEpoch = 2451545;

// Puts the most significant byte first whatever the host's own order: 00 00 01 02 gives 258. The
// cast to unsigned char stops a byte above 127 from spreading its sign over the higher bits. The
// result carries no sign; callers narrow it to get one.
std::uint64_t BigEndian(const char* bytes, int size) {
  std::uint64_t value = 0;
  for (int i = 0; i < size; ++i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
  return value;
}

[[noreturn]] void RaiseWrongSize(const FieldDef& f) {
  RaiseEngineError(AE_TABLE_DAMAGED, "The server gave a value of field \"" + f.name + "\" of the wrong size.");
}

// The value's bytes, which must be `size` of them.
const char* Sized(const FieldDef& f, const PGresult* r, int row, int column, int size) {
  // BigEndian reads a fixed number of bytes without looking at the length, so a mismatch must be
  // caught here. A null has length 0 and would raise too, which is why CellFromBinary tests for
  // null first.
  if (PQgetlength(r, row, column) != size) RaiseWrongSize(f);
  return PQgetvalue(r, row, column);
}

}  // namespace server_binary

// The casts fix the type, and so the byte layout, that CellFromBinary decodes for the same field;
// the two must change together.
std::string ServerBinaryReadExpression(const FieldDef& f, const std::string& column) {
  switch (f.type) {
    case ADS_LOGICAL: return column + "::boolean";
    // The server's own binary numeric is a run of digit groups of varying length. As double
    // precision it always takes 8 bytes.
    case ADS_NUMERIC:
    case ADS_DOUBLE:
    case ADS_CURDOUBLE: return column + "::double precision";
    case ADS_DATE:
    case ADS_COMPACTDATE: return column + "::date";
    case ADS_INTEGER:
    case ADS_AUTOINC: return column + "::integer";
    case ADS_SHORTINT: return column + "::smallint";
    case ADS_BINARY:
    case ADS_IMAGE:
    case ADS_RAW: return column + "::bytea";
    // Times come as the text the table file stores, which needs no conversion here.
    case ADS_TIME:
    case ADS_TIMESTAMP: return ServerReadExpression(f, column) + "::text";
    default: return column + "::text";
  }
}

// Reads a result in binary format. Unlike CellFromServer it copies no text or blob: the cell's
// bytes point into the PGresult and are valid only until that is cleared.
SqlCell CellFromBinary(const FieldDef& f, const PGresult* r, int row, int column) {
  using namespace server_binary;
  SqlCell c;
  if (PQgetisnull(r, row, column)) return c;
  switch (f.type) {
    case ADS_LOGICAL:
      c.type = SQLITE_INTEGER;
      c.integer = Sized(f, r, row, column, 1)[0] != 0;
      return c;
    case ADS_INTEGER:
    case ADS_AUTOINC:
      c.type = SQLITE_INTEGER;
      // Narrowing to 32 bits before widening restores the sign: FF FF FF FE is 4294967294 as read
      // and -2 after the cast.
      c.integer = static_cast<std::int32_t>(BigEndian(Sized(f, r, row, column, 4), 4));
      return c;
    case ADS_SHORTINT:
      c.type = SQLITE_INTEGER;
      c.integer = static_cast<std::int16_t>(BigEndian(Sized(f, r, row, column, 2), 2));
      return c;
    case ADS_DATE:
    case ADS_COMPACTDATE: {
      const auto days = static_cast<std::int32_t>(BigEndian(Sized(f, r, row, column, 4), 4));
      // The server's infinite dates are no day of the calendar: the empty date, as their text
      // would give.
      c.type = SQLITE_INTEGER;
      // Day 0 gives 2451545, and 2024-01-01, which the server sends as 8766, gives 2460311. The
      // sum is made in 64 bits, so it cannot overflow.
      c.integer = days == INT32_MIN || days == INT32_MAX ? 0 : kServerDateEpoch + days;
      return c;
    }
    case ADS_NUMERIC:
    case ADS_DOUBLE:
    case ADS_CURDOUBLE: {
      const std::uint64_t bits = BigEndian(Sized(f, r, row, column, 8), 8);
      c.type = SQLITE_FLOAT;
      // The bits are already in the host's order, so copying them yields the double without
      // reading one type through a pointer to another.
      std::memcpy(&c.real, &bits, sizeof c.real);
      return c;
    }
    default:
      c.type = f.type == ADS_BINARY || f.type == ADS_IMAGE || f.type == ADS_RAW ? SQLITE_BLOB : SQLITE_TEXT;
      c.bytes = reinterpret_cast<const unsigned char*>(PQgetvalue(r, row, column));
      c.size = PQgetlength(r, row, column);
      return c;
  }
}

// For a bigint that belongs to no field. A null has length 0 and so raises instead of passing for
// the number 0.
std::int64_t BigintFromBinary(const PGresult* r, int row, int column) {
  if (PQgetlength(r, row, column) != 8)
    RaiseEngineError(AE_TABLE_DAMAGED, "The server gave a number of the wrong size.");
  return static_cast<std::int64_t>(server_binary::BigEndian(PQgetvalue(r, row, column), 8));
}

// Drops the folder and the last extension: "data/Orders.adt" gives "orders". Files that differ
// only in case, folder or extension therefore share one table name.
std::string ServerTableNameOf(const std::string& file) {
  return LowerCase(std::filesystem::path(file).stem().string());
}
std::string ServerColumnOf(const FieldDef& f) { return LowerCase(f.name); }
// Counts from 1, as the position stored in ace_indexes does: index 0 has the column ace_key_1.
std::string ServerKeyColumnOf(std::size_t index) { return "ace_key_" + std::to_string(index + 1); }

namespace server_values {

// Returns the name with its quotes, ready to be put into a statement, so reserved words and odd
// characters are taken literally. The connection is needed because quoting depends on its
// encoding.
std::string Identifier(PGconn* conn, const std::string& name) {
  char* q = PQescapeIdentifier(conn, name.data(), name.size());
  if (q == nullptr) RaiseEngineError(AE_STORAGE, "The name " + name + " cannot be quoted: " + PQerrorMessage(conn));
  std::string out = q;
  PQfreemem(q);
  return out;
}

// Joins the field names in segment order, so an index on LAST then FIRST gives "LAST;FIRST".
std::string Segments(const TableSchema& schema, const IndexDef& index) {
  std::string out;
  for (int s : index.segments) out += (out.empty() ? "" : ";") + schema.Fields()[static_cast<std::size_t>(s)].name;
  return out;
}

}  // namespace server_values

using namespace server_values;

// Issues several statements and opens no transaction itself, so making the table whole or not at
// all rests on the caller. schemaName is used as it stands and must already be fit for a
// statement. Returns the column names, quoted where needed, in table order: ace_recno, the fields,
// then the index keys.
std::vector<std::string> MakeServerTable(PGconn* conn, const std::string& schemaName, const std::string& file,
                                         const TableSchema& schema, const std::string& defaultIndex, bool encrypted,
                                         const ServerRun& run) {
  const std::string table = ServerTableNameOf(file);
  const std::string qualified = schemaName + "." + Identifier(conn, table);
  const std::string sequence = schemaName + "." + Identifier(conn, table + "_recno");
  run("INSERT INTO ace_catalog VALUES ($1, $2, $3, $4)", {file, table, defaultIndex, std::string(encrypted ? "t" : "f")});
  // nextval takes the sequence as a string, so the name, already quoted as an identifier, is
  // quoted again as a literal: s."orders_recno" becomes 's."orders_recno"'.
  char* literal = PQescapeLiteral(conn, sequence.data(), sequence.size());
  if (literal == nullptr) RaiseEngineError(AE_STORAGE, PQerrorMessage(conn));
  std::string columns = "ace_recno bigint PRIMARY KEY DEFAULT nextval(" + std::string(literal) + "::regclass)";
  PQfreemem(literal);
  std::vector<std::string> names{"ace_recno"};
  for (std::size_t i = 0; i < schema.Fields().size(); ++i) {
    const FieldDef& f = schema.Fields()[i];
    columns += ", " + Identifier(conn, ServerColumnOf(f)) + " " + ServerColumnType(f);
    names.push_back(Identifier(conn, ServerColumnOf(f)));
    run("INSERT INTO ace_fields VALUES ($1, $2, $3, $4, $5, $6, $7)",
        {file, std::to_string(i + 1), f.name, std::to_string(f.type), std::to_string(f.length),
         std::to_string(f.decimals), ServerColumnOf(f)});
  }
  for (std::size_t i = 0; i < schema.Indexes().size(); ++i) {
    const IndexDef& x = schema.Indexes()[i];
    // The server compares bytea byte by byte, unsigned, which keeps the order of the raw keys. NOT
    // NULL with no default means each insert must supply every key.
    columns += ", " + ServerKeyColumnOf(i) + " bytea NOT NULL";
    names.push_back(ServerKeyColumnOf(i));
    run("INSERT INTO ace_indexes VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
        {file, std::to_string(i + 1), x.name, Segments(schema, x), std::string(x.unique ? "t" : "f"),
         std::string(x.descending ? "t" : "f"), std::string(x.caseInsensitive ? "t" : "f"), ServerKeyColumnOf(i)});
  }
  // The upper bound is 2^32 - 2, so each number fits the 32-bit recno of a row; past it nextval
  // fails, as the sequence does not cycle. It must exist before the table, whose default resolves
  // its name at creation.
  run("CREATE SEQUENCE " + sequence + " MINVALUE 1 MAXVALUE 4294967294", {});
  run("CREATE TABLE " + qualified + " (" + columns + ")", {});
  // Possible only once the column exists. From then on dropping the table drops the sequence too.
  run("ALTER SEQUENCE " + sequence + " OWNED BY " + qualified + ".ace_recno", {});
  // A unique index holds the key alone, so the server itself refuses a duplicate. The others add
  // ace_recno, which gives equal keys a fixed order: records 7 and 3 with the same key come as 3,
  // then 7.
  for (std::size_t i = 0; i < schema.Indexes().size(); ++i)
    run(std::string("CREATE ") + (schema.Indexes()[i].unique ? "UNIQUE " : "") + "INDEX ON " + qualified + " (" +
            ServerKeyColumnOf(i) + (schema.Indexes()[i].unique ? "" : ", ace_recno") + ")",
        {});
  return names;
}
