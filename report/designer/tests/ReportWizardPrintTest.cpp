// A report the wizard generated, printed on paper: the private CUPS queue writes a PDF that
// poppler reads back, so what is checked is what the printer was sent.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/gui/tests/PrintTestSupport.h"
#include "report/designer/wizards/ReportWizard.h"
#include "report/designer/tests/StartupWizards.h"
#include "report/engine/Field.h"
#include "report/engine/Report.h"
#include "report/engine/tests/RowsPipeline.h"
#include "report/foundation/PrintFlow.h"
#include "report/foundation/PrinterList.h"
#include "report/foundation/PrinterSetup.h"
#include "report/foundation/Producer.h"

namespace {

// Prints a report that the wizard generated without its form and searches the text of the
// resulting PDF. The fixture prepares the printer list, the print flow and the wizards, and takes
// the latter two back afterwards. The test fills a pipeline, sets up the fields, hands them to the
// wizard through this host, generates into a report with default bands and prints it.
class TPrintHost : public TObject {
  KOVAR_CLASS(TPrintHost, TObject)
  TPrintHost() = default;
  void GetFields(TObject*, const String&, TStrings* aList) {
    for (TppField* field : Fields) aList->AddObject(field->FieldAlias(), field);
  }
  std::vector<TppField*> Fields;
};

class ReportWizardPrint : public printtest::CupsTest {
 protected:
  // It is destroyed with the fixture object, which happens after TearDown has unregistered the
  // wizards.
  TStartupWizardsBack wizardsBack;
  void SetUp() override {
    printtest::CupsTest::SetUp();
    // A skip or fatal failure in the base only returns from the base's SetUp, so it has to be
    // tested here before printing is touched.
    if (IsSkipped() || HasFatalFailure()) return;
    ppGetPrinterList()->Refresh();
    ppInstallPrintFlow();
    RegisterReportWizards();
  }
  // The flow would take over every later Print of the program's other tests.
  void TearDown() override {
    ppSetProducerPrintFlow(nullptr);
    UnregisterReportWizards();
  }
};

TEST_F(ReportWizardPrint, ATabularCorporateReportPrintsItsTitleLabelsEveryRowInOrderAndThePageNumber) {
  TComponent form{nullptr};
  auto* pipeline = new TppRowsPipeline(&form);
  pipeline->SetName("plStaff");
  pipeline->SetUserName("plStaff");
  pipeline->SetAutoCreateFields(false);
  std::vector<std::vector<Variant>> rows;
  std::vector<std::string> names, amounts;
  // Rows run from Staff101 with 5007 to Staff130 with 5210. The equal lengths keep one name from
  // being found inside another.
  for (int i = 1; i <= 30; ++i) {
    names.push_back("Staff" + std::to_string(100 + i));
    amounts.push_back(std::to_string(5000 + 7 * i));
    rows.push_back({Variant(names.back()), Variant(amounts.back())});
  }
  pipeline->SetData({"NAME", "AMOUNT"}, rows);
  TPrintHost host;
  for (const char* field : {"NAME", "AMOUNT"}) {
    TppField* made = pipeline->GetField(pipeline->DefineField(field, dtString, 10));
    made->SetDisplayWidth(10);
    host.Fields.push_back(made);
  }
  // The aliases become the column labels, and the check on the printed text looks for them.
  host.Fields[0]->SetFieldAlias("Employee");
  host.Fields[1]->SetFieldAlias("Net Pay");
  host.Fields[1]->SetAlignment(taRightJustify);

  auto* report = new TppReport(&form);
  report->SetDataPipeline(pipeline);
  report->PrinterSetup()->SetPrinterName("KovarPlain");
  report->PrinterSetup()->SetPaperName("A4");
  auto* wizard = new TppReportWizard(&form);
  wizard->OnGetFields = TppGetFieldsEvent(&host, &TPrintHost::GetFields);
  wizard->SetDataName("plStaff");
  for (TppField* field : host.Fields) wizard->SelectField(field);
  // Neither value was set here, so these are the wizard's own defaults.
  ASSERT_EQ(wizard->LayoutType, rlTabular);
  ASSERT_EQ(wizard->StyleType, rsCorporate);
  // A4 is higher than wide: the page turns only because landscape was chosen.
  wizard->Orientation = 1;
  wizard->Report = report;
  // The bands are created before Generate, which fills a report already assigned to the wizard.
  report->CreateDefaultBands();
  wizard->Generate();

  // A file left from an earlier print would satisfy the wait below at once.
  std::filesystem::remove(Output("KovarPlain"));
  report->SetDeviceType("Printer");
  // Without this the print would stop at a dialog that nobody answers.
  report->SetShowPrintDialog(false);
  report->Print();
  ASSERT_TRUE(printtest::WaitForFile(Output("KovarPlain")));
  const printtest::PdfInfo info = printtest::ReadPdfInfo(Output("KovarPlain"));
  ASSERT_GE(info.Pages, 1);
  for (const auto& [width, height] : info.Sizes)
    EXPECT_GT(width, height);
  std::string text;
  for (int page = 1; page <= info.Pages; ++page) text += printtest::PageText(Output("KovarPlain"), page);

  for (const char* fixed : {"plStaff", "Employee", "Net Pay", "Page 1"})
    EXPECT_NE(text.find(fixed), std::string::npos) << fixed << " in\n" << text;
  // Every row's values, in the order of the rows.
  std::size_t at = 0;
  // Each name is sought from the end of the previous match, so Staff102 counts only after
  // Staff101. Amounts are sought in the whole text, which checks their presence but not their
  // place.
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::size_t name = text.find(names[i], at);
    ASSERT_NE(name, std::string::npos) << names[i] << " after " << at << " in\n" << text;
    EXPECT_NE(text.find(amounts[i]), std::string::npos) << amounts[i];
    at = name + names[i].size();
  }
}

}  // namespace
