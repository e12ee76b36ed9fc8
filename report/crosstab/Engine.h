// TppCrossTabEngine: reads every record of the crosstab's pipeline once and fills a matrix.
// Each record finds (or inserts) its column by the column dimensions' values and its row
// group by the row dimensions', both kept sorted with nulls first or last; subtotal columns
// and rows are inserted as new groups appear, and each value definition is accumulated into
// the data cell and every subtotal and grand-total cell the record belongs to. Last the
// caption area gets its field labels and the "Data" and "Total" labels.
//
// Matrix layout (C column defs, R row defs, V value defs), before the field-label row:
// caption rows 0..C-1 hold the column values, caption columns 0..R-1 the row values (and
// column R the value names when V > 1); each row group is V rows, value def 0 first; deeper
// subtotals come before shallower ones; grand totals come last.
//
// The pipeline is left on the record, with the state, it had before the calculation.
#pragma once

#include <memory>
#include <vector>

#include "report/crosstab/Matrix.h"
#include "report/engine/DataPipeline.h"

class TppCrossTab;
class TppElement;

class TppCrossTabEngine : public TObject {
  KOVAR_CLASS(TppCrossTabEngine, TObject)

  explicit TppCrossTabEngine(TppCrossTab* aCrossTab);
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
  const String& StatusText() const { return statusText_; }
  // Stores the status text and tells the crosstab, which shows it on its report.
  void SetStatus(const String& aText);
  // Upper case for a string, else the value itself: the form dimension values compare in.
  static Variant NormalizeValue(const Variant& aValue);

 private:
  struct Found {
    Integer Index = 0;
    bool Found = false;
  };

  // ---- the pipeline ----
  void OpenPipeline();
  bool ValidateFields();
  bool SkipRecord();
  void NextRecord();
  void RestorePipeline();

  // ---- the matrix ----
  void AssignElementIndexes();
  void InitMatrix();
  Found FindColumn(Integer aStart, Integer aLevel);
  Found FindRow(Integer aStart, Integer aLevel);
  Integer InsertColumn(Integer aColumn, Integer aLevel);
  void InsertSubTotalColumns(Integer aColumn, Integer aLevel);
  void InsertRowGroup(Integer aRow, Integer aLevel);
  void FillRowGroup(Integer aRow, Integer aLevel);
  void Accumulate(Integer aColumn, Integer aRow);
  void AccumulateValueDef(Integer aValueDef);
  void LayoutCaptions();

  // ---- helpers ----
  Integer C() const;
  Integer R() const;
  Integer V() const;
  // The value definition's calc type, a count when its field holds no numbers.
  TppDBCalcType CalcType(Integer aValueDef) const;
  TppDataType ValueType(Integer aValueDef) const;
  bool HasColumnGrandTotal() const;
  // The column of the grand total, -1 without one.
  Integer GrandTotalColumn() const;
  // The grand-total row of a value def, -1 without one.
  Integer GrandTotalRow(Integer aValueDef) const;
  Integer ColumnSearchEnd() const;
  Integer RowSearchEnd() const;
  // Whether a new level-k value sorts after a closing group value, by the parent's order.
  bool ParentSortsAfter(Integer aParentLevel, const Variant& aParentValue, const Variant& aGroupValue, bool aColumns) const;
  void SetCaptionText(Integer aColumn, Integer aRow, const String& aText, TppElement* aElement, bool aOwner = true);

  TppCrossTab* crossTab_;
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
  String statusText_;
  std::vector<std::unique_ptr<TppCoordinate>> coordinates_;
  // The current record's raw dimension values, read once when the record is checked.
  std::vector<Variant> columnValues_;
  std::vector<Variant> rowValues_;
};
