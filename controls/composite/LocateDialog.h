// The locate dialog: a form to find a record by one field's value, exactly, at the value's
// beginning or anywhere in it, first or next from the current record. The search itself is the
// foundation's LocateFieldValue.
//
// The locate dialog (`controls/composite/LocateDialog.h`) reads its form from a text form
// registered by the library's start-up (`RegisterLocateDialog`) and only puts a face on the foundation's
// locate routine; the form lives during Execute only, and the component keeps the field, value,
// match type and case between runs.
//
// `TwwLocateDialog` and its form `TwwLocateDlg` (a compiled-in text form): the field to search by
// its label, the value, the match type and case, First and Next over the foundation's
// `LocateFieldValue`; the settings come back from the form whatever its outcome.
#pragma once

#include <memory>

#include "controls/foundation/LibraryComponents.h"
#include "controls/foundation/LocateField.h"
#include "platform/gui/Form.h"

class TButton;
class TCheckBox;
class TComboBox;
class TDataLink;
class TDataSet;
class TDataSource;
class TEdit;
class TGroupBox;
class TPanel;
class TRadioButton;
class TwwLocateDialog;
class TwwLocateDlg;

KOVAR_ENUM_TYPE(TwwFieldSortType, fsSortByFieldNo, fsSortByFieldName)
KOVAR_ENUM_TYPE(TwwDefaultButtonType, dbFindFirst, dbFindNext)
KOVAR_ENUM_TYPE(TwwFieldSelection, fsAllFields, fsVisibleFields)

using TwwOnInitLocateDlgEvent = TMethodRef<void(TwwLocateDlg* Dialog)>;
using TwwLocateSelectFieldEvent = TMethodRef<void(TwwLocateDlg* Dialog, const String& SearchField)>;

namespace LocateDialogMessages {
inline constexpr const char* NoActiveDataSet = "DataSource does not reference an active DataSet";
}

class TwwLocateDlg : public TForm {
  KOVAR_CLASS(TwwLocateDlg, TForm)

  explicit TwwLocateDlg(TComponent* AOwner);
  ~TwwLocateDlg() override;
  void AfterConstruction() override;

  TGroupBox* FieldValueGroup = nullptr;
  TEdit* SearchValue = nullptr;
  TGroupBox* SearchTypeGroup = nullptr;
  TCheckBox* CaseSensitiveCheckBox = nullptr;
  TPanel* Panel1 = nullptr;
  TRadioButton* ExactMatchBtn = nullptr;
  TRadioButton* PartialMatchStartBtn = nullptr;
  TRadioButton* PartialMatchAnyBtn = nullptr;
  TGroupBox* FieldsGroup = nullptr;
  TComboBox* FieldNameComboBox = nullptr;
  TButton* FirstButton = nullptr;
  TButton* NextButton = nullptr;
  TButton* CancelButton = nullptr;
  TDataSet* DataSet = nullptr;
  TwwLocateDialog* Dialog = nullptr;

  bool DoFind(bool FromFirst);
  // The field whose label is Text ("~" read as a blank), plain fields before calculated and
  // lookup ones; empty when none.
  String FieldNameFromLabel(const String& Text);
  TwwLocateMatchType ChosenMatchType();
  void ApplyIntlCaptions();

  void FindFirst(TObject* Sender);
  void FindNextBtnClick(TObject* Sender);
  void BitBtn1KeyUp(TObject* Sender, Word& Key, TShiftState Shift);
  void FieldNameComboBoxChange(TObject* Sender);
  void FieldNameComboBoxEnter(TObject* Sender);
  void FieldNameComboBoxExit(TObject* Sender);
  void FieldNameComboBoxKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void FormShow(TObject* Sender);

  static void Publish(TPublisher<TwwLocateDlg>& p);
};

class TwwLocateDialog : public TwwCustomDialog {
  KOVAR_CLASS(TwwLocateDialog, TwwCustomDialog)

  explicit TwwLocateDialog(TComponent* AOwner = nullptr);
  ~TwwLocateDialog() override;

  const String& Caption() const { return caption_; }
  void SetCaption(const String& Value) { caption_ = Value; }
  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* Value);
  const String& SearchField() const { return searchField_; }
  void SetSearchField(const String& Value) { searchField_ = Value; }
  TwwLocateMatchType MatchType() const { return matchType_; }
  void SetMatchType(TwwLocateMatchType Value) { matchType_ = Value; }
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool Value) { caseSensitive_ = Value; }
  TwwFieldSortType SortFields() const { return sortFields_; }
  void SetSortFields(TwwFieldSortType Value) { sortFields_ = Value; }
  TwwDefaultButtonType DefaultButton() const { return defaultButton_; }
  void SetDefaultButton(TwwDefaultButtonType Value) { defaultButton_ = Value; }
  TwwFieldSelection FieldSelection() const { return fieldSelection_; }
  void SetFieldSelection(TwwFieldSelection Value) { fieldSelection_ = Value; }
  // Kept in the form stream; the dialog shows its messages regardless.
  bool ShowMessages() const { return showMessages_; }
  void SetShowMessages(bool Value) { showMessages_ = Value; }

  // The last search value, shown again by the next Execute.
  String FieldValue;
  // The form while it is shown, else null.
  TwwLocateDlg* Form = nullptr;
  TwwOnInitLocateDlgEvent OnInitDialog;
  TwwLocateSelectFieldEvent OnSelectField;

  bool Execute() override;
  TDataSet* GetPrimaryDataSet() override;
  virtual void DoInitDialog();

  static void Publish(TPublisher<TwwLocateDialog>& p);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  String caption_ = "Locate Field Value";
  std::unique_ptr<TDataLink> dataLink_;
  String searchField_;
  TwwLocateMatchType matchType_ = mtPartialMatchStart;
  bool caseSensitive_ = false;
  TwwFieldSortType sortFields_ = fsSortByFieldName;
  TwwDefaultButtonType defaultButton_ = dbFindNext;
  TwwFieldSelection fieldSelection_ = fsAllFields;
  bool showMessages_ = true;
};

// The library's start-up registers the form's classes and its text form; its finalisation takes
// back the form's own.
void RegisterLocateDialog();
void UnregisterLocateDialog();
