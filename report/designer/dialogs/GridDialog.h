// The designer's grid options: whether the grid shows and snaps, and its spacing in screen
// pixels, 2 to 128 each way. A size out of range is refused on leaving its edit, and OK does
// not close while the last size checked was refused.
#pragma once

#include "report/foundation/Forms.h"

class TButton;
class TCheckBox;
class TEdit;
class TLabel;

class TppGridDialog : public TppCustomGridDialog {
  KOVAR_CLASS(TppGridDialog, TppCustomGridDialog)
  explicit TppGridDialog(TComponent* aOwner);

  void LanguageChanged() override;

  void FormCreate(TObject* Sender);
  void btnOKClick(TObject* Sender);
  void lblXGridSizeClick(TObject* Sender);
  void lblYGridSizeClick(TObject* Sender);
  void edtXGridSizeChange(TObject* Sender);
  void edtYGridSizeChange(TObject* Sender);
  void edtXGridSizeKeyPress(TObject* Sender, char& Key);
  void edtYGridSizeKeyPress(TObject* Sender, char& Key);
  void cbxSnapToGridClick(TObject* Sender);
  void cbxDisplayGridClick(TObject* Sender);

  TCheckBox* cbxDisplayGrid = nullptr;
  TCheckBox* cbxSnapToGrid = nullptr;
  TLabel* lblXGridSize = nullptr;
  TEdit* edtXGridSize = nullptr;
  TLabel* lblYGridSize = nullptr;
  TEdit* edtYGridSize = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;
  // The result of the last size check.
  bool Valid = true;

 protected:
  void Activate() override;

 private:
  void CheckSize(TEdit* aEdit, Integer& aSize, int aMessage);
  bool loading_ = false;
};
