// The record image: fields packed in definition order, little-endian, with a NULL pattern per
// type; and its conversion to and from SQLite's stored values.
#pragma once

#include "platform/engine/TableSchema.h"

#include <optional>
#include <sqlcipher/sqlite3.h>
#include <string>
#include <utility>
#include <vector>

// One stored value as SQLite hands it over.
struct SqlCell {
  int type = SQLITE_NULL;
  sqlite3_int64 integer = 0;
  double real = 0;
  const unsigned char* bytes = nullptr;
  int size = 0;
};
SqlCell CellFromColumn(sqlite3_stmt* statement, int column);
SqlCell CellFromValue(sqlite3_value* value);

// A row: its record number, image and the contents of its memo and blob fields.
struct RowData {
  UNSIGNED32 recno = 0;
  std::string image;
  std::vector<std::optional<std::string>> blobs;

  // Member by member: cheaper than the three moves of std::swap, once per row of a walk.
  friend void swap(RowData& a, RowData& b) noexcept {
    std::swap(a.recno, b.recno);
    a.image.swap(b.image);
    a.blobs.swap(b.blobs);
  }
};

namespace RecordImage {

void WriteNull(const FieldDef& field, unsigned char* at);
bool IsNull(const FieldDef& field, const unsigned char* at);
void InitRow(const TableSchema& schema, RowData& row);

// Stored value -> image bytes (and blob contents for memo and blob fields).
void FromSql(const FieldDef& field, const SqlCell& cell, unsigned char* at, std::optional<std::string>* blob);
// A text of plain ASCII (which reads the same in both encodings) into a character field's image,
// padded with blanks; false, with nothing written, for any other text.
bool CopyAsciiText(const FieldDef& field, const unsigned char* text, int size, unsigned char* at);
// Rewrites a field's image (one BindToSql accepted) as reading its stored value back gives it;
// false, when only reading it back can tell (text that is not plain ASCII, time stamps, raw
// bytes, memos and blobs, an empty autoincrement that the table fills in).
bool NormaliseAsStored(const FieldDef& field, unsigned char* at);
// Image bytes -> parameter of a statement. Throws 5147/5149 naming the column when the bytes
// hold no valid value of the field's type.
void BindToSql(sqlite3_stmt* statement, int parameter, const FieldDef& field, const unsigned char* at,
               const std::optional<std::string>* blob);

// Numeric text of a field: right-justified in n characters; false when it does not fit.
bool FormatNumeric(double value, UNSIGNED32 length, UNSIGNED16 decimals, char* out);
// The value of a numeric image; false when the bytes are not a number (all zeros is NULL).
bool ParseNumeric(const unsigned char* at, UNSIGNED32 length, double& value);

double ReadDouble(const unsigned char* at);
void WriteDouble(unsigned char* at, double value);
std::int32_t ReadInt32(const unsigned char* at);
void WriteInt32(unsigned char* at, std::int32_t value);
std::int16_t ReadInt16(const unsigned char* at);
void WriteInt16(unsigned char* at, std::int16_t value);

}  // namespace RecordImage
