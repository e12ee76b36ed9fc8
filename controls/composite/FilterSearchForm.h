// The search form of the multi-field search component: a list of fields on the left, and for
// the field shown its criterion by value (match type, case, non-matching) or by range. Moving
// to another field stores the shown criterion in the form's own list; OK hands the list back
// to the component, which applies it.
//
// `TwwFilterDlg`, the search form the component shows ("Super Search"): the field list (all or
// searched, alphabetic or logical; a query's parameter names when it searches by parameters), the
// value page (match type, case, non-matching, a value list from OnSelectField) and the range page
// (edits, or date pickers for date and date-time fields), value checks by field type that keep the
// form open with the text selected. `InitializeCompositeLibrary` installs it as the component's
// form. `FilterSummaryView.h`: `TwwFilterDialogView`, the read-only summary of the form's criteria.
#pragma once

#include <vector>

#include "controls/composite/FilterDialog.h"
#include "platform/gui/Form.h"

class TBitBtn;
class TButton;
class TCheckBox;
class TEdit;
class TGroupBox;
class TLabel;
class TListBox;
class TNotebook;
class TPanel;
class TRadioGroup;
class TTabSet;
class TwwDBComboBox;
class TwwDBDateTimePicker;
class TwwDBEdit;
class TCustomEdit;

class TwwFilterDlg : public TForm {
  KOVAR_CLASS(TwwFilterDlg, TForm)
 public:
  TwwFilterDlg(TComponent* AOwner, TwwFilterDialog* Dialog);
  ~TwwFilterDlg() override;

  TLabel* FieldsLbl = nullptr;
  TListBox* FieldsListBox = nullptr;
  TTabSet* FieldTabSet = nullptr;
  TRadioGroup* FieldOrder = nullptr;
  TGroupBox* FieldCriteria = nullptr;
  TNotebook* SelectNotebook = nullptr;
  TLabel* FieldValueLbl = nullptr;
  TwwDBEdit* FilterValueEdit = nullptr;
  TwwDBComboBox* FilterValueCombo = nullptr;
  TBitBtn* FilterValueClearButton = nullptr;
  TRadioGroup* MatchTypeGroup = nullptr;
  TPanel* Panel1 = nullptr;
  TCheckBox* CaseSensitive = nullptr;
  TCheckBox* Nonmatching = nullptr;
  TLabel* StartingRangeLbl = nullptr;
  TEdit* MinValueEdit = nullptr;
  TwwDBDateTimePicker* MinDateEdit = nullptr;
  TBitBtn* MinValueClearButton = nullptr;
  TLabel* EndingRangeLbl = nullptr;
  TEdit* MaxValueEdit = nullptr;
  TwwDBDateTimePicker* MaxDateEdit = nullptr;
  TBitBtn* MaxValueClearButton = nullptr;
  TTabSet* ValueRangeTabSet = nullptr;
  TButton* ViewButton = nullptr;
  TButton* ClearSearchButton = nullptr;
  TButton* OKButton = nullptr;
  TButton* CancelButton = nullptr;

  TwwFilterDialog* Dialog() const { return dialog_; }
  TDataSet* DataSet() const { return dataSet_; }
  // The form's criteria: the component's copied in, the user's changes, handed back on OK.
  std::vector<TwwFieldInfo>& Criteria() { return criteria_; }
  // Whether a stored change differs from what the form started with (true at once for a
  // closed dataset, so that OK always applies to it).
  bool Changed() const { return changed_; }

  // Refills the field list: every offered field (AllFields) or only those with a criterion.
  void FillFieldList(bool AllFields);
  // Stores the shown field's criterion and loads the selected entry's. False, with the
  // offending text selected, when a value does not suit the field.
  bool CommitAndLoadField(bool LoadNew);
  // Shows the page the selected field's criterion or the component's default asks for.
  void ChoosePage();
  void SetCriterion(const String& Label, TwwFilterMatchType MatchType, bool NonMatching, bool CaseSensitiveValue,
                    const String& MaxValue, const String& MinValue, const String& Value);
  // The criterion with this label, ignoring case; null when none.
  TwwFieldInfo* FindCriterion(const String& Label);
  TFieldType GetFieldTypeByLabel(const String& Label);
  // Types whose values are checked and that a range suits by default.
  bool IsRangeField(TFieldType Type) const;
  // Each or-alternative of Text, but the null word, must suit the type.
  bool ValidateValueText(const String& Text, TFieldType Type) const;
  void SelectValueControl();
  void FocusValueControl();
  void UpdateClearButtons();
  // The match type of the radio group's index, and back.
  static TwwFilterMatchType MatchTypeOfIndex(Integer Index);
  static Integer IndexOfMatchType(TwwFilterMatchType MatchType);
  // The value control in use: FilterValueEdit or FilterValueCombo.
  TCustomEdit* ValueControl() const { return valueControl_; }
  // The label of the field shown; empty when none.
  const String& ShownLabel() const { return shownLabel_; }
  bool UsesDatePickers() const { return usesPickers_; }

  void FormShow(TObject* Sender);
  void FormActivate(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void FieldsListBoxClick(TObject* Sender);
  void FieldTabSetChanging(TObject* Sender, Integer NewTab, bool& AllowChange);
  void FieldTabSetChange(TObject* Sender);
  void ValueRangeTabSetChange(TObject* Sender, Integer NewTab, bool& AllowChange);
  void FieldOrderClick(TObject* Sender);
  void MatchTypeGroupClick(TObject* Sender);
  void ViewButtonClick(TObject* Sender);
  void ClearSearchButtonClick(TObject* Sender);
  void FilterValueComboChange(TObject* Sender);
  void MinValueEditChange(TObject* Sender);
  void MaxValueEditChange(TObject* Sender);
  void FilterValueClearButtonClick(TObject* Sender);
  void MinValueClearButtonClick(TObject* Sender);
  void MaxValueClearButtonClick(TObject* Sender);
  void ApplyIntlCaptions();

 private:
  void BuildControls();
  void CopyCriteria();
  String FieldNameOfLabel(const String& Label) const;
  TField* FieldOfLabel(const String& Label) const;
  bool RangeTextValid(const String& Label, const String& Text) const;
  void RangeTexts(TFieldType Type, String& Start, String& End) const;
  void ShowRangeText(TwwDBDateTimePicker* Picker, const String& Text);
  void SetRangeControls(TFieldType Type);
  void EnableCriterionControls(const String& Label, TFieldType Type);
  void SelectEntry(const String& Label);
  void ShowPage(Integer Page);
  void SelectAllOf(TCustomEdit* Edit);
  Integer ListIndexOf(const String& Label) const;
  bool ValueControlIsMapListCombo() const;

  TwwFilterDialog* dialog_;
  TDataSet* dataSet_ = nullptr;
  std::vector<TwwFieldInfo> criteria_;
  String shownLabel_;
  bool shown_ = false;
  bool activated_ = false;
  bool changed_ = false;
  bool usesPickers_ = false;
  // Set while the form moves its own tabs, so that their handlers stay out of it.
  bool settingTabs_ = false;
  TCustomEdit* valueControl_ = nullptr;
  String pictureMask_;
};

// Installs the maker of these forms as the search component's form.
void InstallFilterSearchForm();
