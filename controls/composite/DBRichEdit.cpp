/*
 * Keeps one rich edit window and one data field in step. The link's hooks carry field content into
 * the control, and user changes travel back through BeginFieldEdit, the link's modified mark and
 * UpdateFieldData. memoLoaded_ gates both directions: while it is false, typing starts no edit and
 * nothing is written back, so placeholders, previews and error messages stay out of the field.
 * Loading a blob can be put off until a paint, Enter or a double-click asks for it. The
 * content-loading flag marks text placed by the program, and edit mode has to begin before the
 * window alters its text, because the window stays read-only until then.
 */
#include "controls/composite/DBRichEdit.h"

#include "controls/foundation/EditFrame.h"
#include "controls/foundation/WindowQueries.h"
#include "platform/data/BlobFields.h"
#include "platform/data/DataLink.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/gui/Screen.h"
#include "platform/richedit/RichEditMessages.h"

namespace {

// Reaches a grid's own key handling, as the grid would get the key itself.
struct DBRichEditGridKeys : TWinControl {
  using TWinControl::KeyDown;
};

// The protect-change handler while a field's content is loaded: the content is the field's,
// so protected text in it never refuses the load.
class TRichProtectClass : public TObject {
  KOVAR_CLASS(TRichProtectClass, TObject)
  TRichProtectClass() = default;
  void AllowChange(TObject*, Integer, Integer, bool& Allow) { Allow = true; }
};

// Restores the cursor in its destructor, so a load that throws does not leave the hourglass
// showing. Copying is barred because a second copy would restore the cursor again at the wrong
// moment.
class DBRichEditCursorScope {
 public:
  explicit DBRichEditCursorScope(TCursor cursor) : saved_(Screen->Cursor()) { Screen->SetCursor(cursor); }
  ~DBRichEditCursorScope() { Screen->SetCursor(saved_); }
  DBRichEditCursorScope(const DBRichEditCursorScope&) = delete;
  DBRichEditCursorScope& operator=(const DBRichEditCursorScope&) = delete;

 private:
  TCursor saved_;
};

// Letter must be upper case: the virtual key code of a letter key equals its capital's character
// code, whether or not Shift is held.
bool IsCtrlKey(TShiftState Shift, Word Key, char Letter) { return Shift.Contains(ssCtrl) && Key == Letter; }

}  // namespace

TwwDBRichEdit::TwwDBRichEdit(TComponent* AOwner)
    : TwwCustomRichEdit(AOwner), dataLink_(std::make_unique<TFieldDataLink>()) {
  dataLink_->OnDataChange = TNotifyEvent(this, &TwwDBRichEdit::DataChange);
  dataLink_->OnEditingChange = TNotifyEvent(this, &TwwDBRichEdit::EditingChange);
  dataLink_->OnUpdateData = TNotifyEvent(this, &TwwDBRichEdit::UpdateData);
  SetOleOptions(TwwRichEditOleOptions{} + reoAdjustPopupMenu);
  SetLeftTextMargin(3);
}

TwwDBRichEdit::~TwwDBRichEdit() {
  Destroying();
  // The source is detached while all members still exist, so a hook fired by the detaching meets a
  // whole object. The window goes next, while this class's message handlers are still in force.
  dataLink_->SetDataSource(nullptr);
  DestroyHandle();
}

void TwwDBRichEdit::Publish(TPublisher<TwwDBRichEdit>& p) {
  p.Property("AutoDisplay", &TwwDBRichEdit::AutoDisplay, &TwwDBRichEdit::SetAutoDisplay).Default(true);
  p.Property("DataField", &TwwDBRichEdit::DataField, &TwwDBRichEdit::SetDataField);
  p.Property("DataSource", &TwwDBRichEdit::DataSource, &TwwDBRichEdit::SetDataSource);
  p.Property("ReadOnly", &TwwDBRichEdit::ReadOnly, &TwwDBRichEdit::SetReadOnly).Default(false);
}

// --- binding ---------------------------------------------------------------------------------

TDataSource* TwwDBRichEdit::DataSource() const { return dataLink_->DataSource(); }

void TwwDBRichEdit::SetDataSource(TDataSource* Value) {
  if (Value == dataLink_->DataSource()) return;
  // The old source has to be fetched here, because the link forgets it on the next line.
  if (TDataSource* old = dataLink_->DataSource()) old->RemoveFreeNotification(this);
  dataLink_->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
}

const String& TwwDBRichEdit::DataField() const { return dataLink_->FieldName(); }

void TwwDBRichEdit::SetDataField(const String& Value) {
  // A newly named field starts with the window locked, and EditingChange unlocks it once the
  // dataset is editing and the content is loaded. Locking after SetFieldName could undo what the
  // hooks had just decided.
  if (!Value.empty() && Value != dataLink_->FieldName()) SetEditReadOnly(true);
  if (Value.empty()) {
    SetEditReadOnly(GetReadOnly());
    fieldNameSet_ = false;
  } else {
    fieldNameSet_ = true;
  }
  dataLink_->SetFieldName(Value);
}

TField* TwwDBRichEdit::Field() const { return dataLink_->Field(); }
TField* TwwDBRichEdit::GetBoundField() const { return dataLink_->Field(); }

void TwwDBRichEdit::Notification(TComponent* AComponent, TOperation Operation) {
  TwwCustomRichEdit::Notification(AComponent, Operation);
  if (Operation == opRemove && dataLink_ && AComponent == dataLink_->DataSource()) SetDataSource(nullptr);
}

// The order of the tests matters. With neither a field nor a field name the base flag decides;
// after that the link's flag outranks the field's. A named field that is not found, or a form
// being designed, counts as writable, and a dataset that cannot be modified makes even a writable
// field read-only.
bool TwwDBRichEdit::GetReadOnly() const {
  TField* field = Field();
  if (!field && !fieldNameSet_) return TCustomRichEdit::ReadOnly();
  if (dataLink_->ReadOnly()) return true;
  if (IsDesigningForm(const_cast<TwwDBRichEdit*>(this)) || !field || !dataLink_->DataSet()) return false;
  if (dataLink_->DataSet()->CanModify()) return field->ReadOnly();
  return true;
}

void TwwDBRichEdit::SetReadOnly(bool Value) {
  // With a field present the window's flag is left alone, since EditingChange derives it from the
  // edit state.
  if (!Field()) SetEditReadOnly(Value);
  dataLink_->SetReadOnly(Value);
}

void TwwDBRichEdit::SetAutoDisplay(bool Value) {
  if (autoDisplay_ == Value) return;
  autoDisplay_ = Value;
  if (Value && Field()) LoadFieldContentAgain();
}

void TwwDBRichEdit::CMGetDataLink(TMessage& Message) {
  Message.Result = Field() ? reinterpret_cast<LRESULT>(dataLink_.get()) : 0;
}

// --- the link's hooks ------------------------------------------------------------------------

void TwwDBRichEdit::ShowFieldText(const String& Value) {
  // The same text again keeps the caret and selection.
  if (TCustomRichEdit::Text() == Value) return;
  // The earlier flag is put back instead of false, so a call made inside a larger load leaves that
  // load still marked.
  const bool saved = ContentLoading();
  SetContentLoading(true);
  try {
    TCustomRichEdit::Lines()->SetText(Value);
  } catch (...) {
    SetContentLoading(saved);
    throw;
  }
  SetContentLoading(saved);
}

void TwwDBRichEdit::DataChange(TObject*) {
  TField* field = Field();
  if (!field) {
    memoLoaded_ = false;
    ShowFieldText(IsDesigning() ? Name() : String());
    return;
  }
  if (!field->IsBlob()) {
    // memoLoaded_ is down while the text is replaced, so Change cannot take the new text for a
    // user's edit. A focused, modifiable field shows its editing text, otherwise its formatted
    // display text.
    memoLoaded_ = false;
    ShowFieldText(focused_ && dataLink_->CanModify() ? field->Text() : field->DisplayText());
    memoLoaded_ = true;
    return;
  }
  if (autoDisplay_ || (dataLink_->Editing() && memoLoaded_)) {
    // Entering edit mode with the same content: the caret and selection stay.
    if (hasSavedFieldText_ && savedFieldText_ == field->AsString()) return;
    memoLoaded_ = false;
    loadFailed_ = false;
    // A hidden control only drops the old state here; WMPaint loads the content when the control
    // is first shown.
    if (Visible()) LoadFieldContent();
    return;
  }
  memoLoaded_ = false;
  loadFailed_ = false;
  // A label of Notes shows as (Notes). Since memoLoaded_ is false, UpdateFieldData cannot store
  // this placeholder in the blob.
  ShowFieldText("(" + field->DisplayLabel() + ")");
}

void TwwDBRichEdit::EditingChange(TObject*) {
  // Both conditions are needed before the window accepts typing. LoadFieldContent calls this too,
  // because a load changes memoLoaded_ without any change in the edit state.
  if (Field()) SetEditReadOnly(!(dataLink_->Editing() && memoLoaded_));
}

void TwwDBRichEdit::UpdateData(TObject*) { UpdateFieldData(); }

void TwwDBRichEdit::BeginFieldEdit() {
  TField* field = Field();
  if (!field) return;
  if (!dataLink_->Editing()) {
    // The blob's text is remembered only while Edit runs. DataChange, fired from within, finds the
    // same text and returns without reloading, so the caret stays put. Success and failure both
    // clear it, or a later record with equal text would be skipped.
    if (field->IsBlob()) {
      savedFieldText_ = field->AsString();
      hasSavedFieldText_ = true;
    }
    try {
      dataLink_->Edit();
    } catch (...) {
      hasSavedFieldText_ = false;
      savedFieldText_.clear();
      throw;
    }
    hasSavedFieldText_ = false;
    savedFieldText_.clear();
  }
  if (IsInGrid(this) && !GetReadOnly() && dataLink_->Editing()) dataLink_->Modified();
}

void TwwDBRichEdit::UpdateFieldData() {
  TField* field = Field();
  if (!field || !Modified() || !memoLoaded_) return;
  if (auto* blob = dynamic_cast<TBlobField*>(field)) {
    TwwRichMemoryStream content;
    TCustomRichEdit::Lines()->SaveToStream(content);
    // Rewound so that the field reads from the first byte, not from where saving left the
    // position.
    content.SetPosition(0);
    blob->LoadFromStream(content);
  } else {
    field->SetAsString(Text());
  }
}

// --- loading ---------------------------------------------------------------------------------

void TwwDBRichEdit::LoadFromBlobField(TField* BlobField, Integer Limit) {
  std::unique_ptr<TStream> blob = BlobField->DataSet()->CreateBlobStream(BlobField, bmRead);
  if (!blob) {
    TCustomRichEdit::Lines()->Clear();
    memoLoaded_ = false;
    return;
  }
  if (PlainText()) {
    LoadFromStreamConverted(*blob, false, Limit);
  } else {
    // Read as text first, so a preview cut short still reads; then interpret that as RTF.
    SetPlainText(true);
    TwwRichMemoryStream text;
    try {
      LoadFromStreamConverted(*blob, false, Limit);
      TCustomRichEdit::Lines()->SaveToStream(text);
    } catch (...) {
      SetPlainText(false);
      throw;
    }
    SetPlainText(false);
    TCustomRichEdit::Lines()->Clear();
    text.SetPosition(0);
    // Limit was already applied in the first pass, so 0 reads all of what that pass kept. With a
    // Limit of 2, two chunks are read as text and then interpreted whole.
    LoadFromStreamConverted(text, true, 0);
  }
  // The control may now hold a shortened preview or another field's blob, so write-back stays
  // blocked.
  memoLoaded_ = false;
}

void TwwDBRichEdit::LoadBlobDirect(TField* BlobField) {
  const bool savedLoading = ContentLoading();
  const Integer maxLength = MaxLength();
  SetContentLoading(true);
  // The stream's closing zero byte must not be refused by a full control.
  if (maxLength > 0) SetMaxLength(maxLength + 1);
  try {
    // The blob is copied to memory before the control is cleared, so a failed read leaves the
    // shown text alone. A null stream leaves the copy empty and the control ends up blank.
    TwwRichMemoryStream content;
    if (std::unique_ptr<TStream> blob = BlobField->DataSet()->CreateBlobStream(BlobField, bmRead))
      content.CopyFrom(*blob, 0);
    TCustomRichEdit::Lines()->Clear();
    content.SetPosition(0);
    TCustomRichEdit::Lines()->LoadFromStream(content);
  } catch (...) {
    if (maxLength > 0) SetMaxLength(maxLength);
    SetContentLoading(savedLoading);
    throw;
  }
  if (maxLength > 0) SetMaxLength(maxLength);
  SetContentLoading(savedLoading);
}

void TwwDBRichEdit::LoadFieldContent() {
  TField* field = Field();
  if (!field || !field->IsBlob() || memoLoaded_) return;
  const bool savedLoading = ContentLoading();
  SetContentLoading(true);
  // Runs on success and on failure alike. EditingChange sets the window's read-only flag from the
  // final memoLoaded_, and Modified is cleared last so that the load does not count as an edit.
  struct Finish {
    TwwDBRichEdit* edit;
    bool loading;
    TCursor cursor = Screen->Cursor();
    ~Finish() {
      Screen->SetCursor(cursor);
      edit->SetContentLoading(loading);
      edit->EditingChange(nullptr);
      edit->SetModified(false);
    }
  } finish{this, savedLoading};
  const TRichEditProtectChange savedProtect = OnProtectChange;
  auto protect = std::make_unique<TRichProtectClass>();
  // The handler points into the local protect object, so the saved handler must be back before
  // that object is destroyed; both the normal path and the catch see to it.
  OnProtectChange = TRichEditProtectChange(protect.get(), &TRichProtectClass::AllowChange);
  try {
    // Set before the load starts, so a paint arriving in the middle does not begin a second one.
    // The catch blocks take it back.
    memoLoaded_ = true;
    try {
      LoadBlobDirect(field);
    } catch (...) {
      OnProtectChange = savedProtect;
      throw;
    }
    OnProtectChange = savedProtect;
    if (field->AsString().empty()) {
      // An empty blob brings no formatting of its own, so bullets, alignment and colour left by
      // the previous record are reset here.
      Paragraph()->SetNumbering(nsNone);
      Paragraph()->SetAlignment(taLeftJustify);
      DefAttributes()->SetColor(Font()->Color());
    }
  } catch (const EOutOfResources& e) {
    // The message shows, read-only, in place of content that is not there: nothing of it
    // may reach the field, and painting does not try again.
    memoLoaded_ = false;
    loadFailed_ = true;
    TCustomRichEdit::Lines()->SetText("(" + e.Message() + ")");
  } catch (...) {
    memoLoaded_ = false;
    throw;
  }
}

void TwwDBRichEdit::LoadFieldContentAgain() {
  loadFailed_ = false;
  LoadFieldContent();
}

// --- editing ---------------------------------------------------------------------------------

void TwwDBRichEdit::Change() {
  if (IsTransparent() && !Focused()) {
    Frame()->PaintParentBackground(0);
    if (Parent()) Parent()->Update();
  }
  // Loads and a change of parent also alter the text, and neither may put the dataset into edit
  // mode.
  if (Field() && memoLoaded_ && !ContentLoading() && !changingParent_ && !GetReadOnly()) {
    BeginFieldEdit();
    dataLink_->Modified();
  }
  TwwCustomRichEdit::Change();
}

void TwwDBRichEdit::KeyDown(Word& Key, TShiftState Shift) {
  if (IsInGrid(this)) {
    const bool alt = Shift.Contains(ssAlt);
    // Escape leaves for the grid only while nothing has been changed; otherwise it stays here to
    // cancel the edit. Alt with an arrow or page key stays too.
    const bool toGrid = (Key == VK_ESCAPE && !Modified()) ||
                        (!alt && (Key == VK_UP || Key == VK_DOWN || Key == VK_PRIOR || Key == VK_NEXT)) ||
                        (Shift.Contains(ssCtrl) && (Key == VK_HOME || Key == VK_END));
    if (toGrid) {
      TWinControl* grid = Parent();
      grid->SetFocus();
      if (grid->Focused()) (grid->*(&DBRichEditGridKeys::KeyDown))(Key, Shift);
      Key = 0;
      return;
    }
  }
  TwwCustomRichEdit::KeyDown(Key, Shift);
  if (Key == 0) return;
  if (Key == VK_F2 && PopupOptions().Contains(rpoPopupEdit)) {
    ExecuteEditor();
    Key = 0;
    return;
  }
  const bool paste = (Key == VK_INSERT && Shift.Contains(ssShift)) || IsCtrlKey(Shift, Key, 'V');
  if (paste && !CanPasteClipboard()) {
    Key = 0;
    return;
  }
  if (!Field() || !memoLoaded_) return;
  // Editing has to begin now, before the window acts on the key, because Delete sends no character
  // for KeyPress to catch.
  if (Key == VK_DELETE || Key == VK_BACK || paste || IsCtrlKey(Shift, Key, 'X')) {
    BeginFieldEdit();
  } else if (Key == VK_RETURN) {
    if (WantReturns()) {
      BeginFieldEdit();
    } else {
      SetSelStart(0);
      SetSelLength(0);
      Key = 0;
    }
  }
}

void TwwDBRichEdit::KeyPress(char& Key) {
  if (Key == '\t' && !WantTabs()) {
    Key = 0;
    return;
  }
  TwwCustomRichEdit::KeyPress(Key);
  TField* field = Field();
  if (Key == 0 || !field) return;
  if (!memoLoaded_) {
    if (Key == '\r') LoadFieldContentAgain();
    Key = 0;
    return;
  }
  // The unsigned cast keeps characters above 127 from looking negative: 0xE9 is 233 here, not -23,
  // and so is checked by the field.
  const auto code = static_cast<unsigned char>(Key);
  if (code >= 32 && !field->IsValidChar(Key)) {
    MessageBeep(0);
    Key = 0;
    return;
  }
  if (Key == '\r' && !WantReturns()) {
    // The key-down already put the caret at the start.
    Key = 0;
  } else if (Key == '\b' || Key == '\t' || Key == '\n' || Key == '\r' || Key == 22 || Key == 24 || code >= 32) {
    // 22 and 24 are the characters that Ctrl+V and Ctrl+X send: V is 86, and 86 - 64 = 22.
    BeginFieldEdit();
  } else if (Key == 27) {
    dataLink_->Reset();
  }
}

void TwwDBRichEdit::WMCut(TMessage& Message) {
  if (Field()) BeginFieldEdit();
  KOVAR_INHERITED_MESSAGE(Message);
}

void TwwDBRichEdit::WMPaste(TMessage& Message) {
  if (Field()) BeginFieldEdit();
  KOVAR_INHERITED_MESSAGE(Message);
}

// --- focus, mouse, parent --------------------------------------------------------------------

void TwwDBRichEdit::CMEnter(TMessage& Message) {
  // Set before Reset, because DataChange reads focused_ to choose between editing and display
  // text. CMExit clears it before its own Reset for the same reason.
  focused_ = true;
  if (Field() && !Field()->IsBlob()) dataLink_->Reset();
  KOVAR_INHERITED_MESSAGE(Message);
  if (IsTransparent() && HandleAllocated()) {
    SetWindowLong(Handle(), GWL_EXSTYLE, GetWindowLong(Handle(), GWL_EXSTYLE) & ~WS_EX_TRANSPARENT);
    UpdateFormatRect();
    Invalidate();
  }
  if (Frame()->Enabled()) {
    if (IsTransparent()) Frame()->PaintParentBackground(1);
    Invalidate();
  }
}

void TwwDBRichEdit::CMExit(TMessage& Message) {
  if (Field()) {
    try {
      dataLink_->UpdateRecord();
    } catch (...) {
      // The value cannot leave: the user stays to mend it.
      SetFocus();
      throw;
    }
  }
  focused_ = false;
  if (Field() && !Field()->IsBlob()) dataLink_->Reset();
  KOVAR_INHERITED_MESSAGE(Message);
  if (IsTransparent() && HandleAllocated()) {
    SetWindowLong(Handle(), GWL_EXSTYLE, GetWindowLong(Handle(), GWL_EXSTYLE) | WS_EX_TRANSPARENT);
    Frame()->PaintParentBackground(1);
  }
  if (Frame()->Enabled()) Invalidate();
}

void TwwDBRichEdit::WMLButtonDblClk(TMessage& Message) {
  if (Field() && !memoLoaded_) {
    LoadFieldContentAgain();
    return;
  }
  // No object can be embedded here, so none is ever selected: the default double-click runs.
  KOVAR_INHERITED_MESSAGE(Message);
}

void TwwDBRichEdit::SetParent(TWinControl* AParent) {
  if (AParent == Parent()) {
    TwwCustomRichEdit::SetParent(AParent);
    return;
  }
  changingParent_ = true;
  try {
    TwwCustomRichEdit::SetParent(AParent);
  } catch (...) {
    changingParent_ = false;
    throw;
  }
  changingParent_ = false;
  // The content is taken from the field again under the new parent. Passing the same parent
  // returns earlier and keeps what is loaded.
  if (Field()) memoLoaded_ = false;
}

// --- painting --------------------------------------------------------------------------------

void TwwDBRichEdit::WMPaint(TMessage& Message) {
  // Content a data change left for later (the control was hidden) comes with the first paint;
  // a failed load is not tried again on every paint.
  if (Field() && Field()->IsBlob() && !memoLoaded_ && autoDisplay_ && !loadFailed_) {
    DBRichEditCursorScope hourglass(crHourGlass);
    LoadFieldContent();
  }
  if (ControlState().Contains(csPaintCopy) && !IsDesigning() && Message.WParam) {
    PaintCopy(reinterpret_cast<TCanvas*>(Message.WParam));
    return;
  }
  KOVAR_INHERITED_MESSAGE(Message);
  // The frame is drawn after the inherited painting, which would otherwise cover it.
  if (Frame()->IsFrameActive()) {
    TControlCanvas canvas;
    canvas.SetControl(this);
    DrawEditFrame(this, Frame(), &canvas, Focused());
  }
}

void TwwDBRichEdit::PaintCopy(TCanvas* Canvas) {
  const bool inspector = BorderStyle() == bsNone && IsInDataInspector(this);
  const Integer left = inspector ? 2 : LeftTextMargin();
  const Integer top = inspector ? 0 : 1;
  const Integer right = inspector ? Width() : Width() - LeftTextMargin();
  const Integer ppi = ScreenPixelsPerInch();
  Integer bottom = Height() * 1440 / ppi;
  try {
    bottom = GetPrintRect().Bottom;
  } catch (const Exception&) {
    // Without a printer the control's own height bounds the copy.
  }
  FORMATRANGE range;
  range.hdc = range.hdcTarget = Canvas;
  // The format range is measured in twips, 1440 to the inch: at 96 pixels per inch a 3-pixel
  // margin becomes 3 * 1440 / 96 = 45. Multiplying before dividing keeps the integer rounding
  // small.
  range.rc = Rect(left * 1440 / ppi, top * 1440 / ppi, right * 1440 / ppi, bottom);
  range.rcPage = range.rc;
  range.chrg.cpMin = CharFromPos(Point(1, 1));
  range.chrg.cpMax = -1;
  // A null range frees the formatting the control has cached. It is done before, so that nothing
  // stale is used, and again after drawing.
  Perform(EM_FORMATRANGE, 0, 0);
  Perform(EM_FORMATRANGE, 1, reinterpret_cast<LPARAM>(&range));
  Perform(EM_FORMATRANGE, 0, 0);
}
