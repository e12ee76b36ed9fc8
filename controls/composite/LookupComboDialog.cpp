/*
 * Replaces the lookup combo's drop-down list with a lookup dialog. DropDown orders and positions
 * the lookup table, hands the dialog its settings and any typed text, and on confirmation takes
 * the row the table is left on. The inherited grid is not opened for this, yet it still holds the
 * choice: its row values feed either the record's link fields or the one plainly bound field.
 * OnDropDown runs before the dialog; OnCloseUp runs after it, whether confirmed or not, while the
 * record's controls are disabled.
 */
#include "controls/composite/LookupComboDialog.h"

#include <algorithm>

#include "controls/composite/LookupList.h"
#include "controls/foundation/TableDataSet.h"
#include "platform/data/DataLink.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/GuiTypeInfo.h"
#include "platform/gui/Messages.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Caps both the key field name and the search text handed to the dialog, in characters.
constexpr size_t kComboDlgMaxName = 63;

// "KEY;KEY2" gives "KEY". Without a semicolon, find returns the largest size_t, so the cap decides
// and the whole name comes back up to 63 characters.
String FirstLookupFieldName(const String& Fields) {
  return Fields.substr(0, std::min(Fields.find(';'), kComboDlgMaxName));
}

// Pairs the two calls by scope, so an exception from a field write or an event handler still
// enables the controls again. A null dataset is allowed, and copying is barred because a copy
// would enable twice.
struct ComboDlgControlsDisabled {
  explicit ComboDlgControlsDisabled(TDataSet* DataSet) : dataSet(DataSet) {
    if (dataSet) dataSet->DisableControls();
  }
  ~ComboDlgControlsDisabled() {
    if (dataSet) dataSet->EnableControls();
  }
  ComboDlgControlsDisabled(const ComboDlgControlsDisabled&) = delete;
  ComboDlgControlsDisabled& operator=(const ComboDlgControlsDisabled&) = delete;
  TDataSet* dataSet;
};

}  // namespace

// Both values repeat the defaults declared in Publish; change them together.
TwwDBLookupComboDlg::TwwDBLookupComboDlg(TComponent* AOwner) : TwwDBCustomLookupCombo(AOwner) {
  SetButtonStyle(cbsEllipsis);
  SetControlInfoInDataset(true);
}

TwwDBLookupComboDlg::~TwwDBLookupComboDlg() = default;

TwwLookupDlgSettings TwwDBLookupComboDlg::SettingsFor(TStrings* SelectedLines) {
  TwwLookupDlgSettings settings;
  FillCommonSettings(settings);
  settings.Caption = dialogCaption_;
  settings.Selected = SelectedLines;
  settings.UseTFields = UseTFields();
  settings.Options = dialogOptions_;
  settings.Component = this;
  return settings;
}

// Empty unless AutoDropDown is on and the edit was modified. With ShowMatchText the completed part
// is selected and does not count: "Smith" with "ith" selected has SelStart 2 and yields "Sm".
String TwwDBLookupComboDlg::TypedSearchText() {
  if (!AutoDropDown() || !Modified()) return String();
  const String text = Text();
  const size_t end = ShowMatchText() ? std::min(text.size(), static_cast<size_t>(std::max<Integer>(0, SelStart())))
                                     : text.size();
  return text.substr(0, std::min(end, kComboDlgMaxName));
}

void TwwDBLookupComboDlg::SelectTextUnlessListOnly() {
  if (!(Style() == csDropDownList && !AutoDropDown()) && HandleAllocated()) SelectAll();
}

// Expects the table to stand on the chosen row. The key text is read before anything is written to
// the record; without a data source only the shown text changes.
void TwwDBLookupComboDlg::WriteChosenRow(const String& KeyField) {
  TDataSet* table = LookupTable();
  TField* key = table->FindField(KeyField);
  const String keyText = key ? key->Text() : String();
  Grid()->TakeRowValues();
  if (!DataSource()) {
    SetText(DisplayValue());
    return;
  }
  TFieldDataLink* link = DataLink();
  link->Edit();
  link->Modified();
  if (TField* field = link->Field()) {
    // An equal text is not assigned again, so an unchanged key causes no field change.
    if (field->Text() != keyText) field->SetText(keyText);
    SetText(DisplayValue());
    link->UpdateRecord();
  }
}

void TwwDBLookupComboDlg::DropDown() {
  if (LinkReadOnly() || (DataLink()->Field() && DataLink()->Field()->ReadOnly())) return;
  TDataSet* table = LookupTable();
  if (!table || !table->Active()) {
    MessageDlg(LookupComboMessages::NoLookupTable, mtWarning, TMsgDlgButtons{mbOK});
    SelectTextUnlessListOnly();
    return;
  }
  if (OnDropDown) OnDropDown(this);
  const String keyField = FirstLookupFieldName(LookupField());

  // The dialog's columns: the combo's lines, or the one field the combo shows.
  TStringList lines;
  // A local copy, so the line added below does not end up in the combo's own Selected.
  lines.Assign(Selected());
  if (lines.Count() == 0) {
    // For example, field NAME with width 20 and label Name becomes "NAME", "20" and "Name" joined
    // by TABs.
    const String shown = IsLookupFieldBound() && Grid()->KeyField() ? Grid()->KeyField()->FieldName() : keyField;
    if (TField* field = table->FindField(shown))
      lines.Add(field->FieldName() + "\t" + IntToStr(field->DisplayWidth()) + "\t" + field->DisplayLabel());
  }
  const String initialText = TypedSearchText();
  const bool typed = !initialText.empty();
  TDataSet* record = DataSource() ? DataSource()->DataSet() : nullptr;
  auto* wwTable = dynamic_cast<TwwTable*>(table);
  // True only when wwTable is not null, which the index calls below rely on. A detail table keeps
  // its index.
  const bool orderByDisplay = wwTable && !IsDetailLookupTable() && OrderByDisplay();

  // Whatever happens, the text typed before the dialog is not searched for again.
  struct PendingTextCleared {
    TwwDBLookupComboDlg* combo;
    // Runs on both return paths below and on an exception.
    ~PendingTextCleared() {
      combo->searchedText_.clear();
      combo->lastSearchText_.clear();
    }
  } cleared{this};

  if (IsLookupFieldBound() && record) {
    // Typed text is the dialog's starting point instead of the record's current value.
    if (!typed) Grid()->SyncLookupTable(false);
    if (orderByDisplay) wwTable->SelectIndexForSelected(&lines);
    const bool confirmed = ExecuteLookupDialog(SettingsFor(&lines), table, initialText);
    bool changed = false;
    {
      ComboDlgControlsDisabled disabled(record);
      if (confirmed) {
        Grid()->TakeRowValues();
        WriteLinkFields(table, changed);
      }
      // Here the flag tells whether a link field differed, so confirming the row the record
      // already has sends false; the plain path below sends true for any confirmation.
      if (OnCloseUp) OnCloseUp(this, table, record, changed);
    }
    SelectTextUnlessListOnly();
    return;
  }

  // A row that already matches is left alone. Otherwise the key order comes first, for finding the
  // current value, and the display order follows for the dialog.
  if (LookupValue().empty() || RowDiffersFromValue()) {
    if (wwTable && !IsDetailLookupTable() && !keyField.empty()) wwTable->SelectIndexForField(keyField);
    if (!LookupValue().empty()) Grid()->SyncLookupTable(false);
  }
  if (orderByDisplay) wwTable->SelectIndexForSelected(&lines);
  const bool confirmed = ExecuteLookupDialog(SettingsFor(&lines), table, initialText);
  {
    ComboDlgControlsDisabled disabled(record);
    if (confirmed && !LookupField().empty()) {
      WriteChosenRow(keyField);
    } else if (!confirmed && typed && Style() == csDropDownList) {
      // Cancelling after typing in a list-only combo goes through KeyPress as Escape, which brings
      // back the text and value of focus entry.
      Perform(WM_CHAR, VK_ESCAPE, 0);
    }
    if (OnCloseUp) OnCloseUp(this, table, record, confirmed);
  }
  SelectTextUnlessListOnly();
}

// The inherited close-up of a closed combo searches its text and may call OnNotInList; this guard
// keeps that from running when no grid is open.
void TwwDBLookupComboDlg::CloseUp(bool Accept) {
  if (DroppedDown()) inherited::CloseUp(Accept);
}

void TwwDBLookupComboDlg::Publish(TPublisher<TwwDBLookupComboDlg>& p) {
  using C = TwwDBLookupComboDlg;
  p.Property("Caption", &C::DialogCaption, &C::SetDialogCaption);
  p.Property("Options", &C::DialogOptions, &C::SetDialogOptions).Default(kDefaultLookupDlgOptions);
  PublishCommonSettings(p, TwwDBGridOptions{dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines,
                                            dgTabs, dgConfirmDelete, dgPerfectRowFit});
  p.Property("ControlInfoInDataset", &C::ControlInfoInDataset, &C::SetControlInfoInDataset).Default(true);
  p.Property("ControlType", &C::ControlType, &C::SetControlType);
  p.Property("DataField", &C::DataField, &C::SetDataField);
  p.Property("DataSource", &C::DataSource, &C::SetDataSource);
  // The lambda bridges the types: the getter returns a TDataSet, while the setter takes a
  // TComponent.
  p.Property("LookupTable", &C::LookupTable, [](C& c, TDataSet* v) { c.SetLookupTable(v); });
  p.Property("LookupField", &C::LookupField, &C::SetLookupField);
  p.Property("Selected", &C::Selected, &C::SetSelected);
  p.Property("SearchDelay", &C::SearchDelay, &C::SetSearchDelay).Default(0);
  p.Property("SeqSearchOptions", &C::SeqSearchOptions, &C::SetSeqSearchOptions)
      .Default(TwwSeqSearchOptions{ssoEnabled});
  p.Property("OrderByDisplay", &C::OrderByDisplay, &C::SetOrderByDisplay).Default(true);
  p.Property("UseTFields", &C::UseTFields, &C::SetUseTFields).Default(true);
  p.Property("ShowMatchText", &C::ShowMatchText, &C::SetShowMatchText).Default(false);
  p.Property("AutoDropDown", &C::AutoDropDown, &C::SetAutoDropDown).Default(false);
  p.Property("Style", &C::Style, &C::SetStyle).Default(csDropDown);
  p.Property("ButtonStyle", &C::ButtonStyle, &C::SetButtonStyle).Default(cbsEllipsis);
  p.Property("OnDropDown", &C::OnDropDown);
  p.Property("OnCloseUp", &C::OnCloseUp);
}
