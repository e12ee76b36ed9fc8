// Memos on real pages: wrapping into the space left, continuation from the first character
// not placed (and from the same character when not one line fits), keep-together, the page
// state that lets any page be generated alone, and the stretchable placement rules (page
// bottom, stop position, overflow offset, shifters). The page is 100 x 100 mm with 10 mm
// margins; characters are 1000 wide and lines 4000 high.
#include <gtest/gtest.h>

#include "report/engine/Memo.h"
#include "report/engine/tests/BandTestKit.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ScriptParams.h"

namespace {

// The lines of a whole text wrapped at the width in one piece.
std::vector<std::string> WholeWrapping(const String& aText, Integer aWidth, std::vector<Integer> aTabStops = {}) {
  TFixedTextMeasurer measurer;
  // The stops must be on the measurer before the wrapper runs, since the wrapper gets its tab
  // positions from nowhere else.
  measurer.TabStops = aTabStops;
  // The height of 100000000 has room for 25,000 lines of 4000, so the wrapping never stops for
  // lack of space. The result is the reference for the fragments collected from the pages.
  TppTextWrapper wrapper(measurer, aText, TppTextRect{0, 0, aWidth, 100000000}, 0, 0, false, false, taLeftJustified);
  wrapper.Execute();
  std::vector<std::string> lines;
  for (int i = 0; i < wrapper.Lines()->Count(); ++i) lines.push_back(wrapper.Lines()->Strings(i));
  return lines;
}

// Each line is six characters, 6000 wide, and so never wraps in the widths used here: one numbered
// line is one printed line. The last one ends with a line break too.
String NumberedLines(int aFrom, int aTo) {
  String text;
  for (int i = aFrom; i <= aTo; ++i) text += "line" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\r\n";
  return text;
}

class MemoPages : public PagedBandsFixture {
 protected:
  // The memo starts one line high and grows through Stretch. Switching that on makes a static band
  // dynamic, so the band of a memo added here can grow even when the test does not ask for it.
  TppMemo* AddMemo(TppBand* band, Integer left, Integer top, Integer width, const String& text) {
    auto* memo = new TppMemo(&form);
    memo->SetBand(band);
    memo->SetBounds(left, top, width, 4000);
    memo->SetText(text);
    memo->SetStretch(true);
    return memo;
  }

  // Not passed to anything: its existence is what gives the character and line sizes, as with the
  // local measurer in the test of the too tall line.
  TppDumpTextMeasurer measurer;
};

}  // namespace

TEST_F(MemoPages, AnOverflowingMemoContinuesAndOnlyReprintingStaticComponentsPrintAgain) {
  UseRecords(1);
  auto* detail = AddBand<TppDetailBand>(10000);
  detail->SetPrintHeight(phDynamic);
  AddBlock(detail, "L", 0, 0, 10000, 5000)->SetReprintOnOverFlow(true);
  AddBlock(detail, "N", 60000, 0, 10000, 5000);
  // Thirty lines need 120000, while the page has 80000 between its margins, so ten lines are left
  // for page 2.
  TppMemo* memo = AddMemo(detail, 30000, 0, 20000, NumberedLines(1, 30));
  RequestPages(psAll);
  const std::vector<std::string> pages = FinalPages();
  ASSERT_EQ(pages.size(), 2u);
  // Twenty lines fill 10000 to 90000; the rest continue below the reprinted label.
  EXPECT_NE(pages[0].find("TTestDrawBlock 10000 10000 10000 5000 text=\"L\""), std::string::npos);
  EXPECT_NE(pages[0].find("TTestDrawBlock 70000 10000 10000 5000 text=\"N\""), std::string::npos);
  EXPECT_NE(pages[0].find("TppDrawText 40000 10000 20000 80000 lines=[\"line01\""), std::string::npos) << pages[0];
  EXPECT_NE(pages[1].find("TTestDrawBlock 10000 10000 10000 5000 text=\"L\""), std::string::npos);
  EXPECT_EQ(pages[1].find("text=\"N\""), std::string::npos);
  // The top is the margin of 10000 plus the 5000 of the reprinted L, and ten lines of 4000 make
  // the height of 40000.
  EXPECT_NE(pages[1].find("TppDrawText 40000 15000 20000 40000 lines=[\"line21\""), std::string::npos) << pages[1];
  // The fragments joined together equal the text wrapped in one piece, so no line was lost,
  // repeated or wrapped differently at the page break.
  EXPECT_EQ(ppMemoFragmentLines(pages), WholeWrapping(NumberedLines(1, 30), 20000));
  // Back at 0 once the text is complete, so the next record's text would start from its beginning.
  EXPECT_EQ(memo->ContinuationPosition(), 0);
  ExpectRandomAccessSameAsSequential(2);
  // Page 1 alone: the band stops out of space, overflowing with the memo.
  report->Reset();
  RequestPages(psSinglePage, 1);
  ASSERT_NE(detail->GetLayout(), nullptr);
  EXPECT_TRUE(detail->OutOfSpace());
  EXPECT_TRUE(detail->GetLayout()->OverFlow());
  EXPECT_TRUE(memo->OverFlow());
  // Here the run ended after page 1, so the memo still holds the place where line21 goes on.
  EXPECT_GT(memo->ContinuationPosition(), 0);
}

TEST_F(MemoPages, ALineTooTallForAFreshPagePrintsClippedAndTheReportEnds) {
  // A line of 100000 is higher than the 80000 of an empty page, so moving it to another page can
  // never make it fit.
  TppDumpTextMeasurer tall(1000, 100000);
  UseRecords(1);
  auto* detail = AddBand<TppDetailBand>(10000);
  detail->SetPrintHeight(phDynamic);
  AddMemo(detail, 0, 0, 2000, "aa bb");
  RequestPages(psAll);
  const std::vector<std::string> pages = FinalPages();
  ASSERT_EQ(pages.size(), 2u);
  // The width of 2000 takes two characters, which puts the two words on separate lines. Each is
  // clipped to the 80000 of its page, and placing one line per page is what lets the report end.
  EXPECT_NE(pages[0].find("TppDrawText 10000 10000 2000 80000 lines=[\"aa\"]"), std::string::npos) << pages[0];
  EXPECT_NE(pages[1].find("TppDrawText 10000 10000 2000 80000 lines=[\"bb\"]"), std::string::npos) << pages[1];
}

TEST_F(MemoPages, AContinuationWithoutRoomForALineKeepsItsCharacterForTheNextPage) {
  UseRecords(1);
  auto* detail = AddBand<TppDetailBand>(80000);
  detail->SetPrintHeight(phDynamic);
  // Reprinted on every page, it leaves 2000 below it: less than a line.
  AddBlock(detail, "T", 0, 0, 10000, 78000)->SetReprintOnOverFlow(true);
  // On page 1 the memo stands beside the block and has the full page height; only its continuation
  // goes below the reprinted block.
  AddMemo(detail, 20000, 0, 20000, NumberedLines(1, 21));
  RequestPages(psAll);
  const std::vector<std::string> pages = FinalPages();
  // Page 1: twenty lines. Page 2: no room below the block, the position is kept. Page 3:
  // still no room, so the twenty-first line prints clipped to the 2000 left.
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[1].find("TppDrawText"), std::string::npos) << pages[1];
  // The block ends at 10000 + 78000 = 88000 and the page at 90000, which gives the height of 2000.
  EXPECT_NE(pages[2].find("TppDrawText 30000 88000 20000 2000 lines=[\"line21\"]"), std::string::npos) << pages[2];
  EXPECT_EQ(ppMemoFragmentLines(pages), WholeWrapping(NumberedLines(1, 21), 20000));
  ExpectRandomAccessSameAsSequential(3);
}

TEST_F(MemoPages, KeepTogetherMovesAMemoBelowOtherOutputWholeAndSplitsItWhereItStillDoesNotFit) {
  UseRecords(1);
  auto* detail = AddBand<TppDetailBand>(40000);
  detail->SetPrintHeight(phDynamic);
  AddBlock(detail, "B", 0, 0, 10000, 40000);
  // Twenty-five lines need 100000, more than any page offers, so keeping them together can only
  // succeed in moving the memo, not in printing it whole.
  TppMemo* memo = AddMemo(detail, 20000, 0, 20000, NumberedLines(1, 25));
  memo->SetShiftWithParent(false);
  memo->SetmmTop(0);
  memo->SetKeepTogether(true);
  // The block's 40000 are output before the memo in the same band: the memo moves whole.
  auto* other = AddBand<TppSummaryBand>(5000);
  (void)other;
  RequestPages(psAll);
  const std::vector<std::string> pages = FinalPages();
  // Page 1 has the block, page 2 twenty lines and page 3 the other five. Those take 20000, which
  // leaves room for the summary band of 5000, so no fourth page follows.
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].find("TppDrawText"), std::string::npos) << pages[0];
  // Kept together once, it is split on the next page, where it still does not fit.
  EXPECT_NE(pages[1].find("TppDrawText 30000 10000 20000 80000 lines=[\"line01\""), std::string::npos) << pages[1];
  EXPECT_EQ(ppMemoFragmentLines(pages), WholeWrapping(NumberedLines(1, 25), 20000));
  ExpectRandomAccessSameAsSequential(3);
}

TEST_F(MemoPages, AnEmptyStretchingMemoCompletesAtOnceWithoutSpace) {
  UseRecords(1);
  auto* detail = AddBand<TppDetailBand>(10000);
  detail->SetPrintHeight(phDynamic);
  AddBlock(detail, "A", 0, 0, 10000, 3000);
  TppMemo* memo = AddMemo(detail, 20000, 0, 20000, "");
  RequestPages(psAll);
  ASSERT_EQ(FinalPages().size(), 1u);
  // The design height of 4000 does not count: a stretching memo without text uses no space at all.
  EXPECT_EQ(memo->SpaceUsed(), 0);
  EXPECT_TRUE(memo->GenerationComplete());
  EXPECT_FALSE(memo->OverFlow());
  EXPECT_EQ(FinalPages()[0].find("TppDrawText"), std::string::npos);
}

TEST_F(MemoPages, TabsStopAtTheStoredPositions) {
  UseRecords(1);
  auto* detail = AddBand<TppDetailBand>(10000);
  detail->SetPrintHeight(phDynamic);
  // "long" is 4000 wide and already past the stop at 3000, so its tab goes to 9000 and "tail" ends
  // at 13000. Adding " words" would reach 19000, beyond the width of 15000, so the line breaks
  // there.
  const String text = "a\tb\tc\r\n\r\nlong\ttail words here\r\n";
  TppMemo* memo = AddMemo(detail, 0, 0, 15000, text);
  memo->StoredTabStops()->SetText("3000\r\n9000\r\n");
  RequestPages(psAll);
  EXPECT_EQ(ppMemoFragmentLines(FinalPages()), WholeWrapping(text, 15000, {3000, 9000}));
  // The reference above comes from the same kind of wrapping; the literal lines would still show a
  // change that affected both sides alike.
  EXPECT_EQ(ppMemoFragmentLines(FinalPages()), (std::vector<std::string>{"a\tb\tc", "", "long\ttail", "words here"}));
}

TEST_F(MemoPages, ContinuingWithAnOverFlowOffsetOrAStopPosition) {
  UseRecords(1);
  auto* detail = AddBand<TppDetailBand>(10000);
  detail->SetPrintHeight(phDynamic);
  TppMemo* offset = AddMemo(detail, 0, 0, 20000, NumberedLines(1, 22));
  // Applies to the continuation only: page 1 starts at the normal top and takes twenty lines, and
  // page 2 starts at 10000 + 5000.
  offset->SetmmOverFlowOffset(5000);
  TppMemo* stopped = AddMemo(detail, 40000, 0, 20000, NumberedLines(1, 22));
  stopped->SetmmStopPosition(50000);
  stopped->SetmmBottomOffset(2000);
  RequestPages(psAll);
  std::vector<std::string> pages = FinalPages();
  ASSERT_GE(pages.size(), 2u);
  // Page bottom: the stop position less the bottom offset; 12 lines fit from 10000 to 48000.
  EXPECT_NE(pages[0].find("TppDrawText 50000 10000 20000 36000 lines=[\"line01\""), std::string::npos) << pages[0];
  // The offset memo continues 5000 below the band's position; the stopped one keeps its top.
  EXPECT_NE(pages[1].find("TppDrawText 10000 15000 20000 8000 lines=[\"line21\",\"line22\"]"), std::string::npos)
      << pages[1];
  EXPECT_NE(pages[1].find("TppDrawText 50000 10000 20000 36000 lines=[\"line10\""), std::string::npos) << pages[1];
  EXPECT_TRUE(stopped->IsStretching());
  // The count comes from the run itself: the stopped memo needs more pages than the offset one,
  // since it places at most nine lines on each.
  ExpectRandomAccessSameAsSequential(static_cast<Integer>(pages.size()));
}

TEST_F(MemoPages, AFixedHeightComponentFitsOneThousandthBelowThePageBottomButNotTwo) {
  for (Integer over : {1, 2}) {
    UseRecords(1);
    auto* detail = AddBand<TppDetailBand>(80000);
    detail->SetPrintHeight(phDynamic);
    TTestBlock* top = AddBlock(detail, "A", 0, 0, 10000, 1000);
    auto* memo = new TppMemo(&form);
    memo->SetBand(detail);
    // The bottom lies at 10000 + 76000 + 4000 + over, which is 90001 or 90002 against a page
    // bottom of 90000. Stretch is left off, so the memo cannot be split to fit.
    memo->SetBounds(0, 76000 + over, 20000, 4000);
    memo->SetText("x");
    // Both rounds share one device and one report, so the pages and the state of the first must be
    // gone before the second is requested.
    device->Clear();
    report->Reset();
    RequestPages(psAll);
    const std::vector<std::string> pages = FinalPages();
    ASSERT_FALSE(pages.empty());
    const std::string line = "TppDrawText 10000 " + std::to_string(86000 + over) + " 20000 4000";
    // Must hold in both directions: the memo is on page 1 when it is 1 over and is not there when
    // it is 2 over.
    EXPECT_EQ(pages[0].find(line) != std::string::npos, over == 1) << over << "\n" << pages[0];
    // Removed by hand, contents before the band, because the form would otherwise keep the first
    // round's band in the report for the second round.
    delete memo;
    delete top;
    delete detail;
  }
}

TEST_F(MemoPages, AShifterStartsAtItsTargetsBottomPlusTheTargetsBottomOffset) {
  UseRecords(1);
  auto* detail = AddBand<TppDetailBand>(10000);
  detail->SetPrintHeight(phDynamic);
  TppMemo* a = AddMemo(detail, 0, 0, 20000, "one\r\ntwo\r\n");
  a->SetmmBottomOffset(2000);
  TppMemo* b = AddMemo(detail, 30000, 5000, 20000, "three\r\n");
  b->SetShiftRelativeTo(a);
  EXPECT_EQ(a->ShifterCount(), 1);
  RequestPages(psAll);
  const std::vector<std::string> pages = FinalPages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(pages[0].find("TppDrawText 10000 10000 20000 8000 lines=[\"one\",\"two\"]"), std::string::npos) << pages[0];
  // The target ends at 18000, and its bottom offset of 2000 puts the shifter at 20000. The
  // shifter's own top of 5000 would have given 15000.
  EXPECT_NE(pages[0].find("TppDrawText 40000 20000 20000 4000 lines=[\"three\"]"), std::string::npos) << pages[0];
  // The target's space covers its shifter.
  EXPECT_EQ(a->SpaceUsed(), 8000 + 2000 + 4000);
}

TEST_F(MemoPages, ShiftRelativeToRefusesCyclesAndTheParentSwitchesClearIt) {
  auto* detail = AddBand<TppDetailBand>(10000);
  TppMemo* a = AddMemo(detail, 0, 0, 20000, "a");
  TppMemo* b = AddMemo(detail, 0, 0, 20000, "b");
  TppMemo* c = AddMemo(detail, 0, 0, 20000, "c");
  b->SetShiftRelativeTo(a);
  c->SetShiftRelativeTo(b);
  try {
    // A try block instead of EXPECT_THROW, since the text of the message is checked as well.
    a->SetShiftRelativeTo(c);
    ADD_FAILURE() << "a cycle was accepted";
  } catch (const EInvalidPropertyError& error) {
    EXPECT_EQ(String(error.Message()), "Cyclic assignment of ShiftRelativeTo property.");
  }
  EXPECT_EQ(a->ShiftRelativeTo(), nullptr);
  // The shortest cycle, a memo shifting relative to itself, is refused in the same way.
  EXPECT_THROW(a->SetShiftRelativeTo(a), EInvalidPropertyError);
  // Stretch stays on while shifters exist.
  b->SetStretch(false);
  // c still shifts relative to b, so the request to switch Stretch off was ignored.
  EXPECT_TRUE(b->Stretch());
  // Stretching with the parent excludes shifting: it clears c's target and its Stretch. That
  // leaves b without shifters, so b can now stop stretching.
  c->SetStretchWithParent(true);
  EXPECT_EQ(c->ShiftRelativeTo(), nullptr);
  EXPECT_FALSE(c->Stretch());
  EXPECT_EQ(b->ShifterCount(), 0);
  b->SetStretch(false);
  EXPECT_FALSE(b->Stretch());
  // A target that left the band is dropped when next read.
  auto* other = AddBand<TppSummaryBand>(10000);
  a->SetBand(other);
  EXPECT_EQ(b->ShiftRelativeTo(), nullptr);
  // Read after b's target on purpose, because reading that is what drops the link.
  EXPECT_EQ(a->ShifterCount(), 0);
}

TEST_F(MemoPages, AStretchingMemoMakesAStaticBandDynamic) {
  auto* detail = AddBand<TppDetailBand>(10000);
  ASSERT_EQ(detail->PrintHeight(), phStatic);
  auto* memo = new TppMemo(&form);
  memo->SetBand(detail);
  EXPECT_EQ(detail->PrintHeight(), phStatic);
  memo->SetStretch(true);
  EXPECT_EQ(detail->PrintHeight(), phDynamic);
  // Set back by hand so that the second memo has something to change. It stretches before it joins
  // the band, the reverse of the first memo, and both orders must make the band dynamic.
  detail->SetPrintHeight(phStatic);
  auto* second = new TppMemo(&form);
  second->SetStretch(true);
  second->SetBand(detail);
  EXPECT_EQ(detail->PrintHeight(), phDynamic);
}

TEST(Memo, FullJustificationTabStopsInMillimetresAndDataMemoLines) {
  TComponent form(nullptr);
  auto* memo = new TppMemo(&form);
  memo->SetTextAlignment(taFullJustified);
  EXPECT_EQ(memo->TextAlignment(), taFullJustified);
  auto* label = new TppLabel(&form);
  label->SetTextAlignment(taFullJustified);
  // A label does not take full justification and keeps its left alignment, whereas the memo
  // accepts it.
  EXPECT_EQ(label->TextAlignment(), taLeftJustified);

  // Stops are stored as text in thousandths of a millimetre and converted to the memo's units when
  // shown: 12500 becomes 12.5. An entry that is not a number counts as 0.
  memo->StoredTabStops()->SetText("12500\r\nabc\r\n");
  memo->SetUnits(utMillimeters);
  TStrings* shown = memo->GetTabStopPositions();
  ASSERT_EQ(shown->Count(), 2);
  EXPECT_EQ(shown->Strings(0), "12.5");
  EXPECT_EQ(shown->Strings(1), "0");
  TStringList entered;
  entered.SetText("20\r\nwide\r\n");
  memo->SetTabStopPositions(&entered);
  // The way back multiplies by 1000, so 20 mm is stored as 20000, and a word is stored as 0
  // instead of being rejected.
  EXPECT_EQ(memo->StoredTabStops()->Strings(0), "20000");
  EXPECT_EQ(memo->StoredTabStops()->Strings(1), "0");

  auto* data = new TppDBMemo(&form);
  data->SetAutoDisplay(false);
  data->SetText("earlier\r\n");
  // With AutoDisplay off, reading the lines outside printing leaves the text that was set before.
  EXPECT_EQ(data->GetLines()->Text(), "earlier\r\n");
}

namespace {

// Supplies a memo's text while the report prints and counts the script event's calls.
struct TMemoSupplier : TppCommunicator {
  KOVAR_CLASS(TMemoSupplier, TppCommunicator)
  TMemoSupplier() : TppCommunicator(nullptr) {}
  void GetMemo(TObject* Sender, TStrings* Lines) {
    (void)Sender;
    // The counter goes into the text, so that every call supplies a different line.
    ++handlerCalls;
    Lines->Add("supplied " + std::to_string(handlerCalls));
  }
  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override {
    (void)aSender;
    // Other events, and calls without parameters, are left out of the count.
    if (aEventID != ppEvent::MemoGetMemo || !aParams) return;
    ++eventCalls;
    TStrings* lines = nullptr;
    // The first parameter carries the memo's list of lines. The pointer starts as null, so nothing
    // is read from it unless the parameter was delivered.
    aParams->ReadParamValue(0, &lines);
    if (lines) linesSeen = lines->Count();
  }
  // linesSeen keeps the count from the latest event; -1 means that no event has delivered a list.
  int handlerCalls = 0, eventCalls = 0, linesSeen = -1;
};

}  // namespace

TEST_F(MemoPages, OnGetMemoAndTheScriptEventSupplyTheTextOnlyWhilePrinting) {
  UseRecords(2);
  auto* detail = AddBand<TppDetailBand>(10000);
  detail->SetPrintHeight(phDynamic);
  auto* memo = new TppDBMemo(&form);
  memo->SetBand(detail);
  memo->SetBounds(0, 0, 30000, 4000);
  memo->SetStretch(true);
  TMemoSupplier supplier;
  memo->OnGetMemo = TppMemoEvent(&supplier, &TMemoSupplier::GetMemo);
  memo->AddEventNotify(&supplier);
  supplier.EventNotifies().Include(ppEvent::MemoGetMemo);
  // Outside printing the handler is not asked; the lines are cleared.
  EXPECT_EQ(memo->GetLines()->Count(), 0);
  EXPECT_EQ(supplier.handlerCalls, 0);
  // Requesting pages does not by itself count as printing for the handler's sake, so the test sets
  // the flag around the request.
  report->SetPrinting(true);
  RequestPages(psAll);
  report->SetPrinting(false);
  // At least one call for each of the two records. The exact number is left open, since a memo may
  // be asked more than once, and the event is compared with the handler instead.
  EXPECT_GE(supplier.handlerCalls, 2);
  EXPECT_EQ(supplier.eventCalls, supplier.handlerCalls);
  // One line means that the event came after the handler had added its text and that the lines of
  // the call before had been cleared; otherwise it would be 0 or more than 1.
  EXPECT_EQ(supplier.linesSeen, 1);
  const std::vector<std::string> lines = ppMemoFragmentLines(FinalPages());
  ASSERT_EQ(lines.size(), 2u);
  // Only the beginning is compared, because the number depends on how often the handler was
  // called.
  EXPECT_EQ(lines[0].rfind("supplied ", 0), 0u);
}

TEST_F(MemoPages, ARepeatedDataMemoTextIsSuppressedButAContinuationGoesOn) {
  rows->SetData({"NOTE"}, {{Variant(String("same"))}, {Variant(String("same"))}, {Variant(String(NumberedLines(1, 22)))},
                           {Variant(String("other"))}});
  report->SetDataPipeline(rows);
  auto* detail = AddBand<TppDetailBand>(4000);
  detail->SetPrintHeight(phDynamic);
  auto* memo = new TppDBMemo(&form);
  memo->SetBand(detail);
  memo->SetDataPipeline(rows);
  memo->SetDataField("NOTE");
  memo->SetBounds(0, 0, 30000, 4000);
  memo->SetStretch(true);
  memo->SetSuppressRepeatedValues(true);
  RequestPages(psAll);
  // The second "same" is missing because it repeats the record before it. The 22 lines need 88000
  // and must break across pages; their continuation has the same field value but is not taken for
  // a repeat.
  std::vector<std::string> expected = {"same"};
  for (const std::string& line : WholeWrapping(NumberedLines(1, 22), 30000)) expected.push_back(line);
  expected.push_back("other");
  EXPECT_EQ(ppMemoFragmentLines(FinalPages()), expected);
  ExpectRandomAccessSameAsSequential(static_cast<Integer>(FinalPages().size()));
}

TEST_F(MemoPages, LeadingAddsToEveryLineAndFullJustificationMarksParagraphEnds) {
  UseRecords(1);
  auto* detail = AddBand<TppDetailBand>(10000);
  detail->SetPrintHeight(phDynamic);
  // "aa bb" is exactly 5000 wide and still fits, so the first paragraph breaks into two lines.
  TppMemo* memo = AddMemo(detail, 0, 0, 5000, "aa bb cc dd\r\nee\r\n");
  // Set before the leading, which is given in the memo's units: 1000 here means 1 mm.
  memo->SetUnits(utMMThousandths);
  memo->SetLeading(1000);
  memo->SetTextAlignment(taFullJustified);
  RequestPages(psAll);
  const std::vector<std::string> pages = FinalPages();
  ASSERT_EQ(pages.size(), 1u);
  // Three lines of 4000 + 1000; the last line of each paragraph carries the marker.
  const std::string mark = TppTextMarkups::EndOfParagraph();
  EXPECT_NE(pages[0].find("TppDrawText 10000 10000 5000 15000 lines=[\"aa bb\",\"cc dd" + mark + "\",\"ee" + mark + "\"]"),
            std::string::npos)
      << pages[0];
  EXPECT_NE(pages[0].find("align=full"), std::string::npos) << pages[0];
}

namespace {

// Records the rectangle its content would be laid out in.
class TLayoutProbe : public TppStretchable {
  KOVAR_CLASS(TLayoutProbe, TppStretchable)
  using OwnerType = TComponent;
  explicit TLayoutProbe(TComponent* AOwner) : TppStretchable(AOwner) { SetDrawCommandClass(TTestDrawBlock::StaticClass()); }
  // Places nothing and reports a fixed 1000 as used, so the checks depend only on the rectangle
  // and on what the base class adds to the used space.
  void Generate() override {
    seen = PrintRect();
    SetSpaceUsed(1000);
  }
  TRect seen{0, 0, 0, 0};
};

}  // namespace

TEST_F(MemoPages, AStopPositionStretchesAComponentDownToItEvenWithStretchOff) {
  UseRecords(1);
  auto* detail = AddBand<TppDetailBand>(10000);
  detail->SetPrintHeight(phStatic);
  auto* probe = new TLayoutProbe(&form);
  probe->SetBand(detail);
  probe->SetBounds(0, 2000, 20000, 4000);
  probe->SetmmStopPosition(50000);
  probe->SetmmBottomOffset(1500);
  // Setting the stop position has not switched Stretch on, so the longer rectangle below comes
  // from the stop position alone.
  ASSERT_FALSE(probe->Stretch());
  RequestPages(psAll);
  // The margin of 10000 plus the component's own top of 2000. With its design height of 4000 it
  // would end at 16000.
  EXPECT_EQ(probe->seen.Top, 12000);
  // The page bottom: the stop position less the bottom offset.
  EXPECT_EQ(probe->seen.Bottom, 48500);
  // Used space includes the bottom offset.
  EXPECT_EQ(probe->SpaceUsed(), 2500);
}
