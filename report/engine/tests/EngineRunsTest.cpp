// Whole runs through the report's publisher: pages asked for in any order equal the pages of
// one sequential run, the publisher's page cache, the pass events over several jobs, a cache
// that runs out of disk space, a paper change between requests, and every row of a real table.
// Page 100 mm square with 10 mm margins: header 10 to 20 mm, three records of 20 mm, a footer
// from 80 to 90 mm; twenty records and the 10 mm summary take seven pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>

#include "platform/data/DataSource.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/Report.h"
#include "report/engine/tests/BlockBands.h"
#include "report/engine/tests/FailingCache.h"
#include "report/engine/tests/PageDump.h"
#include "report/engine/tests/PipelineTables.h"
#include "report/engine/tests/RowsPipeline.h"
#include "report/foundation/Publisher.h"
#include "report/foundation/ReportErrors.h"

namespace {

// Counts the report events a run fires and the page requests that reach the report.
struct RunEvents : TObject {
  int startFirst = 0, endFirst = 0, startSecond = 0, endSecond = 0, requests = 0;
  void StartFirst(TObject*) { ++startFirst; }
  void EndFirst(TObject*) { ++endFirst; }
  void StartSecond(TObject*) { ++startSecond; }
  void EndSecond(TObject*) { ++endSecond; }
  void Request(TObject*, TppPageRequest*) { ++requests; }
  std::string Passes() const {
    return std::to_string(startFirst) + std::to_string(endFirst) + std::to_string(startSecond) +
           std::to_string(endSecond);
  }
};

class EngineRuns : public ::testing::Test {
 protected:
  EngineRuns() {
    report = new TppReport(&form);
    ppSetPageSize(report->PageDef(), 100000, 100000, 10000);
    header = new TppBlockBand<TppHeaderBand>(&form, 10000, "Header");
    detail = new TppBlockBand<TppDetailBand>(&form, 20000);
    summary = new TppBlockBand<TppSummaryBand>(&form, 10000, "Summary");
    footer = new TppBlockBand<TppFooterBand>(&form, 10000, "Footer");
    for (TppBand* band : std::initializer_list<TppBand*>{header, detail, summary, footer}) band->SetReport(report);
    report->OnStartFirstPass = TNotifyEvent(&events, &RunEvents::StartFirst);
    report->OnEndFirstPass = TNotifyEvent(&events, &RunEvents::EndFirst);
    report->OnStartSecondPass = TNotifyEvent(&events, &RunEvents::StartSecond);
    report->OnEndSecondPass = TNotifyEvent(&events, &RunEvents::EndSecond);
    report->OnPageRequest = TppPageRequestEvent(&events, &RunEvents::Request);
    device = ppNewPageDumpDevice(&form, report->Publisher());
  }

  void UseRows(int count) {
    rows = new TppRowsPipeline(&form);
    std::vector<Variant> keys;
    for (int i = 1; i <= count; ++i) keys.push_back(Variant(i));
    rows->SetData({"KEY"}, ppKeyRows(keys));
    report->SetDataPipeline(rows);
    detail->text = [this] { return "R" + std::to_string(rows->Cursor() + 1); };
  }

  // A request through the publisher, as a device sends it; the final pages it received.
  std::string Ask(TppPageSettingType setting, Integer page = 1) {
    device->Pages.clear();
    device->PageRequest()->SetPageSetting(setting);
    device->PageRequest()->SetPageRequested(page);
    device->RequestPages();
    return device->FinalDump();
  }

  static std::vector<std::string> SplitPages(const std::string& dump) {
    std::vector<std::string> pages;
    for (std::size_t at = dump.find("page "); at != std::string::npos;) {
      const std::size_t next = dump.find("\npage ", at);
      pages.push_back(dump.substr(at, next == std::string::npos ? std::string::npos : next + 1 - at));
      at = next == std::string::npos ? next : next + 1;
    }
    return pages;
  }

  TComponent form{nullptr};
  TppReport* report;
  TppRowsPipeline* rows = nullptr;
  TppBlockBand<TppHeaderBand>* header;
  TppBlockBand<TppDetailBand>* detail;
  TppBlockBand<TppSummaryBand>* summary;
  TppBlockBand<TppFooterBand>* footer;
  TppPageDumpDevice* device;
  RunEvents events;
};

}  // namespace

TEST_F(EngineRuns, PagesAskedForAloneInAnyOrderEqualTheSequentialRun) {
  UseRows(20);
  // Two passes, so that every final page carries the true count however it is reached.
  report->SetPassSetting(psTwoPass);
  const std::vector<std::string> sequential = SplitPages(Ask(psAll));
  ASSERT_EQ(sequential.size(), 7u);
  EXPECT_EQ(sequential[6].substr(0, sequential[6].find('\n')),
            "page abs=7 count=7 no=7 of=7 first=0 last=1 final=1 calc=0");
  EXPECT_NE(sequential[6].find("text=\"R19\"\nTppDrawText 10000 40000 80000 20000 text=\"R20\"\n"
                               "TppDrawText 10000 60000 80000 10000 text=\"Summary\""),
            std::string::npos)
      << sequential[6];

  report->Reset();
  std::vector<Integer> order;
  for (Integer page = 1; page <= 7; ++page) order.insert(order.end(), {page, page});
  std::shuffle(order.begin(), order.end(), std::mt19937(31));
  for (Integer page : order) EXPECT_PAGE_DUMP(sequential[page - 1], Ask(psSinglePage, page)) << "page " << page;
  // Rows 1 to 20 once each, in order, over the pages.
  std::string texts;
  for (const std::string& page : sequential)
    for (std::size_t at = page.find("text=\"R"); at != std::string::npos; at = page.find("text=\"R", at + 1))
      texts += page.substr(at + 6, page.find('"', at + 6) - at - 6) + " ";
  EXPECT_EQ(texts, "R1 R2 R3 R4 R5 R6 R7 R8 R9 R10 R11 R12 R13 R14 R15 R16 R17 R18 R19 R20 ");
}

TEST_F(EngineRuns, CachedPagesEqualGeneratedOnesAndServeASecondJobAlone) {
  UseRows(20);
  // Without the cache: the first job learns the count page by page, the second knows it.
  std::string generated[2];
  for (std::string& dump : generated) {
    device->Pages.clear();
    report->Print();
    dump = device->FinalDump();
  }
  ASSERT_EQ(SplitPages(generated[0]).size(), 7u);
  EXPECT_EQ(generated[1].substr(0, generated[1].find('\n')), "page abs=1 count=7 no=1 of=7 first=1 last=0 final=1 calc=0");

  report->SetCachePages(true);
  device->Pages.clear();
  report->Print();
  EXPECT_PAGE_DUMP(generated[0], device->FinalDump());
  const int requests = events.requests, generations = detail->Generations;
  device->Pages.clear();
  report->Print();
  EXPECT_PAGE_DUMP(generated[1], device->FinalDump());
  EXPECT_EQ(events.requests, requests);
  EXPECT_EQ(detail->Generations, generations);
}

TEST_F(EngineRuns, EachPassEventOncePerRunOverSeveralJobs) {
  UseRows(20);
  report->SetPassSetting(psTwoPass);
  report->Print();
  EXPECT_EQ(events.Passes(), "1111");
  // A second job on the same run, and pages asked for one by one.
  report->Print();
  for (Integer page : {3, 7, 1}) Ask(psSinglePage, page);
  Ask(psLastPage);
  EXPECT_EQ(events.Passes(), "1111");
  // A new run fires each once more.
  report->Reset();
  Ask(psSinglePage, 2);
  Ask(psAll);
  EXPECT_EQ(events.Passes(), "2222");
}

TEST_F(EngineRuns, ACacheWriteFailingTwiceStopsTheRunAndLeavesTheEngineIdle) {
  UseRows(20);
  auto* cache = new TFailingCacheManager(report);
  report->ReplaceCacheManager(cache);
  struct Failer : TObject {
    TppReport* report = nullptr;
    TFailingCacheManager* cache = nullptr;
    void Handle(TObject*) {
      if (report->Engine()->AbsolutePageNo() == 3) cache->memoryFails = cache->filesFail = true;
    }
  } failer;
  failer.report = report;
  failer.cache = cache;
  report->OnStartPage = TNotifyEvent(&failer, &Failer::Handle);
  try {
    Ask(psAll);
    FAIL() << "no error";
  } catch (const EPrintError& e) {
    EXPECT_STREQ(e.what(), "Not enough disk space to print report.");
  }
  EXPECT_FALSE(report->Engine()->Generating());
  EXPECT_FALSE(report->Engine()->State() & ppEngineState::Prepared);
  EXPECT_FALSE(report->GeneratingPage());
  EXPECT_TRUE(cache->TempFileNames().empty());

  report->OnStartPage = TNotifyEvent();
  cache->memoryFails = cache->filesFail = false;
  const std::vector<std::string> pages = SplitPages(Ask(psSinglePage, 3));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(pages[0].find("text=\"R7\""), std::string::npos) << pages[0];
}

TEST_F(EngineRuns, APaperChangeBetweenRequestsDropsTheCachedPagesAndStartsAfresh) {
  UseRows(20);
  report->PageDef()->SetmmWidth(80000);
  report->Publisher()->SetCachePages(true);
  Ask(psSinglePage, 2);
  ASSERT_EQ(report->Publisher()->CachedPageCount(), 2);
  // Landscape: 100 mm wide, 80 mm high, room for two records a page.
  report->PrinterSetup()->SetOrientation(poLandscape);
  // Pages 1 and 2 come along as final pages: the publisher caches pages.
  EXPECT_PAGE_DUMP(
      "page abs=3 count=3 no=3 of=3 first=0 last=0 final=1 calc=0\n"
      "TppDrawText 10000 10000 80000 10000 text=\"Header\"\n"
      "TppDrawText 10000 20000 80000 20000 text=\"R5\"\n"
      "TppDrawText 10000 40000 80000 20000 text=\"R6\"\n"
      "TppDrawText 10000 60000 80000 10000 text=\"Footer\"\n",
      SplitPages(Ask(psSinglePage, 3)).back());
  ASSERT_EQ(report->Publisher()->CachedPageCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(report->Publisher()->GetCachedPage(i)->PageDef()->mmWidth(), 100000) << i;
    EXPECT_EQ(report->Publisher()->GetCachedPage(i)->PageDef()->mmHeight(), 80000) << i;
  }
  const int requests = events.requests;
  EXPECT_PAGE_DUMP(
      "page abs=1 count=3 no=1 of=3 first=1 last=0 final=1 calc=0\n"
      "TppDrawText 10000 10000 80000 10000 text=\"Header\"\n"
      "TppDrawText 10000 20000 80000 20000 text=\"R1\"\n"
      "TppDrawText 10000 40000 80000 20000 text=\"R2\"\n"
      "TppDrawText 10000 60000 80000 10000 text=\"Footer\"\n",
      Ask(psSinglePage, 1));
  EXPECT_EQ(events.requests, requests);
}

namespace {

class EngineTable : public PipelineTables {};

}  // namespace

TEST_F(EngineTable, EveryRowOfAThousandRowTableAppearsOnceOverThePages) {
  CreateGlCost(1000);
  auto query = Query("SELECT * FROM GLCOST ORDER BY LINE");
  TDataSource source(nullptr);
  TComponent form(nullptr);
  auto* pipeline = NewPipelineOver(&form, source, query.get(), "plGL");
  auto* report = new TppReport(&form);
  report->SetDataPipeline(pipeline);
  // 2 mm a row: thirty rows on each 60 mm body (20 to 80 mm of a 100 mm page).
  TppPageDef* def = report->PageDef();
  def->SetmmWidth(100000);
  def->SetmmHeight(100000);
  for (auto setter : {&TppPageDef::SetmmMarginLeft, &TppPageDef::SetmmMarginRight, &TppPageDef::SetmmMarginTop,
                      &TppPageDef::SetmmMarginBottom})
    (def->*setter)(10000);
  auto* header = new TppBlockBand<TppHeaderBand>(&form, 10000, "Header");
  auto* detail = new TppBlockBand<TppDetailBand>(&form, 2000);
  detail->text = [pipeline] { return pipeline->GetFieldAsString("GLCODE"); };
  auto* footer = new TppBlockBand<TppFooterBand>(&form, 10000, "Footer");
  for (TppBand* band : std::initializer_list<TppBand*>{header, detail, footer}) band->SetReport(report);
  auto* device = ppNewPageDumpDevice(&form, report->Publisher());
  report->Print();

  std::map<std::string, int> seen;
  std::vector<std::string> order;
  std::istringstream lines(device->FinalDump());
  int pages = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("page ", 0) == 0) ++pages;
    const std::size_t at = line.find("text=\"GL");
    if (at == std::string::npos) continue;
    const std::string code = line.substr(at + 6, line.size() - at - 7);
    ++seen[code];
    order.push_back(code);
  }
  EXPECT_EQ(pages, 34);
  ASSERT_EQ(order.size(), 1000u);
  for (int row = 1; row <= 1000; ++row) {
    EXPECT_EQ(order[static_cast<std::size_t>(row - 1)], GlCode(row));
    EXPECT_EQ(seen[GlCode(row)], 1) << row;
  }
}
