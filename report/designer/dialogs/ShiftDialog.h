// The choice of the component a stretchable shifts after: the candidates the stretchable
// offers ("<None>" first) in a drop-down list; OK hands back the chosen entry.
#pragma once

#include "report/foundation/Forms.h"

class TButton;
class TComboBox;
class TLabel;

class TppShiftDialog : public TppCustomShiftDialog {
  KOVAR_CLASS(TppShiftDialog, TppCustomShiftDialog)
  explicit TppShiftDialog(TComponent* aOwner);

  void LanguageChanged() override;
  void btnOKClick(TObject* Sender);

  TLabel* lblComponents = nullptr;
  TComboBox* cbxComponents = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;

 protected:
  void Activate() override;
};
