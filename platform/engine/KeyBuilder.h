// Raw index keys: each segment encoded so that byte order (memcmp) is value order, NULL first;
// a descending index inverts the whole key. SQLite's expression indexes store exactly these bytes.
#pragma once

#include "platform/engine/TableSchema.h"

#include <optional>
#include <string>
#include <vector>

struct KeySegmentSpec {
  UNSIGNED16 type = ADS_STRING;
  UNSIGNED32 length = 0;
  UNSIGNED16 decimals = 0;
};

struct KeySpec {
  bool descending = false;
  bool caseInsensitive = false;  // "a" or "d" instead of "A" or "D"
  std::vector<KeySegmentSpec> segments;
  // Parses the stored description of an index's key expression; false when malformed.
  static bool Parse(const char* text, KeySpec& spec);
};

namespace KeyBuilder {

// Appends one segment's key bytes for a field value in image form; foldCase upper-cases text.
void AppendSegment(std::string& key, UNSIGNED16 type, UNSIGNED32 length, const unsigned char* image,
                   bool foldCase = false);
// Upper-cases the Windows-1252 letters of key from position `from` on.
void FoldCase(std::string& key, std::size_t from = 0);
// The full key of a row image in an index (inverted for descending indexes).
std::string RowKey(const TableSchema& schema, const IndexDef& index, const unsigned char* image);
void Invert(std::string& key);
// The least key greater than every key that begins with `prefix`; none when prefix is all 0xFF.
std::optional<std::string> PrefixSuccessor(const std::string& prefix);

}  // namespace KeyBuilder
