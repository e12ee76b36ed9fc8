// The New items gallery: the wizards on the page "New" and the template classes (data views,
// reports) on "Templates", as large pictures. The opener fills the two class lists; the
// dialog answers the chosen class reference after OK.
#pragma once

#include "report/foundation/Forms.h"

class TButton;
class TImageList;
class TListView;
class TPageControl;
class TTabSheet;

class TppNewDialog : public TppCustomNewDialog {
  KOVAR_CLASS(TppNewDialog, TppCustomNewDialog)
  explicit TppNewDialog(TComponent* aOwner);

  void LanguageChanged() override;
  TObject* GetSelection() override;
  TStrings* GetWizardClasses() override { return &wizardClasses_; }
  TStrings* GetTemplateClasses() override { return &templateClasses_; }
  void SetWizardClasses(TStrings* aClasses) override;
  void SetTemplateClasses(TStrings* aClasses) override;

  void lvwWizardsDblClick(TObject* Sender);
  void lvwTemplatesDblClick(TObject* Sender);
  void btnOKClick(TObject* Sender);

  TPageControl* pgcNew = nullptr;
  TTabSheet* tshWizards = nullptr;
  TTabSheet* tshTemplates = nullptr;
  TListView* lvwWizards = nullptr;
  TListView* lvwTemplates = nullptr;
  TImageList* imlWizards = nullptr;
  TImageList* imlTemplates = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;

 protected:
  void Activate() override;

 private:
  void BuildWizardItems();
  void BuildTemplateItems();
  TListView* ActiveList() const;

  TStringList templateClasses_;
  TStringList wizardClasses_;
  bool itemsBuilt_ = false;
};
