// The report wizard's form: six pages (fields, groups, simple layouts, group layouts, styles,
// finish) with Back, Next, Finish and Cancel. It holds no logic of its own: every control event
// calls an operation of the wizard it serves, which keeps the choices and draws the pictures.
#pragma once

#include "platform/gui/Button.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/Shapes.h"

class TppReportWizard;

// The order and priority buttons' arrow glyphs: a 9 x 5 arrow with a one-pixel margin at the
// left, right and bottom, so that the bottom-left pixel is the transparent background.
inline constexpr Integer ppWizardArrowWidth = 11;
inline constexpr Integer ppWizardArrowHeight = 6;

class TppReportWizardDialog : public TForm {
  KOVAR_CLASS(TppReportWizardDialog, TForm)

  explicit TppReportWizardDialog(TComponent* AOwner);

  TppReportWizard* Wizard() const { return wizard_; }
  // Set once by the wizard that shows the form; not owned.
  void SetWizard(TppReportWizard* aWizard) { wizard_ = aWizard; }
  // The report-writer texts of every control; nothing until the form has its wizard.
  void LanguageChanged();

  TNotebook* nbkPages;
  TBevel* bvlButtons;
  TButton* btnCancel;
  TButton* btnBack;
  TButton* btnNext;
  TButton* btnFinish;
  // Page 0: fields.
  TImage* imgFields;
  TLabel* lblFieldsQuestion;
  TLabel* lblDataName;
  TComboBox* cbxDataNames;
  TLabel* lblAvailable;
  TListBox* lbxAvailable;
  TLabel* lblSelected;
  TListBox* lbxSelected;
  TButton* btnSelect;
  TButton* btnSelectAll;
  TButton* btnDeselect;
  TButton* btnDeselectAll;
  TLabel* lblOrder;
  TBitBtn* btnOrderUp;
  TBitBtn* btnOrderDown;
  // Page 1: groups.
  TLabel* lblGroupAvailable;
  TListBox* lbxGroupAvailable;
  TLabel* lblGroups;
  TListBox* lbxGroups;
  TButton* btnGroupSelect;
  TButton* btnGroupDeselect;
  TLabel* lblPriority;
  TBitBtn* btnPriorityUp;
  TBitBtn* btnPriorityDown;
  TImage* imgGroups;
  // Pages 2 and 3: layouts; index 0 the simple page, 1 the group page.
  TLabel* lblLayoutQuestion[2];
  TImage* imgLayout[2];
  TGroupBox* grpLayout[2];
  TRadioButton* rbVertical;
  TRadioButton* rbTabular;
  TRadioButton* rbStepped;
  TRadioButton* rbBlock;
  TRadioButton* rbOutline1;
  TRadioButton* rbOutline2;
  TRadioButton* rbAlignLeft1;
  TRadioButton* rbAlignLeft2;
  TGroupBox* grpOrientation[2];
  TRadioButton* rbPortrait[2];
  TRadioButton* rbLandscape[2];
  TImage* imgOrientation[2];
  TCheckBox* chkAdjust[2];
  TLabel* lblAdjust[2];
  // Page 4: styles.
  TLabel* lblStyleQuestion;
  TImage* imgStyle;
  TListBox* lbxStyles;
  // Page 5: finish.
  TImage* imgFinish;
  TLabel* lblTitle;
  TEdit* edtTitle;
  TLabel* lblFinish1;
  TLabel* lblFinish2;
  TRadioButton* rbPreview;
  TRadioButton* rbDesign;

 private:
  void BuildFieldsPage(TWinControl* aPage);
  void BuildGroupsPage(TWinControl* aPage);
  void BuildLayoutPage(TWinControl* aPage, int aIndex);
  void BuildStylePage(TWinControl* aPage);
  void BuildFinishPage(TWinControl* aPage);

  // Control events, each handed to the wizard.
  void BackClick(TObject* Sender);
  void NextClick(TObject* Sender);
  void FinishClick(TObject* Sender);
  void DataNameChange(TObject* Sender);
  void SelectClick(TObject* Sender);
  void SelectAllClick(TObject* Sender);
  void DeselectClick(TObject* Sender);
  void DeselectAllClick(TObject* Sender);
  void OrderUpClick(TObject* Sender);
  void OrderDownClick(TObject* Sender);
  void GroupSelectClick(TObject* Sender);
  void GroupDeselectClick(TObject* Sender);
  void PriorityUpClick(TObject* Sender);
  void PriorityDownClick(TObject* Sender);
  void LayoutClick(TObject* Sender);
  void OrientationClick(TObject* Sender);
  void StyleClick(TObject* Sender);
  void AdjustClick(TObject* Sender);
  void AdjustLabelClick(TObject* Sender);

  TppReportWizard* wizard_ = nullptr;
};
