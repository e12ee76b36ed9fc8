// The display format of a variable, calc or DB text: typed into the edit or picked from a list
// of sample and format pairs (each item "sample#1format", drawn as two columns). Without
// pairs only the edit shows and the dialog is shorter by the list.
#pragma once

#include "platform/gui/OwnerDraw.h"
#include "report/foundation/Forms.h"

class TBevel;
class TButton;
class TEdit;
class TLabel;
class TListBox;

class TppFormatDialog : public TppCustomFormatDialog {
  KOVAR_CLASS(TppFormatDialog, TppCustomFormatDialog)
  explicit TppFormatDialog(TComponent* aOwner);

  void LanguageChanged() override;
  String GetDisplayFormat() override;
  TStrings* GetDisplayFormats() override;
  void SetDisplayFormat(const String& aFormat) override;
  void SetDisplayFormats(TStrings* aFormats) override;

  void FormActivate(TObject* Sender);
  void lbxDisplayFormatsClick(TObject* Sender);
  void lbxDisplayFormatsDrawItem(TWinControl* Control, Integer Index, TRect Rect, TOwnerDrawState State);

  // The format part of a list item: the text after #1, the whole text when there is none.
  static String FormatOf(const String& aItem);

  TBevel* bvlFrame = nullptr;
  TLabel* lblDisplayFormat = nullptr;
  TEdit* edtDisplayFormat = nullptr;
  TListBox* lbxDisplayFormats = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;

 private:
  bool shortened_ = false;
};
