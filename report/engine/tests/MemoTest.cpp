// Memos on real pages: wrapping into the space left, continuation from the first character
// not placed (and from the same character when not one line fits), keep-together, the page
// state that lets any page be generated alone, and the stretchable placement rules (page
// bottom, stop position, overflow offset, shifters). The page is 100 x 100 mm with 10 mm
// margins; characters are 1000 wide and lines 4000 high.
#include <gtest/gtest.h>

#include "report/engine/Memo.h"
#include "report/engine/tests/BandTestKit.h"
#include "report/foundation/ReportErrors.h"

namespace {

// The wrapped lines of every memo fragment in the dump, in page order.
std::vector<std::string> FragmentLines(const std::vector<std::string>& aPages) {
  std::vector<std::string> lines;
  for (const std::string& page : aPages)
    for (std::size_t at = page.find("lines=["); at != std::string::npos; at = page.find("lines=[", at + 1)) {
      std::size_t cursor = at + 7;
      while (page[cursor] == '"') {
        const std::size_t close = page.find('"', cursor + 1);
        lines.push_back(page.substr(cursor + 1, close - cursor - 1));
        cursor = close + 1;
        if (page[cursor] == ',') ++cursor;
      }
    }
  return lines;
}

// The lines of a whole text wrapped at the width in one piece.
std::vector<std::string> WholeWrapping(const String& aText, Integer aWidth, std::vector<Integer> aTabStops = {}) {
  TFixedTextMeasurer measurer;
  measurer.TabStops = aTabStops;
  TppTextWrapper wrapper(measurer, aText, TppTextRect{0, 0, aWidth, 100000000}, 0, 0, false, false, taLeftJustified);
  wrapper.Execute();
  std::vector<std::string> lines;
  for (int i = 0; i < wrapper.Lines()->Count(); ++i) lines.push_back(wrapper.Lines()->Strings(i));
  return lines;
}

String NumberedLines(int aFrom, int aTo) {
  String text;
  for (int i = aFrom; i <= aTo; ++i) text += "line" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\r\n";
  return text;
}

class MemoPages : public PagedBandsFixture {
 protected:
  TppMemo* AddMemo(TppBand* band, Integer left, Integer top, Integer width, const String& text) {
    auto* memo = new TppMemo(&form);
    memo->SetBand(band);
    memo->SetBounds(left, top, width, 4000);
    memo->SetText(text);
    memo->SetStretch(true);
    return memo;
  }

  TppDumpTextMeasurer measurer;
};

}  // namespace

TEST_F(MemoPages, AnOverflowingMemoContinuesAndOnlyReprintingStaticComponentsPrintAgain) {
  UseRecords(1);
  auto* detail = AddBand<TppDetailBand>(10000);
  detail->SetPrintHeight(phDynamic);
  AddBlock(detail, "L", 0, 0, 10000, 5000)->SetReprintOnOverFlow(true);
  AddBlock(detail, "N", 60000, 0, 10000, 5000);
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
  EXPECT_NE(pages[1].find("TppDrawText 40000 15000 20000 40000 lines=[\"line21\""), std::string::npos) << pages[1];
  EXPECT_EQ(FragmentLines(pages), WholeWrapping(NumberedLines(1, 30), 20000));
  EXPECT_EQ(memo->ContinuationPosition(), 0);
  ExpectRandomAccessSameAsSequential(2);
}

TEST_F(MemoPages, ALineTooTallForAFreshPagePrintsClippedAndTheReportEnds) {
  TppDumpTextMeasurer tall(1000, 100000);
  UseRecords(1);
  auto* detail = AddBand<TppDetailBand>(10000);
  detail->SetPrintHeight(phDynamic);
  AddMemo(detail, 0, 0, 2000, "aa bb");
  RequestPages(psAll);
  const std::vector<std::string> pages = FinalPages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NE(pages[0].find("TppDrawText 10000 10000 2000 80000 lines=[\"aa\"]"), std::string::npos) << pages[0];
  EXPECT_NE(pages[1].find("TppDrawText 10000 10000 2000 80000 lines=[\"bb\"]"), std::string::npos) << pages[1];
}

TEST_F(MemoPages, AContinuationWithoutRoomForALineKeepsItsCharacterForTheNextPage) {
  UseRecords(1);
  auto* detail = AddBand<TppDetailBand>(80000);
  detail->SetPrintHeight(phDynamic);
  // Reprinted on every page, it leaves 2000 below it: less than a line.
  AddBlock(detail, "T", 0, 0, 10000, 78000)->SetReprintOnOverFlow(true);
  AddMemo(detail, 20000, 0, 20000, NumberedLines(1, 21));
  RequestPages(psAll);
  const std::vector<std::string> pages = FinalPages();
  // Page 1: twenty lines. Page 2: no room below the block, the position is kept. Page 3:
  // still no room, so the twenty-first line prints clipped to the 2000 left.
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[1].find("TppDrawText"), std::string::npos) << pages[1];
  EXPECT_NE(pages[2].find("TppDrawText 30000 88000 20000 2000 lines=[\"line21\"]"), std::string::npos) << pages[2];
  EXPECT_EQ(FragmentLines(pages), WholeWrapping(NumberedLines(1, 21), 20000));
  ExpectRandomAccessSameAsSequential(3);
}
