// TppCrossTabRenderer: the standard renderer's share that turns matrix cells into the texts
// they show (raising the crosstab's text events) and the value tracker its caption layout uses.
// Fitting and drawing pages are still its descendants' to give.
#pragma once

#include <functional>

#include "platform/runtime/StringList.h"
#include "report/crosstab/Renderer.h"

class TppMatrix;

class TppCrossTabRenderer : public TppCustomCrossTabRenderer {
  KOVAR_CLASS(TppCrossTabRenderer, TppCustomCrossTabRenderer)

  explicit TppCrossTabRenderer(TppCrossTab* aCrossTab) : TppCustomCrossTabRenderer(aCrossTab) {}

  // A total label (in a caption row of a total column or a caption column of a total row)
  // reads as a total caption; every other cell as a value.
  String GetCellText(Integer aColumn, Integer aRow);
  // The value under the display format of its element when the types agree; a null caption
  // reads "(blank)", a data cell without a value nothing. The text events have the last word.
  String GetValueText(Integer aColumn, Integer aRow);
  // "2001 Total", "East Sum of Q", "Grand Total"; a label without a caption of its own reads as
  // its value.
  String GetTotalCaptionText(Integer aColumn, Integer aRow);

 private:
  TppMatrix* CurrentMatrix() const;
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
