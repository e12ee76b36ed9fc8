// The sample company's table list, read from its schema text: each table's fields, indexes
// and whether the payroll opens it with the table-encryption password.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/TableDefinition.h"

struct SampleTable {
  std::string name;
  bool encrypted = false;
  TableDefinition definition;
};

// `sourceName` names the text in error messages ("schema.txt:12: ...").
// A line that cannot be read raises Exception with its place and the reason.
std::vector<SampleTable> ParseSampleSchema(const std::string& text, const std::string& sourceName);
