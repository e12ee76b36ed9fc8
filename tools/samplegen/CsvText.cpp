/*
 * Turns CSV text into rows in one pass over its characters. `quoted` decides whether a comma or
 * line end separates fields or belongs to one, and `endRow` hands over the finished row.
 */
#include "tools/samplegen/CsvText.h"

#include "platform/runtime/Exceptions.h"

std::vector<CsvRow> ParseCsv(const std::string& text, const std::string& sourceName) {
  std::vector<CsvRow> rows;
  CsvRow row;
  std::string field;
  bool quoted = false;
  // Set by a quote or a comma, so a line holding just "" gives a row with one empty field, while a
  // blank line gives no row.
  bool rowHasContent = false;
  int line = 1, quoteLine = 0;
  auto endRow = [&] {
    if (rowHasContent || !field.empty()) {
      row.push_back(std::move(field));
      rows.push_back(std::move(row));
    }
    row.clear();
    field.clear();
    rowHasContent = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        if (c == '\n') ++line;
        field += c;
      }
      continue;
    }
    switch (c) {
      case '"':
        quoted = true;
        quoteLine = line;
        rowHasContent = true;
        break;
      case ',':
        row.push_back(std::move(field));
        field.clear();
        rowHasContent = true;
        break;
      case '\r':
        break;
      case '\n':
        endRow();
        ++line;
        break;
      default:
        field += c;
    }
  }
  if (quoted) throw Exception(sourceName + ":" + std::to_string(quoteLine) + ": a quoted field is not closed");
  // Text without a final line end still yields its last row; after a line end this adds nothing.
  endRow();
  return rows;
}
