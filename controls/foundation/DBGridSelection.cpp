// The grid's selection of several records: the dataset's bookmarks in the order they were
// selected, the rows in view marked before each paint, ranges selected from the Shift anchor,
// and the check-box cells that toggle a record's selection or a field's value.
#include <algorithm>

#include "controls/foundation/DBGrid.h"
#include "controls/foundation/TextHelpers.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"

namespace {

// Compare results 0 and 2 both mean the same record.
bool SameRecord(Integer Comparison) { return Comparison == 0 || Comparison == 2; }
// "Not before": equal (0 or 2) or after (1).
bool NotBefore(Integer Comparison) { return Comparison >= 0; }

}  // namespace

// Selecting is true when a record is to be added and false when one is to be removed. Without a
// handler the answer is yes.
bool TwwDBGrid::AcceptSelection(bool Selecting) {
  bool accept = true;
  if (OnMultiSelectRecord) OnMultiSelectRecord(this, Selecting, accept);
  return accept;
}

// Does not ask the handler, so UnselectAll cannot be refused. The bookmarks are freed through the
// dataset before the list forgets them.
void TwwDBGrid::FreeSelectionBookmarks() {
  TDataSet* dataSet = DataLink()->DataSet();
  for (TBookmark& bookmark : selectedBookmarks_)
    if (dataSet) dataSet->FreeBookmark(bookmark);
  selectedBookmarks_.clear();
}

// Searches linearly because the list is in selection order, not record order. An empty bookmark
// matches nothing.
Integer TwwDBGrid::FindSelectedBookmark(const TBookmark& Bookmark) {
  TDataSet* dataSet = DataLink()->DataSet();
  if (!dataSet || Bookmark.empty()) return -1;
  for (size_t i = 0; i < selectedBookmarks_.size(); ++i)
    if (SameRecord(dataSet->CompareBookmarks(selectedBookmarks_[i], Bookmark))) return static_cast<Integer>(i);
  return -1;
}

// False during an edit or insert even if the record is in the list, so callers that need a true
// answer must leave that state first, as SelectRecord does.
bool TwwDBGrid::IsCurrentRecordSelected() {
  TDataSet* dataSet = DataLink()->DataSet();
  if (!dataSet || dataSet->State() == dsEdit || dataSet->State() == dsInsert) return false;
  return FindSelectedBookmark(dataSet->GetBookmark()) >= 0;
}

void TwwDBGrid::RefreshRowSelection() {
  selectionMarks_.clear();
  if (!DataLink()->Active()) return;
  const Integer rows = DataLink()->RecordCount();
  // With nothing selected the rows need no visiting; each simply gets a false mark.
  if (selectedBookmarks_.empty()) {
    selectionMarks_.assign(static_cast<size_t>(rows), false);
    return;
  }
  const Integer oldActive = DataLink()->ActiveRecord();
  try {
    for (Integer i = 0; i < rows; ++i) {
      // Moving the link's active record makes the dataset answer for each buffered row in turn
      // without scrolling. It must be put back even on an exception, or the grid would go on with
      // the wrong current row.
      DataLink()->SetActiveRecord(i);
      selectionMarks_.push_back(IsCurrentRecordSelected());
    }
  } catch (...) {
    DataLink()->SetActiveRecord(oldActive);
    throw;
  }
  DataLink()->SetActiveRecord(oldActive);
}

// Reads the marks of the last RefreshRowSelection; a row they do not cover counts as unselected.
bool TwwDBGrid::IsSelectedRow(Integer DataRow) {
  return DataRow >= 0 && static_cast<size_t>(DataRow) < selectionMarks_.size() &&
         selectionMarks_[static_cast<size_t>(DataRow)];
}

bool TwwDBGrid::IsSelectedRecord() { return DataLink()->Active() && IsSelectedRow(DataLink()->ActiveRecord()); }

// The caller must have checked the dataset. Records already selected are skipped before the
// handler is asked, so it is not asked about them again and no duplicate enters the list.
// Repainting is left to the caller.
void TwwDBGrid::OfferAndAppendCurrent() {
  TDataSet* dataSet = DataLink()->DataSet();
  TBookmark bookmark = dataSet->GetBookmark();
  if (bookmark.empty() || FindSelectedBookmark(bookmark) >= 0 || !AcceptSelection(true)) return;
  selectedBookmarks_.push_back(std::move(bookmark));
}

void TwwDBGrid::SelectRecord() {
  TDataSet* dataSet = DataLink()->DataSet();
  if (!dataSet || !DataLink()->Active()) return;
  if (ShiftAnchorValid()) {
    dataSet->CheckBrowseMode();
    SetShiftAnchor();
  }
  // Must come before the tests below, since IsCurrentRecordSelected denies any selection during an
  // edit and the record could be added twice.
  dataSet->CheckBrowseMode();
  RefreshRowSelection();
  if (IsSelectedRecord() || IsCurrentRecordSelected()) return;
  if (!AcceptSelection(true)) return;
  TBookmark bookmark = dataSet->GetBookmark();
  if (bookmark.empty()) return;
  selectedBookmarks_.push_back(std::move(bookmark));
  // TitleOffset turns the data row into a grid row. The mark itself changes at the next refresh.
  InvalidateRow(TitleOffset() + DataLink()->ActiveRecord());
}

void TwwDBGrid::UnselectRecord() {
  TDataSet* dataSet = DataLink()->DataSet();
  if (!dataSet || !IsCurrentRecordSelected()) return;
  if (!AcceptSelection(false)) return;
  // Looked up after the handler has run, so the index is right even if the handler changed the
  // list.
  const Integer index = FindSelectedBookmark(dataSet->GetBookmark());
  if (index < 0) return;
  dataSet->FreeBookmark(selectedBookmarks_[static_cast<size_t>(index)]);
  selectedBookmarks_.erase(selectedBookmarks_.begin() + index);
  InvalidateRow(TitleOffset() + DataLink()->ActiveRecord());
}

void TwwDBGrid::UnselectAll() {
  FreeSelectionBookmarks();
  Invalidate();
  // The marks keep their count but are cleared at once, so IsSelectedRow is right before the next
  // refresh.
  selectionMarks_.assign(selectionMarks_.size(), false);
}

// Both ends are included, and FromBookmark must not come after ToBookmark. The handler is asked
// only about records inside the range, and one it refuses to release stays selected.
void TwwDBGrid::UnselectRecordRange(const TBookmark& FromBookmark, const TBookmark& ToBookmark) {
  TDataSet* dataSet = DataLink()->DataSet();
  if (!dataSet) return;
  // The index advances only past a kept bookmark, since erasing moves the next one into its place.
  // With records 2, 5 and 9 selected and the range 4 to 9, 2 stays, 5 goes, and 9 slides to index
  // 1 and goes too.
  for (size_t i = 0; i < selectedBookmarks_.size();) {
    TBookmark& bookmark = selectedBookmarks_[i];
    if (NotBefore(dataSet->CompareBookmarks(bookmark, FromBookmark)) &&
        NotBefore(dataSet->CompareBookmarks(ToBookmark, bookmark)) && AcceptSelection(false)) {
      dataSet->FreeBookmark(bookmark);
      selectedBookmarks_.erase(selectedBookmarks_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  Invalidate();
}

// Bookmark1 is the clicked record, and the dataset must already be on it: when it comes first, the
// walk starts without a move. The walk runs forward in both cases, so newly added records are
// listed in dataset order. Selected records in the range are released first and then offered anew.
void TwwDBGrid::SelectRecordRange(const TBookmark& Bookmark1, const TBookmark& Bookmark2) {
  TDataSet* dataSet = DataLink()->DataSet();
  if (!dataSet || Bookmark1.empty() || Bookmark2.empty()) return;
  const Integer r0 = DataLink()->ActiveRecord();
  // Walks from the record the dataset is on up to and including Last's, offering each.
  const auto offerUpTo = [&](const TBookmark& Last) {
    for (;;) {
      OfferAndAppendCurrent();
      // Tested after the offer so that the last record is included; the end of the dataset stops
      // the walk if that record is not met.
      if (SameRecord(dataSet->CompareBookmarks(dataSet->GetBookmark(), Last))) return;
      dataSet->Next();
      if (dataSet->Eof()) return;
    }
  };
  dataSet->DisableControls();
  try {
    if (dataSet->CompareBookmarks(Bookmark1, Bookmark2) < 0) {
      UnselectRecordRange(Bookmark1, Bookmark2);
      offerUpTo(Bookmark2);
    } else {
      dataSet->GotoBookmark(Bookmark2);
      UnselectRecordRange(Bookmark2, Bookmark1);
      // A record that cannot be reached ends the walk; what was added stays selected.
      try {
        offerUpTo(Bookmark1);
      } catch (...) {
      }
    }
    dataSet->GotoBookmark(Bookmark1);
  } catch (...) {
    dataSet->EnableControls();
    throw;
  }
  dataSet->EnableControls();
  // The clicked record goes back to the row it was clicked on.
  const Integer visible = DataLink()->BufferCount();
  // Moving to an edge of the view and back scrolls it under the record. With 10 rows, r0 = 3 and r
  // = 5, moving 6 down scrolls by 2 and ends on row 9, and moving 6 back lands on the same record,
  // now on row 3. When r is less than r0, the top edge is used instead.
  const Integer r = DataLink()->ActiveRecord();
  if (r < r0)
    dataSet->MoveBy(-r0);
  else if (visible - 1 - r0 != 0)
    dataSet->MoveBy(visible - 1 - r0);
  dataSet->MoveBy(r0 - DataLink()->ActiveRecord());
  Invalidate();
}

void TwwDBGrid::ToggleCheckBox(Integer ACol, Integer ARow) {
  String checked, unchecked;
  if (!GetCheckBoxValues(ACol, ARow, checked, unchecked)) return;
  TField* field = GetColumnField(DataColumnIndex(ACol));
  if (!field || field->ReadOnly() || ColumnByFieldName(field->FieldName())->ReadOnly()) return;
  // A calculated field of this name stores nothing; its check box stands for the record's
  // selection, so no edit is started.
  if (field->Calculated() && AnsiLowerCase(field->FieldName()) == "selected") {
    // The marks may be stale since the last paint, and IsSelectedRecord relies on them.
    RefreshRowSelection();
    if (IsSelectedRecord())
      UnselectRecord();
    else
      SelectRecord();
    return;
  }
  TDataSource* source = DataSource();
  TDataSet* dataSet = DataLink()->DataSet();
  // A click may start an edit only if the source allows it by itself; otherwise the dataset must
  // already be in an edit mode.
  if (!source || !(source->AutoEdit() || IsEditMode(source->State()))) return;
  if (dataSet && !dataSet->CanModify()) return;
  DataLink()->Edit();
  String text;
  GetCellText(DataColumnIndex(ACol), text);
  // Any text other than the checked value, an empty one included, becomes checked. With Yes and
  // No, "yes" turns to No and a blank to Yes.
  field->SetText(EqualIgnoreCase(text, checked) ? unchecked : checked);
  InvalidateCell(ACol, ARow);
}
