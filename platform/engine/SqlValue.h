// A value bound to an SQL parameter: statement parameters and the WHERE of dynamic cursors.
// Values are always bound, never pasted into SQL text.
#pragma once

#include <sqlcipher/sqlite3.h>
#include <string>

struct SqlValue {
  enum class Kind { Null, Integer, Real, Text, Blob };
  Kind kind = Kind::Null;
  sqlite3_int64 integer = 0;
  double real = 0;
  std::string bytes;  // UTF-8 for text

  static SqlValue Null() { return {}; }
  static SqlValue OfInteger(sqlite3_int64 v) { SqlValue x; x.kind = Kind::Integer; x.integer = v; return x; }
  static SqlValue OfReal(double v) { SqlValue x; x.kind = Kind::Real; x.real = v; return x; }
  static SqlValue OfText(std::string utf8) { SqlValue x; x.kind = Kind::Text; x.bytes = std::move(utf8); return x; }
  static SqlValue OfBlob(std::string b) { SqlValue x; x.kind = Kind::Blob; x.bytes = std::move(b); return x; }

  void Bind(sqlite3_stmt* statement, int parameter) const {
    switch (kind) {
      case Kind::Null: sqlite3_bind_null(statement, parameter); return;
      case Kind::Integer: sqlite3_bind_int64(statement, parameter, integer); return;
      case Kind::Real: sqlite3_bind_double(statement, parameter, real); return;
      case Kind::Text: sqlite3_bind_text(statement, parameter, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT); return;
      case Kind::Blob: sqlite3_bind_blob(statement, parameter, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT); return;
    }
  }
};
