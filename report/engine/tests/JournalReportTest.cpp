// The journal-shaped report end to end over a real table: every page's dump worked out from
// the layout's lengths, every row once, money rounded to cents as the database layer holds
// it, any page alone and the page cache giving the same pages, page lists, a page limit and
// two passes breaking alike, and the layout streamed out and back printing the same pages.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/components/ComponentStreams.h"
#include "report/engine/tests/JournalShapedReport.h"
#include "report/engine/tests/PageDump.h"
#include "report/foundation/Publisher.h"

namespace journaltest {

using namespace journal;

// At 33 rows a page, 250 rows fill seven pages and leave 19 rows on the eighth. The tests below
// write the page numbers 1 to 8 and " count=8 " out literally, so a change here must carry them
// along.
constexpr int kRows = 250;

std::string Num(Integer value) { return std::to_string(value); }

class JournalReport : public JournalShapedFixture {
 protected:
  // The order matters: Build makes the report that the device attaches to and the query that the
  // amounts are read from.
  void SetUp() override {
    JournalShapedFixture::SetUp();
    Build(kRows);
    AttachDevice(report);
    ReadLayerAmounts();
  }

  void AttachDevice(TppReport* aReport) {
    device = ppNewPageDumpDevice(&devices, aReport->Publisher());
    device->Clear();
  }

  // The amounts as the database layer reads them, in mills.
  void ReadLayerAmounts() {
    query->Open();
    // The query is ordered by LINE, which holds the row number, so row n lands at index n - 1.
    for (query->First(); !query->Eof(); query->Next())
      layerMills.push_back(std::llround(query->FieldByName("AMOUNT")->AsFloat() * 1000));
    query->Close();
  }

  // A layer amount rounded half up to cents, written with two decimals.
  std::string MoneyText(int row) const {
    // Adding 5 mills before the integer division rounds half up without floating point: row 1 has
    // 2675 mills, 2680 / 10 = 268 cents. This holds for amounts of zero or more, which is what the
    // table has.
    const long long cents = (layerMills[static_cast<std::size_t>(row - 1)] + 5) / 10;
    // The remainder needs its own leading zero: row 3 has 8025 mills, so 803 cents, written "8.03"
    // and not "8.3".
    return Num(static_cast<Integer>(cents / 100)) + "." + (cents % 100 < 10 ? "0" : "") +
           Num(static_cast<Integer>(cents % 100));
  }

  static std::string TextLine(Integer left, Integer top, Integer width, const std::string& text, const char* font,
                              bool right = false) {
    return "TppDrawText " + Num(left) + " " + Num(top) + " " + Num(width) + " 4000 text=\"" + text + "\" font=\"" +
           font + "\"" + (right ? " align=right" : "") + "\n";
  }
  // The width comes from the caption in the layout, 1000 a character, even when another text is
  // printed. The company label stays 7000 wide for "Company" although OnGetText puts in a longer
  // name.
  static std::string LabelLine(Integer bandTop, const Caption& c, const std::string& text) {
    return TextLine(kMargin + c.left, bandTop + c.top, 1000 * static_cast<Integer>(std::string(c.caption).size()), text,
                    kTitleFont);
  }

  // In a single pass the total is not known ahead, so count and of are expected to equal the
  // page's own number; the pages argument decides only the last flag.
  std::string ExpectedPage(int page, int pages) const {
    std::string dump = "page abs=" + Num(page) + " count=" + Num(page) + " no=" + Num(page) + " of=" + Num(page) +
                       " first=" + (page == 1 ? "1" : "0") + " last=" + (page == pages ? "1" : "0") +
                       " final=1 calc=0\n";
    for (const Caption& c : kHeaderLabels)
      dump += LabelLine(kMargin, c, std::string(c.name) == "lblCompany" ? TJournalForm::kCompanyName : c.caption);
    // Rows and pages count from 1: page 2 holds rows 34 to 66, and page 8 starts at row 232 and is
    // cut off at 250.
    const int first = (page - 1) * kRowsPerPage + 1;
    const int last = std::min(kRows, page * kRowsPerPage);
    for (int row = first; row <= last; ++row) {
      // Row 2 on page 1 stands at 30350 + 5000 + 500 = 35850.
      const Integer top = kDetailTop + (row - first) * kDetailHeight + kTextTop;
      const std::string side = Side(row);
      const std::map<std::string, std::string> texts = {{"dbCostCentre", CostCentre(row)},
                                                       {"dbGLCode", GlCode(row)},
                                                       {"dbGLDesc", Description(row)},
                                                       {"dbDebitCredit", side},
                                                       {"dbDebit", side == "D" ? MoneyText(row) : ""},
                                                       {"dbCredit", side == "C" ? MoneyText(row) : ""}};
      // Both amount columns give a line for each row, the one that doesn't apply with an empty
      // text. A column added to kColumns needs an entry in texts, or at() throws.
      for (const Column& c : kColumns)
        dump += TextLine(kMargin + c.left, top, c.width, texts.at(c.name), kTextFont, c.right);
    }
    return dump + LabelLine(kFooterTop, kFooterLabel, kFooterLabel.caption);
  }

  // Rounds up, so that a partly filled last page counts: (250 + 32) / 33 = 8.
  static int PageCount() { return (kRows + kRowsPerPage - 1) / kRowsPerPage; }

  // Clears the device first, so that FinalPages afterwards holds the pages of this request alone.
  // The page matters for psSinglePage and the list for psPageList.
  void Request(TppPageSettingType setting, Integer page = 1, std::vector<String> list = {}) {
    device->Clear();
    TppPageRequest request;
    request.SetPageSetting(setting);
    request.SetPageRequested(page);
    for (const String& entry : list) request.PageList()->Add(entry);
    report->PageRequested(nullptr, &request);
  }

  // Returns copies, so a result stays usable after the next Request clears the device.
  std::vector<std::string> FinalPages() const {
    std::vector<std::string> pages;
    for (const auto& page : device->Pages)
      if (page.find(" final=1 calc=0\n") != std::string::npos) pages.push_back(page);
    return pages;
  }

  // The page number and the draw commands: what a page break decides.
  static std::string Comparable(const std::string& aPage) {
    // Keeps "abs=3" and everything from the first line end on. The counts and the first and last
    // flags are dropped, since they depend on how the page was asked for.
    const std::size_t abs = aPage.find("abs=");
    return aPage.substr(abs, aPage.find(' ', abs) - abs) + aPage.substr(aPage.find('\n'));
  }

  TppDumpTextMeasurer measurer;
  // Devices stay off the form, so that they are not part of its layout.
  TComponent devices{nullptr};
  TppPageDumpDevice* device = nullptr;
  std::vector<long long> layerMills;
};

TEST_F(JournalReport, EveryPageEqualsTheDumpWorkedOutFromTheLayout) {
  // The builder sets the sides as portrait and then turns the paper, so this also checks that the
  // orientation swapped them.
  ASSERT_EQ(report->PageDef()->mmWidth(), kPaperWidth);
  ASSERT_EQ(report->PageDef()->mmHeight(), kPaperHeight);
  // The body is 199550 - 30350 = 169200 high, room for 33.84 rows, and a part row doesn't fit.
  ASSERT_EQ(kRowsPerPage, 33);
  ASSERT_EQ(layerMills.size(), static_cast<std::size_t>(kRows));
  // The layer holds the thousandth the table was written with; it rounds to cents in print.
  EXPECT_EQ(layerMills[0], 2675);
  EXPECT_EQ(MoneyText(1), "2.68");

  report->Print();
  const std::vector<std::string> pages = FinalPages();
  ASSERT_EQ(static_cast<int>(pages.size()), PageCount());
  for (int page = 1; page <= PageCount(); ++page)
    EXPECT_PAGE_DUMP(ExpectedPage(page, PageCount()), pages[static_cast<std::size_t>(page - 1)]) << "page " << page;

  // Every GL code once, in table order.
  std::vector<std::string> codes;
  // The code starts 6 characters after the match, behind the opening quote. The digit test right
  // after "GL" passes over the column title "GL Code".
  for (const std::string& page : pages)
    for (const std::string& line : ppSplitDumpLines(page))
      if (const std::size_t at = line.find("text=\"GL"); at != std::string::npos && std::isdigit(static_cast<unsigned char>(line[at + 8])))
        codes.push_back(line.substr(at + 6, line.find('"', at + 6) - at - 6));
  ASSERT_EQ(codes.size(), static_cast<std::size_t>(kRows));
  for (int row = 1; row <= kRows; ++row) EXPECT_EQ(codes[static_cast<std::size_t>(row - 1)], GlCode(row));
}

TEST_F(JournalReport, AnyPageAloneAndThePageCacheGiveTheSequentialPages) {
  Request(psAll);
  const std::vector<std::string> sequential = FinalPages();
  ASSERT_EQ(static_cast<int>(sequential.size()), PageCount());
  for (bool cachePages : {true, false}) {
    report->Publisher()->SetCachePages(cachePages);
    report->Reset();
    // The pages are asked for out of order, and the second round repeats them, so that with the
    // cache on it meets pages already made.
    for (int round = 0; round < 2; ++round)
      for (Integer page : {8, 3, 1, 6, 2, 7, 5, 4}) {
        Request(psSinglePage, page);
        std::vector<std::string> found;
        // The space after the number keeps page 1 from matching a page 10.
        for (const std::string& final : FinalPages())
          if (final.find("abs=" + Num(page) + " ") != std::string::npos) found.push_back(final);
        ASSERT_EQ(found.size(), 1u) << "page " << page;
        EXPECT_PAGE_DUMP(Comparable(sequential[static_cast<std::size_t>(page - 1)]), Comparable(found[0]))
            << "page " << page << (cachePages ? " cached" : " uncached");
      }
  }
}

TEST_F(JournalReport, PageListsAPageLimitAndTwoPassesBreakAlike) {
  Request(psAll);
  const std::vector<std::string> sequential = FinalPages();
  ASSERT_EQ(static_cast<int>(sequential.size()), PageCount());
  // The numbers are one-based pages of the sequential run. A failed ASSERT_EQ leaves only this
  // lambda, and the test goes on.
  auto same = [&](const std::vector<std::string>& pages, const std::vector<Integer>& numbers, const char* what) {
    ASSERT_EQ(pages.size(), numbers.size()) << what;
    for (std::size_t i = 0; i < numbers.size(); ++i)
      EXPECT_PAGE_DUMP(Comparable(sequential[static_cast<std::size_t>(numbers[i] - 1)]), Comparable(pages[i]))
          << what << " page " << numbers[i];
  };

  report->Reset();
  // Pages 0 and 99 lie outside the report's 1 to 8 and are expected to be passed over without
  // ending the list.
  Request(psPageList, 1, {"2", "7", "0", "99"});
  same(FinalPages(), {2, 7}, "page list");

  report->Reset();
  report->SetPageLimit(3);
  Request(psAll);
  same(FinalPages(), {1, 2, 3}, "page limit");
  // Page 3 must be flagged as last although rows remain; Comparable drops that flag, so it is
  // checked here.
  EXPECT_NE(FinalPages().back().find(" last=1 "), std::string::npos);
  // Zero lifts the limit again, as the two-pass run below needs all eight pages.
  report->SetPageLimit(0);

  report->Reset();
  report->SetPassSetting(psTwoPass);
  Request(psAll);
  std::vector<std::string> counted;
  // Only pages that already carry the full count are compared, which a single pass reaches no
  // earlier than page 8.
  for (const std::string& page : FinalPages())
    if (page.find(" count=8 ") != std::string::npos) counted.push_back(page);
  same(counted, {1, 2, 3, 4, 5, 6, 7, 8}, "two passes");
}

TEST_F(JournalReport, TheLayoutStreamsOutAndBackIntoTheSamePages) {
  report->Print();
  const std::string printed = device->FinalDump();
  ASSERT_FALSE(printed.empty());

  device->SetPublisher(nullptr);
  const String text = ComponentToText(form.get());
  // The handler can be written by name because TJournalForm publishes it.
  EXPECT_NE(text.find("OnGetText = DebitGetText"), String::npos) << text;
  auto again = std::make_unique<TJournalForm>();
  ComponentFromText(text, again.get());
  auto* pipeline = dynamic_cast<TppDBPipeline*>(again->FindComponent("plGLCost"));
  auto* loaded = dynamic_cast<TppReport*>(again->FindComponent("ppReport1"));
  ASSERT_NE(pipeline, nullptr);
  ASSERT_NE(loaded, nullptr);
  // The reference must resolve to the pipeline of the new form, not to the one it was streamed
  // from.
  EXPECT_EQ(loaded->DataPipeline(), pipeline);

  // The data source lives outside the form: the reading side attaches its own.
  EXPECT_EQ(pipeline->DataSource(), nullptr);
  // The first text was written with a source attached, so the loaded form is brought to the same
  // state before the texts are compared and the report prints.
  pipeline->SetDataSource(&source);
  EXPECT_EQ(ComponentToText(again.get()), text);
  auto* loadedDevice = ppNewPageDumpDevice(&devices, loaded->Publisher());
  loadedDevice->Clear();
  loaded->Print();
  EXPECT_PAGE_DUMP(printed, loadedDevice->FinalDump());
  again.reset();
}

}  // namespace journaltest
