/*
 * Implements a scrolling cell grid in three layers: a base that handles sizes, selection, input
 * and painting, a layer that turns its hooks into events, and a string grid that stores a text and
 * an object per cell. Most methods work from the column widths, row heights, fixed counts, current
 * and anchor cells, and topLeft_, the first scrolled cell in view. Keys and clicks mostly end in
 * MoveColRow, scrolling in MoveTopLeft. The size setters call ClampTopLeft afterwards, which keeps
 * topLeft_ and the scroll bars valid. An in-place editor, created on first use, sits over the
 * current cell and writes each change back.
 */
#include "platform/gui/Grids.h"

#include <QtGui/QRegion>
#include <QtWidgets/QWidget>
#include <algorithm>

#include "platform/components/Filer.h"
#include "platform/components/Reader.h"
#include "platform/components/Writer.h"
#include "platform/gui/EdgeDrawing.h"
#include "platform/gui/GuiTypeInfo.h"
#include "platform/gui/Screen.h"
#include "platform/gui/Timer.h"
#include "platform/runtime/Format.h"

namespace {

const char* const kFixedColTooBig = "Fixed column count must be less than column count";
const char* const kFixedRowTooBig = "Fixed row count must be less than row count";
const char* const kListIndexError = "List index out of bounds (%d)";
const char* const kInvalidStringGridOp = "Cannot insert or delete rows from grid";
// Pixels to either side of a cell's far edge within which the mouse still takes hold of it for
// sizing.
constexpr Integer kSizingZone = 3;
// Width of the line that shows where a dragged column or row would go.
constexpr Integer kMoveMarkerWidth = 3;
// The timer that scrolls a column or row drag on while the mouse rests past an edge.
constexpr UINT_PTR kMoveTimerId = 1;
// In milliseconds. Each tick scrolls a drag by at most one cell, so this value sets how fast a
// drag runs on past an edge.
constexpr Cardinal kMoveTimerInterval = 60;

// Where the cells of one axis lie in the client area, for dragging along it.
struct AxisInfo {
  // lastFullVisible is firstCell - 1 when not even the first scrolled cell fits.
  Integer fixedCount = 0, firstCell = 0, lastFullVisible = 0, count = 0;
  Integer fixedBoundary = 0;    // end of the fixed cells
  Integer fullVisBoundary = 0;  // end of the last cell wholly in view
  Integer gridBoundary = 0;     // end of the last cell in view, at most the client's extent
};

// Measures the fixed cells first, then the scrolled ones from firstCell until the extent is used
// up. With sizes of 64, a line of 1, one fixed cell, firstCell 1 and an extent of 200,
// fixedBoundary is 65, cells 1 and 2 fit, fullVisBoundary is 195, and cell 3 is cut off, so
// gridBoundary is 200.
AxisInfo CalcAxis(const std::vector<Integer>& sizes, Integer fixedCount, Integer firstCell, Integer lineWidth,
                  Integer extent) {
  AxisInfo a;
  a.fixedCount = fixedCount;
  a.firstCell = firstCell;
  a.count = static_cast<Integer>(sizes.size());
  Integer pos = 0;
  for (Integer i = 0; i < fixedCount; ++i) pos += sizes[static_cast<size_t>(i)] + lineWidth;
  a.fixedBoundary = pos;
  a.fullVisBoundary = pos;
  a.lastFullVisible = firstCell - 1;
  for (Integer i = firstCell; i < a.count && pos < extent; ++i) {
    const Integer size = sizes[static_cast<size_t>(i)];
    // Only the cell itself has to fit. Its trailing line may be cut off, so fullVisBoundary can
    // lie slightly past the extent.
    if (pos + size <= extent) {
      a.fullVisBoundary = pos + size + lineWidth;
      a.lastFullVisible = i;
    }
    pos += size + lineWidth;
  }
  a.gridBoundary = std::min(pos, extent);
  return a;
}

// Moves one element of a per-column or per-row list, shifting those between.
template <class V>
void MoveItem(V& items, Integer FromIndex, Integer ToIndex) {
  // Moving 1 to 3 in A B C D gives A C D B, and moving 3 to 1 gives A D B C. Both indexes must lie
  // within the list.
  auto first = items.begin();
  if (FromIndex < ToIndex) std::rotate(first + FromIndex, first + FromIndex + 1, first + ToIndex + 1);
  else std::rotate(first + ToIndex, first + FromIndex, first + FromIndex + 1);
}

// Where an index lands once the item at FromIndex has moved to ToIndex.
Integer MoveAdjust(Integer Pos, Integer FromIndex, Integer ToIndex) {
  if (Pos == FromIndex) return ToIndex;
  const Integer low = std::min(FromIndex, ToIndex), high = std::max(FromIndex, ToIndex);
  if (Pos < low || Pos > high) return Pos;
  // The items between shift by one to close the gap: after a move from 2 to 5 index 4 becomes 3,
  // after a move from 5 to 2 it becomes 5.
  return FromIndex > ToIndex ? Pos + 1 : Pos - 1;
}

}  // namespace

// --- TInplaceEdit --------------------------------------------------------------------------

TInplaceEdit::TInplaceEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
  // Stays null when the owner is not a grid, which is why the methods that use grid_ test it
  // first. ShowEditor sets it again after creating an editor.
  grid_ = dynamic_cast<TCustomGrid*>(AOwner);
  SetBorderStyle(bsNone);
  SetVisible(false);
  SetTabStop(false);
  SetAutoSelect(false);
  SetParentColor(false);
}

void TInplaceEdit::CreateParams(TCreateParams& Params) {
  TCustomMaskEdit::CreateParams(Params);
  // Cleared after the base has filled in the style, so the window is not a tab stop either; the
  // grid is the control that takes the focus by Tab.
  Params.Style &= ~WS_TABSTOP;
}

void TInplaceEdit::Move(const TRect& Loc) {
  // The bounds come first, so a hidden editor does not show up over its previous cell before it
  // moves.
  SetBounds(Loc.Left, Loc.Top, Loc.Width(), Loc.Height());
  if (!Visible()) Show();
  BringToFront();
}

void TInplaceEdit::Hide() {
  if (!Visible()) return;
  // Read before hiding, because a hidden control no longer holds the focus. Only an editor that
  // had the focus hands it to the grid, so hiding it does not pull the focus away from some other
  // control.
  const bool hadFocus = Focused();
  SetVisible(false);
  if (hadFocus && grid_ && grid_->CanFocus()) grid_->SetFocus();
}

void TInplaceEdit::Invalidate() { TCustomMaskEdit::Invalidate(); }

void TInplaceEdit::UpdateContents() {
  if (!grid_) return;
  // While this is set, Change does not write to the grid, so loading the cell's text is not taken
  // for an edit by the user.
  updating_ = true;
  SetEditMask(grid_->GetEditMask(grid_->Col(), grid_->Row()));
  SetText(grid_->GetEditText(grid_->Col(), grid_->Row()));
  SetMaxLength(grid_->GetEditLimit());
  SetModified(false);
  updating_ = false;
}

void TInplaceEdit::Change() {
  TCustomMaskEdit::Change();
  // Each change reaches the grid at once, so closing the editor has nothing left to save.
  // Abandoning an edit therefore means writing the old text back, as the grid's KeyDown does for
  // Esc.
  if (!updating_ && grid_) grid_->SetEditText(grid_->Col(), grid_->Row(), Text());
}

void TInplaceEdit::KeyDown(Word& Key, TShiftState Shift) {
  // Keys that move between cells belong to the grid.
  const Integer size = static_cast<Integer>(EditText().size());
  // Left and Right leave the cell only when the caret stands at that end of the text with nothing
  // selected; otherwise they move within the text. Tab goes to the grid only when goTabs is set.
  const bool toGrid = Key == VK_UP || Key == VK_DOWN || Key == VK_PRIOR || Key == VK_NEXT || Key == VK_ESCAPE ||
                      (Key == VK_TAB && grid_ && grid_->Options().Contains(goTabs)) ||
                      (Key == VK_LEFT && SelStart() == 0 && SelLength() == 0) ||
                      (Key == VK_RIGHT && SelStart() >= size && SelLength() == 0);
  if (toGrid && grid_) {
    // The grid may hide this editor or load another cell into it during this call, so the key is
    // then marked as used and the edit control does not act on it as well.
    grid_->KeyDown(Key, Shift);
    Key = 0;
    return;
  }
  // Deleting is a change too, so when the grid refuses modification these keys are dropped before
  // the edit control gets them.
  if ((Key == VK_DELETE || Key == VK_BACK) && grid_ && !grid_->CanEditModify()) {
    Key = 0;
    return;
  }
  TCustomMaskEdit::KeyDown(Key, Shift);
}

void TInplaceEdit::KeyPress(char& Key) {
  if (!grid_) return;
  // Enter and Esc (27) belong to the grid, whose KeyPress opens or closes the editor on Enter.
  if (Key == '\r' || Key == 27) {
    grid_->KeyPress(Key);
    Key = 0;
    return;
  }
  // From 0x20 up a key counts as text and needs the grid's consent, both to modify and for that
  // character. The cast matters where char is signed: characters above 127 would otherwise compare
  // as negative and skip the test.
  if (static_cast<unsigned char>(Key) >= 0x20 && (!grid_->CanEditModify() || !grid_->CanEditAcceptKey(Key))) {
    Key = 0;
    MessageBeep(0);
    return;
  }
  TCustomMaskEdit::KeyPress(Key);
}

void TInplaceEdit::WMGetDlgCode(TMessage& Message) {
  // Asks for arrows and characters so that dialog navigation leaves them to the editor. KeyDown
  // can pass Tab on to the grid only if it arrives here, hence the extra flag with goTabs.
  Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL;
  if (grid_ && grid_->Options().Contains(goTabs)) Message.Result |= DLGC_WANTTAB;
}

// --- TCustomGrid: shape --------------------------------------------------------------------

TCustomGrid::TCustomGrid(TComponent* AOwner)
    : TCustomControl(AOwner), bars_(std::make_unique<detail::TWindowScrollBars>(this)) {
  // The five columns and rows must exist before SetBounds, because BoundsChanged measures these
  // lists through ClampTopLeft.
  colWidths_.assign(5, defaultColWidth_);
  rowHeights_.assign(5, defaultRowHeight_);
  tabStops_.assign(5, true);
  SetBounds(0, 0, 320, 120);
  SetColor(clWindow);
  SetTabStop(true);
  controlStyle_ = TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks, csClickEvents};
}

TCustomGrid::~TCustomGrid() {
  // The window is taken down here, while the scroll bars and the overrides of this class still
  // exist; in the base destructor, virtual calls would no longer reach them.
  Destroying();
  DestroyHandle();
}

void TCustomGrid::Publish(TPublisher<TCustomGrid>& p) {
  // The defaults of 5 repeat the number of columns and rows the constructor creates, so the two
  // have to change together.
  p.Property("ColCount", &TCustomGrid::ColCount, &TCustomGrid::SetColCount).Default(5);
  p.Property("RowCount", &TCustomGrid::RowCount, &TCustomGrid::SetRowCount).Default(5);
  p.Property("FixedCols", &TCustomGrid::FixedCols, &TCustomGrid::SetFixedCols).Default(1);
  p.Property("FixedRows", &TCustomGrid::FixedRows, &TCustomGrid::SetFixedRows).Default(1);
  p.Property("DefaultColWidth", &TCustomGrid::DefaultColWidth, &TCustomGrid::SetDefaultColWidth).Default(64);
  p.Property("DefaultRowHeight", &TCustomGrid::DefaultRowHeight, &TCustomGrid::SetDefaultRowHeight).Default(24);
  p.Property("GridLineWidth", &TCustomGrid::GridLineWidth, &TCustomGrid::SetGridLineWidth).Default(1);
  p.Property("Options", &TCustomGrid::Options, &TCustomGrid::SetOptions)
      .Default(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect});
  p.Property("FixedColor", &TCustomGrid::FixedColor, &TCustomGrid::SetFixedColor)
      .Type(TypeInfoColor())
      .Default(clBtnFace);
  p.Property("DefaultDrawing", &TCustomGrid::DefaultDrawing, &TCustomGrid::SetDefaultDrawing).Default(true);
  p.Property("ScrollBars", &TCustomGrid::ScrollBars, &TCustomGrid::SetScrollBars).Default(ssBoth);
  p.Property("BorderStyle", &TCustomGrid::BorderStyle, &TCustomGrid::SetBorderStyle).Default(bsSingle);
  p.Property("SaveCellExtents", &TCustomGrid::SaveCellExtents, &TCustomGrid::SetSaveCellExtents).Default(true);
  PublishParentColorOff(p);
}

void TCustomGrid::DefineProperties(TFiler* Filer) {
  TCustomControl::DefineProperties(Filer);
  // Against an ancestor (an inherited form, a frame's own layout) only a change is written.
  const auto* ancestor = dynamic_cast<const TCustomGrid*>(Filer->Ancestor());
  // Describes one size list for the stream. Without an ancestor it is written when some entry
  // differs from the default size, with one when the lists differ in any entry or in length. The
  // whole list is written even then, because entries are matched by position alone.
  auto define = [Filer, this](const char* name, std::vector<Integer>& sizes, Integer defaultSize,
                        const std::vector<Integer>* ancestorSizes, const std::function<void()>& changed) {
    // A grid that computes its sizes itself may keep them out of the form.
    const bool differs =
        saveCellExtents_ &&
        (ancestorSizes ? sizes != *ancestorSizes
                       : std::any_of(sizes.begin(), sizes.end(), [defaultSize](Integer v) { return v != defaultSize; }));
    Filer->DefineProperty(
        name,
        [&sizes, changed](TReader& r) {
          r.ReadListBegin();
          // Values past the grid's size are read and dropped.
          for (size_t i = 0; !r.EndOfList(); ++i) {
            const Integer v = r.ReadInteger();
            // A list shorter than the grid leaves the remaining sizes as they are.
            if (i < sizes.size()) sizes[i] = v;
          }
          r.ReadListEnd();
          // Called after the list has ended, so one notification covers all the sizes read.
          changed();
        },
        [&sizes](TWriter& w) {
          w.WriteListBegin();
          for (Integer v : sizes) w.WriteInteger(v);
          w.WriteListEnd();
        },
        differs);
  };
  define("ColWidths", colWidths_, defaultColWidth_, ancestor ? &ancestor->colWidths_ : nullptr,
         [this] { ColWidthsChanged(); });
  define("RowHeights", rowHeights_, defaultRowHeight_, ancestor ? &ancestor->rowHeights_ : nullptr,
         [this] { RowHeightsChanged(); });
}

void TCustomGrid::CheckCol(Integer index) const {
  if (index < 0 || index >= ColCount()) throw EListError(Format(kListIndexError, index));
}

void TCustomGrid::CheckRow(Integer index) const {
  if (index < 0 || index >= RowCount()) throw EListError(Format(kListIndexError, index));
}

void TCustomGrid::SetColCount(Integer value) {
  if (value < 1) value = 1;
  if (value == ColCount()) return;
  // Checked before anything is altered, so a refused count leaves the grid as it was. At least one
  // column must remain that is not fixed.
  if (value <= fixedCols_) throw EInvalidGridOperation(kFixedColTooBig);
  const Integer oldCols = ColCount();
  colWidths_.resize(static_cast<size_t>(value), defaultColWidth_);
  tabStops_.resize(static_cast<size_t>(value), true);
  // The lists already have their new length here, while current_ may still point past the end. The
  // string grid resizes its cells in this hook, so they fit again before anything reads or paints
  // them.
  SizeChanged(oldCols, RowCount());
  current_.X = std::min(current_.X, value - 1);
  anchor_.X = std::min(anchor_.X, value - 1);
  ClampTopLeft();
  Invalidate();
}

// Works in the same order as SetColCount: refuse, resize, tell the descendant, then pull the
// positions back. Shrinking from 10 rows to 4 with the current cell in row 8 puts it in row 3.
void TCustomGrid::SetRowCount(Integer value) {
  if (value < 1) value = 1;
  if (value == RowCount()) return;
  if (value <= fixedRows_) throw EInvalidGridOperation(kFixedRowTooBig);
  const Integer oldRows = RowCount();
  rowHeights_.resize(static_cast<size_t>(value), defaultRowHeight_);
  SizeChanged(ColCount(), oldRows);
  current_.Y = std::min(current_.Y, value - 1);
  anchor_.Y = std::min(anchor_.Y, value - 1);
  ClampTopLeft();
  Invalidate();
}

void TCustomGrid::SetFixedCols(Integer value) {
  if (value < 0) throw EInvalidGridOperation(Format(kListIndexError, value));
  // The fixed columns can never fill the whole grid, so a scrolled column is left for current_ and
  // topLeft_ to stand on.
  if (value >= ColCount()) throw EInvalidGridOperation(kFixedColTooBig);
  fixedCols_ = value;
  // The current cell, the anchor and the first visible column may not lie among the fixed ones, so
  // each is pushed to the first column after them if needed.
  current_.X = std::max(current_.X, value);
  anchor_.X = std::max(anchor_.X, value);
  topLeft_.X = std::max(topLeft_.X, value);
  ClampTopLeft();
  Invalidate();
}

void TCustomGrid::SetFixedRows(Integer value) {
  if (value < 0) throw EInvalidGridOperation(Format(kListIndexError, value));
  if (value >= RowCount()) throw EInvalidGridOperation(kFixedRowTooBig);
  fixedRows_ = value;
  current_.Y = std::max(current_.Y, value);
  anchor_.Y = std::max(anchor_.Y, value);
  topLeft_.Y = std::max(topLeft_.Y, value);
  ClampTopLeft();
  Invalidate();
}

void TCustomGrid::SetDefaultColWidth(Integer value) {
  defaultColWidth_ = value;
  // Overwrites widths that were set one by one. Code that sets both must therefore set the default
  // first and the single widths afterwards.
  std::fill(colWidths_.begin(), colWidths_.end(), value);
  ColWidthsChanged();
  ClampTopLeft();
  Invalidate();
}

void TCustomGrid::SetDefaultRowHeight(Integer value) {
  defaultRowHeight_ = value;
  std::fill(rowHeights_.begin(), rowHeights_.end(), value);
  RowHeightsChanged();
  ClampTopLeft();
  Invalidate();
}

Integer TCustomGrid::ColWidths(Integer index) const {
  CheckCol(index);
  return colWidths_[static_cast<size_t>(index)];
}

void TCustomGrid::SetColWidths(Integer index, Integer value) {
  CheckCol(index);
  if (colWidths_[static_cast<size_t>(index)] == value) return;
  // The lowest size is -1, which hides a column: with a line width of 1 it adds -1 + 1 = 0 to each
  // position, and Paint skips negative sizes. A width of 0 would still leave the line visible.
  colWidths_[static_cast<size_t>(index)] = std::max<Integer>(value, -1);
  ColWidthsChanged();
  ClampTopLeft();
  UpdateEditorPlace();
  Invalidate();
}

Integer TCustomGrid::RowHeights(Integer index) const {
  CheckRow(index);
  return rowHeights_[static_cast<size_t>(index)];
}

void TCustomGrid::SetRowHeights(Integer index, Integer value) {
  CheckRow(index);
  if (rowHeights_[static_cast<size_t>(index)] == value) return;
  // As with columns, -1 hides the row together with its line when the line width is 1.
  rowHeights_[static_cast<size_t>(index)] = std::max<Integer>(value, -1);
  RowHeightsChanged();
  ClampTopLeft();
  UpdateEditorPlace();
  Invalidate();
}

bool TCustomGrid::TabStops(Integer index) const {
  CheckCol(index);
  return tabStops_[static_cast<size_t>(index)];
}

void TCustomGrid::SetTabStops(Integer index, bool value) {
  CheckCol(index);
  tabStops_[static_cast<size_t>(index)] = value;
}

void TCustomGrid::SetGridLineWidth(Integer value) {
  // Each cell's position includes the lines before it, so a new width changes what fits.
  // ClampTopLeft then corrects the first visible cell and the scroll ranges.
  gridLineWidth_ = std::max<Integer>(value, 0);
  ClampTopLeft();
  Invalidate();
}

void TCustomGrid::SetOptions(TGridOptions value) {
  // Row selection rules out an editor that is always open, so the option is removed from the
  // stored set, not merely ignored while rows are selected.
  if (value.Contains(goRowSelect)) value.Exclude(goAlwaysShowEditor);
  options_ = value;
  if (!value.Contains(goEditing)) HideEditor();
  else if (value.Contains(goAlwaysShowEditor)) ShowEditor();
  Invalidate();
}

void TCustomGrid::SetFixedColor(TColor value) {
  fixedColor_ = value;
  Invalidate();
}

void TCustomGrid::SetScrollBars(TScrollStyle value) {
  scrollBars_ = value;
  UpdateScrollRange();
}

void TCustomGrid::SetBorderStyle(TBorderStyle value) {
  borderStyle_ = value;
  Invalidate();
}

Integer TCustomGrid::GridWidth() const {
  // Counts cells scrolled out of view and the line after the last column: five columns of 64 with
  // a line of 1 give 325.
  Integer w = 0;
  for (Integer c : colWidths_) w += c + gridLineWidth_;
  return w;
}

Integer TCustomGrid::GridHeight() const {
  Integer h = 0;
  for (Integer r : rowHeights_) h += r + gridLineWidth_;
  return h;
}

// --- Geometry ------------------------------------------------------------------------------

TRect TCustomGrid::ClientRect() const {
  // The scroll bars take their room from the control's own area, so it is subtracted here. Hit
  // tests, scrolling and painting all measure against this rectangle, which changes when a bar
  // appears or goes.
  return Rect(0, 0, std::max<Integer>(0, Width() - bars_->VertWidth()),
              std::max<Integer>(0, Height() - bars_->HorzHeight()));
}

Integer TCustomGrid::FixedWidth() const {
  // This is also where the first scrolled column is drawn, whatever topLeft_.X is.
  Integer w = 0;
  for (Integer i = 0; i < fixedCols_; ++i) w += colWidths_[static_cast<size_t>(i)] + gridLineWidth_;
  return w;
}

Integer TCustomGrid::FixedHeight() const {
  Integer h = 0;
  for (Integer i = 0; i < fixedRows_; ++i) h += rowHeights_[static_cast<size_t>(i)] + gridLineWidth_;
  return h;
}

TRect TCustomGrid::CellRect(Integer ACol, Integer ARow) const {
  // An empty rectangle means that the cell cannot be seen: it does not exist, is scrolled off
  // before topLeft_, or starts past the client area. A cell only partly in view gets its full
  // rectangle, without its grid lines.
  if (ACol < 0 || ACol >= ColCount() || ARow < 0 || ARow >= RowCount()) return TRect{};
  const TRect client = ClientRect();
  Integer x = 0;
  if (ACol < fixedCols_) {
    for (Integer i = 0; i < ACol; ++i) x += colWidths_[static_cast<size_t>(i)] + gridLineWidth_;
  } else {
    if (ACol < topLeft_.X) return TRect{};
    x = FixedWidth();
    // Only columns from topLeft_ on take up room after the fixed ones. With widths of 64, a line
    // of 1, one fixed column and topLeft_.X = 3, column 4 starts at 65 + 65 = 130. Stopping at the
    // client's edge keeps this short in a wide grid.
    for (Integer i = topLeft_.X; i < ACol && x < client.Right; ++i) x += colWidths_[static_cast<size_t>(i)] + gridLineWidth_;
  }
  Integer y = 0;
  if (ARow < fixedRows_) {
    for (Integer i = 0; i < ARow; ++i) y += rowHeights_[static_cast<size_t>(i)] + gridLineWidth_;
  } else {
    if (ARow < topLeft_.Y) return TRect{};
    y = FixedHeight();
    for (Integer i = topLeft_.Y; i < ARow && y < client.Bottom; ++i) y += rowHeights_[static_cast<size_t>(i)] + gridLineWidth_;
  }
  if (x >= client.Right || y >= client.Bottom) return TRect{};
  return Rect(x, y, x + colWidths_[static_cast<size_t>(ACol)], y + rowHeights_[static_cast<size_t>(ARow)]);
}

Integer TCustomGrid::ColAt(Integer X) const {
  // Points outside the client area hit nothing, even if a column reaches further.
  if (X < 0 || X >= ClientRect().Right) return -1;
  Integer x = 0;
  for (Integer i = 0; i < fixedCols_; ++i) {
    x += colWidths_[static_cast<size_t>(i)] + gridLineWidth_;
    // The line after a column belongs to that column: with a first width of 64 and a line of 1, X
    // = 64 is still column 0 and X = 65 the next one. A hidden column adds nothing to x and so
    // cannot be hit.
    if (X < x) return i;
  }
  for (Integer i = topLeft_.X; i < ColCount(); ++i) {
    x += colWidths_[static_cast<size_t>(i)] + gridLineWidth_;
    if (X < x) return i;
  }
  return -1;
}

Integer TCustomGrid::RowAt(Integer Y) const {
  if (Y < 0 || Y >= ClientRect().Bottom) return -1;
  Integer y = 0;
  for (Integer i = 0; i < fixedRows_; ++i) {
    y += rowHeights_[static_cast<size_t>(i)] + gridLineWidth_;
    if (Y < y) return i;
  }
  for (Integer i = topLeft_.Y; i < RowCount(); ++i) {
    y += rowHeights_[static_cast<size_t>(i)] + gridLineWidth_;
    if (Y < y) return i;
  }
  return -1;
}

TGridCoord TCustomGrid::MouseCoord(Integer X, Integer Y) const {
  TGridCoord c{ColAt(X), RowAt(Y)};
  // A point is either in a cell or nowhere: if one axis misses, both become -1, so callers cannot
  // take half a hit for a cell.
  if (c.X < 0 || c.Y < 0) c = TGridCoord{-1, -1};
  return c;
}

void TCustomGrid::MouseToCell(Integer X, Integer Y, Integer& ACol, Integer& ARow) const {
  const TGridCoord c = MouseCoord(X, Y);
  ACol = c.X;
  ARow = c.Y;
}

Integer TCustomGrid::VisibleColCount() const {
  const Integer right = ClientRect().Right;
  Integer x = FixedWidth(), n = 0;
  for (Integer i = topLeft_.X; i < ColCount(); ++i) {
    // Counts only columns that fit completely, though the line after the last may be cut off. The
    // result can be 0 when the first column is wider than the room, so the paging code raises it
    // to 1.
    if (x + colWidths_[static_cast<size_t>(i)] > right) break;
    x += colWidths_[static_cast<size_t>(i)] + gridLineWidth_;
    ++n;
  }
  return n;
}

Integer TCustomGrid::VisibleRowCount() const {
  const Integer bottom = ClientRect().Bottom;
  Integer y = FixedHeight(), n = 0;
  for (Integer i = topLeft_.Y; i < RowCount(); ++i) {
    if (y + rowHeights_[static_cast<size_t>(i)] > bottom) break;
    y += rowHeights_[static_cast<size_t>(i)] + gridLineWidth_;
    ++n;
  }
  return n;
}

// Finds the top row that leaves the last row just in view, by adding heights from the bottom up.
// With five rows of 24, a line of 1, one fixed row and a client height of 120 the room is 95;
// three rows take 75, a fourth would make 100, so the result is 2.
Integer TCustomGrid::MaxTopRow() const {
  const Integer room = ClientRect().Bottom - FixedHeight();
  Integer used = 0, top = RowCount();
  while (top > fixedRows_) {
    const Integer h = rowHeights_[static_cast<size_t>(top - 1)] + gridLineWidth_;
    // The second condition lets the last row through even if it alone is taller than the room, so
    // that it can still be scrolled to.
    if (used + h > room && top < RowCount()) break;
    used += h;
    --top;
  }
  return std::max(top, fixedRows_);
}

Integer TCustomGrid::MaxLeftCol() const {
  const Integer room = ClientRect().Right - FixedWidth();
  Integer used = 0, left = ColCount();
  while (left > fixedCols_) {
    const Integer w = colWidths_[static_cast<size_t>(left - 1)] + gridLineWidth_;
    // The same rule as for rows: the last column is accepted even when it does not fit.
    if (used + w > room && left < ColCount()) break;
    used += w;
    --left;
  }
  return std::max(left, fixedCols_);
}

void TCustomGrid::ClampTopLeft() {
  const TGridCoord old = topLeft_;
  // std::clamp requires that the lower bound does not exceed the upper one, which the inner max
  // guarantees.
  topLeft_.X = std::clamp(topLeft_.X, fixedCols_, std::max(fixedCols_, MaxLeftCol()));
  topLeft_.Y = std::clamp(topLeft_.Y, fixedRows_, std::max(fixedRows_, MaxTopRow()));
  // Runs even when topLeft_ stays the same, because the callers have usually changed sizes or
  // counts that the ranges depend on. Only a real move is reported to TopLeftChanged.
  UpdateScrollRange();
  if (!(old == topLeft_)) TopLeftChanged();
}

void TCustomGrid::UpdateScrollRange() {
  // Showing one bar can take room that makes the other needed: settle twice.
  for (int pass = 0; pass < 2; ++pass) {
    SCROLLINFO v;
    v.fMask = SIF_ALL;
    v.nMin = 0;
    // A bar has something to do only if the grid can scroll at all; otherwise its range shrinks to
    // 0..0.
    const bool vertical = (scrollBars_ == ssVertical || scrollBars_ == ssBoth) && MaxTopRow() > fixedRows_;
    // Positions count from the first scrolled row. Ten rows with one fixed and three in view give
    // 0 to 8 with a page of 3, so by the usual scroll bar rule the thumb stops at 6, which is top
    // row 7, and rows 7 to 9 show.
    v.nMax = vertical ? RowCount() - fixedRows_ - 1 : 0;
    v.nPage = static_cast<UINT>(std::max<Integer>(VisibleRowCount(), 1));
    v.nPos = topLeft_.Y - fixedRows_;
    // A vertical bar the grid does not own belongs to a descendant (a record scroll bar).
    if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) bars_->SetInfo(SB_VERT, v, true);
    SCROLLINFO h;
    h.fMask = SIF_ALL;
    const bool horizontal = (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) && MaxLeftCol() > fixedCols_;
    h.nMax = horizontal ? ColCount() - fixedCols_ - 1 : 0;
    h.nPage = static_cast<UINT>(std::max<Integer>(VisibleColCount(), 1));
    h.nPos = topLeft_.X - fixedCols_;
    bars_->SetInfo(SB_HORZ, h, true);
  }
}

void TCustomGrid::InvalidateArea(TRect Area) {
  // Without a window there is nothing to repaint, and asking for the handle could create one too
  // early. An empty area stands for a cell out of view.
  if (!HandleAllocated() || Area.IsEmpty()) return;
  // With the lines right of and below the cells.
  Area.Right += gridLineWidth_;
  Area.Bottom += gridLineWidth_;
  InvalidateRect(Handle(), &Area, false);
}

void TCustomGrid::InvalidateCell(Integer ACol, Integer ARow) { InvalidateArea(CellRect(ACol, ARow)); }

void TCustomGrid::InvalidateCol(Integer ACol) {
  // Takes the column's horizontal extent from a cell that is in view vertically: row 0 if there
  // are fixed rows, otherwise the top row. A column out of view gives zero width, which
  // InvalidateArea ignores even after the height is stretched.
  TRect r = CellRect(ACol, fixedRows_ > 0 ? 0 : topLeft_.Y);
  r.Top = 0;
  r.Bottom = ClientRect().Bottom;
  InvalidateArea(r);
}

void TCustomGrid::InvalidateRow(Integer ARow) {
  // The counterpart of InvalidateCol, except that the full client width is always repainted, since
  // Left and Right are replaced.
  TRect r = CellRect(fixedCols_ > 0 ? 0 : topLeft_.X, ARow);
  r.Left = 0;
  r.Right = ClientRect().Right;
  InvalidateArea(r);
}

// --- Position ------------------------------------------------------------------------------

TGridRect TCustomGrid::Selection() const {
  // The anchor can lie on any side of the current cell, so the corners are sorted. An anchor at
  // column 4, row 2 and a current cell at column 2, row 5 give columns 2 to 4 and rows 2 to 5.
  TGridRect r{std::min(current_.X, anchor_.X), std::min(current_.Y, anchor_.Y), std::max(current_.X, anchor_.X),
              std::max(current_.Y, anchor_.Y)};
  if (options_.Contains(goRowSelect)) {
    // Row selection covers all scrolled columns, whichever column is current.
    r.Left = fixedCols_;
    r.Right = ColCount() - 1;
  }
  return r;
}

void TCustomGrid::SetSelection(const TGridRect& value) {
  // The right bottom corner becomes the current cell and the opposite one the anchor. SelectCell
  // is not asked, and the view does not scroll.
  anchor_ = TGridCoord{value.Left, value.Top};
  current_ = TGridCoord{value.Right, value.Bottom};
  Invalidate();
}

void TCustomGrid::SetCol(Integer value) {
  // Goes through MoveColRow, so the value is clamped, SelectCell can refuse it and the cell is
  // scrolled into view.
  if (value != current_.X) FocusCell(value, current_.Y, true);
}

void TCustomGrid::SetRow(Integer value) {
  if (value != current_.Y) FocusCell(current_.X, value, true);
}

void TCustomGrid::SetLeftCol(Integer value) { MoveTopLeft(value, topLeft_.Y); }
void TCustomGrid::SetTopRow(Integer value) { MoveTopLeft(topLeft_.X, value); }

void TCustomGrid::MoveTopLeft(Integer ALeft, Integer ATop) {
  const TGridCoord old = topLeft_;
  // Callers may pass any value, such as topLeft_.X - 1 at the left edge; clamping here turns that
  // into no move.
  topLeft_.X = std::clamp(ALeft, fixedCols_, std::max(fixedCols_, MaxLeftCol()));
  topLeft_.Y = std::clamp(ATop, fixedRows_, std::max(fixedRows_, MaxTopRow()));
  if (old == topLeft_) return;
  // The scroll bars and the editor follow before the event, so a handler of TopLeftChanged finds
  // the grid in its new state.
  UpdateScrollRange();
  UpdateEditorPlace();
  Invalidate();
  TopLeftChanged();
}

void TCustomGrid::ScrollInView(Integer ACol, Integer ARow) {
  Integer left = topLeft_.X, top = topLeft_.Y;
  // An axis on which the cell is fixed does not scroll, since fixed cells stay in view.
  if (ACol >= fixedCols_) {
    if (ACol < left) {
      left = ACol;
    } else {
      // Moves the left column right until ACol fits.
      const Integer room = ClientRect().Right - FixedWidth();
      Integer width = 0;
      for (Integer i = ACol; i >= fixedCols_; --i) {
        width += colWidths_[static_cast<size_t>(i)] + gridLineWidth_;
        if (width > room) {
          // Cells are added backwards from ACol until they exceed the room. With a room of 255 and
          // 65 per column, column 6 fits together with 5 and 4 but not 3, so left becomes 4. The
          // outer max avoids scrolling back if the column already shows, and the inner min keeps a
          // column wider than the room at the left edge.
          left = std::max(left, std::min(i + 1, ACol));
          break;
        }
      }
    }
  }
  if (ARow >= fixedRows_) {
    if (ARow < top) {
      top = ARow;
    } else {
      const Integer room = ClientRect().Bottom - FixedHeight();
      Integer height = 0;
      for (Integer i = ARow; i >= fixedRows_; --i) {
        height += rowHeights_[static_cast<size_t>(i)] + gridLineWidth_;
        if (height > room) {
          top = std::max(top, std::min(i + 1, ARow));
          break;
        }
      }
    }
  }
  MoveTopLeft(left, top);
}

void TCustomGrid::MoveColRow(Integer ACol, Integer ARow, bool MoveAnchor, bool Show) {
  // Out of range targets are pulled to the nearest scrolled cell, so the key handling can add a
  // page or step past an edge without checks.
  ACol = std::clamp(ACol, fixedCols_, ColCount() - 1);
  ARow = std::clamp(ARow, fixedRows_, RowCount() - 1);
  // Asked before anything changes, so a refusal leaves the current cell, the selection and the
  // editor alone.
  if (!SelectCell(ACol, ARow)) return;
  const bool moved = !(current_ == TGridCoord{ACol, ARow});
  const TGridRect oldSelection = Selection();
  const TGridCoord oldTopLeft = topLeft_;
  // The editor closes while current_ is still the old cell; one that is always shown stays open
  // and is loaded again further down.
  if (moved && editorMode_ && !options_.Contains(goAlwaysShowEditor)) HideEditor();
  current_ = TGridCoord{ACol, ARow};
  // Leaving the anchor behind is what extends a selection. Without goRangeSelect it follows every
  // time, so the selection stays a single cell.
  if (MoveAnchor || !options_.Contains(goRangeSelect)) anchor_ = current_;
  if (Show) ScrollInView(ACol, ARow);
  if (moved && editor_ && editor_->Visible()) {
    // UpdateContents reads the cell at Col and Row, so it must come after current_ is set.
    editor_->UpdateContents();
    UpdateEditorPlace();
  }
  // Without a scroll only the rows of the old and the new selection change.
  const TGridRect newSelection = Selection();
  if (!(topLeft_ == oldTopLeft)) {
    // After a scroll all cells have moved, so repainting single rows would not do.
    Invalidate();
  } else if (!(oldSelection == newSelection)) {
    for (Integer row = oldSelection.Top; row <= oldSelection.Bottom; ++row) InvalidateRow(row);
    for (Integer row = newSelection.Top; row <= newSelection.Bottom; ++row) InvalidateRow(row);
  }
}

void TCustomGrid::FocusCell(Integer ACol, Integer ARow, bool MoveAnchor) { MoveColRow(ACol, ARow, MoveAnchor, true); }

// --- Editor --------------------------------------------------------------------------------

bool TCustomGrid::CanEditShow() {
  // Fixed cells are not edited, and selecting whole rows excludes editing of one cell.
  return options_.Contains(goEditing) && !options_.Contains(goRowSelect) && current_.X >= fixedCols_ &&
         current_.Y >= fixedRows_;
}

TInplaceEdit* TCustomGrid::CreateEditor() { return new TInplaceEdit(this); }

void TCustomGrid::SetEditorMode(bool value) {
  if (value) ShowEditor();
  else HideEditor();
}

void TCustomGrid::ShowEditor() {
  if (!CanEditShow()) return;
  if (!editor_) {
    // The editor is created once and then reused for every cell. The grid is its owner and its
    // parent, so its position is given in the grid's coordinates.
    editor_ = CreateEditor();
    editor_->grid_ = this;
    editor_->SetParent(this);
  }
  // Set before UpdateEditorPlace, which does nothing while the grid is not in editor mode.
  editorMode_ = true;
  editor_->Font()->Assign(Font());
  editor_->UpdateContents();
  // Kept so that Esc can restore it, since the editor overwrites the cell's text while the user
  // types.
  editorOriginal_ = GetEditText(current_.X, current_.Y);
  // The cell must be in view before the editor is placed; otherwise its rectangle could be empty
  // and the editor would stay hidden.
  ScrollInView(current_.X, current_.Y);
  UpdateEditorPlace();
  if (Focused() || (editor_->Showing() && !Focused())) {
    if (editor_->CanFocus()) editor_->SetFocus();
  }
  editor_->SelectAll();
}

void TCustomGrid::HideEditor() {
  editorMode_ = false;
  if (editor_) editor_->Hide();
}

void TCustomGrid::InvalidateEditor() {
  if (editor_ && editor_->Visible()) editor_->UpdateContents();
}

void TCustomGrid::UpdateEditorPlace() {
  if (!editor_ || !editorMode_) return;
  const TRect r = CellRect(current_.X, current_.Y);
  if (r.Width() <= 0 || r.Height() <= 0) {
    // Only the control is hidden, while editorMode_ stays set, so scrolling the cell back into
    // view brings the editor back through Move.
    editor_->SetVisible(false);
    return;
  }
  editor_->Move(r);
}

void TCustomGrid::DoExit() {
  TCustomControl::DoExit();
  // Paint draws the focus rectangle according to the focus, so losing it needs a repaint.
  Invalidate();
}

// --- Painting ------------------------------------------------------------------------------

void TCustomGrid::Paint() {
  TCanvas* c = Canvas();
  const TRect client = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(Rect(0, 0, Width(), Height()));
  const TGridRect sel = Selection();
  // Focus in the editor counts as focus in the grid, since the editor is part of it for the user.
  const bool focused = Focused() || (editor_ && editor_->Focused());
  auto paintRow = [&](Integer row, Integer y) {
    const Integer h = rowHeights_[static_cast<size_t>(row)];
    auto paintCell = [&](Integer col, Integer x) {
      const Integer w = colWidths_[static_cast<size_t>(col)];
      // Negative sizes are hidden columns or rows.
      if (w < 0 || h < 0) return;
      const TRect r = Rect(x, y, x + w, y + h);
      // Only the cells the repaint covers are drawn, so a row's repaint stays a row's.
      if (const QRegion* clip = c->ClipRegion();
          clip && !clip->intersects(QRect(x, y, w + gridLineWidth_, h + gridLineWidth_)))
        return;
      const bool fixed = col < fixedCols_ || row < fixedRows_;
      TGridDrawState state;
      if (fixed) state.Include(gdFixed);
      // Fixed cells can be neither selected nor current, because current_ is kept out of the fixed
      // area.
      const bool isCurrent = current_ == TGridCoord{col, row};
      if (!fixed && col >= sel.Left && col <= sel.Right && row >= sel.Top && row <= sel.Bottom) state.Include(gdSelected);
      if (isCurrent && focused) state.Include(gdFocused);
      // Assigned anew for each cell, so a highlight colour or whatever a drawing handler set does
      // not carry over to the next cell.
      c->Font()->Assign(Font());
      c->Brush()->SetStyle(bsSolid);
      if (defaultDrawing_) {
        // The current cell normally keeps the plain background and is marked by the focus
        // rectangle alone. goDrawFocusSelected and goRowSelect highlight it like the rest of the
        // selection.
        const bool highlight = state.Contains(gdSelected) &&
                               (!isCurrent || options_.Contains(goDrawFocusSelected) || options_.Contains(goRowSelect));
        c->Brush()->SetColor(fixed ? fixedColor_ : highlight ? clHighlight : Color());
        if (highlight) c->Font()->SetColor(clHighlightText);
        c->FillRect(r);
      }
      // Comes after the background and before the edge, focus rectangle and lines, so those stay
      // on top of what a handler draws.
      DrawCell(col, row, r, state);
      if (defaultDrawing_ && fixed) {
        TRect edge = r;
        DrawEdge(c, &edge, BDR_RAISEDINNER, BF_RECT);
      }
      if (defaultDrawing_ && state.Contains(gdFocused) && !options_.Contains(goRowSelect) && !editorMode_)
        c->DrawFocusRect(r);
      // Grid lines right and below the cell.
      const bool vert = fixed ? options_.Contains(goFixedVertLine) : options_.Contains(goVertLine);
      const bool horz = fixed ? options_.Contains(goFixedHorzLine) : options_.Contains(goHorzLine);
      if (gridLineWidth_ > 0) {
        c->Brush()->SetColor(fixed ? clBlack : clSilver);
        // Reaches down over the corner where the two lines meet, so no gap is left there when only
        // vertical lines are drawn.
        if (vert) c->FillRect(Rect(r.Right, r.Top, r.Right + gridLineWidth_, r.Bottom + gridLineWidth_));
        if (horz) c->FillRect(Rect(r.Left, r.Bottom, r.Right + gridLineWidth_, r.Bottom + gridLineWidth_));
      }
    };
    Integer x = 0;
    for (Integer col = 0; col < fixedCols_ && x < client.Right; ++col) {
      paintCell(col, x);
      x += colWidths_[static_cast<size_t>(col)] + gridLineWidth_;
    }
    // Columns between the fixed ones and topLeft_.X are passed over without being measured, which
    // is how scrolling shows.
    for (Integer col = topLeft_.X; col < ColCount() && x < client.Right; ++col) {
      paintCell(col, x);
      x += colWidths_[static_cast<size_t>(col)] + gridLineWidth_;
    }
  };
  Integer y = 0;
  for (Integer row = 0; row < fixedRows_ && y < client.Bottom; ++row) {
    paintRow(row, y);
    y += rowHeights_[static_cast<size_t>(row)] + gridLineWidth_;
  }
  for (Integer row = topLeft_.Y; row < RowCount() && y < client.Bottom; ++row) {
    paintRow(row, y);
    y += rowHeights_[static_cast<size_t>(row)] + gridLineWidth_;
  }
  // Last, so that no cell paints over the marker.
  if (gridState_ == gsColMoving || gridState_ == gsRowMoving) PaintMoveMarker();
}

void TCustomGrid::PaintMoveMarker() {
  // A bar on the edge the moved column or row would take: the far edge of the target
  // when moving forward, its near edge when moving back.
  const bool columns = gridState_ == gsColMoving;
  const bool forward = movePos_ > moveIndex_;
  const TRect client = ClientRect();
  // A column drag starts only from a fixed row, so row 0 is in view and gives the column's place;
  // the same holds for column 0 in a row drag.
  const TRect cell = columns ? CellRect(movePos_, 0) : CellRect(0, movePos_);
  if (cell.Width() <= 0 && cell.Height() <= 0) return;
  const Integer edge = columns ? (forward ? cell.Right : cell.Left) : (forward ? cell.Bottom : cell.Top);
  // Centres the bar on the grid line next to the target. For a cell from 130 to 194 with a line of
  // 1, moving forward covers 193 to 195 around the line at 194, moving back covers 128 to 130
  // around the line at 129.
  const Integer from = forward ? edge - kMoveMarkerWidth / 2 : edge - kMoveMarkerWidth / 2 - 1;
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clBlack);
  if (columns) c->FillRect(Rect(from, 0, from + kMoveMarkerWidth, client.Bottom));
  else c->FillRect(Rect(0, from, client.Right, from + kMoveMarkerWidth));
}

// --- Mouse ---------------------------------------------------------------------------------

bool TCustomGrid::Sizing(Integer X, Integer Y) {
  // During a sizing drag the mouse may be far from any edge, so the state decides and not the
  // position.
  if (gridState_ == gsColSizing || gridState_ == gsRowSizing) return true;
  TGridState state = gsNormal;
  Integer index = -1, pos = 0, ofs = 0;
  CalcSizingState(X, Y, state, index, pos, ofs);
  return state != gsNormal;
}

void TCustomGrid::CalcSizingState(Integer X, Integer Y, TGridState& State, Integer& Index, Integer& SizingPos,
                                  Integer& SizingOfs) {
  State = gsNormal;
  Index = -1;
  const TRect client = ClientRect();
  // Columns are sized only in the fixed rows and rows only in the fixed columns. Where both apply,
  // a column edge is tried first.
  if (options_.Contains(goColSizing) && fixedRows_ > 0 && Y >= 0 && Y < FixedHeight()) {
    Integer x = 0;
    auto probe = [&](Integer col) {
      x += colWidths_[static_cast<size_t>(col)];
      // x is the column's right edge here, before the line is added. An edge at 64 is hit from 61
      // to 67, and the first edge in reach wins when narrow columns put several together.
      if (std::abs(X - x) <= kSizingZone && State == gsNormal) {
        State = gsColSizing;
        Index = col;
        SizingPos = x;
        // The distance from the edge is kept so that the edge does not jump to the mouse when the
        // drag begins.
        SizingOfs = X - x;
      }
      x += gridLineWidth_;
    };
    for (Integer col = 0; col < fixedCols_ && x < client.Right; ++col) probe(col);
    for (Integer col = topLeft_.X; col < ColCount() && x < client.Right; ++col) probe(col);
    if (State != gsNormal) return;
  }
  if (options_.Contains(goRowSizing) && fixedCols_ > 0 && X >= 0 && X < FixedWidth()) {
    Integer y = 0;
    auto probe = [&](Integer row) {
      y += rowHeights_[static_cast<size_t>(row)];
      if (std::abs(Y - y) <= kSizingZone && State == gsNormal) {
        State = gsRowSizing;
        Index = row;
        SizingPos = y;
        SizingOfs = Y - y;
      }
      y += gridLineWidth_;
    };
    for (Integer row = 0; row < fixedRows_ && y < client.Bottom; ++row) probe(row);
    for (Integer row = topLeft_.Y; row < RowCount() && y < client.Bottom; ++row) probe(row);
  }
}

void TCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // An editor with the focus keeps it; taking it for the grid would interrupt the edit.
  if (CanFocus() && !Focused() && !(editor_ && editor_->Focused())) SetFocus();
  if (Button == mbLeft) {
    TGridState state;
    Integer index, pos = 0, ofs = 0;
    CalcSizingState(X, Y, state, index, pos, ofs);
    if (state != gsNormal) {
      gridState_ = state;
      sizingIndex_ = index;
      sizingPos_ = pos;
      sizingOfs_ = ofs;
      // The size before the drag, which CancelMode puts back.
      sizingOriginal_ = state == gsColSizing ? colWidths_[static_cast<size_t>(index)]
                                             : rowHeights_[static_cast<size_t>(index)];
    } else {
      const TGridCoord cell = MouseCoord(X, Y);
      // A fixed cell moves the row or column it heads; the fixed ones themselves stay.
      if (options_.Contains(goRowMoving) && cell.X >= 0 && cell.X < fixedCols_ && cell.Y >= fixedRows_) {
        StartMoving(gsRowMoving, cell.Y, X, Y);
      } else if (options_.Contains(goColMoving) && cell.Y >= 0 && cell.Y < fixedRows_ && cell.X >= fixedCols_) {
        StartMoving(gsColMoving, cell.X, X, Y);
      } else if (cell.X >= fixedCols_ && cell.Y >= fixedRows_) {
        // A click on the cell that is already current opens the editor, so the first click selects
        // and the second edits.
        if (cell == current_ && options_.Contains(goEditing) && !Shift.Contains(ssShift)) {
          ShowEditor();
        } else {
          // With Shift and goRangeSelect the anchor stays, which extends the selection to the
          // clicked cell.
          MoveColRow(cell.X, cell.Y, !(Shift.Contains(ssShift) && options_.Contains(goRangeSelect)), true);
          // From here on MouseMove extends the selection until the button is released.
          gridState_ = gsSelecting;
        }
      }
    }
  }
  // The inherited call comes after the grid's own work, so an OnMouseDown handler sees the new
  // current cell and drag state.
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomGrid::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  switch (gridState_) {
    case gsSelecting: {
      const TGridCoord cell = MouseCoord(X, Y);
      // Over fixed cells or outside the grid the selection stays as it was. The anchor is not
      // moved, so the range grows from where the drag began.
      if (cell.X >= fixedCols_ && cell.Y >= fixedRows_ && !(cell == current_)) MoveColRow(cell.X, cell.Y, false, true);
      break;
    }
    case gsColSizing: {
      // The left edge stays fixed while the right one follows the mouse. For a column from 65 to
      // 129 grabbed at 131 the offset is 2; with the mouse at 151 the width becomes 151 - 2 - 65 =
      // 84. It never drops below 1, so a drag cannot hide a column.
      const Integer left = sizingPos_ - colWidths_[static_cast<size_t>(sizingIndex_)];
      colWidths_[static_cast<size_t>(sizingIndex_)] = std::max<Integer>(1, X - sizingOfs_ - left);
      sizingPos_ = left + colWidths_[static_cast<size_t>(sizingIndex_)];
      Invalidate();
      break;
    }
    case gsRowSizing: {
      const Integer top = sizingPos_ - rowHeights_[static_cast<size_t>(sizingIndex_)];
      rowHeights_[static_cast<size_t>(sizingIndex_)] = std::max<Integer>(1, Y - sizingOfs_ - top);
      sizingPos_ = top + rowHeights_[static_cast<size_t>(sizingIndex_)];
      Invalidate();
      break;
    }
    case gsColMoving:
      // Kept for the timer, which repeats the last position while the mouse rests.
      lastMouse_ = TPoint{X, Y};
      MoveAndScroll(X, ColAt(X), lastMouse_);
      break;
    case gsRowMoving:
      lastMouse_ = TPoint{X, Y};
      MoveAndScroll(Y, RowAt(Y), lastMouse_);
      break;
    default: {
      // The sizing cursor over a column or row line.
      TGridState state;
      Integer index, pos = 0, ofs = 0;
      CalcSizingState(X, Y, state, index, pos, ofs);
      // A grid without a window has no widget to carry the cursor. Away from an edge the grid's
      // own cursor comes back.
      if (QWidget* w = WidgetIfAllocated())
        w->setCursor(CursorOf(state == gsColSizing ? crHSplit : state == gsRowSizing ? crVSplit : Cursor()));
      break;
    }
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomGrid::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // The state holds through the handlers and OnMouseUp, so they can tell a sizing or
  // moving release from a click; it is normal again whatever they do.
  struct ResetState {
    TGridState& state;
    ~ResetState() { state = gsNormal; }
  } reset{gridState_};
  switch (gridState_) {
    case gsColSizing:
      // The scroll limits and the size notification wait for the release; during the drag
      // MouseMove changes only the one size.
      ClampTopLeft();
      ColWidthsChanged();
      UpdateEditorPlace();
      UpdateDesigner();
      break;
    case gsRowSizing:
      ClampTopLeft();
      RowHeightsChanged();
      UpdateEditorPlace();
      UpdateDesigner();
      break;
    case gsColMoving:
    case gsRowMoving: {
      const bool columns = gridState_ == gsColMoving;
      const TPoint at{X, Y};
      StopMoveTimer();
      Invalidate();
      // The hook can refuse the move or change both indexes, which it gets by reference. That is
      // why they are compared only afterwards.
      if (columns ? EndColumnDrag(moveIndex_, movePos_, at) : EndRowDrag(moveIndex_, movePos_, at)) {
        if (moveIndex_ != movePos_) {
          if (columns) MoveColumn(moveIndex_, movePos_);
          else MoveRow(moveIndex_, movePos_);
          UpdateDesigner();
        }
      }
      break;
    }
    default: break;
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TCustomGrid::UpdateDesigner() {
  // Only a size or order changed at design time marks the form as modified.
  if (!IsDesigning() || !HandleAllocated()) return;
  if (TCustomForm* form = GetParentForm(this); form && form->Designer()) form->Designer()->Modified();
}

void TCustomGrid::StartMoving(TGridState State, Integer Index, Integer X, Integer Y) {
  Integer origin = Index, destination = Index;
  const TPoint at{X, Y};
  // The hook may refuse the drag or replace both ends, so nothing is stored before it agrees.
  if (!(State == gsColMoving ? BeginColumnDrag(origin, destination, at) : BeginRowDrag(origin, destination, at)))
    return;
  moveIndex_ = origin;
  movePos_ = destination;
  gridState_ = State;
  lastMouse_ = at;
  // The timer needs a window. moveTimer_ records whether it started, so StopMoveTimer knows what
  // to stop.
  if (HandleAllocated()) moveTimer_ = SetTimer(Handle(), kMoveTimerId, kMoveTimerInterval) != 0;
  Invalidate();
}

void TCustomGrid::StopMoveTimer() {
  // Calling this without a running timer does nothing, so each way of ending a drag can call it.
  if (moveTimer_ && HandleAllocated()) KillTimer(Handle(), kMoveTimerId);
  moveTimer_ = false;
}

void TCustomGrid::WMTimer(TMessage& Message) {
  // Other timers of the window, and a late tick after the drag has ended, go to the inherited
  // handler.
  if (Message.WParam != kMoveTimerId || (gridState_ != gsColMoving && gridState_ != gsRowMoving)) {
    KOVAR_INHERITED_MESSAGE(Message);
    return;
  }
  // The cell is looked up again on each tick because a scroll has put another one under the
  // resting mouse.
  if (gridState_ == gsColMoving) MoveAndScroll(lastMouse_.X, ColAt(lastMouse_.X), lastMouse_);
  else MoveAndScroll(lastMouse_.Y, RowAt(lastMouse_.Y), lastMouse_);
}

void TCustomGrid::MoveAndScroll(Integer Mouse, Integer CellHit, const TPoint& MousePt) {
  const bool columns = gridState_ == gsColMoving;
  auto axis = [this, columns] {
    const TRect client = ClientRect();
    return columns ? CalcAxis(colWidths_, fixedCols_, topLeft_.X, gridLineWidth_, client.Right)
                   : CalcAxis(rowHeights_, fixedRows_, topLeft_.Y, gridLineWidth_, client.Bottom);
  };
  auto scrollBy = [this, columns](Integer delta) {
    if (columns) MoveTopLeft(topLeft_.X + delta, topLeft_.Y);
    else MoveTopLeft(topLeft_.X, topLeft_.Y + delta);
  };
  AxisInfo a = axis();
  // Nothing to do if the target is the same, or if the mouse is past an end and the target is
  // already the first or last movable cell. That also stops the timer from scrolling on there.
  if (CellHit == movePos_ || (movePos_ == a.fixedCount && Mouse < a.fixedBoundary) ||
      (movePos_ == a.count - 1 && Mouse > a.gridBoundary))
    return;
  if (Mouse < a.fixedBoundary) {
    // Over the fixed cells: the first scrolled cell, bringing the one before it into view.
    if (movePos_ > a.fixedCount) {
      // With one fixed column and topLeft_.X = 4 each call scrolls back by one, so the target goes
      // to 3, then 2, then 1. The axis is measured again because the scroll shifts firstCell.
      scrollBy(-1);
      a = axis();
    }
    CellHit = a.firstCell;
  } else if (Mouse >= a.fullVisBoundary) {
    // The first call past the end only takes the last full cell as target; later ones scroll. With
    // cell 5 the last full one of ten and all of equal size, the target is 5, then 6 after one
    // scroll.
    if (movePos_ == a.lastFullVisible && movePos_ < a.count - 1) {
      scrollBy(1);
      a = axis();
    }
    CellHit = std::max(a.lastFullVisible, a.fixedCount);
  } else if (CellHit < 0) {
    // The mouse can be past the client area while still short of fullVisBoundary, which may
    // include a line that is cut off. The target then stays.
    CellHit = movePos_;
  }
  Integer origin = moveIndex_;
  // The hook can refuse or change the target. The clamp afterwards keeps the result among the
  // movable cells, since it indexes the lists later.
  if (columns ? CheckColumnDrag(origin, CellHit, MousePt) : CheckRowDrag(origin, CellHit, MousePt)) {
    moveIndex_ = origin;
    movePos_ = std::clamp(CellHit, a.fixedCount, a.count - 1);
  }
  Invalidate();
}

// The base grid accepts each drag as it is; a descendant overrides these to refuse one or to
// change its indexes.
bool TCustomGrid::BeginColumnDrag(Integer&, Integer&, const TPoint&) { return true; }
bool TCustomGrid::CheckColumnDrag(Integer&, Integer&, const TPoint&) { return true; }
bool TCustomGrid::EndColumnDrag(Integer&, Integer&, const TPoint&) { return true; }
bool TCustomGrid::BeginRowDrag(Integer&, Integer&, const TPoint&) { return true; }
bool TCustomGrid::CheckRowDrag(Integer&, Integer&, const TPoint&) { return true; }
bool TCustomGrid::EndRowDrag(Integer&, Integer&, const TPoint&) { return true; }

void TCustomGrid::CancelMode() {
  switch (gridState_) {
    case gsColSizing:
      // Sizing alters the list during the drag, so the old size has to be put back. A move changes
      // nothing before the release and only needs its state dropped.
      colWidths_[static_cast<size_t>(sizingIndex_)] = sizingOriginal_;
      ClampTopLeft();
      break;
    case gsRowSizing:
      rowHeights_[static_cast<size_t>(sizingIndex_)] = sizingOriginal_;
      ClampTopLeft();
      break;
    case gsNormal: return;
    default: break;
  }
  StopMoveTimer();
  gridState_ = gsNormal;
  Invalidate();
}

void TCustomGrid::WMCancelMode(TMessage& Message) {
  CancelMode();
  KOVAR_INHERITED_MESSAGE(Message);
}

// --- Moving columns and rows ---------------------------------------------------------------

void TCustomGrid::MoveColumn(Integer FromIndex, Integer ToIndex) {
  // Both indexes are checked before the first list changes, so a bad one leaves the grid whole.
  CheckCol(FromIndex);
  CheckCol(ToIndex);
  if (FromIndex == ToIndex) return;
  MoveItem(colWidths_, FromIndex, ToIndex);
  MoveItem(tabStops_, FromIndex, ToIndex);
  // The current cell and the anchor stay with their content: with column 2 moved to 5, a current
  // cell in column 4 is now in column 3.
  current_.X = MoveAdjust(current_.X, FromIndex, ToIndex);
  anchor_.X = MoveAdjust(anchor_.X, FromIndex, ToIndex);
  // The string grid moves its cells in this hook, so it must run before InvalidateEditor reads the
  // text at the new position.
  ColumnMoved(FromIndex, ToIndex);
  ColWidthsChanged();
  ClampTopLeft();
  UpdateEditorPlace();
  InvalidateEditor();
  Invalidate();
}

// Follows the order of MoveColumn; rows have no tab stops, so there is only one list to move.
void TCustomGrid::MoveRow(Integer FromIndex, Integer ToIndex) {
  CheckRow(FromIndex);
  CheckRow(ToIndex);
  if (FromIndex == ToIndex) return;
  MoveItem(rowHeights_, FromIndex, ToIndex);
  current_.Y = MoveAdjust(current_.Y, FromIndex, ToIndex);
  anchor_.Y = MoveAdjust(anchor_.Y, FromIndex, ToIndex);
  RowMoved(FromIndex, ToIndex);
  RowHeightsChanged();
  ClampTopLeft();
  UpdateEditorPlace();
  InvalidateEditor();
  Invalidate();
}

bool TCustomGrid::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  // Moves the current cell, not just the view, by one row for each event, whatever the size of
  // WheelDelta. At the first or last row MoveColRow clamps the step away.
  MoveColRow(current_.X, current_.Y + (WheelDelta < 0 ? 1 : -1), true, true);
  return true;
}

// --- Keys ----------------------------------------------------------------------------------

void TCustomGrid::KeyDown(Word& Key, TShiftState Shift) {
  // Runs first so that a key handler can take the key by setting it to 0; the grid then does
  // nothing more with it.
  TCustomControl::KeyDown(Key, Shift);
  if (Key != 0 && !CanGridAcceptKey(Key, Shift)) Key = 0;
  if (Key == 0) return;
  // A selection drag is left out, so Esc then goes on to the editor handling below.
  if (Key == VK_ESCAPE && gridState_ != gsNormal && gridState_ != gsSelecting) {
    // Esc abandons a sizing or moving drag.
    CancelMode();
    Key = 0;
    return;
  }
  const bool ctrl = Shift.Contains(ssCtrl);
  // Shift with Tab means backwards, so it must not extend the selection.
  const bool extend = Shift.Contains(ssShift) && options_.Contains(goRangeSelect) && Key != VK_TAB;
  Integer col = current_.X, row = current_.Y;
  // At least 1, so the page keys still move when no row fits completely.
  const Integer page = std::max<Integer>(VisibleRowCount(), 1);
  switch (Key) {
    case VK_UP: --row; break;
    case VK_DOWN: ++row; break;
    case VK_LEFT:
      // With whole rows selected the current column makes no visible difference, so Left and Right
      // scroll the view instead.
      if (options_.Contains(goRowSelect)) {
        MoveTopLeft(topLeft_.X - 1, topLeft_.Y);
        Key = 0;
        return;
      }
      --col;
      break;
    case VK_RIGHT:
      if (options_.Contains(goRowSelect)) {
        MoveTopLeft(topLeft_.X + 1, topLeft_.Y);
        Key = 0;
        return;
      }
      ++col;
      break;
    case VK_NEXT: row += page; break;
    case VK_PRIOR: row -= page; break;
    case VK_HOME:
      // With Ctrl, Home and End change the row and keep the column; without it they change the
      // column.
      if (ctrl) row = fixedRows_;
      else col = fixedCols_;
      break;
    case VK_END:
      if (ctrl) row = RowCount() - 1;
      else col = ColCount() - 1;
      break;
    case VK_TAB: {
      if (!options_.Contains(goTabs)) return;
      const bool back = Shift.Contains(ssShift);
      // The next column that is a tab stop, wrapping to the next or previous row.
      Integer c = col, r = row;
      // Limits the search, which would otherwise run on through the rows when no column is a tab
      // stop.
      for (Integer guard = 0; guard < ColCount() * 2; ++guard) {
        c += back ? -1 : 1;
        // Past the last column the search goes on in the next row. From the last row it gives up
        // and stays on the starting column, so Tab does not leave the grid. Backwards works the
        // same way at the first row.
        if (c >= ColCount()) {
          c = fixedCols_;
          if (++r >= RowCount()) {
            r = RowCount() - 1;
            c = col;
            break;
          }
        } else if (c < fixedCols_) {
          c = ColCount() - 1;
          if (--r < fixedRows_) {
            r = fixedRows_;
            c = col;
            break;
          }
        }
        if (tabStops_[static_cast<size_t>(c)]) break;
      }
      col = c;
      row = r;
      break;
    }
    case VK_F2:
      if (options_.Contains(goEditing)) ShowEditor();
      Key = 0;
      return;
    case VK_ESCAPE:
      if (editorMode_) {
        // Abandons the edit: the cell gets its text back.
        SetEditText(current_.X, current_.Y, editorOriginal_);
        if (!options_.Contains(goAlwaysShowEditor)) HideEditor();
        else InvalidateEditor();
        Key = 0;
      }
      return;
    default:
      return;
  }
  // Overshooting values, such as a page past the end, are clamped there. The key counts as used
  // even if SelectCell refuses the move.
  MoveColRow(col, row, !extend, true);
  Key = 0;
}

void TCustomGrid::KeyPress(char& Key) {
  TCustomControl::KeyPress(Key);
  if (Key == 0 || !options_.Contains(goEditing)) return;
  if (Key == '\r') {
    // Enter closes an open editor and opens a closed one; an editor that is always shown is loaded
    // and selected again.
    if (editorMode_ && !options_.Contains(goAlwaysShowEditor)) HideEditor();
    else ShowEditor();
    Key = 0;
    return;
  }
  if (static_cast<unsigned char>(Key) >= 0x20 && !editorMode_ && CanEditShow() && CanEditAcceptKey(Key) &&
      CanEditModify()) {
    // Typing into the grid opens the editor with the key typed over the text.
    ShowEditor();
    // ShowEditor may leave the editor hidden if the cell has no visible area, and then there is
    // nothing to type into.
    if (editor_ && editor_->Visible()) {
      editor_->SelectAll();
      // Sent as a message so that the character passes through the editor's own key handling and
      // replaces the selected text.
      editor_->Perform(WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(Key)), 0);
    }
    Key = 0;
  }
}

// --- Window --------------------------------------------------------------------------------

void TCustomGrid::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) Params.Style |= WS_VSCROLL;
  if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) Params.Style |= WS_HSCROLL;
  if (borderStyle_ == bsSingle) Params.Style |= WS_BORDER;
}

void TCustomGrid::CreateWindowHandleDone() {
  TCustomControl::CreateWindowHandleDone();
  // The bars need the widget, which exists only now, so the ranges are set again once they are
  // attached.
  bars_->Attach(WidgetIfAllocated());
  UpdateScrollRange();
}

void TCustomGrid::DestroyWnd() {
  // The timer belongs to the window and the bars are attached to its widget, so both are let go
  // before the inherited call destroys it.
  StopMoveTimer();
  bars_->Detach();
  TCustomControl::DestroyWnd();
}

void TCustomGrid::BoundsChanged() {
  // Placed twice: first at the new edges, then again after the ranges are recomputed, since that
  // can show or hide a bar and change the room for the other.
  bars_->Place();
  TCustomControl::BoundsChanged();
  ClampTopLeft();
  UpdateScrollRange();
  bars_->Place();
}

void TCustomGrid::WMVScroll(TMessage& Message) {
  const auto code = static_cast<WPARAM>(Message.WParam & 0xFFFF);
  // The low word holds the scroll code and the high word the thumb position, read as a signed
  // 16-bit number.
  const auto pos = static_cast<Integer>(static_cast<SmallInt>((Message.WParam >> 16) & 0xFFFF));
  Integer top = topLeft_.Y;
  switch (code) {
    case SB_LINEUP: --top; break;
    case SB_LINEDOWN: ++top; break;
    case SB_PAGEUP: top -= std::max<Integer>(VisibleRowCount(), 1); break;
    case SB_PAGEDOWN: top += std::max<Integer>(VisibleRowCount(), 1); break;
    case SB_THUMBTRACK:
      // Without goThumbTracking the view waits for SB_THUMBPOSITION, when the thumb is released.
      if (!options_.Contains(goThumbTracking)) return;
      // Thumb positions count from the first scrolled row, as UpdateScrollRange sets them, so the
      // fixed rows are added back.
      top = fixedRows_ + pos;
      break;
    case SB_THUMBPOSITION: top = fixedRows_ + pos; break;
    case SB_TOP: top = fixedRows_; break;
    case SB_BOTTOM: top = MaxTopRow(); break;
    default: return;
  }
  // The new top may be out of range, such as one above the first row; MoveTopLeft clamps it.
  MoveTopLeft(topLeft_.X, top);
}

void TCustomGrid::WMHScroll(TMessage& Message) {
  const auto code = static_cast<WPARAM>(Message.WParam & 0xFFFF);
  const auto pos = static_cast<Integer>(static_cast<SmallInt>((Message.WParam >> 16) & 0xFFFF));
  Integer left = topLeft_.X;
  switch (code) {
    case SB_LINELEFT: --left; break;
    case SB_LINERIGHT: ++left; break;
    case SB_PAGELEFT: left -= std::max<Integer>(VisibleColCount(), 1); break;
    case SB_PAGERIGHT: left += std::max<Integer>(VisibleColCount(), 1); break;
    case SB_THUMBTRACK:
      if (!options_.Contains(goThumbTracking)) return;
      // The offset of the fixed columns is added back here in the same way.
      left = fixedCols_ + pos;
      break;
    case SB_THUMBPOSITION: left = fixedCols_ + pos; break;
    case SB_LEFT: left = fixedCols_; break;
    case SB_RIGHT: left = MaxLeftCol(); break;
    default: return;
  }
  MoveTopLeft(left, topLeft_.Y);
}

void TCustomGrid::WMGetDlgCode(TMessage& Message) {
  // Arrows are always claimed, or a dialog would use them to change the focus. Tab and characters
  // are taken only if the options give them a use.
  Message.Result = DLGC_WANTARROWS;
  if (options_.Contains(goTabs)) Message.Result |= DLGC_WANTTAB;
  if (options_.Contains(goEditing)) Message.Result |= DLGC_WANTCHARS;
}

// --- TDrawGrid -----------------------------------------------------------------------------

void TDrawGrid::Publish(TPublisher<TDrawGrid>& p) {
  p.Property("OnDrawCell", &TDrawGrid::OnDrawCell);
  p.Property("OnSelectCell", &TDrawGrid::OnSelectCell);
  p.Property("OnTopLeftChanged", &TDrawGrid::OnTopLeftChanged);
  p.Property("OnGetEditMask", &TDrawGrid::OnGetEditMask);
  p.Property("OnGetEditText", &TDrawGrid::OnGetEditText);
  p.Property("OnSetEditText", &TDrawGrid::OnSetEditText);
  p.Property("OnColumnMoved", &TDrawGrid::OnColumnMoved);
  p.Property("OnRowMoved", &TDrawGrid::OnRowMoved);
}

void TDrawGrid::DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState) {
  // Paint has already filled the background if default drawing is on, so a handler draws over it.
  OnDrawCell.CallIfAssigned(this, ACol, ARow, ARect, AState);
}

bool TDrawGrid::SelectCell(Integer ACol, Integer ARow) {
  // Without a handler every cell can be selected; a handler refuses one by setting this to false.
  bool can = true;
  OnSelectCell.CallIfAssigned(this, ACol, ARow, can);
  return can;
}

void TDrawGrid::TopLeftChanged() { OnTopLeftChanged.CallIfAssigned(this); }

String TDrawGrid::GetEditMask(Integer ACol, Integer ARow) {
  String value;
  OnGetEditMask.CallIfAssigned(this, ACol, ARow, value);
  return value;
}

String TDrawGrid::GetEditText(Integer ACol, Integer ARow) {
  // Stays empty when no handler fills it in, since this class stores no cell contents.
  String value;
  OnGetEditText.CallIfAssigned(this, ACol, ARow, value);
  return value;
}

void TDrawGrid::SetEditText(Integer ACol, Integer ARow, const String& Value) {
  OnSetEditText.CallIfAssigned(this, ACol, ARow, Value);
}

void TDrawGrid::ColumnMoved(Integer FromIndex, Integer ToIndex) { OnColumnMoved.CallIfAssigned(this, FromIndex, ToIndex); }
void TDrawGrid::RowMoved(Integer FromIndex, Integer ToIndex) { OnRowMoved.CallIfAssigned(this, FromIndex, ToIndex); }

// --- TStringGrid ---------------------------------------------------------------------------

// A column or row of a string grid seen as strings.
class TStringGrid::TGridStrings : public TStrings {
 public:
  // The view holds no strings, only the grid and an index, so reads and writes go straight to the
  // grid's cells. It stays tied to the index: after a column moves, it shows whatever is in that
  // position.
  TGridStrings(TStringGrid* grid, Integer index, bool column) : grid_(grid), index_(index), column_(column) {}
  void Clear() override {
    // Empties the cells but keeps their number, which is set by the grid's row or column count.
    for (int i = 0; i < GetCount(); ++i) {
      Cell& cell = CellAt(i);
      cell.text.clear();
      cell.object = nullptr;
    }
    grid_->Invalidate();
  }
  // A single column or row cannot change its length while the others keep theirs, so these
  // operations throw.
  void Delete(int) override { throw EInvalidGridOperation(kInvalidStringGridOp); }
  void Insert(int, const String&) override { throw EInvalidGridOperation(kInvalidStringGridOp); }

 protected:
  String Get(int index) const override { return CellAt(index).text; }
  int GetCount() const override { return column_ ? grid_->RowCount() : grid_->ColCount(); }
  TObject* GetObject(int index) const override { return CellAt(index).object; }
  void Put(int index, const String& s) override {
    CellAt(index).text = s;
    grid_->Invalidate();
  }
  void PutObject(int index, TObject* object) override { CellAt(index).object = object; }
  void SetUpdateState(bool) override {}

 private:
  // In a column view i is the row, in a row view the column. At checks the range, so a bad index
  // throws EListError.
  Cell& CellAt(int i) const { return column_ ? grid_->At(index_, i) : grid_->At(i, index_); }
  TStringGrid* grid_;
  Integer index_;
  bool column_;
};

// The base constructor sets up its lists without reaching this class's override, so the cells are
// created here to match.
TStringGrid::TStringGrid(TComponent* AOwner) : TDrawGrid(AOwner) { SizeChanged(0, 0); }

TStringGrid::~TStringGrid() {
  // Done here as well as in the base, so that the window goes while the cells and this class's
  // overrides still exist.
  Destroying();
  DestroyHandle();
}

void TStringGrid::Publish(TPublisher<TStringGrid>&) {}

void TStringGrid::SizeChanged(Integer, Integer) {
  // Cells are stored by row, then column. Existing ones keep their content, new ones start out
  // empty, and those beyond the new size are lost.
  cells_.resize(static_cast<size_t>(RowCount()));
  for (auto& row : cells_) row.resize(static_cast<size_t>(ColCount()));
  // The column and row views of cells beyond the new size go with them.
  if (colStrings_.size() > static_cast<size_t>(ColCount())) colStrings_.resize(static_cast<size_t>(ColCount()));
  if (rowStrings_.size() > static_cast<size_t>(RowCount())) rowStrings_.resize(static_cast<size_t>(RowCount()));
}

TStringGrid::Cell& TStringGrid::At(Integer ACol, Integer ARow) {
  if (ACol < 0 || ACol >= ColCount()) throw EListError(Format(kListIndexError, ACol));
  if (ARow < 0 || ARow >= RowCount()) throw EListError(Format(kListIndexError, ARow));
  return cells_[static_cast<size_t>(ARow)][static_cast<size_t>(ACol)];
}

const TStringGrid::Cell& TStringGrid::At(Integer ACol, Integer ARow) const {
  // Reuses the checked access above; the result is handed out as const again, so nothing is
  // modified.
  return const_cast<TStringGrid*>(this)->At(ACol, ARow);
}

String TStringGrid::Cells(Integer ACol, Integer ARow) const { return At(ACol, ARow).text; }

void TStringGrid::SetCells(Integer ACol, Integer ARow, const String& Value) {
  At(ACol, ARow).text = Value;
  InvalidateCell(ACol, ARow);
  // A focused editor is the one the user is typing in, so its text is left alone; any other is
  // reloaded to show the new value.
  if (EditorMode() && ACol == Col() && ARow == Row() && InplaceEditor() && !InplaceEditor()->Focused())
    InvalidateEditor();
}

TObject* TStringGrid::Objects(Integer ACol, Integer ARow) const { return At(ACol, ARow).object; }
void TStringGrid::SetObjects(Integer ACol, Integer ARow, TObject* Value) { At(ACol, ARow).object = Value; }

TStrings* TStringGrid::Cols(Integer index) {
  if (index < 0 || index >= ColCount()) throw EListError(Format(kListIndexError, index));
  // The list grows only when a view is asked for, as SizeChanged never enlarges it.
  if (colStrings_.size() < static_cast<size_t>(ColCount())) colStrings_.resize(static_cast<size_t>(ColCount()));
  auto& slot = colStrings_[static_cast<size_t>(index)];
  // Created on first use and kept, so later calls return the same object. The grid owns it, and it
  // ends when the column count drops to its index or below.
  if (!slot) slot = std::make_unique<TGridStrings>(this, index, true);
  return slot.get();
}

TStrings* TStringGrid::Rows(Integer index) {
  if (index < 0 || index >= RowCount()) throw EListError(Format(kListIndexError, index));
  if (rowStrings_.size() < static_cast<size_t>(RowCount())) rowStrings_.resize(static_cast<size_t>(RowCount()));
  auto& slot = rowStrings_[static_cast<size_t>(index)];
  // The last argument makes this a row view, in which the index runs over the columns.
  if (!slot) slot = std::make_unique<TGridStrings>(this, index, false);
  return slot.get();
}

void TStringGrid::DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState) {
  if (DefaultDrawing()) {
    TCanvas* c = Canvas();
    // A clear brush lets the text go over the background Paint has filled; a solid one could cover
    // the highlight. It is made solid again before the event handler draws.
    c->Brush()->SetStyle(bsClear);
    c->TextRect(ARect, ARect.Left + 2, ARect.Top + 2, Cells(ACol, ARow));
    c->Brush()->SetStyle(bsSolid);
  }
  TDrawGrid::DrawCell(ACol, ARow, ARect, AState);
}

String TStringGrid::GetEditText(Integer ACol, Integer ARow) {
  String value = Cells(ACol, ARow);
  // The handler gets the cell's text as the starting value and may replace what the editor shows
  // without changing the cell.
  OnGetEditText.CallIfAssigned(this, ACol, ARow, value);
  return value;
}

void TStringGrid::SetEditText(Integer ACol, Integer ARow, const String& Value) {
  // Writes the cell directly and not through SetCells, because the text usually comes from the
  // editor and must not be loaded back into it. The event follows once the cell holds the new
  // value.
  At(ACol, ARow).text = Value;
  InvalidateCell(ACol, ARow);
  TDrawGrid::SetEditText(ACol, ARow, Value);
}

void TStringGrid::ColumnMoved(Integer FromIndex, Integer ToIndex) {
  for (auto& row : cells_) {
    Cell moved = row[static_cast<size_t>(FromIndex)];
    // Erasing first makes ToIndex the final position: moving 0 to 2 in A B C D leaves B C D, then
    // gives B C A D. This matches the way MoveItem shifts the widths.
    row.erase(row.begin() + FromIndex);
    row.insert(row.begin() + ToIndex, moved);
  }
  TDrawGrid::ColumnMoved(FromIndex, ToIndex);
}

void TStringGrid::RowMoved(Integer FromIndex, Integer ToIndex) {
  // Moves the whole row out without copying its texts, then closes the gap and inserts it as for
  // columns. The event comes last, when the cells are in their new order.
  auto moved = std::move(cells_[static_cast<size_t>(FromIndex)]);
  cells_.erase(cells_.begin() + FromIndex);
  cells_.insert(cells_.begin() + ToIndex, std::move(moved));
  TDrawGrid::RowMoved(FromIndex, ToIndex);
}
