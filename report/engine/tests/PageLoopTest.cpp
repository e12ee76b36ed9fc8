// The page machine through the report's page requests: bands of the tests' own place fixed
// blocks, the pages reach a recording device on the report's publisher, and the expected dumps
// follow from the page geometry: page 100 mm high with 10 mm margins, a 10 mm header, a 10 mm
// footer at the page bottom (100 - 10 - 10 = 80 mm), 20 mm per record and a 10 mm summary.
#include <gtest/gtest.h>

#include "report/engine/BandClasses.h"
#include "report/engine/Engine.h"
#include "report/engine/Report.h"
#include "report/engine/tests/PageDump.h"
#include "report/engine/tests/RowsPipeline.h"
#include "report/foundation/Publisher.h"
#include "report/foundation/ReportErrors.h"

namespace {

// One block per generation while its kind is active; out of space when it would pass the
// page bottom. The detail kind names the record and finishes it.
template <class Base>
class TBlockBand : public Base {
 public:
  explicit TBlockBand(TComponent* owner) : Base(owner) {}
  // Both results are cleared first, so OutOfSpace and SpaceUsed describe the latest call only,
  // even when it returns early without drawing.
  void Generate() override {
    outOfSpace_ = false;
    used_ = 0;
    TppEngine* engine = this->Report()->Engine();
    const Integer kind = this->GetKindFlags();
    // A band whose kind is not active must leave the print position and the record alone,
    // otherwise a call at another stage would use up space or skip a record.
    if (!(engine->ActiveBandKinds() & kind)) return;
    // Without data a detail band prints nothing and only moves on, which ends the data.
    if ((kind & ppBandKind::Detail) && !engine->HasData()) {
      engine->NextRecord();
      return;
    }
    const bool footer = kind & ppBandKind::Footer;
    // The footer starts at the page bottom itself, 80000, because that value already leaves its 10
    // mm free; other bands start at the running print position.
    const Integer top = footer ? engine->GetPageBottom() : engine->PrintPosition();
    // A block that ends exactly on the bottom still fits. R3 runs from 60000 to 80000 and is
    // drawn; a fourth record would end at 100000 and is refused. The return comes before
    // NextRecord, so the refused record stays current for the next page.
    if (!footer && top + height > engine->GetPageBottom()) {
      outOfSpace_ = true;
      return;
    }
    auto* text = new TppDrawText(nullptr);
    text->SetLeft(engine->PrintLeft());
    text->SetTop(top);
    text->SetWidth(engine->PrintWidth());
    text->SetHeight(height);
    // The cursor counts from 0, so cursor 0 gives "R1" and cursor 6 gives "R7". Bands without a
    // pipeline print their plain label.
    text->SetText(pipeline ? label + std::to_string(pipeline->Cursor() + 1) : label);
    engine->Page()->AddDrawCommand(text);
    used_ = height;
    // The footer lies outside the flow of bands, so it does not move the print position.
    if (!footer) engine->SetPrintPosition(top + height);
    // The record is finished only once its block is on the page.
    if (kind & ppBandKind::Detail) engine->NextRecord();
  }
  bool OutOfSpace() override { return outOfSpace_; }
  Integer SpaceUsed() override { return used_; }

  // Sizes are in thousandths of a millimetre, so the default is 10 mm.
  Integer height = 10000;
  String label;
  // Set for detail bands only; null means a fixed text.
  TppRowsPipeline* pipeline = nullptr;

 private:
  bool outOfSpace_ = false;
  Integer used_ = 0;
};

// Keys start at 1, so the record with key n sits at cursor n - 1 and prints as "R" followed by n.
std::vector<std::vector<Variant>> Records(int count) {
  std::vector<Variant> keys;
  for (int i = 1; i <= count; ++i) keys.push_back(Variant(i));
  return ppKeyRows(keys);
}

class PageLoop : public ::testing::Test {
 protected:
  PageLoop() {
    report = new TppReport(&form);
    // A square page of 100 mm with 10 mm margins leaves 100000 - 2 * 10000 = 80000 to print
    // across, the width of the band texts in the expected dumps.
    ppSetPageSize(report->PageDef(), 100000, 100000, 10000);
    rows = new TppRowsPipeline(&form);
    // Between the header's end at 20 mm and the page bottom at 80 mm there is room for 60 / 20 = 3
    // records. Seven records therefore give pages of 3, 3 and 1, and the last page has room left
    // for the summary.
    rows->SetData({"KEY"}, Records(7));
    report->SetDataPipeline(rows);
    header = new TBlockBand<TppHeaderBand>(&form);
    header->label = "Header";
    header->SetReport(report);
    detail = new TBlockBand<TppDetailBand>(&form);
    detail->label = "R";
    detail->height = 20000;
    detail->pipeline = rows;
    detail->SetReport(report);
    summary = new TBlockBand<TppSummaryBand>(&form);
    summary->label = "Summary";
    summary->SetReport(report);
    footer = new TBlockBand<TppFooterBand>(&form);
    footer->label = "Footer";
    // This is the band's own height, separate from the height member that only Generate reads. The
    // two must agree, or the drawn footer would not match the room kept for it.
    footer->SetmmHeight(10000);
    footer->SetReport(report);
    device = ppNewPageDumpDevice(&form, report->Publisher());
    // Starting from an empty device means a test sees only the pages of its own requests.
    device->Clear();
  }

  // The page as the tests' bands place it: header, the texts at 20, 40 and 60 mm, footer.
  static std::string Page(const std::string& head, const std::vector<std::string>& body) {
    std::string text = head + "\nTppDrawText 10000 10000 80000 10000 text=\"Header\"\n";
    Integer top = 20000;
    for (const std::string& item : body) {
      // The height follows from the text, so {"R7", "Summary"} gives R7 at 20000 with height 20000
      // and the summary at 40000 with height 10000. A band with another height needs a case of its
      // own here.
      const Integer height = item == "Summary" ? 10000 : 20000;
      text += "TppDrawText 10000 " + std::to_string(top) + " 80000 " + std::to_string(height) + " text=\"" + item + "\"\n";
      top += height;
    }
    // The footer's place is fixed and does not depend on how far the body reached.
    return text + "TppDrawText 10000 80000 80000 10000 text=\"Footer\"\n";
  }

  // Owns the report, the rows, the bands and the device; the raw pointers below are not deleted by
  // the fixture itself.
  TComponent form{nullptr};
  TppReport* report;
  TppRowsPipeline* rows;
  TBlockBand<TppHeaderBand>* header;
  TBlockBand<TppDetailBand>* detail;
  TBlockBand<TppSummaryBand>* summary;
  TBlockBand<TppFooterBand>* footer;
  TppPageDumpDevice* device;
};

}  // namespace

// In a single pass the count is only as high as the pages made so far, so page 1 says of=1 and
// page 2 says of=2. Only the page that takes the last record and the summary is marked last.
TEST_F(PageLoop, OnePassAllPagesInOrderWithTheLastPageMarked) {
  int endFirstPass = 0;
  struct Counter : TObject {
    int* count = nullptr;
    void Handle(TObject*) { ++*count; }
  } counter;
  counter.count = &endFirstPass;
  report->OnEndFirstPass = TNotifyEvent(&counter, &Counter::Handle);
  rows->Open();
  // The cursor is moved to 2 before printing, a place that is neither the first record nor the
  // end, so the check after the run can tell a restored position from a reset one.
  rows->First();
  rows->Next();
  rows->Next();
  report->Print();
  EXPECT_PAGE_DUMP(Page("page abs=1 count=1 no=1 of=1 first=1 last=0 final=1 calc=0", {"R1", "R2", "R3"}) +
                       Page("page abs=2 count=2 no=2 of=2 first=0 last=0 final=1 calc=0", {"R4", "R5", "R6"}) +
                       Page("page abs=3 count=3 no=3 of=3 first=0 last=1 final=1 calc=0", {"R7", "Summary"}),
                   device->FinalDump());
  // The end of the first pass is announced once, although there is no second pass.
  EXPECT_EQ(endFirstPass, 1);
  EXPECT_EQ(report->Engine()->AbsolutePageCount(), 3);
  EXPECT_TRUE(report->Engine()->PageCountKnown());
  // The pipeline is back on the record it was on before the request.
  EXPECT_EQ(rows->Cursor(), 2);
}

TEST_F(PageLoop, GetPageBottomLeavesRoomForTheFooter) {
  // No page has been generated yet, so the value comes from the page setup and the footer alone:
  // 100000 - 10000 - 10000.
  EXPECT_EQ(report->Engine()->GetPageBottom(), 80000);
  // An engine without a report has no page to measure and raises the error instead of returning a
  // number.
  TppEngine orphan(nullptr);
  EXPECT_THROW(orphan.GetPageBottom(), EPrintError);
}

namespace {

// What a device asks the report for, sent straight to the report.
void Request(TppReport* report, TppPageSettingType setting, Integer page = 1, std::vector<String> list = {}) {
  TppPageRequest request;
  request.SetPageSetting(setting);
  request.SetPageRequested(page);
  // Entries go in as text and unchecked, so a test can pass page numbers that do not exist.
  for (const String& entry : list) request.PageList()->Add(entry);
  report->PageRequested(nullptr, &request);
}

}  // namespace

TEST_F(PageLoop, AnyPageAloneComesFromTheSavedStatesOnceTheCountIsKnown) {
  // The full run makes the count known, which is why the pages below all say count=3 where a first
  // single pass says 1, 2 and 3.
  Request(report, psAll);
  const std::string pages[] = {
      Page("page abs=1 count=3 no=1 of=3 first=1 last=0 final=1 calc=0", {"R1", "R2", "R3"}),
      Page("page abs=2 count=3 no=2 of=3 first=0 last=0 final=1 calc=0", {"R4", "R5", "R6"}),
      Page("page abs=3 count=3 no=3 of=3 first=0 last=1 final=1 calc=0", {"R7", "Summary"})};
  // The order runs backwards, forwards and over the same pages again, so a page cannot depend on
  // the one requested just before it.
  for (Integer page : {3, 1, 2, 3, 2, 1}) {
    device->Clear();
    Request(report, psSinglePage, page);
    EXPECT_PAGE_DUMP(pages[page - 1], device->FinalDump()) << "page " << page;
  }
  // A list serves its valid entries only.
  device->Clear();
  // Pages run from 1 to 3, so "0" and "99" are dropped and page 2 alone is printed.
  Request(report, psPageList, 1, {"2", "0", "99"});
  EXPECT_PAGE_DUMP(pages[1], device->FinalDump());
  // A page range is not served at all.
  device->Clear();
  Request(report, psPageRange);
  EXPECT_TRUE(device->Pages.empty());
}

TEST_F(PageLoop, ARequestBeyondTheCachedStatesGeneratesThePagesBeforeAsCalculationPages) {
  // Nothing has run before, so pages 1 and 2 must be generated on the way and are marked calc=1.
  // Page 3 also starts as a calculation page; only when it ends does it become calc=0 and last=1.
  Request(report, psSinglePage, 3);
  std::string heads;
  // Only the first line of a page dump is kept, with its line break; the bodies are not compared
  // here.
  for (const auto& page : device->Pages) heads += page.substr(0, page.find('\n') + 1);
  // Each page is published empty at its start and again when it ends.
  EXPECT_EQ(heads,
            "page abs=1 count=1 no=1 of=1 first=1 last=0 final=1 calc=1\n"
            "page abs=1 count=1 no=1 of=1 first=1 last=0 final=1 calc=1\n"
            "page abs=2 count=2 no=2 of=2 first=0 last=0 final=1 calc=1\n"
            "page abs=2 count=2 no=2 of=2 first=0 last=0 final=1 calc=1\n"
            "page abs=3 count=3 no=3 of=3 first=0 last=0 final=1 calc=1\n"
            "page abs=3 count=3 no=3 of=3 first=0 last=1 final=1 calc=0\n");
}

TEST_F(PageLoop, TwoPassesShowTheRequestedPageFirstThenFinalWithTheTrueCount) {
  report->SetPassSetting(psTwoPass);
  Request(report, psSinglePage, 1);
  std::string heads;
  // Calculation pages are left out, so what remains is what a viewer is shown: page 1 at once with
  // final=0 and a count of 1, then page 1 again with final=1 and the count of 3.
  for (const auto& page : device->Pages)
    if (page.find(" calc=0\n") != std::string::npos) heads += page.substr(0, page.find('\n') + 1);
  EXPECT_EQ(heads,
            "page abs=1 count=1 no=1 of=1 first=1 last=0 final=0 calc=0\n"
            "page abs=1 count=3 no=1 of=3 first=1 last=0 final=1 calc=0\n");
}

TEST_F(PageLoop, APageLimitOfOneEndsTheRunAfterPageOne) {
  // Seven records need three pages, but the run ends with R3. Page 1 is marked last, and the
  // summary is not printed.
  report->SetPageLimit(1);
  Request(report, psAll);
  EXPECT_PAGE_DUMP(Page("page abs=1 count=1 no=1 of=1 first=1 last=1 final=1 calc=0", {"R1", "R2", "R3"}),
                   device->FinalDump());
}

// No behaviours are set here, so the report's defaults decide.
TEST_F(PageLoop, WithoutDataABlankPageBehaviourGivesNoPage) {
  rows->SetData({"KEY"}, {});
  int noData = 0;
  struct Handler : TObject {
    int* count = nullptr;
    void Handle(TObject*, TObject*, bool&, TObject* aDrawCommand, bool&) {
      // Only calls that carry no draw command are counted, and exactly one is expected.
      if (!aDrawCommand) ++*count;
    }
  } handler;
  handler.count = &noData;
  report->OnNoData = TppNoDataEvent(&handler, &Handler::Handle);
  Request(report, psAll);
  EXPECT_TRUE(device->Pages.empty());
  EXPECT_EQ(noData, 1);
}

TEST_F(PageLoop, WithoutDataABlankReportPrintsItsBandsAndCentresTheMessage) {
  rows->SetData({"KEY"}, {});
  report->SetNoDataBehaviors(TppNoDataBehaviors{ndBlankReport, ndMessageOnPage});
  // With nothing to print the detail leaves no gap, so the summary follows the header at 20000.
  // The message's left is (80000 - 29104) / 2 = 25448 and its top (30000 - 4763) / 2 = 12618, the
  // half being dropped.
  Request(report, psAll);
  // 110 x 18 screen pixels at 96 per inch are 29104 x 4763; the used height is header and
  // summary (30 mm), the printable width 80 mm.
  EXPECT_PAGE_DUMP(
      "page abs=1 count=1 no=1 of=1 first=1 last=1 final=1 calc=0\n"
      "TppDrawText 10000 10000 80000 10000 text=\"Header\"\n"
      "TppDrawText 10000 20000 80000 10000 text=\"Summary\"\n"
      "TppDrawText 10000 80000 80000 10000 text=\"Footer\"\n"
      "TppDrawText 25448 12618 29104 4763 text=\"No Data Found\" font=\"Arial 12 $000000\" transparent=1\n",
      device->FinalDump());
}

TEST_F(PageLoop, AnErrorLeavesTheEngineIdleAndTheNextRequestGeneratesThePage) {
  struct TFailingDetail : TBlockBand<TppDetailBand> {
    using TBlockBand<TppDetailBand>::TBlockBand;
    void Generate() override {
      // Cursor 6 is R7, the first record of page 3, so the error strikes in the middle of a run
      // with two full pages behind it.
      if (fail && pipeline->Cursor() == 6) throw Exception("band failed");
      TBlockBand<TppDetailBand>::Generate();
    }
    bool fail = true;
  };
  // The fixture's detail is taken out of the report first, so that the failing band alone prints
  // the records.
  detail->SetReport(nullptr);
  auto* failing = new TFailingDetail(&form);
  failing->label = "R";
  failing->height = 20000;
  failing->pipeline = rows;
  failing->SetReport(report);
  EXPECT_THROW(Request(report, psAll), Exception);
  // Both flags must be down again although the exception left the run halfway, or the next request
  // would meet an engine that still seems busy.
  EXPECT_FALSE(report->Engine()->Generating());
  EXPECT_FALSE(report->GeneratingPage());
  failing->fail = false;
  device->Clear();
  // The same band now works, and page 3 must come out as in an undisturbed run, with no record
  // lost or repeated.
  Request(report, psSinglePage, 3);
  EXPECT_PAGE_DUMP(Page("page abs=3 count=3 no=3 of=3 first=0 last=1 final=1 calc=0", {"R7", "Summary"}),
                   device->FinalDump());
}

TEST_F(PageLoop, StopFromAnEventFinishesTheRecordThenPrintsTheSummary) {
  struct Stopper : TObject {
    TppReport* report = nullptr;
    void Handle(TObject*) {
      // The stop comes as page 2 starts. R4 is still printed, the summary follows at 40000, and R5
      // to R7 are left out; the page is marked last.
      if (report->Engine()->AbsolutePageNo() == 2) report->Engine()->Stop();
    }
  } stopper;
  stopper.report = report;
  report->OnStartPage = TNotifyEvent(&stopper, &Stopper::Handle);
  Request(report, psAll);
  EXPECT_PAGE_DUMP(Page("page abs=1 count=1 no=1 of=1 first=1 last=0 final=1 calc=0", {"R1", "R2", "R3"}) +
                       Page("page abs=2 count=2 no=2 of=2 first=0 last=1 final=1 calc=0", {"R4", "Summary"}),
                   device->FinalDump());
}
