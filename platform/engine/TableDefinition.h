// The engine's own way to make a table: typed fields and indexes of field segments. SQL's
// CREATE TABLE and CREATE INDEX use it as well.
#pragma once

#include "platform/engine/Ace.h"

#include <string>
#include <vector>

struct FieldDefinition {
  std::string name;
  UNSIGNED16 type = ADS_STRING;
  UNSIGNED32 length = 0;  // 0 takes the type's fixed length
  UNSIGNED16 decimals = 0;
};

struct IndexDefinition {
  std::string name;
  std::string segments;  // field names separated by ';' or ','
  bool unique = false;
  bool descending = false;
  bool caseInsensitive = false;  // text segments order without regard to case
};

class TableDefinition {
 public:
  TableDefinition& AddField(const std::string& name, UNSIGNED16 type, UNSIGNED32 length = 0, UNSIGNED16 decimals = 0);
  TableDefinition& AddIndex(const std::string& name, const std::string& segments, bool unique = false,
                            bool descending = false, bool caseInsensitive = false);
  TableDefinition& SetDefaultIndex(const std::string& name);

  const std::vector<FieldDefinition>& Fields() const { return fields_; }
  const std::vector<IndexDefinition>& Indexes() const { return indexes_; }
  const std::string& DefaultIndex() const { return defaultIndex_; }

 private:
  std::vector<FieldDefinition> fields_;
  std::vector<IndexDefinition> indexes_;
  std::string defaultIndex_;
};

// Creates NAME.adt in the connection's folder (or at the path given). Fails when it exists.
UNSIGNED32 EngineCreateTable(ADSHANDLE connection, const char* name, const TableDefinition& definition);
// Adds an index to an existing table (the table must not be open elsewhere in this process).
UNSIGNED32 EngineCreateIndex(ADSHANDLE connection, const char* table, const IndexDefinition& index);
// Whether an index's text segments order without regard to case.
UNSIGNED32 EngineIsIndexCaseInsensitive(ADSHANDLE index, UNSIGNED16* caseInsensitive);
