// TppCrossTabWizard: the report wizard that builds a crosstab report. Its three-page dialog asks
// for the pipeline and the orientation, lets the user lay the crosstab out on the designer panel
// and asks for a title; the wizard then fills the report the host hands over: default bands,
// a title label, the print date and page-set variables, and one crosstab copied from the panel.
// Every length it works with is in screen pixels.
#pragma once

#include <memory>

#include "platform/runtime/StringList.h"
#include "report/designer/wizards/Wizard.h"

class TppCrossTab;
class TppCrossTabWizardDialog;
class TppDataPipeline;

class TppCrossTabWizard : public TppCustomReportWizard {
  KOVAR_CLASS(TppCrossTabWizard, TppCustomReportWizard)

  explicit TppCrossTabWizard(TComponent* AOwner);
  ~TppCrossTabWizard() override;

  static String GetDescription(TClass);
  static std::unique_ptr<TBitmap> GetGlyph(TClass);

  // Shows the dialog; when it is finished, asks the host for the report and builds it. True
  // only when a report was built: cancelled, or without a report from the host, false.
  bool Execute() override;
  TppCustomReport* GetReport() override { return report_; }
  // The built report's template name (file or database name); empty without a report.
  String GetReportText() override;
  // With the dialog open, the panel's crosstab takes the pipeline listed under the name
  // (none when the name is not listed or its entry is not a pipeline).
  void SetDataName(const String& aName) override;

  // ---- the dialog's operations (it exists only while Execute runs) ----
  TppCrossTabWizardDialog* Dialog() const { return dialog_.get(); }
  // Back (-1) or Next (+1); Next to the panel's page needs a chosen pipeline.
  void ChangePage(Integer aDelta);
  void UpdateButtons();
  // 0 portrait, 1 landscape; the picture follows.
  void SetOrientation(Integer aOrientation);
  Byte Orientation() const { return orientation_; }
  void FinishClick();

  // Fills the report from the choices and the panel's crosstab.
  void BuildReport(TppCustomReport* aReport);

  // Text the data name, object its pipeline or anything else the host lists; not owned.
  TStringList DataNames;
  const String& ReportName() const { return reportName_; }

 private:
  void PrepareDialog();
  void CloseQueryEvent(TObject* Sender, bool& CanClose);
  TppDataPipeline* PipelineOf(Integer aIndex);
  TppCrossTab* PanelCrossTab() const;
  void CreateTitle();
  void CreateVariables();
  void CreateCrossTab();

  TppCustomReport* report_ = nullptr;
  Byte orientation_ = 1;
  String reportName_;
  std::unique_ptr<TppCrossTabWizardDialog> dialog_;
};
