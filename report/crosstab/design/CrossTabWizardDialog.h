// The crosstab wizard's form: pages "Data Selection", "Calculations" (the crosstab designer
// panel) and "Finish" above Cancel, Back, Next and Finish. It holds no logic of its own: its
// control events call the wizard, which keeps the choices and draws the pictures.
#pragma once

#include "platform/gui/Button.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Shapes.h"

class TppCrossTabDesigner;
class TppCrossTabWizard;

class TppCrossTabWizardDialog : public TForm {
  KOVAR_CLASS(TppCrossTabWizardDialog, TForm)

  explicit TppCrossTabWizardDialog(TComponent* AOwner);
  ~TppCrossTabWizardDialog() override;

  TppCrossTabWizard* Wizard() const { return wizard_; }
  // Set once by the wizard that shows the form; not owned.
  void SetWizard(TppCrossTabWizard* aWizard) { wizard_ = aWizard; }
  // The report-writer texts of every control; nothing until the form has its wizard.
  void LanguageChanged();
  // The crosstab designer panel on the "Calculations" page; the form frees it.
  TppCrossTabDesigner* Designer() const { return designer_; }

  TNotebook* nbkWizard;
  TBevel* Bevel19;
  TBevel* Bevel20;
  TLabel* Label34;
  TLabel* lblPage1DataName;
  TImage* imgSelectFields;
  TLabel* lblPage1SelectFields;
  TComboBox* cbxDataName;
  TLabel* Label50;
  TBevel* Bevel27;
  TBevel* Bevel28;
  TImage* imgFinish;
  TLabel* lblDescription;
  TLabel* lblPage5ThatsAll;
  TLabel* lblPage5Preview;
  TEdit* edtDescription;
  TRadioButton* rdbPreview;
  TRadioButton* rdbDesign;
  TLabel* Label1;
  TLabel* Label47;
  TGroupBox* gbxOrientation;
  TImage* imgOrientation;
  TRadioButton* rdbSimpleLandscape;
  TRadioButton* rdbSimplePortrait;
  TPanel* Panel1;
  TPanel* Panel2;
  TBevel* Bevel5;
  TButton* btnCancel;
  TButton* btnBack;
  TButton* btnNext;
  TButton* btnFinish;

 private:
  void FormCreate();
  void FormDestroy();
  void btnFinishClick(TObject* Sender);
  void btnBackClick(TObject* Sender);
  void btnNextClick(TObject* Sender);
  void cbxDataNameChange(TObject* Sender);
  void gbxSimpleOrientationClick(TObject* Sender);

  TppCrossTabWizard* wizard_ = nullptr;
  TppCrossTabDesigner* designer_ = nullptr;
};
