// Bands laying their components out on real pages. The page is 100 x 100 mm with 10 mm
// margins, the header 10 mm: bodies start at 20000 and end at 90000 less a band's bottom
// offset, so each position below follows from the band heights and offsets.
#include <gtest/gtest.h>

#include "report/engine/tests/BandTestKit.h"
#include "report/foundation/ReportErrors.h"

namespace {

// Prints small reports and compares the text dump of the finished pages with one worked out by
// hand. The constructor gives each report a header of 10000 filled by block H; a test then sets
// the records, adds its own bands and blocks, and calls RequestPages, which must come last because
// the layout is read from there on. Expected lines carry positions on the page, so the left margin
// of 10000 is added to a block's own left. Where a test also calls
// ExpectRandomAccessSameAsSequential, the argument is the number of pages the report has.
class BandGeneration : public PagedBandsFixture {
 protected:
  BandGeneration() {
    header = AddBand<TppHeaderBand>(10000);
    headerBlock = AddBlock(header, "H", 0, 0, 80000, 10000);
  }

  void PrintSummaryAt90Millimetres(Integer aHeaderHeight, int aRecords);

  // In a single pass the total is not known ahead, so count and of grow with the pages: the tests
  // pass 1 for page 1 and 2 for page 2, even when a third page follows. The final page alone has
  // last=1.
  static std::string Head(int page, int count, bool last) {
    return "page abs=" + std::to_string(page) + " count=" + std::to_string(count) + " no=" + std::to_string(page) +
           " of=" + std::to_string(count) + " first=" + std::to_string(page == 1) + " last=" + std::to_string(last) +
           " final=1 calc=0\n";
  }
  static std::string HeaderLine() { return BlockLine("H", 10000, 10000, 80000, 10000); }

  TppHeaderBand* header;
  TTestBlock* headerBlock;
};

// Counts a band's print events.
struct TPrintCounter : TObject {
  int before = 0, after = 0;
  void Before(TObject*) { ++before; }
  void After(TObject*) { ++after; }
};

}  // namespace

TEST_F(BandGeneration, AStaticBandThatDoesNotFitMovesWholeToTheNextPage) {
  UseRecords(5);
  auto* detail = AddBand<TppDetailBand>(20000);
  // The offset counts as part of the band's space although nothing prints in it, which is why the
  // second band starts at 45000 and not at 40000.
  detail->SetmmBottomOffset(5000);
  // The closing true makes the block print its name with the record number, R1 to R5; blocks added
  // without it print the bare name.
  AddBlock(detail, "R", 1000, 0, 30000, 20000, true);
  RequestPages(psAll);
  // 20000 + 25000 per band; at 70000 only 15000 are left above 90000 - 5000.
  const std::string expected = Head(1, 1, false) + HeaderLine() + BlockLine("R1", 11000, 20000, 30000, 20000) +
                               BlockLine("R2", 11000, 45000, 30000, 20000) + Head(2, 2, false) + HeaderLine() +
                               BlockLine("R3", 11000, 20000, 30000, 20000) +
                               BlockLine("R4", 11000, 45000, 30000, 20000) + Head(3, 3, true) + HeaderLine() +
                               BlockLine("R5", 11000, 20000, 30000, 20000);
  EXPECT_PAGE_DUMP(expected, device->FinalDump());
  ExpectRandomAccessSameAsSequential(3);
}

TEST_F(BandGeneration, ADynamicBandTakesItsOutputsHeightAndContinuesAPartialBandOnTheNextPage) {
  UseRecords(5);
  auto* detail = AddBand<TppDetailBand>(30000);
  detail->SetPrintHeight(phDynamic);
  detail->SetmmBottomOffset(3000);
  AddBlock(detail, "A", 0, 0, 20000, 5000, true);
  AddBlock(detail, "B", 30000, 7000, 20000, 5000, true);
  RequestPages(psAll);
  // The lowest output ends 12000 below the band's top: each record takes 12000 + 3000, not
  // its design height. Record 5 starts at 80000: A fits, B (87000 - 92000) passes the page
  // bottom 87000 and prints on page 2 moved up by its design top, A not again.
  std::string expected = Head(1, 1, false) + HeaderLine();
  for (int record = 1; record <= 4; ++record) {
    // Records 1 to 4 start at 20000, 35000, 50000 and 65000, a step of 12000 for the output plus
    // 3000 for the offset.
    const Integer top = 20000 + (record - 1) * 15000;
    expected += BlockLine("A" + std::to_string(record), 10000, top, 20000, 5000) +
                BlockLine("B" + std::to_string(record), 40000, top + 7000, 20000, 5000);
  }
  // A5 ends at 85000, still above the limit of 87000, so it stays on page 1 while its neighbour B5
  // moves on.
  expected += BlockLine("A5", 10000, 80000, 20000, 5000);
  expected += Head(2, 2, true) + HeaderLine() + BlockLine("B5", 40000, 20000, 20000, 5000);
  EXPECT_PAGE_DUMP(expected, device->FinalDump());
  ExpectRandomAccessSameAsSequential(2);
}

TEST_F(BandGeneration, AnInvisibleBandTakesNoSpaceButFiresItsPrintEvents) {
  UseRecords(3);
  auto* detail = AddBand<TppDetailBand>(20000);
  AddBlock(detail, "R", 0, 0, 80000, 20000, true);
  detail->SetVisible(false);
  // The band's events point at this object, so it has to live until RequestPages has returned.
  TPrintCounter counter;
  detail->BeforePrint = TNotifyEvent(&counter, &TPrintCounter::Before);
  detail->AfterPrint = TNotifyEvent(&counter, &TPrintCounter::After);
  auto* summary = AddBand<TppSummaryBand>(10000);
  AddBlock(summary, "S", 0, 0, 80000, 10000);
  RequestPages(psAll);
  // The summary stands at 20000, directly under the header: three hidden records of 20000 moved
  // nothing, yet both events came once a record.
  EXPECT_PAGE_DUMP(Head(1, 1, true) + HeaderLine() + BlockLine("S", 10000, 20000, 80000, 10000), device->FinalDump());
  EXPECT_EQ(counter.before, 3);
  EXPECT_EQ(counter.after, 3);
}

TEST_F(BandGeneration, AStretchingComponentOverflowsAndStaticOnesReprintOnlyWhenAsked) {
  UseRecords(1);
  auto* detail = AddBand<TppDetailBand>(10000);
  detail->SetPrintHeight(phDynamic);
  TTestBlock* reprinted = AddBlock(detail, "L", 0, 0, 10000, 5000);
  // L and N differ in this setting alone, so page 2 must show L again and leave N out.
  reprinted->SetReprintOnOverFlow(true);
  AddBlock(detail, "N", 50000, 0, 10000, 5000);
  auto* stretcher = new TTestStretcher(&form);
  stretcher->SetBand(detail);
  stretcher->SetmmLeft(20000);
  stretcher->SetmmWidth(30000);
  stretcher->SetmmHeight(5000);
  // More than the 70000 of body on a page, which forces the overflow. The stretcher prints the
  // height it used as its name, so S70000 and S30000 together must account for the whole 100000.
  stretcher->total = 100000;
  RequestPages(psAll);
  // 70000 fit between 20000 and 90000; the other 30000 continue at the band's top.
  EXPECT_PAGE_DUMP(Head(1, 1, false) + HeaderLine() + BlockLine("L", 10000, 20000, 10000, 5000) +
                       BlockLine("N", 60000, 20000, 10000, 5000) + BlockLine("S70000", 30000, 20000, 30000, 70000) +
                       Head(2, 2, true) + HeaderLine() + BlockLine("L", 10000, 20000, 10000, 5000) +
                       BlockLine("S30000", 30000, 20000, 30000, 30000),
                   device->FinalDump());
  ExpectRandomAccessSameAsSequential(2);
}

// A summary with a print position of 90000 on a page 200000 high (bottom 190000) after a
// header of the given height and records of 10000.
void BandGeneration::PrintSummaryAt90Millimetres(Integer aHeaderHeight, int aRecords) {
  report->PageDef()->SetmmHeight(200000);
  // The constructor made both the band and its block 10000 high, so the two have to be changed
  // together for the block to go on filling the band.
  header->SetmmHeight(aHeaderHeight);
  headerBlock->SetmmHeight(aHeaderHeight);
  UseRecords(aRecords);
  auto* detail = AddBand<TppDetailBand>(10000);
  AddBlock(detail, "R", 0, 0, 80000, 10000, true);
  auto* summary = AddBand<TppSummaryBand>(10000);
  AddBlock(summary, "S", 0, 0, 80000, 10000);
  // Measured from the top of the page, not from the band before: the summary's line shows 90000
  // itself as its top.
  summary->SetmmPrintPosition(90000);
  RequestPages(psAll);
}

TEST_F(BandGeneration, APrintPositionReachedTooLateBreaksThePageOnceAndPrintsThere) {
  // Reached at 95000 (header 15000, seven bands of 10000): the next page prints it at 90000.
  PrintSummaryAt90Millimetres(15000, 7);
  std::string expected = Head(1, 1, false) + BlockLine("H", 10000, 10000, 80000, 15000);
  // Record n stands at 15000 + n * 10000, so R1 is at 25000 and R7 at 85000, ending at 95000.
  // There is still room down to 190000, so it is the missed position that breaks the page and not
  // a lack of space.
  for (int record = 1; record <= 7; ++record)
    expected += BlockLine("R" + std::to_string(record), 10000, 15000 + record * 10000, 80000, 10000);
  expected += Head(2, 2, true) + BlockLine("H", 10000, 10000, 80000, 15000) + BlockLine("S", 10000, 90000, 80000, 10000);
  EXPECT_PAGE_DUMP(expected, device->FinalDump());
  ExpectRandomAccessSameAsSequential(2);
}

TEST_F(BandGeneration, APrintPositionAboveTheNextPagesTopPrintsWhereTheBandStands) {
  // With a header of 95000 the next page's top is already lower: no second break.
  PrintSummaryAt90Millimetres(95000, 2);
  const std::string head = BlockLine("H", 10000, 10000, 80000, 95000);
  EXPECT_PAGE_DUMP(Head(1, 1, false) + head + BlockLine("R1", 10000, 105000, 80000, 10000) +
                       BlockLine("R2", 10000, 115000, 80000, 10000) + Head(2, 2, true) + head +
                       BlockLine("S", 10000, 105000, 80000, 10000),
                   device->FinalDump());
  ExpectRandomAccessSameAsSequential(2);
}

TEST_F(BandGeneration, APrintPositionAtThePageBottomStopsTheReport) {
  UseRecords(2);
  auto* detail = AddBand<TppDetailBand>(10000);
  AddBlock(detail, "R", 0, 0, 80000, 10000, true);
  auto* summary = AddBand<TppSummaryBand>(10000);
  // This page is 100000 high, so its body ends at exactly 90000 and a band placed there would have
  // no space at all.
  summary->SetmmPrintPosition(90000);
  try {
    // The request has to throw. Catching the error by hand allows its text to be compared, and the
    // line after the call reports a failure if nothing was thrown.
    RequestPages(psAll);
    ADD_FAILURE() << "no error";
  } catch (const EPrintError& error) {
    EXPECT_EQ(error.Message(), "Cannot generate report.\r\n\r\nPrintPosition exceeds available page space.");
  }
  // The engine must have left its generating state even though the exception cut the request
  // short.
  EXPECT_FALSE(report->Engine()->Generating());
}

TEST_F(BandGeneration, TitleAndSummaryWithNewPageStandOnPagesOfTheirOwn) {
  UseRecords(3);
  auto* title = AddBand<TppTitleBand>(10000);
  AddBlock(title, "T", 0, 0, 80000, 10000);
  title->SetNewPage(true);
  auto* detail = AddBand<TppDetailBand>(10000);
  AddBlock(detail, "R", 0, 0, 80000, 10000, true);
  auto* summary = AddBand<TppSummaryBand>(10000);
  AddBlock(summary, "S", 0, 0, 80000, 10000);
  summary->SetNewPage(true);
  RequestPages(psAll);
  // Page 1 holds the title alone, at the top margin and without the header; the header starts on
  // page 2. The summary's page does carry the header, so S stands at 20000 and not at 10000.
  EXPECT_PAGE_DUMP(Head(1, 1, false) + BlockLine("T", 10000, 10000, 80000, 10000) + Head(2, 2, false) + HeaderLine() +
                       BlockLine("R1", 10000, 20000, 80000, 10000) + BlockLine("R2", 10000, 30000, 80000, 10000) +
                       BlockLine("R3", 10000, 40000, 80000, 10000) + Head(3, 3, true) + HeaderLine() +
                       BlockLine("S", 10000, 20000, 80000, 10000),
                   device->FinalDump());
  ExpectRandomAccessSameAsSequential(3);
}

TEST_F(BandGeneration, HeaderFromPageTwoFooterOnTheBottomMarginPageStyleBehind) {
  UseRecords(7);
  // Page 1 gains the header's 10000, but that is only half a record: its body runs from 10000 to
  // 80000, so three records fit there just as on page 2.
  header->SetPrintOnFirstPage(false);
  auto* detail = AddBand<TppDetailBand>(20000);
  AddBlock(detail, "R", 0, 0, 80000, 20000, true);
  auto* footer = AddBand<TppFooterBand>(10000);
  AddBlock(footer, "F", 0, 0, 80000, 10000);
  // As high as the page between its margins. Laid out as an ordinary band it would leave no room
  // for the records.
  auto* style = AddBand<TppPageStyle>(80000);
  AddBlock(style, "P", 0, 0, 80000, 80000);
  style->SetSinglePage(2);
  style->SetPageSetting(psSinglePage);
  RequestPages(psAll);
  // Without the header page 1 holds three bands above the footer (80000); the background
  // starts at the top margin and leaves the bands where they would be without it.
  const std::string footerLine = BlockLine("F", 10000, 80000, 80000, 10000);
  // P comes before the header's line on page 2, the one page chosen for it, and R4 to R6 keep the
  // positions they would have without it.
  EXPECT_PAGE_DUMP(Head(1, 1, false) + BlockLine("R1", 10000, 10000, 80000, 20000) +
                       BlockLine("R2", 10000, 30000, 80000, 20000) + BlockLine("R3", 10000, 50000, 80000, 20000) +
                       footerLine + Head(2, 2, false) + BlockLine("P", 10000, 10000, 80000, 80000) + HeaderLine() +
                       BlockLine("R4", 10000, 20000, 80000, 20000) + BlockLine("R5", 10000, 40000, 80000, 20000) +
                       BlockLine("R6", 10000, 60000, 80000, 20000) + footerLine + Head(3, 3, true) + HeaderLine() +
                       BlockLine("R7", 10000, 20000, 80000, 20000) + footerLine,
                   device->FinalDump());
  // The page decided the page style's visibility; the layout keeps its own.
  EXPECT_TRUE(style->Visible());
  ExpectRandomAccessSameAsSequential(3);
}

TEST_F(BandGeneration, TheFixedBlockScenarioOfThePageMachineBreaksAlikeWithRealBands) {
  // Header 10000, records of 20000, summary 10000, footer on the bottom margin (80000).
  UseRecords(7);
  auto* detail = AddBand<TppDetailBand>(20000);
  AddBlock(detail, "R", 0, 0, 80000, 20000, true);
  auto* summary = AddBand<TppSummaryBand>(10000);
  AddBlock(summary, "Summary", 0, 0, 80000, 10000);
  auto* footer = AddBand<TppFooterBand>(10000);
  AddBlock(footer, "F", 0, 0, 80000, 10000);
  RequestPages(psAll);
  std::string expected;
  for (int page = 1; page <= 3; ++page) {
    expected += Head(page, page, page == 3) + HeaderLine();
    // Three records a page: 1 to 3, 4 to 6, then 7 alone, where std::min stops the loop at the
    // last record. The top is counted from the page's first record: record 6 on page 2 gives 6 - 6
    // + 2 = 2, so 20000 + 2 * 20000 = 60000.
    for (int record = page * 3 - 2; record <= std::min(page * 3, 7); ++record)
      expected += BlockLine("R" + std::to_string(record), 10000, 20000 + (record - page * 3 + 2) * 20000, 80000, 20000);
    // The summary follows R7, which ends at 40000, while the footer stays at 80000 however little
    // the page holds.
    if (page == 3) expected += BlockLine("Summary", 10000, 40000, 80000, 10000);
    expected += BlockLine("F", 10000, 80000, 80000, 10000);
  }
  EXPECT_PAGE_DUMP(expected, device->FinalDump());
  ExpectRandomAccessSameAsSequential(3);
}

TEST_F(BandGeneration, AHeaderNotForTheLastPageIsMissingThereInTheSecondPass) {
  UseRecords(7);
  header->SetPrintOnLastPage(false);
  // Which page is the last is known only once all pages have been counted, so leaving the header
  // out there depends on the second pass.
  report->SetPassSetting(psTwoPass);
  auto* detail = AddBand<TppDetailBand>(20000);
  AddBlock(detail, "R", 0, 0, 80000, 20000, true);
  RequestPages(psAll);
  // The total is known from the first pass, so page 1 already says count=3, unlike the growing
  // count of the single-pass tests.
  auto head = [](int page) {
    return "page abs=" + std::to_string(page) + " count=3 no=" + std::to_string(page) +
           " of=3 first=" + std::to_string(page == 1) + " last=" + std::to_string(page == 3) + " final=1 calc=0\n";
  };
  auto record = [](int number, Integer top) { return BlockLine("R" + std::to_string(number), 10000, top, 80000, 20000); };
  // R7 moves up to 10000, into the space of the header left out on page 3; the breaks on the pages
  // before stay the same.
  EXPECT_PAGE_DUMP(head(1) + HeaderLine() + record(1, 20000) + record(2, 40000) + record(3, 60000) + head(2) +
                       HeaderLine() + record(4, 20000) + record(5, 40000) + record(6, 60000) + head(3) +
                       record(7, 10000),
                   device->FinalDump());
}

TEST_F(BandGeneration, AComponentTallerThanAnyPageInADynamicBandPrintsWholeAndTheReportEnds) {
  UseRecords(2);
  auto* detail = AddBand<TppDetailBand>(10000);
  detail->SetPrintHeight(phDynamic);
  // The body has 70000 and this block needs 75000, so it does not fit even on a fresh page. It
  // prints whole from 20000 to 95000, past the bottom of 90000, and the next record goes to a new
  // page.
  AddBlock(detail, "R", 0, 0, 80000, 75000, true);
  // Bounds the run: a layout that kept moving the block to a next page would otherwise not end.
  report->SetPageLimit(10);
  RequestPages(psAll);
  EXPECT_PAGE_DUMP(Head(1, 1, false) + HeaderLine() + BlockLine("R1", 10000, 20000, 80000, 75000) + Head(2, 2, true) +
                       HeaderLine() + BlockLine("R2", 10000, 20000, 80000, 75000),
                   device->FinalDump());
  ExpectRandomAccessSameAsSequential(2);
}

TEST_F(BandGeneration, AResetWhileAJobPrintsKeepsThePagesItCanStillServe) {
  UseRecords(20);
  auto* detail = AddBand<TppDetailBand>(10000);
  AddBlock(detail, "R", 0, 0, 80000, 10000, true);
  // Set before the first request and still on at the Reset below, as the case under test is a
  // reset in the middle of a job.
  report->SetPrinting(true);
  RequestPages(psAll);
  const std::vector<std::string> pages = FinalPages();
  // Seven records of 10000 fit between 20000 and 90000, so twenty records make pages of 7, 7 and
  // 6.
  ASSERT_EQ(pages.size(), 3u);
  report->Reset();
  // The pages were copied above, so the device can be emptied; what it holds after the next
  // request comes from that request alone.
  device->Clear();
  report->SetPageLimit(10);  // bounds the request should the saved states be lost
  // Page 2 is asked for directly after the reset. It must come back alone and with the same
  // content as in the full run, which needs the state kept from before the reset.
  RequestPages(psSinglePage, 2);
  ASSERT_EQ(FinalPages().size(), 1u);
  EXPECT_PAGE_DUMP(Comparable(pages[1]), Comparable(FinalPages()[0]));
  report->SetPrinting(false);
}
