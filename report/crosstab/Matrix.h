// TppMatrix: the grid a crosstab calculation fills and its renderers measure and draw. It is
// a list of columns, each a list of cells from top to bottom, all of the same length. A cell
// is made the first time it is handed out or written; until then its place remembers the kind
// of cell it will be and its element, and reads answer as a new cell of that kind would. So a
// grid costs a small slot per place and an object per cell in use, and freeing it frees only
// those. The
// top CaptionRowCount rows and the left CaptionColumnCount columns are the caption area and
// hold string cells (or total labels); every other cell is typed. The matrix knows nothing
// of definitions: a cell names its formatting element by number.
//
// Indexes outside the matrix raise EListError; a data type no cell class holds raises
// EPrintError, so the matrix never holds a missing cell.
//
// No access asks a cell's class: the kind of a place is noted when a cell is placed
// (ReplaceCell, total labels). Rows inserted in the middle go in by one insertion (several rows:
// one rotation) per column, and every column grows geometrically.
//
// The coordinates name the cells one record updates while the engine accumulates.
#pragma once

#include <memory>
#include <vector>

#include "report/crosstab/CellValue.h"

class TppMatrix : public TObject {
  KOVAR_CLASS(TppMatrix, TObject)

  TppMatrix() = default;
  ~TppMatrix() override;

  Integer CaptionRowCount = 0;
  Integer CaptionColumnCount = 0;

  Integer ColumnCount() const { return static_cast<Integer>(columns_.size()); }
  // The cells of column 0; 0 without columns.
  Integer RowCount() const;
  bool IsCaptionCell(Integer aColumn, Integer aRow) const {
    return aRow < CaptionRowCount || aColumn < CaptionColumnCount;
  }

  // ---- building ----
  // A string cell in the caption area, else a cell of the type. The caller owns it.
  std::unique_ptr<TppCellValue> CreateCell(Integer aColumn, Integer aRow, TppDataType aDataType) const;
  // The column a new column copies its cell types from: the first data column, or the one
  // after it when the new column is the first data column itself; -1 when there is none.
  Integer ReferenceColumn(Integer aColumn) const;
  // In the data area a cell of the reference cell's type and element (same row); without a
  // reference column, CreateCell.
  std::unique_ptr<TppCellValue> CreateCellFromReference(Integer aColumn, Integer aRow, TppDataType aDataType) const;
  void AddRows(Integer aCount, TppDataType aDataType);
  void AddColumns(Integer aCount, TppDataType aDataType);
  void InsertRows(Integer aIndex, Integer aCount, TppDataType aDataType);
  void InsertColumns(Integer aIndex, Integer aCount, TppDataType aDataType);
  // A row whose caption columns from aLevel (or from 0) on hold total labels.
  void InsertTotalRow(Integer aRow, Integer aLevel, Integer aValueDefIndex, TppDataType aDataType,
                      const Variant& aValue, const String& aSecondText, const String& aCaption, bool aFromLevel);
  // A column whose caption rows from aLevel (or from 0) on hold total labels.
  void InsertTotalColumn(Integer aColumn, Integer aLevel, TppDataType aDataType, const Variant& aValue,
                         const String& aCaption, bool aFromLevel);
  // Frees every cell and column.
  void Clear();
  // Puts a cell filled elsewhere in place of the one there; it takes that one's element.
  void ReplaceCell(Integer aColumn, Integer aRow, std::unique_ptr<TppCellValue> aCell);

  // ---- totals ----
  // The cell in the last caption row is a total label (needs a caption row).
  bool IsTotalColumn(Integer aColumn) const;
  // The cell in the last caption column is a total label; false without caption columns.
  bool IsTotalRow(Integer aRow) const;
  // The first column at or after the index that is no total column, or ColumnCount.
  Integer NextNonTotalColumn(Integer aColumn) const;
  // The first caption row (column) whose cell is a total label; -1 when none.
  Integer TotalColumnLevelRow(Integer aColumn) const;
  Integer TotalRowLevelColumn(Integer aRow) const;

  // ---- cells ----
  // The cell, made now if it was not yet (the matrix keeps owning it).
  TppCellValue* Cells(Integer aColumn, Integer aRow) const;
  Variant GetValue(Integer aColumn, Integer aRow) const { return Peek(aColumn, aRow).Value(); }
  void SetValue(Integer aColumn, Integer aRow, const Variant& aValue) { Cells(aColumn, aRow)->SetValue(aValue); }
  Variant GetSum(Integer aColumn, Integer aRow) const { return Peek(aColumn, aRow).Sum(); }
  void SetSum(Integer aColumn, Integer aRow, const Variant& aSum) { Cells(aColumn, aRow)->SetSum(aSum); }
  Integer GetCount(Integer aColumn, Integer aRow) const { return Peek(aColumn, aRow).GetCount(); }
  void SetCount(Integer aColumn, Integer aRow, Integer aCount) { Cells(aColumn, aRow)->SetCount(Variant(aCount)); }
  Integer GetElementIndex(Integer aColumn, Integer aRow) const;
  void SetElementIndex(Integer aColumn, Integer aRow, Integer aIndex);
  bool GetEmpty(Integer aColumn, Integer aRow) const { return Peek(aColumn, aRow).Empty(); }
  bool GetIsNull(Integer aColumn, Integer aRow) const { return Peek(aColumn, aRow).IsNull(); }
  TppDataType GetDataType(Integer aColumn, Integer aRow) const { return Peek(aColumn, aRow).GetDataType(); }

  // String cells only; other cells answer false or 0 and ignore writes.
  bool GetBorder(Integer aColumn, Integer aRow, Integer aSide) const;
  void SetBorder(Integer aColumn, Integer aRow, Integer aSide, bool aValue);
  bool GetOwner(Integer aColumn, Integer aRow) const;
  void SetOwner(Integer aColumn, Integer aRow, bool aValue);
  Integer GetHeight(Integer aColumn, Integer aRow) const;
  void SetHeight(Integer aColumn, Integer aRow, Integer aValue);
  // A row past the column's last cell reads the last cell.
  Integer GetWidth(Integer aColumn, Integer aRow) const;
  void SetWidth(Integer aColumn, Integer aRow, Integer aValue);

  // Total labels only; other cells answer empty text or -1 and ignore writes.
  String GetCaption(Integer aColumn, Integer aRow) const;
  Integer GetLevel(Integer aColumn, Integer aRow) const;
  void SetLevel(Integer aColumn, Integer aRow, Integer aLevel);
  Integer GetValueDefIndex(Integer aColumn, Integer aRow) const;
  String GetSecondText(Integer aColumn, Integer aRow) const;

 private:
  // What a place holds or will hold, so that no access needs to ask the cell's class.
  enum class CellKind : unsigned char { Typed, String, TotalLabel };
  // A place of the grid: its cell once made; before, the type and element it will have.
  struct Slot {
    std::unique_ptr<TppCellValue> Cell;
    Integer Element = -1;
    TppDataType DataType : 8 = dtInteger;
    CellKind Kind = CellKind::Typed;
  };
  using Column = std::vector<Slot>;

  Column& ColumnAt(Integer aColumn);
  const Column& ColumnAt(Integer aColumn) const;
  Slot& SlotAt(Integer aColumn, Integer aRow) const;
  // The cell, or a shared new cell of the kind the place will hold; never written.
  const TppCellValue& Peek(Integer aColumn, Integer aRow) const;
  // A place for a cell as CreateCell (CreateCellFromReference) would make it.
  Slot NewSlot(Integer aColumn, Integer aRow, TppDataType aDataType) const;
  Slot NewSlotFromReference(Integer aColumn, Integer aRow, TppDataType aDataType) const;
  static void Place(Slot& aSlot, std::unique_ptr<TppCellValue> aCell);
  // For writes: the cell made when it was not; null when it is of another kind.
  TppStringCellValue* StringCell(Integer aColumn, Integer aRow) const;
  const TppStringCellValue* PeekStringCell(Integer aColumn, Integer aRow) const;
  TppTotalLabel* TotalLabel(Integer aColumn, Integer aRow) const;
  // Cells a new column gets: the caption rows and one more on an empty matrix.
  Integer NewColumnLength() const;
  // Without columns: the caption columns and one data column, so rows have somewhere to go.
  void EnsureColumns(TppDataType aDataType);
  std::unique_ptr<TppTotalLabel> NewTotalLabel(const Variant& aValue, const String& aCaption, Integer aLevel) const;

  std::vector<std::unique_ptr<Column>> columns_;
};

class TppCoordinate : public TObject {
  KOVAR_CLASS(TppCoordinate, TObject)

  TppCoordinate() = default;
  TppCoordinate(Integer aColumn, Integer aRow) : Column(aColumn), Row(aRow) {}

  Integer Column = 0;
  Integer Row = 0;
};

class TppSubTotalCoordinate : public TppCoordinate {
  KOVAR_CLASS(TppSubTotalCoordinate, TppCoordinate)

  TppSubTotalCoordinate() = default;

  Integer Level = 0;
};

// The class tells on which side the subtotal lies.
class TppColumnSubTotalCoordinate : public TppSubTotalCoordinate {
  KOVAR_CLASS(TppColumnSubTotalCoordinate, TppSubTotalCoordinate)

  TppColumnSubTotalCoordinate() = default;
};

class TppRowSubTotalCoordinate : public TppSubTotalCoordinate {
  KOVAR_CLASS(TppRowSubTotalCoordinate, TppSubTotalCoordinate)

  TppRowSubTotalCoordinate() = default;
};
