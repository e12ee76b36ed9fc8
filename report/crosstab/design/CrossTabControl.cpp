/*
 * Turns mouse presses, drags and drops on a crosstab's design diagram into selections and edits of
 * the crosstab's definitions and totals. Two bitmaps share the diagram's coordinates: overlay_
 * carries the inverted highlights and the drop marker and is what gets painted, and clean_ is what
 * its areas are restored from. A press starts a drag, dragging over moves the marker, and the drop
 * decides between a click, a double click and a changed definition. The crosstab reports its
 * changes through OnControlChange, which forgets the drawn elements and rebuilds, so an element
 * found before an edit has to be looked up again after it. BeginUpdate and EndUpdate nest, and the
 * outermost EndUpdate rebuilds.
 */
#include "report/crosstab/design/CrossTabControl.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/Shapes.h"
#include "platform/runtime/Clock.h"
#include "report/crosstab/CrossTab.h"
#include "report/crosstab/Dimension.h"
#include "report/crosstab/Total.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/Field.h"
#include "report/foundation/ResourceManager.h"

namespace {

// Milliseconds, counted from the first press; both the second press and the second release must
// come before it runs out.
constexpr Cardinal DiagramDoubleClickTime = 750;
// Allowed on each axis separately: after a press at (10, 10), one at (11, 9) still counts as the
// second, one at (12, 10) does not.
constexpr Integer DiagramDoubleClickDistance = 1;

std::unique_ptr<TppElement> NewPlaceholder(int aMessage) {
  auto placeholder = std::make_unique<TppElement>(nullptr, ppLoadStr(aMessage));
  placeholder->SetColor(clBtnFace);
  return placeholder;
}

// Finds a definition by address and gives its position among its own kind, which is what the
// Remove calls take, unlike IndexOfChild's position among the children. The member pointers let
// one scan serve columns and rows; -1 means not found.
template <class T>
int IndexOfDefinition(TppCrossTab* aCrossTab, T* aDefinition, int (TppCrossTab::*aCount)() const,
            T* (TppCrossTab::*aItem)(int) const) {
  for (int i = 0; i < (aCrossTab->*aCount)(); ++i)
    if ((aCrossTab->*aItem)(i) == aDefinition) return i;
  return -1;
}

}  // namespace

// The crosstab must not be null, since it is hooked at once; the parent may be. The control
// deletes both boxes itself unless Notification reports that they went first.
TppCrossTabControl::TppCrossTabControl(TppCrossTab* aCrossTab, TWinControl* aParent)
    : TComponent(nullptr),
      crossTab_(aCrossTab),
      crossTabComponent_(aCrossTab),
      clean_(std::make_unique<TBitmap>()),
      overlay_(std::make_unique<TBitmap>()),
      newColumn_(NewPlaceholder(659)),
      newRow_(NewPlaceholder(660)),
      newValue_(NewPlaceholder(661)),
      ticks_([] { return GetTickCount(); }) {
  crossTab_->OnControlChange = [this](TppCrossTab*) { CrossTabChanged(); };
  crossTab_->FreeNotification(this);
  scrollBox_ = new TScrollBox(nullptr);
  scrollBox_->FreeNotification(this);
  scrollBox_->SetVisible(false);
  scrollBox_->SetAlign(alClient);
  scrollBox_->SetColor(clWhite);
  scrollBox_->SetAutoScroll(false);
  if (aParent) scrollBox_->SetParent(aParent);
  // The paint box is the diagram's size at the scroll origin, so that the box scrolls it and
  // its points are the diagram's.
  paintBox_ = new TPaintBox(nullptr);
  paintBox_->FreeNotification(this);
  paintBox_->SetBounds(0, 0, 0, 0);
  paintBox_->SetColor(clWhite);
  paintBox_->SetParent(scrollBox_);
  paintBox_->OnPaint = TNotifyEvent(this, &TppCrossTabControl::PaintBoxPaint);
  paintBox_->OnMouseMove = TMouseMoveEvent(this, &TppCrossTabControl::PaintBoxMouseMove);
  paintBox_->OnMouseDown = TMouseEvent(this, &TppCrossTabControl::PaintBoxMouseDown);
  paintBox_->OnDragOver = TDragOverEvent(this, &TppCrossTabControl::PaintBoxDragOver);
  paintBox_->OnDragDrop = TDragDropEvent(this, &TppCrossTabControl::PaintBoxDragDrop);
  paintBox_->OnEndDrag = TEndDragEvent(this, &TppCrossTabControl::PaintBoxEndDrag);
  selection_ = std::make_unique<TppCrossTabSelection>(this);
  selection_->OnElementChange = [this](TppElement*) { Rebuild(); };
  // Looks up OnSelectionChange at the time of the call, so a handler may be assigned or cleared
  // after construction.
  selection_->OnSelectionChange = [this](TppCrossTabSelection* selection) {
    if (OnSelectionChange) OnSelectionChange(selection);
  };
}

// Copes with any order of destruction: the crosstab and the boxes are null here if they were freed
// first, because Notification cleared them.
TppCrossTabControl::~TppCrossTabControl() {
  if (crossTab_) {
    crossTab_->OnControlChange = nullptr;
    crossTab_->RemoveFreeNotification(this);
  }
  // Cleared before the selection goes, so that its teardown cannot call out to the owner of a
  // half-destroyed control.
  OnSelectionChange = nullptr;
  OnStatusText = nullptr;
  // The selection unhooks its elements; nothing is highlighted any more.
  ++updateCount_;
  selection_.reset();
  drawn_.clear();
  // The paint box goes before the scroll box that is its parent. Dropping the notification first
  // keeps the delete from calling back into this object.
  if (paintBox_) {
    paintBox_->RemoveFreeNotification(this);
    delete paintBox_;
  }
  if (scrollBox_) {
    scrollBox_->RemoveFreeNotification(this);
    delete scrollBox_;
  }
}

void TppCrossTabControl::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // The parent panel may free the boxes first; the crosstab took its definitions with it.
  if (AComponent == crossTabComponent_) {
    crossTab_ = nullptr;
    crossTabComponent_ = nullptr;
    drawn_.clear();
    markerLine_ = TRect{-1, -1, -1, -1};
  }
  if (AComponent == paintBox_) paintBox_ = nullptr;
  if (AComponent == scrollBox_) scrollBox_ = nullptr;
}

bool TppCrossTabControl::IsPlaceholder(const TppElement* aElement) const {
  return aElement && (aElement == newColumn_.get() || aElement == newRow_.get() || aElement == newValue_.get());
}

// Takes the diagram's coordinates and gives the first match in drawn_ order. The result is null
// over empty space, and also while drawn_ is cleared and not yet refilled.
TppElement* TppCrossTabControl::ElementAt(Integer X, Integer Y) const {
  for (TppElement* element : drawn_)
    if (element->GetDesignRect().Contains(TPoint{X, Y})) return element;
  return nullptr;
}

void TppCrossTabControl::SetActive(bool aFlag) {
  active_ = aFlag;
  if (scrollBox_) scrollBox_->SetVisible(aFlag);
  if (paintBox_) paintBox_->SetVisible(aFlag);
  if (aFlag) Rebuild();
}

void TppCrossTabControl::BeginUpdate() { ++updateCount_; }

// A surplus call at zero is ignored. With two nested updates the count goes 2, 1, 0 and the
// rebuild comes at 0; the destructor's extra increment keeps it from getting there.
void TppCrossTabControl::EndUpdate() {
  if (updateCount_ > 0 && --updateCount_ == 0) Rebuild();
}

void TppCrossTabControl::CrossTabChanged() {
  // Definitions may have been freed: none of the drawn elements is trusted any more.
  drawn_.clear();
  // Forgets the marker without EraseDropMarker, which would read the rectangles of selected
  // elements that may just have been freed.
  markerLine_ = TRect{-1, -1, -1, -1};
  Rebuild();
}

// The text is stored before the handler runs, because the handler is passed the control and not
// the text.
void TppCrossTabControl::SetStatusText(const String& aText) {
  statusText_ = aText;
  if (OnStatusText) OnStatusText(this);
}

// Makes a value's caption stand for the value itself in drags and drops. Other elements, and null,
// come back unchanged.
TppElement* TppCrossTabControl::Definition(TppElement* aElement) {
  if (auto* caption = dynamic_cast<TppValueCaptionDef*>(aElement))
    if (auto* valueDef = dynamic_cast<TppValueDef*>(caption->Parent())) return valueDef;
  return aElement;
}

// A total is reached through a child element, so this looks at the parent; passing the total
// itself does not find it.
TppTotal* TppCrossTabControl::TotalOf(TppElement* aElement) {
  return aElement ? dynamic_cast<TppTotal*>(aElement->Parent()) : nullptr;
}

// ---- highlight and marker ----------------------------------------------------------------

TRect TppCrossTabControl::HighlightRect(TppElement* aElement) const {
  // Leaves the cell's border out of the inversion: a cell (0, 0, 100, 20) gives (2, 2, 99, 19). A
  // cell three pixels wide or less gives an empty rectangle, which Highlight skips.
  const TRect cell = aElement->GetDesignRect();
  return TRect{cell.Left + 2, cell.Top + 2, cell.Right - 1, cell.Bottom - 1};
}

// The area is ignored and the whole paint box is invalidated.
void TppCrossTabControl::InvalidateArea(const TRect&) {
  if (paintBox_) paintBox_->Invalidate();
}

void TppCrossTabControl::Highlight(TppElement* aElement, bool aOn) {
  if (Updating() || !aElement || overlay_->Empty()) return;
  const TRect r = HighlightRect(aElement);
  if (r.Right <= r.Left || r.Bottom <= r.Top) return;
  // Inverting twice would cancel out, so switching on must happen once per highlight. Switching
  // off copies from clean_ and can be repeated without harm.
  if (aOn) overlay_->Canvas()->PatBlt(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top, DSTINVERT);
  else RestoreArea(r);
  InvalidateArea(r);
}

void TppCrossTabControl::RestoreArea(const TRect& aArea) {
  TCanvas* canvas = overlay_->Canvas();
  canvas->SetCopyMode(SRCCOPY);
  canvas->CopyRect(aArea, clean_->Canvas(), aArea);
}

void TppCrossTabControl::DrawTriangle(TPoint aTip, TPoint aBase1, TPoint aBase2) {
  TCanvas* canvas = overlay_->Canvas();
  canvas->Pen()->SetColor(clBlack);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(clBlack);
  canvas->Polygon({aTip, aBase1, aBase2});
}

void TppCrossTabControl::EraseDropMarker() {
  // A negative Left in markerLine_ is the sign for no marker; markerArea_ is meaningful only while
  // a marker is shown.
  if (markerLine_.Left < 0) return;
  markerLine_ = TRect{-1, -1, -1, -1};
  if (overlay_->Empty()) return;
  for (const TRect& area : markerArea_) {
    RestoreArea(area);
    // A highlighted cell under the marker gets its inversion back.
    for (int i = 0; i < selection_->Count(); ++i) {
      TRect overlap;
      // Inverts just the part of the cell that was restored; inverting the whole cell would switch
      // off the highlight outside the marker's area.
      if (IntersectRect(overlap, HighlightRect(selection_->Items(i)), area))
        overlay_->Canvas()->PatBlt(overlap.Left, overlap.Top, overlap.Right - overlap.Left,
                                   overlap.Bottom - overlap.Top, DSTINVERT);
    }
    InvalidateArea(area);
  }
}

// Marks where a drop would land and returns whether it is allowed, so DropDefinition uses it as
// its check too. A null aDragged stands for a field from the field list. After true, the target
// and crossTab_ are known not to be null.
bool TppCrossTabControl::ShowDropMarker(TppElement* aTarget, TppElement* aDragged) {
  EraseDropMarker();
  SetStatusText(aTarget ? aTarget->GetName() : String());
  if (!aTarget || Updating() || !crossTab_) return false;
  TppElement* target = Definition(aTarget);
  TppElement* dragged = Definition(aDragged);
  if (target == dragged) return false;
  const bool valueTarget = dynamic_cast<TppValueDef*>(target) != nullptr;
  // A dragged value can only be reordered among values: rows, columns and all three placeholders
  // are refused.
  if (dynamic_cast<TppValueDef*>(dragged) && !valueTarget) return false;
  auto* draggedColumn = dynamic_cast<TppColumnDef*>(dragged);
  auto* draggedRow = dynamic_cast<TppRowDef*>(dragged);
  // The last column dropped on the new-column placeholder would stay where it is, so no marker is
  // offered; the same goes for rows below.
  if (draggedColumn && target == newColumn_.get() &&
      crossTab_->ColumnDefs(crossTab_->ColumnDefCount() - 1) == draggedColumn)
    return false;
  if (draggedRow && target == newRow_.get() && crossTab_->RowDefs(crossTab_->RowDefCount() - 1) == draggedRow)
    return false;
  // 0 is a column, 1 a row, 2 a value. Anything else, such as a total's cell, keeps -1 and is
  // refused.
  int kind = -1;
  if (valueTarget || target == newValue_.get()) kind = 2;
  else if (dynamic_cast<TppRowDef*>(target) || target == newRow_.get()) kind = 1;
  else if (dynamic_cast<TppColumnDef*>(target) || target == newColumn_.get()) kind = 0;
  if (kind < 0) return false;

  TRect cell = target->GetDesignRect();
  if (valueTarget) cell.Top = static_cast<TppValueDef*>(target)->CaptionDef()->Top;
  // A definition of the same list before the target lands after it: the far edge is marked.
  bool farEdge = false;
  // Moving child 1 onto child 3 first closes the gap it leaves, so it ends up behind the target;
  // moving 3 onto 1 puts it in front, at the near edge.
  if (dragged && dragged->ClassType() == target->ClassType()) {
    const int from = crossTab_->IndexOfChild(dragged);
    const int to = crossTab_->IndexOfChild(target);
    farEdge = from >= 0 && to >= 0 && from < to;
  }
  dropKind_ = kind;
  // Rows get a vertical insertion line with triangles above and below; columns and values get a
  // horizontal one with triangles left and right.
  if (kind == 1) {
    const Integer x = farEdge ? cell.Right : cell.Left;
    markerLine_ = TRect{x, cell.Top, x, cell.Bottom};
    DrawTriangle({x, cell.Top - 1}, {x - 3, cell.Top - 4}, {x + 3, cell.Top - 4});
    DrawTriangle({x, cell.Bottom + 1}, {x - 3, cell.Bottom + 4}, {x + 3, cell.Bottom + 4});
    // Right and Bottom are exclusive, hence the extra pixel: with x at 50 the triangle covers 47
    // to 53 and the area runs from 47 to 54. An area smaller than its triangle would leave black
    // pixels behind on erasing.
    markerArea_[0] = TRect{x - 3, cell.Top - 4, x + 4, cell.Top};
    markerArea_[1] = TRect{x - 3, cell.Bottom + 1, x + 4, cell.Bottom + 5};
  } else {
    const Integer y = farEdge ? cell.Bottom : cell.Top;
    markerLine_ = TRect{cell.Left, y, cell.Right, y};
    DrawTriangle({cell.Left - 1, y}, {cell.Left - 4, y - 3}, {cell.Left - 4, y + 3});
    DrawTriangle({cell.Right + 1, y}, {cell.Right + 4, y - 3}, {cell.Right + 4, y + 3});
    markerArea_[0] = TRect{cell.Left - 4, y - 3, cell.Left, y + 4};
    markerArea_[1] = TRect{cell.Right + 1, y - 3, cell.Right + 5, y + 4};
  }
  for (const TRect& area : markerArea_) InvalidateArea(area);
  return true;
}

// ---- drops -------------------------------------------------------------------------------

void TppCrossTabControl::DropDefinition(TppElement* aTarget, TppElement* aDragged, int aFieldIndex) {
  TppElement* target = Definition(aTarget);
  TppElement* dragged = Definition(aDragged);
  // Also rejects a null target and a missing crosstab, which the lines below rely on.
  if (!ShowDropMarker(target, dragged)) return;
  TppCrossTabControl::UpdateScope update(this);
  markerLine_ = TRect{-1, -1, -1, -1};
  const int position = crossTab_->IndexOfChild(target);
  // Within one list the definition object itself is moved, so it keeps its settings and needs no
  // copy.
  if (dragged && dragged->ClassType() == target->ClassType()) {
    crossTab_->MoveDefinition(dragged, position);
    return;
  }
  // Moving between lists means removing the definition and making a new one from its field. The
  // copy keeps its look, since the dragged object must not be used after the removal.
  std::unique_ptr<TppElement> copy;
  if (dragged) {
    // A dimension whose field the pipeline no longer has could not be made again: it stays.
    TppDataPipeline* pipeline = crossTab_->CrossTabPipeline();
    if (!pipeline || !pipeline->GetFieldForAlias(static_cast<TppDimension*>(dragged)->FieldAlias())) return;
    copy = std::make_unique<TppElement>(nullptr);
    copy->Assign(dragged);
    if (auto* column = dynamic_cast<TppColumnDef*>(dragged))
      aFieldIndex = crossTab_->RemoveColumnDef(
          IndexOfDefinition(crossTab_, column, &TppCrossTab::ColumnDefCount, &TppCrossTab::ColumnDefs));
    else if (auto* row = dynamic_cast<TppRowDef*>(dragged))
      aFieldIndex = crossTab_->RemoveRowDef(IndexOfDefinition(crossTab_, row, &TppCrossTab::RowDefCount, &TppCrossTab::RowDefs));
    else
      return;
  }
  // aFieldIndex is either the caller's index from the field list or the one the removal above
  // returned. On a placeholder the new definition stays where the Add call put it; on an existing
  // definition it is then moved to that one's position.
  TppDimension* made = nullptr;
  if (target == newColumn_.get()) made = crossTab_->AddColumnDefFromField(aFieldIndex);
  else if (target == newRow_.get()) made = crossTab_->AddRowDefFromField(aFieldIndex);
  else if (target == newValue_.get()) made = crossTab_->AddValueDefFromField(aFieldIndex);
  else {
    if (dynamic_cast<TppColumnDef*>(target)) made = crossTab_->AddColumnDefFromField(aFieldIndex);
    else if (dynamic_cast<TppRowDef*>(target)) made = crossTab_->AddRowDefFromField(aFieldIndex);
    else if (dynamic_cast<TppValueDef*>(target)) made = crossTab_->AddValueDefFromField(aFieldIndex);
    if (made) crossTab_->MoveDefinition(made, position);
  }
  // Carries the look over for a column or row; a dimension turned into a value keeps the settings
  // it was made with.
  if (copy && (dynamic_cast<TppColumnDef*>(made) || dynamic_cast<TppRowDef*>(made))) {
    made->SetAlignment(copy->Alignment());
    made->SetColor(copy->Color());
    made->SetDisplayFormat(copy->DisplayFormat());
    made->SetFont(copy->Font());
    made->SetVisible(copy->Visible());
  }
}

// The handler supplies the field through the reference. Without a handler, a field or a matching
// available alias, nothing is dropped.
void TppCrossTabControl::DropField(TppElement* aTarget) {
  TppField* field = nullptr;
  if (OnGetDragField) OnGetDragField(this, field);
  if (!field || !crossTab_) return;
  const int position = crossTab_->IndexOfAvailableField(field->FieldAlias());
  if (position < 0) return;
  DropDefinition(aTarget, nullptr, position);
}

// ---- totals ------------------------------------------------------------------------------

void TppCrossTabControl::ToggleTotal(TppTotal* aTotal) {
  if (!aTotal || !crossTab_) return;
  // The new state is the opposite of this one total's and is applied to its whole group: column
  // grand totals together, a column's subtotals together, any other total alone.
  const bool show = !aTotal->GetVisible();
  if (aTotal->ChildType() == ctctColumnGrandTotal && dynamic_cast<TppGrandTotal*>(aTotal)) {
    crossTab_->ShowTotals(ctttColumn, show);
    return;
  }
  if (auto* column = dynamic_cast<TppColumnDef*>(aTotal->Dimension())) {
    column->ShowSubTotals(show);
    return;
  }
  aTotal->SetVisible(show);
}

void TppCrossTabControl::ToggleSelectedTotals() {
  if (!crossTab_) return;
  std::vector<TppTotal*> totals;
  // Two selected subtotals of one column both map to SubTotals(0); toggling that twice would undo
  // itself, so the set lets it through once while the vector keeps the selection's order.
  std::unordered_set<TppTotal*> collected;
  for (int i = 0; i < selection_->Count(); ++i) {
    TppTotal* total = TotalOf(selection_->Items(i));
    if (!total) continue;
    // A column's totals show or hide together: the first one stands for them all.
    if (auto* column = dynamic_cast<TppColumnDef*>(total->Dimension())) total = column->SubTotals(0);
    else if (dynamic_cast<TppGrandTotal*>(total) && total->ChildType() == ctctColumnGrandTotal)
      total = crossTab_->ColumnGrandTotals(0);
    if (total && collected.insert(total).second) totals.push_back(total);
  }
  if (totals.empty()) return;
  TppCrossTabControl::UpdateScope update(this);
  // The totals were gathered before this loop because toggling changes the crosstab, and the
  // selection should not be walked while that happens.
  for (TppTotal* total : totals) ToggleTotal(total);
}

// ---- double clicks -----------------------------------------------------------------------

void TppCrossTabControl::RecordPress(TPoint aPoint) {
  const Cardinal now = ticks_();
  // The subtraction is unsigned, so it stays right when the tick counter wraps: from 0xFFFFFFF0 to
  // 0x10 is 32 milliseconds.
  const bool second = pressCount_ == 1 && now - pressTime_[0] < DiagramDoubleClickTime &&
                      std::abs(aPoint.X - pressAt_[0].X) <= DiagramDoubleClickDistance &&
                      std::abs(aPoint.Y - pressAt_[0].Y) <= DiagramDoubleClickDistance;
  if (second) {
    pressTime_[1] = now;
    pressAt_[1] = aPoint;
    pressCount_ = 2;
    return;
  }
  // A late, distant or third press starts a new sequence. The second press above leaves
  // releaseCount_ alone, so the first release stays counted.
  pressTime_[0] = now;
  pressAt_[0] = aPoint;
  pressCount_ = 1;
  releaseCount_ = 0;
}

// Counts a release as a side effect, so it must be called exactly once per drop. Presses at 0 and
// 200 with releases at 80 and 260 give false, then true; a second release at 750 or later gives
// false.
bool TppCrossTabControl::IsDoubleClick() {
  if (pressCount_ == 0 || ticks_() - pressTime_[0] >= DiagramDoubleClickTime) return false;
  ++releaseCount_;
  if (releaseCount_ < 2 || pressCount_ < 2) return false;
  pressCount_ = 0;
  releaseCount_ = 0;
  return true;
}

// ---- the paint box's events --------------------------------------------------------------

void TppCrossTabControl::PaintBoxMouseMove(TObject*, TShiftState Shift, Integer X, Integer Y) {
  // Remembered for PaintBoxMouseDown, which takes Ctrl from here and not from its own shift state.
  ctrlHeld_ = Shift.Contains(ssCtrl);
  TppElement* element = ElementAt(X, Y);
  SetStatusText(element ? element->GetName() : String());
}

void TppCrossTabControl::PaintBoxMouseDown(TObject*, TMouseButton Button, TShiftState, Integer X, Integer Y) {
  if (Button != mbLeft) return;
  RecordPress(TPoint{X, Y});
  pressPoint_ = TPoint{X, Y};
  TppElement* element = ElementAt(X, Y);
  if (element && !IsPlaceholder(element) && selection_->IndexOf(element) < 0) {
    if (ctrlHeld_) selection_->Add(element);
    else selection_->Select(element);
    // Tells the drop that this press made the selection, so that releasing at the same point does
    // not remove it again.
    selectionChanged_ = true;
  }
  TppElement* definition = Definition(element);
  // A definition can be dragged only when it is the sole selected element. Placeholders are never
  // selected by a press, and total cells are not dimensions, so neither starts a move.
  draggingDefinition_ = element && crossTab_ && selection_->Count() == 1 && selection_->Items(0) == element &&
                        dynamic_cast<TppDimension*>(definition);
  if (draggingDefinition_) {
    if (dynamic_cast<TppColumnDef*>(definition) && crossTab_->ColumnDefCount() > 1) dropKind_ = 0;
    else if (dynamic_cast<TppRowDef*>(definition) && crossTab_->RowDefCount() > 1) dropKind_ = 1;
    else if (dynamic_cast<TppValueDef*>(definition) && crossTab_->ValueDefCount() > 1) dropKind_ = 2;
  }
  // Every press is a drag and every release a drop: a click arrives as a drop where it began.
  paintBox_->BeginDrag(true);
}

void TppCrossTabControl::PaintBoxDragOver(TObject*, TObject* Source, Integer X, Integer Y, TDragState State,
                                          bool& Accept) {
  Accept = false;
  const bool own = Source == paintBox_;
  const bool field = fieldList_ && Source == fieldList_;
  if (!own && !field) return;
  if (State == dsDragLeave) {
    EraseDropMarker();
    return;
  }
  TppElement* element = ElementAt(X, Y);
  if (own) {
    // Accepted even where nothing can be dropped: a refused drag would bring no drop, and clicks
    // are recognised in the drop.
    Accept = true;
    if (draggingDefinition_) ShowDropMarker(element, selection_->Items(0));
    else EraseDropMarker();
    return;
  }
  Accept = ShowDropMarker(element, nullptr);
}

void TppCrossTabControl::PaintBoxDragDrop(TObject*, TObject* Source, Integer X, Integer Y) {
  TppElement* element = ElementAt(X, Y);
  // Asked before the source and position are looked at, so that each release is counted.
  if (IsDoubleClick()) {
    if (TppTotal* total = TotalOf(element)) {
      TppCrossTabControl::UpdateScope update(this);
      ToggleTotal(total);
    }
    // The rebuild drew the same elements anew.
    element = ElementAt(X, Y);
  }
  // Released where it was pressed, this is a click: empty space clears the selection, and an
  // element that was already selected before the press is deselected.
  if (Source == paintBox_ && X == pressPoint_.X && Y == pressPoint_.Y) {
    EraseDropMarker();
    if (!element) selection_->Clear();
    else if (selection_->IndexOf(element) >= 0 && !selectionChanged_) selection_->Remove(element);
    return;
  }
  if (Source == paintBox_) {
    // The -1 is a filler: a move within the list does not use the index, and a move between lists
    // replaces it with the removal's result.
    if (draggingDefinition_) DropDefinition(element, selection_->Items(0), -1);
    else EraseDropMarker();
  } else if (fieldList_ && Source == fieldList_) {
    DropField(element);
  }
  EraseDropMarker();
}

void TppCrossTabControl::PaintBoxEndDrag(TObject*, TObject*, Integer, Integer) {
  // PaintBoxDragDrop reads both flags, so they are reset here at the end of the drag and not in
  // the drop.
  selectionChanged_ = false;
  draggingDefinition_ = false;
  EraseDropMarker();
}

void TppCrossTabControl::UpdateScrollRanges() {
  if (!scrollBox_) return;
  const Integer width = overlay_->Empty() ? 0 : overlay_->Width();
  const Integer height = overlay_->Empty() ? 0 : overlay_->Height();
  // Set only when different, since this runs on every paint and should not disturb the scroll bars
  // without need.
  if (scrollBox_->HorzScrollBar()->Range() != width) scrollBox_->HorzScrollBar()->SetRange(width);
  if (scrollBox_->VertScrollBar()->Range() != height) scrollBox_->VertScrollBar()->SetRange(height);
  // A smaller diagram scrolled past its new end comes back into view.
  const TRect client = scrollBox_->ClientRect();
  // With a diagram 500 wide in a box 300 wide the last valid position is 200, so 260 triggers the
  // correction. The maximum with 0 covers a diagram smaller than the box.
  if (scrollBox_->HorzScrollBar()->Position() > std::max<Integer>(0, width - client.Width()) ||
      scrollBox_->VertScrollBar()->Position() > std::max<Integer>(0, height - client.Height()))
    scrollBox_->ScrollBy(0, 0);
}

void TppCrossTabControl::PaintBoxPaint(TObject*) {
  if (!paintBox_ || !scrollBox_) return;
  UpdateScrollRanges();
  if (firstShow_) {
    firstShow_ = false;
    scrollBox_->ScrollBy(scrollBox_->HorzScrollBar()->Position(), scrollBox_->VertScrollBar()->Position());
  }
  if (overlay_->Empty()) return;
  TCanvas* canvas = paintBox_->Canvas();
  TRect clip = canvas->ClipRect();
  TRect area;
  // Copies just the part that needs painting and that the diagram covers. The same rectangle
  // serves as source and target because the paint box starts at the diagram's origin.
  if (!IntersectRect(area, clip, TRect{0, 0, overlay_->Width(), overlay_->Height()})) return;
  canvas->SetCopyMode(SRCCOPY);
  canvas->CopyRect(area, overlay_->Canvas(), area);
}
