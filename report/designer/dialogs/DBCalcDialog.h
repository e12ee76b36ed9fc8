// The calculation of a DB calc: its type (count, sum, minimum, maximum, average) and its reset
// group, checked as the DB text dialog checks it.
#pragma once

#include "report/foundation/Forms.h"

class TButton;
class TComboBox;
class TLabel;

class TppDBCalcDialog : public TppCustomDBCalcDialog {
  KOVAR_CLASS(TppDBCalcDialog, TppCustomDBCalcDialog)
  explicit TppDBCalcDialog(TComponent* aOwner);

  void LanguageChanged() override;
  TStrings* GetGroups() override;
  void SetGroups(TStrings* aGroups) override;

  void btnOKClick(TObject* Sender);
  void cbxResetGroupExit(TObject* Sender);
  void cbxResetGroupKeyPress(TObject* Sender, char& Key);

  TLabel* lblCalcType = nullptr;
  TComboBox* cbxCalcType = nullptr;
  TLabel* lblResetGroup = nullptr;
  TComboBox* cbxResetGroup = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;

 protected:
  void Activate() override;
};
