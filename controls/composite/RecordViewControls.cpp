// The small controls the record view puts on its form: the label with a focus frame, the bound
// check box and memo, the multi-line library edit, and the memo dialog they open on F2.
#include <algorithm>

#include "controls/composite/RecordViewDialog.h"
#include "controls/foundation/DataSetProps.h"
#include "platform/data/DataLink.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/dbtables/Table.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Graphics.h"
#include "platform/runtime/StringList.h"

// --- label -----------------------------------------------------------------------------------

void TwwLabel::Paint() {
  TLabel::Paint();
  TWinControl* focus = FocusControl();
  if (!focus || !focus->Focused()) return;
  TCanvas* canvas = Canvas();
  // The clear brush leaves the caption painted above visible inside the frame.
  canvas->Brush()->SetStyle(bsClear);
  canvas->Pen()->SetColor(clGray);
  // A dotted pen draws as dots only at a width of one pixel.
  canvas->Pen()->SetWidth(1);
  canvas->Pen()->SetStyle(psDot);
  const TRect r = ClientRect();
  canvas->Rectangle(r.Left, r.Top, r.Right, r.Bottom);
}

// --- check box -------------------------------------------------------------------------------

TwwDBCheckBox::TwwDBCheckBox(TComponent* AOwner) : TCheckBox(AOwner), dataLink_(std::make_unique<TFieldDataLink>()) {
  dataLink_->OnDataChange = TNotifyEvent(this, &TwwDBCheckBox::DataChange);
  dataLink_->OnUpdateData = TNotifyEvent(this, &TwwDBCheckBox::UpdateData);
}

// The window is destroyed here, not left to a base destructor, because by then dataLink_ would be
// gone and virtual calls would no longer reach this class.
TwwDBCheckBox::~TwwDBCheckBox() {
  Destroying();
  dataLink_->SetDataSource(nullptr);
  DestroyHandle();
}

TDataSource* TwwDBCheckBox::DataSource() const { return dataLink_->DataSource(); }

void TwwDBCheckBox::SetDataSource(TDataSource* Value) {
  dataLink_->SetDataSource(Value);
  // Asks the source to report its own destruction, so that Notification can drop it from the link.
  if (Value) Value->FreeNotification(this);
}

const String& TwwDBCheckBox::DataField() const { return dataLink_->FieldName(); }
void TwwDBCheckBox::SetDataField(const String& Value) { dataLink_->SetFieldName(Value); }
TField* TwwDBCheckBox::Field() const { return dataLink_->Field(); }

void TwwDBCheckBox::SetValueChecked(const String& Value) {
  valueChecked_ = Value;
  // The same field text may now mean another state, so the box is worked out again.
  DataChange(this);
}

void TwwDBCheckBox::SetValueUnchecked(const String& Value) {
  valueUnchecked_ = Value;
  DataChange(this);
}

// With "Y" as ValueChecked and "N" as ValueUnchecked, a field holding "Y" checks the box, "N" or
// null clears it and "X" greys it. ValueChecked is compared first and wins if both values are the
// same.
void TwwDBCheckBox::DataChange(TObject*) {
  TField* field = Field();
  if (!field) {
    SetState(cbUnchecked);
    return;
  }
  const String text = field->AsString();
  if (text == valueChecked_) SetState(cbChecked);
  else if (text == valueUnchecked_ || field->IsNull()) SetState(cbUnchecked);
  else SetState(cbGrayed);
}

void TwwDBCheckBox::UpdateData(TObject*) {
  if (TField* field = Field()) field->SetAsString(Checked() ? valueChecked_ : valueUnchecked_);
}

// The record must be in editing before the box changes. The new value then goes into the field at
// once, without waiting for the focus to leave. With no field this is a plain check box.
void TwwDBCheckBox::Toggle() {
  // A field that cannot be edited keeps the box as it is.
  if (Field() && !dataLink_->Edit()) return;
  TCheckBox::Toggle();
  if (Field()) {
    dataLink_->Modified();
    UpdateData(this);
  }
}

void TwwDBCheckBox::Notification(TComponent* AComponent, TOperation Operation) {
  TCheckBox::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (dataLink_ && AComponent == DataSource()) SetDataSource(nullptr);
  // The label may be freed before the box; CMEnter and CMExit would otherwise still call it.
  if (AComponent == Label) Label = nullptr;
}

// TwwLabel::Paint looks at the focus only while painting, so the label has to be repainted when
// the focus comes and again when it goes.
void TwwDBCheckBox::CMEnter(TMessage& Message) {
  DefaultHandler(Message);
  if (Label) Label->Invalidate();
}

void TwwDBCheckBox::CMExit(TMessage& Message) {
  DefaultHandler(Message);
  if (Label) Label->Invalidate();
}

void TwwDBCheckBox::Publish(TPublisher<TwwDBCheckBox>& p) {
  using T = TwwDBCheckBox;
  p.Property("DataField", &T::DataField, &T::SetDataField);
  p.Property("DataSource", &T::DataSource, &T::SetDataSource);
  p.Property("ValueChecked", &T::ValueChecked, &T::SetValueChecked);
  p.Property("ValueUnchecked", &T::ValueUnchecked, &T::SetValueUnchecked);
}

// --- memo ------------------------------------------------------------------------------------

TwwDBMemo::TwwDBMemo(TComponent* AOwner) : TMemo(AOwner), dataLink_(std::make_unique<TFieldDataLink>()) {
  dataLink_->OnDataChange = TNotifyEvent(this, &TwwDBMemo::DataChange);
  dataLink_->OnUpdateData = TNotifyEvent(this, &TwwDBMemo::UpdateData);
}

TwwDBMemo::~TwwDBMemo() {
  Destroying();
  dataLink_->SetDataSource(nullptr);
  DestroyHandle();
}

TDataSource* TwwDBMemo::DataSource() const { return dataLink_->DataSource(); }

void TwwDBMemo::SetDataSource(TDataSource* Value) {
  dataLink_->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
}

const String& TwwDBMemo::DataField() const { return dataLink_->FieldName(); }
void TwwDBMemo::SetDataField(const String& Value) { dataLink_->SetFieldName(Value); }
TField* TwwDBMemo::Field() const { return dataLink_->Field(); }

// Setting the text can run Change, and loading_ keeps that from putting the record into editing.
// Modified is cleared so that KeyDown and CMExit don't write back a value that was only loaded.
void TwwDBMemo::DataChange(TObject*) {
  loading_ = true;
  TField* field = Field();
  Lines()->SetText(field ? field->AsString() : String());
  SetModified(false);
  loading_ = false;
}

void TwwDBMemo::UpdateData(TObject*) {
  if (TField* field = Field()) field->SetAsString(Lines()->Text());
}

// If the record cannot be edited, nothing is written and Modified stays set.
void TwwDBMemo::WriteToField() {
  if (!Field() || !dataLink_->Edit()) return;
  dataLink_->Modified();
  UpdateData(this);
  SetModified(false);
}

// Drops the typed text by loading the field again; the record view's form calls this on Escape.
void TwwDBMemo::Reset() { DataChange(this); }

void TwwDBMemo::Change() {
  TMemo::Change();
  if (loading_ || !Field()) return;
  if (dataLink_->Edit()) dataLink_->Modified();
}

void TwwDBMemo::KeyPress(char& Key) {
  TMemo::KeyPress(Key);
  // A typed character puts the record into editing; a field that cannot be edited takes none.
  const auto ch = static_cast<unsigned char>(Key);
  // The unsigned cast matters here: 0xE9 held in a signed char is -23 and would fail the test
  // against 0x20. Escape, 0x1B, does not count as typing and leaves the record alone.
  const bool types = ch >= 0x20 || Key == '\t' || Key == '\r' || Key == '\b' || Key == 22 || Key == 24;
  if (Field() && types && !dataLink_->Edit()) Key = 0;
}

void TwwDBMemo::KeyDown(Word& Key, TShiftState Shift) {
  TMemo::KeyDown(Key, Shift);
  if (Key == VK_F2 && Field()) {
    // Typed text goes into the field first, because the dialog is bound to the field and not to
    // this memo.
    if (Modified()) WriteToField();
    OpenRecordViewMemoDialog(this, Field());
    Key = 0;
  }
}

void TwwDBMemo::CMExit(TMessage& Message) {
  // Written before the default handling, so whatever that runs finds the field up to date.
  if (Modified()) WriteToField();
  DefaultHandler(Message);
}

void TwwDBMemo::Notification(TComponent* AComponent, TOperation Operation) {
  TMemo::Notification(AComponent, Operation);
  if (Operation == opRemove && dataLink_ && AComponent == DataSource()) SetDataSource(nullptr);
}

void TwwDBMemo::Publish(TPublisher<TwwDBMemo>& p) {
  p.Property("DataField", &TwwDBMemo::DataField, &TwwDBMemo::SetDataField);
  p.Property("DataSource", &TwwDBMemo::DataSource, &TwwDBMemo::SetDataSource);
}

// --- multi-line library edit -----------------------------------------------------------------

TwwDBEditMemo::TwwDBEditMemo(TComponent* AOwner) : TwwDBCustomEdit(AOwner) {
  // AutoSize is off so that the box can keep a height of several lines; Publish declares the same
  // default.
  SetAutoSize(false);
  SetWantReturns(true);
  SetWordWrap(true);
  SetAutoSelect(false);
}

void TwwDBEditMemo::KeyDown(Word& Key, TShiftState Shift) {
  TwwDBCustomEdit::KeyDown(Key, Shift);
  // The inherited handling comes first; if it clears the key, no dialog opens.
  if (Key == VK_F2 && Field()) {
    if (Modified()) UpdateRecord();
    OpenRecordViewMemoDialog(this, Field());
    Key = 0;
  }
}

void TwwDBEditMemo::Publish(TPublisher<TwwDBEditMemo>& p) {
  using T = TwwDBEditMemo;
  p.Property("AutoSize", [](T& e) { return e.AutoSize(); }, [](T& e, bool v) { e.SetAutoSize(v); }).Default(false);
  p.Property("DataField", &T::DataField, &T::SetDataField);
  p.Property("DataSource", &T::DataSource, &T::SetDataSource);
  p.Property("Frame", &T::Frame, &T::SetFrame);
}

// --- memo dialog -----------------------------------------------------------------------------

void TwwMemoDialogPopup::DoInitDialog() {
  if (TwwMemoDlg* form = Form()) {
    if (Control) {
      form->Memo->Font()->Assign(Control->Font());
      // The caret carries over from the control but is held within the dialog's text: position 120
      // in a text of 80 characters becomes 80.
      form->Memo->SetSelStart(std::min(Control->SelStart(), static_cast<Integer>(form->Memo->Text().size())));
    }
    if (Field) form->SetCaption(Field->DisplayLabel());
  }
  TwwMemoDialog::DoInitDialog();
}

// Field must not be null; both callers test it first. The dialog lives only for this call.
void OpenRecordViewMemoDialog(TCustomEdit* Control, TField* Field) {
  auto* popup = new TwwMemoDialogPopup(Control);
  // Frees the dialog on each way out, an exception from Execute included, instead of letting it
  // pile up under its owner Control.
  std::unique_ptr<TwwMemoDialogPopup> owned(popup);
  popup->Control = Control;
  popup->Field = Field;
  popup->SetDataSource(GetDataSourceProp(Control));
  popup->SetDataField(Field->FieldName());
  popup->SetCaption(Field->FieldName());
  // A table opened read-only need not mark its fields so, hence the second test. For another kind
  // of data set the cast gives null and the field's own setting decides.
  auto* table = dynamic_cast<TTable*>(Field->DataSet());
  if (Field->ReadOnly() || (table && table->ReadOnly())) {
    TwwMemoAttributes attributes = popup->MemoAttributes();
    attributes.Include(mViewOnly);
    popup->SetMemoAttributes(attributes);
  }
  popup->Execute();
}
