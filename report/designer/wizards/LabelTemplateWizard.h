// The "Label Templates" wizard: the user picks a printer kind, a label stock set and a stock,
// sees a page of empty labels, and on OK the designer's report becomes a label layout (only
// its detail band left, the stock's page, margins, columns and label size applied).
//
// The "Label Templates" wizard (`LabelTemplateWizard.h`, registered by
// `RegisterLabelTemplateWizard` in the start-up) shows `TppLabelTemplateWizardDialog`: printer
// kind, product, stock, the paper tray (the last tray whose name holds "Manual" preselected) and a
// `TppViewer` over a private one-page report whose single shape is sized to one label, so the page
// shows the stock's grid of empty labels. On OK it asks the designer for its report, frees every
// band but the detail band, applies the stock and sets the chosen tray as BinName. Execute is true
// only when a report came back and was built.
#pragma once

#include "platform/gui/Button.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Form.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/PageControl.h"
#include "report/designer/wizards/LabelSets.h"
#include "report/designer/wizards/Wizard.h"

class TppLabelTemplateWizardDialog;
class TppReport;
class TppShape;
class TppViewer;

class TppLabelTemplateWizard : public TppCustomReportWizard {
  KOVAR_CLASS(TppLabelTemplateWizard, TppCustomReportWizard)

  explicit TppLabelTemplateWizard(TComponent* AOwner);
  ~TppLabelTemplateWizard() override;

  static String GetDescription(TClass);
  static std::unique_ptr<TBitmap> GetGlyph(TClass);

  // True on OK when the designer supplied a report, which is then a label layout.
  bool Execute() override;
  TppCustomReport* GetReport() override { return report_; }
  String GetReportText() override { return ppReportTemplateName(report_); }

  // The dialog while Execute runs, else nil.
  TppLabelTemplateWizardDialog* Dialog() const { return dialog_; }

 private:
  void ConfigureReport(TppCustomReport* aReport);

  TppCustomReport* report_ = nullptr;
  TppLabelTemplateWizardDialog* dialog_ = nullptr;
};

class TppLabelTemplateWizardDialog : public TForm {
  KOVAR_CLASS(TppLabelTemplateWizardDialog, TForm)

  explicit TppLabelTemplateWizardDialog(TComponent* AOwner);

  TNotebook* nbkPages;
  TGroupBox* gbxPrinter;
  TRadioButton* rbDotMatrix;
  TRadioButton* rbLaser;
  TLabel* lblPaperTray;
  TComboBox* cbxPaperTrays;
  TLabel* lblProducts;
  TComboBox* cbxLabelProducts;
  TListBox* lbxLabels;
  TGroupBox* gbxLabelInfo;
  TLabel* lblType;
  TLabel* lblHeight;
  TLabel* lblWidth;
  TLabel* lblPaperSize;
  TLabel* lblTypeValue;
  TLabel* lblHeightValue;
  TLabel* lblWidthValue;
  TLabel* lblPaperSizeValue;
  TppViewer* Viewer;
  TButton* btnOK;
  TButton* btnCancel;

  TppLabelTemplateWizard* Wizard() const { return wizard_; }
  void SetWizard(TppLabelTemplateWizard* aWizard);
  Byte PrinterKind() const { return printerKind_; }
  const TppLabelDefinition& LabelDefinition() const { return definition_; }
  // Whether the label definition is the selected stock of the shown product: OK needs it.
  bool StockShown() const;
  TppReport* PreviewReport() const { return previewReport_; }
  TppShape* PreviewShape() const { return previewShape_; }

  void rbPrinterTypeClick(TObject* Sender);
  void cbxLabelProductsChange(TObject* Sender);
  void lbxLabelsClick(TObject* Sender);
  void btnOKClick(TObject* Sender);

 private:
  void LoadCaptions();
  void SelectPrinterKind(Byte aKind);
  void FillPaperTrays();
  void SelectStock();

  TppLabelTemplateWizard* wizard_ = nullptr;
  Byte printerKind_ = 0;
  TppLabelDefinition definition_;
  // The set and row the definition was parsed from; null and -1 when none is.
  const TppLabelSet* shownSet_ = nullptr;
  Integer shownRow_ = -1;
  TppReport* previewReport_ = nullptr;
  TppShape* previewShape_ = nullptr;
};

void RegisterLabelTemplateWizard();
void UnregisterLabelTemplateWizard();
