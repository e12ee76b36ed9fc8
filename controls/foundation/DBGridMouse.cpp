// The grid's mouse: clicks that move the dataset and the current column, title cells pressed
// as buttons and dragged to move their columns, and column borders dragged to size them.
#include <algorithm>
#include <cstdlib>

#include "controls/foundation/DBGridCore.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/gui/Application.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Screen.h"
#include "platform/gui/Timer.h"

namespace {

// In milliseconds, so a title held past the edge scrolls about ten columns a second.
constexpr Cardinal kTitleDragScrollInterval = 100;

// The picture of a dragged title: a window of its own over the grid, so that moving it
// leaves the cells under it to repaint themselves.
class TwwTitleDragPicture : public TCustomControl {
 public:
  TwwTitleDragPicture(TComponent* AOwner, std::unique_ptr<TBitmap> Picture)
      : TCustomControl(AOwner), picture_(std::move(Picture)) {
    // The size is read from picture_, since the parameter Picture has already been moved from.
    SetBounds(0, 0, picture_->Width(), picture_->Height());
  }
  // The timer is a member, so it ends together with the window and no tick can come after the
  // drag.
  TTimer Timer{nullptr};

 protected:
  void Paint() override { Canvas()->Draw(0, 0, picture_.get()); }

 private:
  std::unique_ptr<TBitmap> picture_;
};

}  // namespace

// Remembers the current record as the start of a later shift selection. The last flag tells
// MouseDown that the anchor is already set and need not be set again.
void TwwCustomDBGrid::SetShiftAnchor() {
  TDataSet* dataSet = dataLink_->DataSet();
  if (!dataSet) return;
  shiftAnchor_ = dataSet->GetBookmark();
  shiftAnchorValid_ = true;
  anchorMovedBySelection_ = true;
}

// Only records which title went down and draws it pressed. MouseUp decides whether it was a click;
// clickTitleRow_ stays -1 when the press is ignored.
void TwwCustomDBGrid::PressTitleButton(TMouseButton Button, Integer X, Integer Y) {
  if (!titleButtons_ || Button != mbLeft || ComponentState().Contains(csDesigning)) return;
  const TGridCoord cell = MouseCoord(X, Y);
  if (cell.X < 0 || cell.Y < 0 || cell.Y >= titleOffset_) return;
  clickTitleCol_ = cell.X;
  clickTitleRow_ = cell.Y;
  SetPressedTitle(cell.X, cell.Y);
}

// Tests run from the special to the general: sizing a border, outside the cells, titles, then data
// cells. A title press may enter DragTitleColumn, which returns only after the button is up or the
// capture is gone.
void TwwCustomDBGrid::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  HideCellHint();
  if (!AcquireFocus()) return;
  // The base has called DblClick already.
  if (Button == mbLeft && Shift.Contains(ssDouble)) return;
  if (Button == mbLeft && Sizing(X, Y)) {
    ColumnSizingStarts(X, Y);
    // Text still in the editor goes to the record before the columns change width.
    dataLink_->UpdateRecord();
    TCustomGrid::MouseDown(Button, Shift, X, Y);
    return;
  }
  const TGridCoord cell = MouseCoord(X, Y);
  if (cell.X < 0 || cell.Y < 0) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    return;
  }
  if (cell.Y < titleOffset_) {
    PressTitleButton(Button, X, Y);
    if (ComponentState().Contains(csDesigning) || options_.Contains(dgColumnResize)) {
      // Fixed columns cannot be dragged, so a press on their titles goes to the base class.
      if (cell.X >= FixedCols() && Button == mbLeft) {
        DragTitleColumn(X, Y);
        return;
      }
      TCustomGrid::MouseDown(Button, Shift, X, Y);
      return;
    }
    Update();
    TCustomControl::MouseDown(Button, Shift, X, Y);
    return;
  }
  if (TDataSet* dataSet = dataLink_->DataSet(); dataSet && dataLink_->Active()) {
    const Integer oldCol = Col(), oldRow = Row();
    // Clicking the cell that is already current opens its editor; the first click on another cell
    // only moves there.
    if (cell.X == oldCol && cell.Y == oldRow && !IsControlCell(cell.X, cell.Y) && !IsMemoCell(cell.X, cell.Y))
      ShowEditor();
    // Tells SetSelectedIndex that the row changes next, so it does not open an always-shown editor
    // on the old row.
    rowChangePending_ = cell.Y != oldRow;
    suppressCellChanged_ = true;
    try {
      if (!options_.Contains(dgRowSelect) && cell.X >= FixedCols()) SetSelectedIndex(DataColumnIndex(cell.X));
      rowChangePending_ = false;
      // The move is relative: a click on grid row 5 while row 3 is current moves the dataset by 2.
      // Row() is read here, after the column change, whose events may have moved the row.
      dataSet->MoveBy(cell.Y - Row());
    } catch (...) {
      rowChangePending_ = false;
      suppressCellChanged_ = false;
      throw;
    }
    suppressCellChanged_ = false;
    // A new row has told of the new cell already (CheckRowChanged).
    if (Row() == oldRow && Col() != oldCol) DoCellChanged();
    if (options_.Contains(dgMultiSelect)) {
      // Cleared before the selection calls. If it is still false after them, none of them has set
      // an anchor, and SetShiftAnchor below does so.
      anchorMovedBySelection_ = false;
      // The check boxes of the "selected" column toggle the selection themselves.
      if (!IsSelectedCheckBoxColumn(cell.X)) {
        if (Shift.Contains(ssCtrl) || Shift.Contains(ssShift)) {
          if (IsSelectedRecord()) UnselectRecord();
          else SelectRecord();
        } else if (multiSelectOptions_.Contains(msoAutoUnselect) && Button == mbLeft) {
          // A plain click replaces the whole selection by the clicked record, while Ctrl or Shift
          // toggles just that record.
          UnselectAll();
          SelectRecord();
        }
      }
      if (multiSelectOptions_.Contains(msoShiftSelect) &&
          (Shift.Contains(ssShift) || Shift.Contains(ssCtrl) || multiSelectOptions_.Contains(msoAutoUnselect))) {
        // A pending edit is finished first, so that the bookmark is taken on a settled record.
        dataSet->CheckBrowseMode();
        if (!anchorMovedBySelection_) SetShiftAnchor();
      }
    }
  }
  Update();
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TwwCustomDBGrid::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // Read before the base call, which ends the sizing.
  const bool sized = gridState_ == gsColSizing;
  TCustomGrid::MouseUp(Button, Shift, X, Y);
  if (sized) ColumnSized();
  if (clickTitleRow_ >= 0) {
    SetPressedTitle(-1, -1);
    const TGridCoord cell = MouseCoord(X, Y);
    // A press on the indicator column has no field, and so raises no title click.
    TField* field = clickTitleCol_ >= indicatorOffset_ ? GetColumnField(DataColumnIndex(clickTitleCol_)) : nullptr;
    // It counts as a click only when the button comes up over the same title cell and no drag has
    // started.
    if (cell.X == clickTitleCol_ && cell.Y == clickTitleRow_ && Y >= 0 && field && !titleDragged_)
      DoTitleButtonClick(field->FieldName());
  }
  clickTitleCol_ = clickTitleRow_ = -1;
  titleDragged_ = false;
}

// --- Moving a column by its title ---------------------------------------------------------------

void TwwCustomDBGrid::StartTitleDrag(Integer ACol, Integer X) {
  // MouseUp reads this to keep a finished drag from also counting as a title click.
  titleDragged_ = true;
  const TRect cellRect = CellRect(ACol, 0);
  Integer width = std::max(cellRect.Width(), ColWidths(ACol));
  // Keeps the picture narrower than the grid. In a grid 300 wide without a vertical scroll bar and
  // with an indicator column of 11, reserved is 10 + 13 = 23 and the picture is at most 277 wide.
  const Integer reserved = (showVertScrollBar_ ? GetSystemMetrics(SM_CXHTHUMB) + 9 : 10) +
                           (options_.Contains(dgIndicator) ? ColWidths(0) + 2 : 0);
  width = std::max<Integer>(1, std::min(width, Width() - reserved));
  const Integer height = std::max<Integer>(1, RowHeights(0));
  // The title as the grid draws it, without its button face.
  TBitmap whole(std::max<Integer>(1, Width()), std::max<Integer>(1, Height()));
  // DrawTitleCell leaves out the button face while this is set. It must be cleared even after an
  // exception, or titles would go on being painted without their faces.
  drawingDragPicture_ = true;
  try {
    PaintTo(whole.Canvas(), 0, 0);
  } catch (...) {
    drawingDragPicture_ = false;
    throw;
  }
  drawingDragPicture_ = false;
  auto picture = std::make_unique<TBitmap>(width, height);
  TCanvas* canvas = picture->Canvas();
  canvas->CopyRect(TRect{0, 0, width, height}, whole.Canvas(),
                   TRect{cellRect.Left, cellRect.Top, cellRect.Left + width, cellRect.Top + height});
  canvas->Pen()->SetColor(clBlack);
  canvas->MoveTo(width - 1, 0);
  canvas->LineTo(width - 1, height - 1);
  // LineTo leaves out its end point, so the line runs to -1 in order to colour pixel 0.
  canvas->LineTo(-1, height - 1);
  // Keeps the pointer at the same spot of the title: grabbed at 130 in a cell starting at 100, the
  // offset is 30, and a pointer at 150 puts the picture at 120.
  dragGrabOffset_ = X - cellRect.Left;
  dragRightLimit_ = Width() - (HorzScrollBarNeeded() ? GetSystemMetrics(SM_CXHTHUMB) : 0);
  auto* dragPicture = new TwwTitleDragPicture(nullptr, std::move(picture));
  // The picture has no owner component; dragPicture_ alone owns it and frees it in EndTitleDrag.
  dragPicture_.reset(dragPicture);
  dragPicture->SetParent(this);
  dragPicture->Timer.SetInterval(kTitleDragScrollInterval);
  dragPicture->Timer.SetOnTimer(TNotifyEvent(this, &TwwCustomDBGrid::TitleDragTick));
  dragPicture->Timer.SetEnabled(true);
}

// X is the pointer's position, not the picture's edge. The picture is placed before it is first
// shown, and painted at once so that it keeps up with the pointer.
void TwwCustomDBGrid::PlaceDragPicture(Integer X) {
  if (!dragPicture_) return;
  dragPicture_->SetBounds(X - dragGrabOffset_, dragVertOffset_, dragPicture_->Width(), dragPicture_->Height());
  if (!dragPicture_->Visible()) dragPicture_->Show();
  dragPicture_->BringToFront();
  dragPicture_->Update();
}

// Runs on the timer, so the grid goes on scrolling while the pointer is held still. Each tick
// moves one column at most, and only in the direction of the last movement.
void TwwCustomDBGrid::TitleDragTick(TObject*) {
  if (!dragPicture_) return;
  const Integer left = dragMouseX_ - dragGrabOffset_, right = left + dragPicture_->Width();
  // With 10 columns, LeftCol() 4 and 6 visible, 4 + 6 reaches 10 and scrolling right stops.
  const bool lastColumnShows = LeftCol() + VisibleColCount() >= ColCount();
  bool scrolled = false;
  if (dragMovingRight_ && right > dragRightLimit_ && !lastColumnShows) {
    SetLeftCol(LeftCol() + 1);
    scrolled = true;
  } else if (!dragMovingRight_ && left < CellRect(LeftCol(), 0).Left && LeftCol() > FixedCols()) {
    SetLeftCol(LeftCol() - 1);
    scrolled = true;
  }
  if (scrolled) PlaceDragPicture(dragMouseX_);
}

// Harmless when no picture exists, which lets DragTitleColumn call it on every way out.
void TwwCustomDBGrid::EndTitleDrag() { dragPicture_.reset(); }

// Runs its own message loop while the grid holds the mouse capture. Other messages are still
// dispatched, so painting and the scroll timer keep working.
void TwwCustomDBGrid::DragTitleColumn(Integer X, Integer Y) {
  const Integer dragged = MouseCoord(X, Y).X;
  if (dragged < 0) return;
  SetCapture(Handle());
  dragMouseX_ = X;
  bool started = false;
  try {
    TMsg msg;
    // Losing the capture, for instance to another window, ends the drag without moving a column.
    while (GetCapture() == Handle()) {
      if (!GetMessage(msg, nullptr, 0, 0)) {
        // Whoever asked to quit still gets the message.
        PostQuitMessage(static_cast<Integer>(msg.wParam));
        break;
      }
      const TMessage m{msg.message, msg.wParam, msg.lParam, 0};
      if (msg.hwnd == Handle() && msg.message == WM_MOUSEMOVE) {
        const Integer x = m.XPos(), y = m.YPos();
        if (!started) {
          // A movement of up to two pixels either way is still a click; the drag starts at the
          // third.
          if (std::abs(x - X) <= 2 && std::abs(y - Y) < 3) continue;
          started = true;
          StartTitleDrag(dragged, X);
        }
        // A purely vertical movement keeps the last direction for the scroll timer.
        if (x != dragMouseX_) dragMovingRight_ = x > dragMouseX_;
        dragMouseX_ = x;
        PlaceDragPicture(x);
      } else if (msg.hwnd == Handle() && msg.message == WM_LBUTTONUP) {
        const Integer x = m.XPos();
        EndTitleDrag();
        // Row 0 is used whatever the pointer's height, so the title may be dropped anywhere above
        // or below the title row.
        Integer target = MouseCoord(x, 0).X;
        const bool lastColumnShows = LeftCol() + VisibleColCount() >= ColCount();
        if (target < 0) {
          // Left of the grid means the first movable column. Beyond the cells on the right it is
          // the last column if that shows, else the last visible one: LeftCol() 3 with 4 visible
          // gives 6.
          if (x < 0) target = FixedCols();
          else target = lastColumnShows ? ColCount() - 1 : LeftCol() + std::max<Integer>(VisibleColCount() - 1, 0);
        }
        // A drop on a fixed column lands on the first one after the fixed columns.
        target = std::clamp(target, FixedCols(), ColCount() - 1);
        SetPressedTitle(-1, -1);
        if (target == dragged) InvalidateCell(dragged, 0);
        else MoveColumn(dragged, target);
        ReleaseCapture();
        // The release still reaches MouseUp, which tells a click from a drag.
        DispatchMessage(msg);
        break;
      } else {
        TranslateMessage(msg);
        DispatchMessage(msg);
      }
    }
  } catch (...) {
    EndTitleDrag();
    if (GetCapture() == Handle()) ReleaseCapture();
    throw;
  }
  // Also reached when the capture is lost or the program quits, where the picture is still up.
  EndTitleDrag();
}
