// The position dialog of a report component: its place and size and, for a stretchable, its
// bottom offset, overflow offset and stop position, each number in an edit with arrows. The
// values go back to the component on Apply and on OK, in the report's units. The number
// rows and the arrow steps are shared by the band position and barcode dialogs.
#pragma once

#include <vector>

#include "report/foundation/Forms.h"

class TButton;
class TEdit;
class TLabel;
class TppUpDown;

// The arrows' step for a length in these units.
Single ppPositionStep(TppUnitType aUnits);
// A number as the dialogs show it: general format, 7 significant digits.
String ppPositionText(Extended aValue);
// Why a typed length cannot be taken (a length a layout cannot hold, or one below zero where
// none can be), as the dialog's warning says it; empty when it can.
String ppLengthRefusal(Extended aValue, TppUnitType aUnits, bool aNotBelowZero);

// One number of a dialog: its label, its edit and the arrows inside the edit.
struct TppNumberRow {
  TLabel* Label = nullptr;
  TEdit* Edit = nullptr;
  TppUpDown* UpDown = nullptr;
  void SetEnabled(bool aEnabled);
  void SetVisible(bool aVisible);
};

// A row at the given top of a form, made in FormCreate: label at the left, edit at aEditLeft.
TppNumberRow ppPlaceNumberRow(TppForm* aForm, Integer aTop, Integer aEditLeft);

// The abstract class carries the exchanged values in `Values`; a stretchable adds its offsets and
// stop position (`TppStretchable::PreparePositionDialog`). The position, band position and barcode
// dialogs hand their values back through the abstract class's apply event, on Apply and on OK.
class TppPositionDialog : public TppCustomPositionDialog {
  KOVAR_CLASS(TppPositionDialog, TppCustomPositionDialog)
  explicit TppPositionDialog(TComponent* aOwner);

  void LanguageChanged() override;

  void btnOKClick(TObject* Sender);
  void btnApplyClick(TObject* Sender);
  void edtLeftExit(TObject* Sender);
  void edtLeftKeyPress(TObject* Sender, char& Key);
  void edtTopExit(TObject* Sender);
  void edtTopKeyPress(TObject* Sender, char& Key);
  void edtWidthExit(TObject* Sender);
  void edtWidthKeyPress(TObject* Sender, char& Key);
  void edtHeightExit(TObject* Sender);
  void edtHeightKeyPress(TObject* Sender, char& Key);
  void edtBottomOffsetExit(TObject* Sender);
  void edtBottomOffsetKeyPress(TObject* Sender, char& Key);
  void edtOverFlowOffsetExit(TObject* Sender);
  void edtOverFlowOffsetKeyPress(TObject* Sender, char& Key);
  void edtStopPositionExit(TObject* Sender);
  void edtStopPositionKeyPress(TObject* Sender, char& Key);

  enum TRowId { riLeft, riTop, riWidth, riHeight, riBottomOffset, riOverFlowOffset, riStopPosition, riCount };
  TppNumberRow Rows[riCount];
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;
  TButton* btnApply = nullptr;
  Single Step() const { return step_; }

 protected:
  void Activate() override;

 private:
  Single& ValueOf(Integer aRow);
  String LengthRefusal(Integer aRow, Extended aValue) const;
  // Why the row's value would take the component out of its band; empty when it stays in.
  String BandRefusal(Integer aRow, Extended aValue) const;
  bool LengthsHold();
  void ShowValues();
  void TakeEdit(Integer aRow);
  void UpDownClick(TObject* Sender, TUDBtnType Button);
  void RowKeyPress(Integer aRow, char& Key);

  Single step_ = 0.1f;
  bool firstActivation_ = true;
};
