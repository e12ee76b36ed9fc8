// The openers the designer window's File > Print to File Setup and Report > Groups commands
// call: each shows the registered dialog on the report, and only OK changes the report.
#include "report/designer/dialogs/ReportDialogOpeners.h"

#include <gtest/gtest.h>

#include "platform/gui/Button.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/ListBox.h"
#include "report/designer/dialogs/GroupDialog.h"
#include "report/designer/dialogs/PrintToFileSetupDialog.h"
#include "report/designer/tests/DialogRun.h"
#include "report/engine/Group.h"
#include "report/engine/Report.h"
#include "report/engine/Text.h"
#include "report/engine/tests/GroupTestKit.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

namespace {

// The host program's lookup: every description is field F1 of the rows.
class THostLookup : public TObject {
 public:
  void Name(TObject*, const String& aDescription, String& aFieldName, TComponent*& aPipeline) {
    Asked = aDescription;
    aFieldName = "F1";
    aPipeline = Rows;
  }
  TComponent* Rows = nullptr;
  String Asked;
};

// Rows "AX", "AY", "BX" under a detail band with one label, "Amount".
class ReportDialogOpeners : public GroupPagesFixture {
 protected:
  ReportDialogOpeners() {
    EnsureGuiApplication();
    rows->SetUserName("Rows");
    UseRows({"AX", "AY", "BX"});
    AddDetail();
    amount = new TppLabel(&form);
    amount->SetBand(detail);
    amount->SetUserName("Amount");
    // The pipeline makes its fields when it first opens, as in the designer.
    device->Clear();
    report->Reset();
    RequestPages(psAll);
  }

  TppLabel* amount = nullptr;
  TPrivateSettingsStorage storage{"kovar-report-dialog-openers"};
  TDialogRun run;
};

}  // namespace

// Cancel leaves the report without groups; OK makes the group added in the dialog.
TEST_F(ReportDialogOpeners, GroupsShowsTheDialogAndOnlyOkMakesTheGroup) {
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    bool answered = !ok;
    run.ShowFrom<TppGroupDialog>([&] { answered = ppShowGroupDialog(report); },
                                 [&](TppGroupDialog& d) {
                                   EXPECT_EQ(d.Report(), report);
                                   EXPECT_EQ(d.Caption(), "Groups");
                                   TestKit::Click(d.btnAdd);
                                   Choose(d.cbxBreakDescriptions, "Rows.F0");
                                   TestKit::Click(ok ? d.btnOK : d.btnCancel);
                                 });
    EXPECT_EQ(run.Shown, 1);
    EXPECT_EQ(answered, ok);
    ASSERT_EQ(report->GetGroupCount(), ok ? 1 : 0);
  }
  EXPECT_EQ(report->GetGroup(0)->BreakName(), "F0");
  EXPECT_NE(report->GetGroup(0)->HeaderBand(), nullptr);
}

// The host's descriptions are offered in place of the fields, and its lookup names the field.
TEST_F(ReportDialogOpeners, GroupsOffersTheHostsDescriptions) {
  TStringList descriptions;
  descriptions.Add("Account code");
  THostLookup host;
  host.Rows = rows;
  bool answered = false;
  run.ShowFrom<TppGroupDialog>(
      [&] { answered = ppShowGroupDialog(report, &descriptions, TppGetBreakDescriptionEvent(&host, &THostLookup::Name)); },
      [](TppGroupDialog& d) {
        TestKit::Click(d.btnAdd);
        EXPECT_EQ(d.cbxBreakDescriptions->Items()->Count(), 1);
        Choose(d.cbxBreakDescriptions, "Account code");
        TestKit::Click(d.btnOK);
      });
  EXPECT_EQ(run.Shown, 1);
  EXPECT_TRUE(answered);
  EXPECT_EQ(host.Asked, "Account code");
  ASSERT_EQ(report->GetGroupCount(), 1);
  EXPECT_EQ(report->GetGroup(0)->BreakName(), "F1");
}

// The file name and type belong to the top report, the bands to the report shown; Cancel
// writes neither.
TEST_F(ReportDialogOpeners, PrintToFileSetupEditsTheShownReportsBandsAndTheTopReportsFile) {
  auto* top = new TppReport(&form);
  top->SetTextFileName("journal");
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    bool answered = !ok;
    run.ShowFrom<TppPrintToFileSetupDialog>([&] { answered = ppShowPrintToFileSetupDialog(top, report); },
                                            [&](TppPrintToFileSetupDialog& d) {
                                              EXPECT_EQ(d.Caption(), "Print to File Setup");
                                              EXPECT_EQ(d.edtFileName->Text(), "journal.txt");
                                              Choose(d.cbxTextFileType, "Tab delimited");
                                              const Integer band = d.lbxBands->Items()->IndexOfObject(detail);
                                              ASSERT_GE(band, 0);
                                              d.lbxBands->SetItemIndex(band);
                                              d.lbxBands->OnChange.CallIfAssigned(d.lbxBands);
                                              TestKit::Click(d.spbSelectAllItems);
                                              TestKit::Click(ok ? d.btnOK : d.btnCancel);
                                            });
    EXPECT_EQ(run.Shown, 1);
    EXPECT_EQ(answered, ok);
    EXPECT_EQ(amount->Save(), ok);
    EXPECT_EQ(top->TextFileType(), ok ? ftTab : ftComma);
    EXPECT_EQ(top->AllowPrintToFile(), ok);
  }
  EXPECT_EQ(top->TextFileName(), "journal.txt");
}

// Without a registered dialog nothing shows and the openers answer false.
TEST_F(ReportDialogOpeners, NothingRegisteredShowsNothing) {
  UnregisterReplaceableForm(TppCustomGroupDialog::StaticClass());
  UnregisterReplaceableForm(TppCustomPrintToFileSetupDialog::StaticClass());
  int shown = 0;
  bool groups = true, file = true;
  {
    TModalResponderScope responder([&](TModalRequest&) { ++shown; });
    groups = ppShowGroupDialog(report);
    file = ppShowPrintToFileSetupDialog(report, nullptr);
  }
  RegisterReplaceableForm(TppCustomGroupDialog::StaticClass(), TppGroupDialog::StaticClass());
  RegisterReplaceableForm(TppCustomPrintToFileSetupDialog::StaticClass(), TppPrintToFileSetupDialog::StaticClass());
  EXPECT_EQ(shown, 0);
  EXPECT_FALSE(groups);
  EXPECT_FALSE(file);
}
