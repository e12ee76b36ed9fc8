// TppMatrixAxis: the matrix seen along one axis, so that a layout step is written once for
// columns and rows. Its lines are the matrix's columns (or rows); its levels are the caption
// lines across them: the caption rows for columns, the caption columns for rows. A total
// line's label starts at its label level and covers every deeper level; the cells of a total
// line above its label level hold the values of the groups it closes, like any other line.
#pragma once

#include "report/crosstab/Matrix.h"

class TppMatrixAxis {
 public:
  TppMatrixAxis(TppMatrix& aMatrix, bool aColumns) : matrix_(aMatrix), columns_(aColumns) {}

  bool Columns() const { return columns_; }
  Integer Lines() const { return columns_ ? matrix_.ColumnCount() : matrix_.RowCount(); }
  // The first line that holds data.
  Integer FirstLine() const { return columns_ ? matrix_.CaptionColumnCount : matrix_.CaptionRowCount; }
  Integer Levels() const { return columns_ ? matrix_.CaptionRowCount : matrix_.CaptionColumnCount; }

  bool IsTotal(Integer aLine) const { return columns_ ? matrix_.IsTotalColumn(aLine) : matrix_.IsTotalRow(aLine); }
  // The level of a total line's label; -1 for any other line.
  Integer LabelLevel(Integer aLine) const {
    return columns_ ? matrix_.TotalColumnLevelRow(aLine) : matrix_.TotalRowLevelColumn(aLine);
  }
  // The cell belongs to a total line's label (its first cell or one it covers).
  bool IsLabel(Integer aLevel, Integer aLine) const { return IsTotal(aLine) && aLevel >= LabelLevel(aLine); }

  bool Owner(Integer aLevel, Integer aLine) const { return matrix_.GetOwner(Column(aLevel, aLine), Row(aLevel, aLine)); }
  void SetOwner(Integer aLevel, Integer aLine, bool aValue) {
    matrix_.SetOwner(Column(aLevel, aLine), Row(aLevel, aLine), aValue);
  }
  // A caption cell's width for columns, its height for rows.
  Integer Extent(Integer aLevel, Integer aLine) const {
    return columns_ ? matrix_.GetWidth(aLine, aLevel) : matrix_.GetHeight(aLevel, aLine);
  }
  // The cell's border towards the previous level (top for columns, left for rows) and towards
  // the next (bottom, right).
  void SetBorderToPreviousLevel(Integer aLevel, Integer aLine, bool aValue) {
    matrix_.SetBorder(Column(aLevel, aLine), Row(aLevel, aLine), columns_ ? 2 : 0, aValue);
  }
  void SetBorderToNextLevel(Integer aLevel, Integer aLine, bool aValue) {
    matrix_.SetBorder(Column(aLevel, aLine), Row(aLevel, aLine), columns_ ? 3 : 1, aValue);
  }

 private:
  Integer Column(Integer aLevel, Integer aLine) const { return columns_ ? aLine : aLevel; }
  Integer Row(Integer aLevel, Integer aLine) const { return columns_ ? aLevel : aLine; }

  TppMatrix& matrix_;
  bool columns_;
};
