// The field a rich text inserts at its selection: the data pipeline's field names in a list;
// a double-click takes one and closes the dialog.
#pragma once

#include "report/foundation/Forms.h"

class TButton;
class TListBox;

class TppMailMergeDialog : public TppCustomMailMergeDialog {
  KOVAR_CLASS(TppMailMergeDialog, TppCustomMailMergeDialog)
  explicit TppMailMergeDialog(TComponent* aOwner);

  void LanguageChanged() override;
  String GetSelectedField() override;
  TStrings* GetFields() override;
  void SetFields(TStrings* aFields) override;

  void lbxFieldsDblClick(TObject* Sender);

  TListBox* lbxFields = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;
};
