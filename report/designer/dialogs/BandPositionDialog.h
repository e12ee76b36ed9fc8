// The position dialog of a band: its height, bottom offset, print position, print count and,
// for a band that has it, the bands per record, each number in an edit with arrows. The
// values go back to the band on Apply and on OK, lengths in the report's units.
#pragma once

#include "report/designer/dialogs/PositionDialog.h"

class TppBandPositionDialog : public TppCustomBandPositionDialog {
  KOVAR_CLASS(TppBandPositionDialog, TppCustomBandPositionDialog)
  explicit TppBandPositionDialog(TComponent* aOwner);

  void LanguageChanged() override;

  void btnOKClick(TObject* Sender);
  void btnApplyClick(TObject* Sender);
  void edtHeightChange(TObject* Sender);
  void edtHeightKeyPress(TObject* Sender, char& Key);
  void edtBottomOffsetChange(TObject* Sender);
  void edtBottomOffsetKeyPress(TObject* Sender, char& Key);
  void edtPrintPositionChange(TObject* Sender);
  void edtPrintPositionKeyPress(TObject* Sender, char& Key);
  void edtPrintCountChange(TObject* Sender);
  void edtPrintCountKeyPress(TObject* Sender, char& Key);
  void edtBandsPerRecordChange(TObject* Sender);
  void edtBandsPerRecordKeyPress(TObject* Sender, char& Key);

  enum TRowId { riHeight, riPrintPosition, riBottomOffset, riPrintCount, riBandsPerRecord, riCount };
  TppNumberRow Rows[riCount];
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;
  TButton* btnApply = nullptr;
  Integer BandsPerRecord = 1;

 protected:
  void Activate() override;

 private:
  void ShowValue(Integer aRow);
  void TakeEdit(Integer aRow);
  Extended PrintableHeight() const;
  String LengthRefusal(Integer aRow, Extended aValue) const;
  Single& LengthOf(Integer aRow);
  bool LengthsHold();
  void RowKeyPress(Integer aRow, char& Key);
  void UpDownClick(TObject* Sender, TUDBtnType Button);

  Single step_ = 0.1f;
  bool firstActivation_ = true;
};
