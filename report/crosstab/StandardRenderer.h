// TppCrossTabRenderer, the "Standard" style: turns matrix cells into the texts they show
// (raising the crosstab's text events), measures them once per calculation into column widths
// and row heights, merges runs of equal captions, fits the part of the grid a page takes and
// draws it as backgrounds, texts and merged grid lines.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/gui/Geometry.h"
#include "platform/runtime/StringList.h"
#include "report/foundation/ReportTypes.h"
#include "report/crosstab/Renderer.h"

class TFont;
class TppElement;
class TppMatrix;
class TppMatrixAxis;

class TppCrossTabRenderer : public TppCustomCrossTabRenderer {
  KOVAR_CLASS(TppCrossTabRenderer, TppCustomCrossTabRenderer)

  explicit TppCrossTabRenderer(IppCrossTab* aCrossTab);
  ~TppCrossTabRenderer() override;

  static TppCustomCrossTabRenderer* Make(IppCrossTab* aCrossTab) { return new TppCrossTabRenderer(aCrossTab); }

  // Measures the matrix first when LayoutPending; rows and columns are taken while their
  // running total stays within the space. The result is the height of the rows taken.
  Integer FitPage(TppMatrix* aMatrix, Integer aAvailableHeight, Integer aAvailableWidth,
                  IppDeviceResolution* aPrinter) override;
  // Backgrounds first, then texts, then (with GridLines) the merged lines go on the page.
  void DrawPage(TppPage* aPage, Integer aLeft, Integer aTop) override;
  // The cells from StartColumn/StartRow to LastColumn/LastRow, top left at (aLeft, aTop).
  virtual void DrawCells(TppPage* aPage, Integer aLeft, Integer aTop);

  // Width and height of the text in the font, in mm/1000.
  virtual TSize MeasureText(const String& aText, TFont* aFont);
  Integer ColumnWidth(Integer aColumn) const;
  Integer RowHeight(Integer aRow) const;
  // Runs the measuring and caption layout on the current matrix.
  void Layout();

  // A total label (in a caption row of a total column or a caption column of a total row)
  // reads as a total caption; every other cell as a value.
  String GetCellText(Integer aColumn, Integer aRow);
  // The value under the display format of its element when the types agree; a null caption
  // reads "(blank)", a data cell without a value nothing. The text events have the last word.
  String GetValueText(Integer aColumn, Integer aRow);
  // "2001 Total", "East Sum of Q", "Grand Total"; a label without a caption of its own reads as
  // its value.
  String GetTotalCaptionText(Integer aColumn, Integer aRow);

 protected:
  TppMatrix* matrix_ = nullptr;
  IppDeviceResolution* printer_ = nullptr;
  // Takes the rows and columns from StartRow/StartColumn that fit the space, at least the first
  // column (and the first row when TakeFirstRow); answers the height of the rows taken, a
  // clipped row counting as the space.
  Integer FitParts(Integer aAvailableHeight, Integer aAvailableWidth);
  // The space of the latest fit, in mm/1000: drawing is clipped to it.
  Integer spaceHeight_ = 0;
  Integer spaceWidth_ = 0;

 private:
  struct LineLists;

  TppMatrix* CurrentMatrix() const;
  TppElement* CellElement(Integer aColumn, Integer aRow) const;
  void MeasureCell(Integer aColumn, Integer aRow);
  void LayoutColumnCaptions();
  void LayoutRowCaptions();
  // The caption layout steps that are alike for columns and rows, written once over an axis.
  std::vector<Integer>& LineSizes(const TppMatrixAxis& aAxis);
  Integer LineSize(const TppMatrixAxis& aAxis, Integer aLine) const;
  // Extra space over a run of data lines: the last takes what the others leave.
  void SpreadOverLines(const TppMatrixAxis& aAxis, Integer aFirst, Integer aCount, Integer aExtra);
  void SpanTotalLabels(TppMatrixAxis& aAxis);
  void FitTotalLinesToTheirLabels(const TppMatrixAxis& aAxis);
  void FitCaptionRuns(const TppMatrixAxis& aAxis, Integer aTopLevel);
  void DrawCell(TppPage* aPage, Integer aColumn, Integer aRow, Integer aX, Integer aY, Integer aWidth, Integer aHeight);
  void AddGridLines(Integer aColumn, Integer aRow, Integer aX, Integer aY, Integer aWidth, Integer aHeight);
  void AddSegment(bool aVertical, Integer aKey, Integer aStart, Integer aEnd, Integer aX, Integer aY, Integer aWidth,
                  Integer aHeight, TppLinePositionType aPosition);

  // Indexed from the first data column (row); the caption rows' heights are kept here too.
  std::vector<Integer> columnWidths_;
  std::vector<Integer> rowHeights_;
  std::vector<Integer> captionRowHeights_;
  // Only while DrawPage runs.
  std::unique_ptr<LineLists> lines_;
  // Only while DrawPage runs: the right and bottom edges of the space.
  Integer clipRight_ = 0;
  Integer clipBottom_ = 0;
};

// The "RepeatedCaptions" style: a part right of the first repeats the row captions at its left,
// a part below the first repeats the column captions at its top, and a part that is both
// repeats the caption corner too.
class TppCTRendererRepeatCaptions : public TppCrossTabRenderer {
  KOVAR_CLASS(TppCTRendererRepeatCaptions, TppCrossTabRenderer)

  explicit TppCTRendererRepeatCaptions(IppCrossTab* aCrossTab) : TppCrossTabRenderer(aCrossTab) {}

  static TppCustomCrossTabRenderer* Make(IppCrossTab* aCrossTab) { return new TppCTRendererRepeatCaptions(aCrossTab); }

  // The repeated captions' space is reserved first, when the part's first row (column) fits
  // beside them; the result includes it.
  Integer FitPage(TppMatrix* aMatrix, Integer aAvailableHeight, Integer aAvailableWidth,
                  IppDeviceResolution* aPrinter) override;
  void DrawCells(TppPage* aPage, Integer aLeft, Integer aTop) override;

 private:
  Integer CaptionRowsHeight() const;
  Integer CaptionColumnsWidth() const;

  // What the latest fit reserved; captions are drawn only where space was reserved.
  Integer reservedHeight_ = 0;
  Integer reservedWidth_ = 0;
};

// Remembers the texts of a row's cells from column 0 to LastColumn, so that a caption run can
// tell whether anything to its left changed.
class TppCrosstabValueTracker : public TObject {
  KOVAR_CLASS(TppCrosstabValueTracker, TObject)

  using TextSource = std::function<String(Integer aColumn, Integer aRow)>;

  TppCrosstabValueTracker(TppMatrix* aMatrix, TextSource aSource) : Matrix(aMatrix), source_(std::move(aSource)) {}

  Integer LastColumn = 0;
  TppMatrix* Matrix;
  TStringList Snapshot;

  // LastColumn := the column, then a snapshot of the first data row.
  void SetColumn(Integer aColumn);
  void TakeSnapshot(Integer aRow);
  // Whether any text of the row, up to LastColumn, differs from the snapshot.
  bool Changed(Integer aRow);

 private:
  String TextAt(Integer aColumn, Integer aRow) const { return source_ ? source_(aColumn, aRow) : String(); }

  TextSource source_;
};
