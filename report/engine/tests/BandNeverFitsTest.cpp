// A band that no page can hold, though the margins and the fixed bands leave room: refused on
// fresh pages in a row, it stops the run with a message naming it instead of blank pages without
// end. Page 100 mm square with 10 mm margins, a 10 mm header and a 10 mm footer: 60 mm of body
// below the header.
#include <gtest/gtest.h>

#include <algorithm>

#include "report/engine/Report.h"
#include "report/engine/tests/BlockBands.h"
#include "report/engine/tests/PageDump.h"
#include "report/engine/tests/RowsPipeline.h"
#include "report/foundation/Publisher.h"
#include "report/foundation/ReportErrors.h"

namespace {

std::size_t FinalPages(const TppPageDumpDevice& aDevice) {
  return static_cast<std::size_t>(
      std::count_if(aDevice.Pages.begin(), aDevice.Pages.end(),
                    [](const std::string& page) { return page.find(" final=1 calc=0\n") != std::string::npos; }));
}

TEST(BandNeverFits, ARunStopsNamingTheBandAfterFreshPagesInARow) {
  struct Case {
    Integer detail;         // the detail block's height, mm thousandths
    bool title;             // a 30 mm title on the first page
    std::size_t pages;      // what the run prints
    const char* message;    // what it stops with; null: it ends as the data does
  };
  const Case cases[] = {
      {60000, false, 3, nullptr},
      {60000, true, 4, nullptr},
      {60001, false, 2,
       "The Detail band does not fit on a page, not even on one with nothing else of the body (60 mm between the "
       "header and the footer). The report stops at page 3."},
      {60001, true, 2, "The Detail band does not fit on a page"},
      {200000, false, 2, "The Detail band does not fit on a page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.detail) + (c.title ? " with a title" : ""));
    TComponent form(nullptr);
    auto* report = new TppReport(&form);
    ppSetPageSize(report->PageDef(), 100000, 100000, 10000);
    // What a run without end would print is cut short here, so that the test ends either way.
    report->SetPageLimit(40);
    auto* rows = new TppRowsPipeline(&form);
    rows->SetData({"KEY"}, ppKeyRows({Variant(1), Variant(2), Variant(3)}));
    report->SetDataPipeline(rows);
    std::vector<TppBand*> bands{new TppBlockBand<TppHeaderBand>(&form, 10000, "Header"),
                                new TppBlockBand<TppDetailBand>(&form, c.detail, "Row"),
                                new TppBlockBand<TppFooterBand>(&form, 10000, "Footer")};
    if (c.title) bands.push_back(new TppBlockBand<TppTitleBand>(&form, 30000, "Title"));
    for (TppBand* band : bands) band->SetReport(report);
    TppPageDumpDevice* device = ppNewPageDumpDevice(&form, report->Publisher());
    String message;
    try {
      TppPageRequest request;
      request.SetPageSetting(psAll);
      report->PageRequested(nullptr, &request);
    } catch (const Exception& e) {
      message = e.Message();
    }
    if (c.message) {
      EXPECT_EQ(message.find(c.message), 0u) << message;
    } else {
      EXPECT_EQ(message, "");
    }
    EXPECT_EQ(FinalPages(*device), c.pages);
  }
}

}  // namespace
