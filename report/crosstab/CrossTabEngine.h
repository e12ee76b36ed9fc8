// TppCrossTabEngine: reads every record of the crosstab's pipeline once and fills a matrix.
// Each record finds (or opens) its column by the column dimensions' values and its row group
// by the row dimensions', in an ordered index per axis (nulls first or last); each value
// definition is accumulated into the data cell and every subtotal and grand-total cell the
// record belongs to, kept by group until the last record. Then the grid is laid out once in
// order, subtotal columns and rows after their groups, and the caption area gets its field
// labels and the "Data" and "Total" labels. The report's events fire as the records are read:
// a group's captions when it opens, a cell's value each time a record updates it.
//
// Matrix layout (C column defs, R row defs, V value defs), before the field-label row:
// caption rows 0..C-1 hold the column values, caption columns 0..R-1 the row values (and
// column R the value names when V > 1); each row group is V rows, value def 0 first; deeper
// subtotals come before shallower ones; grand totals come last.
//
// The pipeline is left on the record, with the state, it had before the calculation.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "report/crosstab/EngineCells.h"
#include "report/crosstab/EngineIndex.h"
#include "report/crosstab/Matrix.h"
#include "report/engine/DataPipeline.h"

class IppCrossTab;
class TppElement;

class TppCrossTabEngine : public TObject {
  KOVAR_CLASS(TppCrossTabEngine, TObject)

  explicit TppCrossTabEngine(IppCrossTab* aCrossTab);
  ~TppCrossTabEngine() override;

  // The whole calculation: BeforeCalc, the records, the captions, AfterCalc. Without a
  // pipeline or a record it leaves no matrix; a definition naming a field the pipeline lacks
  // stops the report with EPrintError.
  void Calculate();
  // Frees the matrix and the element list.
  void Reset();

  // Null before the first calculation and after one that found no record.
  TppMatrix* Matrix() const { return matrix_.get(); }
  // The element of an ElementIndex; null outside the list.
  TppElement* ElementByIndex(Integer aIndex) const;
  Integer ElementCount() const { return static_cast<Integer>(elements_.size()); }
  // Records read so far (1 before the first).
  Integer RecordCount() const { return recordCount_; }
  // Records the last calculation left out for a row or column (Skip Nulls, or the dimension
  // value event's Skip); the grand totals' captions say how many.
  Integer LeftOutCount() const { return leftOut_; }
  const String& StatusText() const { return statusText_; }
  // Stores the status text and tells the crosstab, which shows it on its report.
  void SetStatus(const String& aText);
  // Upper case for a string, else the value itself: the form dimension values compare in.
  static Variant NormalizeValue(const Variant& aValue);

 private:
  // A cell while records are read: its column's and row's ids (see ColumnId, RowId).
  struct CellKey {
    Integer Column;
    Integer Row;
    bool operator==(const CellKey& other) const { return Column == other.Column && Row == other.Row; }
  };

  // ---- the pipeline ----
  void OpenPipeline();
  // Every definition's field is the pipeline's, and every value can be calculated; else the
  // report stops (Fail).
  bool ValidateFields();
  [[noreturn]] void Fail(const String& aMessage);
  bool SkipRecord();
  void NextRecord();
  void RestorePipeline();

  // ---- reading the records ----
  void AssignElementIndexes();
  void InitMatrix();
  void ResetIndex();
  std::unique_ptr<TppAxisNode> NewNode(bool aColumns, Integer aLevel);
  // Finds or opens the record's group on one axis, filling the path (one node per level); the
  // first level opened, or the level count when none was.
  Integer Locate(bool aColumns, const std::vector<Variant>& aValues, std::vector<TppAxisNode*>& aPath);
  // The report's texts for the subtotals of groups opened from a level on.
  void ColumnGroupsOpened(Integer aLevel, const std::vector<TppAxisNode*>& aPath);
  void RowGroupsOpened(Integer aLevel, const std::vector<TppAxisNode*>& aPath);
  void Accumulate(const std::vector<TppAxisNode*>& aColumnPath, const std::vector<TppAxisNode*>& aRowPath);
  void AccumulateValueDef(Integer aValueDef, const std::vector<CellKey>& aCells);

  // ---- laying out the grid ----
  void LayoutColumns();
  void LayoutRows();
  void PlaceCells();
  void InsertColumn(Integer aColumn, Integer aLevel, const std::vector<TppAxisNode*>& aPath);
  void InsertSubTotalColumns(Integer aColumn, Integer aLevel, const std::vector<TppAxisNode*>& aPath);
  void InsertRowGroup(Integer aRow, Integer aLevel, const std::vector<TppAxisNode*>& aPath);
  void FillRowGroup(Integer aRow, Integer aLevel, const std::vector<TppAxisNode*>& aPath);
  void LayoutCaptions();

  // ---- helpers ----
  // The crosstab's numbers of column, row and value definitions.
  Integer ColumnDefCount() const;
  Integer RowDefCount() const;
  Integer ValueDefCount() const;
  // The value definition's calc type, a count when its field holds no numbers.
  TppDBCalcType CalcType(Integer aValueDef) const;
  TppDBCalcType FieldCalcType(Integer aValueDef) const;
  TppDataType ValueType(Integer aValueDef) const;
  bool HasColumnGrandTotal() const;
  // The column of the grand total, -1 without one.
  Integer GrandTotalColumn() const;
  // Row grand totals shown, by value def.
  bool HasRowGrandTotal(Integer aValueDef) const;
  // Subtotal columns of a column group level, subtotal rows of a row group level.
  Integer SubTotalColumnsAt(Integer aLevel) const;
  Integer SubTotalRowsAt(Integer aLevel) const;
  // Ids: a column group's or the axis's node id, kGrandTotal for the grand total; a row is its
  // group's node id and value def (RowId), a grand-total row -1 - value def.
  static constexpr Integer kGrandTotal = -1;
  static constexpr Integer kNone = -2147483647 - 1;
  Integer RowId(const TppAxisNode* aNode, Integer aValueDef) const { return aNode->Id * ValueDefCount() + aValueDef; }
  void SetCaptionText(Integer aColumn, Integer aRow, const String& aText, TppElement* aElement, bool aOwner = true);

  IppCrossTab* crossTab_;
  TppDataPipeline* pipeline_ = nullptr;
  bool done_ = true;
  TppDataPipelineState savedState_ = 0;
  std::vector<TppElement*> elements_;
  std::unique_ptr<TppMatrix> matrix_;
  TppBookmark savedBookmark_{};
  bool bookmarkSaved_ = false;
  Integer savedRecordIndex_ = 0;
  Integer savedTraversalCount_ = 0;
  Integer recordCount_ = 1;
  Integer leftOut_ = 0;
  String statusText_;
  // The index of each axis, the cells filled so far, and the ids of the grid's columns and
  // rows while it is laid out (kNone for caption lines).
  std::unique_ptr<TppAxisNode> columnAxis_, rowAxis_;
  Integer nextNodeId_ = 1;
  TppEngineCells cells_;
  // Each value definition's calculation, taken once while the records are read: it asks the
  // pipeline for its field's type.
  std::vector<TppDBCalcType> calcTypes_;
  // And the type of its cells, which asks the pipeline too.
  std::vector<TppDataType> valueTypes_;
  std::vector<Integer> columnIds_, rowIds_;
  // While the rows are laid out: the element of each data column in a row of each value def
  // (value def major).
  std::vector<Integer> dataElements_;
  // The current record's raw dimension values, read once when the record is checked.
  std::vector<Variant> columnValues_;
  std::vector<Variant> rowValues_;
  // The cells one value of a record adds into, kept from record to record.
  std::vector<CellKey> recordCells_;
  // The key a record's value is looked up by, its buffer kept from record to record.
  TppAxisKey probe_;
};
