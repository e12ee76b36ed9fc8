// A1-style addresses of the spreadsheet server: blocks of cells of one sheet, whole rows and
// whole columns, read from text and written back. Rows and columns count from 1.
#pragma once

#include <optional>

#include "platform/runtime/Types.h"

// The file format's limits.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

struct CellBlock {
  int top = 1;
  int left = 1;
  int bottom = 1;
  int right = 1;

  int RowCount() const { return bottom - top + 1; }
  int ColumnCount() const { return right - left + 1; }
  Int64 CellCount() const { return static_cast<Int64>(RowCount()) * ColumnCount(); }
  bool SpansAllColumns() const { return left == 1 && right == kMaxColumns; }
  bool SpansAllRows() const { return top == 1 && bottom == kMaxRows; }
  bool Contains(int row, int column) const {
    return row >= top && row <= bottom && column >= left && column <= right;
  }
  // The smallest block holding both.
  CellBlock Union(const CellBlock& other) const;
  friend bool operator==(const CellBlock&, const CellBlock&) = default;
};

// "A" for 1 ... "XFD" for 16384.
String ColumnLetters(int column);
// 1-based column of letters in either case; 0 when they name no column of the sheet.
int ColumnOfLetters(const String& letters);

// "A1", "$B$2:d4", "2:4", "B:D" (corners in any order); nothing for any other text.
std::optional<CellBlock> ParseAddress(const String& text);

// "$B$2:$D$4" with both flags, "B2:D4" without; one cell as "B2"; whole rows "2:4"; whole
// columns "B:D".
String FormatAddress(const CellBlock& block, bool rowAbsolute = true, bool columnAbsolute = true);
