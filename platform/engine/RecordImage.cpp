// Record image encoding: the NULL patterns, the numeric text form, and the stored SQL forms
// (UTF-8 text, ISO dates and times, REAL numbers, 0/1 logicals).
#include "platform/engine/RecordImage.h"

#include "platform/engine/EngineError.h"
#include "platform/engine/EngineText.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <climits>
#include <cstring>

// Carries single field values between SQLite and the fixed-width bytes of a record image. Reading
// goes from CellFromColumn or CellFromValue through an SqlCell into FromSql; writing goes from the
// image through BindToSql to a statement parameter. NormaliseAsStored works out inside the image
// what a write followed by a read would leave there, so its trimming, rounding and null tests have
// to stay in step with those two. Nothing is kept between calls, and an SqlCell only borrows
// SQLite's bytes, so it has to be used before the statement or value moves on.
SqlCell CellFromColumn(sqlite3_stmt* s, int column) {
  SqlCell cell;
  cell.type = sqlite3_column_type(s, column);
  switch (cell.type) {
    case SQLITE_INTEGER: cell.integer = sqlite3_column_int64(s, column); break;
    case SQLITE_FLOAT: cell.real = sqlite3_column_double(s, column); break;
    case SQLITE_TEXT:
      // The text is asked for before its size: the first call may convert the value to UTF-8, and
      // the size then counts the bytes of that form, without the closing NUL.
      cell.bytes = sqlite3_column_text(s, column);
      cell.size = sqlite3_column_bytes(s, column);
      break;
    case SQLITE_BLOB:
      // SQLite gives a null pointer for a zero-length blob, so the size decides whether there is
      // anything to read.
      cell.bytes = static_cast<const unsigned char*>(sqlite3_column_blob(s, column));
      cell.size = sqlite3_column_bytes(s, column);
      break;
  }
  return cell;
}

SqlCell CellFromValue(sqlite3_value* v) {
  SqlCell cell;
  cell.type = sqlite3_value_type(v);
  switch (cell.type) {
    case SQLITE_INTEGER: cell.integer = sqlite3_value_int64(v); break;
    case SQLITE_FLOAT: cell.real = sqlite3_value_double(v); break;
    case SQLITE_TEXT:
      cell.bytes = sqlite3_value_text(v);
      cell.size = sqlite3_value_bytes(v);
      break;
    case SQLITE_BLOB:
      cell.bytes = static_cast<const unsigned char*>(sqlite3_value_blob(v));
      cell.size = sqlite3_value_bytes(v);
      break;
  }
  return cell;
}

namespace RecordImage {
namespace {

// Read as a double, the two words are a negative number of about -1.6e-322. It is finite, so
// std::isfinite lets it through, and NULL has to be recognised by its bits before the value is
// used.
constexpr std::uint32_t kDoubleNullLow = 0x00000020;
constexpr std::uint32_t kDoubleNullHigh = 0x80000000;

bool IsDoubleNull(const unsigned char* at) {
  return static_cast<std::uint32_t>(ReadInt32(at)) == kDoubleNullLow &&
         static_cast<std::uint32_t>(ReadInt32(at + 4)) == kDoubleNullHigh;
}

// Text and blobs are parsed as number text, starting from 0. Integers beyond 2^53 may lose their
// last digits in the double.
double CellNumber(const SqlCell& cell) {
  if (cell.type == SQLITE_INTEGER) return static_cast<double>(cell.integer);
  if (cell.type == SQLITE_FLOAT) return cell.real;
  const char* text = reinterpret_cast<const char*>(cell.bytes);
  double value = 0;
  CTextToFloat(text, text + cell.size, value);
  return value;
}

// A view, not a copy: it lasts no longer than the bytes the cell borrows.
std::string_view CellText(const SqlCell& cell) {
  return {reinterpret_cast<const char*>(cell.bytes), static_cast<std::size_t>(cell.size)};
}

[[noreturn]] void Refuse(UNSIGNED32 code, const FieldDef& field, const std::string& why) {
  RaiseEngineError(code, why + " for column \"" + field.name + "\".");
}

// Rounds halves away from zero: 1.25 to one decimal is scaled to 12.5, rounded to 13 and gives
// 1.3.
double RoundTo(double value, int decimals) {
  // Every power of ten up to 1e22 is exact: the same scale as pow gives, without its cost per value.
  static constexpr double kScales[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const double scale = decimals >= 0 && decimals <= 22 ? kScales[decimals] : std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

}  // namespace

// Copied with memcpy because packed fields may start at any address, where a cast pointer could be
// misaligned. The bytes keep the host's order, so the image is little-endian only on a
// little-endian host. The same holds for the other readers and writers below.
double ReadDouble(const unsigned char* at) {
  double v;
  std::memcpy(&v, at, 8);
  return v;
}
void WriteDouble(unsigned char* at, double value) { std::memcpy(at, &value, 8); }
std::int32_t ReadInt32(const unsigned char* at) {
  std::int32_t v;
  std::memcpy(&v, at, 4);
  return v;
}
void WriteInt32(unsigned char* at, std::int32_t value) { std::memcpy(at, &value, 4); }
std::int16_t ReadInt16(const unsigned char* at) {
  std::int16_t v;
  std::memcpy(&v, at, 2);
  return v;
}
void WriteInt16(unsigned char* at, std::int16_t value) { std::memcpy(at, &value, 2); }

// Each pattern takes one value away from its type, and IsNull has to recognise whatever is written
// here; change the two together.
void WriteNull(const FieldDef& f, unsigned char* at) {
  switch (f.type) {
    case ADS_LOGICAL: *at = ' '; return;
    case ADS_DOUBLE:
    case ADS_CURDOUBLE:
      WriteInt32(at, static_cast<std::int32_t>(kDoubleNullLow));
      WriteInt32(at + 4, static_cast<std::int32_t>(kDoubleNullHigh));
      return;
    case ADS_INTEGER: WriteInt32(at, INT32_MIN); return;
    case ADS_SHORTINT: WriteInt16(at, INT16_MIN); return;
    // Zero cannot mark an empty time, since it is midnight.
    case ADS_TIME:
    case ADS_AUTOINC: WriteInt32(at, -1); return;
    case ADS_TIMESTAMP:
      WriteInt32(at, 0);
      WriteInt32(at + 4, -1);
      return;
    default: std::memset(at, 0, f.length);
  }
}

// Accepts more than WriteNull writes, such as a zero byte in a logical or a timestamp whose day is
// 0 whatever its time. A character or numeric field full of blanks is not NULL here, although
// BindToSql stores it as NULL.
bool IsNull(const FieldDef& f, const unsigned char* at) {
  switch (f.type) {
    case ADS_LOGICAL: return *at == ' ' || *at == 0;
    case ADS_DOUBLE:
    case ADS_CURDOUBLE: return IsDoubleNull(at);
    case ADS_INTEGER: return ReadInt32(at) == INT32_MIN;
    case ADS_SHORTINT: return ReadInt16(at) == INT16_MIN;
    case ADS_TIME:
    case ADS_AUTOINC: return ReadInt32(at) == -1;
    case ADS_TIMESTAMP:
    case ADS_DATE: return ReadInt32(at) == 0;
    // These four bytes say nothing about the contents held beside the image: FromSql sets them to
    // 0 even when it fills the blob.
    case ADS_MEMO:
    case ADS_BINARY:
    case ADS_IMAGE:
    case ADS_VARCHAR: return ReadInt32(at) == 0;
    default:
      for (UNSIGNED32 i = 0; i < f.length; ++i)
        if (at[i] != 0) return false;
      return true;
  }
}

// Sets every field to NULL and empties every blob slot, but leaves the record number as it was.
void InitRow(const TableSchema& schema, RowData& row) {
  row.image.assign(schema.RecordLength(), '\0');
  auto* base = reinterpret_cast<unsigned char*>(row.image.data());
  for (const FieldDef& f : schema.Fields()) WriteNull(f, base + f.offset);
  row.blobs.assign(static_cast<std::size_t>(schema.BlobCount()), std::nullopt);
}

// A text of 4 characters in a field of 8 gets four blanks before it and no closing NUL. When the
// answer is false, nothing has been written to out.
bool FormatNumeric(double value, UNSIGNED32 length, UNSIGNED16 decimals, char* out) {
  if (!std::isfinite(value)) return false;
  std::string text = FixedToCText(value, decimals);
  // "-0.00" is written as zero.
  if (text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos) text.erase(0, 1);
  // Tested before the padding is worked out, because the unsigned subtraction below would wrap for
  // a text longer than the field.
  if (text.size() > length) return false;
  std::memset(out, ' ', length - text.size());
  std::memcpy(out + (length - text.size()), text.data(), text.size());
  return true;
}

// Takes the bytes up to the first NUL and strips blanks at both ends. An empty or blank field
// answers false, so callers that treat blanks as NULL test for them first. After false, value may
// already have been changed.
bool ParseNumeric(const unsigned char* at, UNSIGNED32 length, double& value) {
  std::string text(reinterpret_cast<const char*>(at), length);
  std::size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  std::size_t last = text.find_last_not_of(' ');
  text = text.substr(first, last - first + 1);
  if (!CTextToFloat(text, value) || !std::isfinite(value)) return false;
  // Refuses exponents, hexadecimal and the spellings of infinity and NaN even where the conversion
  // took them: a text such as "1e3" is no numeric field.
  for (char c : text)
    if (c == 'e' || c == 'E' || c == 'x' || c == 'X' || c == 'n' || c == 'N' || c == 'i' || c == 'I') return false;
  return true;
}

// The whole text is checked before the first byte is written, including what lies beyond the
// field's length, so the caller can fall back to a conversion with the field untouched.
bool CopyAsciiText(const FieldDef& f, const unsigned char* text, int size, unsigned char* at) {
  const auto n = static_cast<std::size_t>(size);
  std::size_t k = 0;
  // Eight bytes at a time: no byte of a word has its top bit set.
  for (; k + 8 <= n; k += 8) {
    std::uint64_t word;
    std::memcpy(&word, text + k, 8);
    if (word & 0x8080808080808080ULL) return false;
  }
  for (; k < n; ++k)
    if (text[k] >= 0x80) return false;
  const std::size_t copied = std::min<std::size_t>(n, f.length);
  if (copied > 0) std::memcpy(at, text, copied);
  std::memset(at + copied, ' ', f.length - copied);
  return true;
}

// Raises no error of its own for a value that does not suit the field: it is cut, starred out or
// made empty. Blob fields are settled first, then NULL, so the cases of the switch see neither.
void FromSql(const FieldDef& f, const SqlCell& cell, unsigned char* at, std::optional<std::string>* blob) {
  if (f.IsBlob()) {
    WriteInt32(at, 0);
    // A caller that wants only the image passes no blob slot, and the contents are dropped.
    if (blob == nullptr) return;
    if (cell.type == SQLITE_NULL) blob->reset();
    else if (cell.type == SQLITE_BLOB)
      *blob = std::string(reinterpret_cast<const char*>(cell.bytes), static_cast<std::size_t>(cell.size));
    else if (cell.type == SQLITE_TEXT) *blob = Utf8ToAnsi(std::string(CellText(cell)));
    else {
      *blob = cell.type == SQLITE_INTEGER ? std::to_string(cell.integer) : FixedToCText(cell.real, 6);
    }
    return;
  }
  if (cell.type == SQLITE_NULL) {
    WriteNull(f, at);
    return;
  }
  switch (f.type) {
    case ADS_LOGICAL: {
      // Text is judged by its first character alone: "yes" and "True" are true, "no" and "0" are
      // false, and so is an empty text.
      bool truth = cell.type == SQLITE_TEXT || cell.type == SQLITE_BLOB
                       ? (cell.size > 0 && std::strchr("TtYy1", cell.bytes[0]) != nullptr)
                       : CellNumber(cell) != 0;
      *at = truth ? 'T' : 'F';
      return;
    }
    case ADS_NUMERIC:
      // A number too wide for the field fills it with stars, since cut digits would read as a
      // different number.
      if (!FormatNumeric(CellNumber(cell), f.length, f.decimals, reinterpret_cast<char*>(at)))
        std::memset(at, '*', f.length);
      return;
    case ADS_DATE: {
      // Day 0 is the empty date, and a real number or a blob leaves it so.
      std::int32_t julian = 0;
      if (cell.type == SQLITE_TEXT) detail::ParseIsoDate(CellText(cell), julian);
      else if (cell.type == SQLITE_INTEGER) julian = static_cast<std::int32_t>(cell.integer);
      WriteInt32(at, julian);
      return;
    }
    case ADS_STRING: {
      if (cell.type == SQLITE_TEXT && CopyAsciiText(f, cell.bytes, cell.size, at)) return;
      std::string text = cell.type == SQLITE_TEXT ? Utf8ToAnsi(std::string(CellText(cell)))
                         : cell.type == SQLITE_BLOB ? std::string(CellText(cell))
                         : cell.type == SQLITE_INTEGER ? std::to_string(cell.integer)
                                                       : FixedToCText(cell.real, 6);
      // The cut comes after the conversion, so the length counts bytes of the ANSI text and no
      // UTF-8 sequence is split.
      std::size_t n = std::min<std::size_t>(text.size(), f.length);
      std::memcpy(at, text.data(), n);
      std::memset(at + n, ' ', f.length - n);
      return;
    }
    case ADS_DOUBLE: WriteDouble(at, CellNumber(cell)); return;
    case ADS_CURDOUBLE: WriteDouble(at, CellNumber(cell)); return;
    case ADS_INTEGER:
    // Integers are taken directly; reals and text are rounded, halves away from zero, so 2.5
    // becomes 3.
    case ADS_AUTOINC: WriteInt32(at, static_cast<std::int32_t>(cell.type == SQLITE_INTEGER ? cell.integer : std::llround(CellNumber(cell)))); return;
    case ADS_SHORTINT: WriteInt16(at, static_cast<std::int16_t>(cell.type == SQLITE_INTEGER ? cell.integer : std::llround(CellNumber(cell)))); return;
    case ADS_TIME: {
      std::int32_t ms = -1;
      if (cell.type == SQLITE_TEXT) {
        detail::ParseIsoTime(CellText(cell), ms);
      } else {
        // A number no 32-bit count of milliseconds can hold is the empty time.
        const double number = CellNumber(cell);
        // NaN fails both comparisons and keeps -1, so the cast only sees numbers it can represent.
        // A fraction is dropped: 1500.9 becomes 1500.
        if (number > INT32_MIN && number < INT32_MAX) ms = static_cast<std::int32_t>(number);
      }
      WriteInt32(at, ms);
      return;
    }
    case ADS_TIMESTAMP: {
      std::int32_t julian = 0, ms = -1;
      // The parser fills locals, so a text it refuses leaves no half-written timestamp but the
      // NULL pattern.
      if (cell.type == SQLITE_TEXT && detail::ParseIsoTimestamp(CellText(cell), julian, ms)) {
        WriteInt32(at, julian);
        WriteInt32(at + 4, ms);
      } else {
        WriteNull(f, at);
      }
      return;
    }
    case ADS_RAW: {
      // Text is stored as UTF-8 of the text given, as for character fields: its bytes are the
      // text's own.
      std::string ansi;
      const unsigned char* bytes = cell.bytes;
      std::size_t n = static_cast<std::size_t>(cell.size);
      if (cell.type == SQLITE_TEXT && std::any_of(bytes, bytes + n, [](unsigned char b) { return b >= 0x80; })) {
        ansi = Utf8ToAnsi(std::string(CellText(cell)));
        bytes = reinterpret_cast<const unsigned char*>(ansi.data());
        n = ansi.size();
      }
      n = std::min<std::size_t>(n, f.length);
      // An empty blob comes without bytes at all.
      if ((cell.type == SQLITE_BLOB || cell.type == SQLITE_TEXT) && bytes != nullptr) std::memcpy(at, bytes, n);
      else n = 0;
      // A number arrives here with n at 0, so the field becomes all zeros, which IsNull takes for
      // NULL.
      std::memset(at + n, 0, f.length - n);
      return;
    }
  }
}

// Where the answer is false the field has not been altered, so the caller still holds the bytes it
// passed.
bool NormaliseAsStored(const FieldDef& f, unsigned char* at) {
  switch (f.type) {
    case ADS_STRING: {
      // Stored up to the first NUL without trailing blanks, an empty text as NULL.
      std::size_t n = 0;
      while (n < f.length && at[n] != 0) ++n;
      while (n > 0 && at[n - 1] == ' ') --n;
      for (std::size_t i = 0; i < n; ++i)
        if (at[i] >= 0x80) return false;
      // In a field of 6, "ab" followed by a NUL and leftovers becomes "ab" and four blanks, as
      // FromSql pads it; six blanks become six zero bytes, the NULL pattern.
      std::memset(at + n, n == 0 ? 0 : ' ', f.length - n);
      return true;
    }
    case ADS_LOGICAL:
      *at = *at == ' ' || *at == 0 ? ' ' : std::strchr("TtYy1", *at) != nullptr ? 'T' : 'F';
      return true;
    case ADS_DOUBLE:
    case ADS_CURDOUBLE: {
      // NULL has to be caught before the rounding, which would turn its tiny value into zero and
      // so make an empty field a 0.
      if (IsDoubleNull(at)) return true;
      double value = ReadDouble(at);
      if (f.type == ADS_CURDOUBLE) value = RoundTo(value, f.decimals);
      // A zero of either sign is stored as the integer 0.
      WriteDouble(at, value == 0 ? 0.0 : value);
      return true;
    }
    case ADS_NUMERIC: {
      // Stored as the number rounded to the field's decimals (BindToSql), read back formatted to
      // the field; blanks are stored as NULL, and a zero of either sign as 0.
      if (std::all_of(at, at + f.length, [](unsigned char c) { return c == 0 || c == ' '; })) {
        WriteNull(f, at);
        return true;
      }
      double value = 0;
      if (!ParseNumeric(at, f.length, value)) return false;
      // With length 8 and 2 decimals, "  3.146 " is parsed, rounded to 3.15 and written back as "
      // 3.15".
      value = RoundTo(value, f.decimals);
      return FormatNumeric(value == 0 ? 0.0 : value, f.length, f.decimals, reinterpret_cast<char*>(at));
    }
    // An empty autoincrement gets its number from the table, which cannot be foreseen here.
    case ADS_AUTOINC: return ReadInt32(at) != -1;
    case ADS_DATE:
    case ADS_INTEGER:
    case ADS_SHORTINT:
    case ADS_TIME: return true;
  }
  // Time stamps end here because one with a day but a time of -1 is bound as midnight, so its
  // image would differ after reading.
  return false;
}

// Each path that returns has bound the parameter, so a reused statement keeps no value of an
// earlier row. SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because the
// converted texts are locals that are gone before the statement is stepped.
void BindToSql(sqlite3_stmt* s, int p, const FieldDef& f, const unsigned char* at,
               const std::optional<std::string>* blob) {
  if (f.IsBlob()) {
    // An empty content is stored as NULL too, so the two cannot be told apart once stored.
    if (blob == nullptr || !blob->has_value() || (*blob)->empty()) {
      sqlite3_bind_null(s, p);
    } else if (f.type == ADS_BINARY || f.type == ADS_IMAGE) {
      sqlite3_bind_blob(s, p, (*blob)->data(), static_cast<int>((*blob)->size()), SQLITE_TRANSIENT);
    } else {
      std::string utf8 = AnsiToUtf8(**blob);
      sqlite3_bind_text(s, p, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    }
    return;
  }
  switch (f.type) {
    case ADS_LOGICAL:
      // The zero byte has to be tested before strchr, which would find it as the end of its string
      // and call it true.
      if (*at == ' ' || *at == 0) sqlite3_bind_null(s, p);
      else sqlite3_bind_int(s, p, std::strchr("TtYy1", *at) != nullptr ? 1 : 0);
      return;
    case ADS_NUMERIC: {
      bool allBlank = true;
      for (UNSIGNED32 i = 0; i < f.length; ++i)
        if (at[i] != 0 && at[i] != ' ') allBlank = false;
      // Without this test ParseNumeric would answer false for the blanks, and an empty field would
      // be refused as not a number.
      if (allBlank) {
        sqlite3_bind_null(s, p);
        return;
      }
      double value = 0;
      if (!ParseNumeric(at, f.length, value)) Refuse(AE_COLUMN_TYPE, f, "The value is not a number");
      value = RoundTo(value, f.decimals);
      char check[64];
      // The text is made only to see whether the rounded number can be read back into the field.
      // With length 4 and 2 decimals, "99.9" becomes "99.90", five characters, and is refused.
      if (!FormatNumeric(value, f.length, f.decimals, check)) Refuse(AE_COLUMN_VALUE, f, "The number does not fit");
      sqlite3_bind_double(s, p, value);
      return;
    }
    case ADS_DATE: {
      std::int32_t julian = ReadInt32(at);
      if (julian == 0) {
        sqlite3_bind_null(s, p);
        return;
      }
      // Both bounds are allowed; the timestamp case repeats them, so change them together.
      if (julian < 1721426 || julian > 5373484) Refuse(AE_COLUMN_VALUE, f, "The date is out of range");
      std::string text = detail::IsoDate(julian);
      sqlite3_bind_text(s, p, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      return;
    }
    case ADS_STRING: {
      std::size_t n = 0;
      while (n < f.length && at[n] != 0) ++n;
      while (n > 0 && at[n - 1] == ' ') --n;
      if (n == 0) {
        sqlite3_bind_null(s, p);
        return;
      }
      bool ascii = true;
      for (std::size_t i = 0; i < n && ascii; ++i) ascii = at[i] < 0x80;
      if (ascii) {  // the same bytes in both encodings
        sqlite3_bind_text(s, p, reinterpret_cast<const char*>(at), static_cast<int>(n), SQLITE_TRANSIENT);
        return;
      }
      std::string utf8 = AnsiToUtf8(std::string(reinterpret_cast<const char*>(at), n));
      sqlite3_bind_text(s, p, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
      return;
    }
    case ADS_DOUBLE:
    case ADS_CURDOUBLE: {
      if (IsDoubleNull(at)) {
        sqlite3_bind_null(s, p);
        return;
      }
      double value = ReadDouble(at);
      // SQLite stores a bound NaN as NULL, so without this refusal the value would vanish
      // silently.
      if (!std::isfinite(value)) Refuse(AE_COLUMN_VALUE, f, "The number is not finite");
      if (f.type == ADS_CURDOUBLE) value = RoundTo(value, f.decimals);
      sqlite3_bind_double(s, p, value);
      return;
    }
    case ADS_INTEGER:
    case ADS_AUTOINC: {
      std::int32_t v = ReadInt32(at);
      // The empty value differs by type: -1 is an ordinary number in an integer field but marks an
      // autoincrement as empty.
      if (v == (f.type == ADS_INTEGER ? INT32_MIN : -1)) sqlite3_bind_null(s, p);
      else sqlite3_bind_int(s, p, v);
      return;
    }
    case ADS_SHORTINT: {
      std::int16_t v = ReadInt16(at);
      if (v == INT16_MIN) sqlite3_bind_null(s, p);
      else sqlite3_bind_int(s, p, v);
      return;
    }
    case ADS_TIME: {
      std::int32_t ms = ReadInt32(at);
      if (ms == -1) {
        sqlite3_bind_null(s, p);
        return;
      }
      // A day has 24 * 60 * 60 * 1000 milliseconds, so the last time accepted is 23:59:59.999.
      if (ms < 0 || ms >= 86400000) Refuse(AE_COLUMN_VALUE, f, "The time is out of range");
      std::string text = detail::IsoTime(ms);
      sqlite3_bind_text(s, p, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      return;
    }
    case ADS_TIMESTAMP: {
      std::int32_t julian = ReadInt32(at), ms = ReadInt32(at + 4);
      if (julian == 0) {
        sqlite3_bind_null(s, p);
        return;
      }
      // A day without a time counts as midnight; this has to come before the range check, which
      // refuses negative times.
      if (ms == -1) ms = 0;
      if (julian < 1721426 || julian > 5373484 || ms < 0 || ms >= 86400000)
        Refuse(AE_COLUMN_VALUE, f, "The timestamp is out of range");
      std::string text = detail::IsoTimestamp(julian, ms);
      sqlite3_bind_text(s, p, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      return;
    }
    case ADS_RAW: {
      // The full field is stored, padding included: three bytes in a raw field of 8 are stored as
      // eight.
      if (IsNull(f, at)) sqlite3_bind_null(s, p);
      else sqlite3_bind_blob(s, p, at, static_cast<int>(f.length), SQLITE_TRANSIENT);
      return;
    }
  }
  // A field type without a case above is stored as NULL.
  sqlite3_bind_null(s, p);
}

}  // namespace RecordImage
