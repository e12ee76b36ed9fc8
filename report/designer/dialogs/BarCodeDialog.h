// The configure dialog of a barcode: symbology, orientation, bar width and wide bar ratio,
// add-on code and the options each symbology allows. Choosing another symbology resets the
// options it does not allow and proposes its default bar width; opening the dialog on a
// barcode keeps the barcode's own width. Values go back on Apply and on OK.
#pragma once

#include "report/designer/dialogs/PositionDialog.h"

class TCheckBox;
class TComboBox;

class TppBarCodeDialog : public TppCustomBarCodeDialog {
  KOVAR_CLASS(TppBarCodeDialog, TppCustomBarCodeDialog)
  explicit TppBarCodeDialog(TComponent* aOwner);

  void LanguageChanged() override;

  void btnOKClick(TObject* Sender);
  void btnApplyClick(TObject* Sender);
  void cbxBarCodeTypeChange(TObject* Sender);
  void cbxOrientationChange(TObject* Sender);
  void edtBarWidthChange(TObject* Sender);
  void edtBarWidthKeyPress(TObject* Sender, char& Key);
  void edtWideBarRatioChange(TObject* Sender);
  void edtWideBarRatioKeyPress(TObject* Sender, char& Key);
  void edtAddOnCodeExit(TObject* Sender);
  void edtAddOnCodeKeyPress(TObject* Sender, char& Key);
  void ckbBearerBarsClick(TObject* Sender);
  void ckbCalcCheckDigitClick(TObject* Sender);
  void ckbAutoEncodeClick(TObject* Sender);

  // The narrow bar width a symbology starts with, in inches.
  static Single DefaultBarWidthInches(TppBarCodeType aType);

  TLabel* lblType = nullptr;
  TComboBox* cbxBarCodeType = nullptr;
  TLabel* lblOrientation = nullptr;
  TComboBox* cbxOrientation = nullptr;
  TppNumberRow BarWidthRow;
  TppNumberRow WideBarRatioRow;
  TLabel* lblAddOnCode = nullptr;
  TEdit* edtAddOnCode = nullptr;
  TCheckBox* ckbBearerBars = nullptr;
  TCheckBox* ckbCalcCheckDigit = nullptr;
  TCheckBox* ckbAutoEncode = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;
  TButton* btnApply = nullptr;

 protected:
  void Activate() override;

 private:
  // The symbology's rules for the options; with aChosen the user picked it and its defaults apply.
  void ApplyTypeRules(bool aChosen);
  void TakeBarWidth();
  void TakeWideBarRatio();
  void TakeAddOnCode();
  void UpDownClick(TObject* Sender, TUDBtnType Button);
  void ShowNumbers();

  Single step_ = 0.1f;
  bool loading_ = false;
};
