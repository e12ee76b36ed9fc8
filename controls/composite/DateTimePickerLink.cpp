// The date-time picker's data link, focus and clipboard (DateTimePicker.h).
#include "controls/composite/DateTimePicker.h"

#include <cmath>

#include "controls/foundation/DateScanners.h"
#include "controls/foundation/WindowQueries.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Application.h"
#include "platform/gui/Screen.h"
#include "platform/runtime/DateUtils.h"

// --- the data link ---------------------------------------------------------------------------

void TwwDBCustomDateTimePicker::DataChange(TObject*) {
  TField* field = Field();
  if (!field) {
    // With no field the text goes to the left. It is redrawn only when a data source or field name
    // is set, so a picker with neither keeps what it shows.
    fieldAlignment_ = taLeftJustify;
    if (DataSource() || !DataField().empty()) {
      RefreshText();
      if (Focused()) SetCaretHidden(false);
    }
    return;
  }
  // The old text is emptied before the new alignment is stored; the branches below then supply the
  // text again.
  if (field->Alignment() != fieldAlignment_) {
    ShowText(String());
    fieldAlignment_ = field->Alignment();
  }
  const TDataSetState state = DataSource()->State();
  if (field->IsNull()) {
    SetDateTime(0);
    ShowText(String());
    SetCaretHidden(false);
    if (state == dsBrowse || state == dsInsert) {
      currentSection_ = 1;
      SelectAll();
    }
  } else {
    // A field with a value is shown in any state, but the section goes back to the first only in
    // dsBrowse. While the record is being edited, the user's place in the text stays.
    value_ = field->AsDateTime();
    ShowText(GetDisplayText(value_));
    if (state == dsBrowse) {
      currentSection_ = 1;
      SelectAll();
    }
    Invalidate();
  }
  if (Text().empty()) {
    ShowText(GetDisplayText(field->AsDateTime()));
    SetCaretHidden(false);
  }
}

void TwwDBCustomDateTimePicker::UpdateData(TObject*) {
  TField* field = Field();
  // An unmodified picker writes nothing, so passing through it leaves the record alone.
  if (ReadOnly() || !Modified() || !field) return;
  if (!dataLink_->Editing() && !field->Calculated() && !field->Lookup()) return;
  // Zero means that no candidate is waiting. A waiting one replaces value_ before anything is
  // composed or written.
  if (candidateValue_ != 0) {
    value_ = candidateValue_;
    candidateValue_ = 0;
  }
  if (ShowsDateOnly()) {
    SetDateTime(value_);
    // Only the date is the picker's; the time comes from the field. With 5 March 14:30 stored and
    // 9 March picked, 9 March 14:30 is written.
    value_ = ComposePickerDateTime(DateOf(value_), TimeOf(field->AsDateTime()));
    if (value_ == 0) blank_ = true;
  } else if (IsTimeKind()) {
    value_ = ComposePickerDateTime(DateOf(field->AsDateTime()), TimeOf(value_));
    // Zero alone cannot tell midnight from nothing, so the text decides: empty clears the field,
    // anything else writes the zero time.
    if (value_ == 0 && Text().empty()) field->Clear();
    else field->SetAsDateTime(value_);
    return;
  }
  // A zero value clears the field only if blank_ was set, as WMCut does; otherwise the field is
  // left as it is.
  if (value_ != 0) field->SetAsDateTime(value_);
  else if (blank_) field->Clear();
}

void TwwDBCustomDateTimePicker::CommitRecord() {
  const bool wasModified = Modified();
  try {
    dataLink_->UpdateRecord();
  } catch (...) {
    // After a failed write the user is put back on the value with the modified mark restored, so
    // the next exit tries again. The rethrow also stops CMExit before it gives up the focused
    // state.
    SelectSection(value_);
    SetFocus();
    SetModified(wasModified);
    throw;
  }
}

// --- focus -----------------------------------------------------------------------------------

void TwwDBCustomDateTimePicker::CMEnter(TMessage& Message) {
  SetEditRect();
  SetFocused(true);
  if (IsInGrid(this)) currentSection_ = 1;
  if (FieldIsNull()) {
    ShowText(String());
  } else {
    valueAtFocusEntry_ = value_;
    ShowText(GetDisplayText(value_));
    SelectSection(value_);
  }
  KOVAR_INHERITED_MESSAGE(Message);
  if (value_ != 0 && !Text().empty()) {
    Invalidate();
    if (!openedFromButton_) SelectAll();
  }
  // Without a field, only changes made during this stay may count as modified when CMExit tests
  // the mark.
  if (!Field()) SetModified(false);
  if (buttonEffects_->Flat()) button_->Invalidate();
  if (IsPickerTransparent()) {
    // The see-through style is dropped from the live window while the picker is edited. CMExit
    // brings it back by recreating the window.
    frame_->SetTransparentWindow(false);
    if (HandleAllocated()) SetStyleWord(GWL_EXSTYLE, StyleWord(GWL_EXSTYLE) & ~WS_EX_TRANSPARENT);
    Invalidate();
  }
  if (frame_->IsFrameActive()) Invalidate();
}

void TwwDBCustomDateTimePicker::WMSetFocus(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  if (!IsInGrid(this) && !FieldIsNull() && !Text().empty() && !digitsPending_) SetCaretHidden(true);
}

void TwwDBCustomDateTimePicker::CMExit(TMessage& Message) {
  // Leaving the picker takes the open calendar's date.
  CloseUp(true);
  // Closing the calendar and taking typed digits can both change the value, so they precede the
  // test of Modified().
  CommitTypedDigits();
  if (Modified()) CommitRecord();
  KOVAR_INHERITED_MESSAGE(Message);
  // The calendar window goes later, once the messages of leaving have passed.
  if (calendar_ && HandleAllocated()) PostMessage(Handle(), DestroyCalendarMessage(), 0, 0);
  SetFocused(false);
  if (buttonEffects_->Flat()) button_->Invalidate();
  if (IsPickerTransparent()) {
    // The flag must be set before RecreateWnd, because CreateParams reads it to choose the window
    // style. The new window then needs its formatting rectangle again.
    frame_->SetTransparentWindow(true);
    RecreateWnd();
    SetEditRect();
  }
  if (frame_->IsFrameActive()) Invalidate();
}

void TwwDBCustomDateTimePicker::WMKillFocus(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  // A title menu of the calendar takes the keyboard while it shows; the calendar stays open.
  if (calendar_ && calendar_->IsPopupMenuShowing()) return;
  CloseUp(true);
}

void TwwDBCustomDateTimePicker::CMCancelMode(TMessage& Message) {
  auto* sender = reinterpret_cast<TControl*>(Message.LParam);
  // A press on the picker's own button or its panel must not close the calendar here; it only
  // settles digits still being typed.
  if (sender && (sender == button_ || sender == btnControl_)) CommitTypedDigits();
  else CloseUp(true);
}

// --- actions and clipboard -------------------------------------------------------------------

bool TwwDBCustomDateTimePicker::ExecuteAction(TBasicAction* Action) {
  // The edit control gets the action first; only what it declines is offered to the data source.
  if (TCustomEdit::ExecuteAction(Action)) return true;
  TDataSource* source = DataSource();
  if (!Action || !source || !Action->HandlesTarget(source)) return false;
  Action->ExecuteTarget(source);
  return true;
}

bool TwwDBCustomDateTimePicker::UpdateAction(TBasicAction* Action) {
  if (TCustomEdit::UpdateAction(Action)) return true;
  TDataSource* source = DataSource();
  if (!Action || !source || !Action->HandlesTarget(source)) return false;
  Action->UpdateTarget(source);
  return true;
}

void TwwDBCustomDateTimePicker::WMCut(TMessage& Message) {
  EditField();
  if (!CanModify()) {
    // Only a copy: cutting the text of a value that cannot change would leave a text the value
    // does not have and a modified mark whose write the field refuses on leaving.
    Perform(WM_COPY);
    return;
  }
  KOVAR_INHERITED_MESSAGE(Message);
  // Whatever part was selected, the whole value goes. The zero value together with blank_ makes
  // UpdateData clear the field.
  SetDateTime(0);
  ShowText(String());
  Repaint();
  SetCaretHidden(false);
  currentSection_ = 1;
  blank_ = true;
  SetModifiedFlag(true);
}

void TwwDBCustomDateTimePicker::WMPaste(TMessage& Message) {
  if (!CanModify()) return;
  dataLink_->Edit();
  const String before = Text();
  const TDateTime valueBefore = value_;
  // Selecting everything makes the paste replace the whole text, so the parsing below never sees a
  // mix of old and new.
  SelectAll();
  KOVAR_INHERITED_MESSAGE(Message);
  bool accepted = false;
  try {
    const String& pasted = Text();
    if (IsTimeKind()) {
      const TDateTime time = TextToTime(pasted);
      if (time != 0) {
        SetDateTime(time);
        accepted = true;
      }
    } else {
      TDateTime value = TextToDateTime(pasted);
      // If the first reading yields no date part, the text is read once more as a plain date. A
      // result still without a date is refused.
      if (DateOf(value) == 0) value = TextToDate(pasted);
      if (DateOf(value) != 0) {
        SetDateTime(value);
        accepted = true;
      }
    }
  } catch (const Exception&) {
    ShowText(before);
  }
  if (!accepted) {
    // The paste emptied or replaced the text for a moment; a refused one loses nothing.
    value_ = valueBefore;
    MessageBeep(0);
  }
  // The text is built again from value_, so an accepted paste appears in the picker's own format
  // and not as it was typed elsewhere.
  RefreshText();
  SelectSection(value_);
  SetModifiedFlag(true);
}
