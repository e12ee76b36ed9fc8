// The "Label Templates" wizard run offscreen through its dialog as a user meets it: the
// printer kinds and products listed, the label values shown for a stock, and OK turning the
// designer's report into a label layout (or changing nothing when the designer has none).
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/components/Component.h"
#include "platform/gui/tests/PrintTestSupport.h"
#include "report/designer/wizards/LabelTemplateWizard.h"
#include "report/designer/tests/DialogRun.h"
#include "report/engine/BandClasses.h"
#include "report/engine/Group.h"
#include "report/engine/Report.h"
#include "report/foundation/PrinterList.h"
#include "report/foundation/PrinterSetup.h"

namespace {

// The designer's side: answers the create-report request with its report (or none).
class TLabelHost : public TObject {
  KOVAR_CLASS(TLabelHost, TObject)
  TLabelHost() = default;
  void CreateReport(TObject*, const String& aDataName, TppCustomReport*& aReport) {
    ++Asked;
    AskedName = aDataName;
    aReport = Report;
  }
  TppCustomReport* Report = nullptr;
  int Asked = 0;
  String AskedName = "unset";
};

void PickLabel(TppLabelTemplateWizardDialog& d, const String& aDescription) {
  const Integer at = d.lbxLabels->Items()->IndexOf(aDescription);
  ASSERT_GE(at, 0) << aDescription;
  d.lbxLabels->SetItemIndex(at);
  d.lbxLabels->OnChange.CallIfAssigned(d.lbxLabels);
}

TEST(LabelTemplateWizardTest, OkTurnsTheReportIntoThreeColumnsOfLabels) {
  TComponent owner{nullptr};
  auto* report = new TppReport(&owner);
  report->AddFlags(ppcfDesigning);  // as the designer's report is
  for (Integer kind : {ppBandKindNo::Title, ppBandKindNo::Header, ppBandKindNo::Detail, ppBandKindNo::Footer,
                       ppBandKindNo::Summary})
    report->CreateBand(kind);
  TLabelHost host;
  host.Report = report;
  TppLabelTemplateWizard wizard(nullptr);
  wizard.OnCreateReport = TppCreateReportEvent(&host, &TLabelHost::CreateReport);

  TDialogRun run;
  bool result = false;
  run.ShowFrom<TppLabelTemplateWizardDialog>([&] { result = wizard.Execute(); },
                                             [&](TppLabelTemplateWizardDialog& d) {
                                               EXPECT_EQ(d.Caption(), "Label Templates");
                                               EXPECT_TRUE(d.rbLaser->Checked());
                                               // Only products with stock rows are offered.
                                               EXPECT_EQ(d.cbxLabelProducts->Items()->Count(), 1);
                                               EXPECT_EQ(d.cbxLabelProducts->Items()->Strings(
                                                             d.cbxLabelProducts->ItemIndex()),
                                                         "Avery Standard");
                                               PickLabel(d, "5160 - Address");
                                               EXPECT_EQ(d.lblTypeValue->Caption(), "Address");
                                               EXPECT_EQ(d.lblWidthValue->Caption(), "2.63\"");
                                               EXPECT_EQ(d.lblHeightValue->Caption(), "1\"");
                                               // The printer's own name of the page, not the "(w x h)" form.
                                               EXPECT_EQ(d.lblPaperSizeValue->Caption(),
                                                         d.PreviewReport()->PrinterSetup()->GetPaperName());
                                               EXPECT_EQ(d.lblPaperSizeValue->Caption().rfind("Letter", 0), 0u);
                                               TestKit::Click(d.btnOK);
                                             });
  EXPECT_EQ(run.Shown, 1);
  EXPECT_TRUE(result);
  EXPECT_EQ(host.Asked, 1);
  EXPECT_EQ(host.AskedName, "");
  EXPECT_EQ(wizard.GetReport(), report);
  EXPECT_EQ(wizard.ResultKind(), 1);
  ASSERT_EQ(report->BandCount(), 1);
  EXPECT_NE(dynamic_cast<TppDetailBand*>(report->GetBand(0)), nullptr);
  EXPECT_EQ(report->Units(), utInches);
  EXPECT_EQ(report->Columns(), 3);
  EXPECT_NEAR(report->GetDetailBand()->GetHeight(), 1, 0.001);
  EXPECT_EQ(wizard.Dialog(), nullptr);
}

TEST(LabelTemplateWizardTest, DotMatrixStockAndRunsThatBuildNothing) {
  TLabelHost host;
  TppLabelTemplateWizard wizard(nullptr);
  wizard.OnCreateReport = TppCreateReportEvent(&host, &TLabelHost::CreateReport);
  TDialogRun run;
  bool result = true;
  // OK without a report from the designer builds nothing.
  run.ShowFrom<TppLabelTemplateWizardDialog>([&] { result = wizard.Execute(); },
                                             [&](TppLabelTemplateWizardDialog& d) {
                                               TestKit::Click(d.rbDotMatrix);
                                               EXPECT_EQ(d.PrinterKind(), 1);
                                               EXPECT_EQ(d.cbxLabelProducts->Items()->Count(), 1);
                                               EXPECT_EQ(d.cbxLabelProducts->Items()->Strings(
                                                             d.cbxLabelProducts->ItemIndex()),
                                                         "Avery Standard");
                                               EXPECT_EQ(d.lbxLabels->Items()->Strings(0), "4010 - Address");
                                               EXPECT_EQ(d.lblPaperSizeValue->Caption(), "(4.25 x 1)");
                                               EXPECT_EQ(d.lblWidthValue->Caption(), "3.5\"");
                                               TestKit::Click(d.btnOK);
                                             });
  EXPECT_EQ(run.Shown, 1);
  EXPECT_EQ(host.Asked, 1);
  EXPECT_FALSE(result);
  EXPECT_EQ(wizard.GetReport(), nullptr);
  EXPECT_EQ(wizard.ResultKind(), 0);

  result = true;
  run.ShowFrom<TppLabelTemplateWizardDialog>([&] { result = wizard.Execute(); },
                                             [&](TppLabelTemplateWizardDialog& d) { TestKit::Click(d.btnCancel); });
  EXPECT_EQ(run.Shown, 1);
  EXPECT_FALSE(result);
  EXPECT_EQ(host.Asked, 1);
}

// Every product offered, of either printer kind, has stock rows and shows its first stock; with
// no stock selected OK is refused and nothing is built from the stock shown before.
TEST(LabelTemplateWizardTest, OnlyProductsWithStockAreOfferedAndOkNeedsAStockOfTheShownProduct) {
  TComponent owner{nullptr};
  auto* report = new TppReport(&owner);
  report->CreateDefaultBands();
  TLabelHost host;
  host.Report = report;
  TppLabelTemplateWizard wizard(nullptr);
  wizard.OnCreateReport = TppCreateReportEvent(&host, &TLabelHost::CreateReport);
  TDialogRun run;
  bool result = true;
  run.ShowFrom<TppLabelTemplateWizardDialog>(
      [&] { result = wizard.Execute(); },
      [&](TppLabelTemplateWizardDialog& d) {
        for (TRadioButton* kind : {d.rbDotMatrix, d.rbLaser}) {
          TestKit::Click(kind);
          TStrings* products = d.cbxLabelProducts->Items();
          for (Integer i = 0; i < products->Count(); ++i) {
            d.cbxLabelProducts->SetItemIndex(i);
            d.cbxLabelProducts->OnChange.CallIfAssigned(d.cbxLabelProducts);
            EXPECT_GT(d.lbxLabels->Items()->Count(), 0) << products->Strings(i);
            EXPECT_EQ(d.lbxLabels->ItemIndex(), 0) << products->Strings(i);
            EXPECT_TRUE(d.btnOK->Enabled()) << products->Strings(i);
          }
          EXPECT_EQ(products->IndexOf("Avery A4 and A5 sizes"), -1);
          EXPECT_EQ(products->IndexOf("Avery International (UK)"), -1);
        }
        // No stock picked: OK is refused, the dialog stays.
        d.lbxLabels->SetItemIndex(-1);
        d.lbxLabels->OnChange.CallIfAssigned(d.lbxLabels);
        EXPECT_FALSE(d.btnOK->Enabled());
        EXPECT_FALSE(d.StockShown());
        d.btnOKClick(d.btnOK);
        EXPECT_EQ(d.ModalResult(), mrNone);
        TestKit::Click(d.btnCancel);
      });
  EXPECT_EQ(run.Shown, 1);
  EXPECT_FALSE(result);
  EXPECT_EQ(host.Asked, 0);
  EXPECT_EQ(report->BandCount(), 3) << "the report is left as it was";
}

// The user's own default printer for the case only (libcups reads LPDEST before the server's
// default); the printer list is read again on the way in and out.
class TUserDefaultPrinterScope {
 public:
  explicit TUserDefaultPrinterScope(const char* aQueue) {
    setenv("LPDEST", aQueue, 1);
    ppGetPrinterList()->Refresh();
  }
  ~TUserDefaultPrinterScope() {
    unsetenv("LPDEST");
    ppGetPrinterList()->Refresh();
  }
};

class LabelTemplateWizardTrays : public printtest::CupsTest {};

// On a printer with manual feeds the last tray named "Manual" is chosen for labels, and OK
// gives it to the report.
TEST_F(LabelTemplateWizardTrays, TheLastManualTrayIsPreselectedAndBecomesTheReportsBin) {
  TUserDefaultPrinterScope manualPrinter("KovarManual");
  TComponent owner{nullptr};
  auto* report = new TppReport(&owner);
  report->AddFlags(ppcfDesigning);
  report->CreateBand(ppBandKindNo::Detail);
  TLabelHost host;
  host.Report = report;
  TppLabelTemplateWizard wizard(nullptr);
  wizard.OnCreateReport = TppCreateReportEvent(&host, &TLabelHost::CreateReport);

  TDialogRun run;
  bool result = false;
  std::vector<String> trays;
  String chosen;
  run.ShowFrom<TppLabelTemplateWizardDialog>([&] { result = wizard.Execute(); },
                                             [&](TppLabelTemplateWizardDialog& d) {
                                               TStrings* items = d.cbxPaperTrays->Items();
                                               for (int i = 0; i < items->Count(); ++i) trays.push_back(items->Strings(i));
                                               chosen = d.cbxPaperTrays->Text();
                                               PickLabel(d, "5160 - Address");
                                               TestKit::Click(d.btnOK);
                                             });
  EXPECT_EQ(run.Shown, 1);
  EXPECT_TRUE(result);
  EXPECT_EQ(trays, (std::vector<String>{"Default", "Tray 1", "Manual feed", "Manual envelope"}));
  EXPECT_EQ(chosen, "Manual envelope");
  EXPECT_EQ(report->PrinterSetup()->BinName(), "Manual envelope");
}

}  // namespace
