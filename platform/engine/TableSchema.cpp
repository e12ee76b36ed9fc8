// Table structure: field layout, SQL columns with their checks, and index key expressions.
#include "platform/engine/TableSchema.h"

#include "platform/engine/EngineError.h"
#include "platform/runtime/Strings.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Quotes and the segment separators of an index (';', ',', '+') are refused, so a field accepted
// here can be named in a segment list. The length limit counts bytes, and each byte from 0x80 up
// passes.
bool ValidName(const std::string& name) {
  if (name.empty() || name.size() > ADS_MAX_FIELD_NAME) return false;
  for (unsigned char c : name)
    if (!(std::isalnum(c) || c == '_' || c == '%' || c == ' ' || c == '$' || c == '#' || c >= 0x80)) return false;
  return true;
}

// Looser than ValidName: only control characters are refused, so quotes may occur and
// QuoteIdentifier must double them.
bool ValidResultName(const std::string& name) {
  if (name.empty() || name.size() > ADS_MAX_FIELD_NAME) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u < 32 || u == 127;
  });
}

// SQLite takes a column's affinity from parts of this name: INT in SHORTINT gives integer, DOUB in
// CURDOUBLE gives real, CHAR gives text. DATE, TIME, TIMESTAMP and LOGICAL match none of these and
// get numeric affinity, which leaves a date's text as it is because it does not read as a number.
std::string DeclaredType(const FieldDef& f) {
  switch (f.type) {
    case ADS_LOGICAL: return "LOGICAL";
    case ADS_NUMERIC: return "NUMERIC(" + std::to_string(f.length) + "," + std::to_string(f.decimals) + ")";
    case ADS_DATE: return "DATE";
    case ADS_STRING: return "CHAR(" + std::to_string(f.length) + ")";
    // Text affinity for the text blobs, none for binary ones, so stored values never change form.
    case ADS_MEMO: return "MEMOTEXT";
    case ADS_VARCHAR: return "LONGTEXT";
    case ADS_BINARY: return "BINARYBLOB";
    case ADS_IMAGE: return "IMAGEBLOB";
    case ADS_DOUBLE: return "DOUBLE";
    case ADS_INTEGER: return "INTEGER";
    case ADS_SHORTINT: return "SHORTINT";
    case ADS_TIME: return "TIME";
    case ADS_TIMESTAMP: return "TIMESTAMP";
    case ADS_AUTOINC: return "AUTOINC";
    case ADS_RAW: return "RAWBLOB(" + std::to_string(f.length) + ")";
    case ADS_CURDOUBLE: return "CURDOUBLE(" + std::to_string(f.length) + "," + std::to_string(f.decimals) + ")";
  }
  return "BLOB";
}

// An empty result means the column gets no check, as for the blob types. Nulls need no care here,
// since DataTableSql lets them through ahead of the condition.
std::string CheckOf(const FieldDef& f) {
  const std::string& c = f.column;
  auto isNumber = "typeof(" + c + ") IN ('integer','real')";
  switch (f.type) {
    case ADS_LOGICAL: return c + " IN (0,1)";
    case ADS_NUMERIC: {
      // The decimals and their point take room from the whole digits: length 8 with 2 decimals
      // leaves 8 - 3 = 5, so the value must stay below 1e5.
      int whole = static_cast<int>(f.length) - (f.decimals > 0 ? f.decimals + 1 : 0);
      return isNumber + " AND abs(" + c + ") < 1e" + std::to_string(whole < 1 ? 1 : whole);
    }
    case ADS_DATE: return "typeof(" + c + ")='text' AND length(" + c + ")=10";
    case ADS_STRING: return "length(" + c + ") <= " + std::to_string(f.length);
    case ADS_DOUBLE:
    case ADS_CURDOUBLE: return isNumber;
    case ADS_INTEGER:
    // The range is symmetric, so -2147483648, the lowest 32-bit value, is refused.
    case ADS_AUTOINC: return "typeof(" + c + ")='integer' AND " + c + " BETWEEN -2147483647 AND 2147483647";
    case ADS_SHORTINT: return "typeof(" + c + ")='integer' AND " + c + " BETWEEN -32767 AND 32767";
    case ADS_TIME: return "typeof(" + c + ")='text' AND length(" + c + ")=12";
    case ADS_TIMESTAMP: return "typeof(" + c + ")='text' AND length(" + c + ")=23";
    case ADS_RAW: return "length(" + c + ") <= " + std::to_string(f.length);
  }
  return {};
}

std::vector<std::string> SplitSegments(const std::string& text) {
  std::vector<std::string> names;
  std::string current;
  // The added separator flushes the last name. An empty text or a trailing separator therefore
  // yields an empty name, which MakeIndex reports as a column not found.
  for (char c : text + ";") {
    if (c == ';' || c == ',' || c == '+') {
      names.push_back(Trim(current));
      current.clear();
    } else {
      current += c;
    }
  }
  return names;
}

}  // namespace

// Zero means either a type whose length comes from its definition (string, numeric, raw) or an
// unknown type; callers tell the two apart with their own sized test. A blob field takes 4 bytes
// in the record, whatever its content.
UNSIGNED32 FixedFieldLength(UNSIGNED16 type) {
  switch (type) {
    case ADS_LOGICAL: return 1;
    case ADS_DATE:
    case ADS_MEMO:
    case ADS_BINARY:
    case ADS_IMAGE:
    case ADS_VARCHAR:
    case ADS_INTEGER:
    case ADS_TIME:
    case ADS_AUTOINC: return 4;
    case ADS_SHORTINT: return 2;
    case ADS_DOUBLE:
    case ADS_TIMESTAMP:
    case ADS_CURDOUBLE: return 8;
  }
  return 0;
}

// Not the record length: a numeric takes 8 key bytes whatever its field length. Zero marks a type
// that cannot be in a key, such as the blobs, and MakeIndex refuses it.
UNSIGNED32 KeySegmentLength(UNSIGNED16 type, UNSIGNED32 length) {
  switch (type) {
    case ADS_STRING:
    case ADS_RAW: return length;
    case ADS_LOGICAL: return 1;
    case ADS_NUMERIC:
    case ADS_DOUBLE:
    case ADS_CURDOUBLE:
    case ADS_TIMESTAMP: return 8;
    case ADS_DATE:
    case ADS_INTEGER:
    case ADS_AUTOINC:
    case ADS_TIME: return 4;
    case ADS_SHORTINT: return 2;
  }
  return 0;
}

// Applies to stored values the limits FromDefinition sets for new fields, so the two must change
// together. It returns the fault as text for a message, empty when there is none.
std::string StoredFieldFault(std::int64_t type, std::int64_t length, std::int64_t decimals) {
  const bool sized = type == ADS_STRING || type == ADS_NUMERIC || type == ADS_RAW;
  // The range is tested before the cast, because a type above 65535 would wrap and could pass for
  // a known one.
  const UNSIGNED32 fixed = type >= 0 && type <= 0xFFFF ? FixedFieldLength(static_cast<UNSIGNED16>(type)) : 0;
  if (!sized && fixed == 0) return "an unknown type " + std::to_string(type);
  const std::string recorded = "is recorded " + std::to_string(length) + " bytes long";
  if (!sized && length != fixed) return recorded + ", and its type takes " + std::to_string(fixed);
  const std::int64_t longest = type == ADS_NUMERIC ? 32 : 65530;
  if (sized && (length < 1 || length > longest))
    return recorded + ", and its type takes 1 to " + std::to_string(longest);
  // A numeric needs room for the point and one whole digit besides its decimals: length 5 holds 3
  // decimals (3 + 2 = 5) but not 4.
  if (decimals < 0 || decimals > 0xFFFF || (type == ADS_NUMERIC && decimals > 0 && decimals + 2 > length))
    return std::to_string(decimals) + " decimals, which its length " + std::to_string(length) + " cannot hold";
  return {};
}

// Accepts the form MakeIndex writes, such as "ix_1" in its quotes. A quote inside the name is
// refused, even a doubled one.
std::string StoredIndexFault(const std::string& sqlName, const std::string& keyExpr) {
  if (sqlName.size() < 3 || sqlName.front() != '"' || sqlName.back() != '"' ||
      sqlName.find('"', 1) != sqlName.size() - 1)
    return "its SQLite name is not a quoted name";
  // An empty expression already fails the prefix test, so back() is not reached on an empty
  // string.
  if (keyExpr.rfind("ads_key('", 0) != 0 || keyExpr.back() != ')') return "its key is not the engine's";
  return {};
}

std::string QuoteIdentifier(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Fields are packed in the order they are added, without padding: a string of 10, an integer and a
// date get offsets 0, 10 and 14, and the record is 18 bytes long. The length must be set before
// the call. Blob fields also get slots numbered from the running blob count.
void TableSchema::AddField(FieldDef field) {
  field.offset = recordLength_;
  recordLength_ += field.length;
  if (field.type == ADS_MEMO || field.type == ADS_BINARY || field.type == ADS_IMAGE || field.type == ADS_VARCHAR)
    field.blobSlot = blobCount_++;
  field.column = QuoteIdentifier(field.name);
  fields_.push_back(std::move(field));
}

void TableSchema::AddIndex(IndexDef index) { indexes_.push_back(std::move(index)); }

// Fields go in before indexes, because MakeIndex looks its columns up among them. Each fault
// raises an error, so no half-built schema is returned.
TableSchema TableSchema::FromDefinition(const TableDefinition& definition, bool resultNames) {
  TableSchema schema;
  if (definition.Fields().empty()) RaiseEngineError(AE_INVALID_ARGUMENT, "A table needs at least one field.");
  for (const FieldDefinition& d : definition.Fields()) {
    if (!(resultNames ? ValidResultName(d.name) : ValidName(d.name))) RaiseEngineError(AE_INVALID_ARGUMENT, "Field name \"" + d.name + "\" is not valid.");
    // Compared without case, so "Name" and "NAME" clash.
    if (schema.FindField(d.name) >= 0) RaiseEngineError(AE_INVALID_ARGUMENT, "Field \"" + d.name + "\" is defined twice.");
    FieldDef f;
    f.name = d.name;
    f.type = d.type;
    f.decimals = d.decimals;
    UNSIGNED32 fixed = FixedFieldLength(d.type);
    bool sized = d.type == ADS_STRING || d.type == ADS_NUMERIC || d.type == ADS_RAW;
    if (!sized && fixed == 0)
      RaiseEngineError(AE_INVALID_ARGUMENT, "Field \"" + d.name + "\" has an unsupported type " + std::to_string(d.type) + ".");
    // A length given for a type of fixed size is ignored, not refused.
    f.length = sized ? d.length : fixed;
    if (sized && (d.length == 0 || d.length > (d.type == ADS_NUMERIC ? 32u : 65530u)))
      RaiseEngineError(AE_INVALID_ARGUMENT, "Field \"" + d.name + "\" has an invalid length.");
    if (d.type == ADS_NUMERIC && d.decimals > 0 && static_cast<UNSIGNED32>(d.decimals) + 2 > d.length)
      RaiseEngineError(AE_INVALID_ARGUMENT, "Field \"" + d.name + "\" has more decimals than its length allows.");
    // Decimals given for other types are dropped without an error.
    if (d.type != ADS_NUMERIC && d.type != ADS_CURDOUBLE && d.type != ADS_DOUBLE) f.decimals = 0;
    // Zero counts as not given for this type, so it becomes 4.
    if (d.type == ADS_CURDOUBLE && d.decimals == 0) f.decimals = 4;
    schema.AddField(std::move(f));
  }
  if (schema.RecordLength() > ADS_MAX_RECORD_LENGTH)
    RaiseEngineError(AE_INVALID_ARGUMENT, "The record is longer than " + std::to_string(ADS_MAX_RECORD_LENGTH) + " bytes.");
  if (definition.Indexes().size() > ADS_MAX_INDEXES) RaiseEngineError(AE_INVALID_ARGUMENT, "Too many indexes.");
  int number = 0;
  // Each index is added before the next is made, which lets MakeIndex catch a name used twice.
  // Numbers start at 1.
  for (const IndexDefinition& d : definition.Indexes()) schema.AddIndex(schema.MakeIndex(d, ++number));
  return schema;
}

// Builds the index without adding it; the caller passes the result to AddIndex. The number must
// differ from those of the table's other indexes, since the SQLite name is made from it alone.
IndexDef TableSchema::MakeIndex(const IndexDefinition& d, int number) const {
  if (!ValidName(d.name)) RaiseEngineError(AE_INVALID_ARGUMENT, "Index name \"" + d.name + "\" is not valid.");
  if (FindIndex(d.name) >= 0) RaiseEngineError(AE_INVALID_ARGUMENT, "Index \"" + d.name + "\" is defined twice.");
  IndexDef index;
  index.name = d.name;
  index.unique = d.unique;
  index.descending = d.descending;
  index.caseInsensitive = d.caseInsensitive;
  index.sqlName = QuoteIdentifier("ix_" + std::to_string(number));
  // A lower-case letter marks a key whose texts order without case (see KeySpec).
  std::string spec = d.caseInsensitive ? (d.descending ? "d" : "a") : (d.descending ? "D" : "A");
  std::string args;
  // The segments' order is the order of the key's parts and of the arguments of ads_key.
  for (const std::string& name : SplitSegments(d.segments)) {
    int field = FindField(name);
    if (field < 0) RaiseEngineError(AE_COLUMN_NOT_FOUND, "Index \"" + d.name + "\": column \"" + name + "\" not found.");
    const FieldDef& f = fields_[field];
    UNSIGNED32 length = KeySegmentLength(f.type, f.length);
    if (length == 0) RaiseEngineError(AE_INVALID_ARGUMENT, "Index \"" + d.name + "\": field \"" + f.name + "\" cannot be indexed.");
    index.segments.push_back(field);
    // Sums key bytes, not record bytes: a string of 10 and a numeric of 12 make 18.
    index.keyLength += length;
    // Appended in place: no temporary string for a literal to be put in front of.
    spec += ',';
    spec += std::to_string(f.type);
    spec += '/';
    spec += std::to_string(f.length);
    spec += '/';
    spec += std::to_string(f.decimals);
    args += ", " + f.column;
  }
  if (index.keyLength > ADS_MAX_KEY_LENGTH)
    RaiseEngineError(AE_KEY_TOO_LONG, "Index \"" + d.name + "\" needs " + std::to_string(index.keyLength) + " key bytes.");
  // The spec holds the order letter, then type/length/decimals for each segment. A descending,
  // case-sensitive index on a string NAME of 10 gives 'D,' with the type number and "/10/0",
  // followed by the column "NAME" as argument. StoredIndexFault tests for this opening and the
  // closing bracket.
  index.keyExpr = "ads_key('" + spec + "'" + args + ")";
  return index;
}

// Ignores case and returns the position counted from 0, or -1.
int TableSchema::FindField(const std::string& name) const {
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (AnsiSameText(fields_[i].name, name)) return static_cast<int>(i);
  return -1;
}

// A reference without a name carries a field number counted from 1, while the result counts from
// 0; number 0 raises the same error as one past the last field.
int TableSchema::FieldIndex(const AdsFieldRef& ref) const {
  if (ref.name == nullptr) {
    if (ref.number >= 1 && ref.number <= fields_.size()) return static_cast<int>(ref.number - 1);
    RaiseEngineError(AE_COLUMN_NOT_FOUND, "Field number " + std::to_string(ref.number) + ": column \"" +
                                              std::to_string(ref.number) + "\" does not exist.");
  }
  // The name as the table writes it, the usual case, is found without building a string.
  for (std::size_t k = 0; k < fields_.size(); ++k) {
    const std::string& name = fields_[k].name;
    // The first characters are compared as a cheap way out. Equality over the whole stored name
    // proves the caller's text is at least that long, so reading the character after it stays
    // within the string; that character must be the end, or "NAME" would match "NAME2".
    if (name[0] == ref.name[0] && std::strncmp(name.data(), ref.name, name.size()) == 0 && ref.name[name.size()] == '\0')
      return static_cast<int>(k);
  }
  // The slower second try forgives surrounding blanks and differences of case.
  int i = FindField(Trim(ref.name));
  if (i < 0) RaiseEngineError(AE_COLUMN_NOT_FOUND, "The column \"" + std::string(ref.name) + "\" does not exist.");
  return i;
}

int TableSchema::FindIndex(const std::string& name) const {
  for (std::size_t i = 0; i < indexes_.size(); ++i)
    if (AnsiSameText(indexes_[i].name, name)) return static_cast<int>(i);
  return -1;
}

// With AUTOINCREMENT, SQLite remembers the highest number given and does not hand it out again
// after a delete; without it, the number of a deleted last row can return.
std::string TableSchema::DataTableSql(bool numberSequence) const {
  std::string sql = numberSequence ? "CREATE TABLE data(recno INTEGER PRIMARY KEY AUTOINCREMENT"
                                   : "CREATE TABLE data(recno INTEGER PRIMARY KEY";
  for (const FieldDef& f : fields_) {
    sql += ", " + f.column + " " + DeclaredType(f);
    std::string check = CheckOf(f);
    // Named after the field, so a violation names its column.
    if (!check.empty()) sql += " CONSTRAINT " + f.column + " CHECK(" + f.column + " IS NULL OR (" + check + "))";
    // Makes SQLite ignore trailing spaces when it compares the column, so "AB" equals "AB  ".
    if (f.type == ADS_STRING) sql += " COLLATE RTRIM";
  }
  return sql + ")";
}
