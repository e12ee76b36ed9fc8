// The choice of a subreport's drill-down component: the candidates' names ("<None>" first)
// in a drop-down list; an entry may carry more after a ":", and only the name before it is
// matched and handed back.
#pragma once

#include "report/foundation/Forms.h"

class TButton;
class TComboBox;
class TLabel;

class TppDrillDownDialog : public TppCustomDrillDownDialog {
  KOVAR_CLASS(TppDrillDownDialog, TppCustomDrillDownDialog)
  explicit TppDrillDownDialog(TComponent* aOwner);

  void LanguageChanged() override;
  TStrings* GetComponents() override;
  void SetComponents(TStrings* aNames) override;
  void btnOKClick(TObject* Sender);

  // The text of an entry up to its first ":", the whole text when it has none.
  static String EntryName(const String& aEntry);

  TLabel* lblComponents = nullptr;
  TComboBox* cbxComponents = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;

 protected:
  void Activate() override;
};
