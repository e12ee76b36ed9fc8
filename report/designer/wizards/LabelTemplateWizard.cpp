/*
 * Runs a modal dialog in which the user picks a printer kind, a product and a stock, and turns the
 * designer's report into a label layout when OK is accepted. Inside the dialog each choice feeds
 * the next: the printer kind fills the products, the product fills the labels, and the selected
 * label row is parsed into definition_. The preview and ConfigureReport both apply that same
 * definition through TppLabelSet::ApplyToReport. ConfigureReport reads the definition and the tray
 * from the dialog, so the dialog has to stay alive until the report is built. shownSet_ and
 * shownRow_ record which row definition_ holds and decide whether OK counts.
 */
#include "report/designer/wizards/LabelTemplateWizard.h"

#include <memory>

#include "platform/gui/Dialogs.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/Strings.h"
#include "report/engine/BandClasses.h"
#include "report/engine/Report.h"
#include "report/engine/Shape.h"
#include "report/foundation/PlacedControl.h"
#include "report/foundation/PrinterSetup.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/WindowUtils.h"
#include "report/preview/Viewer.h"

namespace {

// Seven significant digits, the user's decimal separator: a value shown, never read back.
String General(Single aValue) { return FloatToStrF(aValue, ffGeneral, 7, 0); }

}  // namespace

// ---- the wizard ----

TppLabelTemplateWizard::TppLabelTemplateWizard(TComponent* AOwner) : TppCustomReportWizard(AOwner) {
  Caption = GetDescription(StaticClass());
}

TppLabelTemplateWizard::~TppLabelTemplateWizard() { delete dialog_; }

String TppLabelTemplateWizard::GetDescription(TClass) { return ppLoadStr(1119); }

std::unique_ptr<TBitmap> TppLabelTemplateWizard::GetGlyph(TClass) { return ppLoadBitmap("TPPREPORTWIZARD"); }

// Cancel, success and an exception inside the try block all delete the dialog and set dialog_ back
// to null, so the next run builds a new one with fresh selections.
bool TppLabelTemplateWizard::Execute() {
  if (!dialog_) {
    dialog_ = new TppLabelTemplateWizardDialog(nullptr);
    dialog_->SetWizard(this);
  }
  // Nothing was built unless the designer supplied a report to build on.
  bool built = false;
  try {
    dialog_->nbkPages->SetPageIndex(0);
    // The selection is tested again after closing, since ConfigureReport uses definition_ and mrOk
    // alone does not prove that it matches the selected row.
    if (dialog_->ShowModal() == mrOk && dialog_->StockShown()) {
      TppCustomReport* report = nullptr;
      // DoCreateReport hands the report back through its second argument. If that stays null,
      // report_ and the result kind keep their former values and Execute returns false.
      DoCreateReport(String(), report);
      if (report) {
        ConfigureReport(report);
        report_ = report;
        SetResultKind(1);
        built = true;
      }
    }
  } catch (...) {
    // The pointer must be cleared along with the delete: the destructor deletes dialog_ too, and
    // Execute reuses one that is not null.
    delete dialog_;
    dialog_ = nullptr;
    throw;
  }
  delete dialog_;
  dialog_ = nullptr;
  return built;
}

void TppLabelTemplateWizard::ConfigureReport(TppCustomReport* aReport) {
  // The loop below keeps detail bands but makes none, so a report without bands gets the default
  // ones first.
  if (aReport->BandCount() == 0) aReport->CreateDefaultBands();
  // Walks down from the last index so that a band leaving the list does not shift those still to
  // visit: of header 0, detail 1 and footer 2 it frees 2, keeps 1 and frees 0.
  for (int i = aReport->BandCount() - 1; i >= 0; --i) {
    TppBand* band = aReport->GetBand(i);
    if (!dynamic_cast<TppDetailBand*>(band)) delete band;
  }
  // Only a banded report takes the label layout; the tray below is set on any report.
  if (auto* banded = dynamic_cast<TppBandedReport*>(aReport))
    TppLabelSet::ApplyToReport(dialog_->LabelDefinition(), banded);
  TComboBox* trays = dialog_->cbxPaperTrays;
  // With no tray selected the index is -1 and the bin name becomes empty.
  const Integer tray = trays->ItemIndex();
  aReport->PrinterSetup()->SetBinName(tray >= 0 ? trays->Items()->Strings(tray) : String());
}

// ---- the dialog ----

TppLabelTemplateWizardDialog::TppLabelTemplateWizardDialog(TComponent* AOwner) : TForm(AOwner) {
  CreateNew();
  SetCaption("Label Templates");
  SetBorderStyle(bsDialog);
  SetBorderIcons({});
  SetScaled(false);
  SetPosition(poScreenCenter);
  Font()->SetName("MS Sans Serif");
  Font()->SetSize(8);
  SetClientWidth(560);
  SetClientHeight(400);

  // The page of empty labels the viewer shows; stored as a Letter page of one label cell.
  previewReport_ = new TppReport(this);
  // With AutoStop off the detail band goes on repeating without data, and the limit of one page
  // ends the printing.
  previewReport_->SetAutoStop(false);
  previewReport_->SetPageLimit(1);
  previewReport_->SetDeviceType("Screen");
  TppPrinterSetup* setup = previewReport_->PrinterSetup();
  setup->SetPrinterName("Default");
  setup->SetBinName("Default");
  // The units come before the paper sizes and margins, which are given in them: 215900 is 215.9 mm
  // or 8.5 inches, and 6350 is a quarter of an inch.
  previewReport_->SetUnits(utMMThousandths);
  setup->SetPaperWidth(215900);
  setup->SetPaperHeight(279401);
  setup->SetMarginLeft(6350);
  setup->SetMarginTop(6350);
  setup->SetMarginRight(6350);
  setup->SetMarginBottom(6350);
  TppBand* detail = previewReport_->GetDetailBand();
  detail->SetmmHeight(13229);
  previewShape_ = new TppShape(this);
  previewShape_->SetBand(detail);
  previewShape_->SetmmLeft(529);
  previewShape_->SetmmTop(0);
  previewShape_->SetmmWidth(13229);
  previewShape_->SetmmHeight(13229);

  nbkPages = ppPlaceControl<TNotebook>(this, this, 0, 0, 560, 356);
  nbkPages->Pages()->Add("Label Selection");
  TWinControl* page = nbkPages->PageControls(0);
  gbxPrinter = ppPlaceControl<TGroupBox>(page, this, 8, 4, 240, 100, "Printer information");
  rbDotMatrix = ppPlaceControl<TRadioButton>(gbxPrinter, this, 10, 18, 110, 17, "Dot Matrix");
  // The tag is the printer kind that rbPrinterTypeClick passes on: 1 for dot matrix, 0 for laser
  // and ink jet.
  rbDotMatrix->SetTag(1);
  rbLaser = ppPlaceControl<TRadioButton>(gbxPrinter, this, 120, 18, 115, 17, "Laser and ink jet");
  rbLaser->SetTag(0);
  // Checked before the click handlers are attached, so it cannot start SelectPrinterKind while the
  // product and label lists do not exist yet.
  rbLaser->SetChecked(true);
  lblPaperTray = ppPlaceControl<TLabel>(gbxPrinter, this, 10, 44, 100, 13, "Paper Tray");
  cbxPaperTrays = ppPlaceControl<TComboBox>(gbxPrinter, this, 10, 62, 220, 21);
  cbxPaperTrays->SetStyle(csDropDownList);
  lblProducts = ppPlaceControl<TLabel>(page, this, 8, 110, 100, 13, "Products");
  cbxLabelProducts = ppPlaceControl<TComboBox>(page, this, 8, 126, 240, 21);
  cbxLabelProducts->SetStyle(csDropDownList);
  lbxLabels = ppPlaceControl<TListBox>(page, this, 8, 152, 240, 110);
  gbxLabelInfo = ppPlaceControl<TGroupBox>(page, this, 8, 266, 240, 84, "Label information");
  lblType = ppPlaceControl<TLabel>(gbxLabelInfo, this, 10, 16, 70, 13, "Type");
  lblHeight = ppPlaceControl<TLabel>(gbxLabelInfo, this, 10, 32, 70, 13, "Height");
  lblWidth = ppPlaceControl<TLabel>(gbxLabelInfo, this, 10, 48, 70, 13, "Width");
  lblPaperSize = ppPlaceControl<TLabel>(gbxLabelInfo, this, 10, 64, 70, 13, "Paper Size");
  lblTypeValue = ppPlaceControl<TLabel>(gbxLabelInfo, this, 84, 16, 150, 13);
  lblHeightValue = ppPlaceControl<TLabel>(gbxLabelInfo, this, 84, 32, 150, 13);
  lblWidthValue = ppPlaceControl<TLabel>(gbxLabelInfo, this, 84, 48, 150, 13);
  lblPaperSizeValue = ppPlaceControl<TLabel>(gbxLabelInfo, this, 84, 64, 150, 13);
  Viewer = ppPlaceControl<TppViewer>(page, this, 256, 4, 296, 346);
  Viewer->SetZoomSetting(zsWholePage);
  Viewer->SetReport(previewReport_);
  btnOK = ppPlaceControl<TButton>(this, this, 392, 366, 75, 25, "OK");
  btnCancel = ppPlaceControl<TButton>(this, this, 476, 366, 75, 25, "Cancel");
  btnCancel->SetModalResult(mrCancel);

  rbDotMatrix->OnClick = TNotifyEvent(this, &TppLabelTemplateWizardDialog::rbPrinterTypeClick);
  rbLaser->OnClick = TNotifyEvent(this, &TppLabelTemplateWizardDialog::rbPrinterTypeClick);
  cbxLabelProducts->OnChange = TNotifyEvent(this, &TppLabelTemplateWizardDialog::cbxLabelProductsChange);
  lbxLabels->OnChange = TNotifyEvent(this, &TppLabelTemplateWizardDialog::lbxLabelsClick);
  btnOK->OnClick = TNotifyEvent(this, &TppLabelTemplateWizardDialog::btnOKClick);

  FillPaperTrays();
  // Kind 0 matches the radio button checked above. The call runs the whole chain down to
  // SelectStock, so it needs the controls and the preview report in place.
  SelectPrinterKind(0);
}

bool TppLabelTemplateWizardDialog::StockShown() const {
  const Integer product = cbxLabelProducts->ItemIndex();
  // Both the set and the row must match, because the lists can move on while definition_ still
  // holds an earlier stock.
  return shownSet_ && product >= 0 && cbxLabelProducts->Items()->Objects(product) == shownSet_ &&
         lbxLabels->ItemIndex() == shownRow_;
}

void TppLabelTemplateWizardDialog::SetWizard(TppLabelTemplateWizard* aWizard) {
  wizard_ = aWizard;
  LoadCaptions();
}

void TppLabelTemplateWizardDialog::LoadCaptions() {
  // Without a wizard the captions given in the constructor stay.
  if (!wizard_) return;
  SetCaption(ppLoadStr(1119));
  gbxPrinter->SetCaption(ppLoadStr(1120));
  rbDotMatrix->SetCaption(ppLoadStr(1121));
  rbLaser->SetCaption(ppLoadStr(1122));
  lblPaperTray->SetCaption(ppLoadStr(221));
  lblProducts->SetCaption(ppLoadStr(1123));
  gbxLabelInfo->SetCaption(ppLoadStr(1124));
  lblType->SetCaption(ppLoadStr(588));
  lblHeight->SetCaption(ppLoadStr(184));
  lblWidth->SetCaption(ppLoadStr(183));
  lblPaperSize->SetCaption(ppLoadStr(219));
  btnCancel->SetCaption(ppLoadStr(5));
  btnOK->SetCaption(ppLoadStr(17));
}

void TppLabelTemplateWizardDialog::rbPrinterTypeClick(TObject* Sender) {
  if (auto* button = dynamic_cast<TComponent*>(Sender)) SelectPrinterKind(static_cast<Byte>(button->Tag()));
}

void TppLabelTemplateWizardDialog::SelectPrinterKind(Byte aKind) {
  printerKind_ = aKind;
  TStrings* products = cbxLabelProducts->Items();
  ppGetLabelProducts(aKind == 1, products);
  // A product without stock rows has nothing to choose or build.
  for (Integer i = products->Count() - 1; i >= 0; --i) {
    // Counting down keeps the entries still to be tested in place when one is deleted. The label
    // set is carried as the entry's object.
    auto* set = dynamic_cast<TppLabelSet*>(products->Objects(i));
    if (!set || set->GetLabelCount() == 0) products->Delete(i);
  }
  const Integer standard = products->IndexOf("Avery Standard");
  // Falls back to the first product, or to -1 when no product is left.
  cbxLabelProducts->SetItemIndex(standard >= 0 ? standard : (products->Count() > 0 ? 0 : -1));
  // Called directly so that the labels and the preview follow a product set in code, also for -1,
  // where the label list has to be emptied.
  cbxLabelProductsChange(cbxLabelProducts);
}

void TppLabelTemplateWizardDialog::cbxLabelProductsChange(TObject*) {
  const Integer product = cbxLabelProducts->ItemIndex();
  TStrings* labels = lbxLabels->Items();
  if (product < 0) labels->Clear();
  else ppGetLabels(cbxLabelProducts->Items()->Strings(product), printerKind_ == 1, labels);
  lbxLabels->SetItemIndex(labels->Count() > 0 ? 0 : -1);
  // Also needed when the list is empty, since SelectStock then clears the shown stock and disables
  // OK.
  SelectStock();
}

void TppLabelTemplateWizardDialog::lbxLabelsClick(TObject*) {
  // The preview report is not changed in the middle of printing. The list may then select a row
  // that definition_ does not hold, which StockShown detects by comparing it with shownRow_.
  if (previewReport_->Printing()) return;
  SelectStock();
}

void TppLabelTemplateWizardDialog::btnOKClick(TObject*) {
  // The button has no modal result of its own, so a click without a matching stock leaves the
  // dialog open.
  if (StockShown()) SetModalResult(mrOk);
}

void TppLabelTemplateWizardDialog::FillPaperTrays() {
  TStrings* trays = cbxPaperTrays->Items();
  trays->Assign(previewReport_->PrinterSetup()->GetBinNames());
  if (trays->Count() > 0) cbxPaperTrays->SetItemIndex(0);
  // The search is case-sensitive and does not stop at a match, so the last one wins: with Auto,
  // Manual Feed and Manual Envelope, index 2 is selected.
  for (int i = 0; i < trays->Count(); ++i)
    if (trays->Strings(i).find("Manual") != String::npos) cbxPaperTrays->SetItemIndex(i);
}

void TppLabelTemplateWizardDialog::SelectStock() {
  // Until a stock of the shown product is parsed, OK has nothing to build.
  shownSet_ = nullptr;
  shownRow_ = -1;
  btnOK->SetEnabled(false);
  const Integer product = cbxLabelProducts->ItemIndex();
  const Integer row = lbxLabels->ItemIndex();
  if (product < 0 || row < 0) return;
  auto* set = dynamic_cast<TppLabelSet*>(cbxLabelProducts->Items()->Objects(product));
  if (!set || row >= set->GetLabelCount()) return;
  try {
    // A row that fails to parse is reported to the user and leaves shownSet_ null, so OK stays
    // disabled and the preview is not reprinted.
    set->GetLabelDefinition(row, definition_);
  } catch (const EDesignError& e) {
    MessageDlg(e.Message(), mtError, {mbOK});
    return;
  }
  shownSet_ = set;
  shownRow_ = row;
  btnOK->SetEnabled(true);
  TppLabelSet::ApplyToReport(definition_, previewReport_);
  previewShape_->SetWidth(definition_.LabelWidth);
  previewShape_->SetHeight(definition_.LabelHeight);

  // Units 1 adds an inch mark and 2 adds mm; other values get no suffix. Stock 5160 has units 1,
  // so its width of 2.63 shows as 2.63".
  const String suffix = definition_.Units == 1 ? "\"" : definition_.Units == 2 ? "mm" : "";
  lblTypeValue->SetCaption(definition_.LabelType);
  lblHeightValue->SetCaption(General(definition_.LabelHeight) + suffix);
  lblWidthValue->SetCaption(General(definition_.LabelWidth) + suffix);
  TppPrinterSetup* setup = previewReport_->PrinterSetup();
  const String paper = setup->GetPaperName();
  // A paper named Custom says nothing about its size, so the dimensions are shown instead: 4.5 by
  // 5 gives (4.5 x 5).
  lblPaperSizeValue->SetCaption(SameText(paper, "Custom") ? String("(") + General(definition_.PaperWidth) + " x " +
                                                                General(definition_.PaperHeight) + ")"
                                                          : paper);
  Viewer->Reset();
  // The viewer may have no screen device. If there is one, it is activated and reset before the
  // report prints to it again.
  if (Viewer->ScreenDevice()) {
    Viewer->ScreenDevice()->SetActive(true);
    Viewer->ScreenDevice()->Reset();
  }
  previewReport_->PrintToDevices();
}

void RegisterLabelTemplateWizard() { RegisterWizard(ppWizardClass<TppLabelTemplateWizard>()); }

void UnregisterLabelTemplateWizard() { UnregisterWizard(ppWizardClass<TppLabelTemplateWizard>()); }
