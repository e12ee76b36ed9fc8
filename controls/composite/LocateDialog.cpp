/*
 * Lets the user search a dataset for a field value through a modal form, and keeps the settings
 * for the next search. Execute builds the form, loads its controls from the component's settings,
 * shows it and reads them back; while it is open, the two find buttons search and close it only on
 * a hit. Form and component point at each other: Dialog lets the form raise the component's
 * events, and Form is what the OnInitDialog handler receives.
 */
#include "controls/composite/LocateDialog.h"

#include "controls/foundation/FieldValues.h"
#include "controls/foundation/Intl.h"
#include "controls/foundation/TextHelpers.h"
#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/data/DataLink.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Edit.h"
#include "platform/gui/GraphicsObjects.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Screen.h"

namespace {

// The form's stored layout. Object and handler names here must equal those given in
// TwwLocateDlg::Publish, which ties them to fields and methods. Cancel is absent because
// AfterConstruction builds it, and captions and hints are replaced when the form is shown.
const char* const kLocateDlgLayout = R"(object wwLocateDlg: TwwLocateDlg
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Locate Value'
  ClientHeight = 238
  ClientWidth = 212
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = [fsBold]
  Position = poScreenCenter
  ActiveControl = SearchValue
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object FieldValueGroup: TGroupBox
    Left = 4
    Top = 4
    Width = 201
    Height = 45
    Caption = 'Field &Value'
    TabOrder = 0
    object SearchValue: TEdit
      Left = 12
      Top = 17
      Width = 181
      Height = 20
      Hint = 'Enter field''s search value'
      TabOrder = 0
    end
  end
  object SearchTypeGroup: TGroupBox
    Left = 4
    Top = 52
    Width = 201
    Height = 101
    Caption = '&Search Type'
    TabOrder = 1
    object CaseSensitiveCheckBox: TCheckBox
      Left = 12
      Top = 16
      Width = 181
      Height = 21
      Caption = '&Case-sensitive'
      Hint = 'Searching is case-sensitive'
      TabOrder = 0
    end
    object Panel1: TPanel
      Left = 1
      Top = 38
      Width = 201
      Height = 2
      BevelOuter = bvLowered
      TabOrder = 1
    end
    object ExactMatchBtn: TRadioButton
      Left = 12
      Top = 44
      Width = 181
      Height = 17
      Caption = '&Exact Match'
      Hint = 'Match occurs only if there is an exact match'
      TabOrder = 2
    end
    object PartialMatchStartBtn: TRadioButton
      Left = 12
      Top = 64
      Width = 185
      Height = 13
      Caption = '&Partial Match at Beginning'
      Checked = True
      Hint = 'Match occurs if the start of the field''s value matches'
      TabOrder = 3
      TabStop = True
    end
    object PartialMatchAnyBtn: TRadioButton
      Left = 12
      Top = 80
      Width = 185
      Height = 17
      Caption = 'Partial Match &Anywhere'
      Hint = 'Match occurs if any part of the field matches'
      TabOrder = 4
    end
  end
  object FieldsGroup: TGroupBox
    Left = 4
    Top = 156
    Width = 201
    Height = 49
    Caption = '&Fields'
    TabOrder = 2
    object FieldNameComboBox: TComboBox
      Left = 12
      Top = 20
      Width = 181
      Height = 21
      Hint = 'Select the field to search on'
      Style = csDropDownList
      Sorted = True
      TabOrder = 0
      OnChange = FieldNameComboBoxChange
      OnEnter = FieldNameComboBoxEnter
      OnExit = FieldNameComboBoxExit
      OnKeyDown = FieldNameComboBoxKeyDown
    end
  end
  object FirstButton: TButton
    Left = 4
    Top = 209
    Width = 57
    Height = 27
    Caption = 'Fi&rst'
    Hint = 'Find first match'
    TabOrder = 3
    OnClick = FindFirst
  end
  object NextButton: TButton
    Left = 60
    Top = 209
    Width = 57
    Height = 27
    Caption = '&Next'
    Default = True
    Hint = 'Find next match from current record'
    TabOrder = 4
    OnClick = FindNextBtnClick
  end
end
)";

// "First~Name" is listed as "First Name". FieldNameFromLabel puts both sides through this too, so
// a shown label still finds its field.
String LocateLabel(const String& Text) { return ReplaceChar(Text, '~', ' '); }

// Blob, graphic and byte fields do not suit a search by typed text and are left out whatever the
// selection; visibility counts only for fsVisibleFields.
bool IsListedLocateField(TField* Field, TwwFieldSelection Selection) {
  const TFieldType type = Field->DataType();
  if (Field->IsBlob() || type == ftGraphic || type == ftBytes || type == ftVarBytes) return false;
  return Selection != fsVisibleFields || Field->Visible();
}

}  // namespace

// --- the form ------------------------------------------------------------------------------------

TwwLocateDlg::TwwLocateDlg(TComponent* AOwner) : TForm(AOwner) {}

TwwLocateDlg::~TwwLocateDlg() {
  if (Dialog && Dialog->Form == this) Dialog->Form = nullptr;
}

void TwwLocateDlg::AfterConstruction() {
  TForm::AfterConstruction();
  CancelButton = GlobalIntl->CreateDialogButton(this, bkCancel);
  CancelButton->SetName("CancelButton");
  CancelButton->SetTabOrder(5);
  const Integer ppi = Screen->PixelsPerInch();
  const Integer width = 72 * ppi / 96;
  const Integer height = 27 * ppi / 96;
  const Integer right = FieldsGroup->Left() + FieldsGroup->Width() - 1;
  CancelButton->SetBounds(right - width, NextButton->Top(), width, height);
}

void TwwLocateDlg::Publish(TPublisher<TwwLocateDlg>& p) {
  using T = TwwLocateDlg;
  p.Field("FieldValueGroup", &T::FieldValueGroup);
  p.Field("SearchValue", &T::SearchValue);
  p.Field("SearchTypeGroup", &T::SearchTypeGroup);
  p.Field("CaseSensitiveCheckBox", &T::CaseSensitiveCheckBox);
  p.Field("Panel1", &T::Panel1);
  p.Field("ExactMatchBtn", &T::ExactMatchBtn);
  p.Field("PartialMatchStartBtn", &T::PartialMatchStartBtn);
  p.Field("PartialMatchAnyBtn", &T::PartialMatchAnyBtn);
  p.Field("FieldsGroup", &T::FieldsGroup);
  p.Field("FieldNameComboBox", &T::FieldNameComboBox);
  p.Field("FirstButton", &T::FirstButton);
  p.Field("NextButton", &T::NextButton);
  p.Method("FindFirst", &T::FindFirst);
  p.Method("FindNextBtnClick", &T::FindNextBtnClick);
  p.Method("BitBtn1KeyUp", &T::BitBtn1KeyUp);
  p.Method("FieldNameComboBoxChange", &T::FieldNameComboBoxChange);
  p.Method("FieldNameComboBoxEnter", &T::FieldNameComboBoxEnter);
  p.Method("FieldNameComboBoxExit", &T::FieldNameComboBoxExit);
  p.Method("FieldNameComboBoxKeyDown", &T::FieldNameComboBoxKeyDown);
  p.Method("FormShow", &T::FormShow);
}

void TwwLocateDlg::ApplyIntlCaptions() {
  Font()->SetStyle(GlobalIntl->DialogFontStyle());
  const TwwLocateDialogIntl* texts = GlobalIntl->LocateDialog();
  FieldValueGroup->SetCaption(texts->FieldValueLabel);
  SearchTypeGroup->SetCaption(texts->SearchTypeLabel);
  CaseSensitiveCheckBox->SetCaption(texts->CaseSensitiveLabel);
  ExactMatchBtn->SetCaption(texts->MatchExactLabel);
  PartialMatchStartBtn->SetCaption(texts->MatchStartLabel);
  PartialMatchAnyBtn->SetCaption(texts->MatchAnyLabel);
  FieldsGroup->SetCaption(texts->FieldsLabel);
  FirstButton->SetCaption(texts->BtnFirst);
  NextButton->SetCaption(texts->BtnNext);
  CancelButton->SetCaption(texts->BtnCancel);
  SearchValue->SetHint(texts->FieldValueHint);
  CaseSensitiveCheckBox->SetHint(texts->CaseSensitiveHint);
  ExactMatchBtn->SetHint(texts->MatchExactHint);
  PartialMatchStartBtn->SetHint(texts->MatchStartHint);
  PartialMatchAnyBtn->SetHint(texts->MatchAnyHint);
  FirstButton->SetHint(texts->BtnFirstHint);
  NextButton->SetHint(texts->BtnNextHint);
  FieldNameComboBox->SetHint(texts->FieldNameHint);
}

// Captions go in before the OnInitDialog event, so a handler can replace them. Dialog->Form is set
// before the event as well, since DoInitDialog passes that pointer on.
void TwwLocateDlg::FormShow(TObject*) {
  ApplyIntlCaptions();
  if (Dialog) {
    Dialog->Form = this;
    Dialog->DoInitDialog();
  }
}

TwwLocateMatchType TwwLocateDlg::ChosenMatchType() {
  if (ExactMatchBtn->Checked()) return mtExactMatch;
  if (PartialMatchStartBtn->Checked()) return mtPartialMatchStart;
  return mtPartialMatchAny;
}

// Two passes let a stored field win over a calculated or lookup field with the same label,
// whatever their order in the dataset; within a pass the first match wins. An empty result means
// no dataset or no such label, and DoFind then reports a miss without searching.
String TwwLocateDlg::FieldNameFromLabel(const String& Text) {
  if (!DataSet) return String();
  const String wanted = LocateLabel(Text);
  for (bool derived : {false, true})
    for (Integer i = 0; i < DataSet->FieldCount(); ++i) {
      TField* field = DataSet->Fields()->Fields(i);
      if (IsCalcOrLookupField(field) == derived && LocateLabel(field->DisplayLabel()) == wanted)
        return field->FieldName();
    }
  return String();
}

bool TwwLocateDlg::DoFind(bool FromFirst) {
  const String field = FieldNameFromLabel(FieldNameComboBox->Text());
  if (field.empty()) return false;
  // A grayed box counts as checked: only an unchecked one searches without case.
  return LocateFieldValue(FromFirst, DataSet, field, SearchValue->Text(), ChosenMatchType(),
                          CaseSensitiveCheckBox->State() != cbUnchecked);
}

// A hit ends the modal loop with mrOk; a miss shows a message and leaves the form open for another
// try.
void TwwLocateDlg::FindFirst(TObject*) {
  if (DoFind(true)) SetModalResult(mrOk);
  else MessageDlg(GlobalIntl->UserMessages()->LocateNoMatches, mtInformation, TMsgDlgButtons{mbOK});
}

void TwwLocateDlg::FindNextBtnClick(TObject*) {
  if (DoFind(false)) SetModalResult(mrOk);
  else MessageDlg(GlobalIntl->UserMessages()->LocateNoMoreMatches, mtInformation, TMsgDlgButtons{mbOK});
}

void TwwLocateDlg::BitBtn1KeyUp(TObject*, Word& Key, TShiftState) {
  if (Key == VK_ESCAPE) SetModalResult(mrCancel);
}

// The old value was meant for the field just left, so it is cleared. While the list is dropped
// down the focus stays put and the user can move through the entries; FieldNameComboBoxKeyDown
// moves it when Enter closes the list.
void TwwLocateDlg::FieldNameComboBoxChange(TObject*) {
  SearchValue->SetText("");
  if (!FieldNameComboBox->DroppedDown() && SearchValue->CanFocus()) SearchValue->SetFocus();
  if (Dialog && Dialog->OnSelectField) Dialog->OnSelectField(this, FieldNameComboBox->Text());
}

// With a default button, Enter would press Next while the user is still picking a field. Lifting
// the default lets Enter reach FieldNameComboBoxKeyDown; Next becomes the default again on exit.
void TwwLocateDlg::FieldNameComboBoxEnter(TObject*) { NextButton->SetDefault(false); }

void TwwLocateDlg::FieldNameComboBoxExit(TObject*) { NextButton->SetDefault(true); }

void TwwLocateDlg::FieldNameComboBoxKeyDown(TObject*, Word& Key, TShiftState) {
  if (Key == VK_RETURN && FieldNameComboBox->DroppedDown()) {
    FieldNameComboBox->SetDroppedDown(false);
    // Moving the focus leaves the combo, which also runs its exit handler.
    if (SearchValue->CanFocus()) SearchValue->SetFocus();
  }
}

// --- the component -------------------------------------------------------------------------------

TwwLocateDialog::TwwLocateDialog(TComponent* AOwner) : TwwCustomDialog(AOwner), dataLink_(std::make_unique<TDataLink>()) {}

TwwLocateDialog::~TwwLocateDialog() { dataLink_->SetDataSource(nullptr); }

TDataSource* TwwLocateDialog::DataSource() const { return dataLink_->DataSource(); }

void TwwLocateDialog::SetDataSource(TDataSource* Value) {
  dataLink_->SetDataSource(Value);
  // Makes the source report its destruction to Notification, where the link lets go of it.
  if (Value) Value->FreeNotification(this);
}

void TwwLocateDialog::Notification(TComponent* AComponent, TOperation Operation) {
  TwwCustomDialog::Notification(AComponent, Operation);
  if (Operation == opRemove && dataLink_ && AComponent == static_cast<TComponent*>(dataLink_->DataSource()))
    dataLink_->SetDataSource(nullptr);
}

TDataSet* TwwLocateDialog::GetPrimaryDataSet() { return DataSource() ? DataSource()->DataSet() : nullptr; }

// Form is set by FormShow and cleared when Execute ends, so a handler must not keep the pointer.
void TwwLocateDialog::DoInitDialog() {
  if (OnInitDialog) OnInitDialog(Form);
}

// Returns true when the form closes with mrOk, which the find buttons set on a hit. Without an
// open dataset it shows an error and returns false with the settings untouched.
bool TwwLocateDialog::Execute() {
  std::unique_ptr<TwwLocateDlg> form(NewForm<TwwLocateDlg>(Application));
  TDataSet* dataSet = GetPrimaryDataSet();
  if (!dataSet || !dataSet->Active()) {
    MessageDlg(LocateDialogMessages::NoActiveDataSet, mtError, TMsgDlgButtons{mbOK});
    return false;
  }
  form->Dialog = this;
  TComboBox* combo = form->FieldNameComboBox;
  combo->Items()->Clear();
  // The layout already sorts the combo by label, so only field order needs a change. It has to
  // come before the fields are added, as a sorted list would place them by label.
  if (sortFields_ == fsSortByFieldNo) combo->SetSorted(false);
  form->NextButton->SetDefault(defaultButton_ == dbFindNext);
  form->FirstButton->SetDefault(defaultButton_ == dbFindFirst);
  for (Integer i = 0; i < dataSet->FieldCount(); ++i) {
    TField* field = dataSet->Fields()->Fields(i);
    if (IsListedLocateField(field, fieldSelection_)) combo->Items()->Add(LocateLabel(field->DisplayLabel()));
  }
  // FieldValue is shown only together with a known search field; if SearchField is empty or names
  // no field, both start blank. A field that the filter left out gives -1 from IndexOf, so its
  // value appears with no field chosen.
  if (TField* field = searchField_.empty() ? nullptr : dataSet->FindField(searchField_)) {
    form->SearchValue->SetText(FieldValue);
    combo->SetItemIndex(combo->Items()->IndexOf(LocateLabel(field->DisplayLabel())));
  } else {
    form->SearchValue->SetText("");
    combo->SetItemIndex(-1);
  }
  // The form looks labels up in this dataset, so it must be set before ShowModal; without it every
  // search would count as a miss.
  form->DataSet = dataSet;
  form->CaseSensitiveCheckBox->SetChecked(caseSensitive_);
  form->ExactMatchBtn->SetChecked(matchType_ == mtExactMatch);
  form->PartialMatchStartBtn->SetChecked(matchType_ == mtPartialMatchStart);
  form->PartialMatchAnyBtn->SetChecked(matchType_ == mtPartialMatchAny);
  form->SetCaption(caption_);
  // Locals are destroyed in reverse order, so gone clears Form before the form itself is deleted,
  // also when ShowModal throws.
  struct FormGone {
    TwwLocateDialog* dialog;
    ~FormGone() { dialog->Form = nullptr; }
  } gone{this};
  const bool ok = form->ShowModal() == mrOk;
  // The settings come back whatever the outcome, so the next search starts from them.
  matchType_ = form->ChosenMatchType();
  caseSensitive_ = form->CaseSensitiveCheckBox->State() != cbUnchecked;
  FieldValue = form->SearchValue->Text();
  // Stored as a field name, not a label, because the next Execute looks it up with FindField. With
  // no field chosen the lookup normally gives an empty name, and the next dialog then starts
  // blank.
  searchField_ = form->FieldNameFromLabel(combo->Text());
  return ok;
}

void TwwLocateDialog::Publish(TPublisher<TwwLocateDialog>& p) {
  using T = TwwLocateDialog;
  p.Property("Caption", &T::Caption, &T::SetCaption);
  p.Property("DataSource", &T::DataSource, &T::SetDataSource);
  p.Property("SearchField", &T::SearchField, &T::SetSearchField);
  // A property equal to its Default is not stored with the form, so each default here has to match
  // the value a new component starts with.
  p.Property("MatchType", &T::MatchType, &T::SetMatchType).Default(mtPartialMatchStart);
  p.Property("CaseSensitive", &T::CaseSensitive, &T::SetCaseSensitive).Default(false);
  p.Property("SortFields", &T::SortFields, &T::SetSortFields).Default(fsSortByFieldName);
  p.Property("DefaultButton", &T::DefaultButton, &T::SetDefaultButton).Default(dbFindNext);
  p.Property("FieldSelection", &T::FieldSelection, &T::SetFieldSelection).Default(fsAllFields);
  p.Property("ShowMessages", &T::ShowMessages, &T::SetShowMessages).Default(true);
  p.Property("OnInitDialog", &T::OnInitDialog);
  p.Property("OnSelectField", &T::OnSelectField);
  p.Method("Execute", &T::Execute);
}

// Must run before Execute, because the form is built from the registered text and its controls are
// created from their class names. The text is filed under the form's own class name.
void RegisterLocateDialog() {
  RegisterClassesOf<TGroupBox, TEdit, TCheckBox, TPanel, TRadioButton, TComboBox, TButton, TwwLocateDlg>();
  RegisterResourceText("TwwLocateDlg", kLocateDlgLayout);
}

// Only the form's class and text are withdrawn; the standard control classes stay registered, so
// other layouts that use them still load.
void UnregisterLocateDialog() {
  UnregisterResourceText("TwwLocateDlg");
  UnRegisterClass(TwwLocateDlg::StaticClass());
}
