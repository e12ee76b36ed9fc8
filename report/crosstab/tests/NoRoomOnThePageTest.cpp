// A page whose margins and fixed bands leave the body no room: the run stops with a message
// before a page instead of turning out blank pages without end, whatever the layout says. Page 100 mm
// square with 10 mm side margins, a 10 mm header and a 10 mm footer; the detail band holds a
// crosstab over the sales (as the crosstab wizard builds it, with no report pipeline) or a label.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/gui/tests/GuiTestSupport.h"
#include "report/crosstab/CrossTab.h"
#include "report/crosstab/CrossTabStartup.h"
#include "report/crosstab/tests/SalesCrossTab.h"
#include "report/engine/BandClasses.h"
#include "report/engine/Report.h"
#include "report/engine/Text.h"
#include "report/engine/tests/PageDump.h"
#include "report/foundation/Publisher.h"
#include "report/foundation/ReportErrors.h"

namespace {

class NoRoomOnThePage : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    InitializeCrossTabLibrary();
    report = new TppReport(&form);
    ppSetPageSize(report->PageDef(), 100000, 100000, 10000);
    header = AddBand<TppHeaderBand>("Header", 10000);
    detail = AddBand<TppDetailBand>("Detail", 10000);
    footer = AddBand<TppFooterBand>("Footer", 10000);
    sales = new TppRowsPipeline(&form);
    UseSales(sales, FourSales());
    device = ppNewPageDumpDevice(&form, report->Publisher());
    // What a run without end would print is cut short here, so that the test ends either way.
    report->SetPageLimit(kRunaway);
  }
  void TearDown() override { FinalizeCrossTabLibrary(); }

  template <class T>
  T* AddBand(const char* aName, Integer aHeight) {
    auto* band = new T(&form);
    band->SetName(aName);
    band->SetReport(report);
    band->SetmmHeight(aHeight);
    auto* label = new TppLabel(&form);
    label->SetBand(band);
    label->SetAutoSize(false);
    label->SetCaption(aName);
    label->SetmmHeight(std::min<Integer>(aHeight, 4000));
    label->SetmmWidth(20000);
    return band;
  }

  // The final pages of a run of every page, and the message it stopped with.
  std::pair<std::size_t, String> Run() {
    device->Clear();
    String message;
    try {
      TppPageRequest request;
      request.SetPageSetting(psAll);
      report->PageRequested(nullptr, &request);
    } catch (const Exception& e) {
      message = e.Message();
    }
    const auto final = std::count_if(device->Pages.begin(), device->Pages.end(), [](const std::string& page) {
      return page.find(" final=1 calc=0\n") != std::string::npos;
    });
    return {static_cast<std::size_t>(final), message};
  }

  static constexpr Integer kRunaway = 40;
  TComponent form{nullptr};
  TppReport* report = nullptr;
  TppBand* header = nullptr;
  TppBand* detail = nullptr;
  TppBand* footer = nullptr;
  TppRowsPipeline* sales = nullptr;
  TppPageDumpDevice* device = nullptr;
};

TEST_F(NoRoomOnThePage, ARunStopsWithAMessageWhenTheFixedBandsLeaveTheBodyNoRoom) {
  struct Case {
    const char* what;
    bool crossTab;
    Integer margin;       // top and bottom, mm thousandths
    const char* message;  // what the run stops with; null: it prints
  };
  const Case cases[] = {
      {"crosstab, margins as high as the page", true, 50000, "The page has no room to print on"},
      {"label, margins past the page", false, 60000, "The page has no room to print on"},
      {"crosstab, header and footer past the margins", true, 45000,
       "The page has no room for the report's body: its header and footer bands take 20 mm of the 10 mm"},
      {"label, header and footer past the margins", false, 45000, "The page has no room for the report's body"},
      {"crosstab, header and footer fill the page", true, 40000, nullptr},
      {"label, header and footer fill the page", false, 40000, nullptr},
      {"crosstab, room left", true, 20000, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TppCrossTab* crossTab = c.crossTab ? AddSalesCrossTab(&form, detail, sales, 60000, "Standard") : nullptr;
    report->PageDef()->SetmmMarginTop(c.margin);
    report->PageDef()->SetmmMarginBottom(c.margin);
    report->Reset();
    const auto [pages, message] = Run();
    EXPECT_LT(pages, static_cast<std::size_t>(kRunaway)) << message;
    if (c.message) {
      EXPECT_EQ(message.find(c.message), 0u) << message;
      EXPECT_EQ(pages, 0u);
    } else {
      EXPECT_EQ(message, "");
      EXPECT_GE(pages, 1u);
    }
    delete crossTab;
  }
}

}  // namespace
