// What happens when a page ends: the header and footer that do not print on the last page
// are taken off it, the page bottom leaves room for the column footer and footer, and a report
// without data offers its no-data dialog. Page 100 mm square with 10 mm margins, a 10 mm
// header, 20 mm per record, a 10 mm summary, a 5 mm column footer and a 10 mm footer on the
// bottom margin (80 to 90 mm): the page bottom is 100 - 10 - 10 - 5 = 75 mm, so a page holds
// two records (20 to 60 mm), the third would end at 80 mm.
#include <gtest/gtest.h>

#include "platform/gui/Application.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/engine/Report.h"
#include "report/engine/tests/BlockBands.h"
#include "report/engine/tests/PageDump.h"
#include "report/engine/tests/RowsPipeline.h"
#include "report/foundation/Forms.h"
#include "report/foundation/Publisher.h"

namespace {

class PageEnd : public ::testing::Test {
 protected:
  PageEnd() {
    report = new TppReport(&form);
    ppSetPageSize(report->PageDef(), 100000, 100000, 10000);
    rows = new TppRowsPipeline(&form);
    std::vector<Variant> keys;
    for (int i = 1; i <= 4; ++i) keys.push_back(Variant(i));
    rows->SetData({"KEY"}, ppKeyRows(keys));
    report->SetDataPipeline(rows);
    header = new TppBlockBand<TppHeaderBand>(&form, 10000, "Header");
    detail = new TppBlockBand<TppDetailBand>(&form, 20000);
    detail->text = [this] { return "R" + std::to_string(rows->Cursor() + 1); };
    summary = new TppBlockBand<TppSummaryBand>(&form, 10000, "Summary");
    columnFooter = new TppBlockBand<TppColumnFooterBand>(&form, 5000, "Column footer");
    footer = new TppBlockBand<TppFooterBand>(&form, 10000, "Footer");
    for (TppBand* band : std::initializer_list<TppBand*>{header, detail, summary, columnFooter, footer})
      band->SetReport(report);
    // The column footer prints where a column ends; a single column ends with its page.
    columnEnd.engine = report->Engine();
    columnEnd.band = columnFooter;
    report->OnEndPage = TNotifyEvent(&columnEnd, &ColumnEnd::Handle);
    device = ppNewPageDumpDevice(&form, report->Publisher());
    device->Clear();
  }

  void RequestAll() {
    TppPageRequest request;
    request.SetPageSetting(psAll);
    report->PageRequested(nullptr, &request);
  }

  struct ColumnEnd : TObject {
    TppEngine* engine = nullptr;
    TppBand* band = nullptr;
    void Handle(TObject*) {
      engine->ActivateBandKinds(ppBandKind::ColumnFooter);
      band->Generate();
      engine->DeactivateBandKinds(ppBandKind::ColumnFooter);
    }
  } columnEnd;

  TComponent form{nullptr};
  TppReport* report;
  TppRowsPipeline* rows;
  TppBlockBand<TppHeaderBand>* header;
  TppBlockBand<TppDetailBand>* detail;
  TppBlockBand<TppSummaryBand>* summary;
  TppBlockBand<TppColumnFooterBand>* columnFooter;
  TppBlockBand<TppFooterBand>* footer;
  TppPageDumpDevice* device;
};

}  // namespace

TEST_F(PageEnd, TheLastPageDropsHeaderAndFooterThatDoNotPrintOnIt) {
  header->SetPrintOnLastPage(false);
  footer->SetPrintOnLastPage(false);
  RequestAll();
  ASSERT_EQ(device->Pages.size(), 4u);
  // Page 1 keeps both; the column footer follows the second record at 60 mm.
  EXPECT_PAGE_DUMP(
      "page abs=1 count=1 no=1 of=1 first=1 last=0 final=1 calc=0\n"
      "TppDrawText 10000 10000 80000 10000 text=\"Header\"\n"
      "TppDrawText 10000 20000 80000 20000 text=\"R1\"\n"
      "TppDrawText 10000 40000 80000 20000 text=\"R2\"\n"
      "TppDrawText 10000 80000 80000 10000 text=\"Footer\"\n"
      "TppDrawText 10000 60000 80000 5000 text=\"Column footer\"\n",
      device->Pages[1]);
  // On page 2 the body moves up by the header's 10 mm; the column footer, printed at 70 mm
  // under the summary, moves down by the footer's 10 mm.
  EXPECT_PAGE_DUMP(
      "page abs=2 count=2 no=2 of=2 first=0 last=1 final=1 calc=0\n"
      "TppDrawText 10000 10000 80000 20000 text=\"R3\"\n"
      "TppDrawText 10000 30000 80000 20000 text=\"R4\"\n"
      "TppDrawText 10000 50000 80000 10000 text=\"Summary\"\n"
      "TppDrawText 10000 80000 80000 5000 text=\"Column footer\"\n",
      device->Pages[3]);
}

TEST_F(PageEnd, AFooterThatUsedNoSpaceMovesTheColumnFootersByItsDesignHeight) {
  footer->SetPrintOnLastPage(false);
  footer->height = 0;
  footer->SetmmHeight(12000);
  RequestAll();
  // The page bottom is 73 mm now: still two records a page; the column footer goes from
  // 70 mm down by 12 mm.
  EXPECT_PAGE_DUMP(
      "page abs=2 count=2 no=2 of=2 first=0 last=1 final=1 calc=0\n"
      "TppDrawText 10000 10000 80000 10000 text=\"Header\"\n"
      "TppDrawText 10000 20000 80000 20000 text=\"R3\"\n"
      "TppDrawText 10000 40000 80000 20000 text=\"R4\"\n"
      "TppDrawText 10000 60000 80000 10000 text=\"Summary\"\n"
      "TppDrawText 10000 82000 80000 5000 text=\"Column footer\"\n",
      device->FinalDump().substr(device->FinalDump().find("page abs=2")));
}

TEST_F(PageEnd, ThePageBottomLeavesTheDesignHeightsOfTheVisibleFooters) {
  const struct {
    bool columnFooterVisible, footerVisible;
    Integer bottom;
  } cases[] = {{true, true, 75000}, {false, true, 80000}, {true, false, 85000}, {false, false, 90000}};
  for (const auto& c : cases) {
    columnFooter->SetVisible(c.columnFooterVisible);
    footer->SetVisible(c.footerVisible);
    EXPECT_EQ(report->Engine()->GetPageBottom(), c.bottom) << c.columnFooterVisible << c.footerVisible;
  }
}

namespace {

class TSampleNoDataDialog : public TppCustomNoDataDialog {
  KOVAR_CLASS(TSampleNoDataDialog, TppCustomNoDataDialog)
  using TppCustomNoDataDialog::TppCustomNoDataDialog;
};

struct NoDataHandler : TObject {
  bool allowDialog = true;
  int calls = 0;
  bool offeredDialog = false;
  void Handle(TObject*, TObject* aDialog, bool& aShowDialog, TObject*, bool&) {
    ++calls;
    offeredDialog = aDialog != nullptr;
    if (!allowDialog) aShowDialog = false;
  }
};

}  // namespace

TEST_F(PageEnd, WithoutDataTheDialogShowsUnlessTheHandlerKeepsItBack) {
  EnsureGuiApplication();
  RegisterReplaceableForm(TppCustomNoDataDialog::StaticClass(), TSampleNoDataDialog::StaticClass());
  struct Unregister {
    ~Unregister() { UnregisterReplaceableForm(TppCustomNoDataDialog::StaticClass()); }
  } unregister;
  rows->SetData({"KEY"}, {});
  NoDataHandler handler;
  report->OnNoData = TppNoDataEvent(&handler, &NoDataHandler::Handle);
  int shown = 0;
  TModalResponderScope responder([&](TModalRequest& r) {
    auto* dialog = dynamic_cast<TSampleNoDataDialog*>(r.Subject);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Report(), report);
    ++shown;
    dialog->SetModalResult(mrOk);
  });
  const struct {
    TppNoDataBehaviors behaviors;
    bool allow;
    int shown;
    bool offered;
    bool pagePrinted;
  } cases[] = {
      {{ndBlankPage, ndMessageDialog}, true, 1, true, false},
      {{ndBlankPage, ndMessageDialog}, false, 0, true, false},
      {{ndBlankReport, ndMessageDialog}, true, 1, true, true},
      {{ndBlankReport, ndMessageDialog}, false, 0, true, true},
      {{ndBlankReport}, true, 0, false, true},
  };
  for (const auto& c : cases) {
    report->SetNoDataBehaviors(c.behaviors);
    report->Reset();
    handler.calls = 0;
    handler.offeredDialog = false;
    handler.allowDialog = c.allow;
    shown = 0;
    device->Clear();
    RequestAll();
    const std::string dump = device->FinalDump();
    EXPECT_EQ(handler.calls, 1) << dump;
    EXPECT_EQ(handler.offeredDialog, c.offered) << dump;
    EXPECT_EQ(shown, c.shown) << dump;
    EXPECT_EQ(!dump.empty(), c.pagePrinted) << dump;
    // Without a page the job is cancelled.
    if (!c.pagePrinted) {
      EXPECT_TRUE(device->Cancelled());
    }
  }
}
