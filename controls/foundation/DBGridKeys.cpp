// The grid's keys: the key map that moves the dataset rather than the grid's rows, the walk
// of Tab and Enter across columns and rows, Enter toggling the editor, and deleting and
// inserting records.
#include <algorithm>

#include "controls/foundation/DBGridCore.h"
#include "controls/foundation/DBGridEditor.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Form.h"
#include "platform/gui/Keyboard.h"

namespace {

// The window layer has no text of its own for this question.
constexpr const char* kDeleteRecordQuestion = "Delete record?";

}  // namespace

// Without dgConfirmDelete the answer is yes and no question is put. Otherwise any result but
// mrCancel counts as consent.
bool TwwCustomDBGrid::ConfirmDelete() {
  if (!options_.Contains(dgConfirmDelete)) return true;
  return MessageDlg(kDeleteRecordQuestion, mtConfirmation, {mbOK, mbCancel}) != mrCancel;
}

bool TwwCustomDBGrid::CanEditCurrentCell() {
  TField* field = SelectedField();
  return field && !field->IsBlob() && !IsControlCell(Col(), Row());
}

// Every column change by key or click comes through here. The steps run in a fixed order: pending
// text goes to the record, the index is clamped, ColExit runs, the cell moves, the editor comes
// back if it is always shown, and ColEnter runs last.
void TwwCustomDBGrid::SetSelectedIndex(Integer Value) {
  dataLink_->UpdateRecord();
  Value = std::min(Value, dataLink_->FieldCount() - 1);
  Value = std::max<Integer>(Value, 0);
  // The lower bound is applied last so that it wins. With 5 fields, FixedCols() 2 and an indicator
  // column, 9 becomes 4 and 0 becomes 1, the first column that is not fixed.
  Value = std::max(Value, FixedCols() - indicatorOffset_);
  if (Value == GetSelectedIndex() || Value + indicatorOffset_ >= ColCount()) return;
  // ColExit may itself select a column. The flag makes that nested call skip ColExit, so the two
  // cannot call each other without end; it is cleared on an exception too, or later moves would no
  // longer raise ColExit.
  if (!inColumnChange_) {
    const Integer before = Col();
    inColumnChange_ = true;
    try {
      ColExit();
    } catch (...) {
      inColumnChange_ = false;
      throw;
    }
    inColumnChange_ = false;
    // The column was changed during ColExit, and that choice stands over the one asked for here.
    if (Col() != before) return;
  }
  HideEditor();
  MoveColRow(Value + indicatorOffset_, Row(), true, true);
  // While a row change is pending the editor stays hidden, since it would open on a row about to
  // be left.
  if (!rowChangePending_ && options_.Contains(dgAlwaysShowEditor) && !IsControlCell(Col(), Row())) {
    HideCustomControl();
    if (!IsMemoCell(Col(), Row())) ShowEditor();
  }
  ColEnter();
}

void TwwCustomDBGrid::NextRow() {
  TDataSet* dataSet = dataLink_->DataSet();
  // An inserted record nobody has typed into is dropped instead of posted. At the end of the data
  // it is kept, so pressing Down again does not swap one blank record for another.
  if (dataSet->State() == dsInsert && !dataSet->Modified() && !dataLink_->Modified()) {
    if (dataSet->Eof()) return;
    dataSet->Cancel();
  } else if (dataSet->Eof() && dataSet->State() != dsInsert &&
             dataLink_->ActiveRecord() < dataLink_->RecordCount() - 1) {
    // The dataset is already at its end but the link's active record is not on the last buffered
    // row, so only the active record moves down.
    dataLink_->SetActiveRecord(dataLink_->ActiveRecord() + 1);
  } else {
    dataSet->Next();
  }
  // Stepping past the last record starts a new one, provided that both the grid and the dataset
  // allow it.
  if (dataSet->Eof() && dataSet->CanModify() && options_.Contains(dgEditing) &&
      keyOptions_.Contains(dgAllowInsert)) {
    HideCustomControl();
    dataSet->Append();
  }
}

// Mirrors NextRow without the append. Cancelling an untouched record at the end is the whole step;
// Prior is not called after it.
void TwwCustomDBGrid::PriorRow() {
  TDataSet* dataSet = dataLink_->DataSet();
  if (dataSet->State() == dsInsert && dataSet->Eof() && !dataSet->Modified() && !dataLink_->Modified())
    dataSet->Cancel();
  else if (dataSet->Bof() && dataLink_->ActiveRecord() > 0)
    dataLink_->SetActiveRecord(dataLink_->ActiveRecord() - 1);
  else
    dataSet->Prior();
}

void TwwCustomDBGrid::TabToColumn(bool Forward) {
  const Integer start = GetSelectedIndex();
  const Integer last = dataLink_->FieldCount() - 1;
  const Integer first = std::max<Integer>(0, FixedCols() - indicatorOffset_);
  if (last < 0) return;
  // Returns true when focus has been sent away and the walk must stop, and false when Tab is to go
  // on into the neighbouring row.
  auto leaveGrid = [this](WPARAM Direction) {
    if (!options_.Contains(dgTabExitsOnLastCol)) return false;
    // The form moves on from the grid, not from its editor.
    HideEditor();
    // For WM_NEXTDLGCTL with a zero last parameter, 0 means the next control and 1 the previous
    // one.
    if (TCustomForm* form = GetParentForm(this)) form->Perform(WM_NEXTDLGCTL, Direction, 0);
    return true;
  };
  // With 3 fields and start at 2, Tab makes col 3, which is past last, so NextRow runs and col
  // becomes 0. If column 0 is no tab stop, the loop goes on to column 1 of the new row.
  Integer col = start;
  // Two rounds at most: one to the end of the row, one through the next row.
  for (Integer steps = 0; steps <= 2 * (last + 2); ++steps) {
    col += Forward ? 1 : -1;
    if (Forward && col > last) {
      HideCustomControl();
      if (leaveGrid(0)) return;
      if (start == 0 && TabStops(indicatorOffset_)) rowChangePending_ = true;
      NextRow();
      col = 0;
    } else if (!Forward && col < first) {
      HideCustomControl();
      if (leaveGrid(1)) return;
      if (start != last && TabStops(last + indicatorOffset_)) rowChangePending_ = true;
      PriorRow();
      col = last;
    }
    // Back at the starting column there is nothing to select; the row may have changed, but the
    // column is already right.
    if (col == start) break;
    if (col >= first && TabStops(col + indicatorOffset_)) {
      SetSelectedIndex(col);
      break;
    }
    rowChangePending_ = false;
  }
  rowChangePending_ = false;
}

// Setting Key to 0 marks it as used. Keys that are not handled return with their value intact, so
// they can still reach whoever comes next.
void TwwCustomDBGrid::KeyDown(Word& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  if (Key == 0) return;
  // Escape first ends a running grid mode such as sizing; only in the normal or selecting state
  // does it go on to reset the record below.
  if (Key == VK_ESCAPE && gridState_ != gsNormal && gridState_ != gsSelecting) {
    CancelMode();
    Key = 0;
    return;
  }
  if (!dataLink_->Active()) return;
  if (!CanGridAcceptKey(Key, Shift)) {
    Key = 0;
    return;
  }
  TDataSet* dataSet = dataLink_->DataSet();
  const bool rowSelect = options_.Contains(dgRowSelect);
  if (Shift.Contains(ssCtrl)) {
    switch (Key) {
      case VK_PRIOR:
      // Ctrl moves within the rows on show: with active record 3 of 10, Up moves by -3 to the
      // first and Down by 10 - 3 - 1 = 6 to the last.
      case VK_UP: dataSet->MoveBy(-dataLink_->ActiveRecord()); break;
      case VK_NEXT:
      case VK_DOWN: dataSet->MoveBy(dataLink_->RecordCount() - dataLink_->ActiveRecord() - 1); break;
      case VK_END: dataSet->Last(); break;
      case VK_HOME: dataSet->First(); break;
      case VK_LEFT: SetSelectedIndex(0); break;
      case VK_RIGHT: SetSelectedIndex(dataSet->FieldCount() - 1); break;
      case VK_DELETE:
        // Swallowed whatever the answer, so the editor never deletes text by it.
        Key = 0;
        if (keyOptions_.Contains(dgAllowDelete) && !readOnly_ && dataSet->CanModify() &&
            options_.Contains(dgEditing) && ConfirmDelete()) {
          dataSet->Delete();
          HideEditor();
        }
        return;
      default: return;
    }
    Key = 0;
    return;
  }
  const bool forward = !Shift.Contains(ssShift);
  switch (Key) {
    case VK_TAB:
      if (Shift.Contains(ssAlt)) return;
      TabToColumn(forward);
      break;
    case VK_RETURN:
      if (!keyOptions_.Contains(dgEnterToTab)) return;
      TabToColumn(forward);
      break;
    case VK_ESCAPE:
      // Reset drops the pending edit. An editor that stays on screen is then checked again, so
      // that its state matches the restored text.
      dataLink_->Reset();
      if (!options_.Contains(dgAlwaysShowEditor)) {
        HideEditor();
      } else if (auto* editor = dynamic_cast<TwwInplaceEdit*>(InplaceEditor()); editor && OnCheckValue) {
        editor->ValidateEditText(editor->EditText());
      }
      break;
    case VK_PRIOR: dataSet->MoveBy(-VisibleRowCount()); break;
    case VK_NEXT: dataSet->MoveBy(VisibleRowCount()); break;
    case VK_END:
      // With a single field or whole-row selection there is no column to go to, so End and Home
      // move between records instead.
      if (dataSet->FieldCount() == 1 || rowSelect) dataSet->Last();
      else SetSelectedIndex(dataSet->FieldCount() - 1);
      break;
    case VK_HOME:
      if (dataSet->FieldCount() == 1 || rowSelect) dataSet->First();
      else SetSelectedIndex(0);
      break;
    case VK_LEFT:
      if (rowSelect) PriorRow();
      else SetSelectedIndex(GetSelectedIndex() - 1);
      break;
    case VK_UP: PriorRow(); break;
    case VK_RIGHT:
      if (rowSelect) NextRow();
      else SetSelectedIndex(GetSelectedIndex() + 1);
      break;
    case VK_DOWN: NextRow(); break;
    case VK_INSERT:
      if (!readOnly_ && options_.Contains(dgEditing) && keyOptions_.Contains(dgAllowInsert)) dataSet->Insert();
      break;
    case VK_F2:
      if (CanEditCurrentCell()) SetEditorMode(true);
      break;
    default: return;
  }
  Key = 0;
}

void TwwCustomDBGrid::KeyPress(char& Key) {
  // The character is changed to match KeyDown, which has already treated Enter as Tab.
  if (Key == '\r' && keyOptions_.Contains(dgEnterToTab)) Key = '\t';
  const bool plainReturn = Key == '\r' && !options_.Contains(dgAlwaysShowEditor);
  // The typed text is handed over before the base class sees the return, which may close the
  // editor.
  if (plainReturn) dataLink_->UpdateRecord();
  TCustomGrid::KeyPress(Key);
  // The in-cell controls that take returns themselves come with the data grid's own controls.
  if (plainReturn && !CanEditShow() && EditorMode()) HideEditor();
}
