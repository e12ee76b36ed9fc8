/*
 * Runs the crosstab wizard: a modal dialog of three pages picks the data, lays out a crosstab in
 * the designer panel and chooses title, orientation and result, after which a report is built from
 * it. Execute owns the dialog for the length of one run, and dialog_ is null outside it, which
 * several methods test. BuildReport must run while the dialog still exists, because CreateCrossTab
 * copies the crosstab from its panel. Data names and pipelines are paired in DataNames, with the
 * pipeline as the object of each entry.
 */
#include "report/crosstab/design/CrossTabWizard.h"

#include "platform/gui/Dialogs.h"
#include "report/crosstab/CrossTab.h"
#include "report/crosstab/design/CrossTabDesigner.h"
#include "report/crosstab/design/CrossTabWizardDialog.h"
#include "report/designer/wizards/LayoutFactory.h"
#include "report/designer/pictures/PageCornerBitmap.h"
#include "report/designer/wizards/ReportStyle.h"
#include "report/engine/Band.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/ReportTreeFunctions.h"
#include "report/engine/SystemVariable.h"
#include "report/engine/Text.h"
#include "report/foundation/Glyphs.h"
#include "report/foundation/PrinterSetup.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/WindowUtils.h"

namespace {

// Page 0, the choice of data, comes before these two.
constexpr Integer kPanelPage = 1, kFinishPage = 2;

// A component of the class made for the report and placed in the band.
template <class T>
T* NewComponent(TppCustomReport* aReport, TppBand* aBand) {
  // Null when the report cannot supply a component of this class; callers then leave that part
  // out.
  auto* component = dynamic_cast<T*>(ppCreateReportComponent(aReport, T::StaticClass()));
  if (component) component->SetBand(aBand);
  return component;
}

void DrawPicture(TImage* aImage, TClass aPicture) {
  TppMetaBitmap::AssignToBitmap(aPicture, aImage->Picture()->Bitmap());
  aImage->Invalidate();
}

// The first band of the kinds that the report has.
TppBand* FirstBand(TppCustomReport* aReport, Integer aKind, Integer aOtherwise) {
  // Aims at the preferred kind and falls back to the other: without a title band the title goes
  // into the header. Null when the report has neither.
  TppBand* band = aReport->FindBand(aKind);
  return band ? band : aReport->FindBand(aOtherwise);
}

}  // namespace

TppCrossTabWizard::TppCrossTabWizard(TComponent* AOwner) : TppCustomReportWizard(AOwner) {
  Caption = GetDescription(StaticClass());
}

TppCrossTabWizard::~TppCrossTabWizard() = default;

String TppCrossTabWizard::GetDescription(TClass) { return ppLoadStr(678); }

std::unique_ptr<TBitmap> TppCrossTabWizard::GetGlyph(TClass) { return ppLoadBitmap("PPREPORTWIZARD"); }

String TppCrossTabWizard::GetReportText() { return ppReportTemplateName(report_); }

bool TppCrossTabWizard::Execute() {
  // Emptied on every run, as DoGetDataNames fills the list anew.
  DataNames.Clear();
  DoGetDataNames(&DataNames);
  dialog_ = std::make_unique<TppCrossTabWizardDialog>(nullptr);
  dialog_->SetWizard(this);
  dialog_->LanguageChanged();
  dialog_->OnCloseQuery = TCloseQueryEvent(this, &TppCrossTabWizard::CloseQueryEvent);
  // Only a report that was built is a result: the host previews or designs what it gets back.
  bool built = false;
  try {
    PrepareDialog();
    if (dialog_->ShowModal() == mrOk) {
      TppCustomReport* report = nullptr;
      DoCreateReport(DataName(), report);
      // A report left null by DoCreateReport means there is nothing to build, and Execute returns
      // false.
      if (report) {
        BuildReport(report);
        if (dialog_->rdbPreview->Checked()) SetResultKind(2);
        else if (dialog_->rdbDesign->Checked()) SetResultKind(1);
        built = true;
      }
    }
  } catch (...) {
    // Also dropped on an exception, so that dialog_ does not stay set after the run and later
    // calls do not take the dialog for open.
    dialog_.reset();
    throw;
  }
  dialog_.reset();
  return built;
}

TppDataPipeline* TppCrossTabWizard::PipelineOf(Integer aIndex) {
  // Takes the -1 that IndexOf and ItemIndex give for "none" and answers null, as it does for an
  // entry whose object is no pipeline.
  if (aIndex < 0 || aIndex >= DataNames.Count()) return nullptr;
  return dynamic_cast<TppDataPipeline*>(DataNames.Objects(aIndex));
}

TppCrossTab* TppCrossTabWizard::PanelCrossTab() const {
  return dialog_ && dialog_->Designer() ? dialog_->Designer()->CrossTab() : nullptr;
}

// Keeps the panel's crosstab on the pipeline of the chosen name; a name not in the list clears it.
void TppCrossTabWizard::SetDataName(const String& aName) {
  TppCustomReportWizard::SetDataName(aName);
  if (TppCrossTab* crossTab = PanelCrossTab()) crossTab->SetDataPipeline(PipelineOf(DataNames.IndexOf(aName)));
}

void TppCrossTabWizard::PrepareDialog() {
  TppCrossTabWizardDialog& d = *dialog_;
  d.nbkWizard->SetPageIndex(0);
  DrawPicture(d.imgSelectFields, TppWizardFieldsBitmap::StaticClass());
  DrawPicture(d.imgFinish, TppWizardFinishBitmap::StaticClass());
  // The tags equal the values SetOrientation takes: 0 portrait, 1 landscape.
  d.rdbSimplePortrait->SetTag(0);
  d.rdbSimpleLandscape->SetTag(1);
  d.cbxDataName->Items()->Assign(&DataNames);
  const int named = DataNames.IndexOf(DataName());
  if (!DataName().empty() && named >= 0) {
    d.cbxDataName->SetItemIndex(named);
    // Sets the name it already has, for the side effect: the panel's crosstab receives its
    // pipeline.
    SetDataName(DataName());
  } else if (DataNames.Count() > 1) {
    d.cbxDataName->SetItemIndex(1);
    SetDataName(DataNames.Strings(1));
  }
  // Sets the same orientation again to draw its picture, since a call made before the dialog
  // existed could only store the value.
  SetOrientation(orientation_);
  UpdateButtons();
  d.lblDescription->SetVisible(AskForTitle);
  d.edtDescription->SetVisible(AskForTitle);
}

void TppCrossTabWizard::ChangePage(Integer aDelta) {
  TppCrossTabWizardDialog& d = *dialog_;
  const Integer target = d.nbkWizard->PageIndex() + aDelta;
  // Steps past either end are ignored: from page 2 a delta of 1 gives 3 and nothing happens.
  if (target < 0 || target > kFinishPage) return;
  if (target == kPanelPage) {
    const Integer chosen = d.cbxDataName->ItemIndex();
    TppDataPipeline* pipeline = PipelineOf(chosen);
    // The panel cannot be entered without a pipeline, whether from page 0 or back from the last
    // page; the dialog stays on its page after the message.
    if (d.cbxDataName->Text().empty() || !pipeline) {
      MessageDlg(ppLoadStr(679), mtInformation, TMsgDlgButtons{mbOK});
      return;
    }
    if (TppCrossTab* crossTab = PanelCrossTab()) crossTab->SetDataPipeline(pipeline);
  } else if (target == kFinishPage) {
    // Suggests a title from the data name: "Orders" becomes "Orders-1 Report".
    d.edtDescription->SetText(DataName() + "-1 Report");
  }
  // The page is switched before the focus is set, because a control on a hidden page cannot take
  // it.
  d.nbkWizard->SetPageIndex(target);
  TWinControl* focus = nullptr;
  if (target == 0) {
    focus = d.cbxDataName;
  } else if (target == kPanelPage) {
    d.Designer()->Refresh();
  } else {
    focus = AskForTitle ? static_cast<TWinControl*>(d.edtDescription) : d.rdbPreview;
  }
  if (target == kPanelPage) {
    // The designer panel gets a larger window than the two plain pages.
    d.SetWidth(800);
    d.SetHeight(500);
  } else {
    d.SetWidth(500);
    d.SetHeight(400);
  }
  // A form refuses an active control that cannot take the focus, hence the test.
  if (focus && focus->CanFocus()) d.SetActiveControl(focus);
  UpdateButtons();
}

void TppCrossTabWizard::UpdateButtons() {
  if (!dialog_) return;
  const Integer page = dialog_->nbkWizard->PageIndex();
  dialog_->btnBack->SetEnabled(page > 0);
  dialog_->btnNext->SetEnabled(page < kFinishPage);
  dialog_->btnFinish->SetEnabled(true);
}

void TppCrossTabWizard::SetOrientation(Integer aOrientation) {
  // Anything but 0 counts as landscape, so orientation_ only holds 0 or 1.
  orientation_ = aOrientation == 0 ? 0 : 1;
  if (!dialog_) return;
  DrawPicture(dialog_->imgOrientation,
              orientation_ == 0 ? TppPortraitBitmap::StaticClass() : TppLandscapeBitmap::StaticClass());
}

void TppCrossTabWizard::FinishClick() {
  // Stored before the modal result is set, because CloseQueryEvent validates reportName_ when the
  // dialog closes.
  reportName_ = dialog_->edtDescription->Text();
  SetResultKind(dialog_->rdbPreview->Checked() ? 2 : 1);
  dialog_->SetModalResult(mrOk);
}

void TppCrossTabWizard::CloseQueryEvent(TObject*, bool& CanClose) {
  // Cancelling skips the check of the name. Otherwise DoValidateName can clear CanClose, which
  // keeps the dialog open.
  if (dialog_->ModalResult() != mrCancel) DoValidateName(reportName_, CanClose);
}

// ---- building ----

void TppCrossTabWizard::BuildReport(TppCustomReport* aReport) {
  // The Create methods work on report_ and look for its bands, so it is set first and the default
  // bands are made before they are called.
  report_ = aReport;
  aReport->PrinterSetup()->SetOrientation(orientation_ == 0 ? poPortrait : poLandscape);
  aReport->CreateDefaultBands();
  aReport->SetPassSetting(psTwoPass);
  // The report itself gets no pipeline; the chosen one was set on the panel's crosstab, which
  // CreateCrossTab copies.
  aReport->SetDataPipeline(nullptr);
  aReport->SetAutoStop(true);
  CreateTitle();
  CreateVariables();
  CreateCrossTab();
}

void TppCrossTabWizard::CreateTitle() {
  TppBand* band = FirstBand(report_, ppBandKindNo::Title, ppBandKindNo::Header);
  if (!band) return;
  String caption = ppReportTemplateName(report_);
  // The first text that is not empty wins: template name, then data name, then the report's user
  // name.
  if (caption.empty()) caption = DataName();
  if (caption.empty()) caption = report_->UserName();
  auto* label = NewComponent<TppLabel>(report_, band);
  if (!label) return;
  label->SetTransparent(true);
  label->SetAutoSize(false);
  label->SetCaption(caption);
  label->SetSpHeight(ppWizardTextHeight(label->Font(), caption));
  label->SetSpWidth(ppWizardTextWidth(label->Font(), caption) + 4);
  label->Font()->SetName("ARIAL");
  label->Font()->SetSize(16);
  label->Font()->SetStyle({fsBold, fsItalic});
  label->SetSpTop(5);
  label->SetSpLeft(5);
  label->SetAutoSize(true);
}

void TppCrossTabWizard::CreateVariables() {
  TppBand* band = FirstBand(report_, ppBandKindNo::Summary, ppBandKindNo::Footer);
  if (!band) return;
  const auto make = [&](TppVarType aType) {
    auto* variable = NewComponent<TppSystemVariable>(report_, band);
    // The null is returned with the variable's type, and both callers test it before placing the
    // variable.
    if (!variable) return variable;
    variable->SetTransparent(true);
    variable->Font()->SetName(ppSerifFontName);
    variable->Font()->SetSize(10);
    variable->SetVarType(aType);
    // Outside the designer a new variable has no text yet and so no size; its design text
    // sizes it as the designer's would.
    variable->SetCaption(variable->GetText());
    variable->SetSpTop(5);
    return variable;
  };
  if (TppSystemVariable* date = make(vtPrintDateTime)) date->SetSpLeft(5);
  if (TppSystemVariable* pages = make(vtPageSetDesc)) {
    pages->SetAlignment(taRightJustify);
    // Needs the width that the caption gave the variable in make. In a band 200 wide, a variable
    // of 30 starts at 165 and ends 5 before the right edge.
    pages->SetSpLeft(band->GetSpWidth() - pages->spWidth() - 5);
  }
}

void TppCrossTabWizard::CreateCrossTab() {
  // There is no second choice of band here: without a detail band or a crosstab in the panel, the
  // report is left without one.
  TppBand* band = report_->FindBand(ppBandKindNo::Detail);
  TppCrossTab* source = PanelCrossTab();
  if (!band || !source) return;
  auto* crossTab = NewComponent<TppCrossTab>(report_, band);
  if (!crossTab) return;
  crossTab->Assign(source);
  // Measured after Assign, when the copy has its final height; a crosstab 40 high gives a band of
  // 41.
  band->SetSpHeight(crossTab->spHeight() + 1);
}
