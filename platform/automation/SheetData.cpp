/*
 * Translates the spreadsheet's error values to and from texts and codes through one table, and
 * looks up stored cells and the format that applies to them.
 */
#include "platform/automation/SheetData.h"

namespace {

struct ErrorName {
  CellError error;
  const char* text;
  Integer code;
};

// Rows must stay in the order of CellError, since the enum value is used as the index.
constexpr ErrorName kErrors[] = {
    {CellError::Null, "#NULL!", 2000}, {CellError::Div0, "#DIV/0!", 2007}, {CellError::Value, "#VALUE!", 2015},
    {CellError::Ref, "#REF!", 2023},   {CellError::Name, "#NAME?", 2029},  {CellError::Num, "#NUM!", 2036},
    {CellError::NA, "#N/A", 2042},
};

// Error values travel as automation errors with this facility.
constexpr Integer kErrorFacility = static_cast<Integer>(0x800A0000u);

}  // namespace

const char* CellErrorText(CellError error) { return kErrors[static_cast<int>(error)].text; }

Integer CellErrorCode(CellError error) { return kErrorFacility | kErrors[static_cast<int>(error)].code; }

std::optional<CellError> CellErrorOfCode(Integer code) {
  for (const ErrorName& e : kErrors) {
    // Accepts the full code or the bare number: 0x800A07D7 and 2007 both give Div0.
    if (code == (kErrorFacility | e.code) || code == e.code) return e.error;
  }
  return std::nullopt;
}

std::optional<CellError> CellErrorOfText(const String& text) {
  for (const ErrorName& e : kErrors) {
    String upper = text;
    // Raises ASCII letters only, so "#n/a" matches "#N/A"; the whole text must match, without
    // surrounding spaces.
    for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    if (upper == e.text) return e.error;
  }
  return std::nullopt;
}

// Never creates a cell, unlike Touch; null means nothing is stored there.
Cell* SheetCells::Find(int row, int column) {
  auto it = cells.find(Key(row, column));
  return it == cells.end() ? nullptr : &it->second;
}

int SheetCells::EffectiveFormat(int row, int column, const Cell* cell) const {
  // Format 0 counts as set and ends the search; only a negative number passes on to the row, then
  // the column.
  if (cell && cell->format >= 0) return cell->format;
  if (auto it = rows.find(row); it != rows.end() && it->second.format >= 0) return it->second.format;
  if (auto it = columns.find(column); it != columns.end() && it->second.format >= 0) return it->second.format;
  return 0;
}
