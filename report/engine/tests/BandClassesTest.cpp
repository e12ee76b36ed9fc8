// The ten band classes: names, captions, ranks, kind bits and heights at creation, their
// setters' rules, and what a component records when it moves between them.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/SysUtils.h"
#include "report/engine/BandClasses.h"
#include "report/engine/Group.h"
#include "report/engine/Report.h"
#include "report/engine/tests/EngineTestKit.h"

namespace {

// Checks band classes against values written out by hand. Each test builds a report on its own
// sample form, creates bands through the report, and then reads back their properties or the
// report's band list. The constructor's order matters: the application and the class registrations
// come first, then the form, then the report that takes the form as its owner. Groups, labels and
// loose bands are also created with the form as owner and are not deleted here. The page is 210000
// wide with side margins of 10000, which leaves 190000 for the bands.
struct BandReportFixture {
  BandReportFixture() {
    EnsureGuiApplication();
    RegisterSampleReportClasses();
    RegisterReportClasses();
    form = std::make_unique<TSampleForm>(nullptr);
    report = new TppReport(form.get());
    report->PageDef()->SetmmWidth(210000);
    report->PageDef()->SetmmMarginLeft(10000);
    report->PageDef()->SetmmMarginRight(10000);
  }
  std::unique_ptr<TSampleForm> form;
  TppReport* report = nullptr;
};

TEST(BandClasses, EachKindAnswersItsNameCaptionRankBitsAndHeight) {
  struct Case {
    Integer kind;
    const char* userName;
    const char* caption;
    // Right-aligned in eight places, so that comparing ranks as text gives number order: "
    // 9" comes before "      10", which unpadded text would reverse.
    const char* rank;
    // One bit a kind, but not a unique one: the header and the page style both answer 4, so the
    // bits alone cannot tell those two apart.
    Integer kindBits;
    Integer height;
    bool columnBand;
    bool dataBand;
    bool commitsPendingRecord;
  };
  const Case cases[] = {
      {ppBandKindNo::Title, "Title", "Title", "       1", 1, 13229, false, false, true},
      {ppBandKindNo::Header, "Header", "Header", "       2", 4, 13229, false, false, true},
      {ppBandKindNo::ColumnHeader, "ColumnHeader", "Column Header", "       3", 16, 0, true, false, true},
      {ppBandKindNo::Detail, "Detail", "Detail", "       5", 256, 13229, true, true, false},
      {ppBandKindNo::ColumnFooter, "ColumnFooter", "Column Footer", "       7", 32, 0, true, false, false},
      {ppBandKindNo::Footer, "Footer", "Footer", "       8", 8, 13229, false, false, false},
      {ppBandKindNo::Summary, "Summary", "Summary", "       9", 2, 13229, false, false, false},
      {ppBandKindNo::PageStyle, "PageStyle", "Page Style", "      10", 4, 13229, false, true, true},
  };
  for (const Case& c : cases) {
    // A new report for each kind, so no band of an earlier case can influence the next one.
    BandReportFixture f;
    auto* band = dynamic_cast<TppCustomBand*>(f.report->CreateBand(c.kind));
    ASSERT_NE(band, nullptr) << c.kind;
    EXPECT_EQ(band->UserName(), c.userName);
    EXPECT_EQ(band->Caption(), c.caption);
    EXPECT_EQ(band->GetRank(), c.rank);
    EXPECT_EQ(band->GetKindFlags(), c.kindBits) << c.userName;
    EXPECT_EQ(band->mmHeight(), c.height) << c.userName;
    EXPECT_EQ(band->IsColumnBand(), c.columnBand) << c.userName;
    EXPECT_EQ(band->IsDataBand(), c.dataBand) << c.userName;
    EXPECT_EQ(band->CommitsPendingRecord(), c.commitsPendingRecord) << c.userName;
    EXPECT_EQ(static_cast<Integer>(band->GetBandType()), c.kind) << c.userName;
  }
}

TEST(BandClasses, GroupBandsTakeTheirGroupsNumberAndReprintBits) {
  struct Case {
    bool reprintPage;
    bool reprintColumn;
    Integer columns;
    // A group header starts from 64. Reprinting on later pages adds 4, the page header's bit, and
    // reprinting in later columns adds 16, the column header's bit, but only when the report has
    // more than one column: 64 + 4 + 16 = 84 with two columns, while the column setting alone with
    // one column stays at 64.
    Integer headerBits;
  };
  const Case cases[] = {
      {false, false, 1, 64}, {true, false, 1, 68}, {false, true, 1, 64}, {false, true, 2, 80}, {true, true, 2, 84},
  };
  for (const Case& c : cases) {
    BandReportFixture f;
    (new TppGroup(f.form.get()))->SetReport(f.report);
    // The group made just before takes number 0, so this one is number 1, which is the number
    // passed to CreateBand and shown in the captions below.
    auto* group = new TppGroup(f.form.get());
    group->SetReport(f.report);
    group->SetBreakName("GLCODE");
    group->SetReprintOnSubsequentPage(c.reprintPage);
    group->SetReprintOnSubsequentColumn(c.reprintColumn);
    f.report->SetColumns(c.columns);
    auto* header = dynamic_cast<TppGroupHeaderBand*>(f.report->CreateBand(ppBandKindNo::GroupHeader, 1));
    auto* footer = dynamic_cast<TppGroupFooterBand*>(f.report->CreateBand(ppBandKindNo::GroupFooter, 1));
    ASSERT_NE(header, nullptr);
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(header->GetKindFlags(), c.headerBits);
    EXPECT_EQ(footer->GetKindFlags(), 128);
    EXPECT_EQ(header->GetRank(), "       4       1");
    // Two parts of eight places: the band's own rank, then a group part. The header carries the
    // group number itself, but the footer of group 1 carries 99999997, because footers are listed
    // with the higher group first, the reverse of the headers.
    EXPECT_EQ(footer->GetRank(), "       699999997");
    EXPECT_EQ(header->mmHeight(), 0);
    EXPECT_EQ(header->Caption(), "Group Header[1]: GLCODE");
    EXPECT_EQ(footer->GetDescription(), "Group Footer[1]: GLCODE");
    // Creating a band for a group number also ties it to that group, so the group hands back the
    // same objects.
    EXPECT_EQ(group->HeaderBand(), header);
    EXPECT_EQ(group->FooterBand(), footer);
  }
  BandReportFixture f;
  auto* group = new TppGroup(f.form.get());
  group->SetReport(f.report);
  // No break name is set on this group, so the description has to say that the custom field is
  // missing instead of naming it.
  group->SetBreakType(btCustomField);
  auto* header = f.report->CreateBand(ppBandKindNo::GroupHeader, 0);
  EXPECT_EQ(header->GetDescription(), "Group Header[0]: No CustomField Assigned.");
}

TEST(BandClasses, AComponentRecordsTheKindAndGroupOfItsBand) {
  BandReportFixture f;
  auto* group = new TppGroup(f.form.get());
  group->SetReport(f.report);
  // The group's header and the detail band are used below without being created one by one, so
  // this call has to come first.
  f.report->CreateMissingBands();
  auto* label = new TSampleLabel(f.form.get());
  label->SetBand(group->HeaderBand());
  // The recorded number is the band's kind, counted from 0, and not its rank: the detail band is
  // kind 4 but has rank 5. Moving the label to a band outside the groups also resets its group
  // number to -1.
  EXPECT_EQ(label->BandType(), 3);
  EXPECT_EQ(label->GroupNo(), 0);
  label->SetBand(f.report->GetDetailBand());
  EXPECT_EQ(label->BandType(), 4);
  EXPECT_EQ(label->GroupNo(), -1);
}

TEST(BandClasses, TheReportListsEveryKindInPrintOrder) {
  BandReportFixture f;
  (new TppGroup(f.form.get()))->SetReport(f.report);
  (new TppGroup(f.form.get()))->SetReport(f.report);
  f.report->SetColumns(2);
  // Created in an order of their own; the list sorts them.
  for (Integer kind : {9, 8, 7, 6, 4, 2, 1, 0}) f.report->CreateBand(kind);
  for (Integer group : {1, 0}) {
    f.report->CreateBand(ppBandKindNo::GroupFooter, group);
    f.report->CreateBand(ppBandKindNo::GroupHeader, group);
  }
  std::vector<String> order;
  for (int i = 0; i < f.report->BandCount(); ++i) {
    TppBand* band = f.report->GetBand(i);
    order.push_back(String(band->ClassName()) + (band->GetGroupNo() >= 0 ? IntToStr(band->GetGroupNo()) : ""));
  }
  // Groups nest around the detail band: headers open as 0, 1 and footers close as 1, 0. The page
  // style stands last.
  EXPECT_EQ(order, (std::vector<String>{"TppTitleBand", "TppHeaderBand", "TppColumnHeaderBand", "TppGroupHeaderBand0",
                                        "TppGroupHeaderBand1", "TppDetailBand", "TppGroupFooterBand1",
                                        "TppGroupFooterBand0", "TppColumnFooterBand", "TppFooterBand",
                                        "TppSummaryBand", "TppPageStyle"}));
}

TEST(BandClasses, SettersKeepTheirBandsConsistent) {
  BandReportFixture f;
  f.report->CreateDefaultBands();
  TppBand* footer = f.report->GetFooterBand();
  footer->SetPrintHeight(phDynamic);
  EXPECT_EQ(footer->PrintHeight(), phStatic);
  auto* columnFooter = f.report->CreateBand(ppBandKindNo::ColumnFooter);
  columnFooter->SetPrintHeight(phDynamic);
  EXPECT_EQ(columnFooter->PrintHeight(), phStatic);

  auto* detail = dynamic_cast<TppDetailBand*>(f.report->GetDetailBand());
  detail->SetPrintHeight(phDynamic);
  // Left-to-right traversal does two things: it turns the dynamic height set just before back to
  // static, and it refuses a later attempt to make it dynamic. Both directions are checked, since
  // either order of calls could otherwise leave the two settings in conflict.
  detail->SetColumnTraversal(ctLeftToRight);
  EXPECT_EQ(detail->PrintHeight(), phStatic);
  detail->SetPrintHeight(phDynamic);
  EXPECT_EQ(detail->PrintHeight(), phStatic);
  // Zero is raised to 1, the lowest count accepted here.
  detail->SetBandsPerRecord(0);
  EXPECT_EQ(detail->BandsPerRecord(), 1);
  EXPECT_EQ(detail->RepeatMode(), 2);

  auto* header = dynamic_cast<TppHeaderBand*>(f.report->GetHeaderBand());
  header->SetPrintOnFirstPage(false);
  EXPECT_FALSE(header->PrintOnFirstPage());
  auto* loose = new TppTitleBand(f.form.get());  // without report the setter is ignored
  loose->SetNewPage(true);
  EXPECT_FALSE(loose->NewPage());
}

TEST(BandClasses, ThePageStyleShowsOnTheChosenPages) {
  BandReportFixture f;
  auto* style = dynamic_cast<TppPageStyle*>(f.report->CreateBand(ppBandKindNo::PageStyle));
  ASSERT_NE(style, nullptr);
  // One call fills the list and switches the page setting to the list. The range is expanded into
  // single entries, 1, 3 and the eight pages from 5 to 12, ten in all, padded to eight places like
  // the ranks.
  style->SetValidPages("1,3,5-12");
  EXPECT_EQ(style->PageSetting(), psPageList);
  ASSERT_EQ(style->PageList()->Count(), 10);
  EXPECT_EQ(style->PageList()->Strings(0), "       1");
  EXPECT_EQ(style->PageList()->Strings(9), "      12");
  std::vector<Integer> shown;
  // Page 13 is asked as well, to show that the range stops at 12.
  for (Integer page = 1; page <= 13; ++page)
    if (style->IsPageVisible(page)) shown.push_back(page);
  EXPECT_EQ(shown, (std::vector<Integer>{1, 3, 5, 6, 7, 8, 9, 10, 11, 12}));

  struct Case {
    TppPageSettingType setting;
    Integer start, end, single;
    std::vector<Integer> shown;
  };
  const Case cases[] = {
      {psSinglePage, 0, 0, 2, {2}},
      {psFirstPage, 0, 0, 0, {1}},
      {psLastPage, 0, 0, 0, {4}},
      {psPageRange, 2, 3, 0, {2, 3}},
      {psPageRange, 3, 0, 0, {3, 4}},  // EndPage 0: no end
  };
  for (const Case& c : cases) {
    // The same style serves all cases, so each one sets all four values again and nothing carries
    // over from the case before.
    style->SetPageSetting(c.setting);
    style->SetStartPage(c.start);
    style->SetEndPage(c.end);
    style->SetSinglePage(c.single);
    std::vector<Integer> pages;
    for (Integer page = 1; page <= 4; ++page)
      if (style->IsPageVisible(page, true, 4)) pages.push_back(page);
    EXPECT_EQ(pages, c.shown) << static_cast<int>(c.setting);
  }
  style->SetPageSetting(psLastPage);
  EXPECT_FALSE(style->IsPageVisible(4, false, 0));  // no count known before a first pass
}

}  // namespace
