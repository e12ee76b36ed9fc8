// A variable's timing: the event it calculates on and the one it resets on, each with the
// pipeline or group it depends on where the event needs one. OK hands back both events and
// their components, the report or its detail band for the events that need no choice.
#pragma once

#include "report/foundation/Forms.h"

class TButton;
class TComboBox;
class TLabel;

// Each side's component goes back by its event: the list's choice for the pipeline and group
// events, the report's detail band for traversal, the report for the page, column and report
// events.
class TppCalcTimingDialog : public TppCustomCalcTimingDialog {
  KOVAR_CLASS(TppCalcTimingDialog, TppCustomCalcTimingDialog)
  explicit TppCalcTimingDialog(TComponent* aOwner);

  void LanguageChanged() override;
  void btnOKClick(TObject* Sender);
  void cbxCalcTypeClick(TObject* Sender);
  void cbxResetTypeClick(TObject* Sender);

  TLabel* lblCalcType = nullptr;
  TComboBox* cbxCalcType = nullptr;
  TLabel* lblCalcComponent = nullptr;
  TComboBox* cbxCalcComponent = nullptr;
  TLabel* lblResetType = nullptr;
  TComboBox* cbxResetType = nullptr;
  TLabel* lblResetComponent = nullptr;
  TComboBox* cbxResetComponent = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;

 protected:
  void Activate() override;

 private:
  void ShowSide(Integer aType, TComponent* aComponent, TLabel* aLabel, TComboBox* aList);
  TComponent* ComponentOf(Integer aType, TComboBox* aList);
};
