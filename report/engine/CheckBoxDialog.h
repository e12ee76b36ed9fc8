// The settings dialog of a data check box: its style from a list, and the texts that mean
// true and false. OK applies them to the box; Cancel leaves the box as it was.
#pragma once

#include "platform/gui/Form.h"

class TBevel;
class TButton;
class TComboBox;
class TEdit;
class TLabel;

// A plain form of the engine, not one of the replaceable dialogs.
class TfrmChkDlg : public TForm {
  KOVAR_CLASS(TfrmChkDlg, TForm)
  using OwnerType = TComponent;

  // Item 0 of the style list, "True" and "False".
  explicit TfrmChkDlg(TComponent* AOwner);

  // The style's ordinal (the list's item index).
  Integer CheckStyle() const;
  void SetCheckStyle(Integer aOrdinal);
  String BooleanTrue() const;
  void SetBooleanTrue(const String& aText);
  String BooleanFalse() const;
  void SetBooleanFalse(const String& aText);

  TLabel* lblStyle = nullptr;
  TComboBox* cbxCheckStyle = nullptr;
  TLabel* lblBooleanTrue = nullptr;
  TEdit* edtBooleanTrue = nullptr;
  TLabel* lblBooleanFalse = nullptr;
  TEdit* edtBooleanFalse = nullptr;
  TBevel* bvlButtons = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;
};
