// How the grid's cells are edited: whether a cell may be, the editor's text and limit, the
// write of the edited text to the field, Esc through the data link, and the focus leaving
// the grid with an edit pending.
#include <exception>

#include "controls/foundation/DBGridCore.h"
#include "controls/foundation/DBGridEditor.h"
#include "controls/foundation/DataSetProps.h"
#include "controls/foundation/DateScanners.h"
#include "controls/foundation/Intl.h"
#include "controls/foundation/IntlHolders.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Form.h"

// --- Edit hooks ------------------------------------------------------------------------------

bool TwwCustomDBGrid::CanEditAcceptKey(char Key) {
  TField* field = SelectedField();
  // The null test on field comes before IsValidChar, so with no selected field a key is refused
  // without touching one.
  return dataLink_->Active() && dataLink_->FieldCount() > 0 && field && field->IsValidChar(Key);
}

// Asking has a side effect: once the tests pass, the link is put into edit mode and the resulting
// state is the answer. True therefore means the record is already being edited when the caller
// changes the text.
bool TwwCustomDBGrid::CanEditModify() {
  TDataSet* dataSet = dataLink_->DataSet();
  // Bof and Eof together while browsing mean an empty dataset. There is no record to edit, so
  // changing a cell would need a new one, and dgAllowInsert has to permit that.
  if (dataSet && dataSet->State() == dsBrowse && dataSet->Bof() && dataSet->Eof() &&
      !keyOptions_.Contains(dgAllowInsert))
    return false;
  if (readOnly_ || !dataLink_->Active() || dataLink_->ReadOnly() || dataLink_->FieldCount() == 0) return false;
  TField* field = SelectedField();
  if (!field) return false;
  // A calculated field can fail CanModify, so editCalculated_ gives it a way past that test,
  // provided the field is not marked read-only.
  const bool editableCalculated = editCalculated_ && field->Calculated() && !field->ReadOnly();
  if (!field->CanModify() && !editableCalculated) return false;
  if (ColumnByIndex(GetSelectedIndex())->ReadOnly()) return false;
  dataLink_->Edit();
  // UpdateData skips the write unless the link is marked modified, so the mark is set as soon as
  // editing has begun.
  if (dataLink_->Editing()) dataLink_->MarkModified();
  return dataLink_->Editing();
}

Integer TwwCustomDBGrid::GetEditLimit() {
  TField* field = SelectedField();
  // Zero stands for no limit: TypeUnderPicture tests MaxLength() > 0 before it compares lengths. A
  // string field of size 20 gives 20.
  return field && field->DataType() == ftString ? field->Size() : 0;
}

String TwwCustomDBGrid::GetEditMask(Integer ACol, Integer) {
  TField* field = GetColumnField(DataColumnIndex(ACol));
  return field ? field->EditMask() : String();
}

String TwwCustomDBGrid::GetEditText(Integer ACol, Integer) {
  TField* field = GetColumnField(DataColumnIndex(ACol));
  // editText_ starts as the field's own text, so WriteEditText can later tell by comparison
  // whether the user changed it.
  editText_ = field ? field->Text() : String();
  return editText_;
}

// The text is just held here; the field receives it in WriteEditText.
void TwwCustomDBGrid::SetEditText(Integer, Integer, const String& Value) { editText_ = Value; }

TInplaceEdit* TwwCustomDBGrid::CreateEditor() { return new TwwInplaceEdit(this); }

// --- Writing the edited text ------------------------------------------------------------------

void TwwCustomDBGrid::UpdateData() {
  if (dataLink_->Modified()) WriteEditText();
}

void TwwCustomDBGrid::WriteEditText() {
  TDataSet* dataSet = dataLink_->DataSet();
  auto* editor = dynamic_cast<TwwInplaceEdit*>(InplaceEditor());
  TField* field = SelectedField();
  // Text that breaks the picture stops the write unless the picture allows an invalid exit. The
  // dataset's handler, when there is one, takes the place of the raised error, and in both cases
  // the field keeps its old value.
  if (editor && editor->HasPictureMask() && dataLink_->Modified() &&
      !editor->ValidateEditText(editor->EditText()) && !editor->Picture()->AllowInvalidExit()) {
    if (TwwInvalidValueEvent handler = GetOnInvalidValueProp(dataSet)) handler(dataSet, field);
    else RaiseMaskValidationError(field);
    return;
  }
  if (!field) return;
  // The flag covers the whole assignment and is lowered on both ways out. The exception is passed
  // on so that a caller such as CMExit can keep the focus in the grid.
  writingEditText_ = true;
  try {
    // The marker starts true when the text equals the field's, and DoFieldChanged runs if it is
    // false after the write.
    SetFieldChangedMarker(field->Text() == editText_);
    TDateTime date = 0;
    // Text that looks like a date and also parses is stored as a date value; other text is left to
    // the field's own conversion in SetText.
    if (field->DataType() == ftDateTime && IsDateText(editText_) && TryTextToDate(editText_, date))
      field->SetAsDateTime(date);
    else
      field->SetText(editText_);
  } catch (...) {
    writingEditText_ = false;
    throw;
  }
  writingEditText_ = false;
  if (!FieldChangedMarker()) DoFieldChanged(field);
}

// --- Esc ---------------------------------------------------------------------------------------

void TwwGridDataLink::Reset() {
  // An unwritten cell edit is dealt with alone, and the dataset's Cancel is not reached, so
  // changes already made to other fields stay.
  if (modified_) {
    RecordChanged(nullptr);
    return;
  }
  TDataSet* dataSet = DataSet();
  if (!dataSet) return;
  const bool editing = dataSet->State() == dsEdit || dataSet->State() == dsInsert;
  // The question is put when the record holds changes; an answer other than Yes leaves them in
  // place.
  if (editing && dataSet->Modified() &&
      MessageDlg(GlobalIntl->UserMessages()->wwDBGridDiscardChanges, mtConfirmation, {mbYes, mbNo}) != mrYes)
    return;
  dataSet->Cancel();
}

// --- Focus leaving ----------------------------------------------------------------------------

void TwwCustomDBGrid::CMExit(TMessage& Message) {
  if (dataLink_->Active()) {
    TDataSet* dataSet = dataLink_->DataSet();
    try {
      // A new record in which nothing was typed is dropped. Both Modified tests are needed,
      // because text still in the editor has not reached the dataset yet.
      if (options_.Contains(dgCancelOnExit) && dataSet->State() == dsInsert && !dataSet->Modified() &&
          !dataLink_->Modified() && CanCancelOnExit())
        dataSet->Cancel();
      else
        dataLink_->UpdateRecord();
    } catch (...) {
      // The user hears why the grid keeps the focus; the record stays as it was typed.
      Application->HandleException(std::current_exception());
      TCustomForm* form = GetParentForm(this);
      // A focused control inside the grid, such as the cell editor, is preferred to the grid
      // itself, so typing can go on where it stopped.
      TWinControl* keep = form ? form->FocusedControl() : nullptr;
      if (keep && ContainsControl(keep) && keep->CanFocus()) keep->SetFocus();
      else if (CanFocus()) SetFocus();
      // Returning here skips the inherited exit handling.
      return;
    }
  }
  KOVAR_INHERITED_MESSAGE(Message);
}
