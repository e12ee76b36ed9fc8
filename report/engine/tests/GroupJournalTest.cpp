// A journal grouped by account, built as the payroll builds it, over a real table read through
// the database layer: A4 portrait, two passes, a group on GLCODE whose footer prints "Sub Total "
// with the run's sums of DEBIT and CREDIT, a summary with the grand totals, a running "NO"
// count and "Page n of m" in the header. The sums are checked against the database's own
// GROUP BY; the page numbers on every page, also when the pages are asked for one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/FloatFormat.h"
#include "report/engine/DBCalc.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/DBText.h"
#include "report/engine/Group.h"
#include "report/engine/SystemVariable.h"
#include "report/engine/Text.h"
#include "report/engine/tests/BandTestKit.h"
#include "report/engine/tests/PipelineTables.h"

namespace {

// Fills a table with rows spread over accounts, lays a report over it and compares the dumped
// pages with totals computed in SQL. Rows travel from the table through an ordered query, a data
// source and a pipeline into the bands, and a dump device turns the pages into text that the
// helpers pick apart. Setup has to keep that order, because the bands need the pipeline and the
// device needs the report's publisher. The test requests the whole set first and keeps it as the
// reference for the pages it then requests singly.
constexpr int kRows = 400;
constexpr int kAccounts = 23;

class GroupJournal : public PipelineTables {
 protected:
  void SetUp() override {
    PipelineTables::SetUp();
    EnsureGuiApplication();
    CreateJournalTable();
    // The group breaks when GLCODE changes, so an account's rows must arrive next to each other;
    // LINE fixes their order within the run.
    query = Query("SELECT * FROM GLCOST ORDER BY GLCODE, LINE");
    pipeline = NewPipelineOver(&form, source, query.get(), "plGL");
    BuildReport();
    device = ppNewPageDumpDevice(&form, report->Publisher());
    device->Clear();
    report->SetPrinting(true);
  }

  void TearDown() override {
    report->SetPrinting(false);
    // The query member is destroyed only after TearDown returns, so it is closed by hand before
    // the base fixture tears down.
    query->Close();
    PipelineTables::TearDown();
  }

  // Since 7 and 23 share no factor, any 23 consecutive rows hit 23 different accounts: row 1 gives
  // number 8, row 2 gives 15, row 4 wraps to 6. Neighbouring rows therefore differ in account, and
  // the runs exist only through the query's ordering. With 400 rows an account gets 17 or 18 of
  // them.
  static String Account(int row) { return GlCode(row * 7 % kAccounts + 1); }

  // Debit rows carry their amount as DEBIT, credit rows as CREDIT.
  void CreateJournalTable() {
    TableDefinition d;
    d.AddField("DEBIT_CREDIT", ADS_STRING, 1)
        .AddField("COST_CENTRE", ADS_STRING, 8)
        .AddField("GLCODE", ADS_STRING, 30)
        .AddField("GLDESC", ADS_STRING, 40)
        .AddField("LINE", ADS_INTEGER)
        .AddField("CREDIT", ADS_CURDOUBLE)
        .AddField("DEBIT", ADS_CURDOUBLE)
        .AddIndex("LINE", "LINE");
    Create("GLCOST", d);
    ADSHANDLE raw = RawOpen("GLCOST");
    for (int row = 1; row <= kRows; ++row) {
      ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
      // Every third row is a credit, which makes 133 credits and 267 debits. As 3 does not divide
      // 23, the rows of one account hold both kinds.
      const bool debit = row % 3 != 0;
      const double amount = static_cast<double>(AmountCents(row)) / 100;
      Text(raw, "DEBIT_CREDIT", debit ? "D" : "C");
      Text(raw, "COST_CENTRE", CostCentre(row));
      Text(raw, "GLCODE", Account(row));
      Text(raw, "GLDESC", Description(row));
      Raw(raw, "LINE", Le32(row));
      // Both amount columns are written on every row, with 0 on the side that does not apply, so
      // neither is left unset for the sums.
      Raw(raw, "DEBIT", LeDouble(debit ? amount : 0));
      Raw(raw, "CREDIT", LeDouble(debit ? 0 : amount));
      ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    }
    AdsCloseTable(raw);
  }

  // Creates a component with the form as owner and puts it on the band. Positions are in
  // thousandths of a millimetre, so the fixed height of 4000 is 4 mm, the same as the detail band.
  template <class T>
  T* Place(TppBand* band, Integer left, Integer top, Integer width) {
    auto* component = new T(&form);
    component->SetBand(band);
    component->Font()->SetName("Arial");
    component->Font()->SetSize(8);
    component->SetAutoSize(false);
    component->SetmmLeft(left);
    component->SetmmTop(top);
    component->SetmmWidth(width);
    component->SetmmHeight(4000);
    return component;
  }
  TppLabel* Label(TppBand* band, const String& caption, Integer left, Integer top, Integer width) {
    TppLabel* label = Place<TppLabel>(band, left, top, width);
    label->SetCaption(caption);
    return label;
  }
  TppDBText* Field(TppBand* band, const String& field, Integer left, Integer top, Integer width) {
    TppDBText* text = Place<TppDBText>(band, left, top, width);
    text->SetDataPipeline(pipeline);
    text->SetDataField(field);
    return text;
  }
  // Returns the calc so that a caller can add a reset group. Without one, as in the detail count
  // and the grand totals, the value is meant to run on through the whole report.
  TppDBCalc* Calc(TppBand* band, TppDBCalcType type, const String& field, const String& format, Integer left,
                  Integer width) {
    TppDBCalc* calc = Place<TppDBCalc>(band, left, 0, width);
    calc->SetDataPipeline(pipeline);
    calc->SetDataField(field);
    calc->SetDBCalcType(type);
    calc->SetDisplayFormat(format);
    return calc;
  }

  void BuildReport() {
    report = new TppReport(&form);
    // The header prints the total number of pages, which is not known until the report has been
    // paged through once, hence the second pass.
    report->SetPassSetting(psTwoPass);
    ppSetPageSize(report->PageDef(), 210000, 297000, 10000);
    report->SetDataPipeline(pipeline);

    auto* header = new TppHeaderBand(&form);
    header->SetReport(report);
    header->SetmmHeight(16000);
    Label(header, "Date :", 0, 0, 12000);
    auto* date = Place<TppSystemVariable>(header, 12000, 0, 20000);
    date->SetVarType(vtPrintDateTime);
    date->SetDisplayFormat("DD/MM/YYYY");
    Label(header, "CHECKING REPORT", 70000, 0, 50000);
    auto* pages = Place<TppSystemVariable>(header, 150000, 0, 40000);
    pages->SetVarType(vtPageSetDesc);
    Label(header, "NO", 0, 8000, 10000);
    Label(header, "ACC#", 10000, 8000, 20000);
    Label(header, "DR-AMOUNT", 130000, 8000, 30000);
    Label(header, "CR-AMOUNT", 160000, 8000, 30000);

    auto* detail = new TppDetailBand(&form);
    detail->SetReport(report);
    detail->SetmmHeight(4000);
    Calc(detail, dcCount, "", "0", 0, 10000);
    Field(detail, "GLCODE", 10000, 0, 20000);
    Field(detail, "COST_CENTRE", 30000, 0, 20000);
    Field(detail, "GLDESC", 50000, 0, 60000);
    Field(detail, "DEBIT_CREDIT", 110000, 0, 10000);
    Field(detail, "DEBIT", 130000, 0, 30000)->SetDisplayFormat("#####0.00");
    Field(detail, "CREDIT", 160000, 0, 30000)->SetDisplayFormat("####0.00");

    group = new TppGroup(&form);
    group->SetReport(report);
    group->SetDataPipeline(pipeline);
    group->SetBreakName("GLCODE");
    auto* groupHeader = new TppGroupHeaderBand(&form);
    groupHeader->SetGroup(group);
    // The group header takes no space and holds no component; only the footer shows on the page.
    groupHeader->SetmmHeight(0);
    auto* groupFooter = new TppGroupFooterBand(&form);
    groupFooter->SetGroup(group);
    groupFooter->SetmmHeight(6000);
    // The test finds a subtotal by its neighbours in the dump, so this order matters: account,
    // "Sub Total ", debit sum, credit sum.
    Field(groupFooter, "GLCODE", 10000, 0, 20000);
    Label(groupFooter, "Sub Total ", 50000, 0, 30000);
    Calc(groupFooter, dcSum, "DEBIT", "#####0.00", 130000, 30000)->SetResetGroup(group);
    Calc(groupFooter, dcSum, "CREDIT", "####0.00", 160000, 30000)->SetResetGroup(group);

    auto* summary = new TppSummaryBand(&form);
    summary->SetReport(report);
    summary->SetmmHeight(6000);
    Label(summary, "Grand Total ", 50000, 0, 30000);
    Calc(summary, dcSum, "DEBIT", "#####0.00", 130000, 30000);
    Calc(summary, dcSum, "CREDIT", "####0.00", 160000, 30000);
  }

  // Keeps only dumps carrying this exact marker, in the order the device holds them. The test
  // relies on that order when it takes index 0 as page 1.
  std::vector<std::string> FinalPages() const {
    std::vector<std::string> pages;
    for (const auto& page : device->Pages)
      if (page.find(" final=1 calc=0\n") != std::string::npos) pages.push_back(page);
    return pages;
  }

  // Every text of a page in print order.
  static std::vector<std::string> TextsOf(const std::string& aPage) {
    static const std::string marker = "text=\"";
    std::vector<std::string> texts;
    // Each round resumes at the closing quote of the text just taken. If a closing quote were
    // missing, the rest of the page would become the last text and the search from npos would end
    // the loop.
    for (std::size_t at = aPage.find(marker); at != std::string::npos; at = aPage.find(marker, at)) {
      at += marker.size();
      const std::size_t end = aPage.find('"', at);
      texts.push_back(aPage.substr(at, end - at));
      at = end;
    }
    return texts;
  }

  // The sums the database gives per account, formatted as the journal prints them.
  std::map<std::string, std::pair<std::string, std::string>> DatabaseSubTotals() {
    auto totals = Query("SELECT GLCODE, SUM(DEBIT) AS D, SUM(CREDIT) AS C FROM GLCOST GROUP BY GLCODE", "Totals");
    totals->Open();
    std::map<std::string, std::pair<std::string, std::string>> sums;
    for (totals->First(); !totals->Eof(); totals->Next())
      sums[Trim(totals->FieldByName("GLCODE")->AsString())] = {
          FormatFloat("#####0.00", totals->FieldByName("D")->AsFloat()),
          FormatFloat("####0.00", totals->FieldByName("C")->AsFloat())};
    totals->Close();
    return sums;
  }

  // Declared first and so destroyed last. The raw pointers below are not deleted by the fixture;
  // their objects were created with this form passed in.
  TComponent form{nullptr};
  std::unique_ptr<TAdsQuery> query;
  TDataSource source{nullptr};
  TppDBPipeline* pipeline = nullptr;
  TppReport* report = nullptr;
  TppGroup* group = nullptr;
  TppPageDumpDevice* device = nullptr;
};

TEST_F(GroupJournal, SubTotalsGrandTotalsCountsAndPageNumbersAreTrueOnEveryPage) {
  TppDumpTextMeasurer measurer;
  TppPageRequest request;
  request.SetPageSetting(psAll);
  report->PageRequested(nullptr, &request);
  const std::vector<std::string> pages = FinalPages();
  // The detail rows alone need 400 times 4 mm, or 1600 mm, more than five times the 297 mm page
  // height, so a single page would mean lost rows.
  ASSERT_GE(pages.size(), 2u);
  const std::string count = std::to_string(pages.size());

  const auto expected = DatabaseSubTotals();
  // Guards the later comparison: without it, an empty result on both sides would count as equal.
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(kAccounts));
  std::map<std::string, std::pair<std::string, std::string>> printed;
  std::vector<std::string> numbers;
  std::vector<std::string> grand;
  // The printed date depends on the day of the run, so only its shape is tested: ten characters,
  // slashes at 2 and 5, digits elsewhere. The length is checked first, which keeps the indexing in
  // range.
  const auto isDate = [](const std::string& text) {
    return text.size() == 10 && text[2] == '/' && text[5] == '/' &&
           (text.substr(0, 2) + text.substr(3, 2) + text.substr(6)).find_first_not_of("0123456789") ==
               std::string::npos;
  };
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const std::vector<std::string> texts = TextsOf(pages[p]);
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[0], "Date :");
    EXPECT_TRUE(isDate(texts[1])) << texts[1];
    EXPECT_EQ(texts[3], "Page " + std::to_string(p + 1) + " of " + count);
    for (std::size_t t = 0; t < texts.size(); ++t) {
      // The bounds keep the neighbours inside the page's texts. Should an account print two
      // subtotals, the later pair replaces the earlier one.
      if (texts[t] == "Sub Total " && t >= 1 && t + 2 < texts.size())
        printed[texts[t - 1]] = {texts[t + 1], texts[t + 2]};
      if (texts[t] == "Grand Total " && t + 2 < texts.size()) grand = {texts[t + 1], texts[t + 2]};
    }
    // The running count is the only text of digits at the left margin.
    std::istringstream lines(pages[p]);
    for (std::string line; std::getline(lines, line);) {
      const std::size_t quote = line.find("text=\"");
      // The first space in the line must begin " 10000 ", so the second token has to be 10000. A
      // line starting "X 20000 10000 " is skipped, because there the match lies further on.
      // Captions at the same margin, such as "NO", drop out at the digit test.
      if (quote == std::string::npos || line.find(" 10000 ") != line.find(' ')) continue;
      const std::string text = line.substr(quote + 6, line.find('"', quote + 6) - quote - 6);
      if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) numbers.push_back(text);
    }
  }
  EXPECT_EQ(printed, expected);
  auto all = Query("SELECT SUM(DEBIT) AS D, SUM(CREDIT) AS C FROM GLCOST", "All");
  all->Open();
  EXPECT_EQ(grand, (std::vector<std::string>{FormatFloat("#####0.00", all->FieldByName("D")->AsFloat()),
                                             FormatFloat("####0.00", all->FieldByName("C")->AsFloat())}));
  all->Close();
  ASSERT_EQ(numbers.size(), static_cast<std::size_t>(kRows));
  // Expects 1 to 400 without gap or restart, so the count must neither begin again at a group or
  // page nor carry over from the first pass.
  for (int row = 1; row <= kRows; ++row) EXPECT_EQ(numbers[static_cast<std::size_t>(row - 1)], std::to_string(row));

  // Asked for one by one, in a scrambled order, every page is the same. Outside a print job
  // the report lets its pages and its engine's run go.
  report->SetPrinting(false);
  report->Reset();
  report->SetPrinting(true);
  const int pageCount = static_cast<int>(pages.size());
  std::vector<int> order;
  // Goes down in steps of two from the last page, then up through those left out. Seven pages give
  // 7, 5, 3, 1, 2, 4, 6; six give 6, 4, 2, 1, 3, 5. No page is missed or repeated.
  for (int p = pageCount; p >= 1; p -= 2) order.push_back(p);
  for (int p = 1 + pageCount % 2; p <= pageCount; p += 2) order.push_back(p);
  for (int page : order) {
    // Emptied before each request, so that FinalPages sees only what this request produced.
    device->Clear();
    TppPageRequest single;
    single.SetPageSetting(psSinglePage);
    single.SetPageRequested(static_cast<Integer>(page));
    report->PageRequested(nullptr, &single);
    std::vector<std::string> alone;
    // The space after the number keeps page 1 from matching page 10 or 12.
    for (const std::string& final : FinalPages())
      if (final.find("abs=" + std::to_string(page) + " ") != std::string::npos) alone.push_back(final);
    ASSERT_EQ(alone.size(), 1u) << "page " << page;
    EXPECT_PAGE_DUMP(pages[static_cast<std::size_t>(page - 1)], alone[0]) << "page " << page;
  }
}

}  // namespace
