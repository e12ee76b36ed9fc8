// The lookup combo of LookupCombo.h: construction, binding, the value model and the record
// write-back.
#include "controls/composite/LookupCombo.h"

#include "controls/foundation/ClassNames.h"
#include "controls/foundation/EditFrame.h"
#include "controls/foundation/FieldValues.h"
#include "controls/foundation/KeySearch.h"
#include "controls/foundation/LocateField.h"
#include "controls/foundation/LookupLines.h"
#include "controls/foundation/LookupTables.h"
#include "controls/foundation/TableDataSet.h"
#include "platform/data/DataLink.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/dbtables/Table.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Form.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Timer.h"
#include "platform/runtime/Exceptions.h"

namespace {

// Raises a counter for a scope, also when the scope is left by an exception.
struct LookupComboCounterScope {
  explicit LookupComboCounterScope(TwwDBLookupList* List) : list(List) { list->BeginSync(); }
  ~LookupComboCounterScope() { list->EndSync(); }
  TwwDBLookupList* list;
};

struct LookupComboFlagScope {
  explicit LookupComboFlagScope(bool& Flag) : flag(Flag) { flag = true; }
  ~LookupComboFlagScope() { flag = false; }
  bool& flag;
};

bool LookupComboDataSetReadOnly(TDataSet* DataSet) {
  auto* table = dynamic_cast<TTable*>(DataSet);
  return table && table->ReadOnly();
}

}  // namespace

bool IsLookupComboDialog(const TObject* Control) { return InheritsFromClassName(Control, "TwwDBLookupComboDlg"); }

// --- construction ----------------------------------------------------------------------------

TwwDBCustomLookupCombo::TwwDBCustomLookupCombo(TComponent* AOwner) : TCustomEdit(AOwner) {
  RegisterComboButtonPictures();
  SetHeight(25);
  SetControlStyle(ControlStyle() + TControlStyle{csReplicatable});
  dataLink_ = std::make_unique<TFieldDataLink>();
  dataLink_->OnDataChange = TNotifyEvent(this, &TwwDBCustomLookupCombo::DataChange);
  dataLink_->OnEditingChange = TNotifyEvent(this, &TwwDBCustomLookupCombo::EditingChange);
  dataLink_->OnUpdateData = TNotifyEvent(this, &TwwDBCustomLookupCombo::UpdateData);
  dataLink_->OnActiveChange = TNotifyEvent(this, &TwwDBCustomLookupCombo::ActiveChange);
  frame_ = std::make_unique<TwwEditFrame>(this);
  CreateComboButton(this, new TwwComboButton(this));
  buttonGlyph_ = std::make_unique<TBitmap>();
  buttonGlyph_->OnChange = [this](TObject*) { RefreshButtonGlyph(); };
  buttonEffects_ = std::make_unique<TwwComboButtonEffects>(this, button_);
  SetButtonGlyphHandle(GetButtonGlyphHandle());
  searchTimer_ = std::make_unique<TTimer>(nullptr);
  searchTimer_->SetEnabled(false);
  searchTimer_->SetInterval(200);
  searchTimer_->SetOnTimer(TNotifyEvent(this, &TwwDBCustomLookupCombo::PerformSearch));
  grid_ = new TwwPopupGrid(this);
  grid_->SetVisible(false);
  grid_->SetHeight(0);
  grid_->SetParent(this);
  grid_->SetCtl3D(Ctl3D());
  grid_->OnClick = TNotifyEvent(this, &TwwDBCustomLookupCombo::AcceptListSelection);
}

TwwDBCustomLookupCombo::~TwwDBCustomLookupCombo() {
  Destroying();
  searchTimer_.reset();
  dataLink_->OnDataChange = nullptr;
  dataLink_->OnEditingChange = nullptr;
  dataLink_->OnUpdateData = nullptr;
  dataLink_->OnActiveChange = nullptr;
  delete grid_;
  grid_ = nullptr;
  dataLink_.reset();
  buttonEffects_.reset();
  delete button_;
  button_ = nullptr;
  buttonGlyph_->OnChange = nullptr;
  buttonGlyph_.reset();
  frame_.reset();
}

void TwwDBCustomLookupCombo::Loaded() {
  if (buttonWidth_ == 0) button_->SetWidth(ComboButtonSystemWidth());
  PositionButton();
  TCustomEdit::Loaded();
  DataChange(nullptr);
}

void TwwDBCustomLookupCombo::CreateWnd() {
  TCustomEdit::CreateWnd();
  PositionButton();
  DataChange(nullptr);
}

void TwwDBCustomLookupCombo::PositionButton() {
  if (!btnControl_ || !button_ || IsDestroying()) return;
  LayoutComboButton(this, btnControl_, button_, BorderStyle(), frame_->IsFrameActive());
}

void TwwDBCustomLookupCombo::WMSize(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  PositionButton();
}

void TwwDBCustomLookupCombo::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomEdit::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (dataLink_ && AComponent == dataLink_->DataSource()) dataLink_->SetDataSource(nullptr);
  if (AComponent == imageList_) SetImageList(nullptr);
  if (AComponent == grid_) grid_ = nullptr;
}

void TwwDBCustomLookupCombo::CMGetDataLink(TMessage& Message) {
  Message.Result = reinterpret_cast<LRESULT>(dataLink_.get());
}

// --- settings --------------------------------------------------------------------------------

TDataSource* TwwDBCustomLookupCombo::DataSource() const { return dataLink_->DataSource(); }

void TwwDBCustomLookupCombo::SetDataSource(TDataSource* Value) {
  if (Value && LookupTable() && Value->DataSet() == LookupTable())
    throw EInvalidOperation(LookupErrors::DuplicateSource);
  dataLink_->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
}

String TwwDBCustomLookupCombo::DataField() const { return dataLink_->FieldName(); }

void TwwDBCustomLookupCombo::SetDataField(const String& Value) {
  dataLink_->SetFieldName(Value);
  DeriveLookupField();
}

void TwwDBCustomLookupCombo::SetLookupField(const String& Value) {
  grid_->SetLookupField(Value);
  if (grid_->DataLink()->Active()) grid_->LayoutChanged();
  DataChange(nullptr);
}

bool TwwDBCustomLookupCombo::LinkReadOnly() const { return dataLink_->ReadOnly(); }

void TwwDBCustomLookupCombo::SetLinkReadOnly(bool Value) {
  dataLink_->SetReadOnly(Value);
  TCustomEdit::SetReadOnly(!CanEdit());
}

void TwwDBCustomLookupCombo::SetUseTFields(bool Value) {
  useTFields_ = Value;
  grid_->SetUseTFields(Value);
}

void TwwDBCustomLookupCombo::SetSearchDelay(Integer Value) {
  searchDelay_ = Value;
  if (Value != 0) searchTimer_->SetInterval(static_cast<Cardinal>(Value));
}

void TwwDBCustomLookupCombo::SetImageList(TCustomImageList* Value) {
  imageList_ = Value;
  if (Value) Value->FreeNotification(this);
  grid_->SetImageList(Value);
}

void TwwDBCustomLookupCombo::SetFrame(TwwEditFrame* Value) { frame_->Assign(Value); }

void TwwDBCustomLookupCombo::SetButtonStyle(TwwComboButtonStyle Value) {
  if (buttonStyle_ == Value) return;
  buttonStyle_ = Value;
  SetButtonGlyphHandle(GetButtonGlyphHandle());
  button_->Invalidate();
}

void TwwDBCustomLookupCombo::SetButtonEffects(TwwButtonEffects* Value) { buttonEffects_->Assign(Value); }

void TwwDBCustomLookupCombo::SetButtonGlyph(TBitmap* Value) {
  buttonGlyph_->Assign(Value);
  Invalidate();
}

void TwwDBCustomLookupCombo::SetButtonWidth(Integer Value) {
  Value = std::max<Integer>(Value, 0);
  if (buttonWidth_ == Value) return;
  buttonWidth_ = Value;
  button_->SetWidth(Value == 0 ? ComboButtonSystemWidth() : Value);
  PositionButton();
}

bool TwwDBCustomLookupCombo::ShowButton() const { return btnControl_ && btnControl_->Visible(); }

void TwwDBCustomLookupCombo::SetShowButton(bool Value) {
  if (btnControl_) btnControl_->SetVisible(Value);
}

TwwButtonEffects* TwwDBCustomLookupCombo::HostButtonEffects() const { return buttonEffects_.get(); }
bool TwwDBCustomLookupCombo::ButtonHostTransparent() { return frame_->IsFrameActive() && frame_->Transparent(); }

TBitmap* TwwDBCustomLookupCombo::GetButtonGlyphHandle() {
  if (buttonStyle_ == cbsCustom) return buttonGlyph_->Empty() ? nullptr : buttonGlyph_.get();
  if (buttonStyle_ == cbsDownArrow && buttonEffects_ && (buttonEffects_->Flat() || buttonEffects_->Transparent()))
    return ComboDropDownGlyph();
  return nullptr;
}

void TwwDBCustomLookupCombo::RefreshButtonGlyph() {
  SetButtonGlyphHandle(GetButtonGlyphHandle());
  if (button_) button_->Invalidate();
}

void TwwDBCustomLookupCombo::DrawButton(TCanvas*, const TRect&, TButtonState, const TControlState&,
                                        bool& DefaultPaint) {
  DefaultPaint = true;
}

// --- questions -------------------------------------------------------------------------------

bool TwwDBCustomLookupCombo::CanType() { return DroppedDown() || style_ == csDropDown || autoDropDown_; }
bool TwwDBCustomLookupCombo::CanTypeNow() { return DroppedDown() || style_ == csDropDown; }

bool TwwDBCustomLookupCombo::CanEdit() {
  if (dataLink_->ReadOnly()) return false;
  if (!dataLink_->DataSource()) return true;
  bool result;
  if (IsLookupFieldBound()) {
    TDataSet* dataSet = dataLink_->DataSet();
    result = (dataSet && (dataSet->State() == dsEdit || dataSet->State() == dsInsert)) ||
             dataLink_->DataSource()->AutoEdit();
  } else {
    result = DataField().empty() || (dataLink_->Editing() && CanType());
  }
  if (style_ == csDropDownList && !DroppedDown() && !autoDropDown_) result = false;
  return result;
}

bool TwwDBCustomLookupCombo::IsLookupFieldBound() const {
  TDataSet* dataSet = dataLink_->DataSet();
  if (!dataSet || DataField().empty() || !DataSetHasField(dataSet, DataField())) return false;
  TField* field = dataSet->FindField(DataField());
  return field && (field->Calculated() || field->FieldKind() == fkLookup);
}

bool TwwDBCustomLookupCombo::IsDetailLookupTable() const {
  auto* table = dynamic_cast<TwwTable*>(LookupTable());
  return table && table->MasterSource();
}

bool TwwDBCustomLookupCombo::UseSequentialSearch() const {
  return seqSearchOptions_.Contains(ssoEnabled) && !dynamic_cast<TTable*>(LookupTable());
}

String TwwDBCustomLookupCombo::GetSearchText() { return CanType() ? Text() : LookupValue(); }

TAlignment TwwDBCustomLookupCombo::DisplayAlignment() const {
  return grid_->DisplayField() ? grid_->DisplayField()->Alignment() : taLeftJustify;
}

bool TwwDBCustomLookupCombo::PopupShowsValues() const {
  if (Visible()) return true;
  for (TWinControl* p = Parent(); p; p = p->Parent())
    if (dynamic_cast<TwwCustomDBGrid*>(p)) return false;
  return true;
}

void TwwDBCustomLookupCombo::NoteSearchResult(bool Found) {
  searchFound_ = Found || GetSearchText().empty();
  searchedText_ = Text();
}

bool TwwDBCustomLookupCombo::DroppedDown() const { return grid_ && grid_->Visible(); }

void TwwDBCustomLookupCombo::EnterEditMode() {
  // A data-aware grid around the combo keeps its in-cell control shown while the record changes.
  TWinControl* parent = Parent();
  auto* parentGrid = dynamic_cast<TwwCustomDBGrid*>(parent);
  const bool keepShown = parentGrid && SetOrdPropByName(parentGrid, "KeepControlShown", 1);
  syncSuppressed_ = true;
  try {
    dataLink_->Edit();
  } catch (...) {
    syncSuppressed_ = false;
    if (keepShown) SetOrdPropByName(parentGrid, "KeepControlShown", 0);
    throw;
  }
  syncSuppressed_ = false;
  if (keepShown) SetOrdPropByName(parentGrid, "KeepControlShown", 0);
}

// --- searching seams -------------------------------------------------------------------------

void TwwDBCustomLookupCombo::PerformSearch(TObject*) { searchTimer_->SetEnabled(false); }

bool TwwDBCustomLookupCombo::FindLookupValue(const String& Value, const String& FieldName) {
  auto* table = dynamic_cast<TTable*>(LookupTable());
  if (!table) throw EInvalidCast("Invalid class typecast");
  const std::vector<String> names = SplitLookupFieldNames(FieldName);
  return FindLookupRecordByKeys(table, {names.empty() ? FieldName : names[0]}, {Value});
}

bool TwwDBCustomLookupCombo::SeqSearchLookupValue(const String& Value, const String& FieldName, bool CaseSensitive) {
  const std::vector<String> names = SplitLookupFieldNames(FieldName);
  return FindFieldValue(LookupTable(), Value, names.empty() ? FieldName : names[0], CaseSensitive, mtExactMatch);
}

void TwwDBCustomLookupCombo::OrderLookupTable(bool Display) {
  auto* table = dynamic_cast<TTable*>(LookupTable());
  if (!table || !table->Active() || IsDetailLookupTable()) return;
  // Ordering by the display field belongs to an open drop-down.
  if (Display) return;
  if (!LookupField().empty()) SetIndexForFields(table, LookupField());
}

void TwwDBCustomLookupCombo::DropDown() {
  if (OnDropDown) OnDropDown(this);
}

void TwwDBCustomLookupCombo::CloseUp(bool Accept) {
  if (closingUp_) return;
  LookupComboFlagScope closing(closingUp_);
  const bool wasOpen = DroppedDown();
  if (grid_) grid_->SetVisible(false);
  // Through a lookup or calculated field the choice reaches the record only by its link fields.
  if (Accept && wasOpen && IsLookupFieldBound() && !LookupValue().empty()) {
    bool modified = false;
    WriteLinkFields(LookupTable(), modified);
  }
  if (OnCloseUp) OnCloseUp(this, LookupTable(), dataLink_->DataSet(), Modified());
}

// --- the value -------------------------------------------------------------------------------

void TwwDBCustomLookupCombo::ShowText(const String& Value) {
  if (Text() != Value) SetText(Value);
}

void TwwDBCustomLookupCombo::SetLookupValue(const String& Value) {
  if (dataLink_->DataSource() && LookupTable() && dataLink_->DataSource()->DataSet() == LookupTable())
    throw EInvalidOperation(LookupErrors::DuplicateSource);
  if (LookupValue() == Value &&
      ((Text().empty() && Value.empty()) || (grid_->DisplayField() == grid_->KeyField() && Text() == Value)))
    return;
  TDataSet* table = LookupTable();
  if (table && table->Active()) {
    if (!writingBack_) grid_->SetLookupValue(Value);
    ShowText(DisplayValue());
  } else if ((LookupField().empty() && !table) || (table && !table->Active())) {
    ShowText(Value);
  }
}

void TwwDBCustomLookupCombo::SetDisplayValue(const String& Text) {
  TDataSet* table = LookupTable();
  if (DisplayValue() == Text || !table || !table->Active()) return;
  grid_->SetDisplayValue(Text);
  ShowText(DisplayValue());
}

void TwwDBCustomLookupCombo::RefreshDisplayText() {
  const String kept = LookupValue();
  grid_->SetLookupValues({}, grid_->LookupValue2(), grid_->LookupValue3());
  grid_->SyncLookupTable(false);
  ShowText(grid_->LastSyncFound() && grid_->DisplayField() ? grid_->DisplayField()->Text() : String());
  grid_->SetLookupValues(kept, grid_->LookupValue2(), grid_->LookupValue3());
}

String TwwDBCustomLookupCombo::GetLookupValue2() {
  TDataSet* dataSet = dataLink_->DataSet();
  TField* key = grid_->KeyField2();
  TField* field = dataSet && key ? dataSet->FindField(key->FieldName()) : nullptr;
  const String value = field ? field->AsString() : String();
  if (value != grid_->LookupValue2()) {
    grid_->SetLookupValues(grid_->LookupValue(), value, grid_->LookupValue3());
    if (grid_->DisplayField() && LookupTable() && LookupTable()->Active()) {
      grid_->SetDisplayValueText(grid_->DisplayField()->Text());
    }
  }
  return value;
}

String TwwDBCustomLookupCombo::GetLookupValue3() {
  TDataSet* dataSet = dataLink_->DataSet();
  TField* key = grid_->KeyField3();
  TField* field = dataSet && key ? dataSet->FindField(key->FieldName()) : nullptr;
  const String value = field ? field->AsString() : String();
  grid_->SetLookupValues(grid_->LookupValue(), grid_->LookupValue2(), value);
  return value;
}

bool TwwDBCustomLookupCombo::RowDiffersFromValue() {
  TField* key = grid_->KeyField();
  if (!key) return false;
  if (key->AsString() != LookupValue()) return true;
  if (grid_->KeyField2() && grid_->KeyField2()->AsString() != grid_->LookupValue2()) return true;
  return grid_->KeyField3() && grid_->KeyField3()->AsString() != grid_->LookupValue3();
}

void TwwDBCustomLookupCombo::TakeCurrentRow() {
  if (searchTimer_->Enabled()) {
    searchTimer_->SetEnabled(false);
    PerformSearch(this);
    return;
  }
  if (DroppedDown() && grid_->ValueRow() < 0) return;
  if (!IsLookupComboDialog(this) && grid_->ValueRow() >= 0 && grid_->ValueRow() < grid_->DataLink()->RecordCount())
    grid_->DataLink()->SetActiveRecord(grid_->ValueRow());
  grid_->TakeRowValues();
}

void TwwDBCustomLookupCombo::AcceptListSelection(TObject*) {
  searchFound_ = true;
  TDataSet* dataSet = dataLink_->DataSet();
  if (dataLink_->DataSource() && !dataLink_->Editing() && !Modified()) return;
  dataLink_->Edit();
  const bool lookupBound = IsLookupFieldBound();
  if (dataLink_->DataSource() && !dataLink_->Editing() && !lookupBound) return;
  if ((lookupBound && LookupComboDataSetReadOnly(dataSet)) || dataLink_->ReadOnly()) return;
  dataLink_->Modified();
  {
    LookupComboFlagScope writing(writingText_);
    ShowText(DisplayValue());
  }
  if (CanType()) SelectAll();
  lastSearchText_ = Text();
}

void TwwDBCustomLookupCombo::Change() {
  if (dataLink_->Editing()) dataLink_->Modified();
  if (writingText_) SetModified(true);
  // Clearing the text of a closed combo that allows it clears the key.
  if (allowClearKey_ && !writingText_ && !syncSuppressed_ && Text().empty() && !DroppedDown() && Modified() &&
      !LookupValue().empty()) {
    dataLink_->Edit();
    grid_->SetLookupValues({}, {}, {});
    grid_->SetDisplayValueText({});
    if (dataLink_->Editing()) dataLink_->Modified();
  }
  TCustomEdit::Change();
}

// --- record binding --------------------------------------------------------------------------

void TwwDBCustomLookupCombo::DeriveLookupField() {
  TDataSet* dataSet = dataLink_->DataSet();
  if (!dataSet || DataField().empty()) return;
  TField* field = dataSet->FindField(DataField());
  String derived;
  if (field && field->FieldKind() == fkLookup) {
    derived = field->LookupKeyFields();
  } else {
    std::vector<TwwLookupLink> links;
    if (ParseLookupLinks(GetLookupLink(dataSet, DataField()), links))
      for (const TwwLookupLink& link : links) derived += (derived.empty() ? "" : ";") + link.LookupField;
  }
  if (!derived.empty()) SetLookupField(derived);
}

std::vector<String> TwwDBCustomLookupCombo::RecordLinkFieldNames() const {
  TDataSet* dataSet = dataLink_->DataSet();
  TField* field = dataSet ? dataSet->FindField(DataField()) : nullptr;
  if (field && field->FieldKind() == fkLookup) return SplitLookupFieldNames(field->KeyFields());
  std::vector<String> names;
  std::vector<TwwLookupLink> links;
  if (dataSet && ParseLookupLinks(GetLookupLink(dataSet, DataField()), links))
    for (const TwwLookupLink& link : links) names.push_back(link.SourceField);
  return names;
}

bool TwwDBCustomLookupCombo::PositionOnLinkPair(TDataSet* Record, const String& RecordField,
                                                const String& LookupField) {
  TField* source = Record->FindField(RecordField);
  const String value = source ? source->AsString() : String();
  auto* wwTable = dynamic_cast<TwwTable*>(LookupTable());
  if (wwTable && IsDetailLookupTable()) return FindLookupValue(value, LookupField);
  if (wwTable) {
    OrderLookupTable(false);
    return FindLookupValue(value, LookupField);
  }
  return SeqSearchLookupValue(value, LookupField, false);
}

bool TwwDBCustomLookupCombo::PositionLookupFieldTable() {
  TDataSet* record = dataLink_->DataSet();
  TField* field = dataLink_->Field();
  if (!record || !field) return false;
  if (field->FieldKind() == fkLookup) {
    const std::vector<String> m = SplitLookupFieldNames(field->KeyFields());
    const std::vector<String> l = SplitLookupFieldNames(field->LookupKeyFields());
    const size_t n = std::min(m.size(), l.size());
    return n > 0 && PositionOnLinkPair(record, m[n - 1], l[n - 1]);
  }
  auto* wwTable = dynamic_cast<TwwTable*>(LookupTable());
  if (wwTable && !IsDetailLookupTable()) {
    String first;
    return LinkLookupTable(record, wwTable, DataField(), first);
  }
  std::vector<TwwLookupLink> links;
  if (!ParseLookupLinks(GetLookupLink(record, DataField()), links) || links.empty()) return false;
  return PositionOnLinkPair(record, links.back().SourceField, links.back().LookupField);
}

void TwwDBCustomLookupCombo::DataChange(TObject*) {
  if (syncSuppressed_ || !grid_) return;
  TField* field = dataLink_->Field();
  if (!field || ComponentState().Contains(csLoading)) {
    ShowText({});
    return;
  }
  const bool lookupBound = IsLookupFieldBound();
  auto* detail = dynamic_cast<TwwTable*>(LookupTable());
  if (detail && !IsDetailLookupTable()) detail = nullptr;
  if (detail && lookupBound && grid_->SyncCount() == 0) {
    ShowText(field->AsString());
    return;
  }
  if (detail && detail->MasterSource() == dataLink_->DataSource() && detail->Active() && grid_->SyncCount() == 0) {
    const std::vector<String> masters = SplitLookupFieldNames(detail->MasterFields());
    TField* master = masters.empty() ? nullptr : dataLink_->DataSet()->FindField(masters[0]);
    TField* index = detail->FindField(detail->GetFirstIndexField());
    if (master && index && master->AsString() != index->AsString() && !field->IsNull()) return;
  }
  {
    LookupComboCounterScope sync(grid_);
    if (grid_->KeyCount() > 1) {
      grid_->SyncLookupTable(false);
      if (grid_->DisplayField() && grid_->LastSyncFound()) grid_->SetDisplayValueText(grid_->DisplayField()->Text());
    }
    SetLookupValue(field->AsString());
    if (grid_->KeyField2()) GetLookupValue2();
    if (grid_->KeyField3()) GetLookupValue3();
    if (!grid_->DataLink()->Active()) ShowText(field->AsString());
  }
  if (dataLink_->DataSet()->State() == dsBrowse) {
    savedText_ = Text();
    savedLookupValue_ = LookupValue();
  }
  if (detail && lookupBound) ShowText(field->AsString());
  if (focused_ && CanType()) SelectAll();
}

void TwwDBCustomLookupCombo::WriteLinkFields(TDataSet* /*LookupTable*/, bool& Modified) {
  if (linkWriting_) return;
  LookupComboFlagScope guard(linkWriting_);
  TDataSet* dataSet = dataLink_->DataSet();
  const std::vector<String> names = RecordLinkFieldNames();
  const String values[3] = {LookupValue(), grid_->LookupValue2(), grid_->LookupValue3()};
  const bool compares[3] = {true, grid_->KeyField2() != nullptr, grid_->KeyField3() != nullptr};
  Modified = names.empty();
  for (size_t i = 0; i < names.size() && i < 3 && !Modified; ++i) {
    TField* field = dataSet ? dataSet->FindField(names[i]) : nullptr;
    if (compares[i] && field && field->Text() != values[i]) Modified = true;
  }
  if (!Modified) return;
  syncSuppressed_ = true;
  try {
    if (!LookupComboDataSetReadOnly(dataSet) && dataSet && dataSet->CanModify() && !dataLink_->ReadOnly()) {
      dataLink_->DataSource()->Edit();
      if (dataSet->State() == dsEdit || dataSet->State() == dsInsert) {
        const size_t first = IsDetailLookupTable() && !names.empty() ? names.size() - 1 : 0;
        for (size_t i = first; i < names.size() && i < 3; ++i) {
          TField* field = dataSet->FindField(names[i]);
          if (field && field->Text() != values[i]) field->SetText(values[i]);
        }
      }
    }
  } catch (...) {
    syncSuppressed_ = false;
    Invalidate();
    throw;
  }
  syncSuppressed_ = false;
  Invalidate();
}

void TwwDBCustomLookupCombo::UpdateData(TObject*) {
  TField* field = dataLink_->Field();
  if (!field) return;
  if (!resetting_ && !Text().empty() && !DroppedDown()) CloseUp(true);
  LookupComboFlagScope writing(writingBack_);
  if (IsLookupFieldBound()) {
    if (grid_->ValueRow() >= 0 || grid_->LastSyncFound()) {
      bool modified = false;
      WriteLinkFields(LookupTable(), modified);
    }
    return;
  }
  if (grid_->DisplayField() && grid_->DisplayField() == grid_->KeyField()) {
    if (Text() != field->AsString()) field->SetText(Text());
  } else if (LookupValue() != field->AsString()) {
    field->SetAsString(LookupValue());
  }
  // The second and third keys come from the chosen row when the record has such fields.
  TDataSet* dataSet = dataLink_->DataSet();
  if (LookupValue().empty()) return;
  for (TField* key : {grid_->KeyField2(), grid_->KeyField3()}) {
    if (!key) continue;
    TField* target = dataSet->FindField(key->FieldName());
    const String value = key == grid_->KeyField2() ? grid_->LookupValue2() : grid_->LookupValue3();
    if (target && target->AsString() != value) target->SetAsString(value);
  }
}

void TwwDBCustomLookupCombo::EditingChange(TObject*) { TCustomEdit::SetReadOnly(!CanEdit()); }

void TwwDBCustomLookupCombo::ActiveChange(TObject*) {
  TDataSet* dataSet = dataLink_->DataSet();
  if (ComponentState().Contains(csDesigning) && dataSet && !DataField().empty() &&
      !DataSetHasField(dataSet, DataField()))
    dataLink_->SetFieldName({});
  if (dataLink_->Active()) DeriveLookupField();
  if (dataLink_->Active() && LookupTable() && LookupTable()->Active()) {
    grid_->SetLookupValues({}, {}, {});
    DataChange(nullptr);
  }
}

// --- focus -----------------------------------------------------------------------------------

void TwwDBCustomLookupCombo::CMEnter(TMessage& Message) {
  focused_ = true;
  KOVAR_INHERITED_MESSAGE(Message);
}

void TwwDBCustomLookupCombo::CMExit(TMessage& Message) {
  try {
    dataLink_->UpdateRecord();
  } catch (...) {
    SelectAll();
    // The write's own error is the one reported, not a refusal to take the focus.
    if (CanFocus()) SetFocus();
    throw;
  }
  focused_ = false;
  KOVAR_INHERITED_MESSAGE(Message);
}

// --- publishing ------------------------------------------------------------------------------

void TwwDBCustomLookupCombo::Publish(TPublisher<TwwDBCustomLookupCombo>&) {}

void TwwDBLookupCombo::Publish(TPublisher<TwwDBLookupCombo>& p) {
  using C = TwwDBLookupCombo;
  p.Property("ControlInfoInDataset", &C::ControlInfoInDataset, &C::SetControlInfoInDataset).Default(true);
  p.Property("ControlType", &C::ControlType, &C::SetControlType);
  p.Property("DropDownAlignment", &C::DropDownAlignment, &C::SetDropDownAlignment).NoDefault();
  p.Property("Selected", &C::Selected, &C::SetSelected);
  p.Property("DataField", &C::DataField, &C::SetDataField);
  p.Property("DataSource", &C::DataSource, &C::SetDataSource);
  p.Property("LookupTable", &C::LookupTable, [](C& c, TDataSet* v) { c.SetLookupTable(v); });
  p.Property("LookupField", &C::LookupField, &C::SetLookupField);
  p.Property("Options", &C::Options, &C::SetOptions).Default(TwwDBLookupListOptions{});
  p.Property("Style", &C::Style, &C::SetStyle).Default(csDropDown);
  p.Property("DropDownCount", &C::DropDownCount, &C::SetDropDownCount).Default(8);
  p.Property("DropDownWidth", &C::DropDownWidth, &C::SetDropDownWidth).Default(0);
  p.Property("ButtonStyle", &C::ButtonStyle, &C::SetButtonStyle).Default(cbsDownArrow);
  p.Property("ButtonEffects", &C::ButtonEffects, &C::SetButtonEffects);
  p.Property("ButtonWidth", &C::ButtonWidth, &C::SetButtonWidth).Default(0);
  p.Property("ButtonGlyph", &C::ButtonGlyph, &C::SetButtonGlyph).Stored(&C::IsButtonGlyphStored);
  p.Property("ShowButton", &C::ShowButton, &C::SetShowButton).NoDefault();
  p.Property("Frame", &C::Frame, &C::SetFrame);
  p.Property("ImageList", &C::ImageList, &C::SetImageList);
  p.Property("ReadOnly", &C::LinkReadOnly, &C::SetLinkReadOnly).Default(false);
  p.Property("AutoDropDown", &C::AutoDropDown, &C::SetAutoDropDown).NoDefault();
  p.Property("SeqSearchOptions", &C::SeqSearchOptions, &C::SetSeqSearchOptions)
      .Default(TwwSeqSearchOptions{ssoEnabled});
  p.Property("OrderByDisplay", &C::OrderByDisplay, &C::SetOrderByDisplay).Default(true);
  p.Property("SearchDelay", &C::SearchDelay, &C::SetSearchDelay).Default(0);
  p.Property("UseTFields", &C::UseTFields, &C::SetUseTFields).Default(true);
  p.Property("AllowClearKey", &C::AllowClearKey, &C::SetAllowClearKey).NoDefault();
  p.Property("ShowMatchText", &C::ShowMatchText, &C::SetShowMatchText).Default(false);
  p.Property("OnDropDown", &C::OnDropDown);
  p.Property("OnCloseUp", &C::OnCloseUp);
  p.Property("OnNotInList", &C::OnNotInList);
}
