// Regions in real bands: children generated in their lists with fixed ones first, a memo
// continuing inside the region over pages with only reprinting children printed again, the
// keep-together roll-back, and the order of children in the band. The page is 100 x 100 mm
// with 10 mm margins; characters are 1000 wide and lines 4000 high.
#include <gtest/gtest.h>

#include "report/engine/Memo.h"
#include "report/engine/Region.h"
#include "report/engine/StretchableRtti.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ScriptParams.h"
#include "report/foundation/ScriptRtti.h"
#include "platform/components/ComponentStreams.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/engine/tests/BandTestKit.h"
#include "report/engine/tests/EngineTestKit.h"

namespace {

// Stretching regions are laid out in a detail band and the dumped pages are compared with
// positions worked out by hand. Each paged test builds the band, puts memos and blocks into a
// region, requests the pages and searches their dumps; printed positions are the band position
// plus the 10000 margin. Other tests check the order of children in the band without printing, a
// round trip through the component text, and the access scripts have to memos and regions. The
// lines built here carry two-digit numbers, so a dump shows which line a page starts with.
String RegionLines(int aFrom, int aTo) {
  String text;
  for (int i = aFrom; i <= aTo; ++i) text += "line" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\r\n";
  return text;
}

class RegionPages : public PagedBandsFixture {
 protected:
  // The band is set before the bounds. With a pen width of 0, the shapes expected in the tests
  // have exactly the bounds of the region.
  TppRegion* AddRegion(TppBand* band, Integer left, Integer top, Integer width, Integer height) {
    auto* region = new TppRegion(&form);
    region->SetBand(band);
    region->SetBounds(left, top, width, height);
    region->Pen()->SetWidth(0);
    return region;
  }
  // Left and top are measured in the band, not in the region: a memo at the corner of a region at
  // 20000, 50000 is passed 20000, 50000. The height of 4000 is one line, so growth is counted from
  // there. Stretch is on before the memo joins, and the region takes it over.
  TppMemo* AddMemo(TppRegion* region, Integer left, Integer top, Integer width, const String& text) {
    auto* memo = new TppMemo(&form);
    memo->SetBand(region->Band());
    memo->SetBounds(left, top, width, 4000);
    memo->SetText(text);
    memo->SetStretch(true);
    memo->SetRegion(region);
    return memo;
  }

  // No test names this member; it exists for as long as each test runs. The expected heights count
  // 4000 for each line, so 18 lines make 72000.
  TppDumpTextMeasurer measurer;
};

}  // namespace

TEST_F(RegionPages, AMemoContinuesInsideTheRegionAndOnlyReprintingChildrenPrintAgain) {
  UseRecords(1);
  auto* detail = AddBand<TppDetailBand>(20000);
  detail->SetPrintHeight(phDynamic);
  TppRegion* region = AddRegion(detail, 0, 0, 80000, 10000);
  TTestBlock* reprinted = AddBlock(detail, "L", 0, 0, 10000, 5000);
  reprinted->SetRegion(region);
  // Only L is marked for reprinting. N is the counterexample, which must be absent from page 2.
  reprinted->SetReprintOnOverFlow(true);
  AddBlock(detail, "N", 60000, 0, 10000, 5000)->SetRegion(region);
  TppMemo* memo = AddMemo(region, 20000, 5000, 20000, RegionLines(1, 30));
  // Nobody set Stretch on the region; it follows from the stretching memo inside it.
  EXPECT_TRUE(region->Stretch());
  RequestPages(psAll);
  const std::vector<std::string> pages = FinalPages();
  ASSERT_EQ(pages.size(), 2u) << device->FinalDump();
  // The memo starts below the fixed children's top, 18 lines from 15000 to 87000; the region
  // reaches down to the memo's bottom.
  EXPECT_NE(pages[0].find("TppDrawShape 10000 10000 80000 77000"), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find("TTestDrawBlock 10000 10000 10000 5000 text=\"L\""), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find("TTestDrawBlock 70000 10000 10000 5000 text=\"N\""), std::string::npos) << pages[0];
  // The page body ends at 90000, which leaves 75000 below 15000. That holds 18 whole lines of
  // 4000, and the 3000 left over is not used.
  EXPECT_NE(pages[0].find("TppDrawText 30000 15000 20000 72000 lines=[\"line01\""), std::string::npos) << pages[0];
  // On page 2 the fixed children come first again: only L prints; the memo goes on below it.
  EXPECT_NE(pages[1].find("TTestDrawBlock 10000 10000 10000 5000 text=\"L\""), std::string::npos) << pages[1];
  EXPECT_EQ(pages[1].find("text=\"N\""), std::string::npos) << pages[1];
  // The remaining 12 lines, 19 to 30, take 48000. The memo starts at 15000 again, as on page 1,
  // although N no longer prints.
  EXPECT_NE(pages[1].find("TppDrawText 30000 15000 20000 48000 lines=[\"line19\""), std::string::npos) << pages[1];
  // Once the last line is out the memo must be back at its start, or a later print would begin in
  // the middle of the text.
  EXPECT_EQ(memo->ContinuationPosition(), 0);
  ExpectRandomAccessSameAsSequential(2);
}

TEST_F(RegionPages, AKeepTogetherRegionBelowOtherOutputMovesWholeAndIsSplitAtTheTopOfAFreshPage) {
  UseRecords(1);
  auto* detail = AddBand<TppDetailBand>(60000);
  detail->SetPrintHeight(phDynamic);
  // The block covers 10000 to 60000 on the page, so the region does not start at the top and may
  // still move on to the next page.
  AddBlock(detail, "B", 0, 0, 10000, 50000);
  TppRegion* region = AddRegion(detail, 20000, 50000, 40000, 4000);
  region->SetKeepTogether(true);
  // The 25 lines need 100000, more than the 80000 of a whole page. Keeping the region together can
  // therefore never succeed, and without a split on the fresh page it would be moved on for ever.
  AddMemo(region, 20000, 50000, 20000, RegionLines(1, 25));
  RequestPages(psAll);
  const std::vector<std::string> pages = FinalPages();
  ASSERT_EQ(pages.size(), 3u) << device->FinalDump();
  // Page 1: the block alone; 30000 below it would have held 7 lines.
  EXPECT_NE(pages[0].find("text=\"B\""), std::string::npos) << pages[0];
  // The block is dumped as TTestDrawBlock, so this search finds only the shape of the region or
  // the text of the memo. Neither may be left behind after the roll-back.
  EXPECT_EQ(pages[0].find("TppDraw"), std::string::npos) << pages[0];
  // Page 2: at the top, kept together once, it is split: 20 lines, then 5 on page 3.
  EXPECT_NE(pages[1].find("TppDrawText 30000 10000 20000 80000 lines=[\"line01\""), std::string::npos) << pages[1];
  EXPECT_NE(pages[2].find("TppDrawText 30000 10000 20000 20000 lines=[\"line21\""), std::string::npos) << pages[2];
  ExpectRandomAccessSameAsSequential(3);
}

TEST_F(RegionPages, AChildShiftingWithTheRegionKeepsItsDistanceBelowTheGrownMemo) {
  UseRecords(1);
  auto* detail = AddBand<TppDetailBand>(20000);
  detail->SetPrintHeight(phDynamic);
  TppRegion* region = AddRegion(detail, 0, 0, 80000, 10000);
  AddMemo(region, 0, 0, 20000, RegionLines(1, 3));
  TTestBlock* after = AddBlock(detail, "S", 30000, 5000, 10000, 2000);
  after->SetRegion(region);
  // Without this the block would count as fixed and stay at 5000 in the band.
  after->SetShiftWithParent(true);
  RequestPages(psAll);
  const std::vector<std::string> pages = FinalPages();
  ASSERT_EQ(pages.size(), 1u);
  // The memo grew from 4000 to 12000: the block moves down by the growth, 5000 + 8000.
  EXPECT_NE(pages[0].find("TTestDrawBlock 40000 23000 10000 2000 text=\"S\""), std::string::npos) << pages[0];
  // The region must reach the lowest child, not just the memo: the shifted block ends at 13000 +
  // 2000 = 15000, while the memo ends at 12000.
  EXPECT_NE(pages[0].find("TppDrawShape 10000 10000 80000 15000"), std::string::npos) << pages[0];
}

TEST_F(RegionPages, ChildrenStayBehindTheRegionAndRegionsDoNotNest) {
  auto* detail = AddBand<TppDetailBand>(20000);
  TppRegion* region = AddRegion(detail, 0, 0, 40000, 10000);
  // X joins the band before A and B but stays outside the region, so it shows whether the children
  // are moved next to their region or just appended.
  TTestBlock* x = AddBlock(detail, "X", 50000, 0, 1000, 1000);
  TTestBlock* a = AddBlock(detail, "A", 0, 0, 1000, 1000);
  a->SetRegion(region);
  TTestBlock* b = AddBlock(detail, "B", 0, 0, 1000, 1000);
  b->SetRegion(region);
  ASSERT_EQ(detail->IndexOfObject(region), 0);
  EXPECT_EQ(detail->IndexOfObject(a), 1);
  EXPECT_EQ(detail->IndexOfObject(b), 2);
  EXPECT_EQ(detail->IndexOfObject(x), 3);
  // The region and its children move as one run and keep their own order; X falls to the back.
  region->BringToFront();
  EXPECT_EQ(detail->IndexOfObject(x), 0);
  EXPECT_EQ(detail->IndexOfObject(region), 1);
  EXPECT_EQ(detail->IndexOfObject(a), 2);
  EXPECT_EQ(detail->IndexOfObject(b), 3);
  region->SendToBack();
  EXPECT_EQ(detail->IndexOfObject(region), 0);
  EXPECT_EQ(detail->IndexOfObject(a), 1);
  EXPECT_EQ(detail->IndexOfObject(b), 2);
  // The next sibling skips the region's own children, although A directly follows the region in
  // the band's list.
  EXPECT_EQ(region->GetNextSibling(), x);

  TppRegion* inner = AddRegion(detail, 0, 0, 1000, 1000);
  // The assignment is ignored without an exception. The inner region stays an ordinary object of
  // the band, which matters for the count at the end.
  inner->SetRegion(region);
  EXPECT_EQ(inner->Region(), nullptr);
  EXPECT_EQ(region->GetObjectCount(), 2);

  EXPECT_FALSE(region->Stretch());
  auto* memo = new TppMemo(&form);
  memo->SetBand(detail);
  memo->SetStretch(true);
  memo->SetRegion(region);
  EXPECT_TRUE(region->Stretch());
  // Moving the region moves its children with it.
  region->SetBounds(5000, 2000, 40000, 10000);
  EXPECT_EQ(a->mmLeft(), 5000);
  EXPECT_EQ(a->mmTop(), 2000);
  // Freeing the region frees its children.
  delete region;
  EXPECT_EQ(detail->IndexOfObject(x), 0);
  // X and the inner region remain; A, B and the memo went with the region.
  EXPECT_EQ(detail->GetObjectCount(), 2);
}

TEST(RegionStream, ARegionWithAMemoStreamsOutAndBackWithoutMakingTheBandDynamic) {
  EnsureGuiApplication();
  // The classes are registered before any text is read, since reading has to create objects from
  // the class names in it.
  RegisterSampleReportClasses();
  RegisterReportClasses();
  TSampleForm form(nullptr);
  form.SetName("Form1");
  auto* report = new TppReport(&form);
  report->SetName("ppReport1");
  auto* detail = new TppDetailBand(&form);
  detail->SetName("ppDetailBand1");
  detail->SetReport(report);
  auto* region = new TppRegion(&form);
  region->SetName("ppRegion1");
  region->SetBand(detail);
  region->SetBounds(0, 0, 50000, 10000);
  auto* memo = new TppMemo(&form);
  memo->SetName("ppMemo1");
  memo->SetBand(detail);
  memo->SetRegion(region);
  memo->SetBounds(1000, 1000, 20000, 4000);
  memo->SetText("first\r\nsecond\r\n");
  memo->StoredTabStops()->SetText("2500\r\n");
  memo->SetStretch(true);
  memo->SetmmBottomOffset(700);
  auto* below = new TppMemo(&form);
  below->SetName("ppMemo2");
  below->SetBand(detail);
  // This memo stands in the band, outside the region, while its target is a child of the region.
  // The reference must survive streaming all the same.
  below->SetShiftRelativeTo(memo);
  // A layout may hold a stretching memo in a static band.
  detail->SetPrintHeight(phStatic);
  const String text = ComponentToText(&form);
  EXPECT_NE(text.find("object ppMemo1: TppMemo"), String::npos) << text;
  EXPECT_NE(text.find("mmBottomOffset = 700"), String::npos) << text;

  TSampleForm copy(nullptr);
  ComponentFromText(text, &copy);
  auto* band = dynamic_cast<TppDetailBand*>(copy.FindComponent("ppDetailBand1"));
  auto* region2 = dynamic_cast<TppRegion*>(copy.FindComponent("ppRegion1"));
  auto* memo2 = dynamic_cast<TppMemo*>(copy.FindComponent("ppMemo1"));
  ASSERT_NE(band, nullptr);
  ASSERT_NE(region2, nullptr);
  ASSERT_NE(memo2, nullptr);
  // The text holds a static band and a stretching memo. Setting Stretch while reading must not
  // change the band's print height.
  EXPECT_EQ(band->PrintHeight(), phStatic);
  EXPECT_EQ(memo2->Region(), region2);
  EXPECT_EQ(region2->GetObjectCount(), 1);
  EXPECT_TRUE(memo2->Stretch());
  EXPECT_EQ(memo2->mmBottomOffset(), 700);
  EXPECT_EQ(memo2->GetLines()->Text(), "first\r\nsecond\r\n");
  EXPECT_EQ(memo2->StoredTabStops()->Text(), "2500\r\n");
  auto* below2 = dynamic_cast<TppMemo*>(copy.FindComponent("ppMemo2"));
  ASSERT_NE(below2, nullptr);
  EXPECT_EQ(below2->ShiftRelativeTo(), memo2);
  // The count is not just a stored number: the target has to know its shifter again once the
  // reference is resolved.
  EXPECT_EQ(memo2->ShifterCount(), 1);
  // Writing the copy must give the same text, which also covers the properties not compared one by
  // one above.
  EXPECT_EQ(ComponentToText(&copy), text);
}

TEST(StretchableScripts, MemosDataMemosAndRegionsAreDescribedToScripts) {
  EnsureGuiApplication();
  TComponent form(nullptr);
  auto* band = new TppDetailBand(&form);
  auto* region = new TppRegion(&form);
  region->SetBand(band);
  auto* memo = new TppDBMemo(&form);
  memo->SetBand(band);
  memo->SetRegion(region);
  auto* other = new TppMemo(&form);
  other->SetBand(band);

  TraRTTIClass memoRtti = TraRTTIClassRegistry::GetRTTIClass(TppDBMemo::StaticClass());
  ASSERT_NE(memoRtti, nullptr);
  EXPECT_EQ(memoRtti->DescriptionClass(), TraTppDBMemoRTTI::StaticClass());
  // One record is reused for each lookup, so every check has to stand before the next GetPropRec
  // call.
  TraPropRec rec;
  ASSERT_TRUE(memoRtti->GetPropRec(TppDBMemo::StaticClass(), "OnGetMemo", rec));
  EXPECT_EQ(rec.EventID, 86);
  ASSERT_TRUE(rec.Params);
  EXPECT_EQ(rec.Params->Strings(0), "Lines");
  ASSERT_TRUE(memoRtti->GetPropRec(TppDBMemo::StaticClass(), "PrintLines", rec));
  EXPECT_TRUE(rec.ReadOnly);
  ASSERT_TRUE(memoRtti->GetPropRec(TppDBMemo::StaticClass(), "ShifterCount", rec));
  EXPECT_TRUE(rec.ReadOnly);

  // Script values pass through untyped pointers, so the variable must have the property's own
  // type: a Byte for a Boolean, a TObject pointer for an object reference.
  const Byte on = 1;
  EXPECT_TRUE(memoRtti->SetPropValue(memo, "Stretch", &on));
  EXPECT_TRUE(memo->Stretch());
  TObject* target = memo;
  // The description fetched for TppDBMemo is used here on a plain TppMemo, so ShiftRelativeTo must
  // work for both kinds of memo.
  ASSERT_TRUE(memoRtti->SetPropValue(other, "ShiftRelativeTo", &target));
  EXPECT_EQ(other->ShiftRelativeTo(), memo);
  // Joining the region drops the target; one child of a region never shifts below another.
  other->SetRegion(region);
  EXPECT_EQ(other->ShiftRelativeTo(), nullptr);
  EXPECT_THROW(memoRtti->SetPropValue(other, "ShiftRelativeTo", &target), EInvalidPropertyError);
  // It starts out as a non-null pointer, so the null found afterwards must have been written by
  // the call.
  TObject* read = memo;
  ASSERT_TRUE(memoRtti->GetPropValue(other, "ShiftRelativeTo", &read));
  EXPECT_EQ(read, nullptr);

  TraRTTIClass regionRtti = TraRTTIClassRegistry::GetRTTIClass(TppRegion::StaticClass());
  ASSERT_NE(regionRtti, nullptr);
  Integer count = 0;
  ASSERT_TRUE(regionRtti->GetPropValue(region, "ObjectCount", &count));
  EXPECT_EQ(count, 2);
  std::unique_ptr<TraParamList> params = regionRtti->GetParams("Objects");
  ASSERT_TRUE(params);
  Integer index = 0;
  TObject* child = nullptr;
  // Parameter 0 is the index and parameter 1 receives the result. The call writes straight into
  // child, so that variable has to live until the call is over.
  params->SetParamValue(0, &index);
  params->SetParamValue(1, &child);
  ASSERT_TRUE(regionRtti->CallMethod(region, "Objects", params.get(), true));
  // Index 0 is the memo because it joined the region before the other one.
  EXPECT_EQ(child, memo);
}
