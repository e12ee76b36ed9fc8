// The reset group of a DB text: the report's groups in a combo that can be typed in; an empty
// text means no reset group, a text naming no group is refused. The DB calc dialog shares
// the combo's check (ppCheckResetGroupCombo).
#pragma once

#include "report/foundation/Forms.h"

class TButton;
class TComboBox;
class TLabel;

// Clears the choice for an empty text; a text that is no item shows "Invalid property
// value." and is false.
// The small property dialogs (grid, shift, drill-down, format, memo, DB calc, DB text, mail merge,
// data, calc timing, about) only exchange values with their opener, which changes the report object
// after OK.
bool ppCheckResetGroupCombo(TComboBox* aCombo);

class TppDBTextDialog : public TppCustomDBTextDialog {
  KOVAR_CLASS(TppDBTextDialog, TppCustomDBTextDialog)
  explicit TppDBTextDialog(TComponent* aOwner);

  void LanguageChanged() override;
  TStrings* GetGroups() override;
  void SetGroups(TStrings* aGroups) override;

  void btnOKClick(TObject* Sender);
  void cbxResetGroupExit(TObject* Sender);
  void cbxResetGroupKeyPress(TObject* Sender, char& Key);

  TLabel* lblResetGroup = nullptr;
  TComboBox* cbxResetGroup = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;

 protected:
  void Activate() override;
};
