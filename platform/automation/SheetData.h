// A worksheet's contents as the spreadsheet server keeps them: the cells in use (values,
// formulas with their kept results, their own formats), the rows and columns that carry a
// format, a size, an outline level or a page break, and the sheet's selection. Only what is
// in use is stored, so work scales with the cells in use, never with the sheet's size.
#pragma once

#include <map>
#include <memory>
#include <optional>

#include "platform/automation/CellAddress.h"
#include "platform/automation/CellNodePool.h"
#include "platform/runtime/Types.h"

// The spreadsheet's error values, in the order of their codes.
enum class CellError : Byte { Null, Div0, Value, Ref, Name, Num, NA };
// "#DIV/0!" ...; the automation error value's code (0x800A07D7 for #DIV/0!).
const char* CellErrorText(CellError error);
Integer CellErrorCode(CellError error);
std::optional<CellError> CellErrorOfCode(Integer code);
std::optional<CellError> CellErrorOfText(const String& text);

enum class ValueKind : Byte { Empty, Number, Text, Boolean, Error };

// Members ordered without padding: a sheet holds one per cell.
struct CellValue {
  Double number = 0;  // also the boolean (0 or 1)
  WideString text;
  ValueKind kind = ValueKind::Empty;
  CellError error = CellError::NA;

  static CellValue Number(Double v) { return {v, {}, ValueKind::Number, CellError::NA}; }
  static CellValue Boolean(bool v) { return {v ? 1.0 : 0.0, {}, ValueKind::Boolean, CellError::NA}; }
  static CellValue Error(CellError e) { return {0, {}, ValueKind::Error, e}; }
  static CellValue Text(WideString t) { return {0, std::move(t), ValueKind::Text, CellError::NA}; }
  friend bool operator==(const CellValue&, const CellValue&) = default;
};

class Formula;

struct Cell {
  CellValue value;                   // a formula's kept result
  std::shared_ptr<const Formula> formula;
  UInt64 validAt = 0;                // the workbook's change stamp the result was last checked at
  UInt64 changedAt = 0;              // the stamp of the last change of the value or result
  int format = -1;                   // the cell's own format; -1: its row's, column's or standard
  bool hasResult = false;            // a formula's result is kept in `value`
  bool visiting = false;             // on the computation stack now
};

// A row or a column: its own format, size (-1 standard), outline level and page break.
struct LineInfo {
  int format = -1;
  Double size = -1;
  int outlineLevel = 0;
  bool pageBreak = false;  // rows only: a manual break above the row
};

struct SheetCells {
  // Keyed row first, so a row's cells are neighbours.
  std::map<UInt64, Cell, std::less<UInt64>, CellNodeAllocator<std::pair<const UInt64, Cell>>> cells;
  std::map<int, LineInfo> rows;
  std::map<int, LineInfo> columns;
  std::optional<CellBlock> selection = CellBlock{};
  int summaryRow = 1;  // 0 summary rows above their details, 1 below

  static UInt64 Key(int row, int column) { return (static_cast<UInt64>(row) << 16) | static_cast<UInt64>(column); }
  static int RowOf(UInt64 key) { return static_cast<int>(key >> 16); }
  static int ColumnOf(UInt64 key) { return static_cast<int>(key & 0xFFFF); }
  Cell* Find(int row, int column);
  Cell& Touch(int row, int column) { return cells[Key(row, column)]; }
  // Calls fn(row, column, cell) for each stored cell inside `block`, row by row.
  template <class Fn>
  void ForEachIn(const CellBlock& block, Fn fn);
  // The number of the format a cell shows: its own, else its row's, else its column's, else 0.
  int EffectiveFormat(int row, int column, const Cell* cell) const;
};

template <class Fn>
void SheetCells::ForEachIn(const CellBlock& block, Fn fn) {
  // Point look-ups for small blocks; otherwise a walk over the block's rows.
  if (block.CellCount() <= 64) {
    for (int r = block.top; r <= block.bottom; ++r)
      for (int c = block.left; c <= block.right; ++c)
        if (auto it = cells.find(Key(r, c)); it != cells.end()) fn(r, c, it->second);
    return;
  }
  auto it = cells.lower_bound(Key(block.top, block.left));
  const UInt64 last = Key(block.bottom, block.right);
  while (it != cells.end() && it->first <= last) {
    const int r = RowOf(it->first), c = ColumnOf(it->first);
    if (c < block.left) {
      it = cells.lower_bound(Key(r, block.left));
      continue;
    }
    if (c > block.right) {
      it = cells.lower_bound(Key(r + 1, block.left));
      continue;
    }
    fn(r, c, it->second);
    ++it;
  }
}
