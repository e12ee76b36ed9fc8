// Record-image bytes worked out by hand, and a table with a field of every engine type, for the
// tests that write images with raw engine calls and check what is read back.
#pragma once

#include "platform/engine/Ace.h"
#include "platform/engine/TableDefinition.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

namespace detail {

inline std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

inline std::string Le32(std::int32_t v) {
  std::string s(4, '\0');
  std::memcpy(s.data(), &v, 4);
  return s;
}

inline std::string LeDouble(double v) {
  std::string s(8, '\0');
  std::memcpy(s.data(), &v, 8);
  return s;
}

// One field of each type, in this order, so offsets and the record length can be worked out by
// hand. withN5 adds N5, a NUMERIC(5,2) right after N, for values too wide for their field.
inline TableDefinition AllTypesTable(bool withN5 = false) {
  TableDefinition d;
  d.AddField("L", ADS_LOGICAL).AddField("N", ADS_NUMERIC, 6, 2);
  if (withN5) d.AddField("N5", ADS_NUMERIC, 5, 2);
  d.AddField("D", ADS_DATE)
      .AddField("C", ADS_STRING, 5)
      .AddField("M", ADS_MEMO)
      .AddField("B", ADS_BINARY)
      .AddField("DBL", ADS_DOUBLE)
      .AddField("INT", ADS_INTEGER)
      .AddField("SH", ADS_SHORTINT)
      .AddField("TM", ADS_TIME)
      .AddField("TS", ADS_TIMESTAMP)
      .AddField("AI", ADS_AUTOINC)
      .AddField("RAW", ADS_RAW, 3)
      .AddField("CUR", ADS_CURDOUBLE, 8, 4);
  return d;
}

}  // namespace detail
