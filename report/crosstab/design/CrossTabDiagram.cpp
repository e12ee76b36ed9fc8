// The design diagram's measuring, layout and drawing (TppCrossTabControl::Rebuild).
#include <algorithm>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/Shapes.h"
#include "report/crosstab/CrossTab.h"
#include "report/crosstab/design/CrossTabControl.h"
#include "report/crosstab/Dimension.h"
#include "report/crosstab/Total.h"

namespace {

// Both margins count twice: here as the origin of the cells, and again in AddDiagramMargins beyond
// the last ones.
constexpr Integer DiagramLeftMargin = 16;
constexpr Integer DiagramTopMargin = 10;
const String DesignLineBreak = "<newline>";

// Splits at the first marker only: "Region<newline>Total" gives "Region" and "Total", while a
// further marker would stay in aSecond as plain text. Without a marker the whole name is aFirst
// and aSecond is empty.
void SplitDesignName(const String& aName, String& aFirst, String& aSecond, bool& aTwoLines) {
  const auto at = aName.find(DesignLineBreak);
  aTwoLines = at != String::npos;
  aFirst = aTwoLines ? aName.substr(0, at) : aName;
  aSecond = aTwoLines ? aName.substr(at + DesignLineBreak.size()) : String();
}

// Rounding up makes the shares cover the whole shortfall: 11 over 3 cells gives 4 each, 12 in all,
// where plain division would leave 2 uncovered. The count must be above zero, which the callers
// check first.
Integer DivRoundedUp(Integer aValue, Integer aCount) { return (aValue + aCount - 1) / aCount; }

// Right and bottom are the first coordinates past the cell, and so the Left and Top of a neighbour
// that touches it.
Integer CellRight(const TppElement* e) { return e->Left + e->Width; }
Integer CellBottom(const TppElement* e) { return e->Top + e->Height; }

// The caption over the grand total column, when the diagram shows one.
TppTotalCaptionDef* ColumnGrandCaption(TppCrossTab* ct) {
  // The total is asked for only once both counts are known to be above zero. LayoutColumnArea
  // relies on this: a caption returned here means there is at least one column def to divide by.
  const bool shown = ct->ColumnDefCount() > 0 && ct->ValueDefCount() > 0 && ct->ColumnGrandTotals(0);
  return shown ? ct->ColumnGrandTotals(0)->CaptionDef() : nullptr;
}

void PlaceCell(TppElement* e, Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight) {
  e->Left = aLeft;
  e->Top = aTop;
  e->Width = aWidth;
  e->Height = aHeight;
}

}  // namespace

// Where the rows and columns of the diagram fell, for the drawing.
struct TppCrossTabControl::LayoutState {
  struct Span {
    // A stretch along one axis: y and height for the row lists, x and width for totalColumns.
    Integer start, size;
  };
  Integer columnDefsHeight = 0;  // the column defs together
  Integer columnAreaHeight = 0;  // and the "new column" row
  Integer rowDefsWidth = 0;      // the row defs together
  Integer rowAreaWidth = 0;      // and the "new row" column
  // Raised step by step, by the row defs, then the first value pair or "new value", and copied to
  // the row defs only in AlignDefsWithDataColumn.
  Integer rowDefHeight = 0;
  Integer dataWidth = 0;
  std::vector<Span> valueRows;          // per value def: its caption and value together
  std::vector<Span> totalColumns;       // column subtotal columns, deepest first, then the grand total column
  // Shares its index with totalColumns, which has one entry more when there is a grand total
  // column. DrawDiagram recognises that column by its index being equal to this list's size.
  std::vector<TppColumnDef*> subTotalColumnDefs;  // the column def of each subtotal column
  std::vector<Span> subTotalRows;       // row subtotal rows, in drawing order
  // Entry r belongs to the span at r in subTotalRows, so the two must be filled together; the
  // grand total pair below works the same way.
  std::vector<TppSubTotal*> subTotalRowTotals;
  std::vector<Span> grandTotalRows;
  std::vector<TppGrandTotal*> grandTotalRowTotals;
  Integer columnWidth = 0;  // the widest column def, before the data column is sized
  Integer dataLeft = 0, dataTop = 0;
  Integer totalsRight = 0;   // right of the last column total column
  Integer totalsBottom = 0;  // below the last row total row
  Integer width = 0, height = 0;
};

// With grid lines off the borders are still drawn, only in the button face colour, so cell
// positions don't depend on the setting.
TColor TppCrossTabControl::GridColor() const { return !crossTab_ || crossTab_->GridLines() ? clBlack : clBtnFace; }

void TppCrossTabControl::Rebuild() {
  // Nothing is touched while an update is open, the control is inactive or there is no crosstab,
  // so the previous bitmap and drawn_ stay as they were.
  if (Updating() || !active_ || !crossTab_) return;
  ++rebuildCount_;
  drawn_.clear();
  markerLine_ = TRect{-1, -1, -1, -1};
  // Measuring has to be repeated on each rebuild. The layout steps widen and heighten the elements
  // in place, so starting from the last pass's sizes would keep cells from shrinking again after a
  // change.
  MeasureElements();
  LayoutState state;
  Layout(state);
  DrawDiagram(state);
  ShowDiagram();
}

// ---- measuring ---------------------------------------------------------------------------

void TppCrossTabControl::MeasureElement(TppElement* aElement) {
  TCanvas* canvas = clean_->Canvas();
  // The font goes first, as the canvas measures with whatever font it holds.
  canvas->SetFont(aElement->Font());
  String first, second;
  bool twoLines = false;
  SplitDesignName(aElement->GetDesignName(), first, second, twoLines);
  // The height of "0" stands for the line, so names in one font get equal heights whatever their
  // letters. TextHeight stays on the element because DrawElement centres the text with it.
  aElement->TextHeight = (twoLines ? 2 : 1) * canvas->TextHeight("0");
  aElement->TextWidth = std::max(canvas->TextWidth(first), twoLines ? canvas->TextWidth(second) : 0);
  // Leaves 5 pixels above and below and 8 at each side. With a line height of 13, one line makes a
  // cell 23 high and two lines make one 36 high.
  aElement->Height = 10 + aElement->TextHeight;
  aElement->Width = 16 + aElement->TextWidth;
}

void TppCrossTabControl::MeasureElements() {
  // Measuring goes through this bitmap's canvas before DrawDiagram gives it a real size, so an
  // empty one gets a single pixel to work with.
  if (clean_->Empty()) clean_->SetSize(1, 1);
  auto totals = [this](TppDimension* d) {
    for (int j = 0; j < d->SubTotalCount(); ++j) {
      MeasureElement(d->SubTotals(j)->CaptionDef());
      MeasureElement(d->SubTotals(j)->TotalDef());
    }
  };
  for (int i = 0; i < crossTab_->ColumnDefCount(); ++i) {
    MeasureElement(crossTab_->ColumnDefs(i));
    totals(crossTab_->ColumnDefs(i));
  }
  for (int i = 0; i < crossTab_->RowDefCount(); ++i) {
    MeasureElement(crossTab_->RowDefs(i));
    totals(crossTab_->RowDefs(i));
  }
  for (int i = 0; i < crossTab_->ValueDefCount(); ++i) {
    MeasureElement(crossTab_->ValueDefs(i)->CaptionDef());
    MeasureElement(crossTab_->ValueDefs(i));
  }
  for (int i = 0; i < crossTab_->RowGrandTotalCount(); ++i) {
    MeasureElement(crossTab_->RowGrandTotals(i)->CaptionDef());
    MeasureElement(crossTab_->RowGrandTotals(i)->TotalDef());
  }
  for (int i = 0; i < crossTab_->ColumnGrandTotalCount(); ++i) {
    MeasureElement(crossTab_->ColumnGrandTotals(i)->CaptionDef());
    MeasureElement(crossTab_->ColumnGrandTotals(i)->TotalDef());
  }
  // The placeholders take part in the layout like real cells, so they need fresh sizes too.
  for (TppElement* placeholder : {newColumn_.get(), newRow_.get(), newValue_.get()}) MeasureElement(placeholder);
}

// ---- layout ------------------------------------------------------------------------------

// Each step places what the next one measures against, so the order is fixed. Totals the lists
// may lack (a layout cut short) are skipped, never indexed.
void TppCrossTabControl::Layout(LayoutState& s) {
  LayoutColumnArea(s);
  LayoutRowArea(s);
  SizeValueRows(s);
  if (crossTab_->ValueDefCount() == 0) StandNewValueBesideRowDefs(s);
  AlignDefsWithDataColumn(s);
  PlaceDataColumn(s);
  PlaceColumnTotalColumns(s);
  PlaceRowTotalRows(s);
  AddDiagramMargins(s);
}

// Column defs stacked, their widest setting the cell width, grown when the grand total's caption
// is taller than they are together.
void TppCrossTabControl::LayoutColumnArea(LayoutState& s) {
  TppCrossTab* ct = crossTab_;
  const int C = ct->ColumnDefCount();
  for (int i = 0; i < C; ++i) {
    // Sums the natural heights first, since the grand total's caption has to span this whole
    // stack.
    s.columnDefsHeight += ct->ColumnDefs(i)->Height;
    s.columnWidth = std::max(s.columnWidth, ct->ColumnDefs(i)->Width);
  }
  TppTotalCaptionDef* grandCaption = ColumnGrandCaption(ct);
  if (grandCaption && grandCaption->Height > s.columnDefsHeight) {
    // For example, three defs of 23 make 69; a caption of 80 leaves 11 missing, so each grows by 4
    // to 27 and the stack becomes 81. The sum is then rebuilt from the new heights.
    const Integer grow = DivRoundedUp(grandCaption->Height - s.columnDefsHeight, C);
    s.columnDefsHeight = 0;
    for (int i = 0; i < C; ++i) {
      ct->ColumnDefs(i)->Height += grow;
      s.columnDefsHeight += ct->ColumnDefs(i)->Height;
    }
  }
  // Only the vertical places are settled here; Left and Width wait until the data column's
  // position and width are known.
  Integer y = DiagramTopMargin;
  for (int i = 0; i < C; ++i) {
    ct->ColumnDefs(i)->Top = y;
    y += ct->ColumnDefs(i)->Height;
  }
  newColumn_->Top = y;
  s.columnAreaHeight = s.columnDefsHeight + newColumn_->Height;
}

// Row defs side by side, widened for the captions of the totals below them.
void TppCrossTabControl::LayoutRowArea(LayoutState& s) {
  TppCrossTab* ct = crossTab_;
  const int R = ct->RowDefCount();
  const int V = ct->ValueDefCount();
  for (int i = 0; i < R; ++i) s.rowDefsWidth += ct->RowDefs(i)->Width;
  // The last row def gets no subtotal rows, so a single row def skips this step.
  if (R > 1 && V > 0)
    for (int i = R - 2; i >= 0; --i) {
      // The subtotal captions of row def i lie under the defs to its right, so those must be wide
      // enough together. Going from the inside out lets each widening count for the outer defs.
      // With widths 60, 50, 40 and captions of 70 for the second def and 130 for the first, the
      // third grows to 70, then the second and third by 5 each, to 55 and 75.
      Integer widest = 0;
      for (int k = 0; k < V; ++k)
        if (TppSubTotal* t = ct->RowDefs(i)->SubTotals(k)) widest = std::max(widest, t->CaptionDef()->Width);
      Integer room = 0;
      for (int j = i + 1; j < R; ++j) room += ct->RowDefs(j)->Width;
      if (widest > room) {
        const Integer grow = DivRoundedUp(widest - room, R - 1 - i);
        for (int j = i + 1; j < R; ++j) ct->RowDefs(j)->Width += grow;
        s.rowDefsWidth += grow * (R - 1 - i);
      }
    }
  if (R > 0 && V > 0) {
    // Grand total captions span all the row defs, so this check uses the sum that already includes
    // the widening for subtotals.
    Integer widest = 0;
    for (int k = 0; k < V; ++k)
      if (TppGrandTotal* t = ct->RowGrandTotals(k)) widest = std::max(widest, t->CaptionDef()->Width);
    if (widest > s.rowDefsWidth) {
      const Integer grow = DivRoundedUp(widest - s.rowDefsWidth, R);
      for (int j = 0; j < R; ++j) ct->RowDefs(j)->Width += grow;
      s.rowDefsWidth += grow * R;
    }
  }
  Integer x = DiagramLeftMargin;
  for (int i = 0; i < R; ++i) {
    ct->RowDefs(i)->Left = x;
    x += ct->RowDefs(i)->Width;
  }
  newRow_->Left = x;
  s.rowAreaWidth = s.rowDefsWidth + newRow_->Width;
  // Starts from "new row", so the height is sensible even without row defs.
  s.rowDefHeight = newRow_->Height;
  for (int i = 0; i < R; ++i) s.rowDefHeight = std::max(s.rowDefHeight, ct->RowDefs(i)->Height);
}

// A caption and its value as tall as the tallest cell of their row; one width for the data
// column.
void TppCrossTabControl::SizeValueRows(LayoutState& s) {
  TppCrossTab* ct = crossTab_;
  const int C = ct->ColumnDefCount();
  const int R = ct->RowDefCount();
  const int V = ct->ValueDefCount();
  // The column defs and both placeholders share the data column, so it is at least as wide as the
  // widest of them.
  s.dataWidth = std::max({s.columnWidth, newColumn_->Width, newValue_->Width});
  for (int k = 0; k < V; ++k) {
    TppValueDef* value = ct->ValueDefs(k);
    TppValueCaptionDef* caption = value->CaptionDef();
    Integer tallest = value->Height;
    // Column totals stand in the same row as their value, so value k's row must also fit total k
    // of each total column.
    if (C > 0 && ct->ColumnGrandTotals(k)) tallest = std::max(tallest, ct->ColumnGrandTotals(k)->TotalDef()->Height);
    for (int i = 0; i + 1 < C; ++i)
      if (TppSubTotal* t = ct->ColumnDefs(i)->SubTotals(k)) tallest = std::max(tallest, t->TotalDef()->Height);
    // The first pair stands beside the row defs: both take the taller height.
    if (k == 0) tallest = std::max(tallest, s.rowDefHeight);
    // Compares the pair together with the tallest cell; a pair that is already tall enough is left
    // alone. A caption and value of 23 each with a tallest cell of 61 miss 15: the value gets 7,
    // the caption 8, and the row is exactly 61.
    const Integer missing = tallest - (caption->Height + value->Height);
    if (missing > 0) {
      value->Height += missing / 2;
      caption->Height += missing - missing / 2;
    }
    // Passes the height back, since the first pair can be taller than the row defs it stands
    // beside.
    if (k == 0) s.rowDefHeight = caption->Height + value->Height;
    s.dataWidth = std::max({s.dataWidth, caption->Width, value->Width});
  }
  // Row totals show their values in the data column, so those widths count here; their captions
  // don't, as they lie under the row defs.
  if (R > 1)
    for (int i = 0; i + 1 < R; ++i)
      for (int k = 0; k < V; ++k)
        if (TppSubTotal* t = ct->RowDefs(i)->SubTotals(k)) s.dataWidth = std::max(s.dataWidth, t->TotalDef()->Width);
  if (R > 0)
    for (int k = 0; k < V; ++k)
      if (TppGrandTotal* t = ct->RowGrandTotals(k)) s.dataWidth = std::max(s.dataWidth, t->TotalDef()->Width);
}

// Without values "new value" is the cell beside the row defs.
void TppCrossTabControl::StandNewValueBesideRowDefs(LayoutState& s) {
  // The taller height wins for both, so the row defs and "new value" end at the same line. Both
  // sides must agree before AlignDefsWithDataColumn hands the height to the row defs.
  s.rowDefHeight = std::max(s.rowDefHeight, newValue_->Height);
  newValue_->Height = s.rowDefHeight;
}

// The column defs over the data column, the row defs below the column area.
void TppCrossTabControl::AlignDefsWithDataColumn(LayoutState& s) {
  TppCrossTab* ct = crossTab_;
  // The corner where the column area, the row area and the data column meet; later steps place
  // their cells from it.
  s.dataLeft = DiagramLeftMargin + s.rowAreaWidth;
  s.dataTop = DiagramTopMargin + s.columnAreaHeight;
  for (int i = 0; i < ct->ColumnDefCount(); ++i) {
    ct->ColumnDefs(i)->Left = s.dataLeft;
    // A first width only: PlaceColumnTotalColumns stretches the outer defs over their subtotal
    // columns.
    ct->ColumnDefs(i)->Width = s.dataWidth;
  }
  PlaceCell(newColumn_.get(), s.dataLeft, newColumn_->Top, s.dataWidth, newColumn_->Height);
  for (int i = 0; i < ct->RowDefCount(); ++i) {
    ct->RowDefs(i)->Top = s.dataTop;
    ct->RowDefs(i)->Height = s.rowDefHeight;
  }
  newRow_->Top = s.dataTop;
  newRow_->Height = s.rowDefHeight;
}

// Each value's caption over the value, "new value" last.
void TppCrossTabControl::PlaceDataColumn(LayoutState& s) {
  TppCrossTab* ct = crossTab_;
  Integer y = s.dataTop;
  for (int k = 0; k < ct->ValueDefCount(); ++k) {
    TppValueDef* value = ct->ValueDefs(k);
    TppValueCaptionDef* caption = value->CaptionDef();
    PlaceCell(caption, s.dataLeft, y, s.dataWidth, caption->Height);
    PlaceCell(value, s.dataLeft, y + caption->Height, s.dataWidth, value->Height);
    // Caption and value are recorded as one row, because a column total fills the height of both.
    s.valueRows.push_back({y, caption->Height + value->Height});
    y += caption->Height + value->Height;
  }
  // Without value defs y is still dataTop, which puts "new value" right beside the row defs.
  PlaceCell(newValue_.get(), s.dataLeft, y, s.dataWidth, newValue_->Height);
}

// Subtotals from the deepest column def outward, then the grand total, right of the data column.
void TppCrossTabControl::PlaceColumnTotalColumns(LayoutState& s) {
  TppCrossTab* ct = crossTab_;
  const int C = ct->ColumnDefCount();
  const int V = ct->ValueDefCount();
  // The lambda below holds x by reference and moves it past each column it places, so the order of
  // its calls is the order from left to right.
  Integer x = s.dataLeft + s.dataWidth;
  auto placeColumn = [&](TppTotal* aFirst, auto totalOf, Integer aCaptionTop) {
    Integer width = aFirst->CaptionDef()->Width;
    for (int k = 0; k < V; ++k)
      if (TppTotal* t = totalOf(k)) width = std::max(width, t->TotalDef()->Width);
    // The caption reaches from its given top down to the end of the column defs, stopping above
    // the "new column" row.
    PlaceCell(aFirst->CaptionDef(), x, aCaptionTop, width, DiagramTopMargin + s.columnDefsHeight - aCaptionTop);
    for (int k = 0; k < V; ++k)
      if (TppTotal* t = totalOf(k)) {
        PlaceCell(t->TotalDef(), x, s.valueRows[static_cast<std::size_t>(k)].start, width,
              s.valueRows[static_cast<std::size_t>(k)].size);
        // The column shows a single caption, that of the first total; the captions of the other
        // values' totals get the same rectangle but are not drawn.
        if (t != aFirst) PlaceCell(t->CaptionDef(), x, aCaptionTop, width, aFirst->CaptionDef()->Height);
      }
    s.totalColumns.push_back({x, width});
    x += width;
  };
  if (C > 1 && V > 0)
    for (int i = C - 2; i >= 0; --i) {
      // Works outward so that each def also covers the subtotal columns of the defs below it. With
      // the data column at 200 and 80 wide and subtotal columns of 60, the second of three defs
      // becomes 140 wide and the first 200. The caption starts at the top of the next def, leaving
      // the def's own cell running above it.
      TppColumnDef* column = ct->ColumnDefs(i);
      if (!column->SubTotals(0)) continue;
      placeColumn(column->SubTotals(0), [&](int k) { return column->SubTotals(k); }, ct->ColumnDefs(i + 1)->Top);
      s.subTotalColumnDefs.push_back(column);
      column->Width = x - column->Left;
    }
  if (ColumnGrandCaption(ct))
    placeColumn(ct->ColumnGrandTotals(0), [ct](int k) { return ct->ColumnGrandTotals(k); }, DiagramTopMargin);
  s.totalsRight = x;
}

// Each row def's subtotals below "new value", the deepest first, then the grand totals; the last
// row def reaches down to "new value"'s bottom, each other one over the subtotal rows of its own.
void TppCrossTabControl::PlaceRowTotalRows(LayoutState& s) {
  TppCrossTab* ct = crossTab_;
  const int R = ct->RowDefCount();
  const int V = ct->ValueDefCount();
  const Integer newValueBottom = CellBottom(newValue_.get());
  Integer y = newValueBottom;
  if (R > 1 && V > 0) {
    TppRowDef* last = ct->RowDefs(R - 1);
    last->Height = newValueBottom - last->Top;
    for (int i = R - 2; i >= 0; --i) {
      TppRowDef* row = ct->RowDefs(i);
      // The caption begins under the next row def and runs to the right edge of the last one, the
      // room LayoutRowArea provided.
      const Integer captionLeft = ct->RowDefs(i + 1)->Left;
      for (int k = 0; k < V; ++k) {
        TppSubTotal* t = row->SubTotals(k);
        if (!t) continue;
        const Integer h = std::max(t->CaptionDef()->Height, t->TotalDef()->Height);
        PlaceCell(t->CaptionDef(), captionLeft, y, CellRight(last) - captionLeft, h);
        PlaceCell(t->TotalDef(), s.dataLeft, y, s.dataWidth, h);
        s.subTotalRows.push_back({y, h});
        s.subTotalRowTotals.push_back(t);
        y += h;
      }
      // y already includes the rows of the deeper defs, so each outer def encloses them. With "new
      // value" ending at 200, one value and rows of 23, the second of three defs reaches 223 and
      // the first 246.
      row->Height = y - row->Top;
    }
  }
  if (R > 0 && V > 0)
    for (int k = 0; k < V; ++k) {
      TppGrandTotal* t = ct->RowGrandTotals(k);
      if (!t) continue;
      const Integer h = std::max(t->CaptionDef()->Height, t->TotalDef()->Height);
      // Starts at the left margin and spans all the row defs, as nothing stands beside a grand
      // total's caption on that side.
      PlaceCell(t->CaptionDef(), DiagramLeftMargin, y, s.rowDefsWidth, h);
      PlaceCell(t->TotalDef(), s.dataLeft, y, s.dataWidth, h);
      s.grandTotalRows.push_back({y, h});
      s.grandTotalRowTotals.push_back(t);
      y += h;
    }
  s.totalsBottom = y;
}

// The margins beyond the last cell.
void TppCrossTabControl::AddDiagramMargins(LayoutState& s) {
  const Integer right = std::max({s.totalsRight, CellRight(newColumn_.get()), CellRight(newRow_.get())});
  const Integer bottom = std::max({s.totalsBottom, CellBottom(newRow_.get()), CellBottom(newValue_.get())});
  // The far margins match the near ones, and the sum is the bitmap size DrawDiagram sets.
  s.width = right + DiagramLeftMargin;
  s.height = bottom + DiagramTopMargin;
}

// ---- drawing -----------------------------------------------------------------------------

void TppCrossTabControl::DrawEmptyCell(Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight) {
  TCanvas* canvas = clean_->Canvas();
  canvas->Pen()->SetColor(GridColor());
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(clWhite);
  // Rectangle leaves out its right and bottom edge, so the extra pixel puts the border on the
  // neighbour's first line and touching cells share one line. A cell at 16 with a width of 50 has
  // borders at 16 and 66, where the next cell begins.
  canvas->Rectangle(aLeft, aTop, aLeft + aWidth + 1, aTop + aHeight + 1);
}

void TppCrossTabControl::DrawElement(TppElement* e) {
  TCanvas* canvas = clean_->Canvas();
  const bool visible = e->Visible();
  // A hidden element keeps its cell but loses its colour: white fill and, further down, text in
  // the button face colour.
  const TColor fill = visible ? e->Color() : clWhite;
  const Integer right = CellRight(e), bottom = CellBottom(e);
  canvas->Pen()->SetColor(GridColor());
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(fill);
  canvas->Rectangle(e->Left, e->Top, right + 1, bottom + 1);
  // A value and its caption read as one cell.
  if (dynamic_cast<TppValueDef*>(e) || dynamic_cast<TppValueCaptionDef*>(e)) {
    // Both halves wipe the same line, the caption's bottom being the value's top. The value has to
    // do it again because its own rectangle, drawn after the caption, brings the line back.
    // Starting at Left + 1 and ending before right leaves the side borders whole.
    const Integer y = dynamic_cast<TppValueDef*>(e) ? e->Top : bottom;
    canvas->Pen()->SetColor(fill);
    canvas->MoveTo(e->Left + 1, y);
    canvas->LineTo(right, y);
  }
  if (IsPlaceholder(e)) {
    canvas->Brush()->SetColor(clBtnShadow);
    // Three nested one-pixel frames make a thick border, two pixels clear of the grid line on
    // every side.
    for (Integer i = 0; i < 3; ++i) canvas->FrameRect(TRect{e->Left + 3 + i, e->Top + 3 + i, right - 2 - i, bottom - 2 - i});
  }
  String first, second;
  bool twoLines = false;
  SplitDesignName(e->GetDesignName(), first, second, twoLines);
  canvas->SetFont(e->Font());
  // Must follow SetFont, which brings in the element's own text colour.
  if (!visible) canvas->Font()->SetColor(clBtnFace);
  // A clear brush keeps the text from painting a box over the fill; the solid style is put back at
  // the end.
  canvas->Brush()->SetStyle(bsClear);
  const Integer lineHeight = canvas->TextHeight("0");
  const Integer y = e->Top + (e->Height - e->TextHeight) / 2;
  auto write = [&](const String& aLine, Integer aY) {
    const Integer w = canvas->TextWidth(aLine);
    // Centred unless the alignment says left or right; the 8 pixels used then are half the 16 that
    // MeasureElement added to the width.
    Integer x = e->Left + (e->Width - w) / 2;
    if (e->Alignment() == taLeftJustify) x = e->Left + 8;
    else if (e->Alignment() == taRightJustify) x = e->Left + e->Width - w - 8;
    canvas->TextOut(x, aY, aLine);
  };
  write(first, y);
  if (twoLines) write(second, y + lineHeight);
  canvas->Brush()->SetStyle(bsSolid);
  // drawn_ ends up holding the visible cells in drawing order; empty background cells never enter
  // it.
  drawn_.push_back(e);
}

void TppCrossTabControl::DrawDiagram(const LayoutState& s) {
  TppCrossTab* ct = crossTab_;
  const int C = ct->ColumnDefCount();
  const int R = ct->RowDefCount();
  const int V = ct->ValueDefCount();
  clean_->SetSize(s.width, s.height);
  TCanvas* canvas = clean_->Canvas();
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(clWhite);
  canvas->FillRect(TRect{0, 0, s.width, s.height});
  canvas->Pen()->SetColor(GridColor());
  canvas->Pen()->SetWidth(1);

  // The row area's background: over the column area, beside the value rows after the first
  // and beside "new value".
  std::vector<TppElement*> rowColumns;
  for (int i = 0; i < R; ++i) rowColumns.push_back(ct->RowDefs(i));
  rowColumns.push_back(newRow_.get());
  for (TppElement* column : rowColumns) {
    DrawEmptyCell(column->Left, DiagramTopMargin, column->Width, s.columnAreaHeight);
    // The first value row is left out because the row defs and "new row" themselves stand there.
    // Drawing this background first lets row defs that reach further down cover it.
    for (std::size_t k = 1; k < s.valueRows.size(); ++k)
      DrawEmptyCell(column->Left, s.valueRows[k].start, column->Width, s.valueRows[k].size);
    DrawEmptyCell(column->Left, newValue_->Top, column->Width, newValue_->Height);
  }

  for (int i = 0; i < C; ++i) DrawElement(ct->ColumnDefs(i));
  DrawElement(newColumn_.get());
  // Column total columns with empty cells across the "new column" and "new value" rows and the
  // row grand total rows.
  for (std::size_t c = 0; c < s.totalColumns.size(); ++c) {
    const bool grand = c == s.subTotalColumnDefs.size();
    auto totalOf = [&](int k) -> TppTotal* {
      return grand ? static_cast<TppTotal*>(ct->ColumnGrandTotals(k)) : s.subTotalColumnDefs[c]->SubTotals(k);
    };
    // The first total is there for each column listed, since PlaceColumnTotalColumns adds a column
    // only when it has one.
    DrawElement(totalOf(0)->CaptionDef());
    for (int k = 0; k < V; ++k)
      if (TppTotal* t = totalOf(k)) DrawElement(t->TotalDef());
    const auto& col = s.totalColumns[c];
    DrawEmptyCell(col.start, newColumn_->Top, col.size, newColumn_->Height);
    DrawEmptyCell(col.start, newValue_->Top, col.size, newValue_->Height);
    for (const auto& row : s.grandTotalRows) DrawEmptyCell(col.start, row.start, col.size, row.size);
  }

  for (int i = 0; i < R; ++i) DrawElement(ct->RowDefs(i));
  DrawElement(newRow_.get());
  // Fills a total row's cells beside its caption and value. Grand total rows pass false, as the
  // loop over the total columns has already filled their crossings; subtotal rows pass true
  // because nothing has.
  auto emptyAcross = [&](const LayoutState::Span& row, bool totalColumns) {
    DrawEmptyCell(newRow_->Left, row.start, newRow_->Width, row.size);
    if (totalColumns)
      for (const auto& col : s.totalColumns) DrawEmptyCell(col.start, row.start, col.size, row.size);
  };
  for (std::size_t r = 0; r < s.subTotalRows.size(); ++r) {
    DrawElement(s.subTotalRowTotals[r]->CaptionDef());
    DrawElement(s.subTotalRowTotals[r]->TotalDef());
    emptyAcross(s.subTotalRows[r], true);
  }
  for (std::size_t r = 0; r < s.grandTotalRows.size(); ++r) {
    DrawElement(s.grandTotalRowTotals[r]->CaptionDef());
    DrawElement(s.grandTotalRowTotals[r]->TotalDef());
    emptyAcross(s.grandTotalRows[r], false);
  }
  for (int k = 0; k < V; ++k) {
    // The caption goes before its value: the value's drawing is what finally removes the line
    // between them.
    DrawElement(ct->ValueDefs(k)->CaptionDef());
    DrawElement(ct->ValueDefs(k));
  }
  DrawElement(newValue_.get());
}

void TppCrossTabControl::ShowDiagram() {
  const Integer w = clean_->Width(), h = clean_->Height();
  overlay_->SetSize(w, h);
  overlay_->Canvas()->SetCopyMode(SRCCOPY);
  // clean_ keeps the diagram without highlights, and overlay_ is a copy on which the selection is
  // marked, so marks never have to be erased from the diagram itself.
  overlay_->Canvas()->CopyRect(TRect{0, 0, w, h}, clean_->Canvas(), TRect{0, 0, w, h});
  selection_->HighlightAll();
  // Compared before oldBitmapRect_ takes the new size; afterwards the old extent would be lost.
  const bool smaller = w < oldBitmapRect_.Right || h < oldBitmapRect_.Bottom;
  oldBitmapRect_ = TRect{0, 0, w, h};
  // Both bitmaps are complete by now, so without the boxes only the display on screen is skipped.
  if (!paintBox_ || !scrollBox_) return;
  paintBox_->SetBounds(paintBox_->Left(), paintBox_->Top(), w, h);
  UpdateScrollRanges();
  // The part the smaller diagram left shows the box's white again.
  if (smaller) scrollBox_->Invalidate();
  paintBox_->Invalidate();
}
