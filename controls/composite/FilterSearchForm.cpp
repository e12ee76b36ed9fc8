/*
 * Lets the user edit search criteria field by field in a modal form, working on a copy of the
 * dialog's criteria that the caller reads back after OK. A field list on the left picks the field;
 * a two-page notebook edits it either as one value or as a range. Almost every event passes
 * through CommitAndLoadField, which first checks and stores the texts of the field in shownLabel_,
 * then loads the field selected in the list. Fields are identified by their list text, so labels
 * are compared in that form. Code that moves the selection or a tab must keep shownLabel_, the
 * visible page and the settingTabs_ guard in step, or texts are stored for the wrong field or kind
 * of search.
 */
#include "controls/composite/FilterSearchForm.h"

#include <algorithm>

#include "controls/composite/DBComboBox.h"
#include "controls/composite/DateTimePicker.h"
#include "controls/composite/FilterSummaryView.h"
#include "controls/foundation/DBEdit.h"
#include "controls/foundation/DateScanners.h"
#include "controls/foundation/FieldValues.h"
#include "controls/foundation/Intl.h"
#include "controls/foundation/SelectedLines.h"
#include "controls/foundation/TextHelpers.h"
#include "controls/foundation/WindowQueries.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/dbtables/Query.h"
#include "platform/dbtables/Table.h"
#include "platform/gui/Button.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Edit.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Label.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Screen.h"
#include "platform/runtime/DateFormat.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/SysUtils.h"

namespace {

Integer SearchFormScaled(Integer Value) { return ScaleForPixelsPerInch(Value, Screen->PixelsPerInch()); }

// Turns a display label into the text shown in the list, so "Last~Name" becomes "Last Name". List
// entries have lost their tildes, so a stored label must go through here before it is compared
// with one.
String SearchFormEntryText(const String& Label) {
  String text = Label;
  std::replace(text.begin(), text.end(), '~', ' ');
  return text;
}

// The owner frees the control, so callers keep plain pointers. The coordinates are used as given,
// without the scaling that SearchFormScaled applies elsewhere.
template <class T>
T* PlaceSearchControl(TComponent* Owner, TWinControl* Parent, Integer Left, Integer Top, Integer Width,
                      Integer Height) {
  auto* control = new T(Owner);
  control->SetParent(Parent);
  control->SetBounds(Left, Top, Width, Height);
  return control;
}

TLabel* PlaceSearchLabel(TComponent* Owner, TWinControl* Parent, Integer Left, Integer Top, const String& Caption) {
  auto* label = new TLabel(Owner);
  label->SetParent(Parent);
  label->SetLeft(Left);
  label->SetTop(Top);
  label->SetCaption(Caption);
  return label;
}

// Starts disabled because there is nothing to clear yet; UpdateClearButtons enables it once its
// text is filled.
TBitBtn* PlaceClearButton(TComponent* Owner, TWinControl* Parent, Integer Left, Integer Top, const String& Caption,
                          const String& Hint) {
  auto* button = PlaceSearchControl<TBitBtn>(Owner, Parent, Left, Top, 45, 21);
  button->SetCaption(Caption);
  button->SetHint(Hint);
  button->SetEnabled(false);
  return button;
}

// One showing of the form for the component's run.
class TwwFilterFormRun : public TwwFilterFormSession {
 public:
  // The form is created without an owner, so this object alone deletes it. Criteria() hands out a
  // reference into the form, which is valid only while this run lives.
  explicit TwwFilterFormRun(TwwFilterDialog& Dialog) : form_(new TwwFilterDlg(nullptr, &Dialog)) {}
  TwwFilterDlg* Form() override { return form_.get(); }
  bool ShowModal() override { return form_->ShowModal() == mrOk; }
  bool CriteriaChanged() const override { return form_->Changed(); }
  const std::vector<TwwFieldInfo>& Criteria() const override { return form_->Criteria(); }

 private:
  std::unique_ptr<TwwFilterDlg> form_;
};

}  // namespace

// The order matters: CopyCriteria resolves names through dataSet_, and FillFieldList reads the
// field infos that BuildFieldInfo prepares. The two buttons come after BuildControls because their
// left edge is taken from the criteria box: 180 + 205 + 7 = 392 before scaling.
TwwFilterDlg::TwwFilterDlg(TComponent* AOwner, TwwFilterDialog* Dialog) : TForm(AOwner), dialog_(Dialog) {
  CreateNew();
  SetName("wwFilterDlg");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetKeyPreview(true);
  SetCaption("Super Search");
  Font()->SetName("MS Sans Serif");
  Font()->SetHeight(-11);
  Font()->SetStyle(TFontStyles{fsBold});
  SetClientWidth(476);
  SetClientHeight(240);
  BuildControls();
  OnShow = TNotifyEvent(this, &TwwFilterDlg::FormShow);
  OnActivate = TNotifyEvent(this, &TwwFilterDlg::FormActivate);
  OnCloseQuery = TCloseQueryEvent(this, &TwwFilterDlg::FormCloseQuery);
  OnKeyDown = TKeyEvent(this, &TwwFilterDlg::FormKeyDown);

  dataSet_ = dialog_->GetPrimaryDataSet();
  if (!dialog_->Caption().empty()) SetCaption(dialog_->Caption());
  CopyCriteria();
  dialog_->BuildFieldInfo();

  const Integer buttonLeft = SearchFormScaled(FieldCriteria->Left() + FieldCriteria->Width() + 7);
  OKButton = GlobalIntl->CreateDialogButton(this, bkOK);
  OKButton->SetTabOrder(2);
  OKButton->SetTop(SearchFormScaled(22));
  OKButton->SetLeft(buttonLeft);
  OKButton->SetVisible(true);
  OKButton->SetEnabled(false);
  CancelButton = GlobalIntl->CreateDialogButton(this, bkCancel);
  CancelButton->SetTabOrder(3);
  CancelButton->SetTop(SearchFormScaled(62));
  CancelButton->SetLeft(buttonLeft);
  CancelButton->SetVisible(true);
  FillFieldList(true);
}

TwwFilterDlg::~TwwFilterDlg() = default;

// Each group of tabs or radio buttons that is given a start index gets it before its handler is
// attached, so building the form does not run handlers that need the dataset or the criteria. The
// edit and the combo for the value share one position, as do each range edit and its date picker;
// only one of each pair is visible at a time.
void TwwFilterDlg::BuildControls() {
  FieldsListBox = PlaceSearchControl<TListBox>(this, this, 8, 20, 165, 160);
  FieldsListBox->OnClick = TNotifyEvent(this, &TwwFilterDlg::FieldsListBoxClick);
  FieldsLbl = PlaceSearchLabel(this, this, 8, 4, "&Fields");
  FieldsLbl->SetFocusControl(FieldsListBox);
  FieldTabSet = PlaceSearchControl<TTabSet>(this, this, 8, 179, 165, 17);
  // The tab index is used as a number elsewhere: 0 lists all fields, 1 only those with a
  // criterion.
  FieldTabSet->Tabs()->Add("&All");
  FieldTabSet->Tabs()->Add("&Searched");
  FieldTabSet->SetTabIndex(0);
  FieldTabSet->SetHint("Show all fields or only currently searched fields");
  FieldTabSet->OnChangeTab = TTabSet::TTabChangeEvent(this, &TwwFilterDlg::FieldTabSetChanging);
  FieldTabSet->OnChange = TNotifyEvent(this, &TwwFilterDlg::FieldTabSetChange);
  FieldOrder = PlaceSearchControl<TRadioGroup>(this, this, 5, 201, 170, 37);
  FieldOrder->SetCaption("Field Order");
  FieldOrder->SetColumns(2);
  FieldOrder->Items()->Add("Alpha&betic");
  FieldOrder->Items()->Add("&Logical");
  FieldOrder->SetItemIndex(1);
  FieldOrder->SetHint("Sort field list alphabetically or in their natural logical order");
  FieldOrder->OnClick = TNotifyEvent(this, &TwwFilterDlg::FieldOrderClick);

  FieldCriteria = PlaceSearchControl<TGroupBox>(this, this, 180, 3, 205, 179);
  SelectNotebook = PlaceSearchControl<TNotebook>(this, FieldCriteria, 2, 15, 201, 162);
  SelectNotebook->SetAlign(alClient);
  // Page 0 holds the single value and page 1 the range. The tabs of ValueRangeTabSet have the same
  // order, which lets ShowPage use one index for both.
  SelectNotebook->Pages()->Add("AsString");
  SelectNotebook->Pages()->Add("asValue");
  TWinControl* valuePage = SelectNotebook->PageControls(0);
  TWinControl* rangePage = SelectNotebook->PageControls(1);

  FilterValueEdit = PlaceSearchControl<TwwDBEdit>(this, valuePage, 8, 22, 133, 21);
  FilterValueEdit->SetHint("Enter field's search value");
  FilterValueEdit->OnChange = TNotifyEvent(this, &TwwFilterDlg::FilterValueComboChange);
  FilterValueCombo = PlaceSearchControl<TwwDBComboBox>(this, valuePage, 8, 22, 133, 21);
  FilterValueCombo->SetStyle(csDropDown);
  FilterValueCombo->SetMapList(false);
  FilterValueCombo->SetHint("Enter field's search value");
  FilterValueCombo->SetVisible(false);
  FilterValueCombo->OnChange = TNotifyEvent(this, &TwwFilterDlg::FilterValueComboChange);
  FieldValueLbl = PlaceSearchLabel(this, valuePage, 8, 7, "Field &Value");
  FieldValueLbl->SetFocusControl(FilterValueEdit);
  FilterValueClearButton =
      PlaceClearButton(this, valuePage, 144, 23, "&Clear", "Clear the current field's search value");
  FilterValueClearButton->OnClick = TNotifyEvent(this, &TwwFilterDlg::FilterValueClearButtonClick);
  MatchTypeGroup = PlaceSearchControl<TRadioGroup>(this, valuePage, 8, 48, 182, 73);
  MatchTypeGroup->SetCaption("Search Type");
  // The order is tied to MatchTypeOfIndex and IndexOfMatchType. The third item has to stay last,
  // because FormShow may delete it and the first two must then keep their indexes.
  MatchTypeGroup->Items()->Add("&Exact Match");
  MatchTypeGroup->Items()->Add("&Partial Match at Beginning");
  MatchTypeGroup->Items()->Add("Partial Match Any&where");
  MatchTypeGroup->SetHint("Specify how the Field Value should be compared");
  MatchTypeGroup->OnClick = TNotifyEvent(this, &TwwFilterDlg::MatchTypeGroupClick);
  Panel1 = PlaceSearchControl<TPanel>(this, valuePage, 8, 118, 182, 42);
  Panel1->SetBevelOuter(bvNone);
  CaseSensitive = PlaceSearchControl<TCheckBox>(this, Panel1, 9, 6, 164, 14);
  CaseSensitive->SetCaption("Case Sensi&tive");
  CaseSensitive->SetHint("Searching is case-sensitive");
  Nonmatching = PlaceSearchControl<TCheckBox>(this, Panel1, 9, 22, 168, 17);
  Nonmatching->SetCaption("N&on-matching records");
  Nonmatching->SetHint("Show records that do not match the field value criteria");

  MinValueEdit = PlaceSearchControl<TEdit>(this, rangePage, 7, 24, 140, 21);
  MinValueEdit->SetHint("Enter starting range for field");
  MinValueEdit->OnChange = TNotifyEvent(this, &TwwFilterDlg::MinValueEditChange);
  MinDateEdit = PlaceSearchControl<TwwDBDateTimePicker>(this, rangePage, 7, 24, 140, 21);
  MinDateEdit->SetEpoch(1950);
  MinDateEdit->SetVisible(false);
  MinDateEdit->OnChange = TNotifyEvent(this, &TwwFilterDlg::MinValueEditChange);
  StartingRangeLbl = PlaceSearchLabel(this, rangePage, 7, 9, "&Starting Range");
  StartingRangeLbl->SetFocusControl(MinValueEdit);
  MinValueClearButton = PlaceClearButton(this, rangePage, 152, 24, "&Clear", "Clear starting range for field");
  MinValueClearButton->OnClick = TNotifyEvent(this, &TwwFilterDlg::MinValueClearButtonClick);
  MaxValueEdit = PlaceSearchControl<TEdit>(this, rangePage, 7, 67, 140, 21);
  MaxValueEdit->SetHint("Enter ending range for field");
  MaxValueEdit->OnChange = TNotifyEvent(this, &TwwFilterDlg::MaxValueEditChange);
  MaxDateEdit = PlaceSearchControl<TwwDBDateTimePicker>(this, rangePage, 7, 67, 140, 21);
  MaxDateEdit->SetEpoch(1950);
  MaxDateEdit->SetVisible(false);
  MaxDateEdit->OnChange = TNotifyEvent(this, &TwwFilterDlg::MaxValueEditChange);
  EndingRangeLbl = PlaceSearchLabel(this, rangePage, 7, 52, "En&ding Range");
  EndingRangeLbl->SetFocusControl(MaxValueEdit);
  MaxValueClearButton = PlaceClearButton(this, rangePage, 152, 68, "Cl&ear", "Clear ending range for field");
  MaxValueClearButton->OnClick = TNotifyEvent(this, &TwwFilterDlg::MaxValueClearButtonClick);

  ValueRangeTabSet = PlaceSearchControl<TTabSet>(this, this, 180, 180, 199, 21);
  ValueRangeTabSet->Tabs()->Add("By &Value");
  ValueRangeTabSet->Tabs()->Add("By &Range");
  ValueRangeTabSet->SetTabIndex(0);
  ValueRangeTabSet->SetHint("Search fields by value or by range");
  ValueRangeTabSet->OnChangeTab = TTabSet::TTabChangeEvent(this, &TwwFilterDlg::ValueRangeTabSetChange);
  ViewButton = PlaceSearchControl<TButton>(this, this, 180, 209, 95, 25);
  ViewButton->SetCaption("View Su&mmary");
  ViewButton->SetTabStop(false);
  ViewButton->SetHint("View summary of current search criteria");
  ViewButton->OnClick = TNotifyEvent(this, &TwwFilterDlg::ViewButtonClick);
  ClearSearchButton = PlaceSearchControl<TButton>(this, this, 284, 209, 95, 25);
  ClearSearchButton->SetCaption("&New Search");
  ClearSearchButton->SetEnabled(false);
  ClearSearchButton->SetTabStop(false);
  ClearSearchButton->SetHint("Start a new search");
  ClearSearchButton->OnClick = TNotifyEvent(this, &TwwFilterDlg::ClearSearchButtonClick);
  valueControl_ = FilterValueEdit;
}

// Fills the form's own list, so edits stay out of the dialog's criteria. One thing is written
// back: a criterion without a display label gets its field name as label in the dialog's list too,
// since the form finds criteria by label. If the dataset knows a field by that label, its name
// replaces the stored field name in the copy.
void TwwFilterDlg::CopyCriteria() {
  for (TwwFieldInfo& source : dialog_->Criteria()) {
    if (source.DisplayLabel.empty()) source.DisplayLabel = source.FieldName;
    TwwFieldInfo copy = source;
    String name;
    if (dataSet_) FieldNameFromDisplayLabel(dataSet_, copy.DisplayLabel, name);
    if (!name.empty()) copy.FieldName = name;
    criteria_.push_back(copy);
  }
}

// --- the field list ---------------------------------------------------------------------------

void TwwFilterDlg::FillFieldList(bool AllFields) {
  // Rebuilds the list from the first source that applies: the parameter names of a parameter
  // query, the dialog's selected fields, or the non-binary fields it knows. Clearing the items
  // also loses the selection, so a caller that needs one must set it again afterwards.
  TStrings* items = FieldsListBox->Items();
  items->Clear();
  FieldsListBox->SetSorted(FieldOrder->ItemIndex() == 0);
  std::vector<String> labels;
  TStrings* selected = dialog_->SelectedFields();
  auto* query = dynamic_cast<TQuery*>(dataSet_);
  if (dialog_->FilterMethod() == fdByQueryParams && query) {
    TParams* params = query->Params();
    for (int i = 0; i < params->Count(); ++i) labels.push_back(params->Items(i)->Name());
  } else if (selected->Count() > 0) {
    for (int i = 0; i < selected->Count(); ++i) {
      // An entry is a field name with an optional label after a semicolon: "LastName;Surname"
      // looks up LastName and lists Surname, while plain "LastName" is listed under the field's
      // own display label. Names without field info are skipped.
      const String line = selected->Strings(i);
      const auto semicolon = line.find(';');
      const String name = Trim(line.substr(0, semicolon));
      const TwwDBFieldInfo* info = dialog_->FindFieldInfo(name);
      if (!info) continue;
      labels.push_back(semicolon != String::npos ? line.substr(semicolon + 1) : info->DisplayLabel);
    }
  } else {
    for (const TwwDBFieldInfo& info : dialog_->FieldInfos())
      if (IsNonBinaryFieldType(info.DataType)) labels.push_back(info.DisplayLabel);
  }
  for (const String& label : labels) {
    const String entry = SearchFormEntryText(label);
    // Labels that become equal once their tildes are replaced are listed once, as an entry is
    // found by its text alone.
    if (items->IndexOf(entry) >= 0) continue;
    if (AllFields || FindCriterion(entry)) items->Add(entry);
  }
}

Integer TwwFilterDlg::ListIndexOf(const String& Label) const {
  TStrings* items = FieldsListBox->Items();
  for (int i = 0; i < items->Count(); ++i)
    if (SameText(items->Strings(i), Label)) return i;
  return -1;
}

// A label that is not in the list leaves the selection alone. After a refill that means nothing is
// selected, and ChoosePage then falls back to the first entry.
void TwwFilterDlg::SelectEntry(const String& Label) {
  const Integer index = ListIndexOf(Label);
  if (index >= 0) FieldsListBox->SetItemIndex(index);
}

// Goes from list text back to field name: first by the dataset's display labels, then by the known
// field infos, last by the labels given in the selected fields. The last step is needed because
// "LastName;Surname" may show a label that neither of the others has. An empty result means no
// field was found, which callers must expect, for instance for a query parameter's name.
String TwwFilterDlg::FieldNameOfLabel(const String& Label) const {
  String name;
  if (dataSet_) FieldNameFromDisplayLabel(dataSet_, Label, name);
  if (!name.empty()) return name;
  for (const TwwDBFieldInfo& info : dialog_->FieldInfos())
    if (SameText(SearchFormEntryText(info.DisplayLabel), Label)) return info.FieldName;
  TStrings* selected = dialog_->SelectedFields();
  for (int i = 0; i < selected->Count(); ++i) {
    const String line = selected->Strings(i);
    const auto semicolon = line.find(';');
    if (semicolon != String::npos && SameText(SearchFormEntryText(line.substr(semicolon + 1)), Label))
      return Trim(line.substr(0, semicolon));
  }
  return {};
}

TField* TwwFilterDlg::FieldOfLabel(const String& Label) const {
  if (!dataSet_) return nullptr;
  const String name = FieldNameOfLabel(Label);
  return name.empty() ? nullptr : dataSet_->FindField(name);
}

// Prefers the type of the live field and falls back to the field info, looked up by the label
// itself when no name was found. ftUnknown does not count as a range type, so the text on the
// value page of such an entry is not checked against a type.
TFieldType TwwFilterDlg::GetFieldTypeByLabel(const String& Label) {
  if (TField* field = FieldOfLabel(Label)) return field->DataType();
  const String name = FieldNameOfLabel(Label);
  if (const TwwDBFieldInfo* info = dialog_->FindFieldInfo(name.empty() ? Label : name)) return info->DataType;
  return ftUnknown;
}

// The answer steers three things: whether the value text must convert to the field's type, which
// page opens by default, and whether EnableCriterionControls fixes the search to an exact match.
// Times count only when the query's SQL is modified.
bool TwwFilterDlg::IsRangeField(TFieldType Type) const {
  switch (Type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDate:
    case ftDateTime:
    case ftAutoInc:
      return true;
    case ftTime:
      return dialog_->FilterMethod() == fdByQueryModify;
    default:
      return false;
  }
}

bool TwwFilterDlg::ValidateValueText(const String& Text, TFieldType Type) const {
  const String& nullWord = dialog_->FieldOperators()->NullChar();
  // A value may hold several alternatives separated by OrChar, each checked alone. With a comma as
  // separator, "5,,abc" on an integer field accepts 5, skips the empty piece and fails on abc. The
  // null word passes for every type. The loop ends when GetNextToken leaves pos at zero or below.
  Integer pos = 1;  // the token reader counts from 1
  while (pos > 0) {
    const String piece = Trim(GetNextToken(Text, dialog_->FieldOperators()->OrChar(), pos));
    // Empty alternatives add nothing to the search, so they need no check.
    if (piece.empty() || SameText(piece, nullWord)) continue;
    if (!IsValidTextForFieldType(Type, piece)) return false;
  }
  return true;
}

// An empty bound is an open end and passes. Otherwise the live field judges the text, or the known
// type when there is no field; a label with no field info at all passes too.
bool TwwFilterDlg::RangeTextValid(const String& Label, const String& Text) const {
  if (Text.empty()) return true;
  if (TField* field = FieldOfLabel(Label)) return IsValidFieldText(field, Text);
  const String name = FieldNameOfLabel(Label);
  const TwwDBFieldInfo* info = dialog_->FindFieldInfo(name.empty() ? Label : name);
  return !info || IsValidTextForFieldType(info->DataType, Text);
}

// --- criteria ---------------------------------------------------------------------------------

TwwFieldInfo* TwwFilterDlg::FindCriterion(const String& Label) {
  // Returns the first match, ignoring case. The pointer leads into criteria_, so adding or
  // removing a criterion can invalidate it; CommitAndLoadField therefore looks it up only after
  // SetCriterion has run.
  for (TwwFieldInfo& info : criteria_)
    if (SameText(SearchFormEntryText(info.DisplayLabel), Label)) return &info;
  return nullptr;
}

// Adds, updates or removes the criterion of one label, and sets changed_ only when something
// really differs, so stepping through fields without editing is no change. MaxValue comes before
// MinValue in the parameters, and all three texts are of one type, so a swapped call would
// compile.
void TwwFilterDlg::SetCriterion(const String& Label, TwwFilterMatchType MatchType, bool NonMatching,
                                bool CaseSensitiveValue, const String& MaxValue, const String& MinValue,
                                const String& Value) {
  const bool isRange = MatchType == fdMatchRange;
  for (auto it = criteria_.begin(); it != criteria_.end(); ++it) {
    if (!SameText(SearchFormEntryText(it->DisplayLabel), Label)) continue;
    // Emptiness is judged by the kind of search: a range goes when both bounds are empty, even if
    // a value is passed, and a value search goes when its value is empty. The return has to follow
    // at once, as erasing invalidates the iterator.
    if ((!isRange && Value.empty()) || (isRange && MinValue.empty() && MaxValue.empty())) {
      criteria_.erase(it);
      changed_ = true;
      return;
    }
    // The comparison must come before the assignments below, which would otherwise hide every
    // difference.
    if (it->MatchType != MatchType || it->MaxValue != MaxValue || it->MinValue != MinValue ||
        it->FilterValue != Value || it->NonMatching != NonMatching || it->CaseSensitive != CaseSensitiveValue)
      changed_ = true;
    it->MatchType = MatchType;
    it->MaxValue = MaxValue;
    it->MinValue = MinValue;
    it->FilterValue = Value;
    it->NonMatching = NonMatching;
    it->CaseSensitive = CaseSensitiveValue;
    return;
  }
  // Visiting a field without entering anything must not create a criterion.
  if (Value.empty() && MinValue.empty() && MaxValue.empty()) return;
  TwwFieldInfo info;
  info.FieldName = FieldNameOfLabel(Label);
  info.DisplayLabel = Label;
  info.MatchType = MatchType;
  info.FilterValue = Value;
  info.MinValue = MinValue;
  info.MaxValue = MaxValue;
  info.CaseSensitive = CaseSensitiveValue;
  info.NonMatching = NonMatching;
  criteria_.push_back(info);
  changed_ = true;
}

// An index outside the list, such as -1 for no selection, counts as a match at the beginning.
TwwFilterMatchType TwwFilterDlg::MatchTypeOfIndex(Integer Index) {
  switch (Index) {
    case 0:
      return fdMatchExact;
    case 2:
      return fdMatchAny;
    default:
      return fdMatchStart;
  }
}

// A range has no radio button of its own and gives 1, the match at the beginning.
Integer TwwFilterDlg::IndexOfMatchType(TwwFilterMatchType MatchType) {
  switch (MatchType) {
    case fdMatchExact:
      return 0;
    case fdMatchAny:
      return 2;
    default:
      return 1;
  }
}

// --- commit and load --------------------------------------------------------------------------

bool TwwFilterDlg::ValueControlIsMapListCombo() const {
  // With a mapped list the text on screen differs from the value to search for. Commits then
  // convert it with DisplayToStored and loads convert back with ShowStoredValue.
  return valueControl_ == FilterValueCombo && FilterValueCombo->MapList();
}

void TwwFilterDlg::SelectAllOf(TCustomEdit* Edit) {
  if (Edit->CanFocus()) Edit->SetFocus();
  Edit->SelectAll();
}

// Moves the notebook and the tabs together. The guard keeps ValueRangeTabSetChange from taking
// this for a click by the user and starting another commit.
void TwwFilterDlg::ShowPage(Integer Page) {
  SelectNotebook->SetPageIndex(Page);
  settingTabs_ = true;
  ValueRangeTabSet->SetTabIndex(Page);
  settingTabs_ = false;
}

void TwwFilterDlg::RangeTexts(TFieldType Type, String& Start, String& End) const {
  if (!usesPickers_) {
    Start = MinValueEdit->Text();
    End = MaxValueEdit->Text();
    return;
  }
  // A time is added only for date-time fields. A start at midnight is written as the bare date.
  const bool dateTimeField = Type == ftDateTime;
  Start.clear();
  End.clear();
  if (!MinDateEdit->Text().empty()) {
    const TDateTime value = MinDateEdit->DateTime();
    Start = DateToStr(value);
    if (dateTimeField && TimeOf(value) != 0) Start += " " + TimeToStr(value);
  }
  if (!MaxDateEdit->Text().empty()) {
    const TDateTime value = MaxDateEdit->DateTime();
    End = DateToStr(value);
    // Unlike the start, an end bound keeps a midnight that is visible in the picker: if its text
    // contains the time separator, 00:00 is written out, otherwise only the date. The stored text
    // thus still tells a bare date from an explicit midnight.
    const bool hasTime = TimeOf(value) != 0 ||
                         MaxDateEdit->Text().find(FormatSettings().TimeSeparator) != String::npos;
    if (dateTimeField && hasTime) End += " " + TimeToStr(value);
  }
}

// The reverse of RangeTexts for one bound. Text that cannot be parsed leaves the picker without a
// date, just like empty text; a date of 0 stands for no date throughout this form.
void TwwFilterDlg::ShowRangeText(TwwDBDateTimePicker* Picker, const String& Text) {
  if (Text.empty()) {
    Picker->SetDateTime(0);
    return;
  }
  TDateTime value = 0;
  if (IsDateTimeText(Text) ? TryStrToDateTime(Text, value) : TryStrToDate(Text, value)) Picker->SetDateTime(value);
  else Picker->SetDateTime(0);
}

// Sets usesPickers_, which decides where the range texts are read from. It must therefore run only
// after the previous field has been committed, as a change from an integer to a date field would
// otherwise read the pickers for the integer.
void TwwFilterDlg::SetRangeControls(TFieldType Type) {
  usesPickers_ = (Type == ftDate || Type == ftDateTime) && !dialog_->Options().Contains(fdDisableDateTimePicker);
  MinValueEdit->SetVisible(!usesPickers_);
  MaxValueEdit->SetVisible(!usesPickers_);
  MinDateEdit->SetVisible(usesPickers_);
  MaxDateEdit->SetVisible(usesPickers_);
  if (usesPickers_) {
    MinDateEdit->SetUnboundDataType(Type == ftDateTime ? wwDTEdtDateTime : wwDTEdtDate);
    MaxDateEdit->SetUnboundDataType(Type == ftDateTime ? wwDTEdtDateTime : wwDTEdtDate);
  }
  StartingRangeLbl->SetFocusControl(usesPickers_ ? static_cast<TWinControl*>(MinDateEdit) : MinValueEdit);
  EndingRangeLbl->SetFocusControl(usesPickers_ ? static_cast<TWinControl*>(MaxDateEdit) : MaxValueEdit);
}

// Decides how freely the field can be matched. Tables, fields of other than range types and
// filtering through OnFilter leave the choice open. In the remaining cases, such as an integer
// field in a modified query, the match is set to exact and locked together with the case box.
void TwwFilterDlg::EnableCriterionControls(const String& Label, TFieldType Type) {
  const bool localRecordFilter = dialog_->FilterMethod() == fdByFilter &&
                                 dialog_->FilterPropertyOptions()->DatasetFilterType == fdUseOnFilter;
  const bool isTable = dataSet_ && dynamic_cast<TTable*>(dataSet_) != nullptr;
  if (isTable || !IsRangeField(Type) || localRecordFilter) {
    const bool sqlBlob = dialog_->FilterMethod() == fdByQueryModify &&
                         (Type == ftBlob || Type == ftMemo || Type == ftOraBlob) && FieldNameOfLabel(Label) != "";
    // Memo and blob fields in modified SQL are searched case-sensitively and by value only, so the
    // range tab is hidden. CommitAndLoadField shows it again for the next field before it calls
    // this method.
    if (sqlBlob) {
      CaseSensitive->SetChecked(true);
      CaseSensitive->SetEnabled(false);
      MatchTypeGroup->SetEnabled(true);
      ValueRangeTabSet->SetVisible(false);
    } else {
      MatchTypeGroup->SetEnabled(true);
      CaseSensitive->SetEnabled(true);
    }
    return;
  }
  MatchTypeGroup->SetItemIndex(IndexOfMatchType(fdMatchExact));
  MatchTypeGroup->SetEnabled(false);
  CaseSensitive->SetEnabled(false);
}

// Picks the edit or the combo for the value, and carries the text over when the control changes.
// The combo is used only when it has items and the match is not "anywhere". The picture mask is
// lifted for "anywhere" too, since a fragment need not fit the mask of a whole value.
void TwwFilterDlg::SelectValueControl() {
  const bool anywhere = MatchTypeOfIndex(MatchTypeGroup->ItemIndex()) == fdMatchAny;
  TCustomEdit* previous = valueControl_;
  if (!anywhere && FilterValueCombo->Items()->Count() > 0) {
    if (previous != FilterValueCombo) FilterValueCombo->SetText(FilterValueEdit->Text());
    valueControl_ = FilterValueCombo;
  } else {
    if (previous != FilterValueEdit) FilterValueEdit->SetText(FilterValueCombo->Text());
    valueControl_ = FilterValueEdit;
  }
  const String mask = anywhere ? String() : pictureMask_;
  FilterValueEdit->Picture()->SetPictureMask(mask);
  FilterValueCombo->Picture()->SetPictureMask(mask);
  FilterValueEdit->SetVisible(valueControl_ == FilterValueEdit);
  FilterValueCombo->SetVisible(valueControl_ == FilterValueCombo);
  FieldValueLbl->SetFocusControl(valueControl_);
}

// Stores the shown field, then loads the selected one. False means a text did not pass: nothing
// was stored and the old field is still loaded, so the caller must not go on to another page or
// tab. LoadNew is true when a field is being opened: OnSelectField is then asked for a mask and
// list, and the texts of the unused page are cleared. An empty shownLabel_ skips the storing half.
bool TwwFilterDlg::CommitAndLoadField(bool LoadNew) {
  if (!shownLabel_.empty()) {
    const String label = shownLabel_;
    const TFieldType type = GetFieldTypeByLabel(label);
    const bool rangePage = SelectNotebook->PageIndex() == 1;
    // The text of a mapped list is display text, which need not convert to the field's type, so it
    // is exempt from the check.
    const bool skipValueCheck = ValueControlIsMapListCombo() && !rangePage && activated_;
    if (!skipValueCheck && IsRangeField(type) && !ValidateValueText(valueControl_->Text(), type)) {
      // The list selection may already be on another field, so it is put back on the one whose
      // text failed.
      ShowPage(0);
      SelectAllOf(valueControl_);
      SelectEntry(label);
      return false;
    }
    // Both bounds are checked even while the value page is showing.
    String start, end;
    RangeTexts(type, start, end);
    if (!RangeTextValid(label, start) || !RangeTextValid(label, end)) {
      ShowPage(1);
      TCustomEdit* offending = !RangeTextValid(label, start)
                                   ? (usesPickers_ ? static_cast<TCustomEdit*>(MinDateEdit) : MinValueEdit)
                                   : (usesPickers_ ? static_cast<TCustomEdit*>(MaxDateEdit) : MaxValueEdit);
      SelectAllOf(offending);
      return false;
    }
    // Until the form has been activated, texts are checked but not stored, so filling the controls
    // during FormShow cannot alter the criteria.
    if (activated_) {
      if (rangePage) {
        // The upper bound goes first, following SetCriterion's parameter order.
        SetCriterion(label, fdMatchRange, Nonmatching->Checked(), CaseSensitive->Checked(), end, start,
                     valueControl_->Text());
      } else {
        String value = valueControl_->Text();
        if (ValueControlIsMapListCombo()) value = FilterValueCombo->DisplayToStored(value);
        // Passing empty bounds turns a former range criterion into a plain value criterion with no
        // leftovers.
        SetCriterion(label, MatchTypeOfIndex(MatchTypeGroup->ItemIndex()), Nonmatching->Checked(),
                     CaseSensitive->Checked(), String(), String(), value);
      }
    }
    ClearSearchButton->SetEnabled(!criteria_.empty());
  }

  const Integer index = FieldsListBox->ItemIndex();
  if (index < 0) return true;
  shownLabel_ = FieldsListBox->Items()->Strings(index);
  const TFieldType type = GetFieldTypeByLabel(shownLabel_);
  // From here on the controls belong to the new field; the old field's texts have been read above.
  SetRangeControls(type);
  const TwwFieldInfo* criterion = FindCriterion(shownLabel_);
  if (criterion) {
    CaseSensitive->SetChecked(criterion->CaseSensitive);
    Nonmatching->SetChecked(criterion->NonMatching);
  } else {
    CaseSensitive->SetChecked(dialog_->Options().Contains(fdCaseSensitive));
    Nonmatching->SetChecked(false);
  }
  // The mask is kept in pictureMask_ because SelectValueControl may lift it and later put it back.
  // Switching pages or tabs within the same field does not ask the handler again.
  if (LoadNew && dialog_->OnSelectField) {
    const String name = FieldNameOfLabel(shownLabel_);
    String mask;
    TStringList list;
    dialog_->DoSelectField(name.empty() ? shownLabel_ : name, mask, &list);
    pictureMask_ = mask;
    FilterValueCombo->Items()->Clear();
    if (list.Count() > 0) {
      FilterValueCombo->SetItems(&list);
      FilterValueCombo->SetShowMatchText(true);
    }
  }
  const TwwFilterMatchType match =
      criterion && criterion->MatchType != fdMatchRange ? criterion->MatchType : dialog_->DefaultMatchType();
  // The "anywhere" item may have been removed by FormShow. Its index 2 is then limited to 2 - 1 =
  // 1, the match at the beginning, instead of selecting nothing.
  MatchTypeGroup->SetItemIndex(std::min<Integer>(IndexOfMatchType(match), MatchTypeGroup->Items()->Count() - 1));
  // Must run before the texts are loaded, because the stored value goes into whichever control
  // valueControl_ points to.
  SelectValueControl();
  if (!criterion) {
    MinValueEdit->SetText({});
    MaxValueEdit->SetText({});
    MinDateEdit->SetDateTime(0);
    MaxDateEdit->SetDateTime(0);
    FilterValueEdit->SetText({});
    FilterValueCombo->SetText({});
  } else if (criterion->MatchType == fdMatchRange) {
    if (usesPickers_) {
      ShowRangeText(MinDateEdit, criterion->MinValue);
      ShowRangeText(MaxDateEdit, criterion->MaxValue);
    }
    MinValueEdit->SetText(criterion->MinValue);
    MaxValueEdit->SetText(criterion->MaxValue);
    // When the same field is only being committed again, the value page keeps what was typed
    // there.
    if (LoadNew) {
      FilterValueEdit->SetText({});
      FilterValueCombo->SetText({});
    }
  } else {
    if (ValueControlIsMapListCombo()) FilterValueCombo->ShowStoredValue(criterion->FilterValue);
    else valueControl_->SetText(criterion->FilterValue);
    if (LoadNew) {
      MinValueEdit->SetText({});
      MaxValueEdit->SetText({});
      MinDateEdit->SetDateTime(0);
      MaxDateEdit->SetDateTime(0);
    }
  }
  FieldCriteria->SetCaption(shownLabel_);
  // Undoes the hiding done for a memo or blob field. EnableCriterionControls follows and may hide
  // the tabs again for this one.
  if (dialog_->Options().Contains(fdShowValueRangeTab)) ValueRangeTabSet->SetVisible(true);
  EnableCriterionControls(shownLabel_, type);
  // Runs a second time because the call above may have changed the match type to exact, which
  // affects both the choice of control and the mask.
  SelectValueControl();
  UpdateClearButtons();
  return true;
}

void TwwFilterDlg::ChoosePage() {
  // Makes sure a field is selected whenever the list has any. FieldTabSetChange depends on this,
  // as it calls here before loading.
  if (FieldsListBox->ItemIndex() < 0 && FieldsListBox->Items()->Count() > 0) FieldsListBox->SetItemIndex(0);
  const Integer index = FieldsListBox->ItemIndex();
  if (index < 0) return;
  const String label = FieldsListBox->Items()->Strings(index);
  Integer page = 0;
  // An existing criterion decides the page by its own kind; the dialog's default applies only to
  // fields without one. If that default leaves it open, numbers and dates start on the range page.
  // Booleans do not, although they count as range types.
  if (const TwwFieldInfo* criterion = FindCriterion(label)) {
    page = criterion->MatchType == fdMatchRange ? 1 : 0;
  } else {
    switch (dialog_->DefaultFilterBy()) {
      case fdFilterByRange:
        page = 1;
        break;
      case fdFilterByValue:
        page = 0;
        break;
      default: {
        const TFieldType type = GetFieldTypeByLabel(label);
        page = IsRangeField(type) && type != ftBoolean ? 1 : 0;
      }
    }
  }
  ShowPage(page);
}

void TwwFilterDlg::FocusValueControl() {
  // On the range page the focus goes to the starting bound, in whichever control is visible for
  // it.
  TCustomEdit* control = valueControl_;
  if (SelectNotebook->PageIndex() == 1)
    control = usesPickers_ ? static_cast<TCustomEdit*>(MinDateEdit) : MinValueEdit;
  // While the form is still being shown the control cannot take the focus yet: it gets it
  // as the form's active control once the form is up.
  if (Visible() && Active() && control->CanFocus()) control->SetFocus();
  else SetActiveControl(control);
  control->SelectAll();
}

void TwwFilterDlg::UpdateClearButtons() {
  const String value = valueControl_->Text();
  const String start = usesPickers_ ? MinDateEdit->Text() : MinValueEdit->Text();
  const String end = usesPickers_ ? MaxDateEdit->Text() : MaxValueEdit->Text();
  FilterValueClearButton->SetEnabled(!value.empty());
  MinValueClearButton->SetEnabled(!start.empty());
  MaxValueClearButton->SetEnabled(!end.empty());
  // A new search is offered as soon as anything has been typed, even before it is stored as a
  // criterion.
  ClearSearchButton->SetEnabled(!criteria_.empty() || !value.empty() || !start.empty() || !end.empty());
}

// --- showing ----------------------------------------------------------------------------------

void TwwFilterDlg::FormShow(TObject*) {
  // Works in a fixed order: the options remove controls, then the list is filled and a field
  // loaded, then the heights are set, and last come the captions and the dialog's own
  // initialization, which thus sees the finished form.
  const TwwFilterDialogOptions options = dialog_->Options();
  const TwwFilterPropertyOptions* filterOptions = dialog_->FilterPropertyOptions();
  // The buttons are moved far down rather than made invisible, and the form gives up the column
  // they stood in.
  if (!options.Contains(fdShowOKCancel)) {
    OKButton->SetTop(1000);
    CancelButton->SetTop(1000);
    SetWidth(Width() - (OKButton->Width() + 8));
  }
  // Filter text without the LIKE operator gets no "anywhere" choice. Deleting the last item leaves
  // the other two indexes valid.
  if (options.Contains(fdHidePartialAnywhere) ||
      (dialog_->FilterMethod() == fdByFilter && !filterOptions->UseLikeOperator &&
       filterOptions->DatasetFilterType == fdUseFilterProp)) {
    MatchTypeGroup->Items()->Delete(2);
    MatchTypeGroup->SetHeight(MatchTypeGroup->Height() - 10);
  }
  if (!options.Contains(fdShowFieldOrder)) FieldOrder->SetVisible(false);
  if (!options.Contains(fdShowViewSummary)) {
    ViewButton->SetVisible(false);
    ClearSearchButton->SetLeft(ViewButton->Left());
  }
  if (!options.Contains(fdShowValueRangeTab)) ValueRangeTabSet->SetVisible(false);
  const bool filterText = filterOptions->DatasetFilterType == fdUseFilterProp ||
                          filterOptions->DatasetFilterType == fdUseBothFilterTypes;
  // The case box is also hidden for filter text that has no LIKE, or whose LIKE does not support
  // the upper-case keyword.
  if (!options.Contains(fdShowCaseSensitive) ||
      (filterText && (!filterOptions->UseLikeOperator || !filterOptions->LikeSupportsUpperKeyword)))
    CaseSensitive->SetVisible(false);
  // The panel fits what is left in it: 41 high for both boxes, 26 for one, hidden for none. When
  // only the non-matching box remains it moves up to the free place.
  if (!options.Contains(fdShowNonMatching)) {
    Nonmatching->SetVisible(false);
    if (CaseSensitive->Visible()) Panel1->SetHeight(26);
    else Panel1->SetVisible(false);
  } else if (CaseSensitive->Visible()) {
    Panel1->SetHeight(41);
  } else {
    Panel1->SetHeight(26);
    Nonmatching->SetTop(5);
  }
  // Must come before the list is filled, since FillFieldList reads the sort order from this group.
  FieldOrder->SetItemIndex(dialog_->SortBy() == fdSortByFieldName ? 0 : 1);
  if (criteria_.empty()) {
    FillFieldList(true);
    // The default field may be given as a known field name, as a field of the dataset or directly
    // as a label, tried in that order. If the list has no such entry, the first one is selected.
    String wanted = dialog_->DefaultField();
    String label;
    if (const TwwDBFieldInfo* info = dialog_->FindFieldInfo(wanted)) label = SearchFormEntryText(info->DisplayLabel);
    else if (dataSet_ && dataSet_->FindField(wanted)) label = SearchFormEntryText(dataSet_->FindField(wanted)->DisplayLabel());
    else label = SearchFormEntryText(wanted);
    const Integer index = ListIndexOf(label);
    if (FieldsListBox->Items()->Count() > 0) FieldsListBox->SetItemIndex(index >= 0 ? index : 0);
  } else {
    // Existing criteria open the form on the searched fields. The guard keeps the tab handlers
    // from committing and loading a field before the list is filled.
    settingTabs_ = true;
    FieldTabSet->SetTabIndex(1);
    settingTabs_ = false;
    FillFieldList(false);
    if (FieldsListBox->Items()->Count() > 0) FieldsListBox->SetItemIndex(0);
  }
  CommitAndLoadField(true);
  ChoosePage();
  FocusValueControl();

  // Reserves room around the list for the other controls. A DlgHeight of 267 gives a list of 267 -
  // 107 = 160 with the field order box and 267 - 70 = 197 without it, both before scaling.
  const Integer listHeight = dialog_->DlgHeight() - (FieldOrder->Visible() ? 107 : 70);
  FieldsListBox->SetHeight(SearchFormScaled(listHeight));
  FieldTabSet->SetTop(FieldsListBox->Top() + FieldsListBox->Height() - 1);
  if (FieldOrder->Visible()) {
    FieldOrder->SetTop(FieldTabSet->Top() + FieldTabSet->Height() + SearchFormScaled(5));
    ClearSearchButton->SetTop(FieldOrder->Top() + SearchFormScaled(8));
  } else {
    ClearSearchButton->SetTop(FieldsListBox->Top() + FieldsListBox->Height() - ClearSearchButton->Height());
  }
  // On a low dialog the button stays at its designed height instead of moving up with the short
  // list.
  ClearSearchButton->SetTop(std::max<Integer>(ClearSearchButton->Top(), SearchFormScaled(209)));
  SetHeight(SearchFormScaled(dialog_->DlgHeight()));
  ViewButton->SetTop(ClearSearchButton->Top());

  Screen->SetCursor(crDefault);
  ApplyIntlCaptions();
  dialog_->DoInitDialog(this);
  // Set after the first load, so nothing done above counts. Without an open dataset the form
  // starts out as changed, and confirming untouched criteria still counts as a change.
  changed_ = !(dataSet_ && dataSet_->Active());
  // Loading the first field's texts is no change of the user's.
  OKButton->SetEnabled(false);
  shown_ = true;
}

// Replaces the built-in English texts with the ones from GlobalIntl. Items and tabs are replaced
// by index, so their order in BuildControls must match the texts here.
void TwwFilterDlg::ApplyIntlCaptions() {
  const TwwFilterDialogIntl& t = *GlobalIntl->FilterDialog();
  const TFontStyles style = GlobalIntl->DialogFontStyle();
  Font()->SetStyle(style);
  FieldTabSet->Font()->SetStyle(style);
  ValueRangeTabSet->Font()->SetStyle(style);
  ViewButton->SetCaption(t.BtnViewSummary);
  ViewButton->SetHint(t.BtnViewSummaryHint);
  ClearSearchButton->SetCaption(t.BtnNewSearch);
  ClearSearchButton->SetHint(t.BtnNewSearchHint);
  FieldOrder->SetCaption(t.FieldOrderLabel);
  FieldOrder->SetHint(t.FieldOrderHint);
  FieldOrder->Items()->SetStrings(0, t.AlphabeticLabel);
  FieldOrder->Items()->SetStrings(1, t.LogicalLabel);
  // Keeps the tab handlers idle while the tab texts are exchanged.
  settingTabs_ = true;
  FieldTabSet->Tabs()->SetStrings(0, t.AllFieldsLabel);
  FieldTabSet->Tabs()->SetStrings(1, t.SearchedFieldsLabel);
  settingTabs_ = false;
  FieldTabSet->SetHint(t.AllSearchedTabHint);
  StartingRangeLbl->SetCaption(t.StartingRangeLabel);
  MinValueEdit->SetHint(t.StartingRangeHint);
  MinDateEdit->SetHint(t.StartingRangeHint);
  EndingRangeLbl->SetCaption(t.EndingRangeLabel);
  MaxValueEdit->SetHint(t.EndingRangeHint);
  MaxDateEdit->SetHint(t.EndingRangeHint);
  MinValueClearButton->SetCaption(t.BtnClearMin);
  MinValueClearButton->SetHint(t.BtnClearMinHint);
  MaxValueClearButton->SetCaption(t.BtnClearMax);
  MaxValueClearButton->SetHint(t.BtnClearMaxHint);
  FilterValueClearButton->SetCaption(t.BtnClearFilterValue);
  FilterValueClearButton->SetHint(t.BtnClearFilterValueHint);
  ValueRangeTabSet->Tabs()->SetStrings(0, t.ByValueLabel);
  ValueRangeTabSet->Tabs()->SetStrings(1, t.ByRangeLabel);
  ValueRangeTabSet->SetHint(t.ValueRangeTabHint);
  FieldValueLbl->SetCaption(t.FieldValueLabel);
  FilterValueEdit->SetHint(t.FieldValueHint);
  FilterValueCombo->SetHint(t.FieldValueHint);
  MatchTypeGroup->SetCaption(t.SearchTypeLabel);
  MatchTypeGroup->SetHint(t.SearchTypeHint);
  MatchTypeGroup->Items()->SetStrings(0, t.MatchExactLabel);
  MatchTypeGroup->Items()->SetStrings(1, t.MatchStartLabel);
  // The third item is missing when FormShow has removed it.
  if (MatchTypeGroup->Items()->Count() > 2) MatchTypeGroup->Items()->SetStrings(2, t.MatchAnyLabel);
  CaseSensitive->SetCaption(t.CaseSensitiveLabel);
  CaseSensitive->SetHint(t.CaseSensitiveHint);
  Nonmatching->SetCaption(t.NonMatchingLabel);
  Nonmatching->SetHint(t.NonMatchingHint);
  FieldsLbl->SetCaption(t.FieldsLabel);
}

void TwwFilterDlg::FormActivate(TObject*) { activated_ = true; }

void TwwFilterDlg::FormCloseQuery(TObject*, bool& CanClose) {
  // Only OK commits, and a text that fails keeps the form open. Any other way of closing skips the
  // check, so a bad entry cannot stop the user from cancelling.
  if (ModalResult() == mrOk) CanClose = CommitAndLoadField(true);
}

// --- handlers ---------------------------------------------------------------------------------

void TwwFilterDlg::FormKeyDown(TObject*, Word& Key, TShiftState Shift) {
  // Sees keys before the focused control because KeyPreview is on. While the list has the focus,
  // only Delete on the searched tab is handled, and the list deals with the rest itself.
  if (ActiveControl() == FieldsListBox) {
    if (Key == VK_DELETE && FieldTabSet->TabIndex() == 1) {
      const Integer index = FieldsListBox->ItemIndex();
      if (index < 0) return;
      const String label = FieldsListBox->Items()->Strings(index);
      for (auto it = criteria_.begin(); it != criteria_.end(); ++it) {
        if (SameText(SearchFormEntryText(it->DisplayLabel), label)) {
          criteria_.erase(it);
          changed_ = true;
          break;
        }
      }
      // Without this, the commit below would read the controls, which still hold the deleted
      // criterion's texts, and store it again.
      shownLabel_.clear();
      FillFieldList(false);
      if (FieldsListBox->Items()->Count() > 0) FieldsListBox->SetItemIndex(0);
      CommitAndLoadField(true);
      ChoosePage();
      if (FieldsListBox->CanFocus()) FieldsListBox->SetFocus();
      Key = 0;
    }
    return;
  }
  if (Key != VK_NEXT && Key != VK_PRIOR && Key != VK_UP && Key != VK_DOWN) return;
  const bool upDown = Key == VK_UP || Key == VK_DOWN;
  // Outside the list, arrow and page keys walk through the fields while the user types. Alt with
  // an arrow is left to the control, as is an arrow in a date picker that already holds text.
  if (upDown && Shift.Contains(ssAlt)) return;
  if (upDown && usesPickers_ && (ActiveControl() == MinDateEdit || ActiveControl() == MaxDateEdit) &&
      !static_cast<TCustomEdit*>(ActiveControl())->Text().empty())
    return;
  const Integer count = FieldsListBox->Items()->Count();
  if (count == 0) return;
  // A page is as many rows as fit in the list: a client height of 156 with rows of 13 gives 12.
  // The inner limit prevents a division by zero, the outer one a step of 0.
  const Integer rows = std::max<Integer>(1, FieldsListBox->ClientHeight() / std::max<Integer>(1, FieldsListBox->ItemHeight()));
  const Integer step = upDown ? 1 : rows;
  const Integer current = FieldsListBox->ItemIndex();
  const Integer wanted = Key == VK_UP || Key == VK_PRIOR ? current - step : current + step;
  // Stops at the ends instead of wrapping: with 20 entries, a step of 12 from index 18 wants 30
  // and gets 19.
  const Integer next = std::clamp<Integer>(wanted, 0, count - 1);
  if (next == current) return;
  FieldsListBox->SetItemIndex(next);
  if (CommitAndLoadField(true)) {
    ChoosePage();
    FocusValueControl();
  }
  Key = 0;
}

void TwwFilterDlg::FieldsListBoxClick(TObject*) {
  if (CommitAndLoadField(true)) ChoosePage();
  if (FieldsListBox->CanFocus()) FieldsListBox->SetFocus();
}

void TwwFilterDlg::FieldTabSetChanging(TObject*, Integer NewTab, bool& AllowChange) {
  if (settingTabs_) return;
  // Commits before the switch, so that text just typed already counts as a criterion when the
  // searched fields are listed and when the empty check below runs.
  if (!CommitAndLoadField(false)) {
    AllowChange = false;
    return;
  }
  if (NewTab == 1 && criteria_.empty()) {
    MessageDlg(GlobalIntl->UserMessages()->FilterDlgNoCriteria, mtInformation, TMsgDlgButtons{mbOK});
    AllowChange = false;
  }
}

void TwwFilterDlg::FieldTabSetChange(TObject*) {
  if (settingTabs_) return;
  const String label = shownLabel_;
  FillFieldList(FieldTabSet->TabIndex() == 0);
  SelectEntry(label);
  // The field was already stored in FieldTabSetChanging. ChoosePage may now turn to another page,
  // and a second commit would read that page for the old field, so the label is cleared and the
  // last call only loads.
  shownLabel_.clear();
  ChoosePage();
  CommitAndLoadField(true);
}

void TwwFilterDlg::ValueRangeTabSetChange(TObject*, Integer NewTab, bool& AllowChange) {
  if (settingTabs_) return;
  const Integer previous = SelectNotebook->PageIndex();
  // The page must change before the commit, because the commit takes the kind of search from the
  // visible page.
  SelectNotebook->SetPageIndex(NewTab);
  if (!CommitAndLoadField(false)) {
    // A failed commit may itself have turned to the page with the bad text. Going from value to
    // range with "abc" on an integer field, it returns to page 0; that page then stays and only
    // the tab change is refused. Otherwise the earlier page is restored.
    if (SelectNotebook->PageIndex() != NewTab) {
      AllowChange = false;
      return;
    }
    SelectNotebook->SetPageIndex(previous);
    AllowChange = false;
    return;
  }
  FocusValueControl();
}

void TwwFilterDlg::FieldOrderClick(TObject*) {
  // Only the order of the entries changes, so the field is selected again but not reloaded, and
  // its unsaved texts stay in the controls.
  const String label = shownLabel_;
  FillFieldList(FieldTabSet->TabIndex() == 0);
  SelectEntry(label);
  if (FieldsListBox->CanFocus()) FieldsListBox->SetFocus();
}

void TwwFilterDlg::MatchTypeGroupClick(TObject*) { SelectValueControl(); }

void TwwFilterDlg::ViewButtonClick(TObject*) {
  // Commits first, so the summary includes what is still being typed.
  if (!CommitAndLoadField(false)) return;
  if (criteria_.empty()) {
    MessageDlg(GlobalIntl->UserMessages()->FilterDlgNoCriteria, mtInformation, TMsgDlgButtons{mbOK});
    return;
  }
  ShowFilterSummary(dialog_, criteria_);
  FocusValueControl();
}

void TwwFilterDlg::ClearSearchButtonClick(TObject*) {
  criteria_.clear();
  changed_ = true;
  // The texts must be empty before the tab is switched below: the tab handler commits the shown
  // field, and any text left would become a new criterion in the search just cleared.
  FilterValueEdit->SetText({});
  FilterValueCombo->SetText({});
  MinValueEdit->SetText({});
  MaxValueEdit->SetText({});
  MinDateEdit->SetDateTime(0);
  MaxDateEdit->SetDateTime(0);
  ClearSearchButton->SetEnabled(false);
  MatchTypeGroup->SetItemIndex(IndexOfMatchType(fdMatchStart));
  FieldTabSet->SetTabIndex(0);
}

// Also fires when code sets the text, not only on typing.
void TwwFilterDlg::FilterValueComboChange(TObject*) {
  UpdateClearButtons();
  OKButton->SetEnabled(true);
}

void TwwFilterDlg::MinValueEditChange(TObject*) {
  UpdateClearButtons();
  OKButton->SetEnabled(true);
}

void TwwFilterDlg::MaxValueEditChange(TObject*) {
  UpdateClearButtons();
  OKButton->SetEnabled(true);
}

void TwwFilterDlg::FilterValueClearButtonClick(TObject*) {
  // Clears the text only. The criterion itself goes at the next commit, when SetCriterion finds
  // the value empty; the same holds for a range once both its bounds are cleared.
  valueControl_->SetText({});
  FilterValueClearButton->SetEnabled(false);
}

void TwwFilterDlg::MinValueClearButtonClick(TObject*) {
  if (usesPickers_) MinDateEdit->SetDateTime(0);
  else MinValueEdit->SetText({});
  MinValueClearButton->SetEnabled(false);
}

void TwwFilterDlg::MaxValueClearButtonClick(TObject*) {
  if (usesPickers_) MaxDateEdit->SetDateTime(0);
  else MaxValueEdit->SetText({});
  MaxValueClearButton->SetEnabled(false);
}

// Registers the form with the dialog component, which creates it through the factory. Has to be
// called before a dialog is to show this form.
void InstallFilterSearchForm() {
  SetFilterFormFactory(
      [](TwwFilterDialog& Dialog) -> std::unique_ptr<TwwFilterFormSession> {
        return std::make_unique<TwwFilterFormRun>(Dialog);
      });
}
