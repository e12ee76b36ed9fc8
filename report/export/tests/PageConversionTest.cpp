// Pages built by hand, fed to a recording export device through the job protocol: which draw
// commands become which items with which fields, which pages reach the writer, and the page
// geometry the writer holds before each page; none of it follows a print server the environment names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "report/foundation/ReportErrors.h"

#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/gui/tests/PrintTestSupport.h"
#include "platform/gui/Colors.h"
#include "report/export/ExtraDeviceRichEdit.h"
#include "report/export/tests/RecordingExport.h"
#include "report/foundation/DrawBarCode.h"
#include "report/foundation/DrawRichText.h"
#include "report/foundation/OutlineDrawCommand.h"
#include "report/foundation/ReportPrinter.h"
#include "report/foundation/tests/DevicePageSupport.h"
#include "report/foundation/tests/ReportFixture.h"

namespace {

using exporttest::TRecordingExportDevice;
using devicetest::AddCommand;
using devicetest::AddText;

class PageConversionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    RegisterExportDevices();
    device_ = std::make_unique<TRecordingExportDevice>(nullptr);
    device_->SetFileName(folder_.File("out.txt"));
  }

  // A final page of the given number of a document of `count` pages.
  std::unique_ptr<TppPage> NewPage(Integer no, Integer count = 3) {
    auto page = std::make_unique<TppPage>(nullptr);
    page->PageDef()->SetmmWidth(215900);
    page->PageDef()->SetmmHeight(279400);
    page->SetAbsolutePageNo(no);
    page->SetAbsolutePageCount(count);
    page->SetDocumentName("Ledger");
    page->SetFinal(true);
    page->SetLastPage(no == count);
    AddText(*page, 10000, 10000 * no, 60000, "Page " + std::to_string(no));
    return page;
  }

  // The whole job over the pages.
  void Export(const std::vector<TppPage*>& pages) {
    device_->StartJob();
    for (TppPage* page : pages) device_->ReceivePage(page);
    EndJob();
  }

  // A job without a page to export raises; these tests look at what the writer received.
  void EndJob() {
    try {
      device_->EndJob();
    } catch (const EPrintError&) {
    }
  }

  exporttest::Record& Recorded() { return device_->Recorded; }

  TFixtureFolder folder_{"export-conversion"};
  std::unique_ptr<TRecordingExportDevice> device_;
};

TEST_F(PageConversionTest, EachUsableCommandBecomesAnItemWithTheCommandsFields) {
  TppPage page(nullptr);
  page.PageDef()->SetmmWidth(215900);
  page.PageDef()->SetmmHeight(279400);
  page.SetFinal(true);
  AddText(page, 10000, 20000, 60000, "Gross pay");
  auto* amount = AddText(page, 80000, 20000, 40000, "1234.50", taRightJustified);
  amount->SetDataType(dtCurrency);
  auto* total = AddCommand<TppDrawLine>(page, 80000, 26000, 40000, 3000);
  total->SetLinePosition(lpBottom);
  total->SetLineStyle(lsDouble);
  total->SetWeight(1.5f);
  AddCommand<TppDrawLine>(page, 10000, 30000, 110000, 2000)->SetWeight(2.5f);
  auto* frame = AddCommand<TppDrawShape>(page, 10000, 40000, 30000, 30000);
  frame->SetShapeType(stRoundSquare);
  frame->SetXCornerRound(3000);
  frame->SetYCornerRound(2000);
  auto* logo = AddCommand<TppDrawImage>(page, 50000, 40000, 20000, 10000);
  logo->Picture()->Bitmap()->SetSize(40, 20);
  logo->SetStretch(true);
  AddCommand<TppDrawImage>(page, 80000, 40000, 20000, 10000);  // no picture: no item
  AddCommand<TppOutlineDrawCommand>(page, 0, 0, 1000, 1000);  // not convertible: ignored

  Export({&page});
  ASSERT_EQ(Recorded().Pages.size(), 1u);
  const std::vector<std::string> expected = {
      "1 text=Gross pay data=0 align=0 font=Arial/10 @10000,20000,60000,5000",
      "1 text=1234.50 data=4 align=2 font=Arial/10 @80000,20000,40000,5000",
      "3 weight=2 position=2 double @80000,26000,40000,3000",
      "3 weight=2 position=0 @10000,30000,110000,2000",  // 2.5 rounds to even
      "4 shape=4 corners=3000,2000 @10000,40000,30000,30000",
      "2 picture=40x20 stretch @50000,40000,20000,10000",
  };
  EXPECT_EQ(Recorded().Pages[0], expected);
}

TEST_F(PageConversionTest, BarCodesWithDataBecomeStretchedPicturesAndRichTextAnItemOnItsStream) {
  TppPage page(nullptr);
  page.SetFinal(true);
  AddText(page, 10000, 10000, 60000, "Account");
  AddCommand<TppDrawBarCode>(page, 10000, 20000, 20000, 10000);  // empty data: no item
  auto* code = AddCommand<TppDrawBarCode>(page, 40000, 20000, 12000, 30000);
  code->SetBarCodeType(bcCode128);
  code->SetAutoEncode(true);
  code->SetBarWidth(254);  // 0.01 inch
  code->SetWideBarRatio(3);
  code->SetData("1234");
  code->SetOrientation(orTopToBottom);
  auto* rich = AddCommand<TppDrawRichText>(page, 10000, 60000, 90000, 20000);
  const std::string rtf = R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0 Hello\par World\par})";
  rich->RichTextStream()->Write(rtf.data(), static_cast<Integer>(rtf.size()));
  rich->SetStartCharPos(6);
  rich->SetEndCharPos(10);
  rich->SetColor(clYellow);

  // The symbol's size at the resolution it is made at, across and along.
  const TppPrinter* printer = ppGetSharedPrinter();
  const Integer dpiX = printer ? printer->PixelsPerInch(0) : 96, dpiY = printer ? printer->PixelsPerInch(1) : 96;
  TppDrawBarCode measured(nullptr);
  measured.Assign(code);
  TBitmap probe(1, 1);
  measured.PaintBarCode(probe.Canvas(), 0, 0, false, dpiX, dpiY);
  ASSERT_GT(measured.SymbolLength(), measured.SymbolHeight());

  // The items as the writer holds them between conversion and the end of the page.
  TReportRichTextItem* richItem = nullptr;
  device_->StartJob();
  ASSERT_TRUE(device_->ConvertDrawCommands(&page));
  for (int i = 0; i < device_->Format()->Items().Count(); ++i)
    if (auto* item = dynamic_cast<TReportRichTextItem*>(device_->Format()->Items().Item(i))) richItem = item;
  ASSERT_NE(richItem, nullptr);
  ASSERT_NE(dynamic_cast<TExtraDeviceRichEdit*>(richItem->RichEdit()), nullptr);
  EXPECT_EQ(richItem->RichEdit()->RichTextStream, rich->RichTextStream());  // not a copy
  EXPECT_EQ(richItem->RichEdit()->DrawCommand, rich);
  EXPECT_EQ(richItem->RichEdit()->Width, 90000);
  EXPECT_EQ(richItem->RichEdit()->Color, clYellow);
  EXPECT_FALSE(richItem->RichEdit()->Transparent);
  EXPECT_EQ(richItem->RichEdit()->GetText(), "World");
  device_->Format()->BeginPage();
  device_->Format()->EndPage();  // frees the items, the rich text's object with its item
  EndJob();

  ASSERT_EQ(Recorded().Pages.size(), 1u);
  const std::vector<std::string> expected = {
      "1 text=Account data=0 align=0 font=Arial/10 @10000,10000,60000,5000",
      "6 picture=" + std::to_string(measured.SymbolHeight()) + "x" + std::to_string(measured.SymbolLength()) +
          " stretch 1-bit @40000,20000,12000,30000",
      "5 chars=6..10 @10000,60000,90000,20000",
  };
  EXPECT_EQ(Recorded().Pages[0], expected);
  EXPECT_EQ(code->Width(), 12000);  // the page's command is not re-measured
}

TEST_F(PageConversionTest, CheckBoxesAreOneWingdingsCharacterOfTheCheckGlyphs) {
  const struct {
    const char* font;
    std::string text;
    Byte kind;
  } cases[] = {
      {"Wingdings 2", "\xFC", rkCheckBox},
      {"wingdings", "\xA8", rkCheckBox},
      {"Wingdings", "\xFE", rkCheckBox},
      {"Wingdings", "\xFA", rkText},  // 250 is no check glyph
      {"Arial", "\xFC", rkText},
      {"Wingdings", "\xFC\xFC", rkText},
  };
  TppPage page(nullptr);
  page.SetFinal(true);
  Integer top = 10000;
  for (const auto& c : cases) {
    auto* text = AddText(page, 10000, top += 6000, 20000, c.text);
    text->Font()->SetName(c.font);
  }
  // A character height (negative size) arrives as the positive size.
  AddText(page, 10000, top + 6000, 20000, "Height")->Font()->SetSize(-12);
  Export({&page});
  ASSERT_EQ(Recorded().Pages.size(), 1u);
  const auto& items = Recorded().Pages[0];
  ASSERT_EQ(items.size(), std::size(cases) + 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(items[i].substr(0, 1), std::to_string(cases[i].kind)) << cases[i].font << " " << items[i];
    EXPECT_NE(items[i].find(std::string("font=") + cases[i].font + "/10"), std::string::npos) << items[i];
  }
  EXPECT_NE(items.back().find("font=Arial/12"), std::string::npos) << items.back();
}

TEST_F(PageConversionTest, APageWithoutConvertibleCommandsMakesNoPage) {
  TppPage page(nullptr);
  page.SetFinal(true);
  AddCommand<TppDrawImage>(page, 80000, 40000, 20000, 10000);
  AddCommand<TppDrawBarCode>(page, 10000, 40000, 20000, 10000);  // empty data
  Export({&page});
  EXPECT_TRUE(Recorded().Pages.empty());
  EXPECT_EQ(device_->Format()->PageCount, 0);
  EXPECT_EQ(Recorded().Events, (std::vector<std::string>{"BeginDocument stream=set file=" + folder_.File("out.txt"),
                                                          "EndDocument"}));
}

TEST_F(PageConversionTest, OnlyRequestedFinalPagesThatAreNoCalculationPagesReachTheWriter) {
  auto first = NewPage(1);
  auto calculation = NewPage(2);
  calculation->SetCalculation(true);
  auto draft = NewPage(2);
  draft->SetFinal(false);
  auto second = NewPage(2);
  auto third = NewPage(3);
  third->PrinterSetup()->SetOrientation(poLandscape);
  third->PageDef()->SetmmMarginLeft(12700);
  Export({first.get(), calculation.get(), draft.get(), second.get(), third.get()});
  ASSERT_EQ(Recorded().Pages.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(Recorded().Pages[i][0].substr(0, 13), "1 text=Page " + std::to_string(i + 1));

  // Before each BeginPage the writer holds the page's geometry and name.
  const TPageInfo& portrait = Recorded().PageInfos[0];
  EXPECT_EQ(portrait.PageWidth, 215900);
  EXPECT_EQ(portrait.PageHeight, 279400);
  EXPECT_FALSE(portrait.Landscape);
  EXPECT_FALSE(portrait.LastPage);
  EXPECT_EQ(portrait.DocumentName, "Ledger");
  const TPageInfo& last = Recorded().PageInfos[2];
  EXPECT_TRUE(last.Landscape);
  EXPECT_TRUE(last.LastPage);
  EXPECT_EQ(last.MarginLeft, 12700);
  EXPECT_EQ(last.MarginTop, third->PageDef()->mmMarginTop());
  EXPECT_EQ(last.MarginRight, third->PageDef()->mmMarginRight());
  EXPECT_EQ(last.MarginBottom, third->PageDef()->mmMarginBottom());

  // A request of pages 2-3 lets only those through.
  exporttest::Record again;
  exporttest::TRecordingExportDevice::Shared = &again;
  TRecordingExportDevice requested(nullptr);
  exporttest::TRecordingExportDevice::Shared = nullptr;
  requested.SetFileName(folder_.File("pages.txt"));
  TppPageRequest request;
  request.SetPageSetting(psPageList);
  TStringList list;
  list.Add("2");
  list.Add("3");
  request.SetPageList(&list);
  requested.SetPageRequest(&request);
  requested.StartJob();
  for (TppPage* page : {first.get(), second.get(), third.get()}) requested.ReceivePage(page);
  requested.EndJob();
  ASSERT_EQ(again.Pages.size(), 2u);
  EXPECT_EQ(again.Pages[0][0].substr(0, 13), "1 text=Page 2");
  EXPECT_EQ(again.Pages[1][0].substr(0, 13), "1 text=Page 3");
}

// A developer's environment may name a print server and a printer (the private daemon's, exported
// as its start suggests): the tests must measure as they would without. The conversions run again
// in a fresh test program that inherits the daemon as its server.
TEST(PageConversionEnvironmentTest, AnInheritedPrintServerLeavesThePagesAsTheyAre) {
  if (!printtest::CupsdInstalled()) GTEST_SKIP() << "cupsd is not installed; the printing tests need it";
  const printtest::Daemon& daemon = printtest::Daemon::Instance();
  ASSERT_TRUE(daemon.Running()) << daemon.Error();
  const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
  // Started from a shell, not from this program: no home folder, share or report file of ours.
  const std::string command = "env -u KOVAR_TEST_HOME -u KOVAR_SUITE_SHARDS -u KOVAR_SUITE_SHARD -u GTEST_OUTPUT"
                              " CUPS_SERVER=" + daemon.Server() + " PRINTER=KovarTrays '" + program +
                              "' --gtest_filter='PageConversionTest.*' 2>&1";
  int status = -1;
  const std::string output = printtest::Run(command, &status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("PASSED"), std::string::npos) << output;
}

}  // namespace
