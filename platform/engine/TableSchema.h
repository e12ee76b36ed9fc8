// The structure of an open table: fields with their image layout and SQL columns, and indexes
// with their key expressions. Read from a table file's metadata or made from a definition.
#pragma once

#include "platform/engine/Ace.h"
#include "platform/engine/TableDefinition.h"

#include <cstdint>
#include <string>
#include <vector>

struct FieldDef {
  std::string name;
  UNSIGNED16 type = ADS_STRING;
  UNSIGNED32 length = 0;
  UNSIGNED16 decimals = 0;
  UNSIGNED32 offset = 0;  // in the record image
  int blobSlot = -1;      // memo and blob fields keep their contents beside the image
  std::string column;     // quoted SQL column name

  bool IsBlob() const { return blobSlot >= 0; }
};

struct IndexDef {
  std::string name;
  std::vector<int> segments;  // 0-based field positions
  bool unique = false;
  bool descending = false;
  bool caseInsensitive = false;  // text segments are upper-cased in the key
  std::string sqlName;  // quoted
  std::string keyExpr;  // the SQL expression the index is built on
  UNSIGNED32 keyLength = 0;
};

class TableSchema {
 public:
  // Checks the definition and lays out the image; throws EngineError on bad input.
  // With resultNames, field names are a statement's result columns as it names them: any text
  // without control characters (a quote or a "." included), as no stored table may have.
  static TableSchema FromDefinition(const TableDefinition& definition, bool resultNames = false);
  void AddField(FieldDef field);  // used when reading metadata; offsets are assigned here
  void AddIndex(IndexDef index);
  // A server's table names its columns itself (ServerSql.h); a field's is its name otherwise.
  void SetColumn(std::size_t field, std::string column) { fields_[field].column = std::move(column); }

  const std::vector<FieldDef>& Fields() const { return fields_; }
  const std::vector<IndexDef>& Indexes() const { return indexes_; }
  UNSIGNED32 RecordLength() const { return recordLength_; }
  int BlobCount() const { return blobCount_; }

  // -1 when there is no such field (names compare ignoring case).
  int FindField(const std::string& name) const;
  // By name or 1-based number; throws 5148 naming the field when unknown.
  int FieldIndex(const AdsFieldRef& ref) const;
  int FindIndex(const std::string& name) const;

  // Builds the SQL key expression and key length of an index over these fields.
  IndexDef MakeIndex(const IndexDefinition& definition, int number) const;

  // The rows' table. `numberSequence`: record numbers never come back after a delete, at the
  // cost of a sequence written with every insert; a result numbered once, as it is filled, has none.
  std::string DataTableSql(bool numberSequence = true) const;

 private:
  std::vector<FieldDef> fields_;
  std::vector<IndexDef> indexes_;
  UNSIGNED32 recordLength_ = 0;
  int blobCount_ = 0;
};

// The fixed image length of a type, or 0 when the definition gives it.
UNSIGNED32 FixedFieldLength(UNSIGNED16 type);
// Bytes a field contributes to an index key; 0 when the type cannot be indexed.
UNSIGNED32 KeySegmentLength(UNSIGNED16 type, UNSIGNED32 length);
std::string QuoteIdentifier(const std::string& name);

// What is wrong with a field or an index as a table file records it, read back before use; empty
// when nothing. A type the engine does not know, a length its type cannot have; an index name
// that is no quoted identifier, a key that is not the engine's key function.
std::string StoredFieldFault(std::int64_t type, std::int64_t length, std::int64_t decimals);
std::string StoredIndexFault(const std::string& sqlName, const std::string& keyExpr);
