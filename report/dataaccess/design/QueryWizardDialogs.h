// The query wizard's two small dialogs: the search criterion (field, operator, value) and the
// calculation (function, numeric field). The pages fill their boxes and read them after OK; OK
// refuses, with a message, a choice that cannot make a criterion or a calculation.
#pragma once

#include "platform/gui/Form.h"

class TButton;
class TComboBox;
class TEdit;
class TLabel;

class TdaQueryWizardCriteriaDialog : public TForm {
  KOVAR_CLASS(TdaQueryWizardCriteriaDialog, TForm)

  explicit TdaQueryWizardCriteriaDialog(TComponent* aOwner);

  void FormCreate(TObject* Sender);
  // Without a field or an operator: the warning 806, and the dialog stays.
  void btnOKClick(TObject* Sender);
  void cbxAvailableFieldsChange(TObject* Sender) { (void)Sender; }

  TLabel* lblField = nullptr;
  TLabel* lblOperator = nullptr;
  TLabel* lblValue = nullptr;
  TComboBox* cbxAvailableFields = nullptr;
  TComboBox* cbxOperators = nullptr;
  TEdit* edtValue = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;
};

class TdaQueryWizardCalcDialog : public TForm {
  KOVAR_CLASS(TdaQueryWizardCalcDialog, TForm)

  explicit TdaQueryWizardCalcDialog(TComponent* aOwner);

  void FormCreate(TObject* Sender);
  void FormActivate(TObject* Sender);
  // Count needs no field; any other function without a field is refused with an error box.
  void btnOKClick(TObject* Sender);
  void cbxFunctionsChange(TObject* Sender);
  // Count (the second function) disables the field box and its label.
  void UpdateFieldEnabled();

  TLabel* lblFunction = nullptr;
  TLabel* lblField = nullptr;
  TComboBox* cbxFunctions = nullptr;
  TComboBox* cbxAvailableFields = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;
};
