// The data dialog as the designer's Report > Data command opens it on a report whose owner
// holds two pipelines: "<None>" clears the report's pipeline, a double-click takes a name
// without closing, and only OK reaches the report.
#include "report/designer/dialogs/DataDialog.h"

#include <gtest/gtest.h>

#include "platform/gui/Button.h"
#include "platform/gui/Label.h"
#include "platform/gui/ListBox.h"
#include "report/designer/tests/DialogRun.h"
#include "report/engine/BandClasses.h"
#include "report/engine/Report.h"
#include "report/engine/tests/RowsPipeline.h"

namespace {

// Opens the data dialog on a report that starts with the Employees pipeline, and checks what
// reaches the report after OK or Cancel. Open hands the report and its pipeline to the dialog and
// writes the dialog's choice back only on mrOk. The act passed to it picks names through Pick and
// must close the dialog itself.
class DataDialogTest : public ::testing::Test {
 protected:
  DataDialogTest() {
    EnsureGuiApplication();
    report = new TppReport(&form);
    auto* detail = new TppDetailBand(&form);
    // The band gets no pipeline of its own, which is the case where the dialog hides its detail
    // list.
    detail->SetReport(report);
    employees = new TppRowsPipeline(&form);
    employees->SetUserName("Employees");
    banks = new TppRowsPipeline(&form);
    banks->SetUserName("Banks");
    report->SetDataPipeline(employees);
  }

  void Open(const std::function<void(TppDataDialog&)>& act) {
    run.ShowFrom<TppDataDialog>(
        [&] {
          std::unique_ptr<TppForm> made(ppCreateReplaceableForm(TppCustomDataDialog::StaticClass(), nullptr));
          auto* dialog = dynamic_cast<TppCustomDataDialog*>(made.get());
          ASSERT_NE(dialog, nullptr);
          dialog->SetLanguageIndex(0);
          dialog->SetReport(report);
          dialog->SetDataPipeline(report->DataPipeline());
          dialog->Initialize();
          // With "<None>" picked the dialog's pipeline is null; the cast keeps it null, and that
          // clears the report's pipeline.
          if (dialog->ShowModal() == mrOk) report->SetDataPipeline(dynamic_cast<TppDataPipeline*>(dialog->DataPipeline()));
        },
        act);
    // Holds for a second Open in the same test too, so Shown counts the latest ShowFrom alone.
    EXPECT_EQ(run.Shown, 1);
  }

  // Sets the index from code and then calls the handler itself, so the dialog learns of the choice
  // as it would from a user's.
  static void Pick(TListBox* aList, const String& aName) {
    aList->SetItemIndex(aList->Items()->IndexOf(aName));
    aList->OnChange.CallIfAssigned(aList);
  }

  // Owns the report, the band and both pipelines, so the raw pointers below are never deleted
  // here.
  TComponent form{nullptr};
  TppReport* report;
  TppRowsPipeline *employees, *banks;
  TDialogRun run;
};

}  // namespace

TEST_F(DataDialogTest, OneListWhenThereIsNoDetailPipelineAndNoneClearsThePipeline) {
  Open([](TppDataDialog& d) {
    EXPECT_EQ(d.Caption(), "Data");
    EXPECT_EQ(d.lblMasterData->Caption(), "Data Pipeline");
    EXPECT_FALSE(d.lbxDetailData->Visible());
    // With the detail list hidden, the OK button sits 13 pixels under the master list's bottom
    // edge.
    EXPECT_EQ(d.btnOK->Top(), d.lbxMasterData->Top() + d.lbxMasterData->Height() + 13);
    EXPECT_EQ(d.lbxMasterData->Items()->Strings(0), "<None>");
    EXPECT_EQ(d.lbxMasterData->Items()->Strings(d.lbxMasterData->ItemIndex()), "Employees");
    Pick(d.lbxMasterData, "<None>");
    TestKit::Click(d.btnOK);
  });
  EXPECT_EQ(report->DataPipeline(), nullptr);
}

TEST_F(DataDialogTest, ADoubleClickTakesTheNameButOnlyOkReachesTheReport) {
  Open([this](TppDataDialog& d) {
    Pick(d.lbxMasterData, "Banks");
    // Read after Pick, so the rectangle is that of the "Banks" row and the double-click lands in
    // its middle.
    const Integer at = d.lbxMasterData->ItemIndex();
    const TRect r = d.lbxMasterData->ItemRect(at);
    TestKit::DblClick(d.lbxMasterData, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    // The dialog already holds Banks here while the report keeps Employees, as the check after
    // Cancel shows.
    EXPECT_EQ(d.DataPipeline(), banks);
    EXPECT_EQ(d.ModalResult(), mrNone) << "the dialog stays open";
    TestKit::Click(d.btnCancel);
  });
  EXPECT_EQ(report->DataPipeline(), employees);
  // The same pick closed with OK is the counterpart: now the report takes Banks.
  Open([](TppDataDialog& d) {
    Pick(d.lbxMasterData, "Banks");
    TestKit::Click(d.btnOK);
  });
  EXPECT_EQ(report->DataPipeline(), banks);
}
