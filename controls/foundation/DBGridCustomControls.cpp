// Edit controls over the data grid's cells: an edit of the form (or of a frame on it, or of the
// dataset's owner) named by a ControlType line, or the grid's own date-time picker for date-time
// fields. The grid moves the control in once, binds it to its data and the line's field, lays it
// exactly over the current cell while the grid has the focus and hands it the keys typed there.
#include <array>

#include "controls/foundation/ClassNames.h"
#include "controls/foundation/CompositeClassSlots.h"
#include "controls/foundation/DBGrid.h"
#include "controls/foundation/DataSetProps.h"
#include "controls/foundation/EditControlTypes.h"
#include "controls/foundation/EditKeys.h"
#include "controls/foundation/SelectedLines.h"
#include "controls/foundation/SettingLines.h"
#include "controls/foundation/WindowQueries.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/DateTimeFields.h"
#include "platform/data/Fields.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Messages.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Strings.h"

namespace {

// A control whose parent form shows one record's fields belongs to that form alone.
bool SitsOnRecordViewForm(TControl* Control) {
  TCustomForm* form = GetParentForm(Control);
  return form && InheritsFromClassName(form, "TwwRecordViewForm");
}

// A null field gives false, because dynamic_cast hands a null pointer through. PlaceDateTimePicker
// relies on this when no field is selected.
bool IsDateTimeField(TField* Field) { return dynamic_cast<TDateTimeField*>(Field) != nullptr; }

// Runs Send while the keyboard state shows Key and ExtraKey (when not 0) pressed; the state is
// as it was afterwards.
template <class TSend>
void WithKeysPressed(Word Key, Word ExtraKey, TSend Send) {
  // In a keyboard state byte the high bit means the key is down and the low bit that it is toggled
  // on.
  constexpr Byte kPressed = 0x81;
  std::array<Byte, 256> saved{};
  GetKeyboardState(saved);
  // The pressed keys go into a copy, so the saved state stays as it was read and can be put back
  // whole. The mask keeps the index inside the 256 entries.
  std::array<Byte, 256> held = saved;
  held[Key & 0xFF] = kPressed;
  if (ExtraKey != 0) held[ExtraKey & 0xFF] = kPressed;
  SetKeyboardState(held);
  try {
    Send();
  } catch (...) {
    // The changed state must not outlive the call: if Send throws, the keys would otherwise go on
    // looking pressed to later code on this thread.
    SetKeyboardState(saved);
    throw;
  }
  SetKeyboardState(saved);
}

}  // namespace

// --- Finding the controls ----------------------------------------------------------------------

TCustomEdit* TwwDBGrid::FindEditControl(const String& Name) {
  // The search starts at the owner form or frame, or by default at the form the grid sits on. With
  // neither, or with an empty name, the result is null, so callers have to check it.
  TComponent* root = nullptr;
  if (editControlOptions_.Contains(ecoSearchOwnerForm)) root = GetOwnerFormOrFrame(this);
  else root = GetParentForm(this);
  if (!root || Name.empty()) return nullptr;
  const size_t dot = Name.find('.');
  TComponent* found = nullptr;
  if (dot == String::npos) {
    found = root->FindComponent(Name);
  } else {
    // For "Frame1.Edit1", Edit1 is looked up in the frame Frame1. If the root has no frame of that
    // name, Edit1 is looked up in the owner of the dataset and the part before the dot no longer
    // counts. A frame that is found but lacks Edit1 gives null, without trying the dataset's
    // owner.
    const String before = Name.substr(0, dot), after = Name.substr(dot + 1);
    if (after.empty()) return nullptr;
    TComponent* frame = root->FindComponent(before);
    TDataSet* dataSet = DataLink()->DataSet();
    if (frame && InheritsFromClassName(frame, "TCustomFrame")) found = frame->FindComponent(after);
    else if (dataSet && dataSet->Owner()) found = dataSet->Owner()->FindComponent(after);
  }
  // A component of the right name that is not an edit ends up as null here, the same as one not
  // found.
  return dynamic_cast<TCustomEdit*>(found);
}

// Walks the ControlType lines, whose items are field name, type and control name. The first line
// that matches the field and has an edit control type decides: if its control is missing or sits
// on a record view form, the result is null and later lines for the same field are not tried.
TCustomEdit* TwwDBGrid::NamedEditControl(TField* Field) {
  if (!Field || !CustomControlsEnabled()) return nullptr;
  TStrings* lines = ControlTypeList();
  for (Integer i = 0; lines && i < lines->Count(); ++i) {
    const std::vector<String> items = SplitSettingLine(lines->Strings(i), kListItemSeparator);
    // Field names match ignoring case here as everywhere else, so a line that makes the cell a
    // control cell always finds its control.
    if (items.size() < 2 || !SameText(items[0], Field->FieldName()) || !IsEditControlTypeName(items[1])) continue;
    TCustomEdit* control = FindEditControl(SettingItem(items, 2));
    return control && !SitsOnRecordViewForm(control) ? control : nullptr;
  }
  return nullptr;
}

// True as soon as a picker could be made, not only once it exists. IsControlCell can therefore
// report a date-time cell as a control cell before PlaceDateTimePicker has created the picker.
bool TwwDBGrid::PickerServes(TField* Field) const {
  return IsDateTimeField(Field) && !editControlOptions_.Contains(ecoDisableDateTimePicker) &&
         (dateTimePicker_ || CompositeClassSlots().GridDateTimePicker);
}

// A named control wins over the picker, so a date-time field with its own ControlType line keeps
// that control. The picker is returned only once it has been created. When the result is false,
// Control is left untouched, which is why callers start it at null.
bool TwwDBGrid::GetCustomControl(Integer ACol, Integer ARow, TCustomEdit*& Control) {
  if (!CustomControlsEnabled() || !IsDataCell(ACol, ARow)) return false;
  TField* field = GetColumnField(DataColumnIndex(ACol));
  if (!field) return false;
  if (TCustomEdit* named = NamedEditControl(field)) {
    Control = named;
    return true;
  }
  if (dateTimePicker_ && PickerServes(field)) {
    Control = dateTimePicker_;
    return true;
  }
  return false;
}

// True means that the column is of the RichEdit type, not that its control was found: Control may
// then still be null and has to be checked before use.
bool TwwDBGrid::FindRichEditControl(Integer ACol, Integer ARow, TCustomEdit*& Control) {
  TField* field = IsDataCell(ACol, ARow) ? GetColumnField(DataColumnIndex(ACol)) : nullptr;
  if (!field) return false;
  String type, parameter;
  GetControlInfo(field->FieldName(), type, parameter);
  if (!SameText(type, "RichEdit")) return false;
  // Only the part of the parameter before the first separator is the control's name. Without a
  // separator, find gives npos and substr takes the whole parameter.
  Control = FindEditControl(parameter.substr(0, parameter.find(kListItemSeparator)));
  return true;
}

// With custom controls switched off, an edit control type is blanked, so callers such as
// IsControlCell treat the cell as one without a control. Other types, such as CheckBox, pass
// through unchanged.
void TwwDBGrid::GetControlInfo(const String& FieldName, String& AControlType, String& Parameter) {
  TwwCustomDBGrid::GetControlInfo(FieldName, AControlType, Parameter);
  if (!CustomControlsEnabled() && IsEditControlTypeName(AControlType)) AControlType.clear();
}

bool TwwDBGrid::IsControlCell(Integer ACol, Integer ARow) {
  if (!IsDataCell(ACol, ARow)) return false;
  TField* field = GetColumnField(DataColumnIndex(ACol));
  if (!field) return false;
  String type, parameter;
  GetControlInfo(field->FieldName(), type, parameter);
  if (SameText(type, "Bitmap") || SameText(type, "ImageIndex") || SameText(type, "CheckBox")) return true;
  // A named control that cannot be found leaves the cell to the in-place editor.
  if (IsEditControlTypeName(type)) return NamedEditControl(field) != nullptr;
  // Without the picker's class a date-time cell keeps the in-place editor.
  return PickerServes(field);
}

// --- Moving the controls in ----------------------------------------------------------------------

void TwwDBGrid::AttachCustomControls() {
  // At run time the controls are moved in once; in the designer the work is repeated at each call.
  // The checks on the next line return before the flag is set, so a call that comes too early, say
  // while loading, leaves the work to a later call.
  if (customControlsAttached_ && !IsDesigning()) return;
  if (!DataLink()->DataSet() || IsLoading() || !loaded_ || !CustomControlsEnabled()) return;
  TStrings* lines = ControlTypeList();
  for (Integer i = 0; lines && i < lines->Count(); ++i) {
    const std::vector<String> items = SplitSettingLine(lines->Strings(i), kListItemSeparator);
    if (items.size() < 2 || !(IsEditControlTypeName(items[1]) || items[1] == "RichEdit")) continue;
    TCustomEdit* control = FindEditControl(SettingItem(items, 2));
    if (!control || SitsOnRecordViewForm(control) || (DataSource() && DataSource()->IsDesigning())) continue;
    // Hidden before the change of parent, so that it does not appear inside the grid at its old
    // coordinates. DrawCustomControl shows it once its cell is current. The owner does not change,
    // so FindEditControl still finds the control by name afterwards.
    control->Hide();
    control->SetParent(this);
    SetDataSourceProp(control, DataSource());
    SetDataFieldProp(control, items[0]);
    control->SetCtl3D(false);
    control->SetFont(Font());
    SetBorderStyleProp(control, false);
  }
  // Set even when lines were skipped or their controls not found. Such lines are not tried again
  // at run time until ReapplyCustomControls clears the flag.
  customControlsAttached_ = true;
}

// The flag has to be cleared first, or AttachCustomControls would return at once at run time.
void TwwDBGrid::ReapplyCustomControls() {
  customControlsAttached_ = false;
  AttachCustomControls();
  LayoutChanged();
}

// Binds the control to the selected field, whereas AttachCustomControls binds it to the field of
// its line. This lets the one picker serve several date-time columns in turn. Parent, data source
// and field are set only where they differ, so a control already bound is not bound anew. Without
// a selected field the field name becomes empty.
void TwwDBGrid::AttachEditControl(TCustomEdit* Control) {
  if (!Control) return;
  if (Control->Parent() != this) Control->SetParent(this);
  if (GetDataSourceProp(Control) != DataSource()) SetDataSourceProp(Control, DataSource());
  TField* field = SelectedField();
  const String fieldName = field ? field->FieldName() : String();
  if (!SameText(GetDataFieldProp(Control), fieldName)) SetDataFieldProp(Control, fieldName);
  Control->SetCtl3D(false);
  SetBorderStyleProp(Control, false);
}

TCustomEdit* TwwDBGrid::CreateDateTimePicker() {
  TClass pickerClass = CompositeClassSlots().GridDateTimePicker;
  if (!pickerClass) return nullptr;
  // The unique_ptr destroys the new object if it turns out not to be an edit, and null is
  // returned. Otherwise release gives it up, so that it outlives this method.
  std::unique_ptr<TObject> made(pickerClass->NewInstance(this));
  auto* picker = dynamic_cast<TCustomEdit*>(made.get());
  if (picker) made.release();
  return picker;
}

void TwwDBGrid::DoCreateDateTimePicker() {
  if (OnCreateDateTimePicker) OnCreateDateTimePicker(this, dateTimePicker_);
}

void TwwDBGrid::PlaceDateTimePicker() {
  if (IsDesigning()) return;
  TCustomEdit* control = nullptr;
  // A named control is dealt with here and the method ends, so no picker is made for its column.
  // If GetCustomControl returns the picker itself, the code goes on below to bind it to the new
  // field.
  if (GetCustomControl(Col(), Row(), control) && control != dateTimePicker_) {
    if (Editable()) AttachEditControl(control);
    return;
  }
  TField* field = SelectedField();
  if (!PickerServes(field)) return;
  // The picker is made when the first cell that needs it is entered. FreeNotification lets
  // Notification clear the pointer if the picker is destroyed elsewhere; the next call would then
  // create another.
  if (!dateTimePicker_) {
    dateTimePicker_ = CreateDateTimePicker();
    if (!dateTimePicker_) return;
    dateTimePicker_->FreeNotification(this);
    DoCreateDateTimePicker();
  }
  // Set again at each placing, because the same picker moves between columns: it is read-only if
  // either the field or the column is.
  SetOrdPropByName(dateTimePicker_, "ReadOnly", field->ReadOnly() || ColumnByIndex(GetSelectedIndex())->ReadOnly());
  // Hidden while it is bound to the new field; the next draw of the current cell lays it in place
  // and shows it.
  dateTimePicker_->Hide();
  AttachEditControl(dateTimePicker_);
  dateTimePicker_->Perform(WM_SIZE, 0, 0);
}

void TwwDBGrid::Notification(TComponent* AComponent, TOperation Operation) {
  TwwCustomDBGrid::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Two separate tests, not an else: when the picker is the current control, both pointers hold
  // the same object and both must be cleared.
  if (AComponent == currentCustomControl_) currentCustomControl_ = nullptr;
  if (AComponent == dateTimePicker_) dateTimePicker_ = nullptr;
}

// --- Placing the control over the current cell -------------------------------------------------

bool TwwDBGrid::DrawCustomControl(TCustomEdit* Control, Integer ACol, Integer ARow, const TRect& ARect,
                                  TGridDrawState AState) {
  // Returns true when the control covers the cell, and DrawCell then skips its own painting. False
  // means that the cell has to be painted as usual.
  if (IsDesigning()) return false;
  if (Control != currentCustomControl_) {
    // The picker is watched for as long as the grid has it.
    if (currentCustomControl_ && currentCustomControl_ != dateTimePicker_)
      currentCustomControl_->RemoveFreeNotification(this);
    // The control is recorded and watched before it is shown, so that Notification can clear the
    // pointer if it is destroyed.
    currentCustomControl_ = Control;
    Control->FreeNotification(this);
  }
  const bool highlight = HighlightCell(DataColumnIndex(ACol), DataRowIndex(ARow), AState, String());
  // The window layer never mirrors a grid's canvas, so the cell stands where its rectangle says
  // also in a right-to-left layout, and so does its control.
  const TRect place = ARect;
  TCustomForm* form = GetParentForm(this);
  const bool alwaysShow = Options().Contains(dgAlwaysShowEditor);
  if (AState.Contains(gdSelected)) {
    if (Control->Parent() == this && form && form->ActiveControl() == Control) {
      // The user is typing in it: it only follows the cell.
      const TRect bounds = Control->BoundsRect();
      if (bounds.Left != place.Left || bounds.Right != place.Right) Control->SetBoundsRect(place);
    } else if (highlight && form && form->ActiveControl() == this) {
      // The grid has the focus, so the control is filled from the current record before it is
      // shown. A lookup combo gets the field's own value, other controls the text the grid would
      // show in the cell.
      TField* field = GetColumnField(DataColumnIndex(ACol));
      String text;
      if (field && InheritsFromClassName(Control, "TwwDBCustomLookupCombo")) text = field->AsString();
      else GetCellText(DataColumnIndex(ACol), text);
      leftAlignText_ = false;
      // Text and bounds are set only when they differ, which spares the control needless changes
      // at each repaint.
      if (Control->Text() != text) Control->SetText(text);
      if (Control->Parent() != this) {
        Control->SetParent(this);
        Control->SetCtl3D(false);
        SetBorderStyleProp(Control, false);
      }
      if (Control->BoundsRect() != place) Control->SetBoundsRect(place);
      if (!Control->Visible()) Control->Show();
      // Once the control has the focus, later draws take the branch above that leaves its text
      // alone.
      if (alwaysShow && Control->CanFocus()) Control->SetFocus();
      Control->Invalidate();
      customControlCol_ = ACol;
      customControlRow_ = ARow;
      return true;
    }
  }
  // Reached while the user types in the control, or when the grid does not have the focus. A
  // visible control exactly over the cell still counts as covering it; anywhere else the cell is
  // painted normally.
  if (Control->Visible() && Control->BoundsRect() == place) {
    Control->Invalidate();
    return true;
  }
  return false;
}

void TwwDBGrid::DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState) {
  TCustomEdit* control = nullptr;
  // A column whose field has left the grid's list keeps its place until the next layout; its
  // control is not brought back meanwhile.
  if (!drawingCell_ && ACol == Col() && ARow == Row() && Editable() && GetCustomControl(ACol, ARow, control) &&
      FieldStillShown(GetColumnField(DataColumnIndex(ACol))->FieldName())) {
    // Moving, showing or focusing the control can cause another draw before this one ends. The
    // flag makes such a nested call paint the cell plainly and not enter DrawCustomControl again,
    // and it is cleared on an exception too, or the control would not be laid out again.
    drawingCell_ = true;
    bool leftToControl = false;
    try {
      leftToControl = DrawCustomControl(control, ACol, ARow, ARect, AState);
    } catch (...) {
      drawingCell_ = false;
      throw;
    }
    drawingCell_ = false;
    if (leftToControl) return;
  }
  TwwCustomDBGrid::DrawCell(ACol, ARow, ARect, AState);
  if (DefaultDrawing()) DrawCellLines(ARect, ACol, ARow, AState);
}

void TwwDBGrid::HideCustomControl() {
  TCustomEdit* control = currentCustomControl_;
  if (!control || !control->Visible() || control->Parent() != this) return;
  // The focus goes back to the grid first, since hiding a focused control would leave the focus to
  // go elsewhere and the grid would stop getting keys.
  if (control->Focused() && CanFocus()) SetFocus();
  control->Hide();
}

bool TwwDBGrid::FieldStillShown(const String& FieldName) {
  TDataSet* dataSet = DataLink()->DataSet();
  if (!dataSet) return false;
  // What counts as shown depends on where the columns come from: the visible fields of the
  // dataset, or the lines of Selected. Without a dataset nothing is shown.
  if (UseTFields()) {
    TField* field = dataSet->FindField(FieldName);
    return field && field->Visible();
  }
  String item;
  return GetSelectedItem(Selected(), FieldName, 0, item);
}

void TwwDBGrid::HideControlOfDroppedField() {
  TCustomEdit* control = currentCustomControl_;
  TDataSet* dataSet = DataLink()->DataSet();
  // With the dataset closed its fields may be gone for the moment, so the control is not judged by
  // them.
  if (!control || !control->Visible() || !dataSet || !dataSet->Active()) return;
  if (!FieldStillShown(GetDataFieldProp(control))) control->Hide();
}

void TwwDBGrid::TopLeftChanged() {
  if (Options().Contains(dgRowSelect) && TopRow() != FixedRows()) {
    // SetTopRow can bring control back into this method. A nested call that still finds a
    // different top row returns here and does not set it again.
    if (inTopLeftChange_) return;
    inTopLeftChange_ = true;
    try {
      SetTopRow(FixedRows());
    } catch (...) {
      inTopLeftChange_ = false;
      throw;
    }
    inTopLeftChange_ = false;
  }
  TwwCustomDBGrid::TopLeftChanged();
  TCustomEdit* control = currentCustomControl_;
  if (!control || !control->Visible()) return;
  const TRect cell = CellRect(Col(), Row());
  // An empty rectangle means that the current cell is scrolled out of view, so there is nothing to
  // cover. If the cell has only moved, the control is hidden and the repaint lets DrawCell lay it
  // at the new place.
  if (cell.Width() <= 0 || cell.Height() <= 0) {
    HideCustomControl();
  } else if (control->BoundsRect() != cell) {
    HideCustomControl();
    Invalidate();
  }
}

void TwwDBGrid::Scroll(Integer Distance) {
  // The focus returns to the grid before the records move. DrawCustomControl then refills the
  // control with the new record's text; with the control still active it would only follow the
  // cell.
  if (Visible() && currentCustomControl_ && currentCustomControl_->Visible() && currentCustomControl_->Focused() &&
      CanFocus())
    SetFocus();
  TwwCustomDBGrid::Scroll(Distance);
}

void TwwDBGrid::ColExit() {
  TwwCustomDBGrid::ColExit();
  if (IsDesigning() || !currentCustomControl_) return;
  TCustomForm* form = GetParentForm(this);
  // The control is hidden only while the grid or the control itself is the form's active control.
  if (form && (form->ActiveControl() == this || form->ActiveControl() == currentCustomControl_)) HideCustomControl();
}

void TwwDBGrid::ColumnMoved(Integer FromIndex, Integer ToIndex) {
  // Hidden before the move, while the column it covers still has its old place.
  HideCustomControl();
  TwwCustomDBGrid::ColumnMoved(FromIndex, ToIndex);
}

void TwwDBGrid::ColEnter() {
  // The control is bound to the new column's field before the inherited code runs.
  PlaceDateTimePicker();
  TwwCustomDBGrid::ColEnter();
}

void TwwDBGrid::UpdateData() {
  TwwCustomDBGrid::UpdateData();
  // CM_EXIT is what a control receives when it loses the focus, so the control finishes its edit
  // as if it were left, while the focus stays where it is.
  if (currentCustomControl_ && currentCustomControl_->Visible()) currentCustomControl_->Perform(CM_EXIT);
}

void TwwDBGrid::CMExit(TMessage& Message) {
  // The focus is on its way out already: the control is only hidden.
  if (currentCustomControl_ && currentCustomControl_->Parent() == this) currentCustomControl_->Hide();
  TwwCustomDBGrid::CMExit(Message);
}

// --- Keys ----------------------------------------------------------------------------------------

void TwwDBGrid::SendKeyDown(HWND Window, Word Key, Word ExtraKey) {
  // SendMessage returns only after the window has handled the key, so the altered keyboard state
  // holds for the whole handling. The last argument is a repeat count of 1.
  WithKeysPressed(Key, ExtraKey, [&] { SendMessage(Window, WM_KEYDOWN, Key, 1); });
}

bool TwwDBGrid::SendAltDownToCellControl(Word& Key, TShiftState Shift) {
  TCustomEdit* control = nullptr;
  if (Key != VK_DOWN || !Shift.Contains(ssAlt) || !GetCustomControl(Col(), Row(), control)) return false;
  if (control->Visible()) {
    control->SetFocus();
    // The key data carries Alt as well as the keyboard state: a posted key reads its shift
    // state from its data, and an edit in a grid hands a plain Down to the grid.
    const HWND window = control->Handle();
    WithKeysPressed(VK_DOWN, VK_MENU, [window] {
      PostMessage(window, WM_KEYDOWN, VK_DOWN, 1 | AltMask);
      PostMessage(window, WM_KEYUP, VK_DOWN, 1 | AltMask);
    });
  }
  // The key is used up even when the control is hidden, so Alt+Down on a cell with its own control
  // goes no further.
  Key = 0;
  return true;
}

bool TwwDBGrid::PassKeyToCellControls(Word Key, TShiftState Shift) {
  TCustomEdit* control = nullptr;
  // True means that the cell has a control of its own, not that the key was sent: a hidden control
  // or a key that is not an edit key also gives true. F2 only moves the focus, while an edit key
  // is sent on as well, with Shift held if it was down.
  if (GetCustomControl(Col(), Row(), control)) {
    if (!control->Visible()) return true;
    if (Key == VK_F2) {
      control->SetFocus();
    } else if (IsEditKey(Key)) {
      control->SetFocus();
      SendKeyDown(control->Handle(), Key, Shift.Contains(ssShift) ? VK_SHIFT : 0);
    }
    return true;
  }
  if (!FindRichEditControl(Col(), Row(), control)) return false;
  if (Key == VK_F2 && control) SendKeyDown(control->Handle(), VK_F2, 0);
  InvalidateCell(Col(), Row());
  return true;
}

void TwwDBGrid::WMChar(TMessage& Message) {
  // Unsigned, so that a character such as 0xE4 compares as 228 and passes the test for 0x20 and
  // above; as a signed char it would be -28. Tab (9), Return (13) and Escape (27) fail the test
  // and go to the inherited handler.
  const auto code = static_cast<unsigned char>(Message.CharCode());
  if ((IsMemoCell(Col(), Row()) || (IsControlCell(Col(), Row()) && Editable())) && (code == '\b' || code >= 0x20)) {
    // The cell's own control types it; the grid never does.
    TCustomEdit* control = nullptr;
    if (GetCustomControl(Col(), Row(), control) && control->Visible()) {
      // The focus moves first and the character is posted after it, so the typed character is not
      // lost. If no control is visible, the character is dropped.
      control->SetFocus();
      PostMessage(control->Handle(), WM_CHAR, code, 1);
    }
    return;
  }
  KOVAR_INHERITED_MESSAGE(Message);
}

void TwwDBGrid::KeyPress(char& Key) {
  // Noted before the inherited call, which may set Key to 0; afterwards a swallowed return could
  // not be told from another swallowed key.
  const bool plainReturn = Key == '\r' && !Options().Contains(dgAlwaysShowEditor);
  TwwCustomDBGrid::KeyPress(Key);
  // A control over the cell that takes returns itself gets the key back.
  if (plainReturn && Key == 0 && !CanEditShow() && currentCustomControl_ && GetWantReturnsProp(currentCustomControl_))
    Key = '\r';
}

void TwwDBGrid::SendF2ToRichEditControl() {
  TCustomEdit* control = nullptr;
  if (FindRichEditControl(Col(), Row(), control) && control) SendKeyDown(control->Handle(), VK_F2, 0);
}

void TwwDBGrid::ShowHiddenControlAt(Integer ACol, Integer ARow) {
  TCustomEdit* control = nullptr;
  if (ACol != Col() || ARow != Row() || !GetCustomControl(ACol, ARow, control) || control->Visible()) return;
  // Update repaints at once, without waiting for the next paint message. That runs DrawCell, which
  // can show the control before this method returns.
  InvalidateCell(ACol, ARow);
  Update();
}

bool TwwDBGrid::HasNamedEditControl(TField* Field) { return NamedEditControl(Field) != nullptr; }
