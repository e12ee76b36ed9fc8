// The journal grouped by GL code end to end over a real table queried in GL code order: every
// page's dump worked out from the layout and the rows, the sub totals and grand totals equal to
// the sums the database layer's SQL computes, "Page n of m" with the true count on every page
// whichever order pages are asked in, and the page cache changing nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/runtime/Clock.h"
#include "platform/runtime/DateUtils.h"
#include "report/engine/tests/JournalShapedReport.h"
#include "report/engine/tests/PageDump.h"

namespace groupedjournaltest {

using namespace groupedjournal;

// Compares what the grouped report sends to a page dump device with two independent calculations.
// BodyBands puts the rows in order and adds the totals, PagesOfBands cuts that list into pages,
// and ExpectedPage writes each page in the dump's own format. On the other side Request asks the
// report for pages and FinalPages picks the finished ones out of the device. Request empties the
// device first, so FinalPages speaks for the last request alone. SqlSums supplies the second
// check, on the totals.
constexpr int kRows = 400;

// Shortens the many number to text conversions in the expected dumps. It takes an Integer, so
// wider values have to be narrowed by the caller.
std::string Num(Integer value) { return std::to_string(value); }

// Cents written with two decimals.
std::string Money(long long cents) {
  // The remainder loses its leading zero as a number, so one is put back: 1205 gives "12", then
  // "5" padded to "05", hence "12.05", and 0 gives "0.00". The amount must not be negative,
  // because the remainder would then carry a minus sign of its own.
  const std::string fraction = Num(static_cast<Integer>(cents % 100));
  return Num(static_cast<Integer>(cents / 100)) + "." + (fraction.size() < 2 ? "0" : "") + fraction;
}

// Fixture with one report over its own query, ready to take page requests when a test body starts.
// The expected side is static and uses only the layout constants and the row functions, so it
// cannot pick up a result from the report under test.
class GroupedJournal : public JournalTables {
 protected:
  void SetUp() override {
    JournalTables::SetUp();
    EnsureGuiApplication();
    // The table has to exist before the query below is opened on it.
    CreateGroupedJournalTable(kRows);
    // A group closes when the value of its field changes, so the rows must arrive sorted by
    // GLCODE; otherwise one code would be split over several sub totals. LINE settles the order
    // inside a code.
    query = Query("SELECT * FROM GLCOST ORDER BY GLCODE, LINE");
    source.SetName("dsGLCost");
    source.SetDataSet(query.get());
    form = std::make_unique<TJournalForm>();
    report = BuildGroupedJournalReport(form.get(), &source);
    device = ppNewPageDumpDevice(&devices, report->Publisher());
    device->Clear();
    // As during a print job: the system variables show the engine's page numbers only then.
    report->SetPrinting(true);
  }
  void TearDown() override {
    // Undoes the last step of SetUp while the report still exists: the members are destroyed only
    // after TearDown has returned.
    report->SetPrinting(false);
    JournalTables::TearDown();
  }

  // ---- the pages as worked out from the layout and the rows ----

  struct BodyBand {
    // Decides which of the fields below count: row for a Detail, debit and credit for the two
    // totals. The others keep their zeros.
    enum Kind { Detail, SubTotal, GrandTotal } kind;
    int row = 0;  // a detail's row
    long long debit = 0, credit = 0;  // a total's cents
  };

  // The rows in GL code order, each run closed by its totals, the grand totals last.
  static std::vector<BodyBand> BodyBands() {
    std::vector<int> rows;
    for (int row = 1; row <= kRows; ++row) rows.push_back(row);
    // The sort must be stable: rows of equal code stay in rising row number, which is the part
    // LINE plays in the query.
    std::stable_sort(rows.begin(), rows.end(), [](int a, int b) { return GroupedGlCode(a) < GroupedGlCode(b); });
    std::vector<BodyBand> bands;
    // The first pair runs within one code and the second over the whole report. A code's sums are
    // added to the second pair only when its run closes.
    long long debit = 0, credit = 0, totalDebit = 0, totalCredit = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const int row = rows[i];
      bands.push_back({BodyBand::Detail, row});
      debit += DebitCents(row);
      credit += CreditCents(row);
      // The last row has no successor, so the size test comes first and keeps rows[i + 1] inside
      // the vector. It also closes the final run, without which that code would be missing from
      // the grand totals as well.
      if (i + 1 == rows.size() || GroupedGlCode(rows[i + 1]) != GroupedGlCode(row)) {
        bands.push_back({BodyBand::SubTotal, 0, debit, credit});
        totalDebit += debit;
        totalCredit += credit;
        debit = credit = 0;
      }
    }
    bands.push_back({BodyBand::GrandTotal, 0, totalDebit, totalCredit});
    return bands;
  }

  // The body bands of each page: a band goes on while it fits above the footer.
  static std::vector<std::vector<BodyBand>> PagesOfBands() {
    // Starts with one empty page, so pages.back() is valid for the first band.
    std::vector<std::vector<BodyBand>> pages(1);
    Integer position = kBodyTop;
    for (const BodyBand& band : BodyBands()) {
      // A band that ends exactly at the footer's top still fits, as the test is for greater, not
      // equal. With 49 rows to a page, band 50 is the first to open page 2. Totals are cut like
      // details, so a sub total can be the first band of a page.
      if (position + kRowHeight > kFooterTop) {
        pages.emplace_back();
        position = kBodyTop;
      }
      pages.back().push_back(band);
      position += kRowHeight;
    }
    return pages;
  }

  // Writes one draw command the way the dump shows it: command, left, top, width, height, text and
  // font, with the alignment only when it is right. Pages are compared as text, so the order and
  // the spaces matter.
  static std::string TextLine(const char* command, Integer left, Integer top, Integer width,
                              const std::string& text, const char* font, bool right = false) {
    return std::string(command) + " " + Num(left) + " " + Num(top) + " " + Num(width) + " " + Num(kTextHeight) +
           " text=\"" + text + "\" font=\"" + font + "\"" + (right ? " align=right" : "") + "\n";
  }
  static std::string LabelLine(Integer bandTop, const journal::Caption& c, const std::string& text) {
    // The width is 1000 for each character of the layout's caption, not of the text printed. A
    // caption of ten characters is 10000 wide, and the company label keeps the width of its
    // caption although it prints another text.
    return TextLine("TppDrawText", kMargin + c.left, bandTop + c.top,
                    1000 * static_cast<Integer>(std::string(c.caption).size()), text, journal::kTitleFont);
  }
  // A text inside a body band: left is counted from the margin, and top is the top of the band, to
  // which the text's own offset is added.
  static std::string BodyLine(const char* command, Integer top, Integer left, Integer width, const std::string& text,
                              bool right = false) {
    return TextLine(command, kMargin + left, top + kTextTop, width, text, journal::kTextFont, right);
  }

  // The commands must be added in the order in which the report draws them. The caller holds
  // records and passes it to one page after another, so the row number runs on over page and group
  // ends.
  static std::string ExpectedPage(int page, int pages, const std::vector<BodyBand>& bands, int& records) {
    std::string dump = "page abs=" + Num(page) + " count=" + Num(pages) + " no=" + Num(page) + " of=" + Num(pages) +
                       " first=" + (page == 1 ? "1" : "0") + " last=" + (page == pages ? "1" : "0") +
                       " final=1 calc=0\n";
    for (const journal::Caption& c : kHeaderLabels)
      dump += LabelLine(kMargin, c, std::string(c.name) == "lblCompany" ? TJournalForm::kCompanyName : c.caption);
    dump += TextLine("TppDrawVar", kMargin + kDateLeft, kMargin + 1000, kVarWidth, kPrintDateText, journal::kTextFont);
    dump += TextLine("TppDrawVar", kMargin + kPageLeft, kMargin + kPageTop, kVarWidth,
                     "Page " + Num(page) + " of " + Num(pages), journal::kTextFont);
    Integer top = kBodyTop;
    for (const BodyBand& band : bands) {
      if (band.kind == BodyBand::Detail) {
        const int row = band.row;
        // Counted before it is printed, so the first detail shows 1. Totals leave the count alone.
        ++records;
        dump += BodyLine("TppDrawVariable", top, kNoLeft, kNoWidth, Num(records));
        dump += BodyLine("TppDrawText", top, kCodeLeft, kCodeWidth, GroupedGlCode(row));
        dump += BodyLine("TppDrawText", top, kDescLeft, kDescWidth, Description(row));
        // A zero amount prints blank.
        const auto amount = [](long long cents) { return cents ? Money(cents) : std::string(); };
        dump += BodyLine("TppDrawText", top, kDebitLeft, kAmountWidth, amount(DebitCents(row)), true);
        dump += BodyLine("TppDrawText", top, kCreditLeft, kAmountWidth, amount(CreditCents(row)), true);
      } else {
        const journal::Caption& caption = band.kind == BodyBand::SubTotal ? kSubTotal : kGrandTotal;
        dump += LabelLine(top, caption, caption.caption);
        // Unlike a detail's amount, a total of zero is not blanked but prints "0.00".
        dump += BodyLine("TppDrawVariable", top, kDebitLeft, kAmountWidth, Money(band.debit), true);
        dump += BodyLine("TppDrawVariable", top, kCreditLeft, kAmountWidth, Money(band.credit), true);
      }
      top += kRowHeight;
    }
    return dump + LabelLine(kFooterTop, kFooterLabel, kFooterLabel.caption);
  }

  static std::vector<std::string> ExpectedPages() {
    const std::vector<std::vector<BodyBand>> pages = PagesOfBands();
    std::vector<std::string> dumps;
    // Lives outside the loop so that page 2 goes on counting where page 1 stopped. The pages must
    // therefore be built in order.
    int records = 0;
    for (std::size_t page = 0; page < pages.size(); ++page)
      dumps.push_back(ExpectedPage(static_cast<int>(page + 1), static_cast<int>(pages.size()), pages[page], records));
    return dumps;
  }

  // ---- what the report prints ----

  void Request(TppPageSettingType setting, Integer page = 1) {
    // Drops the pages of earlier requests, which would otherwise be counted again by FinalPages.
    device->Clear();
    TppPageRequest request;
    request.SetPageSetting(setting);
    request.SetPageRequested(page);
    report->PageRequested(nullptr, &request);
  }

  std::vector<std::string> FinalPages() const {
    std::vector<std::string> pages;
    // The device can also hold pages that are not final. The marker includes the line end, so it
    // matches only at the end of a page's first line.
    for (const auto& page : device->Pages)
      if (page.find(" final=1 calc=0\n") != std::string::npos) pages.push_back(page);
    return pages;
  }

  // The text of every draw command at a left edge, in page order.
  static std::vector<std::string> TextsAt(const std::string& page, Integer left) {
    std::vector<std::string> texts;
    for (const std::string& line : ppSplitDumpLines(page)) {
      const std::size_t first = line.find(' ');
      // Compares the second word of the line, which is the left edge. The space after the number
      // makes it match as a whole: an edge of 1000 does not match 10000.
      if (line.compare(first + 1, Num(kMargin + left).size() + 1, Num(kMargin + left) + " ") != 0) continue;
      const std::size_t at = line.find("text=\"");
      // Skips the six characters of the marker and reads up to the closing quote. A blank amount
      // gives an empty string rather than no entry, which keeps the lists of two columns in step.
      if (at != std::string::npos) texts.push_back(line.substr(at + 6, line.find('"', at + 6) - at - 6));
    }
    return texts;
  }

  // Sums in cents as SQL over the database layer computes them.
  std::map<std::string, std::pair<long long, long long>> SqlSums(const String& sql) {
    std::unique_ptr<TAdsQuery> sums = Query(sql, "AdsQuerySums");
    std::map<std::string, std::pair<long long, long long>> result;
    sums->Open();
    for (sums->First(); !sums->Eof(); sums->Next()) {
      TField* code = sums->FindField("GLCODE");
      // The query for the grand totals has no GLCODE column, so FindField finds nothing and its
      // single row goes under an empty key. Rounding is needed because cents are rarely exact in
      // floating point: 0.29 * 100 comes out just below 29.
      result[code ? code->AsString() : ""] = {std::llround(sums->FieldByName("DEBIT")->AsFloat() * 100),
                                               std::llround(sums->FieldByName("CREDIT")->AsFloat() * 100)};
    }
    sums->Close();
    return result;
  }

  static constexpr const char* kPrintDateText = "07/03/2026";
  // Stops the clock so that the printed date is the same on every run; the text above shows it
  // with the day before the month.
  ClockForTestingScope clock{EncodeDateTime(2026, 3, 7, 23, 59, 30, 0)};
  TppDumpTextMeasurer measurer;
  std::unique_ptr<TAdsQuery> query;
  TDataSource source{nullptr};
  std::unique_ptr<TJournalForm> form;
  TppReport* report = nullptr;
  // Members are destroyed in reverse order: the devices go before the form, and the form before
  // the source and the query it reads from.
  TComponent devices{nullptr};
  TppPageDumpDevice* device = nullptr;
};

TEST_F(GroupedJournal, EveryPageEqualsTheDumpWorkedOutFromTheLayoutAndTheRows) {
  // 400 details, 23 sub totals and one grand total make 424 bands. At 49 a page, eight pages are
  // full with 392 and the ninth takes the last 32.
  ASSERT_EQ(kRowsPerPage, 49);
  ASSERT_EQ(report->PassSetting(), psTwoPass);
  const std::vector<std::string> expected = ExpectedPages();
  ASSERT_EQ(expected.size(), 9u);

  Request(psAll);
  const std::vector<std::string> pages = FinalPages();
  ASSERT_EQ(pages.size(), expected.size());
  for (std::size_t page = 0; page < pages.size(); ++page)
    EXPECT_PAGE_DUMP(expected[page], pages[page]) << "page " << page + 1;
}

TEST_F(GroupedJournal, SubTotalsAndGrandTotalsEqualTheSumsOfSql) {
  const auto groupSums =
      SqlSums("SELECT GLCODE, SUM(DEBIT) AS DEBIT, SUM(CREDIT) AS CREDIT FROM GLCOST GROUP BY GLCODE");
  const auto grandSums = SqlSums("SELECT SUM(DEBIT) AS DEBIT, SUM(CREDIT) AS CREDIT FROM GLCOST");
  ASSERT_EQ(groupSums.size(), static_cast<std::size_t>(kGlCodes));
  ASSERT_EQ(grandSums.size(), 1u);

  Request(psAll);
  // Walk the body texts in print order: a "Sub Total " closes the run of the last code seen.
  std::map<std::string, std::pair<long long, long long>> printed;
  std::pair<std::string, std::string> grand;
  // Kept across pages, because a run's sub total may fall on the page after its last detail.
  std::string lastCode;
  for (const std::string& page : FinalPages()) {
    const std::vector<std::string> descriptions = TextsAt(page, kDescLeft);
    const std::vector<std::string> codes = TextsAt(page, kCodeLeft);
    const std::vector<std::string> debits = TextsAt(page, kDebitLeft);
    const std::vector<std::string> credits = TextsAt(page, kCreditLeft);
    // Column titles stand at the same edges in the header: skip them.
    ASSERT_EQ(descriptions.size(), debits.size());
    ASSERT_EQ(debits.size(), credits.size());
    // Index 0 is the column title here too. The codes need an index of their own, since totals
    // print no code and that list is shorter than the others.
    std::size_t code = 1;
    for (std::size_t i = 1; i < descriptions.size(); ++i) {
      if (descriptions[i] == kSubTotal.caption) {
        // Each code may close only once; a second sub total would overwrite the first and hide a
        // split group.
        ASSERT_FALSE(printed.count(lastCode)) << lastCode;
        printed[lastCode] = {std::llround(std::stod(debits[i]) * 100), std::llround(std::stod(credits[i]) * 100)};
      } else if (descriptions[i] == kGrandTotal.caption) {
        grand = {debits[i], credits[i]};
      } else {
        ASSERT_LT(code, codes.size());
        lastCode = codes[code++];
      }
    }
  }
  // Comparing whole maps also catches a code that was never printed or that SQL does not know.
  EXPECT_EQ(printed, groupSums);
  EXPECT_EQ(grand.first, Money(grandSums.begin()->second.first));
  EXPECT_EQ(grand.second, Money(grandSums.begin()->second.second));
}

TEST_F(GroupedJournal, PageNOfMHasTheTrueCountOnEveryPageInAnyOrderCachedOrNot) {
  Request(psAll);
  const std::vector<std::string> sequential = FinalPages();
  const int count = static_cast<int>(sequential.size());
  ASSERT_EQ(count, 9);
  for (bool cachePages : {true, false}) {
    // A new print job: the pages generated so far are discarded.
    report->SetPrinting(false);
    // The setting is changed between two jobs, and Reset follows it, so no page made under the old
    // setting can answer a request of the new job.
    report->Publisher()->SetCachePages(cachePages);
    report->Reset();
    report->SetPrinting(true);
    // The first request after Reset is for page 6, so the count of 9 must be right before the
    // later pages were asked for. The list jumps forwards and backwards, and the second round asks
    // for every page again, which is where a cache would answer.
    for (int round = 0; round < 2; ++round)
      for (Integer page : {6, 9, 2, 8, 1, 5, 3, 7, 4}) {
        SCOPED_TRACE("page " + Num(page) + (cachePages ? " cached" : " uncached") + " round " + Num(round));
        Request(psSinglePage, page);
        std::vector<std::string> found;
        for (const std::string& final : FinalPages())
          if (final.find("abs=" + Num(page) + " ") != std::string::npos) found.push_back(final);
        // One request must deliver the page exactly once, whatever else reaches the device on the
        // way.
        ASSERT_EQ(found.size(), 1u);
        EXPECT_NE(found[0].find("text=\"Page " + Num(page) + " of " + Num(count) + "\""), std::string::npos);
        EXPECT_PAGE_DUMP(sequential[static_cast<std::size_t>(page - 1)], found[0]);
      }
  }
}

}  // namespace groupedjournaltest
