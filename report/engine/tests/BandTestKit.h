// Real bands on a small page for the band generation tests: a block component that prints a
// caption (with the record number of a rows pipeline) over its print rectangle, a stretching
// component that continues on the next page, and a report whose page is 100 x 100 mm with
// 10 mm margins, so that every position of a dump can be worked out by hand.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "report/engine/BandClasses.h"
#include "report/engine/BandLayout.h"
#include "report/engine/CustomComponent.h"
#include "report/engine/Engine.h"
#include "report/engine/Report.h"
#include "report/engine/tests/PageDump.h"
#include "report/engine/tests/RowsPipeline.h"
#include "report/foundation/Publisher.h"

// Sends a request straight to a report, as a device would.
inline void RequestReportPages(TppReport& report, TppPageSettingType setting, Integer page = 1) {
  TppPageRequest request;
  request.SetPageSetting(setting);
  request.SetPageRequested(page);
  report.PageRequested(nullptr, &request);
}

// The final pages a dump device received, in order.
inline std::vector<std::string> FinalPagesOf(const TppPageDumpDevice& device) {
  std::vector<std::string> pages;
  for (const auto& page : device.Pages)
    if (page.find(" final=1 calc=0\n") != std::string::npos) pages.push_back(page);
  return pages;
}

// Every page requested alone, from the last to the first and without the publisher's cache,
// draws what the same page of a sequential run drew.
inline void ExpectEachPageAloneAsInSequence(TppReport& report, TppPageDumpDevice& device,
                                            const std::vector<std::string>& sequential) {
  report.Publisher()->SetCachePages(false);
  report.Reset();
  for (Integer page = static_cast<Integer>(sequential.size()); page >= 1; --page) {
    device.Clear();
    RequestReportPages(report, psSinglePage, page);
    const std::vector<std::string> alone = FinalPagesOf(device);
    ASSERT_EQ(alone.size(), 1u) << page;
    const std::string& expected = sequential[static_cast<std::size_t>(page - 1)];
    EXPECT_EQ(alone[0].substr(alone[0].find('\n')), expected.substr(expected.find('\n'))) << "page " << page;
  }
}

// The draw command of the tests' components: a text with a dump line of its own, so that the
// fields text commands gain elsewhere do not change these dumps.
class TTestDrawBlock : public TppDrawText {
  KOVAR_CLASS(TTestDrawBlock, TppDrawText)
  using OwnerType = TComponent;
  using TppDrawText::TppDrawText;
};

inline void ppRegisterTestBlockDump() {
  ppRegisterPageDumpFields(TTestDrawBlock::StaticClass(), [](TppDrawCommand* c) {
    return "text=\"" + static_cast<TTestDrawBlock*>(c)->Text() + "\"";
  });
}

// Prints its caption, followed by the 1-based record of its rows pipeline when it has one.
class TTestBlock : public TppCustomComponent {
  KOVAR_CLASS(TTestBlock, TppCustomComponent)
  using OwnerType = TComponent;

  explicit TTestBlock(TComponent* AOwner) : TppCustomComponent(AOwner) {
    SetDrawCommandClass(TTestDrawBlock::StaticClass());
  }
  void PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) override {
    inherited::PropertiesToDrawCommand(aDrawCommand);
    const TRect& r = PrintRect();
    aDrawCommand->SetBoundsRect(r);
    static_cast<TTestDrawBlock*>(aDrawCommand)->SetText(label + (rows ? std::to_string(rows->Cursor() + 1) : ""));
  }

  String label;
  TppRowsPipeline* rows = nullptr;
};

// Stretches over `total` mm thousandths of content: prints what fits above the band's page
// bottom and continues with the rest at the band's top on the next page.
class TTestStretcher : public TppComponent, public IppStretching {
  KOVAR_CLASS(TTestStretcher, TppComponent)
  using OwnerType = TComponent;

  explicit TTestStretcher(TComponent* AOwner) : TppComponent(AOwner) {
    SetDrawCommandClass(TTestDrawBlock::StaticClass());
    SetCacheRecordSize(6);
  }
  bool Stretches() override { return true; }
  void Print() override {
    TppBandLayout* layout = Band()->GetLayout();
    const bool continuing = OverFlow();
    if (!continuing) left_ = total;
    const Integer top = layout->PrintRect().Top + (continuing ? 0 : mmTop());
    const Integer piece = std::min(left_, layout->PageBottom() - top);
    left_ -= piece;
    SetPrintRect(TRect{layout->PrintRect().Left + mmLeft(), top, layout->PrintRect().Left + mmLeft() + mmWidth(), top + piece});
    SetSpaceUsed(piece);
    SetOverFlow(left_ > 0);
    SetGenerationComplete(left_ == 0);
  }
  void PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) override {
    inherited::PropertiesToDrawCommand(aDrawCommand);
    const TRect& r = PrintRect();
    aDrawCommand->SetBoundsRect(r);
    static_cast<TTestDrawBlock*>(aDrawCommand)->SetText("S" + std::to_string(r.Bottom - r.Top));
  }
  void SaveStateToCache(Integer aPageNo) override {
    Byte record[6] = {DrawComponent(), OverFlow()};
    std::memcpy(record + 2, &left_, sizeof left_);
    WriteCacheRecord(aPageNo, record);
  }
  void RestoreStateFromCache(Integer aPageNo) override {
    Byte record[6] = {};
    if (!ReadCacheRecord(aPageNo, record)) return;
    SetDrawComponent(record[0] != 0);
    SetOverFlow(record[1] != 0);
    std::memcpy(&left_, record + 2, sizeof left_);
  }

  Integer total = 0;

 private:
  Integer left_ = 0;
};

// A report on a 100 x 100 mm page with 10 mm margins: bands print from 10000 down to 90000
// (less the footers), 80000 wide from 10000.
class PagedBandsFixture : public ::testing::Test {
 protected:
  PagedBandsFixture() {
    ppRegisterTestBlockDump();
    report = new TppReport(&form);
    ppSetPageSize(report->PageDef(), 100000, 100000, 10000);
    rows = new TppRowsPipeline(&form);
    device = ppNewPageDumpDevice(&form, report->Publisher());
    device->Clear();
  }

  void UseRecords(int count) {
    std::vector<Variant> keys;
    for (int i = 1; i <= count; ++i) keys.push_back(Variant(i));
    rows->SetData({"KEY"}, ppKeyRows(keys));
    report->SetDataPipeline(rows);
  }

  template <class Band>
  Band* AddBand(Integer height) {
    auto* band = new Band(&form);
    band->SetReport(report);
    band->SetmmHeight(height);
    return band;
  }

  TTestBlock* AddBlock(TppBand* band, const String& label, Integer left, Integer top, Integer width, Integer height,
                       bool numbered = false) {
    auto* block = new TTestBlock(&form);
    block->SetBand(band);
    block->label = label;
    block->rows = numbered ? rows : nullptr;
    block->SetmmLeft(left);
    block->SetmmTop(top);
    block->SetmmWidth(width);
    block->SetmmHeight(height);
    return block;
  }

  // Sends a request straight to the report, as a device would.
  void RequestPages(TppPageSettingType setting, Integer page = 1) { RequestReportPages(*report, setting, page); }

  // All pages, then every page alone in a scrambled order, twice, with the publisher's page
  // cache on and off: every way gives the same pages. The headers differ only in what is
  // known of the page count, so the page number and the draw commands are compared.
  void ExpectRandomAccessSameAsSequential(Integer aPageCount) {
    device->Clear();
    report->Reset();
    RequestPages(psAll);
    const std::vector<std::string> sequential = FinalPages();
    ASSERT_EQ(static_cast<Integer>(sequential.size()), aPageCount);
    for (bool cachePages : {true, false}) {
      report->Publisher()->SetCachePages(cachePages);
      report->Reset();
      std::vector<Integer> order;
      for (Integer page = aPageCount; page >= 1; page -= 2) order.push_back(page);
      for (Integer page = 1 + (aPageCount % 2); page <= aPageCount; page += 2) order.push_back(page);
      for (int round = 0; round < 2; ++round)
        for (Integer page : order) {
          device->Clear();
          RequestPages(psSinglePage, page);
          // With the publisher's cache on, the pages generated on the way are published too.
          std::vector<std::string> pages;
          for (const std::string& final : FinalPages())
            if (final.find("abs=" + std::to_string(page) + " ") != std::string::npos) pages.push_back(final);
          ASSERT_EQ(pages.size(), 1u) << "page " << page;
          EXPECT_PAGE_DUMP(Comparable(sequential[static_cast<std::size_t>(page - 1)]), Comparable(pages[0]))
              << "page " << page << (cachePages ? " cached" : " uncached");
        }
    }
  }

  // The page number and the draw commands of a page's dump.
  static std::string Comparable(const std::string& aPage) {
    const std::size_t abs = aPage.find("abs=");
    const std::size_t end = aPage.find(' ', abs);
    return aPage.substr(abs, end - abs) + aPage.substr(aPage.find('\n'));
  }

  std::vector<std::string> FinalPages() const { return FinalPagesOf(*device); }

  TComponent form{nullptr};
  TppReport* report;
  TppRowsPipeline* rows;
  TppPageDumpDevice* device;
};

// One dump line of a test block.
inline std::string BlockLine(const std::string& text, Integer left, Integer top, Integer width, Integer height) {
  return "TTestDrawBlock " + std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(width) + " " +
         std::to_string(height) + " text=\"" + text + "\"\n";
}
