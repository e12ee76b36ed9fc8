// The data-aware edit of DBEdit.h: binding, keys, grid hand-over, writing, focus, clipboard.
#include "controls/foundation/DBEdit.h"

#include <cmath>

#include "controls/foundation/CellPainting.h"
#include "controls/foundation/ClassNames.h"
#include "controls/foundation/ControlsFoundationRegistrations.h"
#include "controls/foundation/DBGridCore.h"
#include "controls/foundation/DataSetProps.h"
#include "controls/foundation/DateScanners.h"
#include "controls/foundation/FieldValues.h"
#include "controls/foundation/Intl.h"
#include "controls/foundation/WindowQueries.h"
#include "platform/components/ClassRegistry.h"
#include "platform/data/BlobFields.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/DateTimeFields.h"
#include "platform/data/StringFields.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Form.h"
#include "platform/gui/Grids.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TextDrawing.h"

namespace {

// The grid's own key handlers, which a cell editor passes keys to.
struct GridKeys : TWinControl {
  using TWinControl::KeyDown;
  using TWinControl::KeyPress;
};

// A null field gives false, so callers may pass Field() unchecked.
bool IsMemoField(const TField* field) { return dynamic_cast<const TMemoField*>(field) != nullptr; }

bool InLibraryGrid(const TControl* control) {
  return control->Parent() && InheritsFromClassName(control->Parent(), "TwwCustomDBGrid");
}

}  // namespace

TwwDBCustomEdit::TwwDBCustomEdit(TComponent* AOwner)
    : TwwCustomMaskEdit(AOwner), dataLink_(std::make_unique<TFieldDataLink>()) {
  TCustomEdit::SetReadOnly(true);  // until the field can be edited
  SetAutoSize(true);
  controlStyle_.Include(csReplicatable);
  dataLink_->OnDataChange = TNotifyEvent(this, &TwwDBCustomEdit::DataChange);
  dataLink_->OnEditingChange = TNotifyEvent(this, &TwwDBCustomEdit::EditingChange);
  dataLink_->OnUpdateData = TNotifyEvent(this, &TwwDBCustomEdit::UpdateData);
  SetUsePictureMask(true);
  extensionFlags_ = {Variant(0), Variant(false), Variant(true), Variant(false)};
}

TwwDBCustomEdit::~TwwDBCustomEdit() {
  Destroying();
  // The link's handlers are methods of this edit, so the source is detached while all members
  // still exist.
  dataLink_->SetDataSource(nullptr);
  DestroyHandle();
}

// --- binding ---------------------------------------------------------------------------------

TDataSource* TwwDBCustomEdit::DataSource() const { return dataLink_->DataSource(); }

void TwwDBCustomEdit::SetDataSource(TDataSource* Value) {
  // A new source closes the window for typing until the link reports editing and EditingChange
  // opens it.
  if (Value && Value != dataLink_->DataSource()) TCustomEdit::SetReadOnly(true);
  dataLink_->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
}

const String& TwwDBCustomEdit::DataField() const { return dataLink_->FieldName(); }

void TwwDBCustomEdit::SetDataField(const String& Value) {
  // This must run before the name changes, because it compares MaxLength with the size of the
  // field still bound.
  if (!ComponentState().Contains(csDesigning)) ResetFieldMaxLength();
  dataLink_->SetFieldName(Value);
}

bool TwwDBCustomEdit::DataReadOnly() const { return dataLink_->ReadOnly(); }

void TwwDBCustomEdit::SetDataReadOnly(bool Value) {
  dataLink_->SetReadOnly(Value);
  const bool hasDataSet = dataLink_->DataSource() && dataLink_->DataSource()->DataSet();
  // Turning read-only on while a dataset is attached leaves the window's own flag to
  // EditingChange. During loading it is left alone too, and Loaded settles it for an edit without
  // a field.
  if (!(Value && hasDataSet) && !ComponentState().Contains(csLoading)) TCustomEdit::SetReadOnly(Value);
}

TField* TwwDBCustomEdit::Field() const { return dataLink_->Field(); }

void TwwDBCustomEdit::ResetFieldMaxLength() {
  // The next field's size is taken only when MaxLength came from this one.
  if (auto* field = dynamic_cast<TStringField*>(Field()); field && MaxLength() == field->Size()) SetMaxLength(0);
}

void TwwDBCustomEdit::Notification(TComponent* AComponent, TOperation Operation) {
  TwwCustomMaskEdit::Notification(AComponent, Operation);
  if (Operation == opRemove && dataLink_ && AComponent == DataSource()) SetDataSource(nullptr);
}

void TwwDBCustomEdit::Loaded() {
  TwwCustomMaskEdit::Loaded();
  ResetFieldMaxLength();
  if (!Field() && !DataReadOnly()) TCustomEdit::SetReadOnly(false);
}

// The caller gets the address only; the edit goes on owning the link.
void TwwDBCustomEdit::CMGetDataLink(TMessage& Message) { Message.Result = reinterpret_cast<LRESULT>(dataLink_.get()); }

// This hides the base method of the same name. Code here that must not trigger the refresh calls
// TwwCustomMaskEdit::Picture() instead.
TwwDBPicture* TwwDBCustomEdit::Picture() {
  TwwDBPicture* picture = TwwCustomMaskEdit::Picture();
  picture->RefreshFromDataSet();
  return picture;
}

void TwwDBCustomEdit::SetPicture(TwwDBPicture* Value) {
  TwwDBPicture* picture = TwwCustomMaskEdit::Picture();
  picture->Assign(Value);
  if (UsesPictureMask() || !Field()) SetEditMask("");
  else SetEditMask(Field()->EditMask());
  // An empty mask is not written through, so assigning a blank picture leaves the dataset's line
  // as it was. The last argument keeps the line's value for the second flag.
  if (!picture->StoredMask().empty() && picture->UsesDataSetMask()) picture->WriteMaskToDataSet(true, true, false);
}

void TwwDBCustomEdit::SetUnboundAlignment(TAlignment Value) {
  if (unboundAlignment_ == Value) return;
  unboundAlignment_ = Value;
  Invalidate();
}

TAlignment TwwDBCustomEdit::EffectiveAlignment() const { return Field() ? Field()->Alignment() : unboundAlignment_; }

TwwEditDataType TwwDBCustomEdit::EditDataType() const {
  TField* field = Field();
  if (!field) return unboundDataType_;
  switch (field->DataType()) {
    case ftDate: return wwEdtDate;
    case ftTime: return wwEdtTime;
    case ftDateTime: return wwEdtDateTime;
    default: return wwDefault;
  }
}

// Setting is refused for a read-only link or field, while clearing goes through in every case.
// Only setting is reported to the link.
void TwwDBCustomEdit::MarkModified(bool Value) {
  if (Value) {
    if (dataLink_->ReadOnly() || (Field() && Field()->ReadOnly())) return;
    dataLink_->Modified();
  }
  SetModified(Value);
}

void TwwDBCustomEdit::BeginFieldEdit() { dataLink_->Edit(); }

bool TwwDBCustomEdit::EditCanModify() {
  TField* field = Field();
  if (!field) return true;
  const bool editing = dataLink_->Edit();
  // The link may refuse to edit a calculated or lookup field. Such a field still accepts changes
  // here when neither it nor the link is read-only and its dataset can be modified.
  if (!editing && IsCalcOrLookupField(field) && !field->ReadOnly() && !dataLink_->ReadOnly() &&
      field->DataSet() && field->DataSet()->CanModify())
    return true;
  return editing;
}

// The text is restored before the modified state is cleared, because Change marks an unbound edit
// as modified. Without a field the text comes from savedText_, taken when the edit was entered.
void TwwDBCustomEdit::Reset() {
  if (Field()) dataLink_->Reset();
  else TCustomEdit::SetText(savedText_);
  SelectAll();
  MarkModified(false);
  if (OnCheckValue) CheckPictureValue(TCustomEdit::Text());
}

void TwwDBCustomEdit::Change() {
  if (!Field()) MarkModified(true);
  // Text set by the picture code counts as the user's typing, so it sets the flag even though no
  // key reached the window.
  if (settingMaskedText_) SetModified(true);
  TwwCustomMaskEdit::Change();
}

void TwwDBCustomEdit::UpdateRecord() {
  // The state is taken before the attempt and put back after the failure handling. The rethrow
  // matters to CMExit, which then goes no further and leaves the edit entered.
  const bool modified = Modified();
  try {
    dataLink_->UpdateRecord();
  } catch (...) {
    SelectAll();
    SetFocus();
    SetModified(modified);
    throw;
  }
}

// --- the link's hooks ------------------------------------------------------------------------

void TwwDBCustomEdit::DataChange(TObject*) {
  TField* field = Field();
  if (!field) {
    SetEditMask("");
    TCustomEdit::SetText(ComponentState().Contains(csDesigning) ? Name() : String());
    return;
  }
  // When the alignment changes, the text is emptied first, so that setting the same non-empty text
  // again below still counts as a change.
  if (field->Alignment() != fieldAlignment_) {
    TCustomEdit::SetText("");
    fieldAlignment_ = field->Alignment();
  }
  if (!UsesPictureMask()) SetEditMask(field->EditMask());
  // The field's size is taken only while no limit is set. A field of size 20 makes MaxLength 20,
  // and ResetFieldMaxLength turns that 20 back into 0 before another field is bound. In the
  // designer the property stays untouched.
  if (!ComponentState().Contains(csDesigning) && dynamic_cast<TStringField*>(field) && MaxLength() == 0)
    SetMaxLength(field->Size());
  const bool memo = IsMemoField(field);
  // An entered edit that can be modified shows the field's editing text, otherwise the formatted
  // display text. Memos use the whole string in both cases. SetFocused relies on this choice when
  // it resets the link.
  if ((entered_ || memo) && dataLink_->CanModify()) TCustomMaskEdit::SetText(memo ? field->AsString() : field->Text());
  else TCustomMaskEdit::SetText(memo ? field->AsString() : field->DisplayText());
}

void TwwDBCustomEdit::EditingChange(TObject*) { TCustomEdit::SetReadOnly(!dataLink_->Editing()); }

void TwwDBCustomEdit::UpdateData(TObject*) {
  // This is the window's flag, which follows the link's editing state, so a record that is not
  // being edited is neither checked nor written.
  if (ReadOnly()) return;
  TField* field = Field();
  if (!field) return;
  if (UsesPictureMask()) {
    // The check comes before the Modified test, so unchanged text is validated too. A handler on
    // the dataset replaces the raised error, and if it returns normally the storing goes on.
    if (!CheckPictureValue(TCustomEdit::Text())) {
      if (TwwInvalidValueEvent handler = GetOnInvalidValueProp(field->DataSet())) handler(field->DataSet(), field);
      else RaiseMaskValidationError(field);
    }
  } else {
    ValidateEdit();
  }
  if (!Modified()) return;
  String value;
  GetValueToStore(value);
  if (IsMemoField(field)) {
    field->SetAsString(value);
    return;
  }
  // Calculated and lookup fields pass without an editing link, matching the exception in
  // EditCanModify.
  if (!dataLink_->Editing() && !IsCalcOrLookupField(field)) return;
  if (value.empty()) {
    field->SetText(value);
  } else if (dynamic_cast<TDateTimeField*>(field) && IsDateText(value)) {
    // Two-digit years of a date typed alone fall in 1950-2049, whatever the pickers use.
    TDateTime date = 0;
    if (TryTextToDateEpoch(value, date, 1950)) {
      // The first parse gives only the day under the 1950 rule, so the time is taken from a second
      // parse of the full text. If that gives a value ending in .75, the fraction 0.75, which is
      // 18:00, is added to the day.
      const TDateTime whole = TextToDateTime(value);
      field->SetAsDateTime(date + (whole - std::trunc(whole)));
    }
  } else {
    field->SetText(value);
  }
}

// --- keys ------------------------------------------------------------------------------------

void TwwDBCustomEdit::KeyPress(char& Key) {
  // The grid sees the key first and can change or clear it, since it is passed by reference.
  // GridKeys only makes the protected handler nameable; the call is virtual and reaches the grid's
  // own override.
  if (IsInGrid(this)) (Parent()->*(&GridKeys::KeyPress))(Key);
  if (Key == '\t') {
    Key = 0;
    return;
  }
  TField* field = Field();
  const auto code = static_cast<unsigned char>(Key);
  if (code >= 0x20 || Key == '\b') {
    TDataSource* source = DataSource();
    // With AutoEdit off, typing must not start an edit, so the key is dropped unless the dataset
    // is already editing or inserting.
    if (ReadOnly() && source && !source->AutoEdit() && source->State() != dsEdit && source->State() != dsInsert) {
      Key = 0;
      return;
    }
    if (!field) {
      if (DataReadOnly()) {
        Key = 0;
        return;
      }
      // An unbound edit has no link state to open its window, so the first typed key does it.
      TCustomEdit::SetReadOnly(false);
    } else if (IsCalcOrLookupField(field) && !DataReadOnly()) {
      TDataSet* dataSet = field->DataSet();
      if (field->ReadOnly() || !dataSet || !dataSet->CanModify()) {
        Key = 0;
        return;
      }
      // For these fields the dataset is put into edit state directly and the window is opened by
      // hand, rather than through the link.
      dataSet->Edit();
      TCustomEdit::SetReadOnly(false);
    }
  }
  // The date completion gives way to a picture that fills in text itself. Holding Ctrl (a negative
  // key state) also skips it, so a plain blank can still be typed.
  if (Key == ' ' && autoFillDate_ && !(UsesPictureMask() && TwwCustomMaskEdit::Picture()->AutoFill())) {
    BeginFieldEdit();
    if (GetKeyState(VK_CONTROL) >= 0 && CompleteDateTimeText(Key)) {
      if (OnCheckValue) CheckPictureValue(TCustomEdit::Text());
      return;
    }
  }
  TwwCustomMaskEdit::KeyPress(Key);
  if (Key == 0) {
    // A cleared key with keyHandled_ set means the text was changed on the key's behalf. Without
    // it the key was merely swallowed and the modified state stays.
    if (keyHandled_) MarkModified(true);
    return;
  }
  String shown;
  // The field judges characters only when the text is the stored value. If MapStoredToDisplay
  // finds a display form, the typed characters belong to that form and the field's rule does not
  // apply.
  if (!MapStoredToDisplay(TCustomEdit::Text(), shown) && field && static_cast<unsigned char>(Key) >= 0x20 &&
      !field->IsValidChar(Key)) {
    MessageBeep(0);
    Key = 0;
    return;
  }
  if (Key == '\b' || Key == 22 || Key == 24 || static_cast<unsigned char>(Key) >= 0x20) {
    dataLink_->Edit();
    MarkModified(true);
    // Without a caret the edit still starts, but the key is cleared so that the native window does
    // not type it.
    if (!HasCaret()) Key = 0;
  } else if (Key == '\r') {
    // Enter changes the text only when returns are wanted. Otherwise it is consumed inside a
    // library grid and passes on elsewhere.
    if (WantReturns()) {
      dataLink_->Edit();
      MarkModified(true);
    } else if (InLibraryGrid(this)) {
      Key = 0;
    }
  } else if (Key == 27) {
    // The old value comes back first, then a library grid takes the focus, so the exit that
    // follows finds nothing modified.
    Reset();
    Invalidate();
    Key = 0;
    if (InLibraryGrid(this)) Parent()->SetFocus();
  }
}

bool TwwDBCustomEdit::CaretAtStart() {
  const Integer length = static_cast<Integer>(TCustomEdit::Text().size());
  // A fully selected text counts as both start and end: with 5 characters, start 0 and length 5
  // satisfy this and CaretAtEnd. An empty text does so too.
  return SelStart() == 0 && (SelLength() == 0 || SelLength() == length);
}

bool TwwDBCustomEdit::CaretAtEnd() {
  const Integer length = static_cast<Integer>(TCustomEdit::Text().size());
  return (SelLength() == 0 && SelStart() == length) || (SelStart() == 0 && SelLength() == length);
}

void TwwDBCustomEdit::GridKeyDown(TWinControl* Grid, Word& Key, TShiftState Shift) {
  Grid->SetFocus();
  // The focus change can fail, for instance when leaving the edit raises or is refused, and the
  // grid must not move then. The key is cleared either way, so the edit does not act on it as
  // well.
  if (Grid->Focused()) (Grid->*(&GridKeys::KeyDown))(Key, Shift);
  Key = 0;
}

void TwwDBCustomEdit::KeyDown(Word& Key, TShiftState Shift) {
  auto* grid = dynamic_cast<TCustomGrid*>(Parent());
  // A memo keeps its navigation keys while it is being worked in. With the whole text selected, or
  // no text at all, it behaves like any other cell.
  const bool keepsKeys = IsMemoField(Field()) && SelLength() != static_cast<Integer>(TCustomEdit::Text().size());
  if (grid && !keepsKeys) {
    // Alt with Up or Down stays with the edit, as does Shift+Insert, which pastes. Plain Insert
    // and Ctrl+Delete are the grid's.
    const bool toGrid = (Key == VK_ESCAPE && Shift.Empty()) || Key == VK_PRIOR || Key == VK_NEXT ||
                        ((Key == VK_UP || Key == VK_DOWN) && !Shift.Contains(ssAlt)) ||
                        (Key == VK_INSERT && !Shift.Contains(ssShift)) ||
                        (Key == VK_DELETE && Shift.Contains(ssCtrl));
    if (toGrid) {
      GridKeyDown(grid, Key, Shift);
      return;
    }
    if (Key == VK_F2) {
      // The grid's event may replace the key. If it is still F2, the selection collapses to its
      // end: start 2 and length 3 put the caret at 5.
      grid->OnKeyDown.CallIfAssigned(grid, Key, Shift);
      if (Key == VK_F2) {
        if (HasCaret()) SetSelStart(SelStart() + SelLength());
        return;
      }
    }
    if (!HasCaret() && (Key == VK_END || Key == VK_HOME || Key == VK_LEFT || Key == VK_RIGHT)) {
      GridKeyDown(grid, Key, Shift);
      return;
    }
    // A grid that always shows its editor takes the caret keys that would leave the text.
    auto* libraryGrid = dynamic_cast<TwwCustomDBGrid*>(grid);
    if (libraryGrid && InheritsFromClassName(grid, "TwwDBGrid") &&
        libraryGrid->Options().Contains(dgAlwaysShowEditor)) {
      const bool ctrl = Shift.Contains(ssCtrl);
      // Ctrl hands the key over from anywhere in the text. Without it, Left and Home leave only
      // from the start, Right and End only from the end, so a freshly selected cell can be left in
      // both directions.
      if (((Key == VK_HOME || Key == VK_LEFT) && (ctrl || CaretAtStart())) ||
          ((Key == VK_END || Key == VK_RIGHT) && (ctrl || CaretAtEnd()))) {
        GridKeyDown(grid, Key, Shift);
        return;
      }
    }
    TCustomForm* form = GetParentForm(this);
    const bool otherActive = form && form->ActiveControl() != this;
    // The grid's event also sees keys the edit keeps, and may clear them, which the test below
    // honours. Enter and Tab are held back once another control is active.
    if (Key != 0 && !((Key == VK_RETURN || Key == VK_TAB) && otherActive)) grid->OnKeyDown.CallIfAssigned(grid, Key, Shift);
  } else if (IsInDataInspector(this) && (Key == VK_LEFT || Key == VK_RIGHT)) {
    (Parent()->*(&GridKeys::KeyDown))(Key, Shift);
  }
  if (Key == 0) return;
  TwwCustomMaskEdit::KeyDown(Key, Shift);
  // These two combinations change the text without passing through KeyPress, so the edit is
  // started here. An unbound edit only has its window opened.
  if ((Key == VK_DELETE && !Shift.Contains(ssShift)) || (Key == VK_INSERT && Shift == TShiftState{ssShift})) {
    if (Field()) {
      dataLink_->Edit();
      MarkModified(true);
    } else if (!DataReadOnly()) {
      TCustomEdit::SetReadOnly(false);
    }
  }
}

// The platform's multi-line edits never keep Enter and Escape from the form (their dialog code
// does not ask for every key), so those reach dialogs without being sent on.
void TwwDBCustomEdit::CNKeyDown(TMessage& Message) {
  if (!ComponentState().Contains(csDesigning)) {
    const Word key = Message.CharCode();
    // Enter without Ctrl is left to the text: the result 0 and the skipped inherited handling keep
    // it from being treated as a dialog key.
    if (WantReturns() && key == VK_RETURN && GetKeyState(VK_CONTROL) >= 0) {
      Message.Result = 0;
      return;
    }
    if (auto* grid = dynamic_cast<TCustomGrid*>(Parent());
        grid && ((key == VK_TAB && grid->Options().Contains(goTabs)) || key == VK_RETURN)) {
      // GridKeyDown clears the key it is given, so it gets a copy. The result 1 reports the key as
      // handled.
      Word k = key;
      GridKeyDown(grid, k, KeyDataToShiftState(Message.KeyData()));
      Message.Result = 1;
      return;
    }
  }
  KOVAR_INHERITED_MESSAGE(Message);
}

// --- clipboard -------------------------------------------------------------------------------

void TwwDBCustomEdit::WMCut(TMessage& Message) {
  // The edit has to start before the inherited cut, because the window stays read-only until the
  // link is editing.
  dataLink_->Edit();
  KOVAR_INHERITED_MESSAGE(Message);
  MarkModified(true);
  if (OnCheckValue) CheckPictureValue(TCustomEdit::Text());
}

void TwwDBCustomEdit::WMClear(TMessage& Message) {
  dataLink_->Edit();
  KOVAR_INHERITED_MESSAGE(Message);
  MarkModified(true);
}

void TwwDBCustomEdit::WMPaste(TMessage& Message) {
  if (!Field()) {
    // A read-only unbound edit ignores the paste, and a writable one is opened first.
    if (DataReadOnly()) return;
    TCustomEdit::SetReadOnly(false);
  }
  dataLink_->Edit();
  const Integer caret = SelStart();
  const auto before = static_cast<Integer>(TCustomEdit::Text().size());
  KOVAR_INHERITED_MESSAGE(Message);
  MarkModified(true);
  // Pasted text has not gone through the key-by-key check, so the picture is applied to the whole
  // text afterwards.
  ApplyPictureToText();
  // A caret found at 0 is moved behind the pasted text. With nothing selected, caret 2 in a text
  // of 4 that grows to 6 gives 2 + 6 - 4 = 4.
  if (SelStart() == 0) SetSelStart(caret + static_cast<Integer>(TCustomEdit::Text().size()) - before);
  if (OnCheckValue) CheckPictureValue(TCustomEdit::Text());
}

// --- focus -----------------------------------------------------------------------------------

void TwwDBCustomEdit::SetFocused(bool Value) {
  if (entered_ == Value) return;
  // The flag must change before the link is reset below, because DataChange uses it to choose
  // between editing and display text.
  entered_ = Value;
  UpdatePaintLayer();
  if (EffectiveAlignment() != taLeftJustify && !IsMasked()) Invalidate();
  if (Field()) {
    dataLink_->Reset();
  } else if (Value) {
    TCustomForm* form = GetParentForm(this);
    // This copy is what Reset restores in an edit without a field.
    if (Focused() || (form && form->ActiveControl() == this)) savedText_ = TCustomEdit::Text();
  }
}

void TwwDBCustomEdit::CMEnter(TMessage& Message) {
  SetEditRect();
  SetFocused(true);
  // While the left button is down the click places the caret, so the text is not selected.
  if (AutoSelect() && GetKeyState(VK_LBUTTON) >= 0) SelectAll();
  KOVAR_INHERITED_MESSAGE(Message);
  if (!HasCaret() || Frame()->Enabled()) Invalidate();
  if (IsEditTransparent() && HandleAllocated()) {
    Frame()->SetTransparentWindow(false);
    // On entry the style is removed in place. On exit the window is recreated instead, and
    // CreateParams adds the style again.
    SetStyleWord(GWL_EXSTYLE, StyleWord(GWL_EXSTYLE) & ~WS_EX_TRANSPARENT);
  }
}

void TwwDBCustomEdit::DoEnter() {
  TwwCustomMaskEdit::DoEnter();
  TwwCustomMaskEdit::Picture()->RefreshFromDataSet();
  if (InheritsFromClassName(Parent(), "TwwDBGrid")) SelectAll();
  // For an unbound edit, Modified therefore tells whether the text changed since it was entered.
  if (!Field()) SetModified(false);
}

void TwwDBCustomEdit::CMExit(TMessage& Message) {
  // Writing comes first: if it raises, the inherited exit and the state changes below are skipped.
  UpdateRecord();
  KOVAR_INHERITED_MESSAGE(Message);
  // With exitRefused_ set the edit still counts as entered, keeping its editing text, caret
  // position and opaque window.
  if (!exitRefused_) {
    SetFocused(false);
    SetSelStart(0);
  }
  if (!HasCaret() || Frame()->Enabled()) Invalidate();
  if (IsEditTransparent() && !exitRefused_) {
    Frame()->SetTransparentWindow(true);
    RecreateWnd();
  }
}

void TwwDBCustomEdit::WMSetFocus(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  if (!HasCaret()) SetCaretHidden(true);
}

void TwwDBCustomEdit::WMVScroll(TMessage& Message) {
  if (IsEditTransparent() && !entered_ && CanFocus()) SetFocus();
  KOVAR_INHERITED_MESSAGE(Message);
}

// --- window ----------------------------------------------------------------------------------

bool TwwDBCustomEdit::IsEditTransparent() {
  return Frame()->Transparent() && Frame()->IsFrameActive() && !IsDesigningForm(this);
}

void TwwDBCustomEdit::CreateParams(TCreateParams& Params) {
  TwwCustomMaskEdit::CreateParams(Params);
  if (Frame()->Enabled()) {
    // The frame object draws the border, so the window's own borders would double it.
    Params.Style &= ~WS_BORDER;
    Params.ExStyle &= ~WS_EX_CLIENTEDGE;
  }
  TRect r = ClientRect();
  r.Right -= GetButtonWidth();
  // The window does not exist yet at this point, so a small bitmap supplies the device context for
  // measuring the font.
  TBitmap measure(1, 1);
  measure.Canvas()->SetFont(Font());
  // When only one line fits, wrapped text would vanish below the edge, so it scrolls sideways
  // instead. Password characters work only in a single-line native edit, hence the dropped
  // multi-line style.
  if (FitsOneTextLine(measure.Canvas()->Handle(), r, DT_SINGLELINE)) {
    if (WordWrap()) Params.Style |= ES_AUTOHSCROLL;
    if (PasswordChar() && (BorderStyle() == bsNone || Frame()->Enabled())) Params.Style &= ~ES_MULTILINE;
  }
  if (IsEditTransparent() && Frame()->TransparentWindow()) Params.ExStyle |= WS_EX_TRANSPARENT;
}

void TwwDBCustomEdit::CreateWindowHandleDone() {
  TwwCustomMaskEdit::CreateWindowHandleDone();
  if (BorderStyle() == bsNone && AutoSize() && !IsInGrid(this)) Frame()->AdjustHeight();
  SetEditRect();
  // A parent that clips its children would not paint the area behind this edit, and nothing would
  // show through.
  if (IsEditTransparent()) ClearClipChildrenStyle(Parent());
  UpdatePaintLayer();
}

void TwwDBCustomEdit::SetEditRect() {
  TwwCustomMaskEdit::SetEditRect();
  // The look layer covers the edit window, so it is brought up to date whenever the text rectangle
  // is set.
  UpdatePaintLayer();
}

// --- the painting hooks ----------------------------------------------------------------------

void TwwDBCustomEdit::GetTextRect(TRect& Rect) {
  Rect = ClientRect();
  if (GetButtonWidth() > 0 && GetShowButton()) Rect.Right -= GetButtonWidth();
}

void TwwDBCustomEdit::DrawEditText(TCanvas* Canvas, const TRect& Rect, const String& Text, Integer X, Integer Y) {
  Canvas->TextRect(Rect, X, Y, Text);
}

void TwwDBCustomEdit::DrawFrame(TCanvas* Canvas) { DrawEditFrame(this, Frame(), Canvas, Focused()); }

void TwwDBCustomEdit::RaiseMaskValidationError(TField* Field) { GlobalIntl->RaiseMaskValidationError(this, Field); }

// The plain edit shows what it stores. An override that answers true also switches off the field's
// character check in KeyPress.
bool TwwDBCustomEdit::MapStoredToDisplay(const String&, String&) { return false; }

bool TwwDBCustomEdit::IsPictureStored() const {
  const TwwDBPicture* picture = TwwCustomMaskEdit::Picture();
  return !(picture->UsesDataSetMask() && picture->PictureMask().empty());
}

// --- published -------------------------------------------------------------------------------

void TwwDBCustomEdit::Publish(TPublisher<TwwDBCustomEdit>&) {}

void TwwDBEdit::Publish(TPublisher<TwwDBEdit>& p) {
  p.Property("AutoFillDate", &TwwDBEdit::AutoFillDate, &TwwDBEdit::SetAutoFillDate).Default(true);
  p.Property("DataField", &TwwDBEdit::DataField, &TwwDBEdit::SetDataField);
  p.Property("DataSource", &TwwDBEdit::DataSource, &TwwDBEdit::SetDataSource);
  p.Property("Frame", &TwwDBEdit::Frame, &TwwDBEdit::SetFrame);
  // Not written while the mask comes from the dataset and is empty there.
  p.Property("Picture", [](TwwDBEdit& e) { return e.TwwCustomMaskEdit::Picture(); },
             [](TwwDBEdit& e, TwwDBPicture* v) { e.SetPicture(v); })
      .Stored(&TwwDBEdit::IsPictureStored);
  p.Property("ReadOnly", &TwwDBEdit::DataReadOnly, &TwwDBEdit::SetDataReadOnly).Default(false);
  p.Property("ShowVertScrollBar", &TwwDBEdit::ShowVertScrollBar, &TwwDBEdit::SetShowVertScrollBar).Default(false);
  p.Property("UnboundDataType", &TwwDBEdit::UnboundDataType, &TwwDBEdit::SetUnboundDataType);
  p.Property("UnboundAlignment", &TwwDBEdit::UnboundAlignment, &TwwDBEdit::SetUnboundAlignment)
      .Default(taLeftJustify);
  // The default matches what the constructor sets, not the base member's false. Streaming leaves
  // out values equal to the default, so the two must stay in step.
  p.Property("UsePictureMask", &TwwDBEdit::UsePictureMask, &TwwDBEdit::SetUsePictureMask).Default(true);
  p.Property("WantReturns", &TwwDBEdit::WantReturns, &TwwDBEdit::SetWantReturns);
  p.Property("WordWrap", &TwwDBEdit::WordWrap, &TwwDBEdit::SetWordWrap);
  p.Property("OnCheckValue", &TwwDBEdit::OnCheckValue);
}

void RegisterDBEditClasses() {
  // Registration lets form streams create the class by name, so it must precede the loading of any
  // form that holds this edit.
  RegisterClass(TwwDBEdit::StaticClass());
}

void UnregisterDBEditClasses() {
  UnRegisterClass(TwwDBEdit::StaticClass());
}
