// The ledger crosstab printed end to end: 2,000 GLCOST-shaped rows read through the dataset
// pipeline, cost centre and department down, thirty accounts across (wider than a Letter
// page), Sum of AMOUNT as "#,0.00" and Count. Printed to the private CUPS daemon's PDF queue
// in both styles and both orders and read back with pdftotext: as many pages as the page
// dumps of the same run, and the amounts of all pages together are those of the database
// layer's GROUP BY queries, each once. One PNG per style stays with the test output; the same
// report written to an archive reads back as the same page dumps.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gui/tests/PrintTestSupport.h"
#include "platform/runtime/SysUtils.h"
#include "report/crosstab/CrossTab.h"
#include "report/crosstab/CrossTabStartup.h"
#include "report/crosstab/Dimension.h"
#include "report/crosstab/tests/GlCostLedger.h"
#include "report/engine/BandClasses.h"
#include "report/engine/Report.h"
#include "report/engine/tests/BandTestKit.h"
#include "report/foundation/ArchiveDevice.h"
#include "report/foundation/ArchiveReader.h"
#include "report/foundation/DisplayFormat.h"
#include "report/foundation/PrinterDevice.h"
#include "report/foundation/tests/PrinterServerScope.h"
#include "report/foundation/PrinterList.h"

namespace printedledgertest {

constexpr Integer kLetterWidth = 215900, kLetterHeight = 279400, kMargin = 6350;

template <class T>
T* Define(TppCrossTab* crossTab, const char* field) {
  auto* definition = new T(crossTab);
  definition->SetFieldName(field);
  definition->SetFieldAlias(field);
  definition->SetParent(crossTab);
  return definition;
}

// A page dump without the page count its header line gives: a one-pass run counts the pages
// made so far, an archive knows them all.
std::vector<std::string> WithoutPageCounts(std::vector<std::string> pages) {
  static const std::regex count(" count=[0-9]+ ");
  for (std::string& page : pages) page = std::regex_replace(page, count, " ", std::regex_constants::format_first_only);
  return pages;
}

// Every "1,234.50"-shaped word of a text: the amounts (counts and captions have no decimals).
std::vector<std::string> Amounts(const std::string& text) {
  static const std::regex amount("^-?[0-9]{1,3}(,[0-9]{3})*\\.[0-9]{2}$");
  std::vector<std::string> found;
  std::istringstream words(text);
  std::string word;
  while (words >> word)
    if (std::regex_match(word, amount)) found.push_back(word);
  return found;
}

class PrintedLedger : public CrossTabOverGlCost {
 protected:
  void SetUp() override {
    CrossTabOverGlCost::SetUp();
    EnsureGuiApplication();
    InitializeCrossTabLibrary();
    ledger = Query("SELECT * FROM GLCOST", "Ledger");
    pipeline = NewPipelineOver(form.get(), source, ledger.get(), "plLedger");
    report = new TppReport(form.get());
    ppSetPageSize(report->PageDef(), kLetterWidth, kLetterHeight, kMargin);
    once = new TppRowsPipeline(form.get());
    once->SetData({"KEY"}, ppKeyRows({Variant(1)}));
    report->SetDataPipeline(once);
    auto* detail = new TppDetailBand(form.get());
    detail->SetReport(report);
    detail->SetmmHeight(10000);
    detail->SetPrintHeight(phDynamic);
    crossTab = new TppCrossTab(form.get());
    crossTab->SetBand(detail);
    crossTab->SetBounds(0, 0, kLetterWidth - 2 * kMargin, 5000);
    crossTab->SetDataPipeline(pipeline);
    Define<TppColumnDef>(crossTab, "GLCODE");
    Define<TppRowDef>(crossTab, "COST_CENTRE");
    Define<TppRowDef>(crossTab, "DEPARTMENT");
    Define<TppValueDef>(crossTab, "AMOUNT")->SetDisplayFormat("#,0.00");
    Define<TppValueDef>(crossTab, "AMOUNT")->SetCalcType(dcCount);
    dumps = ppNewPageDumpDevice(form.get(), report->Publisher());
  }
  void TearDown() override {
    if (dumps) dumps->SetPublisher(nullptr);
    if (crossTab) crossTab->SetDataPipeline(nullptr);
    // Everything that reads the table goes before the base closes its connection.
    form.reset();
    source.SetDataSet(nullptr);
    ledger.reset();
    FinalizeCrossTabLibrary();
    CrossTabOverGlCost::TearDown();
  }

  // The Sum of AMOUNT of every group the grid shows, as the crosstab formats it.
  std::vector<std::string> GroupedAmounts() {
    std::vector<std::string> amounts;
    for (const char* groupBy : {"COST_CENTRE, DEPARTMENT, GLCODE", "COST_CENTRE, GLCODE", "COST_CENTRE, DEPARTMENT",
                                "COST_CENTRE", "GLCODE", ""}) {
      const String by = groupBy;
      auto sums = Query("SELECT SUM(AMOUNT) AS A FROM GLCOST" + (by.empty() ? String() : " GROUP BY " + by), "Sums");
      sums->Open();
      for (sums->First(); !sums->Eof(); sums->Next())
        amounts.push_back(ppFormatValue("#,0.00", dtCurrency, Variant(sums->FieldByName("A")->AsCurrency())));
      sums->Close();
    }
    std::sort(amounts.begin(), amounts.end());
    return amounts;
  }

  std::unique_ptr<TAdsQuery> ledger;
  TDataSource source{nullptr};
  std::unique_ptr<TComponent> form = std::make_unique<TComponent>(nullptr);
  TppDBPipeline* pipeline = nullptr;
  TppRowsPipeline* once = nullptr;
  TppReport* report = nullptr;
  TppCrossTab* crossTab = nullptr;
  TppPageDumpDevice* dumps = nullptr;
};

TEST_F(PrintedLedger, EveryAmountPrintsOnceInBothStylesAndOrdersAsTheDatabaseSumsIt) {
  if (!printtest::CupsdInstalled()) GTEST_SKIP() << "cupsd is not installed; the printing tests need it";
  printtest::Daemon& daemon = printtest::Daemon::Instance();
  ASSERT_TRUE(daemon.Running()) << daemon.Error();
  TPrinterServerScope serverBack;
  printtest::UseServer(daemon.Server());
  ppGetPrinterList()->Refresh();
  report->PrinterSetup()->SetPrinterName("KovarPlain");
  report->PrinterSetup()->SetDocumentName("Ledger crosstab");
  const std::string pdf = daemon.Output("KovarPlain");
  std::string pattern = (std::filesystem::path(testing::TempDir()) / "crosstab-ledger-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::string pictures = pattern;
  const std::vector<std::string> expected = GroupedAmounts();
  // Each account falls in one centre and department: 30 cells, 30 account totals under the
  // centres and 30 under the grand total, and the row totals.
  ASSERT_GT(expected.size(), 90u);

  struct Case {
    const char* style;
    TppCrossTabPaginationType order;
  };
  for (const Case& c : {Case{"Standard", ctptDownThenAcross}, Case{"Standard", ctptAcrossThenDown},
                        Case{"RepeatedCaptions", ctptDownThenAcross}, Case{"RepeatedCaptions", ctptAcrossThenDown}}) {
    SCOPED_TRACE(std::string(c.style) + " " + std::to_string(static_cast<int>(c.order)));
    crossTab->SetStyle(c.style);
    crossTab->SetPagination(c.order);
    std::filesystem::remove(pdf);
    dumps->Clear();
    report->Reset();
    auto* printer = new TppPrinterDevice(form.get());
    printer->Printer()->SetPrinterSetup(report->PrinterSetup());
    printer->SetPublisher(report->Publisher());
    report->PrintToDevices();
    printer->SetPublisher(nullptr);
    delete printer;
    ASSERT_TRUE(printtest::WaitForFile(pdf)) << "the job wrote nothing";
    const std::vector<std::string> pages = FinalPagesOf(*dumps);
    const int printed = printtest::ReadPdfInfo(pdf).Pages;
    ASSERT_GT(pages.size(), 2u) << "thirty accounts do not fit one Letter page";
    EXPECT_EQ(printed, static_cast<int>(pages.size()));
    std::vector<std::string> amounts;
    for (int page = 1; page <= printed; ++page) {
      const std::vector<std::string> onPage = Amounts(printtest::PageText(pdf, page));
      amounts.insert(amounts.end(), onPage.begin(), onPage.end());
    }
    std::sort(amounts.begin(), amounts.end());
    EXPECT_EQ(amounts, expected);
    if (c.order == ctptDownThenAcross) {
      // Page 2 continues across, where the styles differ: kept for a person to look at.
      const std::string png = (std::filesystem::path(pictures) / (std::string("ledger-") + c.style)).string();
      printtest::Run("pdftoppm -r 60 -f 2 -l 2 -singlefile -png '" + pdf + "' '" + png + "'");
      EXPECT_TRUE(std::filesystem::exists(png + ".png")) << png;
    }
  }
}

// Written to an archive and read back, the report gives the page dumps it gave the screen.
TEST_F(PrintedLedger, AnArchiveReadsBackAsTheSamePages) {
  crossTab->SetStyle("RepeatedCaptions");
  report->PrintToDevices();
  const std::vector<std::string> direct = FinalPagesOf(*dumps);
  ASSERT_GT(direct.size(), 2u);
  dumps->SetPublisher(nullptr);
  report->Reset();
  const std::string archiveFile = (std::filesystem::path(folder) / "ledger.raf").string();
  {
    TppArchiveDevice archive(nullptr);
    archive.SetFileName(archiveFile);
    archive.SetPublisher(report->Publisher());
    report->PrintToDevices();
  }
  TppCustomArchiveReader reader(nullptr);
  reader.SetArchiveFileName(archiveFile);
  TppPageDumpDevice* readBack = ppNewPageDumpDevice(form.get(), reader.Publisher());
  readBack->Clear();
  reader.PrintToDevices();
  EXPECT_EQ(WithoutPageCounts(FinalPagesOf(*readBack)), WithoutPageCounts(direct));
  readBack->SetPublisher(nullptr);
}

}  // namespace printedledgertest
